#include "crashhandling.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr size_t kSignalStackBytes = 64 * 1024;

std::atomic<UnhandledExceptionFilter> g_filter{nullptr};
// The thread whose filter runs, 0 while none does.
std::atomic<long> g_crashingThread{0};
struct sigaction g_previous[kSignalCount];
bool g_installed = false;

void restorePrevious(int signalNumber)
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signalNumber) {
            ::sigaction(signalNumber, &g_previous[i], nullptr);
            return;
        }
    }
}

void onFatalSignal(int signalNumber, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    const long self = ::syscall(SYS_gettid);
    long running = 0;
    if (!g_crashingThread.compare_exchange_strong(running, self)) {
        // A fault inside the filter: no second dump, the process ends.
        if (running == self)
            CrashHandling::exitProcess(128 + signalNumber);
        // Another thread's filter is writing: the process ends with it.
        for (;;) {
            const timespec wait{0, 100 * 1000 * 1000};
            ::nanosleep(&wait, nullptr);
        }
    }
    ExceptionPointers pointers;
    pointers.signalNumber = signalNumber;
    pointers.signalInfo = info;
    pointers.context = context;
    pointers.threadId = self;
    if (const UnhandledExceptionFilter filter = g_filter.load())
        filter(&pointers);
    // The filter returned: the handler before it takes the signal, as the
    // process would have without a filter.
    restorePrevious(signalNumber);
    g_crashingThread.store(0);
    errno = savedErrno;
    ::raise(signalNumber);
}

void ensureSignalStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    // Kept for the rest of the process: the thread may crash at any later moment.
    void *memory = std::malloc(kSignalStackBytes);
    if (!memory)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kSignalStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0)
        std::free(memory);
}

} // namespace

UnhandledExceptionFilter CrashHandling::setUnhandledExceptionFilter(UnhandledExceptionFilter filter)
{
    const UnhandledExceptionFilter previous = g_filter.exchange(filter);
    if (filter && !g_installed) {
        ensureSignalStack();
        struct sigaction action{};
        action.sa_sigaction = onFatalSignal;
        // SA_NODEFER: a fault inside the filter comes back here and ends the process.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &action, &g_previous[i]);
        g_installed = true;
    } else if (!filter && g_installed) {
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
        g_installed = false;
    }
    return previous;
}

void CrashHandling::exitProcess(int status)
{
    ::_exit(status);
}

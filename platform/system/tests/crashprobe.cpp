// Installs a crash filter that writes a dump and faults on purpose.
// crashprobe <dump path> <how> <secret>
//   how: "main" or "thread" (a bad access on that thread), "abort", "filter-faults"
//   (the filter itself faults after its dump), "filter-returns" (it hands the signal on)
// The secret is kept on the heap, as a program keeps a token; the test looks for it
// in the dump. Prints "thread <id>" for the thread that faults, before it does.

#include "crashhandling.h"
#include "minidump.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

char g_path[4096];
char g_how[32];
volatile int *g_noAccess = nullptr;

long filter(ExceptionPointers *exception)
{
    MiniDump::writeFile(g_path, *exception);
    if (std::strcmp(g_how, "filter-faults") == 0)
        *g_noAccess = 2;
    if (std::strcmp(g_how, "filter-returns") == 0)
        return 0;
    CrashHandling::exitProcess(128 + exception->signalNumber);
}

void fault()
{
    std::printf("thread %ld\n", long(::syscall(SYS_gettid)));
    std::fflush(stdout);
    if (std::strcmp(g_how, "abort") == 0)
        std::abort();
    *g_noAccess = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // No core file: the dump is what the test looks at.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (argc < 4)
        return 2;
    std::snprintf(g_path, sizeof g_path, "%s", argv[1]);
    std::snprintf(g_how, sizeof g_how, "%s", argv[2]);
    // Kept on the heap for the whole run.
    static QByteArray *secret = new QByteArray(argv[3]);
    (void)secret;
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return 3;
    g_noAccess = static_cast<volatile int *>(page);
    CrashHandling::setUnhandledExceptionFilter(filter);
    if (std::strcmp(g_how, "thread") == 0) {
        std::thread worker(fault);
        worker.join();
    } else {
        fault();
    }
    return 0;
}

/*
 * Writes a crash dump to a descriptor: a magic, then streams that each start with a header giving
 * type and size. The order is facts, registers when the platform's layout is known, the stack, and
 * last the system's names. The signal context supplies the registers, and the stack pointer found
 * there decides where the stack copy begins. Everything is built in buffers on the stack and sent
 * with plain system calls, since a crashed process may have a broken heap. The first stream that
 * fails ends the dump.
 */
#include "minidump.h"

#include "crashhandling.h"
#include "signalsafe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Step of the stack copy. Where real pages are larger they are multiples of this, so a step still
// stays within one page.
constexpr uint64_t kPageBytes = 4096;

// What the signal context says of the processor. data points into that context and is not a copy,
// so it must be used while the handler's context is alive. The defaults mean unknown: write then
// leaves out both the register and the stack stream.
struct Registers
{
    uint32_t layout = MiniDump::NoRegisters;
    const void *data = nullptr;
    size_t size = 0;
    uint64_t stackPointer = 0;
    uint64_t instructionPointer = 0;
};

Registers registersOf(const void *context)
{
    Registers registers;
    if (!context)
        return registers;
    const auto *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    registers.layout = MiniDump::X86_64Registers;
    registers.data = uc->uc_mcontext.gregs;
    registers.size = sizeof uc->uc_mcontext.gregs;
    registers.stackPointer = uint64_t(uc->uc_mcontext.gregs[REG_RSP]);
    registers.instructionPointer = uint64_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    registers.layout = MiniDump::Aarch64Registers;
    // regs, sp, pc and pstate lie one after another.
    registers.data = uc->uc_mcontext.regs;
    // 31 general registers of 8 bytes are 248, and the three values after them make it 272.
    registers.size = sizeof uc->uc_mcontext.regs + 3 * sizeof(uint64_t);
    registers.stackPointer = uc->uc_mcontext.sp;
    registers.instructionPointer = uc->uc_mcontext.pc;
#else
    (void)uc;
#endif
    return registers;
}

bool writeStream(int fd, uint32_t type, const void *data, size_t size)
{
    // The size goes out ahead of the data, so this serves only bodies whose length is known
    // beforehand; writeStack has to patch its header instead.
    const MiniDump::StreamHeader header{type, 0, size};
    return SignalSafe::writeAll(fd, reinterpret_cast<const char *>(&header), sizeof header)
           && SignalSafe::writeAll(fd, static_cast<const char *>(data), size);
}

// Reads a hexadecimal number at p; the character after it, or null when there is none.
const char *readHex(const char *p, const char *end, uint64_t *value)
{
    uint64_t v = 0;
    const char *start = p;
    for (; p < end; ++p) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        v = v * 16 + uint64_t(digit);
    }
    // Stopping at end is a failure too: the caller looks at the character after the number, and
    // there is none to look at.
    if (p == start || p == end)
        return nullptr;
    *value = v;
    return p;
}

// The end of the mapping that holds address, 0 when no line of the process's
// map says so. Read with read(2) into a buffer of the handler's stack.
uint64_t mappingEnd(uint64_t address)
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[4096];
    size_t filled = 0;
    uint64_t found = 0;
    while (!found) {
        // Appends to the unfinished line kept from the last round. The room is never zero, because
        // a full buffer without a newline is emptied below; a read of zero bytes would look like
        // the end of the file.
        const ssize_t n = ::read(fd, buffer + filled, sizeof buffer - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += size_t(n);
        size_t lineStart = 0;
        for (size_t i = 0; i < filled && !found; ++i) {
            if (buffer[i] != '\n')
                continue;
            // "start-end perms ..."
            uint64_t start = 0;
            uint64_t end = 0;
            const char *lineEnd = buffer + i;
            const char *p = readHex(buffer + lineStart, lineEnd, &start);
            // The end is exclusive: a line "7000-9000 rw-p" holds 8fff but not 9000.
            if (p && *p == '-' && (p = readHex(p + 1, lineEnd, &end)) && *p == ' ' && start <= address && address < end)
                found = end;
            lineStart = i + 1;
        }
        // The tail after the last newline is the start of a line that the next read completes, so
        // it moves to the front.
        std::memmove(buffer, buffer + lineStart, filled - lineStart);
        filled -= lineStart;
        // A line longer than the buffer says nothing of stacks: dropped.
        if (filled == sizeof buffer)
            filled = 0;
    }
    ::close(fd);
    return found;
}

// Where the program's arguments and environment begin, at the top of the
// first thread's stack: field 48 (arg_start) of /proc/self/stat; 0 when unknown.
uint64_t startupStringsStart()
{
    const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[2048];
    size_t filled = 0;
    for (;;) {
        // One byte is held back for the terminating zero. Once the buffer is full the read asks
        // for nothing, returns 0 and ends the loop.
        const ssize_t n = ::read(fd, buffer + filled, sizeof buffer - 1 - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += size_t(n);
    }
    ::close(fd);
    buffer[filled] = '\0';
    // The program's name (field 2) may hold blanks: the fields count from its ')'.
    const char *p = nullptr;
    // The last ')' counts, as the name may contain one itself: in "7 (a) b) S 1" the fields go on
    // at " S 1".
    for (size_t i = 0; i < filled; ++i) {
        if (buffer[i] == ')')
            p = buffer + i + 1;
    }
    if (!p)
        return 0;
    const char *end = buffer + filled;
    for (int field = 3; field <= 48 && p < end; ++field) {
        while (p < end && *p == ' ')
            ++p;
        if (field == 48) {
            uint64_t value = 0;
            for (; p < end && *p >= '0' && *p <= '9'; ++p)
                value = value * 10 + uint64_t(*p - '0');
            return value;
        }
        while (p < end && *p != ' ')
            ++p;
    }
    return 0;
}

// The stack from the stack pointer up to the end of its mapping, at most
// kStackBytes; a page that cannot be read ends it (write(2) says so, no fault).
// The first thread's stack ends below the program's arguments and environment.
bool writeStack(int fd, uint64_t stackPointer)
{
    // No stack pointer means no stack stream, which is not a failure: the system stream still
    // follows.
    if (stackPointer == 0)
        return true;
    uint64_t end = stackPointer + MiniDump::kStackBytes;
    if (const uint64_t mapped = mappingEnd(stackPointer); mapped && mapped < end)
        end = mapped;
    // Keeps the arguments and environment out of the dump when their address is known. An address
    // at or below the stack pointer, or past the end found so far, changes nothing.
    if (const uint64_t strings = startupStringsStart(); strings > stackPointer && strings < end)
        end = strings;
    // The length is known only after the copy, so the header goes out with size 0 and its offset
    // is kept. This needs a seekable descriptor, not opened for appending: on Linux pwrite would
    // then append instead of overwriting.
    const off_t headerAt = ::lseek(fd, 0, SEEK_CUR);
    const MiniDump::StreamHeader header{MiniDump::StackStream, 0, 0};
    const MiniDump::StackHead head{stackPointer};
    if (headerAt < 0 || !SignalSafe::writeAll(fd, reinterpret_cast<const char *>(&header), sizeof header)
        || !SignalSafe::writeAll(fd, reinterpret_cast<const char *>(&head), sizeof head))
        return false;
    uint64_t at = stackPointer;
    while (at < end) {
        // The first chunk only reaches the next page boundary: from 0x1234 it is 4096 - 0x234 =
        // 3532 bytes, later ones up to 4096. An unreadable page thus costs no bytes of the page
        // before it.
        const uint64_t chunk = std::min(end - at, kPageBytes - at % kPageBytes);
        const ssize_t n = ::write(fd, reinterpret_cast<const void *>(at), size_t(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += uint64_t(n);
    }
    const MiniDump::StreamHeader written{MiniDump::StackStream, 0, sizeof head + (at - stackPointer)};
    // pwrite leaves the file offset alone, so the next stream lands right after the stack bytes.
    return ::pwrite(fd, &written, sizeof written, headerAt) == ssize_t(sizeof written);
}

bool writeSystem(int fd)
{
    char text[1024];
    const char *end = text + sizeof text;
    char *p = text;
    struct utsname names;
    if (::uname(&names) == 0) {
        // The + 1 steps over the terminating zero, which separates the texts: "Linux", zero,
        // "6.1.0", zero, "x86_64", zero, then the path.
        p = SignalSafe::appendText(p, end, names.sysname) + 1;
        p = SignalSafe::appendText(p, end, names.release) + 1;
        p = SignalSafe::appendText(p, end, names.machine) + 1;
    } else {
        // Three empty texts keep the program's path in fourth place.
        for (int i = 0; i < 3; ++i)
            *p++ = '\0';
    }
    // readlink adds no terminating zero, so a byte is kept free for it. On failure the path is
    // left empty.
    const ssize_t length = ::readlink("/proc/self/exe", p, size_t(end - p - 1));
    p += length > 0 ? length : 0;
    *p++ = '\0';
    return writeStream(fd, MiniDump::SystemStream, text, size_t(p - text));
}

} // namespace

bool MiniDump::write(int fd, const ExceptionPointers &exception)
{
    const Registers registers = registersOf(exception.context);
    Facts facts;
    // Facts is written as raw bytes, so padding has to be zero too and not whatever lay on the
    // stack.
    std::memset(&facts, 0, sizeof facts);
    facts.processId = int32_t(::getpid());
    facts.signalNumber = exception.signalNumber;
    facts.threadId = exception.threadId;
    facts.signalCode = exception.signalInfo ? exception.signalInfo->si_code : 0;
    facts.registerLayout = registers.layout;
    facts.faultAddress = exception.signalInfo ? uint64_t(reinterpret_cast<uintptr_t>(exception.signalInfo->si_addr)) : 0;
    facts.stackPointer = registers.stackPointer;
    facts.instructionPointer = registers.instructionPointer;
    facts.timeSeconds = int64_t(::time(nullptr));

    // The magic is stored without the zero that ends its literal.
    bool written = SignalSafe::writeAll(fd, kMagic, sizeof kMagic - 1)
                   && writeStream(fd, FactsStream, &facts, sizeof facts);
    if (written && registers.data)
        written = writeStream(fd, RegistersStream, registers.data, registers.size);
    if (written)
        written = writeStack(fd, registers.stackPointer);
    return written && writeSystem(fd);
}

// Replaces whatever has that name. When a stream fails the result is false, but the part written
// so far stays on disk.
bool MiniDump::writeFile(const char *path, const ExceptionPointers &exception)
{
    const int fd = SignalSafe::createPrivateFile(path);
    if (fd < 0)
        return false;
    const bool written = write(fd, exception);
    ::close(fd);
    return written;
}

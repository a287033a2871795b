/*
 * File and text helpers for use inside a signal handler: they rely on system calls and on buffers
 * from the caller or the stack, never on the heap. writeAll carries the other writers, and the
 * append functions return the position of the terminating zero so that calls can be chained.
 */
#include "signalsafe.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SignalSafe {

bool writeAll(int fd, const char *data, size_t size)
{
    // write may take only part of the data, so the loop goes on with the rest; a size of 0
    // succeeds without a call.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeText(int fd, const char *text)
{
    return writeAll(fd, text, std::strlen(text));
}

// Needs room for at least the zero. With 4 bytes left, "hello" becomes "hel".
char *appendText(char *out, const char *end, const char *text)
{
    while (*text && out < end - 1)
        *out++ = *text++;
    *out = '\0';
    return out;
}

char *appendNumber(char *out, const char *end, long long value)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negated as unsigned, because the smallest long long has no positive counterpart. The digits
    // come out last first, 42 as '2', '4', and are copied backwards below.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        digits[n++] = '-';
    while (n > 0 && out < end - 1)
        *out++ = digits[--n];
    *out = '\0';
    return out;
}

int createPrivateFile(const char *path)
{
    // Replaced, not rewritten: a file of that name keeps neither its content nor
    // its rights, and a link of that name leads nowhere.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::unlink(path);
        // O_EXCL refuses an existing name, so a file that appears after the unlink gives EEXIST
        // and one more attempt.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool copyFile(const char *source, const char *destination)
{
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = createPrivateFile(destination);
    bool copied = out >= 0;
    if (copied) {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                copied = false;
            if (n <= 0)
                break;
            // A failed copy leaves the part already written at the destination.
            if (!writeAll(out, buffer, size_t(n))) {
                copied = false;
                break;
            }
        }
        ::close(out);
    }
    ::close(in);
    return copied;
}

} // namespace SignalSafe

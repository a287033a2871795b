#pragma once

// Writing files from a fatal-signal handler: only async-signal-safe calls
// (open, read, write, close and the like), no allocation, no lock, errno as
// each call leaves it. Shared by the crash dump and the crash reporter's report.

#include "system_export.h"

#include <cstddef>

namespace SignalSafe {

// Writes all of data, going on after interruptions; false when the file takes no more.
SYSTEM_EXPORT bool writeAll(int fd, const char *data, size_t size);
SYSTEM_EXPORT bool writeText(int fd, const char *text);

// Append to the zero-terminated text at out, never past end (the buffer's end):
// the new end, at the terminating zero.
SYSTEM_EXPORT char *appendText(char *out, const char *end, const char *text);
SYSTEM_EXPORT char *appendNumber(char *out, const char *end, long long value);

// A new file only its owner may read and write, in place of any of that name
// (never through a link of that name); -1 when it cannot be made.
SYSTEM_EXPORT int createPrivateFile(const char *path);

// Copies source into a new private file at destination; false when either fails.
SYSTEM_EXPORT bool copyFile(const char *source, const char *destination);

} // namespace SignalSafe

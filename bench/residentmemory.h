#pragma once

// What the memory benchmarks read of their own process: its resident set, and
// the events that settle a window just shown.

#include <QCoreApplication>

#include <cstdio>

namespace benchsupport {

// VmRSS of /proc/self/status, in KiB; 0 where it cannot be read.
inline long long residentKb()
{
    long long value = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmRSS: %lld", &value) == 1)
                break;
        std::fclose(status);
    }
    return value;
}

// The posted events a show leaves (layouts, the backing store) handled.
inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace benchsupport

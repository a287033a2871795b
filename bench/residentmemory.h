#pragma once

// What the memory benchmarks read of their own process: its resident set, and
// the events that settle a window just shown.

#include <QCoreApplication>
#include <QSize>
#include <QWidget>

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

// The growth of the resident set, in KiB, while a plain frameless window of
// that size is shown: what a window costs that holds nothing.
inline long long emptyFrameGrowthKb(QWidget *parent, const QSize &size)
{
    const long long before = residentKb();
    QWidget frame(parent);
    frame.setFixedSize(size);
    frame.setWindowFlags(frame.windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    frame.show();
    settle();
    return residentKb() - before;
}

// The first top-level window shown pays for the style, fonts and the
// platform's first backing store; shown first, neither measured side does.
inline void showFirstWindow(QWidget *parent)
{
    QWidget first(parent);
    first.setWindowFlags(first.windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    first.resize(64, 64);
    first.show();
    settle();
}

} // namespace benchsupport

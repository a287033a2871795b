#pragma once

// What the Windows calls tell about the machine: the version values of the
// CurrentVersion key, the processor name, the physical memory and the time since
// the system started. Answered with this machine's real facts.

#include "system_export.h"

#include <QString>

#include <optional>

class SYSTEM_EXPORT SystemFacts
{
public:
    // The values "ProductName", "ReleaseId", "CurrentBuildNumber" and "UBR"; a value
    // that cannot be read is empty (0 for ubr). Here: the distribution's name and
    // version, and the kernel release split into its version and its build number.
    struct WindowsVersion {
        QString productName;
        QString releaseId;
        QString currentBuildNumber;
        quint32 ubr = 0;
    };

    struct Memory {
        quint64 totalBytes = 0;
        quint64 availableBytes = 0;
    };

    static WindowsVersion windowsVersion();
    // "ProcessorNameString"; none when it cannot be read.
    static std::optional<QString> processorName();
    // None when the memory status cannot be read.
    static std::optional<Memory> memory();
    // Milliseconds since the system started.
    static quint64 tickCount64();
};

#pragma once

// The Windows Error Reporting local-dump values of one executable: keep up
// to DumpCount minimal dumps (DumpType 1: the threads' stacks and registers,
// no memory contents) in DumpFolder.

#include "system_export.h"

#include <QString>

class SYSTEM_EXPORT LocalDumps
{
public:
    static constexpr int kDumpCount = 10;
    static constexpr int kDumpTypeMini = 1;

    static QString keyPath(const QString &executableName);
    // Writes the three values in the 64-bit view and then in the native view,
    // flushing after each. false when the values could not be stored.
    static bool write(const QString &executableName, const QString &dumpFolder);
    // True when both views already hold the values write() would store.
    static bool inPlace(const QString &executableName, const QString &dumpFolder);

    static int dumpCount(const QString &executableName);
    static QString dumpFolder(const QString &executableName);
    static int dumpType(const QString &executableName);
};

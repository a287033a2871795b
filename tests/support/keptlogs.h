#pragma once

// Under CTest every test's log files outlive the test: before a test's folder goes,
// its log files are copied into the suite's kept-logs folder in the build tree
// (TAMSO_KEPT_LOGS, one folder per test named by TAMSO_TEST_NAME), where the secret
// scan that ends the suite reads them, next to the values SeededSecrets recorded.
// A setup test clears the folder when a suite run starts. Outside CTest nothing is kept.

#include <QString>

class KeptLogs
{
public:
    // <kept logs>/<test name>, made when missing; empty outside CTest.
    static QString testFolder();
    enum class Select {
        LogFiles,  // every file below a folder named "log", every *.log file
        AllFiles,  // the folder is a log folder (an engine's log path)
    };
    // Copies the files of `folder` that `select` picks into a new folder of
    // testFolder(), their paths below `folder` kept.
    static void keep(const QString &folder, Select select = Select::LogFiles);

    // Files larger than this are not copied (no log of a test comes near it).
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
};

#pragma once

#include "foundation_export.h"
#include "secretmatcher.h"

#include <QString>
#include <QtGlobal>

// The run's log: one file per run in the "log" folder of the application folder, named
// "<application name>_<start time in seconds since the epoch>.log". Qt's message functions
// write there through a handler that stamps each line with time and level and masks
// secrets as SecretMatcher does.
class FOUNDATION_EXPORT SystemLog
{
public:
    static SystemLog &Instance();
    static SystemLog *getInstance();

    // Opens this run's file and installs the handler; sets the application properties
    // logFileNamePath and logFile to the file's path. A second call keeps the open file.
    // False when the file cannot be opened (lines then go to the previous handler, masked).
    bool InitLog();
    // The same in another folder (tests).
    bool InitLog(const QString &folder);
    // Closes the file and puts the previous handler back.
    void shutdown();
    QString logFilePath() const;

    // SecretMatcher's, under the names callers of the log know.
    static void registerSecret(const QString &value);
    static void unregisterSecret(const QString &value);
    static QString redact(const QString &text);

    static constexpr const char *kMask = SecretMatcher::kMask;

private:
    SystemLog() = default;
};

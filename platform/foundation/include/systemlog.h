#pragma once

#include "foundation_export.h"
#include "secretmatcher.h"

#include <QString>
#include <QtGlobal>

// The run's log: one file per run in the "log" folder of the application folder, named
// "<application name>_<start time in seconds since the epoch>.log". Qt's message functions
// write there through a handler that stamps each line with time and level, masks secrets
// as SecretMatcher does and hands the line to the LogPipeline: the calling thread never
// waits for the disk, and the file is complete at exit, at a fatal signal and after flush().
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
    // Writes what was logged, closes the file and puts the previous handler back.
    void shutdown();
    QString logFilePath() const;
    // Returns once every line logged before the call is in the file.
    static void flush();
    // Writes `maskedText`, which SecretMatcher masked already, through Qt's message road
    // under `category`; this log's handler takes it without scanning it a second time.
    // The caller checked that the category writes the level.
    static void writeMasked(QtMsgType type, const char *category, const QString &maskedText);
    // From a fatal-signal handler (async-signal-safe): every line queued before,
    // then this one as a debug line, written to the file now; to the standard
    // error output while no file is open. The text is written as given: it must
    // hold no secret.
    static void logAtCrash(const char *text);

    // The log level setting: the lowest level ("debug", "info", "warning", "critical")
    // that the product's categories (tamso.*) and Qt's default category write. Lower
    // levels cost one test per message: their arguments are never formatted. Rules in
    // QT_LOGGING_RULES still win. False for an unknown name (nothing changes).
    static bool setLevel(const QString &level);

    // SecretMatcher's, under the names callers of the log know.
    static void registerSecret(const QString &value);
    static void unregisterSecret(const QString &value);
    static QString redact(const QString &text);

    static constexpr const char *kMask = SecretMatcher::kMask;

private:
    SystemLog() = default;
};

#pragma once

#include "foundation_export.h"

#include <QString>
#include <QtGlobal>

// The run's log: one file per run in the "log" folder of the application folder, named
// "<application name>_<start time in seconds since the epoch>.log". Qt's message functions
// write there through a handler that stamps each line with time and level and masks
// secrets: the values of keys such as lgtk, token, rtcToken, rtmToken, userSig,
// tencentUserSig, privateMapKey, secret, appSecret, signature in JSON ("lgtk":"..."), in
// query strings (lgtk=...) and in "key: value" / "key=value" forms, bearer tokens, and every
// value registered with registerSecret wherever it appears.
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

    // A known secret (the login token, an engine token) to be masked wherever it appears.
    // Values shorter than 4 characters are ignored.
    static void registerSecret(const QString &value);
    static void unregisterSecret(const QString &value);
    // The masking the handler applies, for code that writes its own logs.
    static QString redact(const QString &text);

    static constexpr const char *kMask = "***";

private:
    SystemLog() = default;
};

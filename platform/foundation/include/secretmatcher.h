#pragma once

#include "foundation_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <cstddef>

// Exported for every library that logs, registers a secret or masks a text.
//
// The one list of what never reaches a log in the clear, and the one masking every log
// writer applies (the run's log, Mediabridge's log, the query log).
//
// Secret keys, matched case-insensitively as a whole key, each also with "Sec" appended
// (the assistant's room): any key ending in token, secret, usersig, privatemapkey, password
// or passwd; and the exact keys lgtk, rtcToken, rtmToken, reportToken, appSecret, sig, sign,
// signature, authorization, tencentSign, tencentIMSig and the application ids appId,
// tencentSdkAppId, tencentIMAppId. Their values are masked in JSON members ("key": value,
// whatever the value), in JSON carried inside a JSON string (\"key\":\"value\"), and in
// key=value / key: value text (the value quoted or not, the key alone or in single
// quotes, key%3Dvalue in an encoded query). Bearer credentials and the credentials of an
// authorization header are masked, and so is every value registered at run time,
// wherever it appears (also percent-encoded), the longest first.
//
// Compiled into the foundation and, from the same objects, into the updater.
//
// The expressions are built once; every function may be called from any thread.
class FOUNDATION_EXPORT SecretMatcher
{
public:
    static bool isSecretKey(const QString &key);

    // The text with every secret replaced by kMask.
    static QString redact(const QString &text);
    // False when the text certainly holds nothing redact() would mask: no word that a
    // secret key or a bearer credential is made of, no registered value. One pass over
    // the text, no lock: log writers call it for every line before anything dearer.
    static bool mayHoldSecret(QStringView text);
    static bool mayHoldSecret(const char *utf8, size_t size);
    // In place: a member under a secret key becomes kMask (whatever its value), and each
    // text value is masked as redact(text) does.
    static void redact(QJsonObject &object);
    static void redact(QJsonArray &array);
    static void redact(QJsonValue &value);

    // A secret known at run time (the login token, an engine signature, a configured
    // secret). Values shorter than kMinSecretLength are ignored: they would mask ordinary text.
    static void registerSecret(const QString &value);
    static void unregisterSecret(const QString &value);

    static constexpr const char *kMask = "***";
    static constexpr int kMinSecretLength = 4;
};

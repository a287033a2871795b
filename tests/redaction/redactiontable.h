#pragma once

// The one table of secrets every log writer of the product is tried with (the writers of
// the product's libraries in tst_logredaction, the updater's in tst_updatelogredaction:
// the updater links the matcher's objects itself, so it runs in a program of its own).
// Each row is a secret and a sample line holding it; every line carries a tag,
// "row<n>x", that must reach the file while the secret must not.

#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QVector>

// moc reads no further: only test code below, no class of its.
#ifndef Q_MOC_RUN
namespace RedactionTable {

// Registered with SecretMatcher by each test program before its writers start.
const char kRegisteredToken[] = "Reg1stered/Login+Token=";
// A registered value that holds the one above: it is masked whole.
const char kLongerRegisteredToken[] = "Outer-Reg1stered/Login+Token=-Longer";

// (secret, sample line); "@" stands for the row's tag.
inline QVector<QPair<QString, QString>> rows()
{
    QVector<QPair<QString, QString>> table;
    const char *const keys[] = {
        "lgtk", "token", "rtcToken", "rtcTokenSec", "rtmToken", "rtmTokenSec", "reportToken",
        "appSecret", "userSig", "tencentUserSig", "privateMapKey", "password", "sig", "sign",
        "signature", "authorization", "tencentSign", "tencentIMSig", "appId", "tencentSdkAppId",
        "tencentIMAppId",
    };
    for (const char *key : keys) {
        const QString value = QStringLiteral("V4lue-of-%1").arg(QLatin1String(key));
        table.append({value, QStringLiteral(R"({"%1":"%2","lessonId":7,"tag":"@"})").arg(key, value)});
        table.append({value, QStringLiteral(R"({"jsonBytes":"{\"%1\":\"%2\",\"a\":1}","tag":"@"})").arg(key, value)});
        table.append({value, QStringLiteral("GET https://svc.example/x?lessonId=3&%1=%2&tag=@").arg(key, value)});
        table.append({value, QStringLiteral("%1: %2 tag @").arg(key, value)});
        // As a script or a dictionary prints it.
        table.append({value, QStringLiteral("{'%1': '%2', 'tag': '@'}").arg(key, value)});
        table.append({value, QStringLiteral(R"(%1: "%2" tag @)").arg(key, value)});
    }
    table.append({QStringLiteral("9876543210"), QStringLiteral(R"({"tencentSdkAppId": 9876543210, "tag":"@"})")});
    table.append({QStringLiteral("SIGVALUE"), QStringLiteral(R"({"user\u0053ig":"SIGVALUE","tag":"@"})")});
    table.append({QStringLiteral("SIGVALUE"), QStringLiteral(R"({"userSig":"SIGVALUE)")});
    table.append({QStringLiteral("SIGVALUE"), QStringLiteral(R"({"body":"sign=SIGVALUE&tag=@"})")});
    table.append({QStringLiteral("eyJhbGciOi.payload.sig"), QStringLiteral("Authorization: Bearer eyJhbGciOi.payload.sig @")});
    table.append({QStringLiteral("dXNlcjpwYXNzd29yZA=="), QStringLiteral("Authorization: Basic dXNlcjpwYXNzd29yZA== @")});
    table.append({QLatin1String(kRegisteredToken), QStringLiteral("free text with %1 @").arg(kRegisteredToken)});
    table.append({QString::fromLatin1(QUrl::toPercentEncoding(kRegisteredToken)),
                  QStringLiteral("https://chat.example/?t=%1&tag=@")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(kRegisteredToken)))});
    // Masked in part, the longer value would leave its ends in the file.
    table.append({QStringLiteral("Outer-"), QStringLiteral("free text with %1 @").arg(kLongerRegisteredToken)});
    return table;
}

// The sample line of row `row` with its tag in place. A line cut short has no room
// for a tag after it: the tag goes in front.
inline QString taggedLine(int row, const QString &line)
{
    const QString tag = QStringLiteral("row%1x").arg(row);
    QString tagged = line;
    return tagged.contains(QLatin1Char('@')) ? tagged.replace(QLatin1Char('@'), tag) : tag + QLatin1Char(' ') + line;
}

inline QString tagOf(const QString &line)
{
    return QRegularExpression(QStringLiteral("row\\d+x")).match(line).captured();
}

} // namespace RedactionTable
#endif

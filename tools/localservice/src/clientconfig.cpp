/*
 * Produces a client configuration by editing a parsed copy of the shipped JSON, so keys not
 * touched here pass through unchanged. The addresses are derived from the one service URL, the
 * Config and Login objects are changed and put back, and the result replaces the output file in
 * one step. Each failure fills the error text and returns false.
 */
#include "clientconfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace localservice {

bool ClientConfig::write(const QString &shippedPath, const QString &outputPath, const ClientConfigTarget &target,
                         QString *error)
{
    QFile shipped(shippedPath);
    if (!shipped.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(shippedPath, shipped.errorString());
        return false;
    }
    QJsonObject root = QJsonDocument::fromJson(shipped.readAll()).object();
    // Also true for text that does not parse, for an array and for an empty object.
    if (root.isEmpty()) {
        *error = QStringLiteral("%1 is not a JSON object").arg(shippedPath);
        return false;
    }
    // The base always ends in a slash and the origin never does: "host:8080" gives base
    // "host:8080/" and origin "host:8080", so paths can be appended to the base without a double
    // slash.
    QString base = target.serviceUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString origin = base.left(base.size() - 1);

    QJsonObject config = root.value(QStringLiteral("Config")).toObject();
    config.insert(QStringLiteral("serverDomain"), base);
    config.insert(QStringLiteral("classroomGameDomain"), base + QStringLiteral("page/game.html"));
    config.insert(QStringLiteral("classroomTestPage"), base + QStringLiteral("page/test.html"));
    // Both entries get the same address, so it makes no difference which one is chosen.
    const QString upload = base + QStringLiteral("fs/v1/upload");
    config.insert(QStringLiteral("uploadUrl"),
                  QJsonObject{{QStringLiteral("production"), upload}, {QStringLiteral("other"), upload}});
    config.insert(QStringLiteral("crashReportServer"), origin);
    config.insert(QStringLiteral("analyticsServer"), origin);
    config.insert(QStringLiteral("logUploadUrl"), QStringLiteral("edulearn/client/log/upload"));
    if (!target.appKey.isEmpty()) {
        const QJsonObject pair{{QStringLiteral("appKey"), target.appKey}, {QStringLiteral("appSecret"), target.appSecret}};
        config.insert(QStringLiteral("credentials"),
                      QJsonObject{{QStringLiteral("production"), pair}, {QStringLiteral("other"), pair}});
    }
    // Without a relay the entry is removed, so that one in the shipped file cannot survive into
    // this run.
    if (!target.relayUrl.isEmpty())
        config.insert(QStringLiteral("simRelay"),
                      QJsonObject{{QStringLiteral("url"), target.relayUrl}, {QStringLiteral("key"), target.relayKey}});
    else
        config.remove(QStringLiteral("simRelay"));
    // toObject gave a copy; without putting it back the edits above would be lost.
    root.insert(QStringLiteral("Config"), config);

    QJsonObject login = root.value(QStringLiteral("Login")).toObject();
    login.insert(QStringLiteral("url"), base + QStringLiteral("page/login.html"));
    root.insert(QStringLiteral("Login"), login);

    QSaveFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(outputPath, out.errorString());
        return false;
    }
    // It holds the run's key and the data folder's secret.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(root).toJson());
    // An earlier failed write also makes commit fail, so this one check covers both, and the old
    // output file then stays in place.
    if (!out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(outputPath, out.errorString());
        return false;
    }
    return true;
}

} // namespace localservice

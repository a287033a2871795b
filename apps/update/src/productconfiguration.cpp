/*
 * Reads the updater's two settings from the product's JSON file. A file that is missing or not a
 * JSON object is logged and yields empty fields, not an error; PackageVerifier later refuses an
 * empty key, so no package passes without a configured one.
 */
#include "productconfiguration.h"

#include "updatelogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace updater {

ProductConfiguration ProductConfiguration::read(const QString &configurationFile)
{
    ProductConfiguration configuration;
    QFile file(configurationFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUpdate).noquote() << "no product configuration at" << configurationFile;
        return configuration;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        qCWarning(lcUpdate).noquote() << "product configuration unreadable:" << parseError.errorString();
        return configuration;
    }
    // A missing section or key, or one of another type, reads as empty without a warning.
    const QJsonObject config = document.object().value(QStringLiteral("Config")).toObject();
    configuration.publicKey = config.value(QStringLiteral("updatePublicKey")).toString();
    const QString caFile = config.value(QStringLiteral("updateCaFile")).toString();
    // An empty name stays empty; resolved like the others it would become the folder's own path.
    if (!caFile.isEmpty()) {
        // A relative name is relative to the configuration's own folder.
        configuration.caFile = QDir(QFileInfo(configurationFile).absolutePath()).absoluteFilePath(caFile);
    }
    return configuration;
}

} // namespace updater

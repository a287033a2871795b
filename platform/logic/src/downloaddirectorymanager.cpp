#include "downloaddirectorymanager.h"

#include "logiclogging.h"
#include "path.h"
#include "userdatautil.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

const char DownloadDirectoryManager::kSettingKey[] = "documentCacheDirectory";
const char DownloadDirectoryManager::kVideoFolder[] = "视频";
const char DownloadDirectoryManager::kHandoutFolder[] = "讲义";

DownloadDirectoryManager::DownloadDirectoryManager(QObject *parent) : QObject(parent) {}

DownloadDirectoryManager::~DownloadDirectoryManager() = default;

QString DownloadDirectoryManager::downloadDirectory() const
{
    const QString chosen = UserDataUtil::getInstance()->getValue(QLatin1String(kSettingKey)).toString();
    return chosen.isEmpty() ? PATH::Instance().localDataPath() : chosen;
}

bool DownloadDirectoryManager::prepare(const QString &root, QString &error)
{
    const QString cleanRoot = QDir::cleanPath(root);
    for (const char *folder : {kVideoFolder, kHandoutFolder}) {
        const QString path = cleanRoot + QLatin1Char('/') + QString::fromUtf8(folder);
        if (!QDir().mkpath(path)) {
            error = QStringLiteral("cannot create %1").arg(path);
            return false;
        }
    }
    // A folder that exists may still refuse new files (read-only media, rights).
    QTemporaryFile probe(cleanRoot + QStringLiteral("/.writecheck-XXXXXX"));
    if (!probe.open()) {
        error = QStringLiteral("cannot write in %1").arg(cleanRoot);
        return false;
    }
    return true;
}

bool DownloadDirectoryManager::initDownloadDirectory()
{
    UserDataUtil *settings = UserDataUtil::getInstance();
    const QString fallback = PATH::Instance().localDataPath();
    QString root = settings->getValue(QLatin1String(kSettingKey)).toString();
    if (root.isEmpty()) {
        root = fallback;
        settings->setValue(QLatin1String(kSettingKey), root);
    }

    QString error;
    if (prepare(root, error))
        return true;
    qCWarning(lcLogic) << "DownloadDirectoryManager:" << error;
    if (QDir::cleanPath(root) == QDir::cleanPath(fallback))
        return false;

    if (!prepare(fallback, error)) {
        qCWarning(lcLogic) << "DownloadDirectoryManager:" << error;
        return false;
    }
    settings->setValue(QLatin1String(kSettingKey), fallback);
    emit downloadDirectoryChanged(fallback);
    return true;
}

bool DownloadDirectoryManager::setDownloadDirectory(const QString &path, QString &error)
{
    if (path.trimmed().isEmpty() || QDir::isRelativePath(path)) {
        error = QStringLiteral("the download folder must be an absolute path");
        return false;
    }
    const QString root = QDir::cleanPath(path);
    if (!prepare(root, error))
        return false;
    UserDataUtil::getInstance()->setValue(QLatin1String(kSettingKey), root);
    emit downloadDirectoryChanged(root);
    return true;
}

/*
 * Keeps the download root in the user settings and makes sure that it can be used. Both
 * initDownloadDirectory and setDownloadDirectory pass a folder through prepare, but they treat a
 * failure differently: the first falls back to the local data folder, the second refuses and
 * leaves the setting alone. The static getters only work out the path and do not check that the
 * folder exists.
 */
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

namespace {
void store(const QString &root)
{
    UserDataUtil::getInstance()->setValue(QLatin1String(DownloadDirectoryManager::kSettingKey), root);
}
} // namespace

DownloadDirectoryManager::DownloadDirectoryManager(QObject *parent) : QObject(parent) {}

DownloadDirectoryManager::~DownloadDirectoryManager() = default;

QString DownloadDirectoryManager::storedDirectory()
{
    return UserDataUtil::getInstance()->getValue(QLatin1String(kSettingKey)).toString();
}

QString DownloadDirectoryManager::fallbackDirectory()
{
    return PATH::Instance().localDataPath();
}

QString DownloadDirectoryManager::downloadDirectory()
{
    const QString chosen = storedDirectory();
    return chosen.isEmpty() ? fallbackDirectory() : chosen;
}

// Unlike downloadDirectory this writes: once the fallback is stored, a later change of the default
// no longer moves this user's downloads.
QString DownloadDirectoryManager::settledDirectory()
{
    QString root = storedDirectory();
    if (root.isEmpty()) {
        root = fallbackDirectory();
        store(root);
    }
    return root;
}

// Safe on a folder already in use, since mkpath succeeds when the path exists. Folders made before
// a later step fails are left in place.
bool DownloadDirectoryManager::prepare(const QString &root, QString &error)
{
    const QString cleanRoot = QDir::cleanPath(root);
    if (!QDir().mkpath(cleanRoot)) {
        error = QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(cleanRoot));
        return false;
    }
    const QString unwritable = QStringLiteral("文件夹无法写入：%1").arg(QDir::toNativeSeparators(cleanRoot));
    // The names are UTF-8 bytes and need fromUtf8; read as Latin-1 they would make folders with
    // garbled names.
    for (const char *folder : {kVideoFolder, kHandoutFolder}) {
        if (!QDir().mkpath(cleanRoot + QLatin1Char('/') + QString::fromUtf8(folder))) {
            error = unwritable;
            return false;
        }
    }
    // A folder that exists may still refuse new files (read-only media, rights).
    QTemporaryFile probe(cleanRoot + QStringLiteral("/.writecheck-XXXXXX"));
    if (!probe.open()) {
        error = unwritable;
        return false;
    }
    return true;
}

bool DownloadDirectoryManager::initDownloadDirectory()
{
    const QString fallback = fallbackDirectory();
    const QString root = settledDirectory();

    QString error;
    if (prepare(root, error))
        return true;
    qCWarning(lcLogic) << "DownloadDirectoryManager:" << error;
    // Both paths are cleaned first, so "C:/data/" and "C:/data" count as the same folder and the
    // fallback is not tried twice.
    if (QDir::cleanPath(root) == QDir::cleanPath(fallback))
        return false;

    if (!prepare(fallback, error)) {
        qCWarning(lcLogic) << "DownloadDirectoryManager:" << error;
        return false;
    }
    // Stored only after it was prepared. The signal is sent only on this replacement, not when the
    // folder in use was fine.
    store(fallback);
    emit downloadDirectoryChanged(fallback);
    return true;
}

bool DownloadDirectoryManager::setDownloadDirectory(const QString &path, QString &error)
{
    // Blanks are trimmed for this test only; the path itself is used with its spaces.
    if (path.trimmed().isEmpty() || QDir::isRelativePath(path)) {
        error = QStringLiteral("请选择一个完整的文件夹路径");
        return false;
    }
    const QString root = QDir::cleanPath(path);
    if (!prepare(root, error)) {
        qCWarning(lcLogic) << "DownloadDirectoryManager: folder refused:" << error;
        return false;
    }
    store(root);
    emit downloadDirectoryChanged(root);
    return true;
}

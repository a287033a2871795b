/*
 * Walks folder trees for the updater to delete them, list their files or force them to disk.
 * removeDir and listFiles recurse by hand and syncTree uses an iterator, yet all three treat a
 * symbolic link met on the way as a plain entry and do not walk into the folder it names. Both
 * sync calls end in syncPath, which handles one path at a time.
 */
#include "dirutil.h"

#include "updatelogging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace updater {

bool DirUtil::removeDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            removeDir(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    qCDebug(lcUpdate).noquote() << "正在删除文件夹:" << dir.absolutePath();
    // rmdir takes only an empty folder, so an entry that could not be deleted above, at whatever
    // depth, shows up here as false.
    return dir.rmdir(dir.absolutePath());
}

QList<QFileInfo> DirUtil::listFiles(const QString &path)
{
    QList<QFileInfo> files;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            files << listFiles(entry.absoluteFilePath());
        } else {
            qCDebug(lcUpdate).noquote() << "files" << entry.absoluteFilePath();
            files << entry;
        }
    }
    return files;
}

namespace {

bool syncPath(const QString &path, bool folder)
{
    // O_NOFOLLOW makes a link fail to open instead of syncing its target, and O_DIRECTORY refuses
    // anything but a folder where one is expected.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    // A file system that cannot sync (EINVAL) keeps nothing more for being asked.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

} // namespace

bool DirUtil::syncTree(const QString &path)
{
    bool synced = true;
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isSymLink())
            continue; // the link itself lives in its folder's entries
        if (!syncPath(entry.absoluteFilePath(), entry.isDir())) {
            qCWarning(lcUpdate).noquote() << "cannot sync" << entry.absoluteFilePath();
            synced = false;
        }
    }
    // One failure does not stop the walk; syncFolder stands first so that path itself is synced
    // even when an entry failed.
    return syncFolder(path) && synced;
}

bool DirUtil::syncFolder(const QString &path)
{
    return syncPath(path, true);
}

} // namespace updater

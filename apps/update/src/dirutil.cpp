#include "dirutil.h"

#include "updatelogging.h"

#include <QDir>
#include <QFile>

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

} // namespace updater

#pragma once

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>

namespace updater {

// Folder helpers of the updater.
class DirUtil : public QObject
{
    Q_OBJECT
public:
    // Removes the folder and everything below it. An empty path is refused; a
    // missing folder counts as removed. A link inside is removed, never followed.
    static bool removeDir(const QString &path);
    // Every file below the folder, each folder's files where the walk meets it.
    static QList<QFileInfo> listFiles(const QString &path);
    // Puts every file and folder below path, and path itself, on the disk
    // (fsync), links not followed: what is renamed or named afterwards then
    // survives a power cut with its contents. False when one could not be.
    static bool syncTree(const QString &path);
    // The folder's own entries (a rename inside it) on the disk.
    static bool syncFolder(const QString &path);
};

} // namespace updater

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
};

} // namespace updater

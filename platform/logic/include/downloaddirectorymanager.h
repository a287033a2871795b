#pragma once

#include "logic_export.h"

#include <QObject>
#include <QString>

// The root of the course downloads: the user setting "documentCacheDirectory",
// the local data folder (PATH::localDataPath) when it is empty. Preparing it
// makes the root with its "视频" (videos) and "讲义" (handouts) folders; a
// chosen root that cannot be made or written falls back to the local data
// folder, so downloads always have a place. GUI thread only.
class LOGIC_EXPORT DownloadDirectoryManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadDirectoryManager(QObject *parent = nullptr);
    ~DownloadDirectoryManager() override;

    // False when not even the local data folder can be prepared.
    bool initDownloadDirectory();
    QString downloadDirectory() const;
    // Prepares the folder first; a folder that cannot be made or written is
    // refused and the setting keeps its value.
    bool setDownloadDirectory(const QString &path, QString &error);

    static const char kSettingKey[];     // "documentCacheDirectory"
    static const char kVideoFolder[];    // "视频"
    static const char kHandoutFolder[];  // "讲义"

signals:
    void downloadDirectoryChanged(const QString &path);

private:
    static bool prepare(const QString &root, QString &error);
};

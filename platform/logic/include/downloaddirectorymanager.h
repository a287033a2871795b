#pragma once

#include "logic_export.h"

#include <QObject>
#include <QString>

// The root of the course downloads and the one owner of the user setting
// "documentCacheDirectory" that holds it: the client's start, the course
// downloads and the settings dialog read and write it here only. When none
// is stored the local data folder (PATH::localDataPath) is the fallback.
// Preparing a root makes it with its "视频" (videos) and "讲义" (handouts)
// folders; a chosen root that cannot be made or written is refused, so
// downloads always have a place. GUI thread only.
class LOGIC_EXPORT DownloadDirectoryManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadDirectoryManager(QObject *parent = nullptr);
    ~DownloadDirectoryManager() override;

    // At start: prepares the folder in use (storing the fallback when none
    // is stored); one that cannot be prepared is replaced by the fallback.
    // False when not even the fallback can be prepared.
    bool initDownloadDirectory();

    // The folder in use: the stored one, else the fallback.
    static QString downloadDirectory();
    // The stored folder; empty when none is stored.
    static QString storedDirectory();
    // The folder used when none is stored: the local data folder.
    static QString fallbackDirectory();
    // The folder in use; when none is stored the fallback is stored first.
    static QString settledDirectory();

    // The student's choice (the settings dialog's "浏览"): prepares the
    // folder first; a folder that is not absolute, or cannot be made or
    // written, is refused with a message for the student in error, and the
    // setting keeps its value.
    bool setDownloadDirectory(const QString &path, QString &error);

    static const char kSettingKey[];     // "documentCacheDirectory"
    static const char kVideoFolder[];    // "视频"
    static const char kHandoutFolder[];  // "讲义"

signals:
    void downloadDirectoryChanged(const QString &path);

private:
    static bool prepare(const QString &root, QString &error);
};

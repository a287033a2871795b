#pragma once

#include "core_export.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// States of a course download as the page sees them ("status" in hex).
enum DownLoadState : int {
    DownloadAnnounced = 0x100000,
    DownloadStarted = 0x100001,
    DownloadComplete = 0x100002,
    DownloadInProgress = 0x100003,
    DownloadCanceled = 0x100004,
    DownloadPaused = 0x100005,
    DownloadResumed = 0x100006,
    DownloadFailed = 0x100010,
    DownloadStalled = 0x100011,
};
Q_DECLARE_METATYPE(DownLoadState)

// What the handler knows of one download; reported to the page as JSON.
struct CORE_EXPORT DownloadTaskInfo
{
    QString fileName;
    qint64 fileSize = 0;
    QString url;          // "https:", without the query
    QString originalUrl;  // "https:"
    QString downloadDir;
    QString downloadPath;
    QString resourceId;
    int percentComplete = 0;

    QJsonObject toJson() const;
    // Compact JSON text.
    QString toJsonText() const;
};

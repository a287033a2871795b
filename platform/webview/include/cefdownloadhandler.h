#pragma once

#include "webview_export.h"

#include <QString>

#include <memory>

class QCefView;

// Snapshot of one download, taken when the handler is called.
class WEBVIEW_EXPORT CefDownloadItem
{
public:
    struct Data
    {
        int id = 0;
        qint64 totalBytes = -1;    // -1 when the server gave no length
        qint64 receivedBytes = 0;
        QString url;               // the address the file came from (after redirects)
        QString originalUrl;       // the address the download started with
        QString suggestedFileName;
        QString fullPath;          // final path once continued, else empty
        QString mimeType;
        bool inProgress = false;
        bool complete = false;
        bool canceled = false;
        bool interrupted = false;  // failed (network or file error)
        bool paused = false;
        QString interruptReason;
    };

    CefDownloadItem() = default;
    explicit CefDownloadItem(const Data &data);

    bool IsValid() const { return m_data.id != 0; }
    int GetId() const { return m_data.id; }
    qint64 GetTotalBytes() const { return m_data.totalBytes; }
    qint64 GetReceivedBytes() const { return m_data.receivedBytes; }
    // 0..100, or -1 while the total size is unknown.
    int GetPercentComplete() const;
    QString GetURL() const { return m_data.url; }
    QString GetOriginalUrl() const { return m_data.originalUrl; }
    QString GetSuggestedFileName() const { return m_data.suggestedFileName; }
    QString GetFullPath() const { return m_data.fullPath; }
    QString GetMimeType() const { return m_data.mimeType; }
    bool IsInProgress() const { return m_data.inProgress; }
    bool IsComplete() const { return m_data.complete; }
    bool IsCanceled() const { return m_data.canceled; }
    bool IsInterrupted() const { return m_data.interrupted; }
    bool IsPaused() const { return m_data.paused; }
    QString GetInterruptReason() const { return m_data.interruptReason; }

private:
    Data m_data;
};

// Given with the announcement. Continue starts writing the file at the path
// (native or '/' separators; missing folders are created). A download whose
// callback is released without Continue is canceled.
class WEBVIEW_EXPORT CefBeforeDownloadCallback
{
public:
    virtual ~CefBeforeDownloadCallback();
    // showDialog is not supported: the path is always used as given.
    virtual void Continue(const QString &downloadPath, bool showDialog) = 0;
};

// Given with every update once the download was continued.
class WEBVIEW_EXPORT CefDownloadItemCallback
{
public:
    virtual ~CefDownloadItemCallback();
    virtual void Cancel() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

// Download hooks of a view. Both run on the GUI thread. The view does not own
// the handler: it must outlive the views it is set on (or be unset first).
//
// Order for one download: OnBeforeDownload once; nothing more until Continue;
// then OnDownloadUpdated right away and on every change: progress, pause,
// resume, completion (reported once the file is in place at the continued
// path), cancel or interruption.
class WEBVIEW_EXPORT CefDownloadHandler
{
public:
    virtual ~CefDownloadHandler();

    virtual void OnBeforeDownload(QCefView *browser, const CefDownloadItem &downloadItem,
                                  const QString &suggestedName,
                                  std::shared_ptr<CefBeforeDownloadCallback> callback) = 0;

    virtual void OnDownloadUpdated(QCefView *browser, const CefDownloadItem &downloadItem,
                                   std::shared_ptr<CefDownloadItemCallback> callback);
};

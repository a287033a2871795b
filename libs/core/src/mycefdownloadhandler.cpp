/*
 * Takes the browser's downloads through announcement, start, control and completion, and reports
 * each step by signal. A download is first announced and held; when the page asks for the start,
 * the target file and its cache row are prepared and the browser is told to continue. Later
 * browser updates become progress, completion, cancel or stall reports. The steps share tables
 * keyed by task id, and browser callbacks are moved to the handler's own thread before they touch
 * them.
 */
#include "mycefdownloadhandler.h"

#include "appdatamanager.h"
#include "corelogging.h"
#include "coursecacheplace.h"
#include "downloadcacherows.h"
#include "jsonhandler.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

namespace {
double s_timeScale = 1.0;

int scaled(int ms)
{
    // The cast cuts off fractions, so 500 ms at a scale of 0.001 would give 0; the floor makes
    // that 1 ms.
    return qMax(1, static_cast<int>(ms * s_timeScale));
}

// The first "http:" of an address becomes "https:".
QString preferHttps(QString address)
{
    // An address that already starts with "https:" does not match there, because the "s" comes
    // before the colon.
    const int at = address.indexOf(QLatin1String("http:"));
    if (at >= 0)
        address.replace(at, 5, QStringLiteral("https:"));
    return address;
}

qint64 signedInTmId()
{
    return AppDataManager::getInstance()->getUserInfo().tmId;
}

} // namespace

void MyCefDownloadHandler::setTimeScaleForTest(double scale)
{
    // Zero and negative scales fall back to normal speed.
    s_timeScale = scale > 0 ? scale : 1.0;
}

MyCefDownloadHandler::MyCefDownloadHandler(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<DownLoadState>("DownLoadState");
}

MyCefDownloadHandler::~MyCefDownloadHandler() = default;

void MyCefDownloadHandler::OnBeforeDownload(QCefView *browser, const CefDownloadItem &downloadItem,
                                            const QString &suggestedName,
                                            std::shared_ptr<CefBeforeDownloadCallback> callback)
{
    Q_UNUSED(browser)
    if (QThread::currentThread() != thread()) {
        // The lambda holds copies of the item, the name and the shared callback, so they outlive
        // this call until the handler's thread gets to them.
        QMetaObject::invokeMethod(this, [this, downloadItem, suggestedName, callback]() {
            announce(downloadItem, suggestedName, callback);
        }, Qt::QueuedConnection);
        return;
    }
    announce(downloadItem, suggestedName, callback);
}

void MyCefDownloadHandler::OnDownloadUpdated(QCefView *browser, const CefDownloadItem &downloadItem,
                                             std::shared_ptr<CefDownloadItemCallback> callback)
{
    Q_UNUSED(browser)
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, downloadItem, callback]() {
            update(downloadItem, callback);
        }, Qt::QueuedConnection);
        return;
    }
    update(downloadItem, callback);
}

void MyCefDownloadHandler::announce(const CefDownloadItem &item, const QString &suggestedName,
                                    std::shared_ptr<CefBeforeDownloadCallback> callback)
{
    const int taskId = item.GetId();
    DownloadTaskInfo info;
    info.fileSize = item.GetTotalBytes();
    info.fileName = suggestedName;
    info.originalUrl = preferHttps(item.GetOriginalUrl());
    info.url = preferHttps(item.GetURL());
    info.percentComplete = 0;

    const QStringList parts = info.url.split(QLatin1Char('?')).last().split(QLatin1Char('&'));
    for (const QString &part : parts) {
        const int at = part.indexOf(QLatin1String("rid="));
        if (at >= 0)
            info.resourceId = part.mid(at + 4);
    }
    info.url = info.url.section(QLatin1Char('?'), 0, 0);

    // A repeated announcement keeps the stored info, including paths set by an earlier start, and
    // only drops the old resume check's flag. The signal below still carries the newly read info.
    if (!m_taskInfo.contains(taskId))
        m_taskInfo.insert(taskId, info);
    else
        m_progressFlags.remove(taskId);
    // Old cancel and interruption marks would silence the stall reports of the new run.
    m_canceled.remove(taskId);
    m_interrupted.remove(taskId);

    emit sigDownloadInfo(taskId, DownloadAnnounced, info.toJsonText());

    // The empty entry makes the task known to update() and slotControlDownload() before the
    // browser has supplied a control callback.
    if (!m_controlCallbacks.contains(taskId))
        m_controlCallbacks.insert(taskId, nullptr);
    // Holding the callback is what makes the download wait: Continue is called on it later, in
    // slotBeginDownload.
    if (!m_startCallbacks.contains(taskId))
        m_startCallbacks.insert(taskId, std::move(callback));
}

void MyCefDownloadHandler::update(const CefDownloadItem &item,
                                  std::shared_ptr<CefDownloadItemCallback> callback)
{
    const int taskId = item.GetId();
    // Tasks never announced, and those already completed, have no entry, so their updates are
    // ignored.
    auto control = m_controlCallbacks.find(taskId);
    if (control == m_controlCallbacks.end())
        return;
    // The first control callback is kept for the task's lifetime; those of later updates are
    // dropped.
    if (!control.value())
        control.value() = std::move(callback);

    if (item.IsComplete()) {
        emit sigDownloadInfo(taskId, DownloadComplete, m_taskInfo.value(taskId).toJsonText());
        markComplete(taskId);
        // From here on, updates and control requests for this task are ignored. Its info and page
        // data stay in their tables.
        m_controlCallbacks.remove(taskId);
        m_startCallbacks.remove(taskId);
    } else if (item.IsInProgress()) {
        m_taskInfo[taskId].percentComplete = item.GetPercentComplete();
        // Progress ends an interruption, so a later break is reported again. Without this only the
        // first break would be.
        m_interrupted.remove(taskId);
        emit sigDownloadInfo(taskId, DownloadInProgress, m_taskInfo.value(taskId).toJsonText());
        // The flag exists only after a resume, once the first timer of armResumeCheck has fired;
        // setting it tells the second timer that data is flowing.
        auto flag = m_progressFlags.find(taskId);
        if (flag != m_progressFlags.end())
            flag.value() = true;
    } else if (item.IsCanceled()) {
        m_canceled.insert(taskId);
        emit sigDownloadInfo(taskId, DownloadCanceled, m_taskInfo.value(taskId).toJsonText());
    } else if (item.IsInterrupted() && !m_interrupted.contains(taskId)) {
        // A transfer the network broke off would otherwise leave the page waiting.
        m_interrupted.insert(taskId);
        emit sigDownloadInfo(taskId, DownloadStalled,
                             QStringLiteral("ID为%1的下载任务发生网络错误!").arg(taskId));
    }
}

void MyCefDownloadHandler::reportFailed(int taskId, const QString &message)
{
    const QJsonObject failure{{QStringLiteral("msg"), message}};
    emit sigDownloadInfo(taskId, DownloadFailed,
                         QString::fromUtf8(QJsonDocument(failure).toJson(QJsonDocument::Compact)));
}

void MyCefDownloadHandler::slotBeginDownload(int taskId, int fileType, const QString &taskData)
{
    if (!m_taskInfo.contains(taskId)) {
        reportFailed(taskId, QStringLiteral("taskId不存在!"));
        return;
    }
    // Stored page data marks a task that has been begun, so a second start is ignored without a
    // report.
    if (!m_startCallbacks.value(taskId) || m_taskData.contains(taskId))
        return;

    QJsonObject data;
    QString parseError;
    // Unreadable JSON is reported before anything is stored, so the page can start the task again
    // with corrected text.
    if (!JsonHandler::Instance()->stringToObject(taskData, data, parseError)) {
        reportFailed(taskId, parseError);
        return;
    }
    m_taskData.insert(taskId, data);

    QString filePath;
    QString error;
    if (!prepareFile(taskId, fileType, filePath, error)) {
        reportFailed(taskId, error);
        return;
    }
    // The path is given with the platform's separators, and false tells the browser not to show a
    // save dialog.
    m_startCallbacks.value(taskId)->Continue(QDir::toNativeSeparators(filePath), false);
    emit sigDownloadInfo(taskId, DownloadStarted, m_taskInfo.value(taskId).toJsonText());
}

bool MyCefDownloadHandler::prepareFile(int taskId, int fileType, QString &filePath, QString &error)
{
    const QString root = CourseCachePlace::root();
    if (fileType != FileVideo && fileType != FileHandout) {
        error = QStringLiteral("fileType必须为 1或者2");
        return false;
    }

    // A reference into the table, so the paths set below show up in the reports that follow.
    DownloadTaskInfo &info = m_taskInfo[taskId];
    const QJsonObject data = m_taskData.value(taskId);
    CourseCachePlace place;
    if (!place.build(root, fileType, data, info.fileName) || !QDir().mkpath(place.folder)) {
        error = CourseCachePlace::pathFailure(place.folder);
        return false;
    }

    info.downloadPath = place.filePath;
    // Cuts off the last path segment: "C:/cache/3/a.mp4" gives "C:/cache/3".
    info.downloadDir = place.filePath.section(QLatin1Char('/'), 0, -2);
    // The page's value replaces the one read from the address. A value that is not a JSON string
    // becomes empty.
    info.resourceId = data.value(QStringLiteral("resourceId")).toString();

    // An existing file that cannot be removed, for instance because it is in use, stops the start.
    // The error is emptied, so the page receives a failure with an empty "msg".
    if (QFile::exists(place.filePath) && !QFile::remove(place.filePath)) {
        qCDebug(lcCore) << "触发了一次重复下载:" << place.filePath;
        error.clear();
        return false;
    }

    DownloadCacheRow row;
    row.tmId = signedInTmId();
    row.type = fileType;
    row.taskData = data;
    row.filePath = place.filePath;
    row.fileSize = info.fileSize;
    row.downloadUrl = info.originalUrl;
    QString dbError;
    // Written last, once the folder exists and the old file is gone. If it fails, the download is
    // not continued.
    if (!DownloadCacheRows::replace(row, dbError)) {
        error = QStringLiteral("记录缓存数据失败!") + dbError;
        return false;
    }
    filePath = place.filePath;
    return true;
}

void MyCefDownloadHandler::markComplete(int taskId)
{
    // Without page data there is no lesson or resource id by which to find the row.
    if (!m_taskData.contains(taskId))
        return;
    const QJsonObject data = m_taskData.value(taskId);
    QString error;
    // The completion has been reported already; a failed update only leaves progress at 0.
    if (!DownloadCacheRows::markComplete(signedInTmId(), data.value(QStringLiteral("lessonId")).toInt(),
                                         data.value(QStringLiteral("resourceId")).toString(), error))
        qCWarning(lcCore) << "datacache progress update failed:" << error;
}

void MyCefDownloadHandler::slotControlDownload(int taskId, int controlType, int fileType,
                                               const QString &taskData)
{
    if (!m_controlCallbacks.contains(taskId))
        return;
    // A copy of the shared pointer, so the callback stays alive through the call even if its table
    // entry is removed. It is null until the first browser update, which is why the cases that use
    // it test it first.
    const std::shared_ptr<CefDownloadItemCallback> control = m_controlCallbacks.value(taskId);

    switch (controlType) {
    case ControlCancel:
        if (!control)
            return;
        control->Cancel();
        m_progressFlags.remove(taskId);
        // Marked at once, so a pending resume check stays silent. The cancel report itself comes
        // from update(), when the browser confirms it.
        m_canceled.insert(taskId);
        break;
    case ControlStart:
        // Needs no control callback, since starting uses the one kept by announce().
        slotBeginDownload(taskId, fileType, taskData);
        break;
    case ControlPause:
        if (!control)
            return;
        control->Pause();
        QTimer::singleShot(scaled(kPauseReportDelayMs), this, [this, taskId]() {
            emit sigDownloadInfo(taskId, DownloadPaused, m_taskInfo.value(taskId).toJsonText());
        });
        break;
    case ControlResume:
        if (!control)
            return;
        control->Resume();
        armResumeCheck(taskId);
        emit sigDownloadInfo(taskId, DownloadResumed, m_taskInfo.value(taskId).toJsonText());
        break;
    default:
        break;
    }
}

void MyCefDownloadHandler::armResumeCheck(int taskId)
{
    // Both timers count from the resume, so the first must be the shorter. With 1000 and 5000 ms,
    // the flag is cleared after one second and only progress in the four seconds after that counts
    // as a sign of life.
    QTimer::singleShot(scaled(kResumeCheckFirstMs), this, [this, taskId]() {
        if (m_controlCallbacks.contains(taskId))
            m_progressFlags.insert(taskId, false);
    });
    QTimer::singleShot(scaled(kResumeCheckSecondMs), this, [this, taskId]() {
        // A task completed or canceled in the meantime is not a stall.
        if (!m_controlCallbacks.contains(taskId) || m_canceled.contains(taskId))
            return;
        if (!m_progressFlags.value(taskId, false))
            emit sigDownloadInfo(taskId, DownloadStalled,
                                 QStringLiteral("ID为%1的下载任务发生网络错误!").arg(taskId));
    });
}

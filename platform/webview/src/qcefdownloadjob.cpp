/*
 * Carries one browser download from the engine's offer to its final place or its cancellation. The
 * engine writes to a staging file from the moment announce() accepts the item, while the view's
 * handler decides through a callback whether and where to keep it. The transfer's end and the
 * handler's Continue may come in either order, and the file moves only after both. Each way out
 * passes through end(), which reads m_outcome to decide whether the staged file is deleted, so the
 * outcome must be set before it.
 */
#include "qcefdownloadjob.h"

#include "qcefprofile.h"
#include "qcefsettingprivate.h"
#include "qcefview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWebEngineDownloadItem>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens the path read-only just to have a descriptor to sync; flags lets a caller pass O_DIRECTORY
// for a folder.
bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    // A file system that cannot sync (EINVAL) keeps nothing more for being asked.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// Copies the staged file into place on another file system: written and synced
// under no name (or a temporary one) first, then renamed over the place, so the
// place holds the old file or the whole new one, never a part.
bool copyIntoPlace(const QString &staged, const QString &target, QString *error)
{
    QFile in(staged);
    // Until commit() the data is not under the target's name, and a return before it discards what
    // was written.
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot copy the file to %1").arg(target);
        return false;
    }
    QByteArray block;
    // Blocks of 1 MiB keep a large download out of memory.
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
            return false;
        }
    }
    // read() gives an empty block at the end and on an error alike, so only in.error() tells a
    // whole copy from a cut one.
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        *error = QStringLiteral("cannot copy the file to %1").arg(target);
        return false;
    }
    qcefDownloadMoveStep("copied");
    // The commit syncs the copy before its rename.
    if (!out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
        return false;
    }
    QFile::remove(staged);
    return true;
}

// Puts a finished download in its place. Its bytes reach the disk first, so a
// place (and the completion it leads to) never names a short file, even after
// a power cut; the rename replaces what was there in one step.
bool moveIntoPlace(const QString &staged, const QString &target, QString *error)
{
    if (!syncPath(staged, 0)) {
        *error = QStringLiteral("cannot write the download to the disk");
        return false;
    }
    qcefDownloadMoveStep("moving");
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        // EXDEV means the two paths lie on different file systems, where a rename cannot work but
        // a copy can. Any other error is final.
        if (errno != EXDEV) {
            *error = QStringLiteral("cannot move the file to %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (!copyIntoPlace(staged, target, error))
            return false;
    }
    // The new name is an entry in the folder, which needs its own sync to survive a power cut. The
    // result is ignored because the file is already in place.
    syncPath(QFileInfo(target).absolutePath(), O_DIRECTORY);
    return true;
}

// Gives the handler one decision: the first Continue counts, later ones are ignored, and releasing
// the last reference without one cancels the download. The guarded pointer covers a handler that
// keeps the callback longer than the job lives.
class BeforeDownloadCallback : public CefBeforeDownloadCallback
{
public:
    explicit BeforeDownloadCallback(QCefDownloadJob *job)
        : m_job(job)
    {
    }

    ~BeforeDownloadCallback() override
    {
        if (!m_continued && m_job)
            m_job->releaseWithoutContinue();
    }

    void Continue(const QString &downloadPath, bool) override
    {
        if (m_continued)
            return;
        m_continued = true;
        if (m_job)
            m_job->continueTo(downloadPath);
    }

private:
    QPointer<QCefDownloadJob> m_job;
    bool m_continued = false;
};

// Lets a handler steer a continued download for as long as it likes; once the job is gone, the
// calls do nothing.
class DownloadItemCallback : public CefDownloadItemCallback
{
public:
    explicit DownloadItemCallback(QCefDownloadJob *job)
        : m_job(job)
    {
    }

    void Cancel() override
    {
        if (m_job)
            m_job->cancel();
    }

    void Pause() override
    {
        if (m_job)
            m_job->pause();
    }

    void Resume() override
    {
        if (m_job)
            m_job->resume();
    }

private:
    QPointer<QCefDownloadJob> m_job;
};

} // namespace

// Names the staging file after the id (7 gives "download-7.part") and removes a leftover of that
// name first. The engine takes the folder and name only before accept(), so they are set here and
// not in announce().
QCefDownloadJob::QCefDownloadJob(int id, QWebEngineDownloadItem *item, QCefView *view,
                                 const QString &stagingDirectory, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_item(item)
    , m_view(view)
    , m_suggestedName(item->suggestedFileName())
    , m_originalUrl(item->url().toString())
    , m_total(item->totalBytes())
{
    const QString name = QStringLiteral("download-%1.part").arg(id);
    QFile::remove(QDir(stagingDirectory).filePath(name));
    item->setDownloadDirectory(stagingDirectory);
    item->setDownloadFileName(name);
}

QCefDownloadJob::~QCefDownloadJob()
{
    if (!m_ended)
        abandon();
}

void QCefDownloadJob::announce()
{
    QWebEngineDownloadItem *item = m_item;
    // Connected before accept(), so that no signal of the running download is missed.
    connect(item, &QWebEngineDownloadItem::downloadProgress, this, &QCefDownloadJob::onEngineProgress);
    connect(item, &QWebEngineDownloadItem::isPausedChanged, this, [this] {
        if (m_continued && !m_ended && m_outcome == Outcome::Running)
            report();
    });
    connect(item, &QWebEngineDownloadItem::finished, this, &QCefDownloadJob::onEngineFinished);
    item->accept();
    // Read back from the item, so that the later move and clean-up use the path the engine really
    // holds.
    m_stagingPath = QDir(item->downloadDirectory()).filePath(item->downloadFileName());

    QCefProfile::instance()->log(QStringLiteral("download %1 announced: %2").arg(m_id).arg(QCefProfile::loggable(QUrl(m_originalUrl))));
    CefDownloadHandler *handler = m_view ? m_view->downloadHandler() : nullptr;
    if (!handler) {
        abandon();
        return;
    }
    // The callback is released right after the call unless the handler keeps it.
    handler->OnBeforeDownload(m_view, snapshot(), m_suggestedName,
                              std::make_shared<BeforeDownloadCallback>(this));
}

// Accepts one target only. The path is made absolute and its missing folders are created before
// the job relies on it.
void QCefDownloadJob::continueTo(const QString &path)
{
    if (m_continued || m_ended)
        return;
    m_continued = true;
    m_itemCallback = std::make_shared<DownloadItemCallback>(this);
    m_targetPath = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    if (!QDir().mkpath(QFileInfo(m_targetPath).absolutePath())) {
        m_interruptReason = QStringLiteral("cannot create the folder of %1").arg(m_targetPath);
        m_outcome = Outcome::Interrupted; // before cancel: the engine reports synchronously
        if (m_item && !m_engineFinished)
            m_item->cancel();
    }
    QCefProfile::instance()->log(QStringLiteral("download %1 continued to %2").arg(m_id).arg(m_targetPath));

    // Never report from inside the handler's own call.
    QMetaObject::invokeMethod(this, [this] {
        // The job may have ended while this call was queued. A transfer that finished before
        // Continue goes through onEngineFinished() again, which this time moves the file or
        // reports the cancellation.
        if (m_ended)
            return;
        if (m_outcome == Outcome::Interrupted) {
            report();
            end();
        } else if (m_engineFinished) {
            onEngineFinished();
        } else {
            report();
        }
    }, Qt::QueuedConnection);
}

// Reports nothing, since the handler never took the download on.
void QCefDownloadJob::releaseWithoutContinue()
{
    if (m_continued || m_ended)
        return;
    QCefProfile::instance()->log(QStringLiteral("download %1 canceled: never continued").arg(m_id));
    m_outcome = Outcome::Canceled;
    if (m_item && !m_engineFinished)
        m_item->cancel();
    end();
}

// Only asks the engine; onEngineFinished() then sets the outcome and reports it. After the engine
// has finished there is nothing left to stop.
void QCefDownloadJob::cancel()
{
    if (!m_continued || m_ended || !m_item || m_engineFinished)
        return;
    m_item->cancel();
}

// The handler hears of the change through the isPausedChanged connection made in announce().
void QCefDownloadJob::pause()
{
    if (!m_continued || m_ended || !m_item || m_engineFinished || m_item->isPaused())
        return;
    m_item->pause();
}

void QCefDownloadJob::resume()
{
    if (!m_continued || m_ended || !m_item || m_engineFinished || !m_item->isPaused())
        return;
    m_item->resume();
}

void QCefDownloadJob::abandon()
{
    if (m_ended)
        return;
    // Cleared before the cancel, whose finish signal would otherwise still report to the handler.
    // That signal may already end a continued job, and the end() below then returns at once.
    m_view = nullptr;
    if (m_item && !m_engineFinished)
        m_item->cancel();
    if (m_outcome == Outcome::Running)
        m_outcome = Outcome::Canceled;
    end();
}

CefDownloadItem QCefDownloadJob::snapshot() const
{
    CefDownloadItem::Data data;
    data.id = m_id;
    data.totalBytes = m_total;
    data.receivedBytes = m_received;
    // The item may be gone before the job, so the address falls back to the one noted at the
    // start.
    data.url = m_item ? m_item->url().toString() : m_originalUrl;
    data.originalUrl = m_originalUrl;
    data.suggestedFileName = m_suggestedName;
    data.fullPath = m_continued ? QDir::toNativeSeparators(m_targetPath) : QString();
    data.mimeType = m_item ? m_item->mimeType() : QString();
    data.inProgress = m_outcome == Outcome::Running;
    data.complete = m_outcome == Outcome::Complete;
    data.canceled = m_outcome == Outcome::Canceled;
    data.interrupted = m_outcome == Outcome::Interrupted;
    data.paused = m_item && m_item->isPaused() && m_outcome == Outcome::Running;
    data.interruptReason = m_interruptReason;
    return CefDownloadItem(data);
}

void QCefDownloadJob::onEngineProgress()
{
    if (!m_item)
        return;
    // Counted before Continue too, so the first report already carries the bytes received while
    // the handler was deciding.
    m_received = m_item->receivedBytes();
    m_total = m_item->totalBytes();
    if (m_continued && !m_ended && !m_engineFinished && m_outcome == Outcome::Running)
        report();
}

// Can run twice for one download: on the engine's signal, and again from continueTo() when that
// signal came before Continue.
void QCefDownloadJob::onEngineFinished()
{
    if (m_ended || !m_item)
        return;
    m_engineFinished = true;
    m_received = m_item->receivedBytes();
    switch (m_item->state()) {
    case QWebEngineDownloadItem::DownloadCompleted:
        // A size unknown until now becomes the received count: -1 with 5000 bytes received ends as
        // 5000 of 5000.
        if (m_total < 0)
            m_total = m_received;
        if (m_continued)
            finalize();
        // else: the staged file waits for Continue.
        return;
    case QWebEngineDownloadItem::DownloadCancelled:
        // A job that canceled its own download because of a bad target keeps that reason.
        if (m_outcome != Outcome::Interrupted)
            m_outcome = Outcome::Canceled;
        break;
    default:
        m_outcome = Outcome::Interrupted;
        m_interruptReason = m_item->interruptReasonString();
        break;
    }
    // Without Continue the outcome is only kept; the job stays until the handler continues or
    // releases its callback.
    if (m_continued) {
        QCefProfile::instance()->log(QStringLiteral("download %1 ended: %2")
                                         .arg(m_id)
                                         .arg(m_outcome == Outcome::Canceled ? QStringLiteral("canceled")
                                                                             : m_interruptReason));
        report();
        end();
    }
}

// The outcome is set before report(), whose snapshot reads it. After a failed move the handler
// sees an interrupted download with the reason.
void QCefDownloadJob::finalize()
{
    QString failure;
    if (moveIntoPlace(m_stagingPath, m_targetPath, &failure)) {
        m_outcome = Outcome::Complete;
        QCefProfile::instance()->log(QStringLiteral("download %1 complete: %2").arg(m_id).arg(m_targetPath));
    } else {
        m_outcome = Outcome::Interrupted;
        m_interruptReason = failure;
        QCefProfile::instance()->log(QStringLiteral("download %1 failed: %2").arg(m_id).arg(m_interruptReason));
    }
    report();
    end();
}

// Looks the handler up on each call, so one that is replaced or removed during the download takes
// effect at the next report.
void QCefDownloadJob::report()
{
    CefDownloadHandler *handler = m_view ? m_view->downloadHandler() : nullptr;
    if (handler)
        handler->OnDownloadUpdated(m_view, snapshot(), m_itemCallback);
}

// Takes effect once. The item is disconnected so that late engine signals find no ended job, and
// the deletion is deferred because callers may still be inside one of the job's own methods.
void QCefDownloadJob::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_item)
        m_item->disconnect(this);
    // Whatever did not reach its place is not kept.
    if (m_outcome != Outcome::Complete && !m_stagingPath.isEmpty())
        QFile::remove(m_stagingPath);
    deleteLater();
}

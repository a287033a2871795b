/*
 * Runs real downloads from a local scripted server through a view, then checks what the download
 * handler was told and what lies on disk. Navigating to an attachment leads to an announcement;
 * the test answers it with Continue, and updates follow until the download completes, is canceled
 * or is interrupted. Until its end the data sits in a staging folder, from which it moves to the
 * target. The tests share the server, the temporary folder and the staging path, so each must
 * leave the staging folder empty for the next.
 */
#include "cefdownloadhandler.h"
#include "qcefsetting.h"
#include "qcefview.h"
#include "testhttpserver.h"
#include "webviewtesthelpers.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Holds every callback it is given and records every report.
class RecordingDownloadHandler : public QObject, public CefDownloadHandler
{
    Q_OBJECT

public:
    // When false, the handler keeps no reference past OnBeforeDownload(), which lets a test drop
    // the callback unanswered.
    bool keepCallback = true;
    QString continueAtOnce; // Continue inside the announcement when set

    QList<CefDownloadItem> announced;
    QStringList suggestedNames;
    QList<CefDownloadItem> updates;
    // Holding this keeps an unanswered download alive; resetting it without Continue cancels the
    // download.
    std::shared_ptr<CefBeforeDownloadCallback> startCallback;
    // Null until the first update arrives, so tests wait for an update before they pause or
    // cancel.
    std::shared_ptr<CefDownloadItemCallback> control;

    void OnBeforeDownload(QCefView *, const CefDownloadItem &item, const QString &suggestedName,
                          std::shared_ptr<CefBeforeDownloadCallback> callback) override
    {
        announced << item;
        suggestedNames << suggestedName;
        if (!continueAtOnce.isEmpty())
            callback->Continue(continueAtOnce, false);
        if (keepCallback)
            startCallback = callback;
        emit changed();
    }

    void OnDownloadUpdated(QCefView *, const CefDownloadItem &item,
                           std::shared_ptr<CefDownloadItemCallback> callback) override
    {
        updates << item;
        control = callback;
        emit changed();
    }

    // Judges by the latest update alone. A paused download is not ended, and neither is one
    // without updates.
    bool ended() const
    {
        return !updates.isEmpty()
            && (updates.last().IsComplete() || updates.last().IsCanceled() || updates.last().IsInterrupted());
    }

signals:
    void changed();
};

// Gives a, h, o, v, c and so on, repeating every 26 bytes. As 4096 is no multiple of 26,
// neighbouring chunks of the slow file differ, so swapped ones show up in a comparison.
QByteArray content(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7) % 26);
    return data;
}

ScriptedReply attachment(const QByteArray &body, const QByteArray &name, int chunkSize = 0, int intervalMs = 0)
{
    ScriptedReply reply;
    reply.body = body;
    // The attachment disposition makes the engine download the reply instead of showing it as a
    // page.
    reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))
                  << qMakePair(QByteArray("Content-Disposition"), "attachment; filename=\"" + name + "\"");
    reply.chunkSize = chunkSize;
    reply.chunkIntervalMs = intervalMs;
    return reply;
}

} // namespace

// Each test makes its own view and handler and writes below its own subfolder, so targets never
// collide.
class TestQCefDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before any view exists, because the staging checks look only in this folder.
        QCefSetting::setDownloadStagingPath(stagingDir());
        QVERIFY(m_server.listen());
        // 262144 bytes are 64 chunks of 4096; at 60 ms each the slow file takes about 3.8 s.
        m_body = content(256 * 1024);
        m_server.setReply("/files/video.mp4", attachment(m_body, "video.mp4"));
        // About 4 s in all: slow enough to act on while it runs.
        m_server.setReply("/files/slow.mp4", attachment(m_body, "slow.mp4", 4096, 60));
    }

    // Polls, because staged files go away asynchronously. A leftover would also upset
    // stagedSize(), which expects exactly one file.
    void cleanup()
    {
        // Every test leaves the staging folder empty.
        QTRY_COMPARE_WITH_TIMEOUT(stagedFiles(), QStringList(), 10000);
    }

    void continuedDownloadLandsAtPath()
    {
        RecordingView view;
        RecordingDownloadHandler handler;
        view.setDownloadHandler(&handler);
        // None of these folders exist yet, so the download has to create them, with a space and
        // non-ASCII characters in the path.
        const QString target = m_dir.filePath("cache/视频/Course A/video.mp4");

        view.navigateToUrl(m_server.url("/files/video.mp4?a=1&rid=42").toString());
        QTRY_COMPARE_WITH_TIMEOUT(handler.announced.size(), 1, 20000);
        const CefDownloadItem announced = handler.announced.first();
        QVERIFY(announced.GetId() > 0);
        QCOMPARE(announced.GetURL(), m_server.url("/files/video.mp4?a=1&rid=42").toString());
        QCOMPARE(announced.GetOriginalUrl(), announced.GetURL());
        QCOMPARE(handler.suggestedNames.first(), QStringLiteral("video.mp4"));
        QVERIFY(announced.IsInProgress());
        // The target is unknown until Continue names it.
        QVERIFY(announced.GetFullPath().isEmpty());

        handler.startCallback->Continue(QDir::toNativeSeparators(target), false);
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);

        // The very first update already carries the target path, under the id that was announced.
        const CefDownloadItem first = handler.updates.first();
        QCOMPARE(first.GetId(), announced.GetId());
        QCOMPARE(first.GetFullPath(), QDir::toNativeSeparators(target));
        const CefDownloadItem last = handler.updates.last();
        QVERIFY(last.IsComplete());
        QVERIFY(!last.IsInProgress());
        QCOMPARE(last.GetPercentComplete(), 100);
        QCOMPARE(last.GetReceivedBytes(), qint64(m_body.size()));
        QCOMPARE(last.GetTotalBytes(), qint64(m_body.size()));
        QVERIFY(handler.control);

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_body);
    }

    // Continue runs before OnBeforeDownload() has returned, and no reference is kept afterwards: a
    // download once continued must not be canceled when its callback goes.
    void continueInsideAnnouncement()
    {
        RecordingView view;
        RecordingDownloadHandler handler;
        handler.keepCallback = false;
        handler.continueAtOnce = m_dir.filePath("direct/video.mp4");
        view.setDownloadHandler(&handler);

        view.navigateToUrl(m_server.url("/files/video.mp4").toString());
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);
        QVERIFY(handler.updates.last().IsComplete());
        QCOMPARE(QFileInfo(handler.continueAtOnce).size(), qint64(m_body.size()));
    }

    void heldUntilContinued()
    {
        RecordingView view;
        RecordingDownloadHandler handler;
        view.setDownloadHandler(&handler);
        const QString target = m_dir.filePath("held/video.mp4");

        view.navigateToUrl(m_server.url("/files/video.mp4").toString());
        QTRY_COMPARE_WITH_TIMEOUT(handler.announced.size(), 1, 20000);
        // The engine finishes into the staging folder; the handler hears nothing.
        QTRY_VERIFY_WITH_TIMEOUT(stagedSize() == m_body.size(), 20000);
        // The data is complete by now, yet updates start only after Continue.
        QVERIFY(handler.updates.isEmpty());
        QVERIFY(!QFile::exists(target));

        // Here Continue meets a finished download: the staged file must still be moved and its end
        // reported.
        handler.startCallback->Continue(target, false);
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);
        QVERIFY(handler.updates.last().IsComplete());
        QCOMPARE(QFileInfo(target).size(), qint64(m_body.size()));
    }

    void neverContinuedIsCanceled()
    {
        RecordingView view;
        RecordingDownloadHandler handler;
        // The last reference held by the handler goes as the announcement returns, which cancels
        // the download without a single update.
        handler.keepCallback = false;
        view.setDownloadHandler(&handler);

        view.navigateToUrl(m_server.url("/files/slow.mp4").toString());
        QTRY_COMPARE_WITH_TIMEOUT(handler.announced.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(stagedFiles(), QStringList(), 10000);
        QVERIFY(handler.updates.isEmpty());
    }

    void releasedLaterIsCanceled()
    {
        RecordingView view;
        RecordingDownloadHandler handler;
        view.setDownloadHandler(&handler);
        view.navigateToUrl(m_server.url("/files/slow.mp4").toString());
        QTRY_COMPARE_WITH_TIMEOUT(handler.announced.size(), 1, 20000);
        // The same release as in neverContinuedIsCanceled(), but from outside the announcement,
        // while the download is being held.
        handler.startCallback.reset();
        QTRY_COMPARE_WITH_TIMEOUT(stagedFiles(), QStringList(), 10000);
        QVERIFY(handler.updates.isEmpty());
    }

    void withoutHandlerNothingIsKept()
    {
        RecordingView view;
        view.navigateToUrl(m_server.url("/files/slow.mp4").toString());
        // Shows that the request really went out; cleanup() then checks that nothing stays staged.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount("/files/slow.mp4") > 0, 20000);
        m_server.clearRequests();
    }

    void cancelWhileRunning()
    {
        RecordingView view;
        RecordingDownloadHandler handler;
        const QString target = m_dir.filePath("canceled/slow.mp4");
        QVERIFY(startSlowDownload(view, handler, target));

        // Cancel must end in an update that says so, unlike a callback released before Continue,
        // which stays silent.
        handler.control->Cancel();
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);
        QVERIFY(handler.updates.last().IsCanceled());
        QVERIFY(!QFile::exists(target));

        // Control after the end does nothing.
        const int reports = handler.updates.size();
        // The test still holds the control callback, so late calls on it have to be tolerated
        // without another report.
        handler.control->Resume();
        handler.control->Cancel();
        QCOMPARE(handler.updates.size(), reports);
    }

    void pauseAndResume()
    {
        RecordingView view;
        RecordingDownloadHandler handler;
        const QString target = m_dir.filePath("paused/slow.mp4");
        QVERIFY(startSlowDownload(view, handler, target));

        handler.control->Pause();
        QTRY_VERIFY_WITH_TIMEOUT(handler.updates.last().IsPaused(), 10000);
        // Paused is a state within progress, so ended() stays false and the wait for the end below
        // remains meaningful.
        QVERIFY(handler.updates.last().IsInProgress());

        handler.control->Resume();
        QTRY_VERIFY_WITH_TIMEOUT(!handler.updates.last().IsPaused(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 30000);
        QVERIFY(handler.updates.last().IsComplete());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares the bytes and not just the size, since resuming could repeat or lose a part.
        QCOMPARE(file.readAll(), m_body);
    }

    void replacesAnExistingFile()
    {
        const QString target = m_dir.filePath("again/video.mp4");
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // These 11 bytes against the 262144 of the download let the size check tell the new file
        // from the old.
        old.write("old content");
        old.close();

        RecordingView view;
        RecordingDownloadHandler handler;
        handler.continueAtOnce = target;
        view.setDownloadHandler(&handler);
        view.navigateToUrl(m_server.url("/files/video.mp4").toString());
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);
        QVERIFY(handler.updates.last().IsComplete());
        QCOMPARE(QFileInfo(target).size(), qint64(m_body.size()));
    }

    void finishedFileIsWholeBeforeItMoves()
    {
        const QString target = m_dir.filePath("hooked/video.mp4");
        QStringList steps;
        // Both start values are wrong on purpose: if the hook never ran, the checks below would
        // fail.
        qint64 stagedAtMove = -1;
        bool targetAtMove = true;
        QCefSetting::setDownloadMoveHookForTest([&](const char *step) {
            steps << QString::fromLatin1(step);
            stagedAtMove = stagedSize();
            targetAtMove = QFileInfo::exists(target);
        });
        // Declared after the variables the hook captures by reference and before the view: it
        // clears the hook once the view is gone but while they still exist, also when a check
        // returns early.
        auto restore = qScopeGuard([] { QCefSetting::setDownloadMoveHookForTest({}); });

        RecordingView view;
        RecordingDownloadHandler handler;
        handler.continueAtOnce = target;
        view.setDownloadHandler(&handler);
        view.navigateToUrl(m_server.url("/files/video.mp4").toString());
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);
        QVERIFY(handler.updates.last().IsComplete());
        // Moved in one step, the staging folder and the place on one file system.
        QCOMPARE(steps, QStringList{QStringLiteral("moving")});
        QCOMPARE(stagedAtMove, qint64(m_body.size()));
        // The target does not appear before the move, so nobody can open a half-written file
        // there.
        QVERIFY(!targetAtMove);
        QCOMPARE(QFileInfo(target).size(), qint64(m_body.size()));
    }

    void defaultStagingLeavesTheFoldersOfLiveProcesses()
    {
        // Staging folders of other processes: one whose process holds its lock,
        // one with no lock yet (a process just making it). Both stay.
        const QString live = QDir::temp().filePath("qcefview-downloads-live");
        const QString unlocked = QDir::temp().filePath("qcefview-downloads-unlocked");
        // Each folder gets a part file, whose survival shows at the end that the folder was left
        // alone.
        for (const QString &folder : {live, unlocked}) {
            QVERIFY(QDir().mkpath(folder));
            QFile part(folder + "/download-1.part");
            QVERIFY(part.open(QIODevice::WriteOnly));
        }
        QLockFile held(live + "/.owner.lock");
        // A timeout of 0 fails at once instead of waiting if something else holds the lock.
        QVERIFY(held.tryLock(0));
        QCefSetting::setDownloadStagingPath(QString());
        // Later tests and cleanup() rely on the shared staging path, so it is put back even after
        // a failed check. The lock is released before its folder is removed, as Windows does not
        // delete a file that is held open.
        auto restore = qScopeGuard([&] {
            QCefSetting::setDownloadStagingPath(stagingDir());
            held.unlock();
            QDir(live).removeRecursively();
            QDir(unlocked).removeRecursively();
        });

        RecordingView view;
        RecordingDownloadHandler handler;
        handler.continueAtOnce = m_dir.filePath("default/video.mp4");
        view.setDownloadHandler(&handler);
        view.navigateToUrl(m_server.url("/files/video.mp4").toString());
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);
        QVERIFY(handler.updates.last().IsComplete());
        QVERIFY(QFile::exists(live + "/download-1.part"));
        QVERIFY(QFile::exists(unlocked + "/download-1.part"));
    }

    void unusableTargetIsInterrupted()
    {
        // A folder cannot be made below a plain file.
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        RecordingView view;
        RecordingDownloadHandler handler;
        handler.continueAtOnce = m_dir.filePath("blocker/sub/video.mp4");
        view.setDownloadHandler(&handler);
        view.navigateToUrl(m_server.url("/files/video.mp4").toString());
        QTRY_VERIFY_WITH_TIMEOUT(handler.ended(), 20000);
        // The only report is the interruption itself; no progress comes before it.
        QCOMPARE(handler.updates.size(), 1);
        QVERIFY(handler.updates.last().IsInterrupted());
        QVERIFY(!handler.updates.last().GetInterruptReason().isEmpty());
    }

    void viewGoneCancels()
    {
        // The handler is declared first and the view lives on the heap, so the view can go in
        // mid-download while the handler still listens.
        RecordingDownloadHandler handler;
        auto view = std::make_unique<RecordingView>();
        QVERIFY(startSlowDownload(*view, handler, m_dir.filePath("gone/slow.mp4")));
        const int reports = handler.updates.size();
        view.reset();
        QTRY_COMPARE_WITH_TIMEOUT(stagedFiles(), QStringList(), 10000);
        // Calls on the handed callbacks are harmless now.
        handler.control->Pause();
        handler.startCallback.reset();
        // Destroying the view ends the download without a last update, unlike Cancel().
        QCOMPARE(handler.updates.size(), reports);
        QVERIFY(!QFile::exists(m_dir.filePath("gone/slow.mp4")));
    }

private:
    // Starts the slow download and continues it to the target; true once it runs.
    bool startSlowDownload(RecordingView &view, RecordingDownloadHandler &handler, const QString &target)
    {
        view.setDownloadHandler(&handler);
        view.navigateToUrl(m_server.url("/files/slow.mp4").toString());
        // Returns a bool because QVERIFY returns without a value and cannot be used here; callers
        // wrap the call in QVERIFY instead.
        if (!QTest::qWaitFor([&] { return handler.announced.size() == 1; }, 20000))
            return false;
        handler.startCallback->Continue(target, false);
        // Waits for an update and not just for Continue, since handler.control is set only then.
        return QTest::qWaitFor([&] { return !handler.updates.isEmpty(); }, 20000);
    }

    QString stagingDir() const { return m_dir.filePath("staging"); }

    QStringList stagedFiles() const
    {
        // Hidden files are not listed, so on Unix a dot file such as a lock does not count as
        // staged.
        return QDir(stagingDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    qint64 stagedSize() const
    {
        const QStringList files = stagedFiles();
        // With no file or several the result is -1, which never equals a body size, so polling
        // simply goes on.
        return files.size() == 1 ? QFileInfo(QDir(stagingDir()).filePath(files.first())).size() : -1;
    }

    TestHttpServer m_server;
    QTemporaryDir m_dir;
    QByteArray m_body;
};

// The classes with Q_OBJECT are defined in this .cpp, so their moc output has to be included after
// them.
WEBVIEW_TEST_MAIN(TestQCefDownload)
#include "tst_qcefdownload.moc"

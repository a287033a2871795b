// The VOD player: its rules without an open player, forwarding to the room client's
// player, a second open closing the first, and real media files (made with ffmpeg
// at test time) played headless with their events.

#include "playersdk.h"
#include "tempappenvironment.h"
#include "trtcmaincloud.h"
#include "trtcsimulator.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using trtc::sim::TrtcSimulator;

namespace {

// Collects player events for a test thread to poll. The callbacks run on another thread than the
// test, so each access goes through m_mutex. Progress events are kept out of the list, as a count
// and a last position, so the list holds only state changes and errors in order of arrival.
class Events : public PlayerCallback
{
public:
    void onVodPlayerStarted(uint64_t msLength) override { add(QStringLiteral("started %1").arg(msLength)); }
    void onVodPlayerProgress(uint64_t msPos) override
    {
        QMutexLocker lock(&m_mutex);
        m_lastProgress = qint64(msPos);
        ++m_progressCount;
        m_thread = std::this_thread::get_id();
    }
    void onVodPlayerPaused() override { add(QStringLiteral("paused")); }
    void onVodPlayerResumed() override { add(QStringLiteral("resumed")); }
    void onVodPlayerStoped(int reason) override { add(QStringLiteral("stopped %1").arg(reason)); }
    void onVodPlayerError(int error) override { add(QStringLiteral("error %1").arg(error)); }

    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    // Matches on the start of the text, so "started" finds "started 2000" whatever the length. The
    // loop runs over the copy events() returns, so the mutex is not held while comparing.
    bool has(const QString &prefix) const
    {
        for (const QString &e : events()) {
            if (e.startsWith(prefix))
                return true;
        }
        return false;
    }
    qint64 lastProgress() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastProgress;
    }
    int progressCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_progressCount;
    }
    std::thread::id thread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_thread;
    }

private:
    // Takes m_mutex itself, and QMutex is not recursive, so a caller must not already hold it.
    void add(const QString &event)
    {
        QMutexLocker lock(&m_mutex);
        m_events << event;
        m_thread = std::this_thread::get_id();
    }
    mutable QMutex m_mutex;
    QStringList m_events;
    // -1 until the first progress event, which keeps a real position of 0 distinct from no event
    // yet.
    qint64 m_lastProgress = -1;
    int m_progressCount = 0;
    // Thread of the latest event of whatever kind. It is a default id before that, so compare it
    // only once an event has been seen.
    std::thread::id m_thread;
};

// On its first progress event (on the player's thread) it waits until another
// thread has begun closing the player, then calls into PlayerSdk from inside
// the event, as a receiver may.
class CallsInWhileClosing : public PlayerCallback
{
public:
    void onVodPlayerStarted(uint64_t) override {}
    void onVodPlayerProgress(uint64_t) override
    {
        // exchange returns the old value: the first event gets false and goes on, later ones
        // return at once. The flag has to be set before the wait below, because the test starts
        // closing only after seeing it.
        if (entered.exchange(true))
            return;
        TrtcSimulator::instance()->waitForCall(QStringLiteral("detachTRTC"), std::chrono::seconds(10));
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        durationSeen = sdk->getDuration();
        pausedWhileClosing = sdk->pause();
        // Set last, so true means both calls into PlayerSdk have returned.
        answered = true;
    }
    void onVodPlayerPaused() override {}
    void onVodPlayerResumed() override {}
    void onVodPlayerStoped(int) override {}
    void onVodPlayerError(int) override {}

    std::atomic<bool> entered{false};
    std::atomic<bool> answered{false};
    // Starts at 0 so that the -1 of a closed player can only come from the call made inside the
    // event.
    std::atomic<long> durationSeen{0};
    std::atomic<bool> pausedWhileClosing{false};
};

// Encodes a test pattern and a 440 Hz tone of equal length, replacing a file already at path. For
// example, 2 seconds at 25 frames per second gives 50 frames. Width and height must be even for
// yuv420p with libx264.
bool makeClip(const QString &path, int seconds, int width, int height)
{
    QProcess ffmpeg;
    // ffmpeg reports errors on stderr, while readAll() reads standard output; merging them puts
    // the reason into the warning.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds),
                  "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:v",
                  "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    // waitForFinished is also false when ffmpeg could not be started, so a machine without it ends
    // here rather than at the exit code.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning() << ffmpeg.readAll();
        return false;
    }
    return true;
}

// Lists the recorded methods of the "vod" entries in call order, so comparing it with a full list
// checks the order and that nothing else was called. The tests look up destroyVodPlayer by name
// instead, as it is not part of the expected lists.
QStringList vodMethods()
{
    QStringList names;
    for (const auto &call : TrtcSimulator::instance()->calls()) {
        if (call.cloud == QLatin1String("vod"))
            names << call.method;
    }
    return names;
}

} // namespace

// Qt Test runs initTestCase once, and init and cleanup around each test and each data row. Every
// test therefore starts with an empty call record and without a PlayerSdk instance, and shares
// only the two clips.
class TestVodPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        // Headless: no window and no sound card.
        QSettings().setValue(QStringLiteral("Player/libvlcArguments"),
                             QStringLiteral("--vout=dummy --aout=dummy --no-video-title-show --quiet"));
        m_twoSeconds = m_env.filePath(QStringLiteral("two-seconds.mp4"));
        m_threeSeconds = m_env.filePath(QStringLiteral("three-seconds.mp4"));
        // The clips differ in length and size, so secondOpenClosesTheFirst can tell from 3000 ms
        // and width 160 which one is open.
        QVERIFY(makeClip(m_twoSeconds, 2, 320, 240));
        QVERIFY(makeClip(m_threeSeconds, 3, 160, 120));
    }

    void init()
    {
        // Delivers events still queued from the previous test before the reset, so calls they
        // cause do not end up in the next test's record.
        QCoreApplication::sendPostedEvents();
        TrtcSimulator::instance()->reset();
    }

    // Runs after a failed test too. The player goes first, since closing it still makes the
    // detachTRTC call, and only then the room client.
    void cleanup()
    {
        PlayerSdk::DestroyInstance();
        mediabridge::ReleaseMainCloud();
    }

    // With no player open, commands answer true without forwarding anything, getters answer -1,
    // and closing answers false. A null or empty path is refused before a player is created, which
    // the empty call list at the end confirms.
    void rulesWithoutAnOpenPlayer()
    {
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        QCOMPARE(PlayerSdk::GetInstance(), sdk);
        QVERIFY(sdk->start());
        QVERIFY(sdk->pause());
        QVERIFY(sdk->seek(1000));
        QVERIFY(sdk->setVolume(50));
        QVERIFY(sdk->publishVideo());
        // QCOMPARE wants the same type on both sides, hence the long literal.
        QCOMPARE(sdk->getDuration(), -1L);
        QCOMPARE(sdk->getWidth(), -1);
        QCOMPARE(sdk->getHeight(), -1);
        QVERIFY(!sdk->CloseVodPlayer());
        QVERIFY(!sdk->OpenVodPlayer(nullptr));
        QVERIFY(!sdk->OpenVodPlayer(""));
        QVERIFY(vodMethods().isEmpty());
    }

    void openAttachesAndForwards()
    {
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        QVERIFY(sdk->OpenVodPlayer(m_twoSeconds.toUtf8().constData()));
        QCOMPARE(vodMethods(), QStringList({"createVodPlayer", "attachTRTC", "setDataCallback", "setEventCallback"}));
        const auto created = TrtcSimulator::instance()->calls(QStringLiteral("createVodPlayer")).first().args;
        QCOMPARE(created.value("mediaFile").toString(), m_twoSeconds);
        QCOMPARE(created.value("repeat").toBool(), false);

        // The container's length need not be exactly the requested one; 1900 to 2100 ms passes.
        QVERIFY(qAbs(sdk->getDuration() - 2000) <= 100);
        QCOMPARE(sdk->getWidth(), 320);
        QCOMPARE(sdk->getHeight(), 240);

        // Drops the calls made by opening, so the list below holds only the forwarded ones.
        TrtcSimulator::instance()->clearCalls();
        QVERIFY(sdk->publishVideo());
        QVERIFY(sdk->publishAudio());
        QVERIFY(sdk->unpublishVideo());
        QVERIFY(sdk->unpublishAudio());
        QVERIFY(sdk->setRate(1.5f));
        QVERIFY(sdk->setVolume(40));
        QVERIFY(sdk->mute(true));
        QVERIFY(sdk->setRenderRotation(1));
        QVERIFY(sdk->setFillMode(0));
        QVERIFY(sdk->setMirror(true));
        QCOMPARE(vodMethods(), QStringList({"publishVideo", "publishAudio", "unpublishVideo", "unpublishAudio", "setRate",
                                            "setVolume", "mute", "setRenderRotation", "setFillMode", "setMirror"}));
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("setVolume")).first().args.value("volume").toInt(), 40);

        TrtcSimulator::instance()->clearCalls();
        QVERIFY(sdk->CloseVodPlayer());
        // Closing detaches first and then sets both callbacks again, before the player is
        // destroyed once.
        QCOMPARE(vodMethods(), QStringList({"detachTRTC", "setDataCallback", "setEventCallback"}));
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("destroyVodPlayer")).size(), 1);
        QCOMPARE(sdk->getDuration(), -1L);
        QVERIFY(!sdk->CloseVodPlayer());
    }

    void secondOpenClosesTheFirst()
    {
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        QVERIFY(sdk->OpenVodPlayer(m_twoSeconds.toUtf8().constData()));
        TrtcSimulator::instance()->clearCalls();
        QVERIFY(sdk->OpenVodPlayer(m_threeSeconds.toUtf8().constData()));
        // The first three calls close the old player completely before the second is created.
        QCOMPARE(vodMethods(), QStringList({"detachTRTC", "setDataCallback", "setEventCallback", "createVodPlayer",
                                            "attachTRTC", "setDataCallback", "setEventCallback"}));
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("destroyVodPlayer")).size(), 1);
        QVERIFY(qAbs(sdk->getDuration() - 3000) <= 100);
        QCOMPARE(sdk->getWidth(), 160);
    }

    void destroyClosesTheOpenPlayer()
    {
        QVERIFY(PlayerSdk::GetInstance()->OpenVodPlayer(m_twoSeconds.toUtf8().constData()));
        TrtcSimulator::instance()->clearCalls();
        // Must close just as CloseVodPlayer does. cleanup calls DestroyInstance again afterwards,
        // so it also has to accept that no instance is left.
        PlayerSdk::DestroyInstance();
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("destroyVodPlayer")).size(), 1);
        QCOMPARE(vodMethods(), QStringList({"detachTRTC", "setDataCallback", "setEventCallback"}));
    }

    void playsARealFile()
    {
        Events events;
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        // Registered before opening, so no event of this player is missed.
        QVERIFY(sdk->SetCallback(&events));
        QVERIFY(sdk->OpenVodPlayer(m_twoSeconds.toUtf8().constData()));
        QVERIFY(sdk->start());
        QTRY_VERIFY_WITH_TIMEOUT(events.has(QStringLiteral("started")), 15000);
        const QString started = events.events().first();
        // The text after the first space is the length: "started 2000" gives 2000.
        QVERIFY2(qAbs(started.section(' ', 1).toLongLong() - 2000) <= 100, qPrintable(started));
        QVERIFY(events.thread() != std::this_thread::get_id());

        // Waits for progress so that the pause meets a player that is really playing.
        QTRY_VERIFY_WITH_TIMEOUT(events.progressCount() > 0, 15000);
        QVERIFY(sdk->pause());
        QTRY_VERIFY_WITH_TIMEOUT(events.has(QStringLiteral("paused")), 15000);
        QVERIFY(sdk->resume());
        QTRY_VERIFY_WITH_TIMEOUT(events.has(QStringLiteral("resumed")), 15000);
        // Played to the end.
        QTRY_VERIFY_WITH_TIMEOUT(events.has(QStringLiteral("stopped 1")), 20000);
        QVERIFY(events.lastProgress() >= 1000);
        QVERIFY(!events.has(QStringLiteral("error")));
        QVERIFY(sdk->CloseVodPlayer());
        // events is a local and the PlayerSdk instance lives on until cleanup, so the pointer has
        // to be withdrawn before returning.
        sdk->SetCallback(nullptr);
    }

    void seekAndStop()
    {
        Events events;
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        sdk->SetCallback(&events);
        QVERIFY(sdk->OpenVodPlayer(m_threeSeconds.toUtf8().constData()));
        QVERIFY(sdk->start());
        QTRY_VERIFY_WITH_TIMEOUT(events.has(QStringLiteral("started")), 15000);
        QVERIFY(sdk->seek(2000));
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("seek")).first().args.value("msPos").toULongLong(),
                 2000ull);
        QTRY_VERIFY_WITH_TIMEOUT(events.lastProgress() >= 2000, 15000);
        // Has to come before the clip ends: a requested stop reports reason 0, playing to the end
        // reports 1. Seeking to 2000 of 3000 ms leaves about a second for it.
        QVERIFY(sdk->stop());
        QTRY_VERIFY_WITH_TIMEOUT(events.has(QStringLiteral("stopped 0")), 15000);
        sdk->SetCallback(nullptr);
    }

    void callbacksCallInWhileAnotherThreadCloses_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("CloseVodPlayer") << false;
        QTest::newRow("DestroyInstance") << true;
    }
    // The receiver holds the player's thread inside a progress event while a second thread closes
    // the player. The close must wait for that event, yet the event's own calls must still be
    // answered, so closing may not hold a lock those calls need.
    void callbacksCallInWhileAnotherThreadCloses()
    {
        QFETCH(bool, destroy);
        CallsInWhileClosing receiver;
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        sdk->SetCallback(&receiver);
        QVERIFY(sdk->OpenVodPlayer(m_threeSeconds.toUtf8().constData()));
        TrtcSimulator::instance()->clearCalls();
        QVERIFY(sdk->start());
        QTRY_VERIFY_WITH_TIMEOUT(receiver.entered, 15000);

        // Closing waits for the event in progress, which calls in meanwhile.
        auto closed = std::async(std::launch::async, [sdk, destroy] {
            if (destroy)
                PlayerSdk::DestroyInstance();
            else
                sdk->CloseVodPlayer();
        });
        // Aborts instead of failing the test, because the future of std::async waits for its
        // thread on destruction and returning would hang as well. The 30 seconds exceed the
        // receiver's own wait of at most 10.
        if (closed.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            qFatal("closing the player and a callback calling in are waiting for each other");
        // The close has returned by now, so this shows that it waited for the event to finish.
        QVERIFY(receiver.answered);
        // Closing had begun: the call answered as for a closed player.
        QCOMPARE(receiver.durationSeen.load(), -1L);
        // pause() answers true as it does without an open player; the empty "pause" record below
        // shows it was not forwarded.
        QVERIFY(receiver.pausedWhileClosing);
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("destroyVodPlayer")).size(), 1);
        QVERIFY(TrtcSimulator::instance()->calls(QStringLiteral("pause")).isEmpty());
        // After DestroyInstance sdk no longer points to a live object, so it is used only in the
        // other row.
        if (!destroy)
            sdk->SetCallback(nullptr);
    }

    void aMissingFileReportsAnError()
    {
        Events events;
        PlayerSdk *sdk = PlayerSdk::GetInstance();
        sdk->SetCallback(&events);
        const QByteArray missing = m_env.filePath(QStringLiteral("gone.mp4")).toUtf8();
        // Opening succeeds even though the file does not exist; the error arrives as an event
        // after start(), and until then only the duration of -1 hints at it.
        QVERIFY(sdk->OpenVodPlayer(missing.constData()));
        QCOMPARE(sdk->getDuration(), -1L);
        QVERIFY(sdk->start());
        QTRY_VERIFY_WITH_TIMEOUT(events.has(QStringLiteral("error")), 15000);
        QVERIFY(!events.has(QStringLiteral("started")));
        sdk->SetCallback(nullptr);
    }

private:
    TempAppEnvironment m_env;
    QString m_twoSeconds;
    QString m_threeSeconds;
};

// Runs under a QCoreApplication, which supplies the event loop the QTRY macros need without
// requiring a display.
QTEST_GUILESS_MAIN(TestVodPlayer)
#include "tst_mediabridge_vodplayer.moc"

/*
 * Tests the engine against a real player and short clips generated at start-up, without a visible
 * window. SignalLog turns signals into text lines, so that what the player emits and what the
 * engine relays can be compared as lists. Each case fetches the engine through getInstance, drives
 * it and checks the state or the signals; cleanup then deletes it, so no status, seek or player
 * carries over. Playback is asynchronous, so its results are awaited with a time limit.
 */
#include "tempappenvironment.h"
#include "testmedia.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QThread>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// An upper limit only: the waits using it end as soon as their condition holds or their signal
// arrives.
constexpr int kPlayTimeoutMs = 15000;

// One line per signal, "name value", in arrival order, and whether any came off the GUI thread.
struct SignalLog {
    QStringList lines;
    bool offThread = false;

    // Source can be the player or the engine, because both have these five signals with matching
    // arguments. The slots run on the thread of context, so lines needs no lock.
    template <typename Source>
    void attach(Source *source, QObject *context)
    {
        // Captures the address of this log, so a log must not be copied or moved once attached.
        auto add = [this](const QString &line) {
            if (QThread::currentThread() != qApp->thread())
                offThread = true;
            lines << line;
        };
        QObject::connect(source, &Source::duration, context, [=](qint64 ms) { add(QStringLiteral("duration %1").arg(ms)); });
        QObject::connect(source, &Source::timeChanged, context, [=](qint64 ms) { add(QStringLiteral("time %1").arg(ms)); });
        // The default number format drops trailing zeros: 1.0f gives "position 1", the line a test
        // waits for as the end of playback, and 0.5f gives "position 0.5".
        QObject::connect(source, &Source::positionChanged, context,
                         [=](float p) { add(QStringLiteral("position %1").arg(double(p))); });
        QObject::connect(source, &Source::errorEncountered, context, [=] { add(QStringLiteral("error")); });
        QObject::connect(source, &Source::seiObtained, context, [=](const QString &t) { add(QStringLiteral("sei ") + t); });
    }
    bool contains(const QString &line) const { return lines.contains(line); }
    bool hasPrefix(const QString &prefix) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); });
    }
};

// playVideo opens its argument as a network location, so a local path has to become a file: URL
// first.
QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

// Qt Test runs the private slots as cases and pairs a slot ending in _data with its namesake,
// which then runs once per row. The slot cleanup runs after each case or row, even when a failed
// check returned early.
class TestVideoEngineManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void oneEnginePerProcess();
    void freshEngineState();
    void statusIsStored_data();
    void statusIsStored();
    void pendingSeekIsStored();

    void playVideoRelaysThePlayerOnTheGuiThread();
    void playVideoReportsAMissingFile();
    void playVideoAfterAFailedInit_data();
    void playVideoAfterAFailedInit();
    void controlsAreForwarded();
    void uinitPlayerLeavesNoPlayer();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    QString m_clip;
    QString m_seiClip;
};

void TestVideoEngineManager::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    // Set before the first getInstance, which is what creates a VLCPlayer here.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    QString error;
    m_clip = m_env->filePath(QStringLiteral("clip.mp4"));
    QVERIFY2(TestMedia::makeClip(m_clip, 2, &error), qPrintable(error));
    m_seiClip = m_env->filePath(QStringLiteral("sei.mp4"));
    QVERIFY2(TestMedia::makeSeiClip(m_seiClip, 2, {{5, R"({"type":"first"})"}, {30, R"({"type":"second"})"}}, &error),
             qPrintable(error));
}

void TestVideoEngineManager::cleanupTestCase()
{
    // The engine goes first, since its player may still hold a clip from the directory that m_env
    // provides.
    VideoEngineManager::freeSingleton();
    m_env.reset();
}

void TestVideoEngineManager::cleanup()
{
    // Each case starts from a fresh engine, as a new process would.
    VideoEngineManager::freeSingleton();
}

void TestVideoEngineManager::oneEnginePerProcess()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    QVERIFY(engine);
    VLCPlayer *player = engine->getVlcPlayer();
    QVERIFY(player);
    QCOMPARE(VideoEngineManager::getInstance(), engine);
    QCOMPARE(VideoEngineManager::getInstance()->getVlcPlayer(), player);
    QVERIFY(!player->IsOpen());
}

void TestVideoEngineManager::freshEngineState()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    QCOMPARE(engine->getPlayerStatus(), PlayerStatusClosed);
    QCOMPARE(int(engine->getPlayerStatus()), 0);
    QCOMPARE(engine->getSeek(), false);
    QCOMPARE(engine->getSeekTime(), quint64(0));
}

void TestVideoEngineManager::statusIsStored_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("closed") << 0;
    QTest::newRow("open") << 1;
    QTest::newRow("ended") << 3;
}

void TestVideoEngineManager::statusIsStored()
{
    QFETCH(int, status);
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    // The number is cast to the enum and back, so a row passes only if the engine returns exactly
    // what it was given.
    engine->setPlayerStatus(PlayerStatus(status));
    QCOMPARE(int(engine->getPlayerStatus()), status);
    QVERIFY(!engine->getVlcPlayer()->IsOpen()); // only stored, nothing else happens
}

void TestVideoEngineManager::pendingSeekIsStored()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    // Five hours and 123 ms make 18000123, which is above 2^24 (16777216) and odd, so a detour
    // through float would round it and fail the comparison.
    const quint64 longLesson = quint64(5) * 3600 * 1000 + 123;
    engine->setSeek(true, longLesson);
    QCOMPARE(engine->getSeek(), true);
    QCOMPARE(engine->getSeekTime(), longLesson);
    QCOMPARE(engine->getSeekTime(), longLesson); // reading does not clear it
    engine->setSeek(false, 0);
    QCOMPARE(engine->getSeek(), false);
    QCOMPARE(engine->getSeekTime(), quint64(0));
}

void TestVideoEngineManager::playVideoRelaysThePlayerOnTheGuiThread()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    SignalLog fromPlayer;
    SignalLog fromEngine;
    // Both logs are attached before playVideo, so neither misses an early signal that the other
    // has.
    fromPlayer.attach(engine->getVlcPlayer(), this);
    fromEngine.attach(engine, this);

    engine->initPlayer();
    engine->playVideo(fileUrl(m_seiClip), 0);
    QTRY_VERIFY_WITH_TIMEOUT(fromEngine.contains(QStringLiteral("position 1")), kPlayTimeoutMs);

    QVERIFY(!fromEngine.offThread);
    // The clip was made with length 2, reported here in milliseconds.
    QVERIFY(fromEngine.contains(QStringLiteral("duration 2000")));
    QVERIFY(fromEngine.hasPrefix(QStringLiteral("time ")));
    const int first = fromEngine.lines.indexOf(QStringLiteral(R"(sei {"type":"first"})"));
    const int second = fromEngine.lines.indexOf(QStringLiteral(R"(sei {"type":"second"})"));
    // indexOf gives -1 for a missing line, so these two comparisons prove both that each text
    // arrived and that they came in order.
    QVERIFY(first >= 0 && second > first);
    // Fails if the relay drops, repeats, reorders or alters even one signal.
    QCOMPARE(fromEngine.lines, fromPlayer.lines);
}

void TestVideoEngineManager::playVideoReportsAMissingFile()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    QSignalSpy errors(engine, &VideoEngineManager::errorEncountered);
    engine->playVideo(fileUrl(m_env->filePath(QStringLiteral("gone.mp4"))), 0);
    // playVideo returns nothing, so the signal is the only report of the failure. wait counts only
    // an emission made while it runs, so the error has to arrive after playVideo has returned.
    QVERIFY(errors.wait(kPlayTimeoutMs));
}

void TestVideoEngineManager::playVideoAfterAFailedInit_data()
{
    QTest::addColumn<bool>("releaseFirst");
    QTest::addColumn<QString>("url");
    // Two ways to make Init fail: an empty url, and a usable one given to a player already
    // released. The test body replaces CLIP with the url of m_clip.
    QTest::newRow("no address") << false << QString();
    QTest::newRow("released libvlc") << true << QStringLiteral("CLIP");
}

void TestVideoEngineManager::playVideoAfterAFailedInit()
{
    QFETCH(bool, releaseFirst);
    QFETCH(QString, url);
    if (url == QLatin1String("CLIP"))
        url = fileUrl(m_clip);

    VideoEngineManager *engine = VideoEngineManager::getInstance();
    VLCPlayer *player = engine->getVlcPlayer();
    if (releaseFirst)
        player->Release();
    SignalLog fromEngine;
    fromEngine.attach(engine, this);

    engine->playVideo(url, 0);
    QVERIFY(!player->IsOpen());
    // The player refuses when asked directly, and the engine passes the same -1 on.
    QCOMPARE(player->Play(0), -1);
    QCOMPARE(engine->play(), -1);
    QSignalSpy anything(engine, &VideoEngineManager::timeChanged);
    // Waiting a full second also runs the event loop, so a late signal of any of the five kinds
    // would still land in fromEngine before the list is checked for being empty.
    QVERIFY(!anything.wait(1000));
    QCOMPARE(fromEngine.lines, QStringList());
}

void TestVideoEngineManager::controlsAreForwarded()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    VLCPlayer *player = engine->getVlcPlayer();
    QCOMPARE(engine->setRate(1.5f), -1); // nothing open yet

    QSignalSpy times(engine, &VideoEngineManager::timeChanged);
    engine->playVideo(fileUrl(m_clip), 0);
    QVERIFY(player->IsOpen());
    // The first time report shows that playback is really running, which the rate and pause checks
    // below build on.
    QVERIFY(times.wait(kPlayTimeoutMs));

    QCOMPARE(engine->setRate(2.0f), 0);
    QCOMPARE(player->GetRate(), 2.0f);
    // 2.0 is accepted, while 2.01 and 0.0 are refused; the refused calls leave the earlier rate in
    // force, as GetRate confirms.
    QCOMPARE(engine->setRate(2.01f), -1);
    QCOMPARE(engine->setRate(0.0f), -1);
    QCOMPARE(player->GetRate(), 2.0f);

    // The dummy audio output has no volume to read back; the call must just be harmless.
    engine->setPlayerVolume(40);

    engine->pause();
    // Pausing and resuming take effect some time after the call, so the state is polled instead of
    // read once.
    QTRY_VERIFY_WITH_TIMEOUT(player->IsPause(), kPlayTimeoutMs);
    QCOMPARE(engine->play(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(player->IsPlaying(), kPlayTimeoutMs);

    engine->seekTo(0.0f);
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() < 1000, kPlayTimeoutMs);

    engine->stop();
    QVERIFY(!player->IsOpen());
    QCOMPARE(engine->getVlcPlayer(), player); // the player object stays for the next video
}

void TestVideoEngineManager::uinitPlayerLeavesNoPlayer()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    engine->playVideo(fileUrl(m_clip), 0);
    engine->uinitPlayer();
    QCOMPARE(engine->getVlcPlayer(), nullptr);
    // The second call returns at the null check, so shutting down twice is allowed.
    engine->uinitPlayer();
    // The forwarding operations find no player and do nothing.
    engine->playVideo(fileUrl(m_clip), 0);
    // Here -1 comes from the engine's own null check, as there is no player left to ask.
    QCOMPARE(engine->play(), -1);
    QCOMPARE(engine->setRate(1.0f), -1);
    engine->pause();
    engine->stop();
    engine->seekTo(0.5f);
    engine->setPlayerVolume(10);
}

// Supplies main with the application object and runs the cases. The moc include below is needed
// because a Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestVideoEngineManager)
#include "tst_videoenginemanager.moc"

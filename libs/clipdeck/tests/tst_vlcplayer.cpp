/*
 * Drives VLCPlayer through libvlc with clips generated once in initTestCase, and checks what it
 * opens, reports and refuses. A test that plays creates its own PlayerProbe, attaches a Recording
 * to its signals, calls Init and then Play, and lets the Qt event loop run until the awaited
 * report arrives. Recording keeps the reports in arrival order, so a test can compare sequences as
 * well as values. The clips, the settings and the screenshot folder are shared between tests, so a
 * test that changes the settings or that folder puts them back.
 */
#include "tempappenvironment.h"
#include "testmedia.h"
#include "vlcplayer.h"

#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

constexpr int kClipSeconds = 3;
// 3 * 1000 = 3000 ms; the length, end-time and half-way checks derive from it, so the clip length
// is changed in one place.
constexpr qint64 kClipLengthMs = kClipSeconds * 1000;
constexpr int kPlayTimeoutMs = 15000;

// Reaches the libvlc handle to put the player into states its own API only passes through.
class PlayerProbe : public VLCPlayer
{
public:
    using VLCPlayer::VLCPlayer;
    // The handle still belongs to the player. Init on an open player replaces it, so fetch it
    // again after Init rather than keeping an old copy.
    libvlc_media_player_t *handle() const { return mediaPlayer(); }

    // Reads back the address libvlc really holds, which may differ from the one passed to Init.
    // Gives an empty string when there is no media player or no media.
    QString mrl() const
    {
        if (!handle())
            return QString();
        libvlc_media_t *media = libvlc_media_player_get_media(handle());
        if (!media)
            return QString();
        // Both results must be given back: the string is allocated by libvlc and goes to
        // libvlc_free, and get_media has added a reference that media_release drops. The text is
        // copied into a QString before either happens.
        char *mrl = libvlc_media_get_mrl(media);
        const QString text = QString::fromUtf8(mrl);
        libvlc_free(mrl);
        libvlc_media_release(media);
        return text;
    }
};

// Everything one playback reported, in the order it arrived.
struct Recording {
    QList<qint64> durations;
    QList<qint64> times;
    QList<float> positions;
    int errors = 0;
    QStringList seiTexts;
    QList<qint64> seiReportedTimes; // the last reported play time when each SEI text came
    bool offThread = false;

    // Call this before Init, so that no early report is missed, and once per player, because a
    // second call would record every signal twice. The lambdas capture the pointer to this
    // Recording, so a copy of it would receive nothing.
    void attach(VLCPlayer &player, QObject *context)
    {
        auto onOwnerThread = [this] {
            if (QThread::currentThread() != qApp->thread())
                offThread = true;
        };
        QObject::connect(&player, &VLCPlayer::duration, context, [=](qint64 ms) { onOwnerThread(); durations << ms; });
        QObject::connect(&player, &VLCPlayer::timeChanged, context, [=](qint64 ms) { onOwnerThread(); times << ms; });
        QObject::connect(&player, &VLCPlayer::positionChanged, context,
                         [=](float p) { onOwnerThread(); positions << p; });
        QObject::connect(&player, &VLCPlayer::errorEncountered, context, [=] { onOwnerThread(); ++errors; });
        QObject::connect(&player, &VLCPlayer::seiObtained, context, [=](const QString &text) {
            onOwnerThread();
            seiTexts << text;
            // Pairs the text with the newest time already delivered, or 0 if none was. This list
            // and seiTexts grow together, so the same index in both describes one text.
            seiReportedTimes << (times.isEmpty() ? 0 : times.last());
        });
    }
    // The end is announced as a position of exactly 1.0, so the comparison needs no tolerance.
    // Only the last position counts: after a replay or seek, an earlier 1.0 no longer means ended.
    bool ended() const { return !positions.isEmpty() && positions.last() == 1.0f; }
};

const QList<TestMedia::SeiMark> &seiMarks()
{
    using TestMedia::SeiKind;
    // The first value is a frame number. Frame 74 being the last of a three-second clip puts
    // frames 40 ms apart, so the marks fall at 400, 1200, 2000, 2480 and 2960 ms. The padded text
    // is 19 + 300 + 2 = 321 bytes, more than one size byte of an SEI message can express, and the
    // next one holds multi-byte UTF-8. Keep the marks in ascending order, because the tests expect
    // arrival in list order.
    static const QList<TestMedia::SeiMark> marks = {
        {10, R"({"type":"a","n":1})", SeiKind::Message},
        {30, R"({"type":"b","n":2})", SeiKind::UserData},
        {50, R"({"type":"c","pad":")" + QByteArray(300, 'p') + R"("})", SeiKind::Message},
        {62, QByteArray(u8R"({"type":"d","text":"你好"})"), SeiKind::Message},
        {74, R"({"type":"e","last":true})", SeiKind::Message},
    };
    return marks;
}

// The argument is an index into seiMarks(), not a frame number: 2 gives the texts of frames 50, 62
// and 74. An index past the end gives an empty list.
QStringList seiTextsFrom(int firstMark)
{
    QStringList texts;
    for (int i = firstMark; i < seiMarks().size(); ++i)
        texts << QString::fromUtf8(seiMarks().at(i).text);
    return texts;
}

} // namespace

class TestVlcPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void argumentsComeFromTheSetting_data();
    void argumentsComeFromTheSetting();
    void initOpensNetworkLocation_data();
    void initOpensNetworkLocation();
    void initAddsTheMediaOptionsInOrder();
    void initOpensLocalPath();
    void initRefusesLocationsWithoutScheme();
    void initResetsTheRate();
    void initReplacesThePlayingMedia();
    void operationsWithoutMediaPlayer();

    void playbackReportsLengthTimeAndEnd();
    void playbackErrors_data();
    void playbackErrors();
    void receiverMayStopThePlayerAtTheEnd();

    void setRate_data();
    void setRate();
    void rateIsReappliedByPlayAndContinue();
    void isPauseForPausedAndStopped();

    void screenShotSavesPngsUnderTheCurrentFolder();
    void screenShotNeverWrittenIsAFailure();

    void seiTextsArriveInOrderAtTheirTime();
    void seiAfterForwardSeek();
    void seiAfterBackwardSeek();
    void plainClipHasNoSei();
    void seiNotReadForAnOpeningThatTurnsItOff();

    void releaseLeavesNothingToOpen();

private:
    bool playUntilEnd(VLCPlayer &player, const QString &path, Recording &recording);

    // Owns the temporary environment in which the clips below are written; it has to live as long
    // as any test uses them.
    std::unique_ptr<TempAppEnvironment> m_env;
    QString m_plainClip;
    QString m_seiClip;
    QString m_notVideo;
};

void TestVlcPlayer::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    // Stored before the first test creates a player, so playback needs neither a screen nor a
    // sound card.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());

    QString error;
    // The blank in the file name is deliberate test data: it must be escaped in the media address
    // and come back unchanged from toLocalFile().
    m_plainClip = m_env->filePath(QStringLiteral("media/plain clip.mp4"));
    QVERIFY(QDir().mkpath(QFileInfo(m_plainClip).absolutePath()));
    QVERIFY2(TestMedia::makeClip(m_plainClip, kClipSeconds, &error), qPrintable(error));
    m_seiClip = m_env->filePath(QStringLiteral("media/sei.mp4"));
    QVERIFY2(TestMedia::makeSeiClip(m_seiClip, kClipSeconds, seiMarks(), &error), qPrintable(error));

    QByteArray noise(64 * 1024, Qt::Uninitialized);
    // The fixed seed yields the same 64 KiB on each run, so whether libvlc rejects the file does
    // not vary. bounded(256) gives 0 to 255, covering every byte value.
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.bounded(256));
    QVERIFY(m_env->writeFile(QStringLiteral("media/notes.bin"), noise));
    m_notVideo = m_env->filePath(QStringLiteral("media/notes.bin"));
}

void TestVlcPlayer::cleanupTestCase()
{
    m_env.reset();
}

// Attaches first, then opens and starts, then runs the event loop until the end or an error.
// Returns true only if the end was reached; a refused Init or Play, an error and a timeout all
// give false.
bool TestVlcPlayer::playUntilEnd(VLCPlayer &player, const QString &path, Recording &recording)
{
    recording.attach(player, this);
    if (player.Init(path, true) != 0 || player.Play(0) != 0)
        return false;
    // An error ends the wait early instead of using up the 15 seconds. Since that also makes the
    // wait succeed, ended() is asked once more to tell the two outcomes apart.
    return QTest::qWaitFor([&] { return recording.ended() || recording.errors > 0; }, kPlayTimeoutMs)
           && recording.ended();
}

void TestVlcPlayer::argumentsComeFromTheSetting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("expected");
    // The rows cover each form the setting may have: absent, one command line and a ready list. A
    // command line is split at blanks, where two in a row yield no empty argument, while quotes
    // keep "a b.srt" together.
    QTest::newRow("unset") << QVariant() << QStringList();
    QTest::newRow("one string") << QVariant(QStringLiteral("--vout=dummy  --aout=dummy"))
                                << QStringList{"--vout=dummy", "--aout=dummy"};
    QTest::newRow("quoted") << QVariant(QStringLiteral("--sub-file \"a b.srt\"")) << QStringList{"--sub-file", "a b.srt"};
    QTest::newRow("list") << QVariant(QStringList{"--quiet", "--no-audio"}) << QStringList{"--quiet", "--no-audio"};
}

void TestVlcPlayer::argumentsComeFromTheSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, expected);
    {
        QSettings settings;
        // An invalid variant stands for a setting that was never made, so the key is removed
        // rather than stored with an empty value.
        if (stored.isValid())
            settings.setValue(VLCPlayer::LibvlcArgumentsKey, stored);
        else
            settings.remove(VLCPlayer::LibvlcArgumentsKey);
    }
    QCOMPARE(VLCPlayer::configuredLibvlcArguments(), expected);
    // The row's value would otherwise stay in the settings and change how later tests play.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
}

void TestVlcPlayer::initOpensNetworkLocation_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("location");
    // Plain http to another host is expected to be opened as https, with port, path and query
    // kept. Addresses of this machine stay http, and so does the upper-case scheme, which is
    // passed on as written.
    QTest::newRow("http scheme") << "http://lessons.example:9/v/a.m3u8" << "https://lessons.example:9/v/a.m3u8";
    QTest::newRow("https scheme") << "https://127.0.0.1:9/v/a.mp4" << "https://127.0.0.1:9/v/a.mp4";
    QTest::newRow("upper-case scheme") << "HTTP://lessons.example:9/a.mp4" << "HTTP://lessons.example:9/a.mp4";
    // Only the leading scheme is rewritten; the http address inside the query has to survive
    // untouched.
    QTest::newRow("http inside the address") << "http://lessons.example:9/p?next=http://127.0.0.1:9/q"
                                             << "https://lessons.example:9/p?next=http://127.0.0.1:9/q";
    QTest::newRow("http to this machine") << "http://127.0.0.1:9/v/a.mp4" << "http://127.0.0.1:9/v/a.mp4";
    QTest::newRow("http to this machine by name") << "http://localhost:9/v/a.mp4" << "http://localhost:9/v/a.mp4";
    QTest::newRow("http to this machine, IPv6") << "http://[::1]:9/v/a.mp4" << "http://[::1]:9/v/a.mp4";
    QTest::newRow("http to a host named like this machine") << "http://127.0.0.1.example:9/a.mp4"
                                                            << "https://127.0.0.1.example:9/a.mp4";
    QTest::newRow("http inside another scheme") << "rtmp://127.0.0.1:9/live/http:x"
                                                << "rtmp://127.0.0.1:9/live/http:x";
}

// Init only prepares the media, and libvlc connects on play, so no server is needed and the state
// remains NothingSpecial. mrl() shows the rewritten address, whereas url() must still return what
// the caller passed.
void TestVlcPlayer::initOpensNetworkLocation()
{
    QFETCH(QString, url);
    QFETCH(QString, location);
    PlayerProbe player;
    QCOMPARE(player.Init(url, false), 0);
    QVERIFY(player.IsOpen());
    QCOMPARE(player.mrl(), location);
    QCOMPARE(player.url(), url);
    QCOMPARE(player.GetPlayState(), int(VLCPlayer::StateNothingSpecial));
}

void TestVlcPlayer::initAddsTheMediaOptionsInOrder()
{
    // The list comparison fixes number, values and order, so an added option fails here too. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    QCOMPARE(VLCPlayer::mediaOptions(),
             (QStringList{":avcodec-hw=none", ":codec=ffmpeg", ":clock-synchro=0", ":network-caching=1500",
                          ":file-caching=1500"}));
}

void TestVlcPlayer::initOpensLocalPath()
{
    PlayerProbe player;
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.url(), m_plainClip);
    // libvlc holds a file URL with the blank escaped, so it is decoded back to a path before
    // comparing.
    QCOMPARE(QUrl(player.mrl()).toLocalFile(), m_plainClip);

    QSignalSpy durations(&player, &VLCPlayer::duration);
    QCOMPARE(player.Play(0), 0);
    QVERIFY(durations.wait(kPlayTimeoutMs));
    // The container may round the length slightly; anything from 2901 to 3099 ms passes.
    QVERIFY(qAbs(durations.first().first().toLongLong() - kClipLengthMs) < 100);
}

// With false as second argument, Init judges the string itself: empty text and a relative path
// give -1 and leave the player closed. The same object must then still open an absolute path, so a
// refusal leaves no lasting state.
void TestVlcPlayer::initRefusesLocationsWithoutScheme()
{
    PlayerProbe player;
    // libvlc would read these as access/demux names and never finish opening.
    QCOMPARE(player.Init(QString(), false), -1);
    QCOMPARE(player.Init(QStringLiteral("media/plain clip.mp4"), false), -1);
    QVERIFY(!player.IsOpen());

    // An absolute path is a file.
    QCOMPARE(player.Init(m_plainClip, false), 0);
    QCOMPARE(QUrl(player.mrl()).toLocalFile(), m_plainClip);
    QSignalSpy durations(&player, &VLCPlayer::duration);
    QCOMPARE(player.Play(0), 0);
    QVERIFY(durations.wait(kPlayTimeoutMs));
}

// The three rates are kept distinct so the result shows its source: 1.5 would mean Init kept the
// old rate, 0.5 that Play did not apply the stored one. Only Init resetting and Play applying
// together give 1.0.
void TestVlcPlayer::initResetsTheRate()
{
    PlayerProbe player;
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.SetRate(1.5f), 0);
    QCOMPARE(player.Init(m_plainClip, true), 0);
    // Whatever libvlc holds, the next start applies the stored rate, which Init put back to 1.0.
    libvlc_media_player_set_rate(player.handle(), 0.5f);
    QCOMPARE(player.Play(0), 0);
    QCOMPARE(player.GetRate(), 1.0f);
}

void TestVlcPlayer::initReplacesThePlayingMedia()
{
    PlayerProbe player;
    Recording recording;
    recording.attach(player, this);
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!recording.times.isEmpty(), kPlayTimeoutMs);
    // Kept for the comparison below only. After the second Init this pointer must not be handed to
    // libvlc.
    libvlc_media_player_t *first = player.handle();

    QCOMPARE(player.Init(m_seiClip, true), 0);
    QVERIFY(player.handle() != first);
    QCOMPARE(player.GetPlayState(), int(VLCPlayer::StateNothingSpecial));
    // Nothing from the first media arrives once the second is open.
    const int timesBefore = recording.times.size();
    // The wait runs the event loop for 800 ms, which gives reports still queued from the first
    // media the chance to show up. The recording stays connected across both openings, so its
    // count would rise as well.
    QSignalSpy times(&player, &VLCPlayer::timeChanged);
    QVERIFY(!times.wait(800));
    QCOMPARE(recording.times.size(), timesBefore);
}

// Before any Init, each operation has to cope with the absent media player. Calls with a result
// answer with a fixed neutral value or -1; the void ones only have to return.
void TestVlcPlayer::operationsWithoutMediaPlayer()
{
    PlayerProbe player;
    QCOMPARE(player.Play(), -1);
    QCOMPARE(player.Play(42u), -1);
    player.Pause();
    player.Stop();
    player.Continue(1000);
    player.SeekTo(0.5f);
    player.SetPlayTime(1000);
    player.SetVolume(50);
    player.RemoveBlack();
    QCOMPARE(player.GetTime(), 0LL);
    QCOMPARE(player.GetPlayTime(), 0LL);
    QCOMPARE(player.GetPos(), 0.0f);
    // -1 sets a player without media apart from one that is open but not started, which answers
    // StateNothingSpecial.
    QCOMPARE(player.GetPlayState(), -1);
    QVERIFY(!player.IsOpen());
    QVERIFY(!player.IsPause());
    QVERIFY(!player.IsPlaying());
    QCOMPARE(player.SetRate(1.0f), -1);
    QCOMPARE(player.GetRate(), 0.0f);
    QCOMPARE(player.GetVolume(), 0);
    QVERIFY(!player.SetTrack(1));
    QCOMPARE(player.ScreenShot(), QString());
}

void TestVlcPlayer::playbackReportsLengthTimeAndEnd()
{
    PlayerProbe player;
    Recording recording;
    QVERIFY(playUntilEnd(player, m_plainClip, recording));

    QVERIFY(!recording.offThread);
    QCOMPARE(recording.errors, 0);
    QVERIFY(!recording.durations.isEmpty());
    QVERIFY(qAbs(recording.durations.first() - kClipLengthMs) < 100);
    // With at least three reports the order check below really compares neighbours; with none or
    // one its loop would pass without testing anything.
    QVERIFY(recording.times.size() >= 3);
    for (int i = 1; i < recording.times.size(); ++i)
        QVERIFY(recording.times.at(i) >= recording.times.at(i - 1));
    // The last periodic report may come well before the end, so only more than 1500 ms is
    // required. GetTime() is stricter: once ended it must give the full 3000 ms.
    QVERIFY(recording.times.last() > kClipLengthMs / 2);
    for (float position : recording.positions)
        QVERIFY(position >= 0.0f && position <= 1.0f);
    QCOMPARE(recording.positions.last(), 1.0f);
    QCOMPARE(player.GetPlayState(), int(VLCPlayer::StateEnded));
    QCOMPARE(player.GetTime(), kClipLengthMs);
}

void TestVlcPlayer::playbackErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing file") << QStringLiteral("media/missing.mp4");
    QTest::newRow("not a video") << QStringLiteral("media/notes.bin");
}

void TestVlcPlayer::playbackErrors()
{
    QFETCH(QString, file);
    PlayerProbe player;
    Recording recording;
    recording.attach(player, this);
    // Init accepts both files, since it neither looks for the file nor decodes it. The failure
    // shows up only after Play, as a signal.
    QCOMPARE(player.Init(m_env->filePath(file), true), 0);
    QCOMPARE(player.Play(0), 0);
    QTRY_COMPARE_WITH_TIMEOUT(recording.errors, 1, kPlayTimeoutMs);
    // Reported as a failure, never as a playback that reached its end.
    QVERIFY(!recording.positions.contains(1.0f));
    QVERIFY(player.IsOpen()); // the player neither retries nor closes by itself
}

// The receiver closes the player from inside the player's own signal, so the emitting code must
// cope with its media player being gone when the slot returns. The flag is set after Stop(), so it
// also proves that Stop() came back.
void TestVlcPlayer::receiverMayStopThePlayerAtTheEnd()
{
    PlayerProbe player;
    bool stopped = false;
    // A direct connection: the slot runs wherever the signal is emitted.
    connect(&player, &VLCPlayer::positionChanged, [&](float position) {
        if (position == 1.0f) {
            player.Stop();
            stopped = true;
        }
    });
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    // Double speed brings the end of the three-second clip after about 1.5 seconds.
    QCOMPARE(player.SetRate(2.0f), 0);
    QTRY_VERIFY_WITH_TIMEOUT(stopped, kPlayTimeoutMs);
    QVERIFY(!player.IsOpen());
}

void TestVlcPlayer::setRate_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<int>("result");
    QTest::newRow("2.0") << 2.0f << 0;
    QTest::newRow("1.25") << 1.25f << 0;
    QTest::newRow("0.5") << 0.5f << 0;
    // 2.0 is the highest rate accepted, so 2.01 tests just beyond the limit. Zero and negative
    // rates are refused as well.
    QTest::newRow("2.01") << 2.01f << -1;
    QTest::newRow("0") << 0.0f << -1;
    QTest::newRow("-1") << -1.0f << -1;
}

// The rate is set before Play, when nothing is running yet, so it has to be remembered and applied
// at the start. For 2.01, SetRate returns -1 and playback runs at 1.0.
void TestVlcPlayer::setRate()
{
    QFETCH(float, rate);
    QFETCH(int, result);
    PlayerProbe player;
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.SetRate(rate), result);
    QCOMPARE(player.Play(0), 0);
    // A refused rate leaves the stored one (1.0 after Init) in force.
    QCOMPARE(player.GetRate(), result == 0 ? rate : 1.0f);
}

// The rate is changed behind the player's back before each resume. Reading 1.5 afterwards shows
// that Play() and Continue() apply the stored rate themselves rather than relying on what libvlc
// kept.
void TestVlcPlayer::rateIsReappliedByPlayAndContinue()
{
    PlayerProbe player;
    Recording recording;
    recording.attach(player, this);
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    QCOMPARE(player.SetRate(1.5f), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!recording.times.isEmpty(), kPlayTimeoutMs);

    player.Pause();
    libvlc_media_player_set_rate(player.handle(), 0.5f);
    QCOMPARE(player.Play(), 0);
    QCOMPARE(player.GetRate(), 1.5f);

    libvlc_media_player_set_rate(player.handle(), 0.5f);
    player.Continue(1000);
    QCOMPARE(player.GetRate(), 1.5f);
    QTRY_VERIFY_WITH_TIMEOUT(recording.times.last() >= 1000, kPlayTimeoutMs);
}

void TestVlcPlayer::isPauseForPausedAndStopped()
{
    PlayerProbe player;
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    // libvlc changes state on its own threads, so playing and paused are polled for rather than
    // checked right after the call.
    QTRY_COMPARE_WITH_TIMEOUT(player.GetPlayState(), int(VLCPlayer::StatePlaying), kPlayTimeoutMs);
    QVERIFY(!player.IsPause());
    QVERIFY(player.IsPlaying());

    player.Pause();
    QTRY_COMPARE_WITH_TIMEOUT(player.GetPlayState(), int(VLCPlayer::StatePaused), kPlayTimeoutMs);
    QVERIFY(player.IsPause());
    QVERIFY(!player.IsPlaying());

    // Goes to libvlc directly because the player's own Stop() also closes it, and then there would
    // be no stopped state to ask about.
    libvlc_media_player_stop(player.handle());
    QCOMPARE(player.GetPlayState(), int(VLCPlayer::StateStopped));
    QVERIFY(player.IsPause());
    QVERIFY(player.IsOpen());
}

void TestVlcPlayer::screenShotSavesPngsUnderTheCurrentFolder()
{
    PlayerProbe player;
    QCOMPARE(player.ScreenShot(), QString());

    Recording recording;
    recording.attach(player, this);
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    // Waiting for 500 ms of reported time makes sure playback is under way and there is a picture
    // to save.
    QTRY_VERIFY_WITH_TIMEOUT(!recording.times.isEmpty() && recording.times.last() >= 500, kPlayTimeoutMs);
    player.Pause();

    const QString folder = QDir::currentPath() + QStringLiteral("/ScreenShot/");
    // Date and time in six groups, then an optional counter for names already taken.
    const QRegularExpression name(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d(-\\d+)?\\.png$"));
    const QString first = TestMedia::screenShotWithin(player, kPlayTimeoutMs);
    const QString second = TestMedia::screenShotWithin(player, kPlayTimeoutMs);
    for (const QString &path : {first, second}) {
        QVERIFY2(path.startsWith(folder), qPrintable(path));
        QVERIFY2(name.match(path.mid(folder.size())).hasMatch(), qPrintable(path));
        QImage image(path);
        QCOMPARE(image.size(), QSize(TestMedia::FrameWidth, TestMedia::FrameHeight));
        QCOMPARE(QImageReader(path).format(), QByteArray("png"));
    }
    // Two shots within one second must not share a file.
    QVERIFY(first != second);
    QVERIFY(QFileInfo::exists(first));
    // The time stamp has 4 + 5 * 3 = 19 characters: a four-digit year and five groups of a dash
    // and two digits. If both names agree that far, the shots fell within the same second and the
    // later one must carry the counter 2.
    if (first.left(folder.size() + 19) == second.left(folder.size() + 19))
        QVERIFY2(second.endsWith(QStringLiteral("-2.png")), qPrintable(second));
    QVERIFY(QFile::remove(first));
    QVERIFY(QFile::remove(second));
}

void TestVlcPlayer::screenShotNeverWrittenIsAFailure()
{
    // libvlc takes the request, but the folder refuses every new file: the
    // picture is never written, and the shot must not be reported.
    const QString folder = QDir::currentPath() + QStringLiteral("/ScreenShot");
    // The name has to be free before the link can take its place; a folder left by an earlier test
    // would make link() fail.
    QVERIFY(QDir(folder).removeRecursively());
    // The kernel provides this directory and lets nobody create files in it, not even root, whom
    // ordinary permission bits would not stop. This ties the test to Linux.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/fdinfo"), folder));

    PlayerProbe player;
    Recording recording;
    recording.attach(player, this);
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!recording.times.isEmpty() && recording.times.last() >= 500, kPlayTimeoutMs);
    player.Pause();

    QCOMPARE(player.ScreenShot(), QString());
    // Removes the link itself, not its target, so later screenshots can create a real folder
    // again.
    QVERIFY(QFile::remove(folder));
}

void TestVlcPlayer::seiTextsArriveInOrderAtTheirTime()
{
    PlayerProbe player;
    Recording recording;
    QVERIFY(playUntilEnd(player, m_seiClip, recording));
    QVERIFY(!recording.offThread);
    QCOMPARE(recording.seiTexts, seiTextsFrom(0));
    // Each text comes once playback has passed its frame, within one time report.
    // The last one sits on the final frame and comes with the end.
    for (int i = 0; i < seiMarks().size() - 1; ++i) {
        // Mark 0 on frame 10 is due at 400 ms, so a reported time from 400 to 1399 passes. The
        // list comparison above guarantees an entry for each index used here.
        const qint64 due = seiMarks().at(i).timeMs();
        const qint64 reported = recording.seiReportedTimes.at(i);
        QVERIFY2(reported >= due && reported < due + 1000,
                 qPrintable(QStringLiteral("mark %1 due %2 came at %3").arg(i).arg(due).arg(reported)));
    }
}

void TestVlcPlayer::seiAfterForwardSeek()
{
    PlayerProbe player;
    Recording recording;
    recording.attach(player, this);
    bool sought = false;
    connect(&player, &VLCPlayer::duration, this, [&] {
        // The length may be reported more than once; without the flag each report would jump back
        // to 1500 ms.
        if (!sought) {
            sought = true;
            player.SetPlayTime(1500);
        }
    });
    QCOMPARE(player.Init(m_seiClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(recording.ended(), kPlayTimeoutMs);
    // 1500 ms lies between the marks at 1200 and 2000 ms. The two texts jumped over must not be
    // delivered late, so the list starts at index 2.
    QCOMPARE(recording.seiTexts, seiTextsFrom(2));
}

void TestVlcPlayer::seiAfterBackwardSeek()
{
    PlayerProbe player;
    Recording recording;
    recording.attach(player, this);
    QCOMPARE(player.Init(m_seiClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(recording.seiTexts.size() == 2, kPlayTimeoutMs);
    const int reportsBeforeSeek = recording.times.size();
    player.SetPlayTime(0);
    QTRY_VERIFY_WITH_TIMEOUT(recording.ended(), kPlayTimeoutMs);

    // Two texts before the jump and all five after it: a, b, a, b, c, d, e. Index 2 is therefore
    // the first replayed text.
    QCOMPARE(recording.seiTexts, seiTextsFrom(0).mid(0, 2) + seiTextsFrom(0));
    // The replayed first text waits for playback to pass its frame again.
    const qint64 due = seiMarks().first().timeMs();
    const qint64 reported = recording.seiReportedTimes.at(2);
    QVERIFY2(reported >= due && reported < due + 1000, qPrintable(QString::number(reported)));
    QVERIFY(recording.times.size() > reportsBeforeSeek);
}

void TestVlcPlayer::plainClipHasNoSei()
{
    // x264 stamps its version into every stream it makes; that is not a message.
    PlayerProbe player;
    Recording recording;
    QVERIFY(playUntilEnd(player, m_plainClip, recording));
    // Playback reached its end, so an empty list means no text was found, not that the clip was
    // cut short.
    QCOMPARE(recording.seiTexts, QStringList());
}

void TestVlcPlayer::seiNotReadForAnOpeningThatTurnsItOff()
{
    PlayerProbe player;
    Recording recording;
    recording.attach(player, this);
    // Has to come before Init, which takes up the choice for the opening it makes.
    player.setReadsSeiNextOpening(false);
    QCOMPARE(player.Init(m_seiClip, true), 0);
    QVERIFY(!player.readsSei());
    QCOMPARE(player.Play(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(recording.ended(), kPlayTimeoutMs);
    QCOMPARE(recording.seiTexts, QStringList());
    // The choice was that opening's: the next one reads again.
    Recording again;
    // The first recording is still connected and fills up during this playback too, which is why
    // it was checked before.
    QVERIFY(playUntilEnd(player, m_seiClip, again));
    QVERIFY(player.readsSei());
    QCOMPARE(again.seiTexts, seiTextsFrom(0));
}

// Release is final, unlike a second Init, which replaces the open media: afterwards Init and Play
// both return -1 and the player stays closed.
void TestVlcPlayer::releaseLeavesNothingToOpen()
{
    PlayerProbe player;
    QCOMPARE(player.Init(m_plainClip, true), 0);
    QCOMPARE(player.Play(0), 0);
    player.Release();
    QVERIFY(!player.IsOpen());
    QCOMPARE(player.Init(m_plainClip, true), -1);
    QVERIFY(!player.IsOpen());
    QCOMPARE(player.Play(0), -1);
    player.Release(); // twice is harmless
}

// The Q_OBJECT class is defined in a .cpp file, so the generated moc code is included after it;
// without that the test would not link.
QTEST_MAIN(TestVlcPlayer)
#include "tst_vlcplayer.moc"

// The second-screen players end to end on a virtual display: the client, laid
// out as installed and configured against a local service of the test's own,
// signs the second student in. From the course page the second-screen live
// lesson plays its first line (the service's clip as a stream) through the
// real player beside its chat page, and the sign-in award shows; the second
// line, which nothing serves, gives the box; the third plays; a screenshot is
// bound in the service's records; the close posts one quit and a live
// progress record. Then the marked second-screen recording resumes at its
// stored progress, pauses and resumes (the watched ranges in the records),
// plays to its end, is replayed and closed, and the course page hears of it;
// a downloaded lesson opens from its file. Pictures of the screen are kept in
// the output folder.

#include "clientsession.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString kLiveLesson = QStringLiteral("6106");
const QString kMarkedRecording = QStringLiteral("6105");
const QString kDownloadedLesson = QStringLiteral("6104");
const QString kLiveWindow = QStringLiteral("DualpaneLivePlayer");
const QString kPlaybackWindow = QStringLiteral("DualpanePlayBackPlayer");
const QString kCannotPlay = QStringLiteral("无法正确加载视频,请尝试关闭播放器重新打开！");
constexpr int kStepMs = ClientSession::kStepMs;
constexpr int kStudent = 1;
// The stored progress of the marked recording, in seconds, and the clip's length.
constexpr int kStoredProgress = 3;
constexpr int kClipSeconds = 20;
// The engine's state number while paused.
constexpr int kEnginePaused = 4;
// How many turns of the client's event loop a paused engine has to hold its
// time through before the picture is judged still.
constexpr int kStillTurns = 5;

// On the test's 1600 x 1000 display the live window is full screen: the video
// in the left three quarters below the title and the lesson's name, the chat
// page on the right.
const QRect kLiveVideo(100, 250, 1000, 600);
const QRect kPlaybackVideo(200, 250, 1200, 600);

// Samples of a region (a 40 x 40 grid) in both pictures.
template <class Judge>
double share(const QImage &before, const QImage &after, const QRect &region, const Judge &judge)
{
    int all = 0;
    int passing = 0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            const QPoint at(region.left() + region.width() * i / 40, region.top() + region.height() * j / 40);
            if (!before.rect().contains(at) || !after.rect().contains(at))
                continue;
            ++all;
            passing += judge(before.pixelColor(at), after.pixelColor(at)) ? 1 : 0;
        }
    }
    return all ? double(passing) / all : 0.0;
}

// The share of samples that differ between two pictures of a region.
double changed(const QImage &before, const QImage &after, const QRect &region)
{
    return share(before, after, region, [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 30;
    });
}

// The share of samples that are not black: the clip's picture, not an empty video area.
double lit(const QImage &picture, const QRect &region)
{
    return share(picture, picture, region,
                 [](const QColor &a, const QColor &) { return a.red() + a.green() + a.blue() > 90; });
}

} // namespace

#define REQUIRE_REACHED(step)                                                                                          \
    if (m_reached < (step))                                                                                            \
    QSKIP("an earlier step did not open this road")

class TestSecondScreenEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void signIn();
    void liveLessonPlaysBesideItsChat();
    void secondLineGivesTheBox();
    void thirdLinePlays();
    void screenshotIsBound();
    void closingTheLiveWindow();
    void markedRecordingResumesAtItsProgress();
    void pauseAndResumeAreRanges();
    void recordingEndsAndIsReplayed();
    void closingTellsTheCoursePage();
    void downloadedLessonOpensFromItsFile();

private:
    QList<QJsonObject> bodies(const char *kind);
    QStringList dataPoints();
    bool attach(const QString &page);
    QJsonValue evaluate(const QString &expression);
    bool clickOnCoursePage(const QString &selector);
    bool videoMoves(const QRect &region, const QString &picture);
    // The control bar of the window under the pointer slides in.
    bool showBar(const QString &barClass);
    bool chooseLine(int index);
    // The client's probes through its test hook, read behind what it had queued.
    QJsonValue probe(const QString &name);
    // Every data point the client started has been heard by the service.
    bool dataPointsPosted();
    // The engine's time while it is paused; -1 while it is not.
    qint64 pausedAtMs();
    // The playback bar's play time in whole seconds, -1 while it shows none.
    int playTimeSeconds();
    QString outputDir() const { return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR)); }

    std::unique_ptr<ClientSession> m_session;
    VirtualDesktop m_screen;
    int m_reached = 0;
};

QList<QJsonObject> TestSecondScreenEndToEnd::bodies(const char *kind)
{
    QList<QJsonObject> found;
    for (const auto &row : m_session->fixture().service().records().rows(QLatin1String(kind)))
        found << row.body;
    return found;
}

QStringList TestSecondScreenEndToEnd::dataPoints()
{
    QStringList actions;
    for (const QJsonObject &body : bodies("dataPoint"))
        actions << body.value(QStringLiteral("actionType")).toString();
    return actions;
}

bool TestSecondScreenEndToEnd::attach(const QString &page)
{
    QString error;
    return eventually([&] { return !m_session->page().findPage(page).isEmpty(); }, kStepMs)
           && m_session->page().attach(page, &error);
}

QJsonValue TestSecondScreenEndToEnd::evaluate(const QString &expression)
{
    QString error;
    return m_session->page().evaluate(expression, &error);
}

bool TestSecondScreenEndToEnd::clickOnCoursePage(const QString &selector)
{
    if (!attach(QStringLiteral("/page/course.html")))
        return false;
    const QString element = QStringLiteral("document.querySelector('%1')").arg(selector);
    return eventually([&] { return evaluate(QStringLiteral("!!") + element).toBool(); }, kStepMs)
           && evaluate(element + QStringLiteral(".click(), true")).toBool();
}

bool TestSecondScreenEndToEnd::videoMoves(const QRect &region, const QString &picture)
{
    // The clip's picture fills the region and its moving band and clock change it.
    QImage later = m_screen.grab();
    const bool moves = eventually([&] {
        const QImage earlier = later;
        later = m_screen.grab();
        return lit(later, region) > 0.5 && changed(earlier, later, region) > 0.005;
    }, kStepMs);
    later.save(outputDir() + QLatin1Char('/') + picture, "PNG");
    return moves;
}

bool TestSecondScreenEndToEnd::showBar(const QString &barClass)
{
    // The pointer near the video's bottom edge calls the bar.
    return eventually([&] {
        m_screen.movePointer(QPoint(300, 990));
        m_screen.movePointer(QPoint(301, 995));
        QString error;
        return m_session->hook().await(barClass, true, 500, &error);
    }, kStepMs);
}

int TestSecondScreenEndToEnd::playTimeSeconds()
{
    if (!showBar(QStringLiteral("PlayerControlUi")))
        return -1;
    const QJsonArray texts = m_session->hook()
                                 .request(QStringLiteral("texts"), {{QStringLiteral("class"), QStringLiteral("PlayerControlUi")}})
                                 .value(QStringLiteral("texts"))
                                 .toArray();
    const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d) /$"));
    for (const QJsonValue &text : texts) {
        const QRegularExpressionMatch match = clock.match(text.toString());
        if (match.hasMatch())
            return match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60 + match.captured(3).toInt();
    }
    return -1;
}

bool TestSecondScreenEndToEnd::chooseLine(int index)
{
    QString error;
    if (!showBar(QStringLiteral("LivePlayerControlUi"))
        || !m_session->hook().click(QStringLiteral("LivePlayerControlUi"), QStringLiteral("StreamLineBtn"), &error)
        || !m_session->hook().await(QStringLiteral("QMenu"), true, kStepMs, &error))
        return false;
    const QJsonObject menu = m_session->hook().request(QStringLiteral("locate"), {{QStringLiteral("class"), QStringLiteral("QMenu")}});
    if (!menu.value(QStringLiteral("ok")).toBool())
        return false;
    // Three entries of one height.
    const int height = menu.value(QStringLiteral("height")).toInt();
    const QPoint entry(menu.value(QStringLiteral("x")).toInt() + menu.value(QStringLiteral("width")).toInt() / 2,
                       menu.value(QStringLiteral("y")).toInt() + height * (2 * index + 1) / 6);
    return m_screen.click(entry, &error) && m_session->hook().await(QStringLiteral("QMenu"), false, kStepMs, &error);
}

QJsonValue TestSecondScreenEndToEnd::probe(const QString &name)
{
    const QJsonObject answer = m_session->hook().request(QStringLiteral("probe"), {{QStringLiteral("name"), name}});
    return answer.value(QStringLiteral("ok")).toBool() ? answer.value(QStringLiteral("value")) : QJsonValue();
}

bool TestSecondScreenEndToEnd::dataPointsPosted()
{
    return eventually([&] { return probe(QStringLiteral("dataPointsUnderWay")).toInt(-1) == 0; }, kStepMs);
}

qint64 TestSecondScreenEndToEnd::pausedAtMs()
{
    const QJsonObject player = probe(QStringLiteral("player")).toObject();
    if (!player.value(QStringLiteral("open")).toBool() || player.value(QStringLiteral("state")).toInt() != kEnginePaused)
        return -1;
    return qint64(player.value(QStringLiteral("timeMs")).toDouble(-1));
}

void TestSecondScreenEndToEnd::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_session = std::make_unique<ClientSession>(localservice::LessonMaking::Make);
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
    QVERIFY2(m_session->fixture().service().media().waitUntilReady(ClientSession::kStartMs), "the service made no clip");
    QVERIFY2(m_screen.attach(&error), qPrintable(error));
}

void TestSecondScreenEndToEnd::cleanupTestCase()
{
    m_session.reset();
}

void TestSecondScreenEndToEnd::cleanup()
{
    m_session->showLogAfterAFailure();
}

void TestSecondScreenEndToEnd::signIn()
{
    QString error;
    QVERIFY2(m_session->signIn(&error, kStudent), qPrintable(error));
    m_reached = 1;
}

void TestSecondScreenEndToEnd::liveLessonPlaysBesideItsChat()
{
    REQUIRE_REACHED(1);
    QVERIFY(clickOnCoursePage(QStringLiteral("button[data-lesson-id=\"%1\"]").arg(kLiveLesson)));
    QString error;
    QVERIFY2(m_session->hook().await(kLiveWindow, true, kStepMs, &error), qPrintable(error));
    // Signed in once, with the award over the window.
    QVERIFY2(m_session->hook().await(QStringLiteral("GoldAwardWidget"), true, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->records(QStringLiteral("signIn")), 1, kStepMs);
    QCOMPARE(bodies("signIn").first().value(QStringLiteral("coins")).toInt(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(), QStringList{QStringLiteral("join_live_room")}, kStepMs);
    // The first line plays through the real player.
    QVERIFY2(videoMoves(kLiveVideo, QStringLiteral("live-line-1.png")), "the first line does not play");
    // The lesson's chat page beside it.
    QVERIFY(attach(QStringLiteral("/page/chat.html?liveRoomId=8106")));
    QVERIFY(eventually([&] { return evaluate(QStringLiteral("document.body.dataset.ready")).toString() == QLatin1String("true"); },
                       kStepMs));
    m_reached = 2;
}

void TestSecondScreenEndToEnd::secondLineGivesTheBox()
{
    REQUIRE_REACHED(2);
    QVERIFY(chooseLine(1));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("QMessageBox"), true, kStepMs, &error), qPrintable(error));
    const QJsonArray texts = m_session->hook()
                                 .request(QStringLiteral("texts"), {{QStringLiteral("class"), QStringLiteral("QMessageBox")}})
                                 .value(QStringLiteral("texts"))
                                 .toArray();
    QVERIFY2(texts.contains(kCannotPlay), QJsonDocument(texts).toJson(QJsonDocument::Compact).constData());
    m_screen.grab().save(outputDir() + QStringLiteral("/live-line-2.png"), "PNG");
    QVERIFY2(m_session->hook().click(QStringLiteral("QMessageBox"), QStringLiteral("pushButtonConfirm"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("QMessageBox"), false, kStepMs, &error), qPrintable(error));
    m_reached = 3;
}

void TestSecondScreenEndToEnd::thirdLinePlays()
{
    REQUIRE_REACHED(3);
    QVERIFY(chooseLine(2));
    QVERIFY2(videoMoves(kLiveVideo, QStringLiteral("live-line-3.png")), "the third line does not play");
    // A switch joins nobody again.
    QCOMPARE(dataPoints(), QStringList{QStringLiteral("join_live_room")});
    m_reached = 4;
}

void TestSecondScreenEndToEnd::screenshotIsBound()
{
    REQUIRE_REACHED(4);
    QString error;
    QVERIFY2(m_session->hook().click(QStringLiteral("FrameTitle"), QStringLiteral("ScreenShotBtn"), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->records(QStringLiteral("screenshot")), 1, kStepMs);
    const QJsonObject binding = bodies("screenshot").first();
    QCOMPARE(binding.value(QStringLiteral("playType")).toString(), QStringLiteral("LIVE"));
    QCOMPARE(binding.value(QStringLiteral("courseId")).toString(), kLiveLesson);
    QCOMPARE(binding.value(QStringLiteral("goodsId")).toString(), QStringLiteral("5002"));
    QCOMPARE(m_session->records(QStringLiteral("upload")), 1);
    m_reached = 5;
}

void TestSecondScreenEndToEnd::closingTheLiveWindow()
{
    REQUIRE_REACHED(5);
    QString error;
    QVERIFY2(m_session->hook().click(QStringLiteral("FrameTitle"), QStringLiteral("btn_close"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kLiveWindow, false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}),
                              kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->records(QStringLiteral("liveProgress")) >= 1, kStepMs);
    // One quit for the lesson, however it ended: counted once every data point
    // the client started (the close's included) has been heard.
    QVERIFY2(dataPointsPosted(), "the client's data points are still posting");
    QCOMPARE(dataPoints().count(QStringLiteral("quit_live_room")), 1);
    m_reached = 6;
}

void TestSecondScreenEndToEnd::markedRecordingResumesAtItsProgress()
{
    REQUIRE_REACHED(6);
    const int joins = dataPoints().count(QStringLiteral("join_live_room"));
    QVERIFY(clickOnCoursePage(QStringLiteral("button[data-lesson-id=\"%1\"]").arg(kMarkedRecording)));
    QString error;
    QVERIFY2(m_session->hook().await(kPlaybackWindow, true, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints().count(QStringLiteral("join_live_room")), joins + 1, kStepMs);
    QVERIFY2(videoMoves(kPlaybackVideo, QStringLiteral("recording.png")), "the recording does not play");
    m_reached = 7;
}

void TestSecondScreenEndToEnd::pauseAndResumeAreRanges()
{
    REQUIRE_REACHED(7);
    // Some seconds watched first.
    QVERIFY(eventually([&] { return playTimeSeconds() >= kStoredProgress + 3; }, kStepMs));
    const int ranges = m_session->records(QStringLiteral("playbackRange"));
    QString error;
    // A click on the video pauses: the range watched from the stored progress is posted.
    QVERIFY2(m_screen.click(QPoint(600, 500), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->records(QStringLiteral("playbackRange")), ranges + 1, kStepMs);
    const QJsonObject range = bodies("playbackRange").last();
    QCOMPARE(range.value(QStringLiteral("lessonId")).toVariant().toString(), kMarkedRecording);
    QCOMPARE(range.value(QStringLiteral("playRangeStart")).toInt(-1), kStoredProgress);
    QVERIFY(range.value(QStringLiteral("playRangeEnd")).toInt() > kStoredProgress);
    // Paused: the picture stands still. The engine's pause lands after the
    // click; the picture is taken once the screen shows its last frame.
    qint64 pausedAt = -1;
    QVERIFY2(eventually([&] { return (pausedAt = pausedAtMs()) >= 0; }, kStepMs), "the engine does not pause");
    QImage paused = m_screen.grab();
    QVERIFY2(eventually([&] {
        const QImage earlier = paused;
        paused = m_screen.grab();
        return changed(earlier, paused, kPlaybackVideo) == 0.0;
    }, kStepMs), "the picture does not settle");
    // Time passes for the video only as the engine's time moves on: it holds
    // its pause at one time while the client runs everything it had queued,
    // turn after turn (a pause undone by the client's own events shows here).
    for (int turn = 0; turn < kStillTurns; ++turn)
        QCOMPARE(pausedAtMs(), pausedAt);
    QCOMPARE(changed(paused, m_screen.grab(), kPlaybackVideo), 0.0);
    // A second click resumes.
    QVERIFY2(m_screen.click(QPoint(600, 500), &error), qPrintable(error));
    QVERIFY2(videoMoves(kPlaybackVideo, QStringLiteral("recording-resumed.png")), "the recording does not resume");
    m_reached = 8;
}

void TestSecondScreenEndToEnd::recordingEndsAndIsReplayed()
{
    REQUIRE_REACHED(8);
    const int ranges = m_session->records(QStringLiteral("playbackRange"));
    // At its end the last range closes at the clip's length.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->records(QStringLiteral("playbackRange")), ranges + 1, kStepMs);
    QCOMPARE(bodies("playbackRange").last().value(QStringLiteral("playRangeEnd")).toInt(), kClipSeconds);
    const int joins = dataPoints().count(QStringLiteral("join_live_room"));
    QString error;
    QVERIFY(showBar(QStringLiteral("PlayerControlUi")));
    QVERIFY2(m_session->hook().click(QStringLiteral("PlayerControlUi"), QStringLiteral("RestartPlayBtn"), &error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints().count(QStringLiteral("join_live_room")), joins + 1, kStepMs);
    QVERIFY2(videoMoves(kPlaybackVideo, QStringLiteral("replayed.png")), "the replay does not play");
    m_reached = 9;
}

void TestSecondScreenEndToEnd::closingTellsTheCoursePage()
{
    REQUIRE_REACHED(9);
    const int quits = dataPoints().count(QStringLiteral("quit_live_room"));
    QString error;
    QVERIFY2(m_session->hook().click(QStringLiteral("FrameTitle"), QStringLiteral("btn_close"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kPlaybackWindow, false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints().count(QStringLiteral("quit_live_room")), quits + 1, kStepMs);
    QVERIFY(attach(QStringLiteral("/page/course.html")));
    QVERIFY(eventually([&] { return evaluate(QStringLiteral("document.body.dataset.playerClosed")).toString() == kMarkedRecording; },
                       kStepMs));
    m_reached = 10;
}

void TestSecondScreenEndToEnd::downloadedLessonOpensFromItsFile()
{
    REQUIRE_REACHED(10);
    // The lesson's download from the course page, handed to the client.
    QVERIFY(attach(QStringLiteral("/page/course.html")));
    QVERIFY(evaluate(QStringLiteral("(function () { var row = document.querySelector('button[data-lesson-id=\"%1\"]').parentNode;"
                                    " row.querySelector('button.plain').click(); return true; })()")
                         .arg(kDownloadedLesson))
                .toBool());
    QVERIFY(clickOnCoursePage(QStringLiteral("button[data-open-download=\"video-%1\"]").arg(kDownloadedLesson)));
    QString error;
    QVERIFY2(m_session->hook().await(kPlaybackWindow, true, kStepMs, &error), qPrintable(error));
    QVERIFY2(videoMoves(kPlaybackVideo, QStringLiteral("downloaded.png")), "the downloaded lesson does not play");
    QVERIFY2(m_session->hook().click(QStringLiteral("FrameTitle"), QStringLiteral("btn_close"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kPlaybackWindow, false, kStepMs, &error), qPrintable(error));
}

QTEST_MAIN(TestSecondScreenEndToEnd)
#include "tst_secondscreenendtoend.moc"

// A recorded three-split lesson end to end on a virtual display: the client,
// laid out as installed and configured against a local service of the test's
// own, signs in, opens the marked recorded lesson from the course page and
// plays the service's clip through the real player beside the recording's
// chat page. The clip's SEI replays the question card at 2 s (answered through
// the test hook as a student would), the red envelope at 10 s (drawn) and the
// classroom test at 15 s (its page told it is a replay); the lesson plays to
// its end and is closed, and the course page hears of it; opened again, the
// player comes in front of the course page. The student pauses the lesson
// with the toolbar while looking and answering, and plays it on to the next
// event: the steps take what time the machine needs without the clip's own
// seconds running out under them. The service's records hold the join, the
// answer, the draw, the watched ranges each pause closed (together over the
// whole clip) and the quit. The lesson whose video is gone shows the box and no player.
// Then the marked whole-body recorded lesson: the clip over the whole screen
// with the recording's chat flying over it from its second, paused and
// resumed, played to its end, replayed and closed; the records hold its join
// and quit and its watched ranges, and the course page hears of the close.
// Pictures of the screen are kept in the output folder.

#include "clientsession.h"
#include "screenpicture.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QImage>
#include <QTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QString kMarkedLesson = QStringLiteral("6005");
const QString kMissingLesson = QStringLiteral("6006");
const QString kWholeBodyLesson = QStringLiteral("6007");
const QString kWholeBodyWindow = QStringLiteral("WholeBodyScreenPlaybackWidget");
const QString kWholeBodyBar = QStringLiteral("WholeBodyScreenPlaybackToolbarWidget");
const QString kWindowClass = QStringLiteral("ThreeSplitScreenPlaybackWidget");
const QString kToolBar = QStringLiteral("ThreeSplitScreenPlaybackToolBarWidget");
const QString kCannotPlay = QStringLiteral("无法正确加载视频,请尝试关闭播放器重新打开！");
constexpr int kStepMs = ClientSession::kStepMs;
// The engine's states as the client's player probe reports them.
constexpr int kEnginePlaying = 3;
constexpr int kEnginePaused = 4;
constexpr int kEngineEnded = 6;
// How far of the clip the lesson plays on above the open card before it is
// paused again, and the share of the clip's running clock that has changed by
// then at least (its digits change about a tenth of it; the paused picture
// changes none). The clip's other moving shapes may all lie below the card's
// top for seconds, so the clock is what shows the clip moving on.
constexpr int kPlayedOnMs = 2000;
constexpr double kClockChanged = 0.02;
// The clip's length and how far short of it the watched range may end, in
// whole seconds as the range is posted.
constexpr int kClipSeconds = 20;
constexpr int kEndSlackSeconds = 1;

// On the test's 1600 x 1000 display the recorded picture fills the width and is
// centred: the courseware's part of it, away from the floating bars, and the
// chat page over the empty area below the teacher's picture.
const QRect kCoursewareSample(100, 200, 1000, 600);
const QRect kChat(1200, 350, 400, 600);
// The courseware's part above the question card, which opens near the bottom.
const QRect kAboveTheCard(100, 200, 1000, 300);
// The clip's running clock and frame count, top left of the courseware's part.
const QRect kClipClock(4, 62, 250, 82);
// The teacher's part of the picture, above the chat page: no test page covers it.
const QRect kTeacherPicture(1220, 80, 360, 250);
// The whole-body clip fills the width of the screen, away from the floating
// bars and the barrage's lanes.
const QRect kWholeBodyPicture(200, 500, 1200, 300);

// The share of a region's pixels (every fourth in each direction) that the test holds true of.
template <typename Test>
double share(const QImage &picture, const QRect &region, Test test)
{
    int all = 0;
    int matching = 0;
    for (int y = region.top(); y <= region.bottom(); y += 4) {
        for (int x = region.left(); x <= region.right(); x += 4) {
            if (!picture.rect().contains(x, y))
                continue;
            ++all;
            if (test(picture.pixelColor(x, y)))
                ++matching;
        }
    }
    return all ? double(matching) / all : 0.0;
}

// Whether the area above the card shows the clip's bright colour bars, not
// the player's empty picture, the course page or black.
bool showsTheClip(const QImage &picture)
{
    return share(picture, kAboveTheCard, [](const QColor &c) { return c.hsvSaturationF() > 0.6 && c.valueF() > 0.3; })
           > 0.4;
}


} // namespace

// Skips a step whose road an earlier step did not open.
#define REQUIRE_REACHED(step)                                                                                          \
    if (m_reached < (step))                                                                                            \
    QSKIP("an earlier step did not open this road")

class TestPlaybackEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void signIn();
    void markedLessonOpensThePlayer();
    void videoPlaysBesideTheChat();
    void questionCardAt2sIsAnswered();
    void redEnvelopeAt10sIsDrawn();
    void classroomTestAt15sIsAReplay();
    void lessonPlaysToItsEnd();
    void closingTellsTheCoursePage();
    void openedAgainThePlayerComesInFront();
    void lessonWithoutItsVideoShowsTheBox();
    void wholeBodyLessonOpensThePlayer();
    void wholeBodyVideoAndBarrageShow();
    void wholeBodyPausesAndResumes();
    void wholeBodyPlaysToItsEnd();
    void wholeBodyReplays();
    void wholeBodyCloseTellsTheCoursePage();

private:
    int records(const char *kind) { return m_session->records(QLatin1String(kind)); }
    QList<QJsonObject> bodies(const char *kind);
    QStringList dataPoints();
    bool attach(const QString &page);
    QJsonValue evaluate(const QString &expression);
    bool openLesson(const QString &lessonId);
    // The video player as the client's probe reports it: {"open", "state", "timeMs"}.
    QJsonObject player();
    // The player's time, -1 when it is not open.
    qint64 playerTimeMs() { return qint64(player().value(QStringLiteral("timeMs")).toDouble(-1)); }
    // Brings the lesson to playing or paused with the toolbar's play button,
    // as the student presses it, and waits until the engine is there. The
    // button toggles, so it is pressed only when the engine is not there yet:
    // a step never turns the lesson the wrong way, however long the machine
    // took before it.
    bool setPlaying(bool playing, QString *error, const QString &toolBar = kToolBar);
    // The lesson's watched ranges in the records (start and end seconds), in order.
    QList<QPair<int, int>> watchedRanges(const QString &lessonId);
    QString outputDir() const { return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR)); }

    // Whether the whole-body picture stands still (true) or moves on (false).
    bool pictureHolds(bool still, const QString &picture);

    std::unique_ptr<ClientSession> m_session;
    VirtualDesktop m_screen;
    int m_reached = 0;
    // The records' ranges once the marked lesson had played to its end.
    int m_rangesAtEnd = 0;
    // The whole-body road's own steps, and what the records held before it.
    int m_wholeBodyReached = 0;
    int m_rangesBefore = 0;
    int m_dataPointsBefore = 0;
};

#define REQUIRE_WHOLE_BODY(step)                                                                                       \
    if (m_wholeBodyReached < (step))                                                                                   \
    QSKIP("an earlier step of the whole-body lesson did not open this road")

QList<QJsonObject> TestPlaybackEndToEnd::bodies(const char *kind)
{
    QList<QJsonObject> found;
    for (const auto &row : m_session->fixture().service().records().rows(QLatin1String(kind)))
        found << row.body;
    return found;
}

QStringList TestPlaybackEndToEnd::dataPoints()
{
    QStringList actions;
    for (const QJsonObject &body : bodies("dataPoint"))
        actions << body.value(QStringLiteral("actionType")).toString();
    return actions;
}

bool TestPlaybackEndToEnd::attach(const QString &page)
{
    QString error;
    return eventually([&] { return !m_session->page().findPage(page).isEmpty(); }, kStepMs)
           && m_session->page().attach(page, &error);
}

QJsonValue TestPlaybackEndToEnd::evaluate(const QString &expression)
{
    QString error;
    return m_session->page().evaluate(expression, &error);
}

bool TestPlaybackEndToEnd::openLesson(const QString &lessonId)
{
    if (!attach(QStringLiteral("/page/course.html")))
        return false;
    const QString button = QStringLiteral("document.querySelector('button[data-lesson-id=\"%1\"]')").arg(lessonId);
    return eventually([&] { return evaluate(QStringLiteral("!!") + button).toBool(); }, kStepMs)
           && evaluate(button + QStringLiteral(".click(), true")).toBool();
}

QJsonObject TestPlaybackEndToEnd::player()
{
    const QJsonObject answer = m_session->hook().request(QStringLiteral("probe"), {{QStringLiteral("name"), QStringLiteral("player")}});
    return answer.value(QStringLiteral("value")).toObject();
}

bool TestPlaybackEndToEnd::setPlaying(bool playing, QString *error, const QString &toolBar)
{
    const int wanted = playing ? kEnginePlaying : kEnginePaused;
    const auto state = [this] { return player().value(QStringLiteral("state")).toInt(-1); };
    if (state() == wanted)
        return true;
    const int ranges = records("playbackRange");
    if (!m_session->hook().click(toolBar, QStringLiteral("pushButtonPlay"), error))
        return false;
    // Played on near its end, the clip may have ended before the engine is read.
    if (!eventually([&] { return state() == wanted || (playing && state() == kEngineEnded); }, kStepMs)) {
        if (error)
            *error = QStringLiteral("the player's state stays %1 after the press, not %2").arg(state()).arg(wanted);
        return false;
    }
    // The recorded lesson's pause posts the range watched, and the client
    // runs the test hook's next press while it waits for that post: the next
    // press comes once the range is there. (Every pause here closes more
    // than a second.)
    if (!playing && toolBar == kToolBar
        && !eventually([&] { return records("playbackRange") > ranges; }, kStepMs)) {
        if (error)
            *error = QStringLiteral("the pause posts no watched range");
        return false;
    }
    return true;
}

QList<QPair<int, int>> TestPlaybackEndToEnd::watchedRanges(const QString &lessonId)
{
    QList<QPair<int, int>> ranges;
    for (const QJsonObject &range : bodies("playbackRange")) {
        if (range.value(QStringLiteral("lessonId")).toVariant().toString() == lessonId)
            ranges.append({range.value(QStringLiteral("playRangeStart")).toInt(-1),
                           range.value(QStringLiteral("playRangeEnd")).toInt(-1)});
    }
    return ranges;
}

void TestPlaybackEndToEnd::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_session = std::make_unique<ClientSession>(localservice::LessonMaking::Make);
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
    QVERIFY2(m_session->fixture().service().media().waitUntilReady(ClientSession::kStartMs), "the service made no clip");
    QVERIFY2(m_screen.attach(&error), qPrintable(error));
}

void TestPlaybackEndToEnd::cleanupTestCase()
{
    m_session.reset();
}

void TestPlaybackEndToEnd::cleanup()
{
    m_session->showLogAfterAFailure();
}

void TestPlaybackEndToEnd::signIn()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    m_reached = 1;
}

void TestPlaybackEndToEnd::markedLessonOpensThePlayer()
{
    REQUIRE_REACHED(1);
    QVERIFY(openLesson(kMarkedLesson));
    QString error;
    QVERIFY2(m_session->hook().await(kWindowClass, true, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(), QStringList{QStringLiteral("join_live_room")}, kStepMs);
    // The loading animation went with the video's length.
    QVERIFY2(m_session->hook().await(QStringLiteral("LoginProgressDialog"), false, kStepMs, &error), qPrintable(error));
    m_reached = 2;
}

void TestPlaybackEndToEnd::videoPlaysBesideTheChat()
{
    REQUIRE_REACHED(2);
    // The video moves on in the courseware's part of the picture.
    QImage first = m_screen.grab();
    QImage later;
    QVERIFY(eventually([&] {
        later = m_screen.grab();
        return ScreenPicture::changedShare(first, later, kCoursewareSample) > 0.2;
    }, kStepMs));
    // The recording's chat page lies over the empty area and follows the video's second.
    QVERIFY(attach(QStringLiteral("/page/chat.html")));
    QVERIFY(eventually([&] { return evaluate(QStringLiteral("Number(document.body.dataset.shownUntil || -1)")).toInt() >= 1; },
                       kStepMs));
    // The student pauses to look. From here each step plays the lesson on only
    // up to what it awaits and pauses it again: the card (which stays until
    // answered) and the envelope and test (which go with the clip's seconds)
    // wait however long the machine takes.
    QString error;
    QVERIFY2(setPlaying(false, &error), qPrintable(error));
    later.save(outputDir() + QStringLiteral("/playback.png"), "PNG");
    const QJsonObject place = m_session->hook().request(QStringLiteral("locate"), {{QStringLiteral("class"), QStringLiteral("CefView")}});
    QCOMPARE(QRect(place.value(QStringLiteral("x")).toInt(), place.value(QStringLiteral("y")).toInt(),
                   place.value(QStringLiteral("width")).toInt(), place.value(QStringLiteral("height")).toInt()),
             kChat);
    m_reached = 3;
}

void TestPlaybackEndToEnd::questionCardAt2sIsAnswered()
{
    REQUIRE_REACHED(3);
    QString error;
    QVERIFY2(setPlaying(true, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("ChoiceQuestionDialog"), true, kStepMs, &error), qPrintable(error));
    // The card does not stop the lesson: the lesson stays in front and plays
    // on above it, and the course page does not come over it. Once the
    // clip's picture shows above the card, two seconds more of the clip are
    // played (by the engine's time, not the machine's) and the lesson is
    // paused, before the envelope's second comes; the paused clip's clock
    // has moved on from the one seen. The card's showing may leave the
    // player's empty picture until the next frame is painted.
    const QJsonObject seen = player();
    QVERIFY2(seen.value(QStringLiteral("state")).toInt(-1) == kEnginePlaying,
             qPrintable(QStringLiteral("the engine is in state %1 when the card shows")
                            .arg(seen.value(QStringLiteral("state")).toInt(-1))));
    QImage first;
    qint64 firstAt = -1;
    QVERIFY2(eventually([&] {
        first = m_screen.grab();
        firstAt = playerTimeMs();
        return showsTheClip(first);
    }, kStepMs), "the video does not show above the card");
    QVERIFY2(eventually([&] { return playerTimeMs() >= firstAt + kPlayedOnMs; }, kStepMs),
             "the video's time does not move on while the card is open");
    QVERIFY2(setPlaying(false, &error), qPrintable(error));
    QImage later;
    double moved = 0.0;
    const bool playsOn = eventually([&] {
        later = m_screen.grab();
        moved = ScreenPicture::changedShare(first, later, kClipClock);
        return showsTheClip(later) && moved > kClockChanged;
    }, kStepMs);
    first.save(outputDir() + QStringLiteral("/question-card-seen.png"), "PNG");
    later.save(outputDir() + QStringLiteral("/question-card.png"), "PNG");
    qInfo("played on above the card from %lld ms to %lld ms: %.3f of the clip's clock changed", firstAt, playerTimeMs(), moved);
    QVERIFY2(playsOn, qPrintable(QStringLiteral("the video does not show on while the card is open (moved %1)").arg(moved)));
    QVERIFY2(m_session->hook().await(QStringLiteral("ChoiceQuestionDialog"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButton_2"), &error),
             qPrintable(error));
    QVERIFY(eventually([this] {
        return m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButtonSubmit"));
    }, kStepMs));
    QTRY_COMPARE_WITH_TIMEOUT(records("answer"), 1, kStepMs);
    const QJsonObject answer = bodies("answer").first();
    QCOMPARE(answer.value(QStringLiteral("problemId")).toString(), QStringLiteral("replay-1"));
    QVERIFY(answer.value(QStringLiteral("right")).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(dataPoints().contains(QStringLiteral("answer")), kStepMs);
    m_reached = 4;
}

void TestPlaybackEndToEnd::redEnvelopeAt10sIsDrawn()
{
    REQUIRE_REACHED(4);
    QString error;
    QVERIFY2(setPlaying(true, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("RedEnvelopeWidget"), true, kStepMs, &error), qPrintable(error));
    // Paused at once: the clip's end of the envelope (3 s on) does not come;
    // the envelope's own countdown (10 s) still runs, so the picture is kept
    // for after the press.
    QVERIFY2(setPlaying(false, &error), qPrintable(error));
    const QImage envelope = m_screen.grab();
    QVERIFY(eventually([this] {
        return m_session->hook()
            .request(QStringLiteral("press"), {{QStringLiteral("class"), QStringLiteral("RedEnvelopeWidget")},
                                               {QStringLiteral("rect"), QStringLiteral("openButtonRect")}})
            .value(QStringLiteral("ok"))
            .toBool();
    }, kStepMs));
    QTRY_COMPARE_WITH_TIMEOUT(records("redEnvelopeDraw"), 1, kStepMs);
    envelope.save(outputDir() + QStringLiteral("/red-envelope.png"), "PNG");
    m_reached = 5;
}

void TestPlaybackEndToEnd::classroomTestAt15sIsAReplay()
{
    REQUIRE_REACHED(5);
    QString error;
    QVERIFY2(setPlaying(true, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("ClassroomTest"), true, kStepMs, &error), qPrintable(error));
    // Paused while the page loads: the clip's end of the test (3 s on) does not come.
    QVERIFY2(setPlaying(false, &error), qPrintable(error));
    QVERIFY(attach(QStringLiteral("/page/test.html")));
    QVERIFY(eventually([&] { return evaluate(QStringLiteral("document.body.dataset.videoType")).toString() == QLatin1String("record"); },
                       kStepMs));
    // The test page lies over the video: the courseware's part stands still
    // while the clip, played on to its end, moves on in the teacher's part.
    QVERIFY2(setPlaying(true, &error), qPrintable(error));
    QImage later = m_screen.grab();
    double courseware = 1.0;
    double teacher = 0.0;
    const bool shown = eventually([&] {
        const QImage earlier = later;
        later = m_screen.grab();
        courseware = ScreenPicture::changedShare(earlier, later, kAboveTheCard);
        teacher = ScreenPicture::changedShare(earlier, later, kTeacherPicture);
        return courseware < 0.02 && teacher > 0.02;
    }, kStepMs);
    later.save(outputDir() + QStringLiteral("/classroom-test.png"), "PNG");
    QVERIFY2(shown, qPrintable(QStringLiteral("the test page does not show over the playing video "
                                              "(changed: courseware %1, teacher %2)")
                                   .arg(courseware).arg(teacher)));
    m_reached = 6;
}

void TestPlaybackEndToEnd::lessonPlaysToItsEnd()
{
    REQUIRE_REACHED(6);
    // Each pause closed the range watched since the last start; at the end the
    // last one is posted, before the player stops. Together they run from the
    // clip's start to its end, each on from where the one before stopped (in
    // whole seconds as posted; a range within one second is not posted).
    QList<QPair<int, int>> ranges;
    QVERIFY(eventually([&] {
        ranges = watchedRanges(kMarkedLesson);
        return !ranges.isEmpty() && ranges.last().second >= kClipSeconds - kEndSlackSeconds;
    }, kStepMs));
    QStringList shown;
    for (const auto &range : ranges)
        shown << QStringLiteral("%1 to %2").arg(range.first).arg(range.second);
    qInfo().noquote() << "watched:" << shown.join(QStringLiteral(", "));
    QCOMPARE(records("playbackRange"), ranges.size());
    QVERIFY2(ranges.size() > 1, qPrintable(shown.join(QStringLiteral(", "))));
    QVERIFY2(ranges.first().first == 0, qPrintable(shown.join(QStringLiteral(", "))));
    for (int i = 1; i < ranges.size(); ++i) {
        QVERIFY2(qAbs(ranges.at(i).first - ranges.at(i - 1).second) <= 1 && ranges.at(i).first < ranges.at(i).second,
                 qPrintable(shown.join(QStringLiteral(", "))));
    }
    m_rangesAtEnd = ranges.size();
    m_screen.grab().save(outputDir() + QStringLiteral("/ended.png"), "PNG");
    m_reached = 7;
}

void TestPlaybackEndToEnd::closingTellsTheCoursePage()
{
    REQUIRE_REACHED(7);
    QString error;
    QVERIFY2(m_session->hook().click(QStringLiteral("NoninteractivePlayerTitleWidget"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(kWindowClass, false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(),
                              (QStringList{QStringLiteral("join_live_room"), QStringLiteral("answer"),
                                           QStringLiteral("quit_live_room")}),
                              kStepMs);
    QVERIFY(attach(QStringLiteral("/page/course.html")));
    QVERIFY(eventually([&] { return evaluate(QStringLiteral("document.body.dataset.playerClosed")).toString() == kMarkedLesson; },
                       kStepMs));
    // Nothing more was watched after the end.
    QCOMPARE(records("playbackRange"), m_rangesAtEnd);
    m_reached = 8;
}

void TestPlaybackEndToEnd::openedAgainThePlayerComesInFront()
{
    REQUIRE_REACHED(8);
    // The same window again, over the course page the close brought forward.
    QVERIFY(openLesson(kMarkedLesson));
    QString error;
    QVERIFY2(m_session->hook().await(kWindowClass, true, kStepMs, &error), qPrintable(error));
    QImage later = m_screen.grab();
    const bool plays = eventually([&] {
        const QImage earlier = later;
        later = m_screen.grab();
        return ScreenPicture::changedShare(earlier, later, kCoursewareSample) > 0.2;
    }, kStepMs);
    later.save(outputDir() + QStringLiteral("/opened-again.png"), "PNG");
    QVERIFY2(plays, "the video does not show in front the second time");
    QVERIFY2(m_session->hook().click(QStringLiteral("NoninteractivePlayerTitleWidget"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(kWindowClass, false, kStepMs, &error), qPrintable(error));
}

void TestPlaybackEndToEnd::lessonWithoutItsVideoShowsTheBox()
{
    REQUIRE_REACHED(1);
    const int quits = dataPoints().count(QStringLiteral("quit_live_room"));
    QVERIFY(openLesson(kMissingLesson));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("MessageBoxDiallog"), true, kStepMs, &error), qPrintable(error));
    const QJsonArray texts =
        m_session->hook().request(QStringLiteral("texts"), {{QStringLiteral("class"), QStringLiteral("MessageBoxDiallog")}})
            .value(QStringLiteral("texts"))
            .toArray();
    QVERIFY2(texts.contains(kCannotPlay), QJsonDocument(texts).toJson(QJsonDocument::Compact).constData());
    m_screen.grab().save(outputDir() + QStringLiteral("/video-missing.png"), "PNG");
    QVERIFY2(m_session->hook().await(kWindowClass, false, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("LoginProgressDialog"), false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints().count(QStringLiteral("quit_live_room")), quits + 1, kStepMs);
    QVERIFY2(m_session->hook().click(QStringLiteral("MessageBoxDiallog"), QStringLiteral("pushButtonKnow"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("MessageBoxDiallog"), false, kStepMs, &error), qPrintable(error));
}

bool TestPlaybackEndToEnd::pictureHolds(bool still, const QString &picture)
{
    QImage later = m_screen.grab();
    const bool seen = eventually([&] {
        const QImage earlier = later;
        later = m_screen.grab();
        const double moved = ScreenPicture::changedShare(earlier, later, kWholeBodyPicture);
        return still ? moved < 0.02 : moved > 0.2;
    }, kStepMs);
    later.save(outputDir() + QStringLiteral("/%1.png").arg(picture), "PNG");
    return seen;
}

void TestPlaybackEndToEnd::wholeBodyLessonOpensThePlayer()
{
    REQUIRE_REACHED(1);
    m_rangesBefore = records("playbackRange");
    m_dataPointsBefore = dataPoints().size();
    QVERIFY(openLesson(kWholeBodyLesson));
    QString error;
    QVERIFY2(m_session->hook().await(kWholeBodyWindow, true, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints().mid(m_dataPointsBefore), QStringList{QStringLiteral("join_live_room")}, kStepMs);
    QVERIFY2(m_session->hook().await(QStringLiteral("LoginProgressDialog"), false, kStepMs, &error), qPrintable(error));
    // The window fills the screen.
    const QJsonObject place = m_session->hook().request(QStringLiteral("locate"), {{QStringLiteral("class"), kWholeBodyWindow}});
    QCOMPARE(QSize(place.value(QStringLiteral("width")).toInt(), place.value(QStringLiteral("height")).toInt()),
             m_screen.screenSize());
    m_wholeBodyReached = 1;
}

void TestPlaybackEndToEnd::wholeBodyVideoAndBarrageShow()
{
    REQUIRE_WHOLE_BODY(1);
    // The video moves on over the window.
    QVERIFY2(pictureHolds(false, QStringLiteral("whole-body")), "the video does not show over the window");
    // The recording's chat flies over it from the second it was written: a
    // dark band with light text, where the layer says its messages are.
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("DanmuPlayBack"), true, kStepMs, &error), qPrintable(error));
    QImage screen;
    QRect band;
    const bool shown = eventually([&] {
        const QJsonObject place = m_session->hook().request(
            QStringLiteral("locate"), {{QStringLiteral("class"), QStringLiteral("DanmuPlayBack")}, {QStringLiteral("rect"), QStringLiteral("shownRect")}});
        if (!place.value(QStringLiteral("ok")).toBool())
            return false;
        band = QRect(place.value(QStringLiteral("x")).toInt(), place.value(QStringLiteral("y")).toInt(),
                     place.value(QStringLiteral("width")).toInt(), place.value(QStringLiteral("height")).toInt())
                   .intersected(QRect(QPoint(0, 0), m_screen.screenSize()));
        screen = m_screen.grab();
        const double dark = share(screen, band, [](const QColor &c) { return c.red() + c.green() + c.blue() < 150; });
        const double light = share(screen, band, [](const QColor &c) { return c.red() + c.green() + c.blue() > 600; });
        return band.width() > 40 && dark > 0.3 && light > 0.01;
    }, kStepMs);
    screen.save(outputDir() + QStringLiteral("/whole-body-barrage.png"), "PNG");
    QVERIFY2(shown, qPrintable(QStringLiteral("no barrage message over the video (band %1,%2 %3x%4)")
                                   .arg(band.x()).arg(band.y()).arg(band.width()).arg(band.height())));
    // Below the title bar, over the picture.
    QVERIFY(band.top() >= 60);
    m_wholeBodyReached = 2;
}

void TestPlaybackEndToEnd::wholeBodyPausesAndResumes()
{
    REQUIRE_WHOLE_BODY(2);
    QString error;
    QVERIFY2(setPlaying(false, &error, kWholeBodyBar), qPrintable(error));
    QVERIFY2(pictureHolds(true, QStringLiteral("whole-body-paused")), "the video goes on while paused");
    QVERIFY2(setPlaying(true, &error, kWholeBodyBar), qPrintable(error));
    QVERIFY2(pictureHolds(false, QStringLiteral("whole-body-resumed")), "the video does not go on");
    m_wholeBodyReached = 3;
}

void TestPlaybackEndToEnd::wholeBodyPlaysToItsEnd()
{
    REQUIRE_WHOLE_BODY(3);
    // At the end the range over the clip is posted, before the player stops.
    QTRY_COMPARE_WITH_TIMEOUT(records("playbackRange"), m_rangesBefore + 1, 2 * kStepMs);
    const QJsonObject range = bodies("playbackRange").last();
    QCOMPARE(range.value(QStringLiteral("lessonId")).toVariant().toString(), kWholeBodyLesson);
    const int start = range.value(QStringLiteral("playRangeStart")).toInt(-1);
    const int end = range.value(QStringLiteral("playRangeEnd")).toInt(-1);
    QVERIFY2(start == 0 && end >= kClipSeconds - kEndSlackSeconds,
             qPrintable(QStringLiteral("%1 to %2").arg(start).arg(end)));
    QVERIFY2(pictureHolds(true, QStringLiteral("whole-body-ended")), "the picture moves after the end");
    m_wholeBodyReached = 4;
}

void TestPlaybackEndToEnd::wholeBodyReplays()
{
    REQUIRE_WHOLE_BODY(4);
    QString error;
    QVERIFY2(m_session->hook().click(kWholeBodyBar, QStringLiteral("pushButtonPlay"), &error), qPrintable(error));
    QVERIFY2(pictureHolds(false, QStringLiteral("whole-body-replayed")), "the replay does not play");
    // The barrage flies again from the start.
    QVERIFY2(m_session->hook().await(QStringLiteral("DanmuPlayBack"), true, kStepMs, &error), qPrintable(error));
    // Two seconds of the replay watched, as the toolbar's time says.
    QVERIFY2(eventually([&] {
        const QJsonArray texts = m_session->hook()
                                     .request(QStringLiteral("texts"), {{QStringLiteral("class"), kWholeBodyBar}})
                                     .value(QStringLiteral("texts"))
                                     .toArray();
        for (const QJsonValue &text : texts) {
            const QTime played = QTime::fromString(text.toString(), QStringLiteral("hh:mm:ss"));
            if (played.isValid() && played >= QTime(0, 0, 2) && played < QTime(0, 0, kClipSeconds - 5))
                return true;
        }
        return false;
    }, kStepMs), "the replay's time does not move on");
    m_wholeBodyReached = 5;
}

void TestPlaybackEndToEnd::wholeBodyCloseTellsTheCoursePage()
{
    REQUIRE_WHOLE_BODY(5);
    QString error;
    QVERIFY2(m_session->hook().click(QStringLiteral("NoninteractivePlayerTitleWidget"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(kWholeBodyWindow, false, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("DanmuPlayBack"), false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints().mid(m_dataPointsBefore),
                              (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}), kStepMs);
    // The replay's range, closed at the close.
    QTRY_COMPARE_WITH_TIMEOUT(records("playbackRange"), m_rangesBefore + 2, kStepMs);
    const QJsonObject replayed = bodies("playbackRange").last();
    QCOMPARE(replayed.value(QStringLiteral("lessonId")).toVariant().toString(), kWholeBodyLesson);
    QCOMPARE(replayed.value(QStringLiteral("playRangeStart")).toInt(-1), 0);
    QVERIFY(attach(QStringLiteral("/page/course.html")));
    QVERIFY(eventually([&] { return evaluate(QStringLiteral("document.body.dataset.playerClosed")).toString() == kWholeBodyLesson; },
                       kStepMs));
    m_screen.grab().save(outputDir() + QStringLiteral("/whole-body-closed.png"), "PNG");
}

QTEST_MAIN(TestPlaybackEndToEnd)
#include "tst_playbackendtoend.moc"

// A student's live classes as a person takes them, on a desktop of the test's
// own: a virtual display with a window manager and a compositor. The client
// is the installed one against a local service of the test's own; the teacher
// acts through the service's console, the student through the X server's
// pointer and keys (and the client's test hook where a person only looks),
// and what the student sees is checked on the screen's picture, region by
// region. A picture of the screen at each step is kept in the output folder.
//
// The three-split class (TRTC) and the whole-body class (the other vendor),
// each joined after the teacher began publishing: the teacher's video shows;
// the chat column shows the chat page, a teacher's message and takes the
// student's typing; a question card keeps the teacher's video, and a red
// envelope sent while it is open shows over it and can be clicked; on the
// microphone the student's own cell shows the camera and goes with the
// hang-up; the whole-body bars show when the pointer moves; the end of the class shows the
// class-over picture and the assessment offer and ends progress reporting;
// Alt+F4 leaves the class with one leave request and leaves nothing over the
// course page.

#include "clientsession.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QSize kScreen(1600, 1000);
constexpr int kStepMs = ClientSession::kStepMs;
constexpr int kBarHeight = 60;

// The three-split class: TRTC. Its regions on this screen (ratio 1.6).
const QString kThreeSplitRoom = QStringLiteral("8001");
const QString kThreeSplitLesson = QStringLiteral("6001");
const QRect kCourseware(0, 0, 1200, 900);
const QRect kTeacher(1200, 0, 400, 300);
const QRect kChat(1200, 300, 400, 700 - kBarHeight);
// The whole-body class: the other vendor. Its picture fills the screen.
const QString kWholeBodyRoom = QStringLiteral("8002");
const QString kWholeBodyLesson = QStringLiteral("6002");
const QRect kWholeBodyVideo(0, 0, 1600, 1000);
const QRect kTitleBar(0, 0, 1600, kBarHeight);
// Where the course page shows nothing but its own background once a class is left:
// below the course card with its seven lessons and the download card.
const QRect kCoursePageEmpty(40, 770, 1520, 190);
const QColor kCoursePageBackground(0xf3, 0xf6, 0xfb);
// The teacher's name in a chat line.
const QColor kTeacherLineColour(0xd6, 0x50, 0x2a);
// The classroom window and its bars, by their titles.
const QStringList kClassroomTitles{QStringLiteral("Vantor学生端"), QStringLiteral("ThreeSplitScreenTitleWidget"),
                                   QStringLiteral("ThreeSplitScreenHoverToolBarWidget"),
                                   QStringLiteral("WholeBodyToolbarWidget")};

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The share of a region's pixels (every fourth in each direction) that pass.
double share(const QImage &picture, const QRect &region, const std::function<bool(const QColor &)> &passes)
{
    const QRect area = region & picture.rect();
    int all = 0;
    int passing = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            ++all;
            if (passes(picture.pixelColor(x, y)))
                ++passing;
        }
    }
    return all ? double(passing) / all : 0.0;
}

bool isBlack(const QImage &picture, const QRect &region)
{
    return share(picture, region, [](const QColor &c) { return c.lightness() < 24; }) > 0.8;
}

int pixelsNear(const QImage &picture, const QRect &region, const QColor &colour)
{
    const QRect area = region & picture.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(picture.pixelColor(x, y), colour, 30))
                ++count;
        }
    }
    return count;
}

// The classroom picture of that name, stretched over area as the window's
// style draws it, on most of a grid of samples taken in the part of area that
// sample leaves.
bool showsPicture(const QImage &picture, const QRect &area, const QRect &sample, const QString &name)
{
    const QImage expected = QImage(QStringLiteral(IMAGE_DIR "/") + name)
                                .convertToFormat(QImage::Format_RGB32)
                                .scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect sampled = sample & area;
    if (expected.isNull() || sampled.width() < 24 || sampled.height() < 24 || !picture.rect().contains(sampled))
        return false;
    int samples = 0;
    int matching = 0;
    for (int i = 1; i < 12; ++i) {
        for (int j = 1; j < 12; ++j) {
            const QPoint at(sampled.left() + sampled.width() * i / 12, sampled.top() + sampled.height() * j / 12);
            ++samples;
            if (near(picture.pixelColor(at), expected.pixelColor(at - area.topLeft()), 28))
                ++matching;
        }
    }
    return matching * 10 >= samples * 8;
}

QRect rectOf(const QJsonObject &answer)
{
    return QRect(answer.value(QStringLiteral("x")).toInt(), answer.value(QStringLiteral("y")).toInt(),
                 answer.value(QStringLiteral("width")).toInt(), answer.value(QStringLiteral("height")).toInt());
}

} // namespace

// Skips a step whose road an earlier step did not open.
#define REQUIRE_REACHED(step)                                                                                          \
    if (m_reached < (step))                                                                                            \
    QSKIP("an earlier step did not open this road")

class TestClassroomDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void signIn();
    void threeSplitLateJoinerSeesTheTeacher();
    void chatColumnShowsThePageAndTakesTyping();
    void envelopeDuringAQuestionShowsAndIsDrawn();
    void ownCellShowsOnTheMicrophoneAndGoesAfter();
    void threeSplitClassEndShowsItsEnd();
    void altF4LeavesTheThreeSplitClass();
    void wholeBodyLateJoinerSeesTheTeacher();
    void wholeBodyBarsShowWhenThePointerMoves();
    void wholeBodyEnvelopeDuringAQuestionIsDrawn();
    void wholeBodyClassEndShowsItsEnd();
    void altF4LeavesTheWholeBodyClass();

private:
    bool action(const QString &room, const char *name, QJsonObject extra = QJsonObject());
    int records(const char *kind) { return m_session->records(QLatin1String(kind)); }
    QList<QJsonObject> recordBodies(const char *kind);
    // The screen now, kept as <step>.png in the output folder.
    QImage grab(const QString &step);
    // Waits until the screen passes the check; the last picture is kept under step.
    bool screenShows(const QString &step, const std::function<bool(const QImage &)> &check, int timeoutMs = kStepMs);
    // A coin pop-up takes the keyboard and covers the class while it shows.
    void letAwardPass();
    QRect locate(const QString &className, const QString &button = QString(), const QString &rect = QString());
    void enterClass(const QString &room, const QString &lesson, const QString &window);
    // The student answers the open card with the option of that object name, by the pointer.
    void answerCard(const QString &card, const QString &option);
    void envelopeOverAnOpenCard(const QString &room, const QString &kind, const QString &card, const QString &option,
                                const QString &stepPrefix);
    void classEndShowsItsEnd(const QString &room, const QString &window, const QRect &pictureArea,
                             const QString &stepPrefix);
    void altF4Leaves(const QString &window, int leaveRequests, const QString &stepPrefix);
    QString outputDir() const;

    std::unique_ptr<VirtualDesktop> m_desktop;
    std::unique_ptr<ClientSession> m_session;
    int m_reached = 0;
    int m_progressAtEnd = 0;
};

QString TestClassroomDesktop::outputDir() const
{
    return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR));
}

bool TestClassroomDesktop::action(const QString &room, const char *name, QJsonObject extra)
{
    extra.insert(QStringLiteral("action"), QLatin1String(name));
    extra.insert(QStringLiteral("liveRoomId"), room);
    const QJsonObject reply = QJsonDocument::fromJson(m_session->fixture().consoleAction(extra)).object();
    return reply.value(QStringLiteral("code")).toInt(-1) == 0;
}

QList<QJsonObject> TestClassroomDesktop::recordBodies(const char *kind)
{
    QList<QJsonObject> bodies;
    for (const auto &row : m_session->fixture().service().records().rows(QLatin1String(kind)))
        bodies.append(row.body);
    return bodies;
}

QImage TestClassroomDesktop::grab(const QString &step)
{
    const QImage picture = m_desktop->grab();
    picture.save(outputDir() + QLatin1Char('/') + step + QStringLiteral(".png"), "PNG");
    return picture;
}

bool TestClassroomDesktop::screenShows(const QString &step, const std::function<bool(const QImage &)> &check,
                                       int timeoutMs)
{
    QImage last;
    const bool shown = eventually([&] {
        last = m_desktop->grab();
        return check(last);
    }, timeoutMs);
    last.save(outputDir() + QLatin1Char('/') + step + QStringLiteral(".png"), "PNG");
    return shown;
}

QRect TestClassroomDesktop::locate(const QString &className, const QString &button, const QString &rect)
{
    QJsonObject request{{QStringLiteral("class"), className}};
    if (!button.isEmpty())
        request.insert(QStringLiteral("button"), button);
    if (!rect.isEmpty())
        request.insert(QStringLiteral("rect"), rect);
    const QJsonObject answer = m_session->hook().request(QStringLiteral("locate"), request);
    return answer.value(QStringLiteral("ok")).toBool() ? rectOf(answer) : QRect();
}

void TestClassroomDesktop::letAwardPass()
{
    // Shown a moment after its reply (or already gone on a quick machine).
    m_session->hook().await(QStringLiteral("GoldAwardWidget"), true, 5000);
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("GoldAwardWidget"), false, kStepMs, &error), qPrintable(error));
}

void TestClassroomDesktop::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_desktop = std::make_unique<VirtualDesktop>();
    QString error;
    QVERIFY2(m_desktop->start(kScreen, &error), qPrintable(error));

    QProcessEnvironment display;
    display.insert(QStringLiteral("DISPLAY"), m_desktop->display());
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_session = std::make_unique<ClientSession>();
    QVERIFY2(m_session->start(&error, display), qPrintable(error));
}

void TestClassroomDesktop::cleanupTestCase()
{
    // The client ends (its logs kept for the suite's secret scan) before its display.
    m_session.reset();
    m_desktop.reset();
}

void TestClassroomDesktop::cleanup()
{
    if (m_session)
        m_session->showLogAfterAFailure();
}

void TestClassroomDesktop::signIn()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    QVERIFY(screenShows(QStringLiteral("0-course-page"), [](const QImage &screen) {
        return share(screen, kCoursePageEmpty, [](const QColor &c) { return near(c, kCoursePageBackground, 6); }) > 0.95;
    }));
    m_reached = 1;
}

void TestClassroomDesktop::enterClass(const QString &room, const QString &lesson, const QString &window)
{
    // The teacher began and publishes before the student comes in.
    QVERIFY(action(room, "startClass"));
    QVERIFY(action(room, "publishVideo"));
    QString error;
    QVERIFY2(m_session->enterLiveClass(lesson, window, &error), qPrintable(error));
}

void TestClassroomDesktop::threeSplitLateJoinerSeesTheTeacher()
{
    REQUIRE_REACHED(1);
    enterClass(kThreeSplitRoom, kThreeSplitLesson, QStringLiteral("ThreeSplitScreenWidget"));
    if (QTest::currentTestFailed())
        return;
    // Below the title bar, which lies over the top of the teacher's cell.
    const QRect below = kTeacher.adjusted(0, kBarHeight, 0, 0);
    QVERIFY2(screenShows(QStringLiteral("threesplit-1-entered"),
                         [&](const QImage &screen) { return showsTestPicture(screen, kTeacher, below); }),
             "the teacher's video is not in the teacher's cell");
    // The bars stand over the class: the close button is where a person finds it.
    const QRect close = locate(QStringLiteral("ThreeSplitScreenTitleWidget"), QStringLiteral("pushButtonClose"));
    QVERIFY(!close.isEmpty());
    const QImage screen = grab(QStringLiteral("threesplit-1-bars"));
    QVERIFY2(!showsTestPicture(screen, kTeacher, close.intersected(kTeacher)) || close.intersected(kTeacher).isEmpty(),
             "the title bar lies under the classroom");
    m_reached = 2;
}

void TestClassroomDesktop::chatColumnShowsThePageAndTakesTyping()
{
    REQUIRE_REACHED(2);
    // The sign-in's coins come as a pop-up that takes the keyboard for a
    // moment: the student reads it first, as a person would.
    QString error;
    QTRY_COMPARE_WITH_TIMEOUT(records("signIn"), 1, kStepMs);
    letAwardPass();
    const QString text = QStringLiteral("请看第三题");
    QVERIFY(action(kThreeSplitRoom, "chatMessage", {{QStringLiteral("text"), text}}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->page().findPage(QStringLiteral("/page/chat.html")).isEmpty(), kStepMs);
    QVERIFY2(m_session->page().attach(QStringLiteral("/page/chat.html"), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_session->page().evaluate(QStringLiteral("document.getElementById('messages').textContent.indexOf(%1) >= 0")
                                     .arg(ClientSession::jsText(text)), &error).toBool(),
        kStepMs);
    // On the screen: the page's white column with the teacher's line, not black.
    QVERIFY2(screenShows(QStringLiteral("threesplit-2-chat"), [](const QImage &screen) {
        return !isBlack(screen, kChat)
               && share(screen, kChat, [](const QColor &c) { return c.lightness() > 235; }) > 0.6
               && pixelsNear(screen, kChat, kTeacherLineColour) > 20;
    }), "the chat column does not show the chat page with the teacher's message");

    // The student types into the page's input, which no bar covers.
    const QJsonValue input = m_session->page().evaluate(
        QStringLiteral("(function () { var r = document.getElementById('text').getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()"), &error);
    const QPoint inPage(input.toArray().at(0).toInt(), input.toArray().at(1).toInt());
    const QPoint onScreen = kChat.topLeft() + inPage;
    QVERIFY(kChat.contains(onScreen));
    QVERIFY2(m_desktop->click(onScreen, &error), qPrintable(error));
    // Typed once the input has the keyboard, sent once the text is in it.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_session->page().evaluate(QStringLiteral("document.hasFocus() && document.activeElement.id === 'text'"), &error).toBool(),
        kStepMs);
    QVERIFY2(m_desktop->type(QStringLiteral("ok 42"), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_session->page().evaluate(QStringLiteral("document.getElementById('text').value === 'ok 42'"), &error).toBool(),
        kStepMs);
    QVERIFY2(m_desktop->key(QStringLiteral("Return"), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(records("chat"), 1, kStepMs);
    QCOMPARE(recordBodies("chat").first().value(QStringLiteral("text")).toString(), QStringLiteral("ok 42"));
    grab(QStringLiteral("threesplit-3-typed"));
}

void TestClassroomDesktop::answerCard(const QString &card, const QString &option)
{
    QString error;
    const QRect choice = locate(card, option);
    const QRect submit = locate(card, QStringLiteral("pushButtonSubmit"));
    QVERIFY2(!choice.isEmpty() && !submit.isEmpty(), qPrintable(option));
    // The X server hands the clicks over in order: the choice, then the submit it enabled.
    QVERIFY2(m_desktop->click(choice.center(), &error), qPrintable(error));
    QVERIFY2(m_desktop->click(submit.center(), &error), qPrintable(error));
}

void TestClassroomDesktop::envelopeOverAnOpenCard(const QString &room, const QString &kind, const QString &card,
                                                  const QString &option, const QString &stepPrefix)
{
    const int answers = records("answer");
    const int draws = records("redEnvelopeDraw");
    QElapsedTimer sinceQuestion;
    sinceQuestion.start();
    QVERIFY(action(room, "question", {{QStringLiteral("kind"), kind}}));
    QString error;
    QVERIFY2(m_session->hook().await(card, true, kStepMs, &error), qPrintable(error));
    grab(stepPrefix + QStringLiteral("-question"));

    // Sent while the card waits for the student: it shows while the card is still open.
    QVERIFY(action(room, "redEnvelope"));
    QVERIFY2(m_session->hook().await(QStringLiteral("RedEnvelopeWidget"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(card, true, 1000, &error), "the card closed before the envelope came");
    QRect open;
    QVERIFY(eventually([&] { return !(open = locate(QStringLiteral("RedEnvelopeWidget"), QString(),
                                                    QStringLiteral("openButtonRect"))).isEmpty(); },
                       kStepMs));
    grab(stepPrefix + QStringLiteral("-envelope"));
    // A person's click on it draws it.
    QVERIFY2(m_desktop->click(open.center(), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(records("redEnvelopeDraw"), draws + 1, kStepMs);
    QCOMPARE(recordBodies("redEnvelopeDraw").last().value(QStringLiteral("batchRedPacketId")).toString(),
             m_session->fixture().service().classroom().state(room).redEnvelopeId);
    grab(stepPrefix + QStringLiteral("-drawn"));

    // The card is still there to answer: the right answer, after the time it took.
    QVERIFY2(m_session->hook().await(QStringLiteral("RedEnvelopeWidget"), false, kStepMs, &error), qPrintable(error));
    answerCard(card, option);
    QTRY_COMPARE_WITH_TIMEOUT(records("answer"), answers + 1, kStepMs);
    const qint64 tookSeconds = sinceQuestion.elapsed() / 1000;
    const QJsonObject answer = recordBodies("answer").last();
    QVERIFY2(answer.value(QStringLiteral("right")).toBool(), qPrintable(QJsonDocument(answer).toJson()));
    // The time the student took over the card, in whole seconds.
    const int duration = answer.value(QStringLiteral("duration")).toInt();
    QVERIFY2(duration >= tookSeconds - 2 && duration <= tookSeconds,
             qPrintable(QStringLiteral("duration %1 after %2 s").arg(duration).arg(tookSeconds)));
    // The right answer's coins come as a pop-up over the class: read, it goes.
    letAwardPass();
    grab(stepPrefix + QStringLiteral("-answered"));
}

void TestClassroomDesktop::envelopeDuringAQuestionShowsAndIsDrawn()
{
    REQUIRE_REACHED(2);
    const QRect below = kTeacher.adjusted(0, kBarHeight, 0, 0);
    QVERIFY(action(kThreeSplitRoom, "question", {{QStringLiteral("kind"), QStringLiteral("single")}}));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("ChoiceQuestionDialog"), true, kStepMs, &error), qPrintable(error));
    // The teacher's video stays while the card is open.
    QVERIFY2(screenShows(QStringLiteral("threesplit-4-card"),
                         [&](const QImage &screen) { return showsTestPicture(screen, kTeacher, below); }),
             "the teacher's video went when the card came");
    // Closed unanswered: the card goes at once and the empty answer is posted.
    QVERIFY(action(kThreeSplitRoom, "closeAnswering"));
    QVERIFY2(m_session->hook().await(QStringLiteral("ChoiceQuestionDialog"), false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(records("answer"), 1, kStepMs);
    QCOMPARE(recordBodies("answer").first().value(QStringLiteral("select")).toString(), QStringLiteral("0"));

    envelopeOverAnOpenCard(kThreeSplitRoom, QStringLiteral("single"), QStringLiteral("ChoiceQuestionDialog"),
                           QStringLiteral("pushButton_2"), QStringLiteral("threesplit-5"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(screenShows(QStringLiteral("threesplit-6-after-card"),
                         [&](const QImage &screen) { return showsTestPicture(screen, kTeacher, below); }),
             "the teacher's video went with the card");
    m_reached = 3;
}

void TestClassroomDesktop::ownCellShowsOnTheMicrophoneAndGoesAfter()
{
    REQUIRE_REACHED(3);
    QVERIFY(action(kThreeSplitRoom, "inviteLinkMic"));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("InteractiveInvitedDialog"), true, kStepMs, &error), qPrintable(error));
    const QRect accept = locate(QStringLiteral("InteractiveInvitedDialog"), QStringLiteral("pushButtonDone"));
    QVERIFY(!accept.isEmpty());
    QVERIFY2(m_desktop->click(accept.center(), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->fixture().service().classroom().state(kThreeSplitRoom).linkMic == QLatin1String("onMic"),
                             kStepMs);
    // The student's own cell (a voice link: the head photo) stands over the lesson.
    QRect cell;
    QVERIFY2(screenShows(QStringLiteral("threesplit-6-on-the-microphone"), [&](const QImage &screen) {
        cell = locate(QStringLiteral("VideoLinkWheatWidget"));
        return kCourseware.contains(cell) && !cell.isEmpty()
               && !showsPicture(screen, kCourseware, cell, QStringLiteral("pptVideoBackground.png"));
    }), qPrintable(QStringLiteral("the own cell is not on the screen at %1,%2").arg(cell.x()).arg(cell.y())));
    // The teacher hangs up: no cell of the student stays.
    QVERIFY(action(kThreeSplitRoom, "hangUp"));
    QVERIFY2(m_session->hook().await(QStringLiteral("VideoLinkWheatWidget"), false, kStepMs, &error), qPrintable(error));
    grab(QStringLiteral("threesplit-6-hung-up"));
    m_reached = 4;
}

void TestClassroomDesktop::classEndShowsItsEnd(const QString &room, const QString &window, const QRect &pictureArea,
                                               const QString &stepPrefix)
{
    const int progress = records("liveProgress");
    QVERIFY(action(room, "endClass"));
    // The assessment offer comes over the class, which stays open.
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("ClassroomAssessmentWidget"), true, kStepMs, &error), qPrintable(error));
    grab(stepPrefix + QStringLiteral("-assessment"));
    QVERIFY2(m_session->hook().await(window, true, 1000, &error), "the classroom closed at the end of the class");
    // Reporting ends with the class: its last post went out.
    QTRY_VERIFY_WITH_TIMEOUT(records("liveProgress") > progress, kStepMs);
    m_progressAtEnd = records("liveProgress");
    // The student closes the offer: the class-over picture is where the lesson was.
    QVERIFY2(m_session->hook().click(QStringLiteral("ClassroomAssessmentWidget"), QStringLiteral("toolButtonClose"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("ClassroomAssessmentWidget"), false, kStepMs, &error), qPrintable(error));
    const QRect belowTheBars = pictureArea.adjusted(0, kBarHeight, 0, -kBarHeight);
    QVERIFY2(screenShows(stepPrefix + QStringLiteral("-class-over"), [&](const QImage &screen) {
        return showsPicture(screen, pictureArea, belowTheBars, QStringLiteral("pptVideoBackgroundClassOver.png"));
    }), "no class-over picture where the lesson was");
}

void TestClassroomDesktop::threeSplitClassEndShowsItsEnd()
{
    REQUIRE_REACHED(4);
    classEndShowsItsEnd(kThreeSplitRoom, QStringLiteral("ThreeSplitScreenWidget"), kCourseware,
                        QStringLiteral("threesplit-7"));
    if (QTest::currentTestFailed())
        return;
    m_reached = 5;
}

void TestClassroomDesktop::altF4Leaves(const QString &window, int leaveRequests, const QString &stepPrefix)
{
    // The class window has the keyboard, as after the student's click into it.
    QString error;
    QVERIFY2(m_desktop->click(QPoint(600, 450), &error), qPrintable(error));
    QVERIFY2(eventually([this] { return m_desktop->activeWindowTitle() == kClassroomTitles.first(); }, kStepMs),
             qPrintable(QStringLiteral("the active window is ") + m_desktop->activeWindowTitle()));
    grab(stepPrefix + QStringLiteral("-before-alt-f4"));
    QVERIFY2(m_desktop->key(QStringLiteral("alt+F4"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(window, false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(records("leaveLive"), leaveRequests, kStepMs);
    // Nothing of the class stays over the course page.
    QVERIFY2(screenShows(stepPrefix + QStringLiteral("-left"), [](const QImage &screen) {
        return share(screen, kCoursePageEmpty, [](const QColor &c) { return near(c, kCoursePageBackground, 6); }) > 0.95;
    }), "something stays over the course page");
    const QStringList shown = m_desktop->shownWindowTitles();
    for (const QString &title : kClassroomTitles)
        QVERIFY2(!shown.contains(title), qPrintable(title));
    // One leave request, and no more progress after the class's end.
    QCOMPARE(records("leaveLive"), leaveRequests);
    QCOMPARE(records("liveProgress"), m_progressAtEnd);
}

void TestClassroomDesktop::altF4LeavesTheThreeSplitClass()
{
    REQUIRE_REACHED(5);
    altF4Leaves(QStringLiteral("ThreeSplitScreenWidget"), 1, QStringLiteral("threesplit-8"));
    if (QTest::currentTestFailed())
        return;
    m_reached = 6;
}

void TestClassroomDesktop::wholeBodyLateJoinerSeesTheTeacher()
{
    REQUIRE_REACHED(6);
    enterClass(kWholeBodyRoom, kWholeBodyLesson, QStringLiteral("WholeBodyScreenWidget"));
    if (QTest::currentTestFailed())
        return;
    const QRect below = kWholeBodyVideo.adjusted(0, kBarHeight, 0, -kBarHeight);
    QVERIFY2(screenShows(QStringLiteral("wholebody-1-entered"),
                         [&](const QImage &screen) { return showsTestPicture(screen, kWholeBodyVideo, below); }),
             "the teacher's video is not in the whole-body class");
    m_reached = 7;
}

void TestClassroomDesktop::wholeBodyBarsShowWhenThePointerMoves()
{
    REQUIRE_REACHED(7);
    QString error;
    // In the middle of the picture the bars go; at its top they come.
    QVERIFY2(m_desktop->movePointer(QPoint(800, 500), &error), qPrintable(error));
    QVERIFY2(m_desktop->movePointer(QPoint(820, 520), &error), qPrintable(error));
    QVERIFY2(screenShows(QStringLiteral("wholebody-2-no-bars"),
                         [](const QImage &screen) { return showsTestPicture(screen, kWholeBodyVideo, kTitleBar.adjusted(0, 4, 0, 0)); }),
             "the bars do not go in the middle of the picture");
    QVERIFY2(m_desktop->movePointer(QPoint(800, 30), &error), qPrintable(error));
    QVERIFY2(m_desktop->movePointer(QPoint(810, 40), &error), qPrintable(error));
    QVERIFY2(screenShows(QStringLiteral("wholebody-3-bars"),
                         [](const QImage &screen) { return !showsTestPicture(screen, kWholeBodyVideo, kTitleBar.adjusted(0, 4, 0, 0)); }),
             "no title bar over the picture when the pointer is at its top");
    // The close button is on the screen where the bar shows it.
    const QRect close = locate(QStringLiteral("ThreeSplitScreenTitleWidget"), QStringLiteral("pushButtonClose"));
    QVERIFY(kTitleBar.contains(close.center()));
}

void TestClassroomDesktop::wholeBodyEnvelopeDuringAQuestionIsDrawn()
{
    REQUIRE_REACHED(7);
    envelopeOverAnOpenCard(kWholeBodyRoom, QStringLiteral("judge"), QStringLiteral("JudgeDialog"),
                           QStringLiteral("pushButtonCorrect"), QStringLiteral("wholebody-4"));
    if (QTest::currentTestFailed())
        return;
    const QRect middle = kWholeBodyVideo.adjusted(0, 200, 0, -200);
    QVERIFY2(screenShows(QStringLiteral("wholebody-5-after-card"),
                         [&](const QImage &screen) { return showsTestPicture(screen, kWholeBodyVideo, middle); }),
             "the teacher's video went with the card");
    m_reached = 8;
}

void TestClassroomDesktop::wholeBodyClassEndShowsItsEnd()
{
    REQUIRE_REACHED(8);
    classEndShowsItsEnd(kWholeBodyRoom, QStringLiteral("WholeBodyScreenWidget"), kWholeBodyVideo,
                        QStringLiteral("wholebody-6"));
    if (QTest::currentTestFailed())
        return;
    m_reached = 9;
}

void TestClassroomDesktop::altF4LeavesTheWholeBodyClass()
{
    REQUIRE_REACHED(9);
    altF4Leaves(QStringLiteral("WholeBodyScreenWidget"), 2, QStringLiteral("wholebody-7"));
}

QTEST_GUILESS_MAIN(TestClassroomDesktop)
#include "tst_classroomdesktop.moc"

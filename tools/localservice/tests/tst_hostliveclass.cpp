// A live class through the all-in-one frame, end to end: tamsohost (its test
// variant) against a local service of the test's own, on a virtual display.
// The second student opens the Agora three-split lesson from the course page,
// passes the device check and enters the frame's three-split classroom; the
// teacher's video is painted in its area; a question from the console reaches
// its card through the chat page, and the end of answering its pop-up; an
// invitation is accepted in the invitation dialog and hung up with the
// on-the-microphone pop-up; the class ends and the assessment form comes; the
// student leaves by the title bar's close button, the leave request and the
// quit data point in the records. Pictures of each step go to the test's
// output folder.

#include "clientsession.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

const QString kLesson = QStringLiteral("6101"); // three-split, Agora
const QString kRoom = QStringLiteral("8101");
const int kStudent = 1;                         // the lesson's student
const QString kClassroom = QStringLiteral("atrion::ThreeSplitScreenWidget");
const QString kTitleBar = QStringLiteral("atrion::ThreeSplitScreenTitleWidget");
constexpr int kStepMs = ClientSession::kStepMs;

} // namespace

#define REQUIRE_REACHED(step)                                                                                          \
    if (m_reached < (step))                                                                                            \
    QSKIP("an earlier step did not open this road")

class TestHostLiveClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void deviceCheckThenTheClassroom();
    void teacherVideoPaintedInItsArea();
    void questionReachesItsCard();
    void invitationAcceptedAndHungUp();
    void classEndsWithTheAssessment();
    void leavingIsRecorded();

private:
    bool action(const char *name, QJsonObject extra = QJsonObject());
    bool journalHas(const QString &what) const;
    QStringList dataPoints() const;
    void picture(const QString &name);
    QString outputDir() const { return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR)); }

    std::unique_ptr<ClientSession> m_session;
    VirtualDesktop m_screen;
    int m_reached = 0;
};

bool TestHostLiveClass::action(const char *name, QJsonObject extra)
{
    extra.insert(QStringLiteral("action"), QLatin1String(name));
    extra.insert(QStringLiteral("liveRoomId"), kRoom);
    const QJsonObject reply = QJsonDocument::fromJson(m_session->fixture().consoleAction(extra)).object();
    return reply.value(QStringLiteral("code")).toInt(-1) == 0;
}

bool TestHostLiveClass::journalHas(const QString &what) const
{
    return !m_session->fixture().service().classroom().journalOf(what).isEmpty();
}

QStringList TestHostLiveClass::dataPoints() const
{
    QStringList actions;
    for (const auto &row : m_session->fixture().service().records().rows(QStringLiteral("dataPoint")))
        actions << row.body.value(QStringLiteral("actionType")).toString();
    return actions;
}

void TestHostLiveClass::picture(const QString &name)
{
    m_screen.grab().save(outputDir() + QLatin1Char('/') + name, "PNG");
}

void TestHostLiveClass::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_session = std::make_unique<ClientSession>(localservice::LessonMaking::Skip, ClientSession::Program::FrameHost);
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
    QVERIFY2(m_screen.attach(&error), qPrintable(error));
    QVERIFY2(m_session->signIn(&error, kStudent), qPrintable(error));
}

void TestHostLiveClass::cleanupTestCase()
{
    m_session.reset();
}

void TestHostLiveClass::cleanup()
{
    m_session->showLogAfterAFailure();
}

void TestHostLiveClass::deviceCheckThenTheClassroom()
{
    QString error;
    QVERIFY2(m_session->openLiveClass(kLesson, &error), qPrintable(error));
    QCOMPARE(m_session->records(QStringLiteral("enterLive")), 1);
    picture(QStringLiteral("device-check.png"));
    QVERIFY2(m_session->hook().click(m_session->deviceCheckClass(), QStringLiteral("pushButtonEnterLive"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(kClassroom, true, kStepMs, &error), qPrintable(error));
    // In the class's rooms, and the chat page reading the class's commands.
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined")), kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("opened the chat")), kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(dataPoints().contains(QStringLiteral("join_live_room")), kStepMs);
    m_reached = 1;
}

void TestHostLiveClass::teacherVideoPaintedInItsArea()
{
    REQUIRE_REACHED(1);
    QVERIFY(action("startClass"));
    QVERIFY(action("publishVideo"));
    const QString file = outputDir() + QStringLiteral("/teacher-video.png");
    const auto painted = [&] {
        const QJsonObject answer = m_session->hook().grab(kClassroom, file);
        for (const QJsonValue &value : answer.value(QStringLiteral("videos")).toArray()) {
            const QJsonObject video = value.toObject();
            if (video.value(QStringLiteral("objectName")).toString() != QLatin1String("widgetTeacherVideo"))
                continue;
            const QRect area(video.value(QStringLiteral("x")).toInt(), video.value(QStringLiteral("y")).toInt(),
                             video.value(QStringLiteral("width")).toInt(), video.value(QStringLiteral("height")).toInt());
            return showsTestPicture(QImage(file), area);
        }
        return false;
    };
    QVERIFY2(eventually(painted, kStepMs), qPrintable(file));
    picture(QStringLiteral("classroom.png"));
    m_reached = 2;
}

void TestHostLiveClass::questionReachesItsCard()
{
    REQUIRE_REACHED(2);
    // The console's question travels the chat page's road to the frame.
    QVERIFY(action("question", {{QStringLiteral("kind"), QStringLiteral("judge")}}));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("JudgeDialog"), true, kStepMs, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(dataPoints().contains(QStringLiteral("answer")), kStepMs);
    picture(QStringLiteral("question.png"));
    // The teacher ends answering: the card goes, the right answer shows.
    QVERIFY(action("closeAnswering"));
    QVERIFY2(m_session->hook().await(QStringLiteral("StopAnswerDialog"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("JudgeDialog"), false, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().click(QStringLiteral("StopAnswerDialog"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
}

void TestHostLiveClass::invitationAcceptedAndHungUp()
{
    REQUIRE_REACHED(2);
    QVERIFY(action("inviteLinkMic"));
    QString error;
    // The frame's acceptance, sent to the inviting teacher.
    QVERIFY2(m_session->hook().await(QStringLiteral("InteractiveInvitedDialog"), true, kStepMs, &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().click(QStringLiteral("InteractiveInvitedDialog"), QStringLiteral("pushButtonDone"), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("accepted the link-mic")), kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->fixture().service().classroom().state(kRoom).linkMic == QLatin1String("onMic"),
                             kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(dataPoints().contains(QStringLiteral("lianmai_start")), kStepMs);
    picture(QStringLiteral("on-the-microphone.png"));
    // The student hangs up himself.
    QVERIFY2(m_session->hook().await(QStringLiteral("HangUpWidget"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().click(QStringLiteral("HangUpWidget"), QStringLiteral("pushButtonMultipleHangUp"), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("stopped publishing")), kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(dataPoints().contains(QStringLiteral("lianmai_end")), kStepMs);
}

void TestHostLiveClass::classEndsWithTheAssessment()
{
    REQUIRE_REACHED(2);
    QVERIFY(action("endClass"));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("ClassroomAssessmentWidget"), true, kStepMs, &error),
             qPrintable(error));
    picture(QStringLiteral("assessment.png"));
    m_reached = 3;
}

void TestHostLiveClass::leavingIsRecorded()
{
    REQUIRE_REACHED(1);
    QString error;
    QVERIFY2(m_session->hook().click(kTitleBar, QStringLiteral("pushButtonClose"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kClassroom, false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->records(QStringLiteral("leaveLive")), 1, kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(dataPoints().contains(QStringLiteral("quit_live_room")), kStepMs);
    picture(QStringLiteral("left.png"));
}

QTEST_GUILESS_MAIN(TestHostLiveClass)
#include "tst_hostliveclass.moc"

// One live class end to end on a virtual display: the client, laid out as
// installed by the run command's layout script and configured against a local
// service of the test's own, signs in with a demo account on the service's
// login page, opens the course page, enters a three-split live class on TRTC,
// shows the teacher's video in the teacher's cell, answers the teacher's
// question (the class stays in front on the bare display meanwhile, as the
// screen's picture shows; the answer reaches the service's records), accepts a link-mic
// invitation that the teacher then hangs up, and leaves once the class is over.
// Pages are driven through the browser engine's debugging protocol, native
// windows through the client's test hook; every wait is on the service's
// records, the relay's journal or a window showing.

#include "clientsession.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QString kRoom = QStringLiteral("8001"); // the three-split lesson on TRTC
const QString kLessonId = QStringLiteral("6001");
constexpr int kStepMs = ClientSession::kStepMs;

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void signInOpensTheCoursePage();
    void enteringTheLiveClassOpensTheClassroom();
    void teacherVideoShowsInTheTeachersCell();
    void answerReachesTheServiceRecords();
    void redEnvelopeRainDrawnAndRecorded();
    void linkMicInvitationAcceptedThenHungUp();
    void classEndsAndTheStudentLeaves();

private:
    bool action(const char *name, QJsonObject extra = QJsonObject());
    int records(const char *kind) { return m_session->records(QLatin1String(kind)); }
    bool journalHas(const char *what, const QString &vendor = QString())
    {
        return m_session->fixture().journalHas(QLatin1String(what), kRoom, vendor);
    }
    // Skips a step whose road an earlier step did not open.
    bool reached(int step) const { return m_reached >= step; }
    QString outputDir() const;

    std::unique_ptr<ClientSession> m_session;
    QRect m_teacherCell;
    int m_reached = 0;
};

QString TestEndToEnd::outputDir() const
{
    return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR));
}

bool TestEndToEnd::action(const char *name, QJsonObject extra)
{
    extra.insert(QStringLiteral("action"), QLatin1String(name));
    extra.insert(QStringLiteral("liveRoomId"), kRoom);
    const QJsonObject reply = QJsonDocument::fromJson(m_session->fixture().consoleAction(extra)).object();
    return reply.value(QStringLiteral("code")).toInt(-1) == 0;
}

void TestEndToEnd::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_session = std::make_unique<ClientSession>();
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
}

void TestEndToEnd::cleanupTestCase()
{
    m_session.reset();
}

void TestEndToEnd::cleanup()
{
    m_session->showLogAfterAFailure();
}

void TestEndToEnd::signInOpensTheCoursePage()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    QCOMPARE(records("login"), 1);
    m_reached = 1;
}

void TestEndToEnd::enteringTheLiveClassOpensTheClassroom()
{
    if (!reached(1))
        QSKIP("the sign-in did not reach the course page");
    QString error;
    QVERIFY2(m_session->enterLiveClass(kLessonId, QStringLiteral("ThreeSplitScreenWidget"), &error), qPrintable(error));
    QCOMPARE(records("enterLive"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("joined", QStringLiteral("trtc")), kStepMs);
    // Page commands posted before the chat page's first read are not replayed to it.
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("opened the chat"), kStepMs);
    m_reached = 2;
}

void TestEndToEnd::teacherVideoShowsInTheTeachersCell()
{
    if (!reached(2))
        QSKIP("the student is not in the classroom");
    QVERIFY(action("startClass"));
    QVERIFY(action("publishVideo"));

    const QString file = outputDir() + QStringLiteral("/teacher-video.png");
    QRect teacherCell;
    const auto painted = [&] {
        const QJsonObject answer = m_session->hook().grab(QStringLiteral("ThreeSplitScreenWidget"), file);
        for (const QJsonValue &value : answer.value(QStringLiteral("videos")).toArray()) {
            const QJsonObject video = value.toObject();
            if (video.value(QStringLiteral("objectName")).toString() != QLatin1String("widgetTeacherVideo"))
                continue;
            teacherCell = QRect(video.value(QStringLiteral("x")).toInt(), video.value(QStringLiteral("y")).toInt(),
                                video.value(QStringLiteral("width")).toInt(), video.value(QStringLiteral("height")).toInt());
            return showsTestPicture(QImage(file), teacherCell);
        }
        return false;
    };
    QVERIFY2(eventually(painted, kStepMs), qPrintable(file));
    m_teacherCell = teacherCell;
    m_reached = 3;
}

void TestEndToEnd::answerReachesTheServiceRecords()
{
    if (!reached(3))
        QSKIP("the class did not begin");
    QVERIFY(action("question", {{QStringLiteral("kind"), QStringLiteral("single")}}));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("ChoiceQuestionDialog"), true, kStepMs, &error), qPrintable(error));
    // On the bare display too the class stays in front with the teacher's video:
    // the course page does not come over it for the question.
    VirtualDesktop screen;
    QVERIFY2(screen.attach(&error), qPrintable(error));
    QImage shown;
    const bool stays = eventually([&] {
        shown = screen.grab();
        return showsTestPicture(shown, m_teacherCell, m_teacherCell.adjusted(0, 60, 0, 0));
    }, kStepMs);
    shown.save(outputDir() + QStringLiteral("/question-card.png"), "PNG");
    QVERIFY2(stays, "the teacher's video is not on the screen while the card is open");
    QVERIFY2(m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButton_2"), &error), qPrintable(error));
    // The submit button is usable once the choice went through.
    QVERIFY(eventually([this] {
        return m_session->hook().click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButtonSubmit"));
    }, kStepMs));

    QTRY_COMPARE_WITH_TIMEOUT(records("answer"), 1, kStepMs);
    const QJsonObject answer = m_session->fixture().service().records().rows(QStringLiteral("answer")).first().body;
    // B, the right choice, in the answer's selection code.
    QCOMPARE(answer.value(QStringLiteral("select")).toString(), QStringLiteral("2"));
    QVERIFY(answer.value(QStringLiteral("right")).toBool());
    m_reached = 4;
}

void TestEndToEnd::redEnvelopeRainDrawnAndRecorded()
{
    if (!reached(3))
        QSKIP("the class did not begin");
    // The rain travels the chat page's road; the page hands its batch on as a red envelope.
    QVERIFY(action("redEnvelopeRain"));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("RedEnvelopeWidget"), true, kStepMs, &error), qPrintable(error));
    QVERIFY(eventually([this] {
        return m_session->hook().request(QStringLiteral("press"), {{QStringLiteral("class"), QStringLiteral("RedEnvelopeWidget")},
                                                        {QStringLiteral("rect"), QStringLiteral("openButtonRect")}})
            .value(QStringLiteral("ok")).toBool();
    }, kStepMs));
    QTRY_COMPARE_WITH_TIMEOUT(records("redEnvelopeDraw"), 1, kStepMs);
    const QString batch = m_session->fixture().service().records().rows(QStringLiteral("redEnvelopeDraw")).first().body
                              .value(QStringLiteral("batchRedPacketId")).toString();
    QCOMPARE(batch, m_session->fixture().service().classroom().state(kRoom).redEnvelopeId);
}

void TestEndToEnd::linkMicInvitationAcceptedThenHungUp()
{
    if (!reached(3))
        QSKIP("the class did not begin");
    QVERIFY(action("inviteLinkMic"));
    QString error;
    QVERIFY2(m_session->hook().await(QStringLiteral("InteractiveInvitedDialog"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().click(QStringLiteral("InteractiveInvitedDialog"), QStringLiteral("pushButtonDone"), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("accepted the link-mic"), kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->fixture().service().classroom().state(kRoom).linkMic == QLatin1String("onMic"), kStepMs);

    QVERIFY(action("hangUp"));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("stopped publishing"), kStepMs);
}

void TestEndToEnd::classEndsAndTheStudentLeaves()
{
    if (!reached(2))
        QSKIP("the student is not in the classroom");
    QVERIFY(action("endClass"));
    QCOMPARE(m_session->fixture().service().classroom().state(kRoom).phase, localservice::ClassState::Phase::Over);
    QString error;
    QVERIFY2(m_session->hook().click(QStringLiteral("ThreeSplitScreenTitleWidget"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("ThreeSplitScreenWidget"), false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(records("leaveLive"), 1, kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("left the room", QStringLiteral("trtc")), kStepMs);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"

// One live class end to end on a virtual display: the client, laid out as
// installed by the run command's layout script and configured against a local
// service of the test's own, signs in with a demo account on the service's
// login page, opens the course page, enters a three-split live class on TRTC,
// shows the teacher's video in the teacher's cell, answers the teacher's
// question (the answer reaches the service's records), accepts a link-mic
// invitation that the teacher then hangs up, and leaves once the class is over.
// Pages are driven through the browser engine's debugging protocol, native
// windows through the client's test hook; every wait is on the service's
// records, the relay's journal or a window showing.

#include "clientconfig.h"
#include "clienthookdriver.h"
#include "devtoolspage.h"
#include "keptlogs.h"
#include "servicefixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

const QString kRoom = QStringLiteral("8001"); // the three-split lesson on TRTC
const QString kLessonId = QStringLiteral("6001");
constexpr int kStartMs = 90000;
constexpr int kStepMs = 30000;

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString jsText(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The simulated video's gradient (top left to bottom right), sampled over the
// area away from its middle label; the classroom's watermark writes over a few samples.
bool showsTestPicture(const QImage &picture, const QRect &area)
{
    if (area.width() < 20 || area.height() < 20 || !picture.rect().contains(area))
        return false;
    const QColor from(40, 90, 160);
    const QColor to(20, 160, 120);
    int samples = 0;
    int matching = 0;
    for (int i = 1; i <= 7; ++i) {
        for (int j = 1; j <= 7; ++j) {
            if (i == 4 && j == 4)
                continue;
            const QPoint point(area.left() + area.width() * i / 8, area.top() + area.height() * j / 8);
            const qreal dx = area.width(), dy = area.height();
            const qreal t = ((point.x() - area.left()) * dx + (point.y() - area.top()) * dy) / (dx * dx + dy * dy);
            const QColor seen = picture.pixelColor(point);
            const auto near = [t](int seenValue, int a, int b) { return qAbs(seenValue - (a + (b - a) * t)) <= 24; };
            ++samples;
            if (near(seen.red(), from.red(), to.red()) && near(seen.green(), from.green(), to.green())
                && near(seen.blue(), from.blue(), to.blue()))
                ++matching;
        }
    }
    return matching * 10 >= samples * 6;
}

// For a condition that takes a while to look at: the time counts it too.
template <class Condition>
bool eventually(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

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
    int records(const char *kind) { return m_fixture->service().records().count(QLatin1String(kind)); }
    bool journalHas(const char *what, const QString &vendor = QString())
    {
        return m_fixture->journalHas(QLatin1String(what), kRoom, vendor);
    }
    // Skips a step whose road an earlier step did not open.
    bool reached(int step) const { return m_reached >= step; }
    QString outputDir() const;
    QString clientLogTail() const;

    std::unique_ptr<ServiceFixture> m_fixture;
    QTemporaryDir m_dir;
    QString m_versionDir;
    QString m_hookPath;
    quint16 m_debugPort = 0;
    QProcess m_client;
    ClientHookDriver m_hook;
    std::unique_ptr<DevToolsPage> m_page;
    int m_reached = 0;
    bool m_logShown = false;
};

QString TestEndToEnd::outputDir() const
{
    const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
    return keep.isEmpty() ? QStringLiteral(TEST_OUTPUT_DIR) : QFile::decodeName(keep);
}

QString TestEndToEnd::clientLogTail() const
{
    QString text = QString::fromLocal8Bit(const_cast<QProcess &>(m_client).readAll()).right(3000);
    const QFileInfoList logs = QDir(m_versionDir + QStringLiteral("/log")).entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &log : logs) {
        QFile file(log.filePath());
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("\n--- ") + log.fileName() + QLatin1Char('\n') + QString::fromUtf8(file.readAll().right(4000));
    }
    return text;
}

bool TestEndToEnd::action(const char *name, QJsonObject extra)
{
    extra.insert(QStringLiteral("action"), QLatin1String(name));
    extra.insert(QStringLiteral("liveRoomId"), kRoom);
    const QJsonObject reply = QJsonDocument::fromJson(m_fixture->consoleAction(extra)).object();
    return reply.value(QStringLiteral("code")).toInt(-1) == 0;
}

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = std::make_unique<ServiceFixture>();
    QString error;
    QVERIFY2(m_fixture->start(&error), qPrintable(error));

    // The installed product, laid out by the script the run command's tree comes from
    // (with the test variants of the programs, whose hook the test drives), under a
    // version of its own so no other client's single-instance key meets it.
    const QString tree = m_dir.filePath(QStringLiteral("tree"));
    const QString version = QStringLiteral("9.9.") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QProcess layout;
    layout.setProcessChannelMode(QProcess::MergedChannels);
    layout.start(QStringLiteral(CMAKE_COMMAND_PATH),
                 {QStringLiteral("-DBIN_DIR=" BIN_DIR), QStringLiteral("-DOUT_DIR=") + tree,
                  QStringLiteral("-DVERSION=") + version, QStringLiteral("-DCONFIG_DIR=" CLIENT_CONFIG_DIR),
                  QStringLiteral("-DVARIANT=test"), QStringLiteral("-P"), QStringLiteral(INSTALL_TREE_SCRIPT)});
    QVERIFY(layout.waitForFinished(120000));
    QVERIFY2(layout.exitCode() == 0, layout.readAll().constData());
    m_versionDir = tree + QLatin1Char('/') + version;

    // Configured as the run command configures it.
    const localservice::LocalService &service = m_fixture->service();
    const localservice::ClientConfigTarget target{service.baseUrl(), service.relayUrl(), QString::fromLatin1(service.key()),
                                                  service.secrets().appKey(), service.secrets().appSecret()};
    QVERIFY2(localservice::ClientConfig::write(QStringLiteral(CLIENT_CONFIG_DIR "/configure.json"),
                                               m_versionDir + QStringLiteral("/config/configure.json"), target, &error),
             qPrintable(error));

    QVERIFY(QDir().mkpath(outputDir()));
    m_hookPath = m_dir.filePath(QStringLiteral("hook"));
    m_debugPort = freePort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAMSO_APP_DIR"));
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = m_dir.filePath(QString::fromLatin1(name).toLower());
        QVERIFY(QDir().mkpath(folder));
        environment.insert(QLatin1String(name), folder);
    }
    environment.insert(QStringLiteral("TAMSO_TEST_HOOK"), m_hookPath);
    // The question cards are modal: the test answers them through the hook, as a student would.
    environment.remove(QStringLiteral("TAMSO_TEST_MODALBOX_LOG"));
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("127.0.0.1:%1").arg(m_debugPort));
    m_client.setProcessEnvironment(environment);
    m_client.setProcessChannelMode(QProcess::MergedChannels);
    m_client.setWorkingDirectory(m_versionDir);
    m_client.start(m_versionDir + QStringLiteral("/Tamsodesk"), QStringList());
    QVERIFY(m_client.waitForStarted(20000));
    QTRY_VERIFY2_WITH_TIMEOUT(m_hook.connectTo(m_hookPath) || m_client.state() == QProcess::NotRunning,
                              "the client's test hook", kStartMs);
    QVERIFY2(m_client.state() == QProcess::Running, qPrintable(clientLogTail()));
    m_page = std::make_unique<DevToolsPage>(m_debugPort);
}

void TestEndToEnd::cleanupTestCase()
{
    if (m_client.state() == QProcess::Running) {
        m_hook.request(QStringLiteral("quit"), {}, 5000);
        if (!m_client.waitForFinished(15000)) {
            m_client.kill();
            m_client.waitForFinished(5000);
        }
    }
    m_page.reset();
    m_fixture.reset();
    // The client's own logs, for the suite's secret scan.
    KeptLogs::keep(m_dir.path());
}

void TestEndToEnd::cleanup()
{
    // What the client wrote tells where the road stopped.
    if (QTest::currentTestFailed() && !m_logShown) {
        m_logShown = true;
        qWarning().noquote() << "the client's output and log:\n" << clientLogTail();
    }
}

void TestEndToEnd::signInOpensTheCoursePage()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->findPage(QStringLiteral("/page/login.html")).isEmpty(), kStartMs);
    QString error;
    QVERIFY2(m_page->attach(QStringLiteral("/page/login.html"), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->evaluate(QStringLiteral("document.body.dataset.ready === 'true'"), &error).toBool(),
                             kStepMs);

    const localservice::DemoStudent &student = m_fixture->service().data().students().first();
    const QString password = m_fixture->service().secrets().password(student.mobile);
    const QJsonValue submitted = m_page->evaluate(
        QStringLiteral("(function () { var mobile = document.getElementById('mobile');"
                       " mobile.value = %1; if (mobile.value !== %1) return false;"
                       " document.getElementById('password').value = %2;"
                       " document.getElementById('submit').click(); return true; })()")
            .arg(jsText(student.mobile), jsText(password)),
        &error);
    QVERIFY2(submitted.toBool(), qPrintable(error));

    QTRY_COMPARE_WITH_TIMEOUT(records("login"), 1, kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->findPage(QStringLiteral("/page/course.html")).isEmpty(), kStepMs);
    m_reached = 1;
}

void TestEndToEnd::enteringTheLiveClassOpensTheClassroom()
{
    if (!reached(1))
        QSKIP("the sign-in did not reach the course page");
    QString error;
    QVERIFY2(m_page->attach(QStringLiteral("/page/course.html"), &error), qPrintable(error));
    const QString button = QStringLiteral("document.querySelector('button[data-lesson-id=\"%1\"]')").arg(kLessonId);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->evaluate(QStringLiteral("!!") + button, &error).toBool(), kStepMs);
    QVERIFY2(m_page->evaluate(button + QStringLiteral(".click(), true"), &error).toBool(), qPrintable(error));

    QTRY_COMPARE_WITH_TIMEOUT(records("enterLive"), 1, kStepMs);
    QVERIFY2(m_hook.await(QStringLiteral("DeviceDetectionWidget"), true, kStepMs, &error), qPrintable(error));
    // The device check's own controls come later; its enter button takes the student in.
    QVERIFY2(m_hook.click(QStringLiteral("DeviceDetectionWidget"), QStringLiteral("pushButtonEnterLive"), &error),
             qPrintable(error));
    QVERIFY2(m_hook.await(QStringLiteral("ThreeSplitScreenWidget"), true, kStepMs, &error), qPrintable(error));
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
        const QJsonObject answer = m_hook.request(QStringLiteral("grab"), {{QStringLiteral("class"), QStringLiteral("ThreeSplitScreenWidget")}});
        const QByteArray png = QByteArray::fromBase64(answer.value(QStringLiteral("png")).toString().toLatin1());
        QFile picture(file);
        if (png.isEmpty() || !picture.open(QIODevice::WriteOnly | QIODevice::Truncate) || picture.write(png) != png.size())
            return false;
        picture.close();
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
    m_reached = 3;
}

void TestEndToEnd::answerReachesTheServiceRecords()
{
    if (!reached(3))
        QSKIP("the class did not begin");
    QVERIFY(action("question", {{QStringLiteral("kind"), QStringLiteral("single")}}));
    QString error;
    QVERIFY2(m_hook.await(QStringLiteral("ChoiceQuestionDialog"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_hook.click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButton_2"), &error), qPrintable(error));
    // The submit button is usable once the choice went through.
    QVERIFY(eventually([this] {
        return m_hook.click(QStringLiteral("ChoiceQuestionDialog"), QStringLiteral("pushButtonSubmit"));
    }, kStepMs));

    QTRY_COMPARE_WITH_TIMEOUT(records("answer"), 1, kStepMs);
    const QJsonObject answer = m_fixture->service().records().rows(QStringLiteral("answer")).first().body;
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
    QVERIFY2(m_hook.await(QStringLiteral("RedEnvelopeWidget"), true, kStepMs, &error), qPrintable(error));
    QVERIFY(eventually([this] {
        return m_hook.request(QStringLiteral("press"), {{QStringLiteral("class"), QStringLiteral("RedEnvelopeWidget")},
                                                        {QStringLiteral("rect"), QStringLiteral("openButtonRect")}})
            .value(QStringLiteral("ok")).toBool();
    }, kStepMs));
    QTRY_COMPARE_WITH_TIMEOUT(records("redEnvelopeDraw"), 1, kStepMs);
    const QString batch = m_fixture->service().records().rows(QStringLiteral("redEnvelopeDraw")).first().body
                              .value(QStringLiteral("batchRedPacketId")).toString();
    QCOMPARE(batch, m_fixture->service().classroom().state(kRoom).redEnvelopeId);
}

void TestEndToEnd::linkMicInvitationAcceptedThenHungUp()
{
    if (!reached(3))
        QSKIP("the class did not begin");
    QVERIFY(action("inviteLinkMic"));
    QString error;
    QVERIFY2(m_hook.await(QStringLiteral("InteractiveInvitedDialog"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_hook.click(QStringLiteral("InteractiveInvitedDialog"), QStringLiteral("pushButtonDone"), &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("accepted the link-mic"), kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_fixture->service().classroom().state(kRoom).linkMic == QLatin1String("onMic"), kStepMs);

    QVERIFY(action("hangUp"));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("stopped publishing"), kStepMs);
}

void TestEndToEnd::classEndsAndTheStudentLeaves()
{
    if (!reached(2))
        QSKIP("the student is not in the classroom");
    QVERIFY(action("endClass"));
    QCOMPARE(m_fixture->service().classroom().state(kRoom).phase, localservice::ClassState::Phase::Over);
    QString error;
    QVERIFY2(m_hook.click(QStringLiteral("ThreeSplitScreenTitleWidget"), QStringLiteral("pushButtonClose"), &error),
             qPrintable(error));
    QVERIFY2(m_hook.await(QStringLiteral("ThreeSplitScreenWidget"), false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(records("leaveLive"), 1, kStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas("left the room", QStringLiteral("trtc")), kStepMs);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"

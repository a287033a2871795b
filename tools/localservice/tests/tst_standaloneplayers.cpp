// The standalone players end to end: tamsohost's test variant in each player
// mode against a local service of the test's own, on a virtual display. The
// student signs in on the service's login page; the host opens the lesson of
// the service's page API in its window. The recorded-lesson window plays the
// marked recording from its stored progress and posts its watched ranges; the
// second-screen live window plays the live room's first line beside its chat
// page, signs the student in and posts the live progress (the report period
// shortened). In each a frame painted by the player moves, a screenshot is
// bound to the lesson, and the close ends the host after the quit data point.
// A picture of each window is kept in the test's output folder.

#include "clientsession.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QtTest>

namespace {

const QString kMarkedRecording = QStringLiteral("6105"); // second screen, recorded, marked, progress 3 s
const QString kLiveRoom = QStringLiteral("6106");        // second screen, live, three lines
constexpr int kStepMs = ClientSession::kStepMs;
// The players' report period in the test variant.
constexpr int kReportMs = 2000;

} // namespace

class TestStandalonePlayers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void recordedLessonWindow();
    void liveWindow();

private:
    // Starts the host in the mode on the lesson and signs in; true once the window shows.
    bool open(const QStringList &arguments, const QString &windowClass, QString *error);
    QRect locate(const QString &className);
    // The video area of the window: below its title and the lesson's name, within the video column.
    QRect videoArea(const QString &className, int columnShare);
    bool videoMoves(const QRect &video, const QString &picture);
    // Empty once the window's mark button bound a picture of that play type, else what went wrong.
    QString screenshotBound(const QString &windowClass, const QString &playType);
    bool closeEndsTheHost(const QString &windowClass);
    QStringList dataPoints() const;
    QString outputDir() const { return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR)); }

    std::unique_ptr<ClientSession> m_session;
    VirtualDesktop m_screen;
};

void TestStandalonePlayers::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
}

void TestStandalonePlayers::cleanup()
{
    if (m_session)
        m_session->showLogAfterAFailure();
    m_session.reset();
}

bool TestStandalonePlayers::open(const QStringList &arguments, const QString &windowClass, QString *error)
{
    m_session = std::make_unique<ClientSession>(localservice::LessonMaking::Make, ClientSession::Program::FrameHost);
    m_session->setArguments(arguments);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TAMSO_TEST_PLAYER_REPORT_MS"), QString::number(kReportMs));
    if (!m_session->start(error, environment))
        return false;
    if (!m_session->fixture().service().media().waitUntilReady(ClientSession::kStartMs)) {
        *error = QStringLiteral("the service made no clip");
        return false;
    }
    if (!m_screen.attach(error))
        return false;
    // No course page: the host opens the player once the student signed in.
    return m_session->signIn(error, 1, false) && m_session->hook().await(windowClass, true, kStepMs, error);
}

QRect TestStandalonePlayers::locate(const QString &className)
{
    const QJsonObject place = m_session->hook().request(QStringLiteral("locate"), {{QStringLiteral("class"), className}});
    return QRect(place.value(QStringLiteral("x")).toInt(), place.value(QStringLiteral("y")).toInt(),
                 place.value(QStringLiteral("width")).toInt(), place.value(QStringLiteral("height")).toInt());
}

QRect TestStandalonePlayers::videoArea(const QString &className, int columnShare)
{
    const QRect window = locate(className);
    const int video = window.width() * columnShare / 4;
    return QRect(window.left() + video / 8, window.top() + 80, video * 3 / 4, window.height() - 200);
}

bool TestStandalonePlayers::videoMoves(const QRect &video, const QString &picture)
{
    if (video.isEmpty())
        return false;
    const QImage first = m_screen.grab();
    QImage later;
    const bool moved = eventually([&] {
        later = m_screen.grab();
        return ClientSession::changedShare(first, later, video) > 0.2;
    }, kStepMs);
    later.save(outputDir() + QLatin1Char('/') + picture, "PNG");
    return moved;
}

QString TestStandalonePlayers::screenshotBound(const QString &windowClass, const QString &playType)
{
    QString error;
    const int before = m_session->records(QStringLiteral("screenshot"));
    if (!m_session->hook().click(windowClass, QStringLiteral("ScreenShotBtn"), &error))
        return error;
    if (!eventually([&] { return m_session->records(QStringLiteral("screenshot")) > before; }, kStepMs))
        return QStringLiteral("no binding recorded");
    const QJsonObject body = m_session->fixture().service().records().rows(QStringLiteral("screenshot")).last().body;
    if (body.value(QStringLiteral("playType")).toString() != playType || body.value(QStringLiteral("shotTime")).toDouble() <= 0)
        return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return QString();
}

bool TestStandalonePlayers::closeEndsTheHost(const QString &windowClass)
{
    QString error;
    return m_session->hook().click(windowClass, QStringLiteral("btn_close"), &error) && m_session->waitForExit(kStepMs);
}

QStringList TestStandalonePlayers::dataPoints() const
{
    QStringList actions;
    for (const auto &row : m_session->fixture().service().records().rows(QStringLiteral("dataPoint")))
        actions << row.body.value(QStringLiteral("actionType")).toString();
    return actions;
}

void TestStandalonePlayers::recordedLessonWindow()
{
    QString error;
    QVERIFY2(open({QStringLiteral("--rewindo"), kMarkedRecording}, QStringLiteral("Rewindo"), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(), QStringList{QStringLiteral("join_live_room")}, kStepMs);
    QVERIFY2(videoMoves(videoArea(QStringLiteral("Rewindo"), 4), QStringLiteral("rewindo.png")),
             "no frame of the recording moves in the window");
    const QString shot = screenshotBound(QStringLiteral("Rewindo"), QStringLiteral("VIDEO"));
    QVERIFY2(shot.isEmpty(), qPrintable(shot));
    // Watched ranges on the report period, each with the report token the service gave.
    QVERIFY(eventually([&] { return m_session->records(QStringLiteral("playbackRange")) >= 2; }, kStepMs));
    QCOMPARE(m_session->records(QStringLiteral("reportToken")), 1);
    const auto ranges = m_session->fixture().service().records().rows(QStringLiteral("playbackRange"));
    // The first range starts at the stored progress.
    QCOMPARE(ranges.first().body.value(QStringLiteral("playRangeStart")).toInt(), 3);
    QCOMPARE(ranges.first().body.value(QStringLiteral("lessonId")).toVariant().toString(), kMarkedRecording);

    QVERIFY2(closeEndsTheHost(QStringLiteral("Rewindo")), "the host did not end with the window");
    QCOMPARE(dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
}

void TestStandalonePlayers::liveWindow()
{
    QString error;
    QVERIFY2(open({QStringLiteral("--dualpane"), kLiveRoom}, QStringLiteral("Dualpane"), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(), QStringList{QStringLiteral("join_live_room")}, kStepMs);
    QCOMPARE(m_session->records(QStringLiteral("signIn")), 1);
    // The video column is three quarters of the window; the chat page the rest.
    QVERIFY2(videoMoves(videoArea(QStringLiteral("Dualpane"), 3), QStringLiteral("dualpane.png")),
             "no frame of the live line moves in the window");
    QVERIFY(eventually([&] { return m_session->records(QStringLiteral("liveProgress")) >= 2; }, kStepMs));
    // Some seconds into the stream: the picture's moment is the stream's time then.
    const QString shot = screenshotBound(QStringLiteral("Dualpane"), QStringLiteral("LIVE"));
    QVERIFY2(shot.isEmpty(), qPrintable(shot));
    const auto posts = m_session->fixture().service().records().rows(QStringLiteral("liveProgress"));
    QCOMPARE(posts.first().body.value(QStringLiteral("lessonId")).toVariant().toString(), kLiveRoom);
    QVERIFY(!posts.first().body.value(QStringLiteral("reportToken")).toString().isEmpty());

    const int before = m_session->records(QStringLiteral("liveProgress"));
    QVERIFY2(closeEndsTheHost(QStringLiteral("Dualpane")), "the host did not end with the window");
    // The close posts the last progress and leaves once.
    QVERIFY(m_session->records(QStringLiteral("liveProgress")) > before);
    QCOMPARE(dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
}

QTEST_MAIN(TestStandalonePlayers)
#include "tst_standaloneplayers.moc"

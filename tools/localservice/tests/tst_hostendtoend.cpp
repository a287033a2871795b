// The all-in-one frame end to end: tamsohost (its test variant) against a
// local service of the test's own, on a virtual display. The student signs in
// on the service's login page; a live lesson from the course page makes the
// service record the entry and shows the frame's device check; a recorded
// lesson plays the service's clip in the frame's playback window, and its
// close posts the quit data point. Pictures of each step are kept in the
// test's output folder.

#include "clientsession.h"
#include "virtualdesktop.h"

#include <QDir>
#include <QImage>
#include <QtTest>

namespace {

const QString kLiveLesson = QStringLiteral("6001");     // three-split, live
const QString kRecordedLesson = QStringLiteral("6003"); // three-split, recorded
const QString kDeviceCheck = QStringLiteral("atrion::DeviceDetectionWidget");
const QString kPlayback = QStringLiteral("atrion::ThreeSplitScreenPlaybackWidget");
constexpr int kStepMs = ClientSession::kStepMs;


} // namespace

#define REQUIRE_REACHED(step)                                                                                          \
    if (m_reached < (step))                                                                                            \
    QSKIP("an earlier step did not open this road")

class TestHostEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void signIn();
    void liveLessonShowsTheDeviceCheck();
    void recordedLessonPlaysTheClip();
    void closingPostsTheQuit();

private:
    QStringList dataPoints() const;
    bool openLesson(const QString &lessonId);
    QRect locate(const QString &className);
    QString outputDir() const { return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR)); }

    std::unique_ptr<ClientSession> m_session;
    VirtualDesktop m_screen;
    int m_reached = 0;
};

QStringList TestHostEndToEnd::dataPoints() const
{
    QStringList actions;
    for (const auto &row : m_session->fixture().service().records().rows(QStringLiteral("dataPoint")))
        actions << row.body.value(QStringLiteral("actionType")).toString();
    return actions;
}

bool TestHostEndToEnd::openLesson(const QString &lessonId)
{
    QString error;
    if (!m_session->page().attach(QStringLiteral("/page/course.html"), &error))
        return false;
    const QString button = QStringLiteral("document.querySelector('button[data-lesson-id=\"%1\"]')").arg(lessonId);
    return eventually([&] { return m_session->page().evaluate(QStringLiteral("!!") + button, &error).toBool(); }, kStepMs)
           && m_session->page().evaluate(button + QStringLiteral(".click(), true"), &error).toBool();
}

QRect TestHostEndToEnd::locate(const QString &className)
{
    const QJsonObject place = m_session->hook().request(QStringLiteral("locate"), {{QStringLiteral("class"), className}});
    return QRect(place.value(QStringLiteral("x")).toInt(), place.value(QStringLiteral("y")).toInt(),
                 place.value(QStringLiteral("width")).toInt(), place.value(QStringLiteral("height")).toInt());
}

void TestHostEndToEnd::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    m_session = std::make_unique<ClientSession>(localservice::LessonMaking::Make, ClientSession::Program::FrameHost);
    QString error;
    QVERIFY2(m_session->start(&error), qPrintable(error));
    QVERIFY2(m_session->fixture().service().media().waitUntilReady(ClientSession::kStartMs), "the service made no clip");
    QVERIFY2(m_screen.attach(&error), qPrintable(error));
}

void TestHostEndToEnd::cleanupTestCase()
{
    m_session.reset();
}

void TestHostEndToEnd::cleanup()
{
    m_session->showLogAfterAFailure();
}

void TestHostEndToEnd::signIn()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    m_screen.grab().save(outputDir() + QStringLiteral("/course-page.png"), "PNG");
    m_reached = 1;
}

void TestHostEndToEnd::liveLessonShowsTheDeviceCheck()
{
    REQUIRE_REACHED(1);
    // The course page's command reached the controller: the service recorded the entry.
    QString error;
    QVERIFY2(m_session->openLiveClass(kLiveLesson, &error), qPrintable(error));
    QCOMPARE(m_session->records(QStringLiteral("enterLive")), 1);
    m_screen.grab().save(outputDir() + QStringLiteral("/device-check.png"), "PNG");
    QVERIFY2(m_session->hook().click(kDeviceCheck, QStringLiteral("pushButtonClose"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kDeviceCheck, false, kStepMs, &error), qPrintable(error));
    m_reached = 2;
}

void TestHostEndToEnd::recordedLessonPlaysTheClip()
{
    REQUIRE_REACHED(2);
    QVERIFY(openLesson(kRecordedLesson));
    QString error;
    // The window shows once the video has loaded; the loading animation goes.
    QVERIFY2(m_session->hook().await(kPlayback, true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("LoginProgressDialog"), false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(), QStringList{QStringLiteral("join_live_room")}, kStepMs);

    // The clip moves in the window's video area.
    const QRect window = locate(kPlayback);
    QVERIFY(!window.isEmpty());
    const QRect video = window.adjusted(window.width() / 8, window.height() / 4, -window.width() / 8, -window.height() / 8);
    const QImage first = m_screen.grab();
    QImage later;
    QVERIFY(eventually([&] {
        later = m_screen.grab();
        return ClientSession::changedShare(first, later, video) > 0.2;
    }, kStepMs));
    later.save(outputDir() + QStringLiteral("/playback.png"), "PNG");
    m_reached = 3;
}

void TestHostEndToEnd::closingPostsTheQuit()
{
    REQUIRE_REACHED(3);
    QString error;
    QVERIFY2(m_session->hook().click(kPlayback, QStringLiteral("pushButtonClose"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kPlayback, false, kStepMs, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(dataPoints(),
                              (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}), kStepMs);
    m_screen.grab().save(outputDir() + QStringLiteral("/closed.png"), "PNG");
}

QTEST_MAIN(TestHostEndToEnd)
#include "tst_hostendtoend.moc"

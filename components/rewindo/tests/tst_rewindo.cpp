// The standalone recorded-lesson window against a local stand-in of the
// service, with a player of its own on a local clip (in the download folder
// and served over http): a lesson's text as a table (not JSON, a downloaded
// copy's ids, a network lesson's, the stored progress), a lesson while a
// video is open, the bar's band, the title bar's commands under the control
// lock, Esc, the close road in its order, the restart after the end, the
// screenshot's binding body, another window's upload, and the poster's
// thread ending with the window.

#include "standalonetest.h"

#include "customslider.h"
#include "frametitle.h"
#include "httputil.h"
#include "logcapture.h"
#include "pacelog.h"
#include "playercontrolui.h"
#include "rewindo.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "vlcplayer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int kClipSeconds = 180;

QString lesson(const QJsonObject &extra = QJsonObject())
{
    QJsonObject object{{QStringLiteral("lessonId"), 6009},
                       {QStringLiteral("classId"), QStringLiteral("7001")},
                       {QStringLiteral("productId"), QStringLiteral("5001")},
                       {QStringLiteral("progress"), 0},
                       {QStringLiteral("lessonName"), QStringLiteral("集合与逻辑（回放）")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void mouse(QWidget *target, QEvent::Type type, const QPoint &at)
{
    QMouseEvent event(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class TestRewindo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void initConfig_data();
    void initConfig();
    void lessonWhileAVideoIsOpen();
    void barBand_data();
    void barBand();
    void titleCommandsUnderTheLock_data();
    void titleCommandsUnderTheLock();
    void escapeIsSwallowed();
    void closeRoad();
    void restartAfterTheEnd();
    void bindingBody_data();
    void bindingBody();
    void screenshotButtonBindsAtThePlayTime();
    void anotherWindowsUploadIsIgnored();
    void posterThreadEndsWithTheWindow();

private:
    // Opens the lesson in the window; the video's length once it opened, else 0.
    qint64 open(Rewindo &window, const QString &text, const QString &video, bool local = false);

    StandaloneFixture m_fixture;
    std::unique_ptr<Rewindo> m_window;
    QTemporaryDir m_shots;
};

void TestRewindo::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.setUp(&error), qPrintable(error));
    QVERIFY2(m_fixture.makeClip(kClipSeconds, &error), qPrintable(error));
    // The screenshot button keeps its pictures in the current folder.
    QVERIFY(m_shots.isValid());
    QDir::setCurrent(m_shots.path());
    // What the host provides: the lesson of the marks, the screenshots' subject.
    AppProperties::subjectId.set(QStringLiteral("3"));
    AppProperties::lessonId.set(QStringLiteral("6009"));
}

void TestRewindo::init()
{
    m_fixture.server.clearRequests();
    m_fixture.boxes.clear();
    m_window = std::make_unique<Rewindo>();
}

void TestRewindo::cleanup()
{
    SafetyLock::setLocked(false);
    AppProperties::tagName.set(QString());
    if (m_window)
        QVERIFY(StandaloneFixture::endPosts(*m_window));
    m_window.reset();
    // Each data point posts from a thread of its own: all of them are in before the next test.
    QVERIFY(StandaloneFixture::dataPointsDone());
}

qint64 TestRewindo::open(Rewindo &window, const QString &text, const QString &video, bool local)
{
    QSignalSpy durations(window.player(), &VLCPlayer::duration);
    if (!window.initConfig(text, video, local))
        return 0;
    return StandaloneFixture::waitForLength(durations);
}

void TestRewindo::form()
{
    Rewindo &window = *m_window;
    QCOMPARE(window.objectName(), QStringLiteral("Rewindo"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.getTitleBar()->maximizeButton()->isHidden());
    QVERIFY(!window.getTitleBar()->dragEnabled());
    // The title row: screenshot button, 25 px, lock button, 25 px, then the bar's own.
    QHBoxLayout *row = window.getTitleBar()->contentLayout();
    const int shot = row->indexOf(window.screenShotButton()->getBtn());
    QVERIFY(shot >= 0);
    QCOMPARE(row->itemAt(shot + 1)->spacerItem()->sizeHint().width(), Rewindo::kTitleSpacingPx);
    QCOMPARE(row->itemAt(shot + 2)->widget(), window.safetyLock()->getBtn());
    QCOMPARE(row->itemAt(shot + 3)->spacerItem()->sizeHint().width(), Rewindo::kTitleSpacingPx);
    QCOMPARE(row->itemAt(shot + 4)->widget()->objectName(), QStringLiteral("btn_changeTheme"));
    QCOMPARE(window.controlBar()->objectName(), QStringLiteral("WidgetControl"));
    QCOMPARE(window.controlBar()->parentWidget(), window.videoContainer());
    QVERIFY(!window.controlBar()->playerBackClassMarkBtn);
    QCOMPARE(window.courseNameLabel()->text(), QStringLiteral("高中数学数列求和方法（上）"));
    QVERIFY(window.videoSurface()->testAttribute(Qt::WA_NativeWindow));
    QVERIFY(window.videoSurface()->testAttribute(Qt::WA_DontCreateNativeAncestors));
    QVERIFY(!window.player()->parent());
    QVERIFY(!window.player()->IsOpen());
    // The poster lives on its thread, running from the start; the timer waits for a video.
    QVERIFY(window.posterThread()->isRunning());
    QCOMPARE(window.poster()->thread(), window.posterThread());
    QVERIFY(!window.reportTimer()->isActive());
    QCOMPARE(window.reportTimer()->interval(), Rewindo::kReportIntervalMs);
}

void TestRewindo::initConfig_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("started");
    QTest::addColumn<qint64>("productId");
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<qint64>("startMs");

    QTest::newRow("not JSON") << "lesson" << false << false << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("a list") << "[1]" << false << false << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("progress an object") << lesson({{QStringLiteral("progress"), QJsonObject()}}) << false << false
                                        << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("downloaded copy")
        << QStringLiteral(R"({"goodsId": 12, "lessonId": 6009, "videoList": [{"data": {"classId": 7}}]})") << true
        << true << qint64(12) << qint64(7) << qint64(0);
    QTest::newRow("downloaded copy without a lesson id")
        << QStringLiteral(R"({"goodsId": 12, "videoList": [{"data": {"classId": 7}}]})") << true << true << qint64(12)
        << qint64(7) << qint64(0);
    QTest::newRow("downloaded copy without ids") << QStringLiteral(R"({"lessonName": "下载的课"})") << true << true
                                                 << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("network lesson") << lesson() << false << true << qint64(5001) << qint64(7001) << qint64(0);
    QTest::newRow("progress -5") << lesson({{QStringLiteral("progress"), -5}}) << false << true << qint64(5001)
                                 << qint64(7001) << qint64(0);
    QTest::newRow("progress 125") << lesson({{QStringLiteral("progress"), 125}}) << false << true << qint64(5001)
                                  << qint64(7001) << qint64(125000);
}

void TestRewindo::initConfig()
{
    QFETCH(QString, text);
    QFETCH(bool, local);
    QFETCH(bool, started);
    QFETCH(qint64, productId);
    QFETCH(qint64, classId);
    QFETCH(qint64, startMs);
    Rewindo &window = *m_window;
    LogCapture log("tamso.rewindo");
    const qint64 length = open(window, text, local ? m_fixture.clip : m_fixture.clipUrl(), local);
    QCOMPARE(length > 0, started);
    QCOMPARE(window.player()->IsOpen(), started);
    QCOMPARE(window.reportTimer()->isActive(), started);
    if (!started) {
        QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("[Rewindo::initConfig] lessonInfo error:")));
        QVERIFY(StandaloneFixture::dataPointsDone());
        QCOMPARE(m_fixture.dataPoints(), QStringList());
        return;
    }
    QCOMPARE(window.lessonInfo().value(QStringLiteral("productId")).toVariant().toLongLong(), productId);
    QCOMPARE(window.lessonInfo().value(QStringLiteral("classId")).toVariant().toLongLong(), classId);
    QCOMPARE(window.controlBar()->startOrPauseBtn->isChecked(), true);
    // Nobody replays a recording's SEI here: the player reads the video alone.
    QVERIFY(!window.player()->readsSei());
    QCOMPARE(window.isLocal(), local);
    QCOMPARE(window.videoPath(), local ? QDir::toNativeSeparators(m_fixture.clip) : m_fixture.clipUrl());
    // The first watched range starts at the resume point, where the video plays from.
    QCOMPARE(window.getPlayerControl()->rangeStart(), startMs);
    QTRY_VERIFY_WITH_TIMEOUT(window.player()->GetPlayTime() >= startMs, 15000);
    QVERIFY(window.player()->GetPlayTime() < startMs + 30000);

    // The data point and the poster see the lesson's ids.
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    const QJsonObject join = m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::dataPointPath()));
    QCOMPARE(join.value(QStringLiteral("goodsId")).toVariant().toLongLong(), productId);
    QCOMPARE(join.value(QStringLiteral("classId")).toVariant().toLongLong(), classId);
    window.slotReportTimeout();
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 1);
    const QJsonObject post = m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::rangesPath()));
    QCOMPARE(post.value(QStringLiteral("goodsId")).toVariant().toLongLong(), productId);
    QCOMPARE(post.value(QStringLiteral("classId")).toVariant().toLongLong(), classId);
    QCOMPARE(post.value(QStringLiteral("reportToken")).toString(), QString::fromLatin1(StandaloneFixture::reportToken()));
}

void TestRewindo::lessonWhileAVideoIsOpen()
{
    Rewindo &window = *m_window;
    QVERIFY(open(window, lesson(), m_fixture.clipUrl()) > 0);
    const QString name = window.courseNameLabel()->text();
    QVERIFY(!window.initConfig(lesson({{QStringLiteral("lessonName"), QStringLiteral("另一课")}}), m_fixture.clipUrl(), false));
    // Nothing of the refused lesson reached the window.
    QCOMPARE(window.courseNameLabel()->text(), name);
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
}

void TestRewindo::barBand_data()
{
    QTest::addColumn<int>("above");
    QTest::addColumn<bool>("shown");
    QTest::newRow("59 px above the bottom") << 59 << true;
    QTest::newRow("61 px above the bottom") << 61 << false;
}

void TestRewindo::barBand()
{
    QFETCH(int, above);
    QFETCH(bool, shown);
    Rewindo &window = *m_window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *surface = window.videoSurface();
    const int h = window.videoContainer()->height();
    // At rest the bar stands just below the video, as wide as it.
    QCOMPARE(window.controlBar()->width(), window.videoContainer()->width());
    mouse(surface, QEvent::MouseMove, QPoint(10, h - above));
    QCOMPARE(window.controlShown(), shown);
    QCOMPARE(window.controlBar()->isVisible(), shown);
    if (!shown)
        return;
    // It slides in over 200 ms, from below the video to its bottom.
    auto *slide = window.findChild<QPropertyAnimation *>();
    QVERIFY(slide);
    QCOMPARE(slide->duration(), Rewindo::kSlideInMs);
    QCOMPARE(slide->startValue().toPoint(), QPoint(0, h));
    QCOMPARE(slide->endValue().toPoint(), QPoint(0, h - window.controlBar()->height()));
    QTRY_COMPARE(window.controlBar()->pos(), QPoint(0, h - window.controlBar()->height()));
    // Back above the band's edge: the bar goes.
    mouse(surface, QEvent::MouseMove, QPoint(10, h - 61));
    QVERIFY(!window.controlShown());
    QVERIFY(window.controlBar()->isHidden());
}

void TestRewindo::titleCommandsUnderTheLock_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("lock off") << false;
    QTest::newRow("lock on") << true;
}

void TestRewindo::titleCommandsUnderTheLock()
{
    QFETCH(bool, locked);
    Rewindo &window = *m_window;
    QVERIFY(open(window, lesson(), m_fixture.clipUrl()) > 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SafetyLock::setLocked(locked);
    QSignalSpy states(&window, &Rewindo::sigWindowState);

    window.controlBar()->fullScreen->click();
    QCOMPARE(window.videoContainer()->isWindow(), !locked);
    QCOMPARE(window.controlBar()->fullScreen->isChecked(), !locked);
    if (!locked) {
        // A double click on the video brings it back.
        mouse(window.videoSurface(), QEvent::MouseButtonDblClick, QPoint(20, 20));
        QVERIFY(!window.videoContainer()->isWindow());
        QVERIFY(!window.controlBar()->fullScreen->isChecked());
    }

    window.getTitleBar()->minimizeButton()->click();
    QCOMPARE(states.count(), locked ? 0 : 1);
    if (!locked) {
        QCOMPARE(states.first().at(0).value<Rewindo::ShowState>(), Rewindo::Minimized);
        QCOMPARE(states.first().at(1), QVariant(0));
        window.showNormal();
    }
    // The maximise button is hidden; its command hides the bar and toggles the window.
    window.showVideoControl();
    window.getTitleBar()->maximizeButton()->click();
    QCOMPARE(window.controlBar()->isHidden(), !locked);

    window.getTitleBar()->closeButton()->click();
    QCOMPARE(window.isVisible(), locked);
    QCOMPARE(window.player()->IsOpen(), locked);
    QCOMPARE(states.count(), locked ? 0 : 2);
}

void TestRewindo::escapeIsSwallowed()
{
    Rewindo &window = *m_window;
    QVERIFY(open(window, lesson(), m_fixture.clipUrl()) > 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy rejected(&window, &QDialog::rejected);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QCOMPARE(rejected.count(), 0);
    QVERIFY(window.player()->IsOpen());
}

void TestRewindo::closeRoad()
{
    Rewindo &window = *m_window;
    QVERIFY(open(window, lesson(), m_fixture.clipUrl()) > 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    QVERIFY(StandaloneFixture::dataPointsDone());
    QTRY_VERIFY_WITH_TIMEOUT(window.player()->GetPlayTime() > 1000, 15000);

    // What the window does, in its order: the last report, the quit data
    // point (started: its post waits for this thread), the closed state.
    QStringList steps;
    // The connections go with this function's context: nothing reaches its list afterwards.
    QObject context;
    connect(&window, &Rewindo::sigStartReport, &context, [&steps] {
        steps << QStringLiteral("report, points under way %1").arg(DataPointReport::underWay());
    }, Qt::DirectConnection);
    connect(&window, &Rewindo::sigWindowState, &context, [&steps](Rewindo::ShowState state, const QVariant &param) {
        steps << QStringLiteral("state %1 %2, points under way %3").arg(int(state)).arg(param.toLongLong()).arg(DataPointReport::underWay());
    }, Qt::DirectConnection);
    window.getTitleBar()->setProtectEyes(true);
    window.getTitleBar()->closeButton()->click();
    QCOMPARE(steps, (QStringList{QStringLiteral("report, points under way 0"),
                                 QStringLiteral("state 2 6009, points under way 1")}));
    QVERIFY(!window.isVisible());
    QVERIFY(!window.player()->IsOpen());
    QVERIFY(!window.reportTimer()->isActive());
    QVERIFY(!window.getTitleBar()->protectEyes());
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 1);
    QCOMPARE(m_fixture.postedRanges().size(), 1);
    QVERIFY(m_fixture.postedRanges().first().startsWith(QStringLiteral("0-")));
}

void TestRewindo::restartAfterTheEnd()
{
    Rewindo &window = *m_window;
    // The downloaded copy: played to its end from 10 s before it.
    QVERIFY(open(window, QStringLiteral(R"({"goodsId": 12, "lessonId": 6009, "progress": 170, "videoList": []})"),
                 m_fixture.clip, true) > 0);
    PlayerControlUi *bar = window.controlBar();
    // The video ends: the player closes, the restart button shows, the last range goes.
    QTRY_VERIFY_WITH_TIMEOUT(!window.player()->IsOpen(), 30000);
    QVERIFY(!bar->restartPlayBtn->isHidden());
    QVERIFY(bar->startOrPauseBtn->isHidden());
    QVERIFY(!window.reportTimer()->isActive());
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 1);
    QVERIFY2(m_fixture.postedRanges().first().startsWith(QStringLiteral("170-")), qPrintable(m_fixture.postedRanges().join(' ')));
    // A click on the video does not play what has ended.
    mouse(window.videoSurface(), QEvent::MouseButtonRelease, QPoint(20, 20));
    QVERIFY(!window.reportTimer()->isActive());

    QSignalSpy durations(window.player(), &VLCPlayer::duration);
    bar->restartPlayBtn->click();
    QVERIFY(bar->restartPlayBtn->isHidden());
    QVERIFY(!bar->startOrPauseBtn->isHidden());
    QCOMPARE(window.lessonInfo().value(QStringLiteral("progress")).toInt(), 0);
    QVERIFY(window.reportTimer()->isActive());
    QCOMPARE(window.getPlayerControl()->rangeStart(), qint64(0));
    QVERIFY(StandaloneFixture::waitForLength(durations) > 0);
    QVERIFY(window.player()->GetPlayTime() < 10000);
    QCOMPARE(window.videoPath(), QDir::toNativeSeparators(m_fixture.clip));
    QVERIFY(window.isLocal());
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("join_live_room")}));
    // The restarted video moves the slider and records ranges again.
    QVERIFY(!window.getPlayerControl()->sliderHeld());
    QTRY_VERIFY_WITH_TIMEOUT(bar->videoSlider->value() > 0, 15000);
}

void TestRewindo::bindingBody_data()
{
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no tag: no types")
        << QString()
        << QByteArray(R"({"courseId":"6009","goodsId":"5001","playType":"VIDEO","screenshots":[{"imageUrl":"http://127.0.0.1/a.png",)"
                      R"("shotIndex":"1","thumbnailUrl":"http://127.0.0.1/a-s.png"}],"shotTime":3723000,"subjectId":"3"})");
    QTest::newRow("a tag: its types")
        << QStringLiteral("函数")
        << QByteArray(R"({"courseId":"6009","goodsId":"5001","playType":"VIDEO","screenshots":[{"imageUrl":"http://127.0.0.1/a.png",)"
                      R"("shotIndex":"1","thumbnailUrl":"http://127.0.0.1/a-s.png"}],"shotTime":3723000,"subjectId":"3",)"
                      R"("types":[{"keyPoint":"单调性","tagId":"12","tagName":"函数"}]})");
}

void TestRewindo::bindingBody()
{
    QFETCH(QString, tagName);
    QFETCH(QByteArray, body);
    Rewindo &window = *m_window;
    AppProperties::tagName.set(tagName);
    AppProperties::tagId.set(QStringLiteral("12"));
    AppProperties::keyPoint.set(QStringLiteral("单调性"));
    QVERIFY(open(window, lesson(), m_fixture.clipUrl()) > 0);
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    window.grabScreenCB(ScreenShotBtn::kUploaded,
                        QJsonObject{{QStringLiteral("imageUrl"), QStringLiteral("http://127.0.0.1/a.png")},
                                    {QStringLiteral("thumbnailUrl"), QStringLiteral("http://127.0.0.1/a-s.png")},
                                    {QStringLiteral("playType"), QStringLiteral("VIDEO")},
                                    {QStringLiteral("shotTime"), 3723000}});
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::bindPath()), 1);
    QCOMPARE(QJsonDocument(m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::bindPath()))).toJson(QJsonDocument::Compact),
             body);
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("标记成功"));
    // Not marked playback: no mark on the slider.
    QCOMPARE(window.controlBar()->videoSlider->marks().size(), 0);
    // An answer without a picture binds nothing.
    window.grabScreenCB(ScreenShotBtn::kUploadFailed, QJsonObject{{QStringLiteral("playType"), QStringLiteral("VIDEO")}});
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::bindPath()), 1);
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("标记失败"));
}

void TestRewindo::screenshotButtonBindsAtThePlayTime()
{
    Rewindo &window = *m_window;
    window.setPlayMarked(true);
    QVERIFY(open(window, lesson({{QStringLiteral("progress"), 60}}), m_fixture.clipUrl()) > 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.player()->GetPlayTime() >= 60000, 15000);
    window.controlBar()->videoSlider->setFixedWidth(900);
    const qint64 before = window.player()->GetPlayTime();
    window.screenShotButton()->getBtn()->click();
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::bindPath()), 1);
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::uploadPath()), 1);
    const QJsonObject body = m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::bindPath()));
    // The moment is the player's as the picture was taken (nothing else sets it).
    const qint64 shotTime = body.value(QStringLiteral("shotTime")).toVariant().toLongLong();
    QVERIFY2(shotTime >= before && shotTime < before + 5000, qPrintable(QString::number(shotTime)));
    QCOMPARE(body.value(QStringLiteral("playType")).toString(), QStringLiteral("VIDEO"));
    QCOMPARE(body.value(QStringLiteral("courseId")).toString(), QStringLiteral("6009"));
    // Marked playback: the student's mark at its moment of the video.
    QTRY_COMPARE(window.controlBar()->videoSlider->marks().size(), 1);
    QCOMPARE(window.controlBar()->videoSlider->marks().first().type, MarkStudent);
}

void TestRewindo::anotherWindowsUploadIsIgnored()
{
    Rewindo &window = *m_window;
    QVERIFY(open(window, lesson(), m_fixture.clipUrl()) > 0);
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    const QByteArray reply = R"({"code": 0, "data": {"url": "http://127.0.0.1/other.png", "thumbnailUrl": ""}})";
    emit HttpUtil::getInstance()->finishUploadFileV2ScreenPlayback(&reply, ScreenShotBtn::kPlaybackMode);
    emit HttpUtil::getInstance()->finishUploadFileV2ScreenLive(&reply, ScreenShotBtn::kLiveMode);
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::bindPath()), 0);
    QCOMPARE(toasts.count(), 0);
}

void TestRewindo::posterThreadEndsWithTheWindow()
{
    Rewindo &window = *m_window;
    QVERIFY(open(window, lesson(), m_fixture.clipUrl()) > 0);
    // A post the service never answers is under way on the poster's thread.
    ScriptedReply stalled = scriptedReply(200, R"({"code": 0})");
    stalled.stallAfterBytes = 0;
    m_fixture.server.setReply(StandaloneFixture::rangesPath(), stalled);
    window.slotReportTimeout();
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 1);
    QPointer<QThread> thread = window.posterThread();
    QSignalSpy finished(thread.data(), &QThread::finished);
    m_window.reset();
    // The destructor ended the thread (the post with it) and freed the player.
    QVERIFY(thread.isNull());
    QCOMPARE(finished.count(), 1);
    m_fixture.server.setJsonReply(StandaloneFixture::rangesPath(), R"({"code": 0, "data": {"token": "next-token-17aa"}})");
}

QTEST_MAIN(TestRewindo)
#include "tst_rewindo.moc"

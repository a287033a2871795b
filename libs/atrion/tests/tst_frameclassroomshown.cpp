// Under a real X server: the frame's three-split and whole-body classes as the
// student sees them. The controller enters the class by the device check's
// button, as a host's student does; the teacher's camera, the courseware
// stream and link-mic students are bound by the frame's handlers and painted
// by the simulated engine, with the client's images. The pictures are kept in
// the test's output folder (or where TAMSO_TEST_GRAB_DIR names) for a person
// to look at.

#include "frametestsupport.h"

#include "atrion/devicedetectionwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "danmulive.h"
#include "datapointreport.h"
#include "devicetestsupport.h"
#include "screenpicture.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "watermarktip.h"
#include "wholebodyvideotoolbarwidget.h"

#include <QPushButton>
#include <QDir>
#include <QtTest>

namespace {

// The class of that layout entered as the controller enters one: the device
// check shown and its enter button pressed.
void enterClass(LiveMode mode, const QString &lessonName)
{
    AppProperties::liveChatUrl.set(QStringLiteral("about:blank"));
    AppProperties::lessonName.set(lessonName);
    ClassManager::getInstance()->setLiveMode(mode);
    DeviceTest::setEngineDevices(DeviceTest::Engine::Agora, DeviceTest::kMicrophones, DeviceTest::kLoudspeakers,
                                 DeviceTest::kCameras);
    Controller *controller = FrameClass::controller();
    controller->showDeviceDetectionWidget();
    atrion::DeviceDetectionWidget *check = controller->getDeviceDetectionWidget();
    QVERIFY(check && check->isVisible());
    check->enterButton()->click();
}

// Link-mic students the teacher took on, each in the panel's cell, shown.
void takeStudentsOn(InteractionWidget *panel, const QStringList &uids)
{
    for (const QString &uid : uids)
        FrameClass::agora(QStringLiteral("singleTeacherConnectOther"),
                          {{"uid", uid}, {"studentName", QStringLiteral("同学%1").arg(uid)}, {"avatar", QString()}});
    for (const QString &uid : uids) {
        QTRY_VERIFY(panel->getCurrentWidget(uid) && panel->getCurrentWidget(uid)->isVisible());
        // The cells are windows of their own: what is drawn before X shows them is lost.
        QVERIFY(QTest::qWaitForWindowExposed(panel->getCurrentWidget(uid)->window()));
    }
}

// The engine draws the streams of those users into the areas (Qt's painting
// of each off); the display's picture, kept under that name, shows each area
// painted.
void paintedOnTheDisplay(const QList<int> &uids, const QList<QWidget *> &painted, QWidget *window,
                         const QString &fileName)
{
    for (int uid : uids)
        FrameClass::agora(QStringLiteral("remoteVideoStateChanged"), {{"uid", uid}, {"state", 2}, {"reason", 0}});
    for (QWidget *area : painted) {
        QTRY_VERIFY(area->findChild<QObject *>(QStringLiteral("simulatedVideo")));
        QVERIFY(!area->updatesEnabled());
    }
    // What the display shows, not what the widgets would render.
    const QColor background = window->palette().color(QPalette::Window);
    QImage picture;
    const bool shown = ScreenPicture::grabUntilPainted(painted, background, picture);
    const QString out = ScreenPicture::folder(QStringLiteral(TEST_OUTPUT_DIR));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(picture.save(out + QLatin1Char('/') + fileName));
    // A window the display never drew shows black.
    QCOMPARE(ScreenPicture::unpaintedAreas(picture, painted, window, background), QStringList());
    QVERIFY2(shown, "the display never showed every area painted");
}

} // namespace

class TestFrameClassroomShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QMap<QString, QVariant> *>();
        Controller::setSignInDelayForTest(60000);
    }

    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void classWithTeacherCoursewareAndTwoStudents()
    {
        FrameClass room;
        QVERIFY(room.ready);
        enterClass(LiveModeThreeSplitStrip, QStringLiteral("第1讲 牛顿第一定律"));
        QVERIFY(!QTest::currentTestFailed());
        atrion::ThreeSplitScreenWidget *window = FrameClass::controller()->getThreeSplitScreenWidget();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->titleBar()->isVisible() && window->toolBar()->isVisible());

        InteractionWidget *panel = window->getInteractionWidget();
        takeStudentsOn(panel, {QStringLiteral("6006"), QStringLiteral("6007")});
        QVERIFY(!QTest::currentTestFailed());
        const int courseware = FrameData::kTeacherUid + 10;  // the lecturer's window user
        paintedOnTheDisplay({FrameData::kTeacherUid, courseware, 6006, 6007},
                            {window->getWidgetTeacherVideo(), window->getWidgetPptVideo(),
                             panel->getCurrentWidget("6006"), panel->getCurrentWidget("6007")},
                            window, QStringLiteral("frame-three-split-class.png"));
    }

    void wholeBodyClassWithTeacherAndOneStudent()
    {
        FrameClass room;
        QVERIFY(room.ready);
        enterClass(LiveModeWholeBody, QStringLiteral("第2讲 函数的单调性"));
        QVERIFY(!QTest::currentTestFailed());
        Controller *controller = FrameClass::controller();
        atrion::WholeBodyScreenWidget *window = controller->getWholeBodyScreenWidget();
        QVERIFY(window);
        controller->setLessonName(AppProperties::lessonName.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->titleBar()->isVisible() && window->toolbar()->isVisible());
        // Without a compositing manager the see-through barrage layer runs unshown;
        // the water mark is a window of its own over the picture.
        QVERIFY(window->danmuLive() && window->danmuLive()->isRunning());
        window->addDanmuMessage(QStringLiteral("老师好"));
        QVERIFY(WaterMarkTip::current() && WaterMarkTip::current()->isVisible());
        WaterMarkTip::current()->hide();

        InteractionWidget *panel = window->getInteractionWidget();
        takeStudentsOn(panel, {QStringLiteral("6006")});
        QVERIFY(!QTest::currentTestFailed());
        paintedOnTheDisplay({FrameData::kTeacherUid, 6006}, {window->getCameraWidget(), panel->getCurrentWidget("6006")},
                            window, QStringLiteral("frame-whole-body-class.png"));
        QVERIFY(!QTest::currentTestFailed());

        // Out by the title bar's close: the class goes, its one leave request posted.
        window->titleBar()->pushButtonClose->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(room.frame->server->requestCount(FrameTest::kLeavePath), 1);
    }
};

QTEST_MAIN(TestFrameClassroomShown)
#include "tst_frameclassroomshown.moc"

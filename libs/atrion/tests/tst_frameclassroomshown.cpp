// Under a real X server: the frame's three-split class as the student sees it.
// The controller enters the class by the device check's button, as a host's
// student does; the teacher's camera, the courseware stream and two link-mic
// students are bound by the frame's handlers and painted by the simulated
// engine, with the client's images. The picture is kept in the test's output
// folder (or where TAMSO_TEST_GRAB_DIR names) for a person to look at.

#include "frametestsupport.h"

#include "atrion/devicedetectionwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "datapointreport.h"
#include "devicetestsupport.h"
#include "screenpicture.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"

#include <QPushButton>
#include <QDir>
#include <QtTest>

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
        AppProperties::liveChatUrl.set(QStringLiteral("about:blank"));
        AppProperties::lessonName.set(QStringLiteral("第1讲 牛顿第一定律"));
        ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
        DeviceTest::setEngineDevices(DeviceTest::Engine::Agora, DeviceTest::kMicrophones, DeviceTest::kLoudspeakers,
                                     DeviceTest::kCameras);

        // Entered as the controller enters a class.
        Controller *controller = FrameClass::controller();
        controller->showDeviceDetectionWidget();
        atrion::DeviceDetectionWidget *check = controller->getDeviceDetectionWidget();
        QVERIFY(check && check->isVisible());
        check->enterButton()->click();
        atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->titleBar()->isVisible() && window->toolBar()->isVisible());

        for (const char *uid : {"6006", "6007"})
            FrameClass::agora(QStringLiteral("singleTeacherConnectOther"),
                              {{"uid", uid}, {"studentName", QStringLiteral("同学%1").arg(uid)}, {"avatar", QString()}});
        InteractionWidget *panel = window->getInteractionWidget();
        QTRY_VERIFY(panel->getCurrentWidget("6006") && panel->getCurrentWidget("6006")->isVisible());
        QTRY_VERIFY(panel->getCurrentWidget("6007") && panel->getCurrentWidget("6007")->isVisible());
        // The cells are windows of their own: what is drawn before X shows them is lost.
        for (const char *uid : {"6006", "6007"})
            QVERIFY(QTest::qWaitForWindowExposed(panel->getCurrentWidget(uid)->window()));

        const int teacher = FrameData::kTeacherUid;
        const int courseware = FrameData::kTeacherUid + 10;  // the lecturer's window user
        for (int uid : {teacher, courseware, 6006, 6007})
            FrameClass::agora(QStringLiteral("remoteVideoStateChanged"), {{"uid", uid}, {"state", 2}, {"reason", 0}});
        const QList<QWidget *> painted{window->getWidgetTeacherVideo(), window->getWidgetPptVideo(),
                                       panel->getCurrentWidget("6006"), panel->getCurrentWidget("6007")};
        // The engine draws; Qt's painting of each is off.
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
        QVERIFY(picture.save(out + QStringLiteral("/frame-three-split-class.png")));
        // A window the display never drew shows black.
        QCOMPARE(ScreenPicture::unpaintedAreas(picture, painted, window, background), QStringList());
        QVERIFY2(shown, "the display never showed every area painted");
    }
};

QTEST_MAIN(TestFrameClassroomShown)
#include "tst_frameclassroomshown.moc"

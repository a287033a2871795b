// Under a real X server: a three-split class as the student sees it, with the
// client's images, the teacher's camera, the courseware stream and two link-mic
// students bound by the driver's handlers and painted by the simulated engine.
// The picture is kept in the test's output folder (or where TAMSO_TEST_GRAB_DIR
// names) for a person to look at.

#include "agorartcinfo.h"
#include "datapointreport.h"
#include "drivertestsupport.h"
#include "interactionwidget.h"
#include "screenpicture.h"
#include "threesplitscreenwidget.h"

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QtTest>

class TestClassroomShown : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void initTestCase()
    {
        qRegisterMetaType<QVariantMap *>();
        QVERIFY(m_server.listen());
    }

    void classWithTeacherCoursewareAndTwoStudents()
    {
        DriverClass room(m_server);
        QVERIFY(room.ready());
        room.rtc()->getRtcInfoManager()->getAgoraRtcInfo()->setRtcUserList({RtcUser(11, 12, 13)});
        room.setVendor(Vendor::Agora);
        room.openClassroom(LiveModeThreeSplitStrip);
        ThreeSplitScreenWidget *window = room.live()->getThreeSplitScreenWidget();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        for (const char *uid : {"6006", "6007"})
            room.emitEvent(Vendor::Agora, "singleTeacherConnectOther",
                           {{"uid", uid}, {"studentName", QStringLiteral("同学%1").arg(uid)}, {"avatar", QString()}});
        InteractionWidget *panel = window->getInteractionWidget();
        QTRY_VERIFY(panel->getCurrentWidget("6006") && panel->getCurrentWidget("6006")->isVisible());
        QTRY_VERIFY(panel->getCurrentWidget("6007") && panel->getCurrentWidget("6007")->isVisible());
        // The cells are windows of their own: what is drawn before X shows them is lost.
        for (const char *uid : {"6006", "6007"})
            QVERIFY(QTest::qWaitForWindowExposed(panel->getCurrentWidget(uid)->window()));

        for (int uid : {11, 12, 6006, 6007})
            room.emitEvent(Vendor::Agora, "remoteVideoStateChanged", {{"uid", uid}, {"state", 2}, {"reason", 0}});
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
        QVERIFY(picture.save(out + QStringLiteral("/three-split-class.png")));
        // A window the display never drew shows black.
        QCOMPARE(ScreenPicture::unpaintedAreas(picture, painted, window, background), QStringList());
        QVERIFY2(shown, "the display never showed every area painted");
    }

private:
    TestHttpServer m_server;
};

QTEST_MAIN(TestClassroomShown)
#include "tst_classroomshown.moc"

// The classroom's title bar and hover toolbar: closing under the control lock
// and with eye protection on, the skin message to the chat page, and the
// room volume's mute, unmute and steps on both vendors.
#include "cefview.h"
#include "classroomtestsupport.h"
#include "devicegammaramp.h"
#include "interactionmanager.h"
#include "pagetest.h"
#include "safetylock.h"
#include "skinpick.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "userdatautil.h"
#include "volumwidget.h"

#include <QSignalSpy>
#include <QtTest>

// Clicks the real buttons of the classroom's title bar and toolbar and checks the effects in the
// shared objects behind them: the eye-protection ramp, the control lock, the chat page, the stored
// volume settings and the room volumes sent to the vendor. That state is global, so init() puts
// the lock and the display in a known position and cleanup() takes the changes back. The bars are
// built inside the tests after their state is arranged, because building one already reads or
// changes it. Volume tests set up the vendor right before the action whose calls they look at.
class TestClassroomBars : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buildingResetsTheLinkStatus();
    void closeUnderTheLock_data();
    void closeUnderTheLock();
    void eyeProtectionFollowsTheScreen();
    void skinMessageReachesTheChatPage();
    void firstRunStoresSoundOn();
    void muteAndUnmute_data();
    void muteAndUnmute();
    void steps_data();
    void steps();
    void fullScreenSignalCarriesFalse();

private:
    std::unique_ptr<ClassroomFixture> m_fixture;
};

void TestClassroomBars::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    SafetyLock::setLocked(false);
    // Makes eye protection available without relying on the real screen.
    // eyeProtectionFollowsTheScreen() takes it away again for its second bar.
    DeviceGammaRamp::Instance().setSimulatedDisplay(true);
}

void TestClassroomBars::cleanup()
{
    DeviceGammaRamp::Instance().setSimulatedDisplay(false);
    SafetyLock::setLocked(false);
    // Removes the answer the skin test installs, so no later test picks up its lambda.
    Skinpick::setThemeDialogAnswerer({});
    m_fixture.reset();
}

void TestClassroomBars::buildingResetsTheLinkStatus()
{
    // Starts from a status other than None. Otherwise the check would pass even if the constructor
    // left the status alone.
    RtcManager::getInstance()->getInteractionManager()->setVideoInteractiveStatus(VideoInteractiveHandUp);
    ThreeSplitScreenTitleWidget bar;
    QCOMPARE(RtcManager::getInstance()->getInteractionManager()->getVideoInteractiveStatus(), VideoInteractiveNone);
}

void TestClassroomBars::closeUnderTheLock_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("protecting");
    QTest::newRow("unlocked") << false << false;
    QTest::newRow("unlocked, eye protection on") << false << true;
    QTest::newRow("locked") << true << false;
    QTest::newRow("locked, eye protection on") << true << true;
}

void TestClassroomBars::closeUnderTheLock()
{
    QFETCH(bool, locked);
    QFETCH(bool, protecting);
    ThreeSplitScreenTitleWidget bar;
    DeviceGammaRamp &gamma = DeviceGammaRamp::Instance();
    // Protection is switched on before the lock is set, so the lock bears on the close click
    // alone.
    if (protecting)
        bar.btn_protectEyes->click();
    QCOMPARE(gamma.protectEyesIsEnable(), protecting);
    SafetyLock::setLocked(locked);
    // Both start as true, so the checks for the unlocked rows fail if the close signal never
    // arrives.
    bool protectionWhenClosed = true;
    bool checkedWhenClosed = true;
    // Reads the state while the signal is being delivered. Checking after the click would not show
    // that protection was already off when listeners heard of the close.
    connect(&bar, &ThreeSplitScreenTitleWidget::close, &bar, [&]() {
        protectionWhenClosed = gamma.protectEyesIsEnable();
        checkedWhenClosed = bar.btn_protectEyes->isChecked();
    });
    QSignalSpy closed(&bar, &ThreeSplitScreenTitleWidget::close);
    bar.pushButtonClose->click();
    QCOMPARE(closed.size(), locked ? 0 : 1);
    if (locked) {
        QCOMPARE(gamma.protectEyesIsEnable(), protecting);  // nothing changed under the lock
    } else {
        QVERIFY(!protectionWhenClosed);
        QVERIFY(!checkedWhenClosed);
    }
}

void TestClassroomBars::eyeProtectionFollowsTheScreen()
{
    ThreeSplitScreenTitleWidget bar;
    // isHidden() is used because the bar is never shown: a child then reports itself as not
    // visible in any case, but as hidden only if it was hidden explicitly.
    QVERIFY(!bar.btn_protectEyes->isHidden());
    // The button is unchecked while the screen is protected. One click must therefore switch
    // protection off, where following the button's own state would switch it on.
    DeviceGammaRamp::Instance().setSimulatedProtection(true);  // on, whatever the button shows
    bar.btn_protectEyes->click();
    QVERIFY(!DeviceGammaRamp::Instance().protectEyesIsEnable());
    QVERIFY(!bar.btn_protectEyes->isChecked());

    DeviceGammaRamp::Instance().setSimulatedDisplay(false);
    ThreeSplitScreenTitleWidget unsupported;
    QVERIFY(unsupported.btn_protectEyes->isHidden());
}

void TestClassroomBars::skinMessageReachesTheChatPage()
{
    CefView chat;
    ManagerWindow::Instance().pushCefViewPtr(&chat, QStringLiteral("m_chatCefView"));
    chat.navigateToString(QString::fromUtf8(PageTest::page("chat")), QStringLiteral("https://chat.example/"));
    // The page has to have its listener function ready before the message is sent.
    QVERIFY(PageTest::waitFor(chat, QStringLiteral("typeof window.listen === 'function'")));
    // The skin code contains a quotation mark on purpose of the check: it has to survive being
    // written into JSON and then into the script call.
    Skinpick::setThemeDialogAnswerer([](QWidget *, Skinpick::ThemeChosen chosen) { chosen(QStringLiteral("s\"1")); });

    ThreeSplitScreenTitleWidget bar;
    bar.btn_changeTheme->click();
    QVERIFY(PageTest::waitFor(chat, QStringLiteral("window.events['receiveMessage'].length === 1")));
    const QJsonObject event = PageTest::jsonArray(chat, QStringLiteral("window.events['receiveMessage']")).first().toObject();
    QCOMPARE(event.value("code").toInt(), 200);
    QCOMPARE(event.value("message").toString(), QStringLiteral("ok"));
    // The body is itself a JSON text inside the event, so it is parsed a second time.
    const QJsonObject body = QJsonDocument::fromJson(event.value("body").toString().toUtf8()).object();
    QCOMPARE(body, (QJsonObject{{"type", "ON_PLAYERTHEME_CHANGED"}, {"data", QJsonObject{{"skinCode", "s\"1"}}}}));
    // The view is local to this test, so its registration is withdrawn before it goes out of
    // scope.
    ManagerWindow::Instance().pushCefViewPtr(nullptr, QStringLiteral("m_chatCefView"));
}

void TestClassroomBars::firstRunStoresSoundOn()
{
    // 0 stands for a choice not stored yet. The toolbar turns it into 1, sound on; 2 is muted.
    UserDataUtil::Instance().setAgoraVolumMute(0);
    ThreeSplitScreenToolBarWidget bar;
    QCOMPARE(UserDataUtil::Instance().getAgoraVolumMute(), 1);
    QVERIFY(!bar.pushButtonVolum->isChecked());
}

void TestClassroomBars::muteAndUnmute_data()
{
    QTest::addColumn<int>("vendor");
    QTest::newRow("agora") << int(RtcManufacturerAgora);
    QTest::newRow("tencent") << int(RtcManufacturerTencent);
}

void TestClassroomBars::muteAndUnmute()
{
    QFETCH(int, vendor);
    UserDataUtil &settings = UserDataUtil::Instance();
    settings.setAgoraVolum(35);
    settings.setAgoraVolumMute(1);
    ThreeSplitScreenToolBarWidget bar;
    bar.getVolumWidget()->setVolumValue(70);  // the pop-up applies and stores its value...
    settings.setAgoraVolum(35);               // ...unmuting restores what is stored now
    // Comes after the pop-up's value was applied, so that the expected list holds just the two
    // clicks: 0 for the mute, 35 for the unmute.
    setUpRoomVendor(RtcManufacturer(vendor));

    bar.pushButtonVolum->click();
    QVERIFY(bar.pushButtonVolum->isChecked());
    QCOMPARE(settings.getAgoraVolumMute(), 2);
    QCOMPARE(settings.getAgoraVolum(), 35);
    bar.pushButtonVolum->click();
    QCOMPARE(settings.getAgoraVolumMute(), 1);
    QCOMPARE(appliedRoomVolumes(RtcManufacturer(vendor)), (QList<int>{0, 35}));
    // The slider keeps its 70 although 35 was applied, as muting and unmuting do not move it.
    QCOMPARE(bar.getVolumWidget()->getVolumValue(), 70);

    // Built again, the bar shows the stored choice.
    settings.setAgoraVolumMute(2);
    ThreeSplitScreenToolBarWidget again;
    QVERIFY(again.pushButtonVolum->isChecked());
}

void TestClassroomBars::steps_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("applied");
    QTest::addColumn<int>("slider");
    // One step is ten points. 95 + 10 = 105 goes past the top and ends at 99, while 90 + 10 is
    // exactly 100 and is applied as such, with the slider stopping at 99. At the bottom, 5 - 10 =
    // -5 becomes 0.
    QTest::newRow("95 + 1, agora") << int(RtcManufacturerAgora) << 95 << 1 << 99 << 99;
    QTest::newRow("90 + 1 gives 100, tencent") << int(RtcManufacturerTencent) << 90 << 1 << 100 << 99;
    QTest::newRow("5 - 1 gives 0, agora") << int(RtcManufacturerAgora) << 5 << -1 << 0 << 0;
    QTest::newRow("50 - 1, tencent") << int(RtcManufacturerTencent) << 50 << -1 << 40 << 40;
}

void TestClassroomBars::steps()
{
    QFETCH(int, vendor);
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(int, applied);
    QFETCH(int, slider);
    setUpRoomVendor(RtcManufacturer(vendor));
    // Starts muted, so that the last check can tell whether a step changes the stored choice.
    UserDataUtil::Instance().setAgoraVolumMute(2);
    ThreeSplitScreenToolBarWidget bar;
    bar.getVolumWidget()->setVolumValue(from);
    setUpRoomVendor(RtcManufacturer(vendor));  // only the step's own call counts
    bar.synchronizationVolumeValue(step);
    // The pop-up applies its clamped slider value, then the step its own.
    QVERIFY(!appliedRoomVolumes(RtcManufacturer(vendor)).isEmpty());
    QCOMPARE(appliedRoomVolumes(RtcManufacturer(vendor)).last(), applied);
    QCOMPARE(UserDataUtil::Instance().getAgoraVolum(), applied);
    QCOMPARE(bar.getVolumWidget()->getVolumValue(), slider);
    QCOMPARE(UserDataUtil::Instance().getAgoraVolumMute(), 2);  // the mute choice is left alone
}

void TestClassroomBars::fullScreenSignalCarriesFalse()
{
    ThreeSplitScreenToolBarWidget bar;
    QSignalSpy clicked(&bar, &ThreeSplitScreenToolBarWidget::fullScreenClicked);
    bar.pushButtonFullScreen->click();
    bar.pushButtonFullScreen->click();
    QCOMPARE(clicked.size(), 2);
    // The second click is the telling one: a signal that passed on a toggling state would differ
    // between the two.
    QCOMPARE(clicked.at(1).at(0).toBool(), false);
}

int main(int argc, char **argv)
{
    TestClassroomBars test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_classroombars.moc"

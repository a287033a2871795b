// The frame's title bar and live toolbar: building a bar clears the frame's
// link-mic state, closing under the control lock and with eye protection on,
// the skin dialog over the controller's three-split window and its message
// reaching a real chat page; the volume pop-up opened by a click 35 px above
// its button (the 56 x 220 case), no mute, the stored volume applied by
// reInit and stepped on both vendors; the full-screen signal.
#include "frametestsupport.h"

#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "cefview.h"
#include "classroomwindowroads.h"
#include "devicegammaramp.h"
#include "pagetest.h"
#include "safetylock.h"
#include "skinpick.h"
#include "userdatautil.h"
#include "volumwidget.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

// Drives the title bar and the toolbar through their own buttons and slots and reads the outcome
// from what they share: application properties, the control lock, the gamma ramp, stored settings
// and the calls recorded by the simulated engines. The tests build their bars on the stack, after
// the state the constructor is to read or clear has been set. Before the step under test, the
// volume tests call setUpRoomVendor once more, so that the calls made while building the bar are
// not counted. Since lock, display and dialog answerer outlive a test, init and cleanup put them
// back.
class TestFrameBars : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void buildingClearsTheLinkMicState();
    void closeUnderTheLock_data();
    void closeUnderTheLock();
    void skinDialogOverTheControllersWindow();
    void skinMessageReachesTheChatPage();

    void volumePopUpOpensAboveTheButton();
    void volumePopUpPlace_data();
    void volumePopUpPlace();
    void noMute();
    void reInitAppliesTheStoredVolume_data();
    void reInitAppliesTheStoredVolume();
    void steps_data();
    void steps();
    void sliderStoresTheVolume();
    void fullScreenSignalCarriesFalse();

private:
    std::unique_ptr<FrameFixture> m_frame;
};

void TestFrameBars::init()
{
    m_frame = std::make_unique<FrameFixture>();
    QVERIFY(m_frame->listening);
    SafetyLock::setLocked(false);
    DeviceGammaRamp::Instance().setSimulatedDisplay(true);
}

// Runs also after a test whose check failed and returned early, so state outside the fixture is
// put back here and not at the end of the tests.
void TestFrameBars::cleanup()
{
    DeviceGammaRamp::Instance().setSimulatedDisplay(false);
    SafetyLock::setLocked(false);
    // skinDialogOverTheControllersWindow installs a lambda that holds a reference to its local
    // list. An empty answerer drops it before another test can call it with that list gone.
    Skinpick::setThemeDialogAnswerer({});
    m_frame.reset();
}

// The three values are set away from their cleared state before the bar exists, so the checks can
// pass only if something in the constructor resets them.
void TestFrameBars::buildingClearsTheLinkMicState()
{
    AppProperties::handsUp.set(true);
    AppProperties::communication.set(true);
    RtcManager::getInstance()->getInteractionManager()->setVideoInteractiveStatus(VideoInteractiveHandUp);
    atrion::ThreeSplitScreenTitleWidget bar;
    QVERIFY(!AppProperties::handsUp.get());
    QVERIFY(!AppProperties::communication.get());
    // As the kit's bar does, the class's link-mic status too.
    QCOMPARE(RtcManager::getInstance()->getInteractionManager()->getVideoInteractiveStatus(), VideoInteractiveNone);
}

void TestFrameBars::closeUnderTheLock_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("protecting");
    QTest::newRow("unlocked") << false << false;
    QTest::newRow("unlocked, eye protection on") << false << true;
    QTest::newRow("locked") << true << false;
    QTest::newRow("locked, eye protection on") << true << true;
}

void TestFrameBars::closeUnderTheLock()
{
    QFETCH(bool, locked);
    QFETCH(bool, protecting);
    atrion::ThreeSplitScreenTitleWidget bar;
    DeviceGammaRamp &gamma = DeviceGammaRamp::Instance();
    // Eye protection goes on before the lock does, so a locked row starts from the same state as
    // an unlocked one, whatever the lock does to this button.
    if (protecting)
        bar.btn_protectEyes->click();
    QCOMPARE(gamma.protectEyesIsEnable(), protecting);
    SafetyLock::setLocked(locked);
    // Both start as true, so a close signal that does not arrive fails the unlocked rows instead
    // of passing them by default.
    bool protectionWhenClosed = true;
    bool checkedWhenClosed = true;
    // Reads the state while the signal is being delivered, inside click(). Protection switched off
    // after the signal would look right once click() returns, but a receiver of close would still
    // have met it on.
    connect(&bar, &::ThreeSplitScreenTitleWidget::close, &bar, [&]() {
        protectionWhenClosed = gamma.protectEyesIsEnable();
        checkedWhenClosed = bar.btn_protectEyes->isChecked();
    });
    QSignalSpy closed(&bar, &::ThreeSplitScreenTitleWidget::close);
    bar.pushButtonClose->click();
    // The lock holds back the signal itself: a locked row expects no emission at all, an unlocked
    // one exactly one.
    QCOMPARE(closed.size(), locked ? 0 : 1);
    if (locked) {
        // Nothing changes under the lock.
        QCOMPARE(gamma.protectEyesIsEnable(), protecting);
        QCOMPARE(bar.btn_protectEyes->isChecked(), protecting);
    } else {
        QVERIFY(!protectionWhenClosed);
        QVERIFY(!checkedWhenClosed);
    }
}

void TestFrameBars::skinDialogOverTheControllersWindow()
{
    QList<QWidget *> parents;
    // Records the parent and does not call the second argument, so no theme is chosen and no
    // message follows from this test.
    Skinpick::setThemeDialogAnswerer([&](QWidget *parent, Skinpick::ThemeChosen) { parents << parent; });
    // A bar of any window: before the controller made its three-split window, over nothing.
    atrion::ThreeSplitScreenTitleWidget bar;
    bar.btn_changeTheme->click();
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    FrameFixture::controller()->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip,
                                                      QString(), QString());
    QWidget *window = FrameFixture::controller()->getThreeSplitScreenWidget();
    QVERIFY(window);
    // The same bar is clicked again, now that the window exists. The expected list, null and then
    // the window, shows that the parent is looked up at the click and not kept from construction.
    bar.btn_changeTheme->click();
    QCOMPARE(parents, (QList<QWidget *>{nullptr, window}));
    ClassManager::getInstance()->setLiveMode(LiveModeNone);
}

void TestFrameBars::skinMessageReachesTheChatPage()
{
    CefView chat;
    // The page is registered under the name by which the message finds its receiver. The view is a
    // local, so the last line of the test takes the pointer out again before the view is
    // destroyed.
    ManagerWindow::Instance().pushCefViewPtr(&chat, QStringLiteral("m_chatCefView"));
    chat.navigateToString(QString::fromUtf8(PageTest::page("chat")), QStringLiteral("https://chat.example/"));
    // The page must have defined its listen function before the theme is chosen; a message sent
    // earlier would find nobody to take it.
    QVERIFY(PageTest::waitFor(chat, QStringLiteral("typeof window.listen === 'function'")));
    // The quote inside the skin code is deliberate: s"1 has to survive being written as JSON,
    // carried as text within another JSON object and passed to the page. Missing escaping at one
    // of these levels breaks the parse or the comparison below.
    Skinpick::setThemeDialogAnswerer([](QWidget *, Skinpick::ThemeChosen chosen) { chosen(QStringLiteral("s\"1")); });

    atrion::ThreeSplitScreenTitleWidget bar;
    bar.btn_changeTheme->click();
    QVERIFY(PageTest::waitFor(chat, QStringLiteral("window.events['receiveMessage'].length === 1")));
    const QJsonObject event = PageTest::jsonArray(chat, QStringLiteral("window.events['receiveMessage']")).first().toObject();
    QCOMPARE(event.value("code").toInt(), 200);
    QCOMPARE(event.value("message").toString(), QStringLiteral("ok"));
    // The body is the indented text of the message.
    const QString text = event.value("body").toString();
    QVERIFY2(text.contains(QLatin1Char('\n')), qPrintable(text));
    // The body is a string holding JSON, not a nested object, so it needs a second parse before
    // its fields can be compared.
    const QJsonObject body = QJsonDocument::fromJson(text.toUtf8()).object();
    QCOMPARE(body, (QJsonObject{{"type", "ON_PLAYERTHEME_CHANGED"}, {"data", QJsonObject{{"skinCode", "s\"1"}}}}));
    ManagerWindow::Instance().pushCefViewPtr(nullptr, QStringLiteral("m_chatCefView"));
}

void TestFrameBars::volumePopUpOpensAboveTheButton()
{
    atrion::ThreeSplitScreenToolBarWidget bar;
    bar.setFixedSize(1600, 60);
    // Leaves room above the bar: the pop-up needs 220 px of its own height and the 35 px gap over
    // the button's top edge.
    bar.move(0, 940);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    VolumWidget *popUp = bar.getVolumWidget();
    QCOMPARE(popUp->size(), QSize(56, 220));
    QCOMPARE(bar.pushButtonVolum->size(), QSize(40, 40));
    // Hovering opens nothing: only a click does.
    QMetaObject::invokeMethod(&bar, "on_pushButtonVolum_volumeButtonEnterEvent");
    QVERIFY(popUp->isHidden());
    bar.pushButtonVolum->click();
    QVERIFY(popUp->isVisible());
    const QPoint button = bar.pushButtonVolum->mapToGlobal(QPoint(0, 0));
    // Centred over the button: (40 - 56) / 2 = -8 across, and -(220 + 35) = -255 up, both from the
    // button's top left corner.
    QCOMPARE(popUp->pos(), button + QPoint(-8, -255));
}

void TestFrameBars::volumePopUpPlace_data()
{
    QTest::addColumn<QSize>("popUp");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QPoint>("place");
    // Across, 300 + (40 - 56) / 2 = 292; down, 950 - 35 - 220 = 695. In the next row the
    // difference is -17 and its half goes down to -9, giving 291, where cutting towards zero would
    // give 292.
    QTest::newRow("56x220 over 40x40") << QSize(56, 220) << QRect(300, 950, 40, 40) << 35 << QPoint(292, 695);
    // Half of an odd difference is cut towards the button's left edge.
    QTest::newRow("odd difference") << QSize(57, 220) << QRect(300, 950, 40, 40) << 35 << QPoint(291, 695);
    // A button at the screen's left edge gives a negative x, which is expected as it stands: the
    // place is not pushed back to 0.
    QTest::newRow("no gap") << QSize(56, 220) << QRect(0, 300, 40, 40) << 0 << QPoint(-8, 80);
}

void TestFrameBars::volumePopUpPlace()
{
    QFETCH(QSize, popUp);
    QFETCH(QRect, button);
    QFETCH(int, gap);
    QFETCH(QPoint, place);
    QCOMPARE(ClassroomWindowRoads::volumePopUpPlaceAbove(popUp, button, gap), place);
}

void TestFrameBars::noMute()
{
    UserDataUtil &settings = UserDataUtil::Instance();
    settings.setValue(QStringLiteral("volumValue"), 60);
    settings.setAgoraVolumMute(2);
    setUpRoomVendor(RtcManufacturerAgora);
    atrion::ThreeSplitScreenToolBarWidget bar;
    // A stored mute choice is not the frame's: the button shows the sound on.
    QVERIFY(!bar.pushButtonVolum->isChecked());
    QVERIFY(bar.pushButtonVolum->styleSheet().contains(QLatin1String("volumeNormal.png")));
    QVERIFY(!bar.pushButtonVolum->styleSheet().contains(QLatin1String("silence")));
    // Starts the record of engine calls afresh, so that the empty list below speaks of the two
    // clicks and not of building the bar.
    setUpRoomVendor(RtcManufacturerAgora);
    bar.pushButtonVolum->click();
    bar.pushButtonVolum->click();
    // Clicks open the pop-up and silence nothing.
    QVERIFY(appliedRoomVolumes(RtcManufacturerAgora).isEmpty());
    QCOMPARE(settings.getAgoraVolumMute(), 2);
    QCOMPARE(settings.getValue(QStringLiteral("volumValue")).toInt(), 60);
}

void TestFrameBars::reInitAppliesTheStoredVolume_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("applied");
    QTest::newRow("agora, 70") << int(RtcManufacturerAgora) << QVariant(70) << 70;
    QTest::newRow("tencent, 70") << int(RtcManufacturerTencent) << QVariant(70) << 70;
    // An invalid variant makes the test remove the key, so this row covers a setting that was
    // never written; the next one covers text that does not convert to a number. Both come out as
    // 0.
    QTest::newRow("agora, none stored") << int(RtcManufacturerAgora) << QVariant() << 0;
    QTest::newRow("tencent, not a number") << int(RtcManufacturerTencent) << QVariant(QStringLiteral("loud")) << 0;
}

void TestFrameBars::reInitAppliesTheStoredVolume()
{
    QFETCH(int, vendor);
    QFETCH(QVariant, stored);
    QFETCH(int, applied);
    UserDataUtil &settings = UserDataUtil::Instance();
    if (stored.isValid())
        settings.setValue(QStringLiteral("volumValue"), stored);
    else
        settings.remove(QStringLiteral("volumValue"));
    setUpRoomVendor(RtcManufacturer(vendor));
    atrion::ThreeSplitScreenToolBarWidget bar;
    // Built, the pop-up shows the stored value; the engine is not told yet.
    QCOMPARE(bar.getVolumWidget()->getVolumValue(), applied);
    setUpRoomVendor(RtcManufacturer(vendor));
    bar.reInit();
    // Compares the whole list, so a second volume call from reInit would fail as surely as a wrong
    // value.
    QCOMPARE(appliedRoomVolumes(RtcManufacturer(vendor)), QList<int>{applied});
    QCOMPARE(bar.getVolumWidget()->getVolumValue(), applied);
}

// The rows fit a step of ten: 90 + 10 = 100 is kept, while 95 + 10 = 105 and 99 + 10 = 109 pass
// 100 and become 99. Downwards, 5 - 10 and 0 - 30 both stop at 0.
void TestFrameBars::steps_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("applied");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("label");
    for (const auto vendor : {RtcManufacturerAgora, RtcManufacturerTencent}) {
        const char *name = vendor == RtcManufacturerAgora ? "agora" : "tencent";
        QTest::addRow("95 + 1, %s", name) << int(vendor) << 95 << 1 << 99 << 99 << "99%";
        QTest::addRow("99 + 1, %s", name) << int(vendor) << 99 << 1 << 99 << 99 << "99%";
        // The engine and the setting get 100; the slider stops at its top.
        QTest::addRow("90 + 1, %s", name) << int(vendor) << 90 << 1 << 100 << 99 << "100%";
        QTest::addRow("5 - 1, %s", name) << int(vendor) << 5 << -1 << 0 << 0 << "0%";
        QTest::addRow("0 - 3, %s", name) << int(vendor) << 0 << -3 << 0 << 0 << "0%";
    }
}

void TestFrameBars::steps()
{
    QFETCH(int, vendor);
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(int, applied);
    QFETCH(int, slider);
    QFETCH(QString, label);
    setUpRoomVendor(RtcManufacturer(vendor));
    atrion::ThreeSplitScreenToolBarWidget bar;
    bar.getVolumWidget()->setVolumValue(from);
    setUpRoomVendor(RtcManufacturer(vendor));  // only the step's own calls count
    bar.synchronizationVolumeValue(step);
    // Checked first because last() must not be called on an empty list. How many calls a step
    // makes is left open; the final one decides what is heard.
    QVERIFY(!appliedRoomVolumes(RtcManufacturer(vendor)).isEmpty());
    QCOMPARE(appliedRoomVolumes(RtcManufacturer(vendor)).last(), applied);
    QCOMPARE(UserDataUtil::Instance().getValue(QStringLiteral("volumValue")).toInt(), applied);
    QCOMPARE(bar.getVolumWidget()->getVolumValue(), slider);
    QCOMPARE(bar.getVolumWidget()->labelText(), label);
}

void TestFrameBars::sliderStoresTheVolume()
{
    setUpRoomVendor(RtcManufacturerTencent);
    atrion::ThreeSplitScreenToolBarWidget bar;
    setUpRoomVendor(RtcManufacturerTencent);
    // Moving the slider in code emits valueChanged as a drag does, provided the value really
    // changes.
    bar.getVolumWidget()->slider()->setValue(42);
    QCOMPARE(appliedRoomVolumes(RtcManufacturerTencent).last(), 42);
    QCOMPARE(UserDataUtil::Instance().getValue(QStringLiteral("volumValue")).toInt(), 42);
}

void TestFrameBars::fullScreenSignalCarriesFalse()
{
    atrion::ThreeSplitScreenToolBarWidget bar;
    QSignalSpy clicked(&bar, &::ThreeSplitScreenToolBarWidget::fullScreenClicked);
    bar.pushButtonFullScreen->click();
    // A second click tells a constant false from a checked state that flips: a toggling button
    // would send two different values.
    bar.pushButtonFullScreen->click();
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(0).at(0).toBool(), false);
    QCOMPARE(clicked.at(1).at(0).toBool(), false);
}

int main(int argc, char **argv)
{
    TestFrameBars test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_framebars.moc"

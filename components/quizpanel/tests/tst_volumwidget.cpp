// The volume pop-up: its slider's range and clamping, where a changed value
// goes by player type and vendor (the simulated engines, the player) and how
// it is stored, an unchanged value doing nothing, the hot-spot rules and the
// volume button's enter and leave reports.
#include "volumebutton.h"
#include "volumwidget.h"

#include "agorasimulator.h"
#include "configuremanager.h"
#include "mediabridge.h"
#include "rtcmanager.h"
#include "tempappenvironment.h"
#include "trtcsimulator.h"
#include "userdatautil.h"
#include "windowclassstyle.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

using agora::sim::AgoraSimulator;
using trtc::sim::TrtcSimulator;

namespace {

// The room volumes each simulated engine was given, oldest first.
QList<int> agoraVolumes()
{
    // Read from the simulator's journal, so the list holds what reached the engine, repeated
    // values included, since the last reset() or clearCalls().
    QList<int> volumes;
    for (const auto &call : AgoraSimulator::instance()->calls(QStringLiteral("adjustPlaybackSignalVolume")))
        volumes << call.args.value("volume").toInt();
    return volumes;
}

QList<int> tencentVolumes()
{
    QList<int> volumes;
    for (const auto &call : TrtcSimulator::instance()->calls(QStringLiteral("setAudioPlayoutVolume")))
        volumes << call.args.value("volume").toInt();
    return volumes;
}

QSlider *sliderOf(VolumWidget &panel)
{
    return panel.findChild<QSlider *>(QStringLiteral("verticalSliderVolum"));
}

} // namespace

class TestVolumWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void builtAtZero();
    void appliedByPlayerTypeAndVendor_data();
    void appliedByPlayerTypeAndVendor();
    void clamping_data();
    void clamping();
    void unchangedValueDoesNothing();
    void muteChangesNothing();
    void hotSpot_data();
    void hotSpot();
    void leavingThePanelHidesIt();
    void volumeButtonReportsEnterAndLeave();
    void dropShadowSwitchedOnceAProcess();

private:
    void setUpVendor(RtcManufacturer vendor);

    // Made anew in init() and dropped at the very end of cleanup(), so it outlives the singletons'
    // work in each test.
    std::unique_ptr<TempAppEnvironment> m_env;
};

void TestVolumWidget::init()
{
    m_env = std::make_unique<TempAppEnvironment>();
    AgoraSimulator::instance()->reset();
    TrtcSimulator::instance()->reset();
    // A failed check in init() keeps the test function from running, so no test works with a
    // half-loaded configuration.
    QVERIFY(ConfigureManager::Instance().loadFromJson(
        R"({"Config": {"environment": 1, "agoraAppId": {"production": "0123456789abcdef0123456789abcdef"}}})"));
    // Two different values that no test sets through the panel: a store that still holds 77 or 66
    // was not written to.
    UserDataUtil::getInstance()->setAgoraVolum(77);
    UserDataUtil::getInstance()->setVlcVolum(66);
}

void TestVolumWidget::cleanup()
{
    RtcManager::freeSingleton();
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    // Objects handed to deleteLater() by the teardown above are deleted here, while the temporary
    // environment still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

// The class's vendor with its engine set up, the journals empty.
void TestVolumWidget::setUpVendor(RtcManufacturer vendor)
{
    // cleanup() frees this singleton, so each test picks its vendor on a new manager. The vendor
    // is set before its engine is started.
    RtcManager *rtc = RtcManager::getInstance();
    rtc->setRtcManufacturer(vendor);
    if (vendor == RtcManufacturerAgora)
        rtc->initRtcAgora();
    else
        QVERIFY(rtc->initTencentRtc());
    // Starting an engine may leave calls of its own in the journal; after this only the panel's
    // calls are in it.
    AgoraSimulator::instance()->clearCalls();
    TrtcSimulator::instance()->clearCalls();
}

void TestVolumWidget::builtAtZero()
{
    VolumWidget panel;
    QCOMPARE(panel.size(), QSize(56, 220));
    QVERIFY(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(panel.windowFlags().testFlag(Qt::Dialog));
    QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(panel.getVolumValue(), 0);
    QCOMPARE(panel.getPlayerType(), 0);
    QCOMPARE(sliderOf(panel)->minimum(), 0);
    // The range ends at 99, not 100, which is why the clamping rows treat 100 as too high.
    QCOMPARE(sliderOf(panel)->maximum(), 99);
    QCOMPARE(sliderOf(panel)->orientation(), Qt::Vertical);
    QVERIFY(panel.findChild<QLabel *>(QStringLiteral("label"))->isHidden());
    QVERIFY(panel.getHotspotRect().isEmpty());
}

// Vendor 0 is Agora and 1 is Tencent; player type 0 is the live room and 1 the playback. Both
// vendors share one stored room volume, so the Tencent row expects 35 from getAgoraVolum() too. An
// unknown type reaches no engine and leaves both stores at 77 and 66.
void TestVolumWidget::appliedByPlayerTypeAndVendor_data()
{
    QTest::addColumn<int>("playerType");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QList<int>>("agora");
    QTest::addColumn<QList<int>>("tencent");
    QTest::addColumn<int>("roomStored");
    QTest::addColumn<int>("playerStored");
    QTest::newRow("live, agora") << 0 << 0 << QList<int>{35} << QList<int>{} << 35 << 66;
    QTest::newRow("live, tencent") << 0 << 1 << QList<int>{} << QList<int>{35} << 35 << 66;
    QTest::newRow("playback") << 1 << 0 << QList<int>{} << QList<int>{} << 77 << 35;
    QTest::newRow("unknown type") << 2 << 0 << QList<int>{} << QList<int>{} << 77 << 66;
}

void TestVolumWidget::appliedByPlayerTypeAndVendor()
{
    QFETCH(int, playerType);
    QFETCH(int, vendor);
    QFETCH(QList<int>, agora);
    QFETCH(QList<int>, tencent);
    QFETCH(int, roomStored);
    QFETCH(int, playerStored);
    setUpVendor(RtcManufacturer(vendor));
    VolumWidget panel;
    panel.setPlayerType(playerType);
    // A new panel given a stored volume applies it at once.
    panel.setVolumValue(35);
    QCOMPARE(panel.getVolumValue(), 35);
    // The label follows the value even though it is hidden when the panel is built.
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("35%"));
    QCOMPARE(agoraVolumes(), agora);
    QCOMPARE(tencentVolumes(), tencent);
    QCOMPARE(UserDataUtil::getInstance()->getAgoraVolum(), roomStored);
    QCOMPARE(UserDataUtil::getInstance()->getVlcVolum(), playerStored);
}

// Clamping comes before the comparison with the current value. In {100, 99} the 100 is applied as
// 99, so the 99 after it changes nothing and one call remains. On a new panel -5 becomes 0, the
// value it already has, so the stored 77 survives.
void TestVolumWidget::clamping_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("applied");
    QTest::addColumn<int>("stored");
    QTest::newRow("too high") << QList<int>{150} << QList<int>{99} << 99;
    QTest::newRow("the top") << QList<int>{99} << QList<int>{99} << 99;
    QTest::newRow("100 is beyond the range") << QList<int>{100, 99} << QList<int>{99} << 99;
    QTest::newRow("negative") << QList<int>{40, -5} << QList<int>{40, 0} << 0;
    QTest::newRow("negative on a new panel") << QList<int>{-5} << QList<int>{} << 77;
}

void TestVolumWidget::clamping()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, applied);
    QFETCH(int, stored);
    setUpVendor(RtcManufacturerAgora);
    VolumWidget panel;
    for (int value : values)
        panel.setVolumValue(value);
    QCOMPARE(agoraVolumes(), applied);
    QCOMPARE(UserDataUtil::getInstance()->getAgoraVolum(), stored);
}

void TestVolumWidget::unchangedValueDoesNothing()
{
    setUpVendor(RtcManufacturerTencent);
    VolumWidget panel;
    // The panel starts at 0 whatever is stored, so setting 0 is no change: the engine hears
    // nothing and the 77 is not overwritten.
    panel.setVolumValue(0);
    QVERIFY(tencentVolumes().isEmpty());
    QCOMPARE(UserDataUtil::getInstance()->getAgoraVolum(), 77);
    panel.setVolumValue(20);
    panel.setVolumValue(20);
    QCOMPARE(tencentVolumes(), QList<int>{20});
    // Moving the slider itself applies too.
    sliderOf(panel)->setValue(21);
    QCOMPARE(tencentVolumes(), (QList<int>{20, 21}));
    QCOMPARE(UserDataUtil::getInstance()->getAgoraVolum(), 21);
}

void TestVolumWidget::muteChangesNothing()
{
    setUpVendor(RtcManufacturerAgora);
    VolumWidget panel;
    panel.setVolumValue(30);
    // Drops the call made for 30, so anything in the journal afterwards would come from muting.
    AgoraSimulator::instance()->clearCalls();
    panel.setVolumeMute(true);
    panel.setVolumeMute(false);
    QCOMPARE(panel.getVolumValue(), 30);
    QVERIFY(agoraVolumes().isEmpty());
    // The slot is called directly, as the auto-connected button would do it, and must not send a
    // volume either.
    panel.on_pushButtonVolum_clicked();
    QVERIFY(agoraVolumes().isEmpty());
}

void TestVolumWidget::hotSpot_data()
{
    QTest::addColumn<QRect>("hotspot");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("staysOpen");
    // QRect edges are inclusive: right() is 100 + 40 - 1 = 139 and bottom() is 229. Both still
    // count as inside, while x = 140 or y = 230 is outside.
    const QRect button(100, 200, 40, 30);
    QTest::newRow("no hot-spot yet") << QRect() << QPoint(120, 210) << false;
    QTest::newRow("inside") << button << QPoint(120, 210) << true;
    QTest::newRow("top-left edge") << button << button.topLeft() << true;
    QTest::newRow("bottom-right edge") << button << button.bottomRight() << true;
    QTest::newRow("just right of it") << button << QPoint(button.right() + 1, 210) << false;
    QTest::newRow("just below it") << button << QPoint(120, button.bottom() + 1) << false;
}

void TestVolumWidget::hotSpot()
{
    QFETCH(QRect, hotspot);
    QFETCH(QPoint, point);
    QFETCH(bool, staysOpen);
    VolumWidget panel;
    // The row without a hot-spot leaves the setter uncalled, so it tests the panel's initial
    // state: an empty rectangle contains no point and the panel hides.
    if (!hotspot.isNull())
        panel.setHotspotRect(hotspot);
    QCOMPARE(panel.getHotspotRect(), hotspot);
    panel.show();
    panel.hideWidget(point);
    QCOMPARE(panel.isVisible(), staysOpen);
    // A hidden panel stays hidden.
    panel.hide();
    // Matters most for the rows inside the hot-spot: such a point keeps an open panel open but
    // must not bring a hidden one back.
    panel.hideWidget(point);
    QVERIFY(panel.isHidden());
}

void TestVolumWidget::leavingThePanelHidesIt()
{
    VolumWidget panel;
    panel.show();
    // Sent straight to the panel, so the test does not depend on where the real mouse pointer is.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&panel, &leave);
    QVERIFY(panel.isHidden());
}

void TestVolumWidget::volumeButtonReportsEnterAndLeave()
{
    VolumeButton button;
    QCOMPARE(button.focusPolicy(), Qt::ClickFocus);
    QSignalSpy entered(&button, &VolumeButton::volumeButtonEnterEvent);
    QSignalSpy left(&button, &VolumeButton::volumeButtonLeaveEvent);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    // Both counters are checked after each event, so a signal sent for the wrong event would be
    // noticed as well.
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    QCOMPARE(left.count(), 1);
    QCOMPARE(entered.count(), 1);
}

void TestVolumWidget::dropShadowSwitchedOnceAProcess()
{
    // Earlier tests in this process may already have caused the switch, while this test run alone
    // starts from 0. Both are accepted here, and the final count must be 1 either way.
    const int before = WindowClassStyle::dropShadowSwitches();
    QVERIFY(before <= 1);
    VolumWidget first;
    // winId() forces the native window into being without showing it. The second panel gets its
    // own native window, which must not switch the shadow again.
    first.winId();
    VolumWidget second;
    second.winId();
    first.show();
    second.show();
    QCOMPARE(WindowClassStyle::dropShadowSwitches(), 1);
}

QTEST_MAIN(TestVolumWidget)
#include "tst_volumwidget.moc"

// The device part the device check and the settings dialog share, over the
// simulated engines of both vendors: the lists filled with the stored choice
// preselected (the first device when it is gone) and applied once, nothing
// applied or stored while a box is filled or cleared, two devices of one name
// kept apart, each later choice applied and stored once, the rows' states, the
// two sound tests with their captions and the refusal in a channel, and the
// network level's words.

#include "classroomtestsupport.h"
#include "devicetestsupport.h"
#include "devicecheckpanel.h"
#include "devicemanger.h"
#include "mediabridge.h"
#include "rtcdevice.h"
#include "toast.h"
#include "userdatautil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using agora::sim::AgoraSimulator;
using trtc::sim::TrtcSimulator;

namespace {

using Vendor = DeviceTest::Engine;
using namespace DeviceTest;

// The widgets of a window's form, as the panel sees them.
struct Rig
{
    // Sets the widgets up first, then builds the panel, then connects, since the panel is the
    // context object of every connection. A click or an index change in a test therefore takes the
    // same way into the panel as a person's action.
    explicit Rig(DeviceCheckPanel::StateLook look = DeviceCheckPanel::StateLook::ImageWithTooltip)
    {
        // Checkable, so a click flips the button before clicked is emitted and the panel's slot
        // already finds the new state. The tests read that state to tell a started test from a
        // stopped one.
        for (QPushButton *button : {&microphoneTest, &loudspeakerTest})
            button->setCheckable(true);
        microphoneTest.setText(DeviceCheckPanel::kMicrophoneIdle);
        loudspeakerTest.setText(DeviceCheckPanel::kLoudspeakerIdle);
        DeviceCheckPanel::Widgets widgets;
        // The index in boxes and states is the Kind's integer value: microphone 0, loudspeaker 1,
        // camera 2. box() and state() rely on it, so a reordered Kind would check the wrong row.
        widgets.microphones = &boxes[0];
        widgets.loudspeakers = &boxes[1];
        widgets.cameras = &boxes[2];
        widgets.microphoneState = &states[0];
        widgets.loudspeakerState = &states[1];
        widgets.cameraState = &states[2];
        widgets.microphoneTest = &microphoneTest;
        widgets.loudspeakerTest = &loudspeakerTest;
        widgets.networkQuality = &network;
        panel = std::make_unique<DeviceCheckPanel>(widgets, look);
        // As the windows' by-name slots do.
        for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera})
            QObject::connect(&box(kind), QOverload<int>::of(&QComboBox::currentIndexChanged), panel.get(),
                             [this, kind] { panel->choose(kind); });
        QObject::connect(&microphoneTest, &QPushButton::clicked, panel.get(), [this] { panel->microphoneTestClicked(); });
        QObject::connect(&loudspeakerTest, &QPushButton::clicked, panel.get(),
                         [this] { panel->loudspeakerTestClicked(); });
    }

    QComboBox &box(Kind kind) { return boxes[int(kind)]; }
    QLabel &state(Kind kind) { return states[int(kind)]; }

    QComboBox boxes[3];
    QLabel states[3];
    QPushButton microphoneTest;
    QPushButton loudspeakerTest;
    QLabel network;
    // Declared last and so destroyed first, while the widgets it points to still live. Its
    // connections go with it, so boxes and buttons being torn down can't call into a dead panel.
    std::unique_ptr<DeviceCheckPanel> panel;
};

// The panel has one way in for each vendor: Agora's devices are enumerated through the manager,
// Tencent's come from a list function passed in. Both have to end in the same boxes, states and
// stored choices, so the tests run them against the same expectations.
void fill(Vendor vendor, Rig &rig)
{
    if (vendor == Vendor::Agora)
        rig.panel->fillEnumerated(RtcManager::getInstance());
    else
        rig.panel->fillDescribed(RtcManager::getInstance(), engineDeviceList);
}

// Keeps the order of the box, so a comparison checks the sequence of the devices as well as their
// names.
QStringList texts(const QComboBox &box)
{
    QStringList names;
    for (int i = 0; i < box.count(); ++i)
        names << box.itemText(i);
    return names;
}


// Compared as whole strings with the labels' style sheets, so a changed path or even a space in
// the panel's text has to be repeated here.
const QString kNormalStyle = QStringLiteral("image: url(:/vureZiruroDedozoz/Resources/images/regular.png);");
const QString kAbnormalStyle = QStringLiteral("image: url(:/vureZiruroDedozoz/Resources/images/abnormity.png);");
const QString kAbnormalTip = QStringLiteral("设备异常，请检查是否被禁用或者驱动是否正常");

} // namespace

// These enums are used as data columns, which QtTest stores in QVariants; without the declarations
// addColumn and QFETCH would not compile for them.
Q_DECLARE_METATYPE(Vendor)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(DeviceCheckPanel::StateLook)

class TestDeviceChoice : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh fixture for each data row. The bridge is a singleton that outlives rows, so it
        // is uninitialised here and again in cleanup, there before the fixture goes away.
        m_class = std::make_unique<ClassroomFixture>();
        Mediabridge::GetInstance()->Uninitialize(nullptr);
        QCOMPARE(m_class->env.isValid(), true);
    }
    void cleanup()
    {
        Mediabridge::GetInstance()->Uninitialize(nullptr);
        m_class.reset();
    }

    void fillPreselectsTheStoredChoiceAndAppliesItOnce_data();
    void fillPreselectsTheStoredChoiceAndAppliesItOnce();
    void anUnreadableListLeavesEveryRowAbnormal();
    void eachChoiceAppliesAndStoresOnce_data();
    void eachChoiceAppliesAndStoresOnce();
    void aClearedBoxAppliesAndStoresNothing_data();
    void aClearedBoxAppliesAndStoresNothing();
    void stateLooks_data();
    void stateLooks();
    void microphoneTestRefusedInAChannel();
    void eachSoundTestStopsTheOther_data();
    void eachSoundTestStopsTheOther();
    void networkWords_data();
    void networkWords();

private:
    std::unique_ptr<ClassroomFixture> m_class;
};

// Six rows for each of three kinds and two vendors, 36 in all. Whenever the stored id can't be
// found in a non-empty list, the first device is chosen and also replaces the stored id.
void TestDeviceChoice::fillPreselectsTheStoredChoiceAndAppliesItOnce_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("storedBefore"); // null: nothing stored
    QTest::addColumn<bool>("sameNames");       // the two devices share one name
    QTest::addColumn<bool>("empty");           // the engine lists no device of the kind
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("appliedIds");
    QTest::addColumn<QString>("storedAfter");

    const char *kindNames[] = {"microphone", "loudspeaker", "camera"};
    for (const Vendor vendor : {Vendor::Agora, Vendor::Tencent}) {
        const char *vendorName = vendor == Vendor::Agora ? "agora" : "tencent";
        for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
            const char *k = kindNames[int(kind)];
            // The lists are indexed by the Kind's integer value, like kindNames; for the
            // loudspeaker the ids are spk-1 and spk-2.
            const QString first = QStringList{"mic-1", "spk-1", "cam-1"}.at(int(kind));
            const QString second = QStringList{"mic-2", "spk-2", "cam-2"}.at(int(kind));
            QTest::addRow("%s %s: the stored second device", vendorName, k)
                << vendor << kind << second << false << false << 1 << QStringList{second} << second;
            QTest::addRow("%s %s: the stored device is gone", vendorName, k)
                << vendor << kind << QStringLiteral("unplugged") << false << false << 0 << QStringList{first} << first;
            QTest::addRow("%s %s: nothing stored", vendorName, k)
                << vendor << kind << QString() << false << false << 0 << QStringList{first} << first;
            QTest::addRow("%s %s: an empty id stored", vendorName, k)
                << vendor << kind << QStringLiteral("") << false << false << 0 << QStringList{first} << first;
            QTest::addRow("%s %s: two of one name, the second stored", vendorName, k)
                << vendor << kind << second << true << false << 1 << QStringList{second} << second;
            // With no device listed nothing is current (-1) and nothing is applied, yet the stored
            // id stays, so the choice is still there when the device comes back.
            QTest::addRow("%s %s: none listed", vendorName, k)
                << vendor << kind << second << false << true << -1 << QStringList{} << second;
        }
    }
}

void TestDeviceChoice::fillPreselectsTheStoredChoiceAndAppliesItOnce()
{
    QFETCH(Vendor, vendor);
    QFETCH(Kind, kind);
    QFETCH(QString, storedBefore);
    QFETCH(bool, sameNames);
    QFETCH(bool, empty);
    QFETCH(int, current);
    QFETCH(QStringList, appliedIds);
    QFETCH(QString, storedAfter);

    const Devices all[] = {kMicrophones, kLoudspeakers, kCameras};
    // Every kind gets its devices before the engine starts, but only the kind under test is
    // altered. The list is copied first, so the shared constants and the expectations built from
    // them stay as they are.
    for (const Kind each : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        Devices devices = all[int(each)];
        if (each == kind && sameNames)
            devices[1].name = devices[0].name;
        if (each == kind && empty)
            devices.clear();
        setEngineDevices(vendor, each, devices);
    }
    startEngine(vendor);
    store(kind, storedBefore);
    // Drops the calls made by starting the engine, so the journals hold only what the panel
    // causes.
    clearJournals();
    Rig rig;
    // What an earlier fill left behind is replaced.
    rig.box(kind).addItem(QStringLiteral("旧设备"), QStringLiteral("old"));
    // The first entry added to an empty box becomes current and emits the change, so the panel's
    // choose has already run once. Whatever it called must not count towards the fill, which is to
    // apply exactly one device.
    clearJournals();

    fill(vendor, rig);

    QComboBox &box = rig.box(kind);
    QStringList names;
    // With shared names both entries read alike, so the text check can't tell which was picked;
    // the index and the applied id do that.
    if (!empty)
        names = QStringList{all[int(kind)].at(0).name, sameNames ? all[int(kind)].at(0).name : all[int(kind)].at(1).name};
    QCOMPARE(texts(box), names);
    QCOMPARE(box.currentIndex(), current);
    // One apply of the chosen device, none of an entry passing by while the box filled.
    QCOMPARE(applied(vendor, kind), appliedIds);
    QCOMPARE(stored(kind), storedAfter);
    // value(0) gives an empty string for an empty list, so the row without devices expects no
    // chosen id, while at(0) would assert there.
    QCOMPARE(rig.panel->chosenId(kind), appliedIds.value(0));
    QCOMPARE(rig.state(kind).styleSheet(), empty ? kAbnormalStyle : kNormalStyle);
    QCOMPARE(rig.state(kind).toolTip(), empty ? kAbnormalTip : QStringLiteral("设备正常"));
    // The other kinds took their first device.
    for (const Kind other : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        if (other == kind)
            continue;
        QCOMPARE(applied(vendor, other), QStringList{all[int(other)].at(0).id});
        QCOMPARE(rig.state(other).styleSheet(), kNormalStyle);
    }
    // The device manager holds what the boxes show.
    DeviceManger *devices = RtcManager::getInstance()->getDeviceManger();
    // In the order of Kind, so the tested kind's value picks its list.
    const QList<RTC::Device> lists[] = {devices->getMicrophoneList(), devices->getLoudspeakerList(),
                                        devices->getCameraList()};
    QCOMPARE(lists[int(kind)].size(), names.size());
}

void TestDeviceChoice::anUnreadableListLeavesEveryRowAbnormal()
{
    for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        // The engine does have devices, but reading the list is made to fail before it starts. So
        // the empty boxes come from the failure and not from a lack of devices, and the stored
        // choice has to survive it.
        setEngineDevices(Vendor::Tencent, kind, kMicrophones);
        TrtcSimulator::instance()->setDeviceListAvailable(trtcType(kind), false);
        store(kind, QStringLiteral("kept"));
    }
    startEngine(Vendor::Tencent);
    clearJournals();
    Rig rig;

    fill(Vendor::Tencent, rig);

    for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        QCOMPARE(rig.box(kind).count(), 0);
        QCOMPARE(rig.state(kind).styleSheet(), kAbnormalStyle);
        QCOMPARE(applied(Vendor::Tencent, kind), QStringList());
        QCOMPARE(stored(kind), QStringLiteral("kept"));
    }
}

void TestDeviceChoice::eachChoiceAppliesAndStoresOnce_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<Kind>("kind");
    for (const Vendor vendor : {Vendor::Agora, Vendor::Tencent}) {
        for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera})
            QTest::addRow("%s, %s", vendor == Vendor::Agora ? "agora" : "tencent",
                          QStringList{"microphone", "loudspeaker", "camera"}.at(int(kind)).toLatin1().constData())
                << vendor << kind;
    }
}

// Follows one box through two changes. All kinds share the ids dev-a and dev-b, which is possible
// because applied() and stored() are asked by kind.
void TestDeviceChoice::eachChoiceAppliesAndStoresOnce()
{
    QFETCH(Vendor, vendor);
    QFETCH(Kind, kind);
    // Two devices of one name: the one picked is the one applied.
    const Devices twins = {{"dev-a", QStringLiteral("USB 设备")}, {"dev-b", QStringLiteral("USB 设备")}};
    for (const Kind each : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera})
        setEngineDevices(vendor, each, twins);
    startEngine(vendor);
    Rig rig;
    fill(vendor, rig);
    clearJournals();

    // The journal isn't cleared between the two changes, so it grows from dev-b to dev-b, dev-a. A
    // second apply for either change would show as an extra entry.
    rig.box(kind).setCurrentIndex(1);
    QCOMPARE(applied(vendor, kind), QStringList{"dev-b"});
    QCOMPARE(stored(kind), QStringLiteral("dev-b"));
    QCOMPARE(rig.panel->chosenId(kind), QStringLiteral("dev-b"));

    rig.box(kind).setCurrentIndex(0);
    QCOMPARE(applied(vendor, kind), (QStringList{"dev-b", "dev-a"}));
    QCOMPARE(stored(kind), QStringLiteral("dev-a"));

    // The settings dialog's save applies the choices once more.
    clearJournals();
    // The index doesn't move here, so the box emits nothing; the apply has to come from the
    // panel's own call.
    rig.panel->applyChosenAgain();
    QCOMPARE(applied(vendor, kind), QStringList{"dev-a"});
}

void TestDeviceChoice::aClearedBoxAppliesAndStoresNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("microphone") << Kind::Microphone;
    QTest::newRow("loudspeaker") << Kind::Loudspeaker;
    QTest::newRow("camera: its empty text") << Kind::Camera;
}

void TestDeviceChoice::aClearedBoxAppliesAndStoresNothing()
{
    QFETCH(Kind, kind);
    // Only the tested kind gets a list here; the other boxes take whatever the simulator offers
    // and aren't looked at.
    setEngineDevices(Vendor::Tencent, kind, kMicrophones);
    startEngine(Vendor::Tencent);
    Rig rig;
    fill(Vendor::Tencent, rig);
    clearJournals();
    const QString before = stored(kind);
    // Makes sure the fill stored an id; had it stored nothing, the later comparisons with the old
    // value would prove little.
    QVERIFY(!before.isEmpty());

    // Cleared with its signals on, as a person or a later fill never sees it.
    rig.box(kind).clear();
    // Clearing sets the index to -1 and emits the change, so choose runs with no entry to take an
    // id from. The entry added next becomes current and runs it again, this time with a text but
    // no data.
    QCOMPARE(rig.box(kind).currentIndex(), -1);
    QCOMPARE(applied(Vendor::Tencent, kind), QStringList());
    QCOMPARE(stored(kind), before);
    // An entry without an id changes nothing either.
    rig.box(kind).addItem(QStringLiteral("无编号"));
    QCOMPARE(applied(Vendor::Tencent, kind), QStringList());
    QCOMPARE(stored(kind), before);
}

// State 0 is normal and 1 abnormal; other numbers, tried on both sides with 2 and -1, must leave
// the label untouched. Only the image look sets a tooltip, so the settings rows expect none.
void TestDeviceChoice::stateLooks_data()
{
    QTest::addColumn<DeviceCheckPanel::StateLook>("look");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("style"); // null: unchanged
    QTest::addColumn<QString>("tip");
    using Look = DeviceCheckPanel::StateLook;
    const QString border = QStringLiteral("border-image: url(:/vureZiruroDedozoz/Resources/images/%1);");
    QTest::newRow("device check, normal") << Look::ImageWithTooltip << 0 << kNormalStyle << QStringLiteral("设备正常");
    QTest::newRow("device check, abnormal") << Look::ImageWithTooltip << 1 << kAbnormalStyle << kAbnormalTip;
    QTest::newRow("device check, other") << Look::ImageWithTooltip << 2 << QString() << QString();
    QTest::newRow("settings, normal") << Look::BorderImage << 0 << border.arg("regular.png") << QString();
    QTest::newRow("settings, abnormal") << Look::BorderImage << 1 << border.arg("abnormity.png") << QString();
    QTest::newRow("settings, other") << Look::BorderImage << -1 << QString() << QString();
}

void TestDeviceChoice::stateLooks()
{
    QFETCH(DeviceCheckPanel::StateLook, look);
    QFETCH(int, state);
    QFETCH(QString, style);
    QFETCH(QString, tip);
    Rig rig(look);
    for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        // A marker no look produces: if it is still there after setState, the panel wrote no
        // style. No engine is started, because setState is tried here on the labels alone.
        rig.state(kind).setStyleSheet(QStringLiteral("before"));
        rig.panel->setState(kind, state);
        QCOMPARE(rig.state(kind).styleSheet(), style.isNull() ? QStringLiteral("before") : style);
        QCOMPARE(rig.state(kind).toolTip(), tip);
    }
}

void TestDeviceChoice::microphoneTestRefusedInAChannel()
{
    startEngine(Vendor::Tencent);
    Rig rig;
    fill(Vendor::Tencent, rig);
    // Joined only after the fill, and the journal is cleared afterwards, so the later count of
    // zero calls speaks for the click alone.
    RtcManager::getInstance()->setChannelStatus(ChannelStatusJoined);
    clearJournals();
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);

    // The click has already checked the button when the panel refuses, and the panel doesn't turn
    // it back. That is why the next click, after leaving the channel, unchecks it and takes the
    // stopping path: one stop call for a test that never started, and no start.
    rig.microphoneTest.click();
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().at(0).toInt(), 20);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("抱歉，直播间内不能进行麦克风检测，请退出直播间再进行麦克风检测"));
    // The button stays as the click left it, with its old text; no test runs.
    QVERIFY(rig.microphoneTest.isChecked());
    QCOMPARE(rig.microphoneTest.text(), QStringLiteral("开始测试"));
    QCOMPARE(TrtcSimulator::instance()->calls().size(), 0);

    // Out of the channel the next click turns it off and stops the test.
    RtcManager::getInstance()->setChannelStatus(ChannelStatusLeft);
    rig.microphoneTest.click();
    QVERIFY(!rig.microphoneTest.isChecked());
    QCOMPARE(rig.microphoneTest.text(), QStringLiteral("开始测试"));
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("stopMicDeviceTest")).size(), 1);
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("startMicDeviceTest")).size(), 0);
}

// Each vendor's own method names for the same four steps, so a single test body serves both. Plain
// literals are enough here, as QtTest converts them for a QString column.
void TestDeviceChoice::eachSoundTestStopsTheOther_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<QString>("micStart");
    QTest::addColumn<QString>("micStop");
    QTest::addColumn<QString>("speakerStart");
    QTest::addColumn<QString>("speakerStop");
    QTest::newRow("agora") << Vendor::Agora << "startEchoTest" << "stopEchoTest" << "startPlaybackDeviceTest"
                           << "stopPlaybackDeviceTest";
    QTest::newRow("tencent") << Vendor::Tencent << "startMicDeviceTest" << "stopMicDeviceTest"
                             << "startSpeakerDeviceTest" << "stopSpeakerDeviceTest";
}

void TestDeviceChoice::eachSoundTestStopsTheOther()
{
    QFETCH(Vendor, vendor);
    QFETCH(QString, micStart);
    QFETCH(QString, micStop);
    QFETCH(QString, speakerStart);
    QFETCH(QString, speakerStop);
    startEngine(vendor);
    Rig rig;
    fill(vendor, rig);
    const QStringList testMethods{micStart, micStop, speakerStart, speakerStop};
    // Filters the journal to the four test methods, so other engine calls don't disturb the
    // expected sequences. It reads the journal at each call, hence the clearing before each step.
    const auto methods = [vendor, testMethods] { return heard(vendor, testMethods); };

    clearJournals();
    rig.microphoneTest.click();
    QCOMPARE(rig.microphoneTest.text(), QStringLiteral("停止测试"));
    QCOMPARE(rig.loudspeakerTest.text(), QStringLiteral("播放声音"));
    // The other test is stopped before the new one starts, even though no loudspeaker test was
    // running. The order is part of the check, so swapping the two calls in the panel fails here.
    QCOMPARE(methods(), (QStringList{speakerStop, micStart}));

    clearJournals();
    rig.loudspeakerTest.click();
    // The microphone button was never clicked a second time; the panel has to uncheck it and
    // restore its caption when the loudspeaker test takes over.
    QVERIFY(!rig.microphoneTest.isChecked());
    QVERIFY(rig.loudspeakerTest.isChecked());
    QCOMPARE(rig.microphoneTest.text(), QStringLiteral("开始测试"));
    QCOMPARE(rig.loudspeakerTest.text(), QStringLiteral("停止播放"));
    QCOMPARE(methods(), (QStringList{micStop, speakerStart}));

    clearJournals();
    rig.loudspeakerTest.click();
    QCOMPARE(rig.loudspeakerTest.text(), QStringLiteral("播放声音"));
    // The microphone's stop reaches an engine that stops only a running test (Agora's) as nothing.
    QCOMPARE(methods().last(), speakerStop);
    // Turning a test off must not set the other one going again.
    QVERIFY(!methods().contains(micStart) && !methods().contains(speakerStart));

    rig.microphoneTest.click();
    // Releases both buttons after a microphone test was started again. The first caption goes to
    // the microphone button; the null one for the loudspeaker must leave its text as it is instead
    // of blanking it.
    rig.panel->releaseTestButtons(QStringLiteral("开始测试"), QString());
    QVERIFY(!rig.microphoneTest.isChecked());
    QCOMPARE(rig.microphoneTest.text(), QStringLiteral("开始测试"));
    QCOMPARE(rig.loudspeakerTest.text(), QStringLiteral("播放声音"));
}

// The level is the index into the words, so level 3 gives the fourth, "一般". Numbers just outside 0
// to 8 are expected to give the error word; a new level needs both the array and the loop's end
// changed.
void TestDeviceChoice::networkWords_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("word");
    const char *words[] = {"未知", "极好", "良好", "一般", "略差", "非常差", "极差", "无法检测", "检测未完成"};
    for (int level = 0; level <= 8; ++level)
        QTest::addRow("%d", level) << level << QString::fromUtf8(words[level]);
    QTest::newRow("9") << 9 << QStringLiteral("错误");
    QTest::newRow("-1") << -1 << QStringLiteral("错误");
}

// The label and the static lookup are checked against the same word, so they can't drift apart.
// Neither needs an engine or a filled box.
void TestDeviceChoice::networkWords()
{
    QFETCH(int, level);
    QFETCH(QString, word);
    Rig rig;
    rig.panel->setNetworkQuality(level);
    QCOMPARE(rig.network.text(), word);
    QCOMPARE(DeviceCheckPanel::networkQualityWord(level), word);
}

// Supplies main with a QApplication, which the widgets in Rig need. The moc output follows because
// the test class is defined in this source file.
QTEST_MAIN(TestDeviceChoice)
#include "tst_devicechoice.moc"

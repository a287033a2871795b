/*
 * Fills the microphone, loudspeaker and camera boxes, applies the selected devices to the engine
 * and runs the two sound tests. Either fill method stores the lists in the device manager, and the
 * shared fill step reads them back, selects the stored device or the first one, applies it and
 * sets the state icons. The chosen ids are kept in the panel, so they can be applied again later.
 * Only one sound test runs at a time: starting either one first stops the other.
 */
#include "devicecheckpanel.h"

#include "av_device.h"
#include "classkitlogging.h"
#include "devicemanger.h"
#include "rtcdevice.h"
#include "rtcmanager.h"
#include "tencentconfhubjsonutil.h"
#include "toast.h"
#include "userdatautil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <vector>

const QString DeviceCheckPanel::kMicrophoneIdle = QStringLiteral("开始测试");
const QString DeviceCheckPanel::kMicrophoneRunning = QStringLiteral("停止测试");
const QString DeviceCheckPanel::kLoudspeakerIdle = QStringLiteral("播放声音");
const QString DeviceCheckPanel::kLoudspeakerRunning = QStringLiteral("停止播放");
const QString DeviceCheckPanel::kInChannelToast =
    QStringLiteral("抱歉，直播间内不能进行麦克风检测，请退出直播间再进行麦克风检测");

namespace {

constexpr int kToastKind = 20;

using Kind = DeviceCheckPanel::Kind;

int indexOf(Kind kind)
{
    return static_cast<int>(kind);
}

} // namespace

DeviceCheckPanel::DeviceCheckPanel(const Widgets &widgets, StateLook look, QObject *parent)
    : QObject(parent), m_widgets(widgets), m_look(look)
{
}

DeviceCheckPanel::~DeviceCheckPanel() = default;

// A control callback, when set, decides alone which manager receives device and test commands. Its
// null answer is not replaced by the manager from the last fill, so callers must check the result.
RtcManager *DeviceCheckPanel::controlManager() const
{
    return m_controlManager ? m_controlManager() : m_rtcManager;
}

void DeviceCheckPanel::fillEnumerated(RtcManager *rtcManager)
{
    // Stored before the fill, because applying a device and checking the channel state both may
    // fall back on this pointer.
    m_rtcManager = rtcManager;
    std::vector<AV_Device> microphones;
    std::vector<AV_Device> loudspeakers;
    std::vector<AV_Device> cameras;
    if (rtcManager)
        rtcManager->enumDevices(microphones, loudspeakers, cameras);
    // The lists pass through the device manager and are read back from it, so without one the
    // boxes end up empty and every row is abnormal.
    if (DeviceManger *devices = rtcManager ? rtcManager->getDeviceManger() : nullptr) {
        devices->setMicrophoneList(microphones);
        devices->setLoudspeakerList(loudspeakers);
        devices->setCameraList(cameras);
    }
    fill(rtcManager);
}

void DeviceCheckPanel::fillDescribed(RtcManager *rtcManager, const DeviceListCall &call)
{
    m_rtcManager = rtcManager;
    QList<RTC::Device> microphones;
    QList<RTC::Device> loudspeakers;
    QList<RTC::Device> cameras;
    // An unreadable answer does not end the fill: the boxes must still be rebuilt and the icons
    // set, or they would go on showing the previous devices.
    if (!TencentConfhubJsonUtil::getDeviceList(call, microphones, loudspeakers, cameras))
        qCWarning(lcClasskit) << "the engine gave no readable device list: every device row is abnormal";
    if (DeviceManger *devices = rtcManager ? rtcManager->getDeviceManger() : nullptr) {
        devices->setMicrophoneList(microphones);
        devices->setLoudspeakerList(loudspeakers);
        devices->setCameraList(cameras);
    }
    fill(rtcManager);
}

// The boxes show the device manager's lists. Their signals stay blocked while
// they are cleared and refilled, so no passing entry is applied or stored:
// the stored choice (else the first device) is then applied once.
void DeviceCheckPanel::fill(RtcManager *rtcManager)
{
    const UserDataUtil *settings = UserDataUtil::getInstance();
    // The order of this array and of the lists below must match the numeric values of Kind, since
    // both are indexed by them.
    const QString stored[3] = {settings->getMicrophoneId(), settings->getLoudspeakerId(), settings->getCameraId()};
    DeviceManger *devices = rtcManager ? rtcManager->getDeviceManger() : nullptr;
    const QList<RTC::Device> lists[3] = {
        devices ? devices->getMicrophoneList() : QList<RTC::Device>(),
        devices ? devices->getLoudspeakerList() : QList<RTC::Device>(),
        devices ? devices->getCameraList() : QList<RTC::Device>(),
    };
    for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        QComboBox *combo = box(kind);
        const QList<RTC::Device> &list = lists[indexOf(kind)];
        {
            const QSignalBlocker blocker(combo);
            combo->clear();
            // With ids a, b and c, a stored b selects row 1, while a stored id that is no longer
            // present leaves row 0. An empty list gives -1, Qt's value for no selection. If an id
            // occurs twice, the later row wins.
            int current = list.isEmpty() ? -1 : 0;
            for (int i = 0; i < list.size(); ++i) {
                combo->addItem(list.at(i).deviceName, list.at(i).deviceId);
                if (!stored[indexOf(kind)].isEmpty() && list.at(i).deviceId == stored[indexOf(kind)])
                    current = i;
            }
            combo->setCurrentIndex(current);
        }
        // Cleared first so that a device from an earlier fill is not applied again by
        // applyChosenAgain once its list is empty.
        m_chosen[indexOf(kind)].clear();
        // With no current row the data is an invalid variant, which converts to an empty string,
        // so nothing is applied.
        const QString id = combo->currentData().toString();
        if (!id.isEmpty())
            apply(kind, id);
    }
    for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera})
        setState(kind, lists[indexOf(kind)].isEmpty() ? Abnormal : Normal);
}

void DeviceCheckPanel::choose(Kind kind)
{
    // The id is the item data stored beside the visible name. A box without a selection yields an
    // empty id and leaves the earlier choice in force.
    const QString id = box(kind)->currentData().toString();
    if (id.isEmpty())
        return;
    apply(kind, id);
}

QString DeviceCheckPanel::chosenId(Kind kind) const
{
    return m_chosen[indexOf(kind)];
}

// Repeats the remembered ids rather than reading the boxes, so a manager that becomes available
// later receives the same devices. Kinds without a choice are skipped.
void DeviceCheckPanel::applyChosenAgain()
{
    for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        const QString id = m_chosen[indexOf(kind)];
        if (!id.isEmpty())
            apply(kind, id);
    }
}

void DeviceCheckPanel::apply(Kind kind, const QString &id)
{
    // Remembered before the manager is looked up, so a choice made while there is none still waits
    // for applyChosenAgain.
    m_chosen[indexOf(kind)] = id;
    RtcManager *rtc = controlManager();
    if (!rtc)
        return;
    switch (kind) {
    case Kind::Microphone:
        rtc->setMicrophone(id);
        break;
    case Kind::Loudspeaker:
        rtc->setLoudspeaker(id);
        break;
    case Kind::Camera:
        rtc->setCamera(id);
        break;
    }
}

void DeviceCheckPanel::microphoneTestClicked()
{
    // The channel check asks the manager given to the last fill, even when a control callback
    // directs the commands elsewhere. It comes before any test is touched, so a refused click does
    // not stop a running loudspeaker test.
    if (m_rtcManager && m_rtcManager->getChannelStatus() == ChannelStatusJoined) {
        qCDebug(lcClasskit).noquote() << QStringLiteral("用户当前还在频道内，不能进行麦克风检测");
        Toast::showToast(kToastKind, kInChannelToast, nullptr);
        return;
    }
    RtcManager *rtc = controlManager();
    // The loudspeaker test is ended, in the button and in the engine, before the microphone test
    // starts, since the two must not run together.
    m_widgets.loudspeakerTest->setChecked(false);
    m_widgets.loudspeakerTest->setText(kLoudspeakerIdle);
    if (rtc)
        rtc->testLoudspeaker(false);
    // A checkable button has already toggled by the time its click is handled, so checked here
    // means start and unchecked means stop.
    const bool start = m_widgets.microphoneTest->isChecked();
    m_widgets.microphoneTest->setText(start ? kMicrophoneRunning : kMicrophoneIdle);
    if (rtc)
        rtc->testMicrophone(start);
}

void DeviceCheckPanel::loudspeakerTestClicked()
{
    RtcManager *rtc = controlManager();
    // The mirror of the microphone case, but with no channel check: the loudspeaker can be tested
    // during a class.
    m_widgets.microphoneTest->setChecked(false);
    m_widgets.microphoneTest->setText(kMicrophoneIdle);
    if (rtc)
        rtc->testMicrophone(false);
    const bool start = m_widgets.loudspeakerTest->isChecked();
    m_widgets.loudspeakerTest->setText(start ? kLoudspeakerRunning : kLoudspeakerIdle);
    if (rtc)
        rtc->testLoudspeaker(start);
}

// Resets only the buttons; the engine's tests are not stopped here, so a caller that wants silence
// must stop them itself.
void DeviceCheckPanel::releaseTestButtons(const QString &microphoneCaption, const QString &loudspeakerCaption)
{
    m_widgets.microphoneTest->setChecked(false);
    m_widgets.loudspeakerTest->setChecked(false);
    // A null caption means leave the text alone, whereas an empty but non-null one would blank the
    // button.
    if (!microphoneCaption.isNull())
        m_widgets.microphoneTest->setText(microphoneCaption);
    if (!loudspeakerCaption.isNull())
        m_widgets.loudspeakerTest->setText(loudspeakerCaption);
}

void DeviceCheckPanel::setState(Kind kind, int state)
{
    // Any other value leaves the icon and its tooltip as they were.
    if (state != Normal && state != Abnormal)
        return;
    QLabel *icon = stateIcon(kind);
    icon->setStyleSheet(stateStyleSheet(m_look, state));
    if (m_look == StateLook::ImageWithTooltip)
        icon->setToolTip(state == Normal ? QStringLiteral("设备正常")
                                         : QStringLiteral("设备异常，请检查是否被禁用或者驱动是否正常"));
}

// The look picks the style property and the state picks the picture: BorderImage with Normal gives
// a border-image rule naming regular.png. Any state but Normal gets the abnormal picture.
QString DeviceCheckPanel::stateStyleSheet(StateLook look, int state)
{
    const QString image = state == Normal ? QStringLiteral("regular.png") : QStringLiteral("abnormity.png");
    const QString property = look == StateLook::BorderImage ? QStringLiteral("border-image") : QStringLiteral("image");
    return QStringLiteral("%1: url(:/vureZiruroDedozoz/Resources/images/%2);").arg(property, image);
}

void DeviceCheckPanel::setNetworkQuality(int level)
{
    m_widgets.networkQuality->setText(networkQualityWord(level));
}

QString DeviceCheckPanel::networkQualityWord(int level)
{
    static const char *const words[] = {"未知", "极好", "良好", "一般", "略差", "非常差", "极差", "无法检测", "检测未完成"};
    // The position in this table is the level, so the order matters: level 1 gives the second
    // word. The nine words cover levels 0 to 8, and 9 or a negative level gives the error word.
    // The bound follows the table's size when words are added.
    if (level < 0 || level >= int(sizeof words / sizeof *words))
        return QStringLiteral("错误");
    return QString::fromUtf8(words[level]);
}

QComboBox *DeviceCheckPanel::box(Kind kind) const
{
    switch (kind) {
    case Kind::Microphone:
        return m_widgets.microphones;
    case Kind::Loudspeaker:
        return m_widgets.loudspeakers;
    case Kind::Camera:
        // The camera leaves the switch and uses the final return, which also gives any value
        // outside the enumeration a result.
        break;
    }
    return m_widgets.cameras;
}

QLabel *DeviceCheckPanel::stateIcon(Kind kind) const
{
    switch (kind) {
    case Kind::Microphone:
        return m_widgets.microphoneState;
    case Kind::Loudspeaker:
        return m_widgets.loudspeakerState;
    case Kind::Camera:
        break;
    }
    return m_widgets.cameraState;
}

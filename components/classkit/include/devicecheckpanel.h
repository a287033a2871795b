#pragma once

#include "classkit_export.h"

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class RtcManager;

// What the device check and the settings dialog share over their own forms:
// the three device lists and their states, the choice of a device, the
// microphone and loudspeaker tests with their captions, and the network level
// as a word. The windows keep their by-name slots and hand them on here.
// GUI thread only.
class CLASSKIT_EXPORT DeviceCheckPanel : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Microphone, Loudspeaker, Camera };
    // A device row's state: 0 normal, 1 abnormal.
    enum DeviceState { Normal = 0, Abnormal = 1 };
    // How a row's state icon shows: the device check's image with a tooltip,
    // or the settings dialog's border image alone.
    enum class StateLook { ImageWithTooltip, BorderImage };

    // The form's widgets this panel works on; the window owns them.
    struct Widgets
    {
        QComboBox *microphones = nullptr;
        QComboBox *loudspeakers = nullptr;
        QComboBox *cameras = nullptr;
        QLabel *microphoneState = nullptr;
        QLabel *loudspeakerState = nullptr;
        QLabel *cameraState = nullptr;
        QPushButton *microphoneTest = nullptr;
        QPushButton *loudspeakerTest = nullptr;
        QLabel *networkQuality = nullptr;
    };

    DeviceCheckPanel(const Widgets &widgets, StateLook look, QObject *parent = nullptr);
    ~DeviceCheckPanel() override;

    // The real-time wrapper every control works through; not owned. Without
    // one the controls change only the window.
    RtcManager *rtcManager() const { return m_rtcManager; }
    void setRtcManager(RtcManager *rtcManager) { m_rtcManager = rtcManager; }
    // The wrapper the choices and the sound tests act on, asked each time; the
    // lists' wrapper (above) when none is set. The channel check of the
    // microphone test stays on the lists' wrapper.
    using ManagerSource = std::function<RtcManager *()>;
    void setControlManager(ManagerSource source) { m_controlManager = std::move(source); }
    RtcManager *controlManager() const;

    // The lists of the engine that enumerates its devices (enumDevices).
    void fillEnumerated(RtcManager *rtcManager);
    // The engine's text-out call for its device list: its length first (a
    // null buffer), then the text (Mediabridge::GetDevicesList).
    using DeviceListCall = std::function<int(char *buffer, int *length)>;
    // The lists of the engine that describes them in a text, read through
    // call. A text that cannot be had or read gives empty lists, their rows
    // abnormal.
    void fillDescribed(RtcManager *rtcManager, const DeviceListCall &call);

    // The device the box now shows applied (and stored by the wrapper); an
    // entry without an id, or an empty box, changes nothing. Each box holds
    // its devices' ids, so two devices of one name stay apart.
    void choose(Kind kind);
    // The id last chosen or preselected in the box of kind; empty while none is.
    QString chosenId(Kind kind) const;
    // Each chosen device applied again (the settings dialog's save).
    void applyChosenAgain();

    // The test buttons, after a click has toggled them. The microphone test
    // is refused in a channel (a toast; the button stays as the click left
    // it); otherwise starting either test stops the other.
    void microphoneTestClicked();
    void loudspeakerTestClicked();
    // Both test buttons unchecked; a null caption leaves the text as it is.
    void releaseTestButtons(const QString &microphoneCaption, const QString &loudspeakerCaption);

    // A row's icon and tooltip by its state; any other value changes nothing.
    void setState(Kind kind, int state);
    void setNetworkQuality(int level);

    // The icon's style sheet for a state (0 or 1) in a look.
    static QString stateStyleSheet(StateLook look, int state);

    // The device check's and the settings' word for a network level: 0 "未知"
    // to 8 "检测未完成", anything else "错误".
    static QString networkQualityWord(int level);

    // The test buttons' captions.
    static const QString kMicrophoneIdle;     // "开始测试"
    static const QString kMicrophoneRunning;  // "停止测试"
    static const QString kLoudspeakerIdle;    // "播放声音"
    static const QString kLoudspeakerRunning; // "停止播放"
    // The toast of a microphone test asked for in a channel.
    static const QString kInChannelToast;

private:
    void fill(RtcManager *rtcManager);
    void fillBox(Kind kind, const QString &storedId);
    QComboBox *box(Kind kind) const;
    QLabel *stateIcon(Kind kind) const;
    void apply(Kind kind, const QString &id);

    Widgets m_widgets;
    StateLook m_look;
    RtcManager *m_rtcManager = nullptr;
    ManagerSource m_controlManager;
    QString m_chosen[3];
};

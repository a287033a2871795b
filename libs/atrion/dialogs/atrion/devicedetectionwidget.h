#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"

#include <QWidget>

class QLabel;
class QPushButton;
class RtcManager;

namespace atrion {

// The frame's pre-class device check. This form records what it is asked,
// shows the native camera preview the camera test renders into, and offers
// the enter button ("进入直播间") and a close button. GUI thread only.
class ATRION_EXPORT DeviceDetectionWidget : public QWidget, public RecordedCalls
{
    Q_OBJECT
public:
    enum DeviceState { Normal = 0, Abnormal = 1 };

    explicit DeviceDetectionWidget(QWidget *parent = nullptr);
    ~DeviceDetectionWidget() override;

    // The device lists of the Agora / the Tencent engine.
    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    QLabel *getVideoLabel() const { return m_videoLabel; }
    void setMicrophoneState(DeviceState state);
    void setLoudspeakerState(DeviceState state);
    void setNetworkQuality(int quality);
    void setCpuOccupy(int percent);

signals:
    // The enter button: the student goes into the classroom.
    void enterRequested();
    // The check hid (entered, or closed).
    void hidden();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_videoLabel = nullptr;
    QPushButton *m_enterButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace atrion

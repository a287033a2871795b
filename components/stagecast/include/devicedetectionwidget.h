#pragma once

#include "stagecast_export.h"

#include <QPoint>
#include <QWidget>

class DeviceCheckPanel;
class QLabel;
class QPushButton;
class RtcManager;

namespace Ui {
class DeviceDetectionWidget;
}

// The device check before a live class: device lists, tests and volumes,
// camera preview, the network level and the road into the class ("进入直播间").
// Frameless, modal and on top; dragged by any free spot. Hiding it tells the
// driver the check is over. GUI thread only.
class STAGECAST_EXPORT DeviceDetectionWidget : public QWidget
{
    Q_OBJECT
public:
    enum DeviceState { Normal = 0, Abnormal = 1 };
    // Where the device lists were last filled from.
    enum class DeviceListSource { None, Agora, Tencent };
    // Shortcut clicks are animated this long.
    static constexpr int kKeyClickMs = 100;

    explicit DeviceDetectionWidget(QWidget *parent = nullptr);
    ~DeviceDetectionWidget() override;

    // The device lists, the stored choices preselected and applied, the
    // stored volumes set.
    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    DeviceListSource deviceListSource() const { return m_deviceListSource; }

    // The label whose native window shows the camera preview.
    QLabel *getVideoLabel() const;
    // The level as a word in the network label.
    void setNetworkQuality(int level);
    QString networkText() const;
    void setNetworkState(DeviceState state);
    void setMicrophoneState(DeviceState state);
    void setLoudspeakerState(DeviceState state);
    void setCameraState(DeviceState state);
    // The check shows no CPU load.
    void setCpuOccupy(int percent);

    RtcManager *getRtcManager() const;
    void setRtcManager(RtcManager *rtcManager);

    QPushButton *enterButton() const;
    DeviceCheckPanel *devicePanel() const { return m_devices; }

public slots:
    // Stops the tests, hides the check and shows the main window.
    void on_pushButtonClose_clicked();
    // The microphone and loudspeaker tests; starting one stops the other.
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_comboBoxMicrophone_currentIndexChanged(int index);
    void on_comboBoxLoudspeaker_currentIndexChanged(int index);
    void on_comboBoxCamera_currentIndexChanged(int index);
    // The volumes, to the engine and the user's settings.
    void on_horizontalSlider_valueChanged();
    void on_horizontalSlider_2_valueChanged();
    // The enter button "进入直播间": stops the tests, hides the check and opens
    // the classroom of the class's LiveMode, then enters its real-time room.
    void on_pushButtonEnterLive_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    RtcManager *rtc() const;
    void releaseTests();

    Ui::DeviceDetectionWidget *ui = nullptr;
    DeviceCheckPanel *m_devices = nullptr;
    QPoint m_dragOffset;
    DeviceListSource m_deviceListSource = DeviceListSource::None;
};

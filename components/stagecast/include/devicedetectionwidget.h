#pragma once

#include "stagecast_export.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
struct DeviceTestLabels;
class RtcManager;

// The device check before a live class: camera preview, device lists and the
// network level. Hiding it tells the driver the check is over. GUI thread only.
class STAGECAST_EXPORT DeviceDetectionWidget : public QWidget
{
    Q_OBJECT
public:
    // Where the device lists were last filled from.
    enum class DeviceListSource { None, Agora, Tencent };

    explicit DeviceDetectionWidget(QWidget *parent = nullptr);
    ~DeviceDetectionWidget() override;

    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    DeviceListSource deviceListSource() const { return m_deviceListSource; }

    // The label whose native window shows the camera preview.
    QLabel *getVideoLabel() const;
    // The level as a word in the network label.
    void setNetworkQuality(int level);
    QString networkText() const;
    QPushButton *enterButton() const { return m_enterButton; }

public slots:
    // The enter button "进入直播间": stops the tests, hides the check and opens
    // the classroom of the class's LiveMode, then enters its real-time room.
    void on_pushButtonEnterLive_clicked();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<DeviceTestLabels> m_labels;
    QPushButton *m_enterButton = nullptr;
    DeviceListSource m_deviceListSource = DeviceListSource::None;
};

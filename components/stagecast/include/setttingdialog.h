#pragma once

#include "stagecast_export.h"

#include "devicedetectionwidget.h"

#include <QDialog>

#include <memory>

class QLabel;
struct DeviceTestLabels;
class RtcManager;

// The settings dialog: devices, network level and the client version.
// GUI thread only.
class STAGECAST_EXPORT SetttingDialog : public QDialog
{
    Q_OBJECT
public:
    using DeviceListSource = DeviceDetectionWidget::DeviceListSource;

    explicit SetttingDialog(QWidget *parent = nullptr);
    ~SetttingDialog() override;

    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    DeviceListSource deviceListSource() const { return m_deviceListSource; }

    QLabel *getVideoLabel() const;
    void setVersion(const QString &version);
    QString version() const;
    // The level as a word, the same words as the device check.
    void setNetworkQuality(int level);
    QString networkText() const;
    // The dialog shows no CPU load.
    void setCpuOccupy(int percent);

public slots:
    // The version-check reply; read only while the signal runs.
    void onVersion(const QByteArray *reply);

private:
    std::unique_ptr<DeviceTestLabels> m_labels;
    QLabel *m_versionLabel = nullptr;
    DeviceListSource m_deviceListSource = DeviceListSource::None;
};

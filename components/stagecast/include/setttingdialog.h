#pragma once

#include "stagecast_export.h"

#include "devicedetectionwidget.h"
#include "settingdialogbase.h"

class QByteArray;
class RtcManager;

// The client's settings dialog over the kit's: its device lists from the
// client's engine switch, sign-out through the client's login manager, the
// version replies kept by the version manager and the start of the update
// the last one offered. The driver runs it modally. GUI thread only.
class STAGECAST_EXPORT SetttingDialog : public SettingDialogBase
{
    Q_OBJECT
public:
    using DeviceListSource = DeviceDetectionWidget::DeviceListSource;

    explicit SetttingDialog(QWidget *parent = nullptr);
    ~SetttingDialog() override;

    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    DeviceListSource deviceListSource() const { return m_deviceListSource; }

    // "立即升级": the update the last reply offered, started once; a start
    // that did not happen leaves the dialog open with its button.
    void on_pushButtonUpgrade_clicked() override;

protected:
    // Kept by the version manager (VersionsManager::keepReply).
    QMap<QString, QVariant> readVersionReply(const QByteArray &reply) override;
    void signOut() override;

private:
    DeviceListSource m_deviceListSource = DeviceListSource::None;
};

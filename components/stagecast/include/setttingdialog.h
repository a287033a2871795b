#pragma once

#include "stagecast_export.h"

#include "devicedetectionwidget.h"
#include "settingdialogbase.h"

class QByteArray;
class RtcManager;

// The client's settings dialog over the kit's: its device lists, the download
// folder, leaving it (close, save, sign-out), the installed version and the
// start of the update the last version reply offered. The driver runs it
// modally. GUI thread only.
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

    // "当前版本 V<version>".
    void setVersion(const QString &version);
    QString networkText() const;

    void on_pushButtonClose_clicked() override;
    // The folder chooser; a folder that cannot be made or written is refused
    // with its message and the setting keeps its value.
    void on_pushButtonBrowse_clicked() override;
    void on_pushButtonLogout_clicked() override;
    // "立即升级": the update the last reply offered, started once; a start
    // that did not happen leaves the dialog open with its button.
    void on_pushButtonUpgrade_clicked() override;
    void on_pushButtonSave_clicked() override;

public slots:
    // The version-check reply: kept by the version manager, and "立即升级"
    // shown when it offers an update. The buffer belongs to the request
    // layer: read, never freed.
    void onVersion(const QByteArray *reply);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void stopTests();

    DeviceListSource m_deviceListSource = DeviceListSource::None;
};

#pragma once

#include "classkit_export.h"
#include "devicecheckpanel.h"
#include "ui_setttingdialog.h"

#include <QDialog>
#include <QPoint>

class QLabel;

// The settings dialog as the client's and the frame's share it: its form,
// the section column that follows the scrolling, the network level, hardware
// decoding, the device lists with their choices and tests, cancelling and
// dragging. Leaving it (close, save, sign-out), the download folder, the
// version and the update start are the deriving dialog's own: their slots
// are declared here, because the form connects its buttons by name while
// this base is being built. GUI thread only.
class CLASSKIT_EXPORT SettingDialogBase : public QDialog, public Ui::SetttingDialog
{
    Q_OBJECT
public:
    using DeviceState = DeviceCheckPanel::DeviceState;

    // Where the section buttons scroll to.
    static constexpr int kSystemSectionScroll = 0;
    static constexpr int kDeviceSectionScroll = 270;
    static constexpr int kVersionSectionScroll = 900;
    // Shortcut clicks are animated this long.
    static constexpr int kKeyClickMs = 100;
    static const char kHardwareDecodeKey[]; // "hardwareDecode"

    explicit SettingDialogBase(QWidget *parent = nullptr);
    ~SettingDialogBase() override;

    // The camera preview, whose native window the engine draws into.
    QLabel *getVideoLabel() const;
    void setNetworkQuality(int level);
    // The dialog shows no CPU load.
    void setCpuOccupy(int percent);
    void setMicrophoneState(DeviceState state);
    void setLoudspeakerState(DeviceState state);
    void setCameraState(DeviceState state);
    // "立即升级"; once shown it stays.
    void showUpgradeButton();
    // Nothing in the form calls it.
    void on_comboBox_currentIndexChanged(int index);

    DeviceCheckPanel *devicePanel() const { return m_devices; }

public slots:
    virtual void on_pushButtonClose_clicked() = 0;
    virtual void on_pushButtonBrowse_clicked() = 0;
    virtual void on_pushButtonSetting_clicked();
    virtual void on_pushButtonDevideCheck_clicked();
    virtual void on_pushButtonUpdate_clicked();
    virtual void on_pushButtonLogout_clicked() = 0;
    void onUpdateButtonState(const QString &text);
    void on_checkBox_stateChanged(int state);
    void on_comboBoxMicrophone_currentIndexChanged(int index);
    void on_comboBoxLoudspeaker_currentIndexChanged(int index);
    void on_comboBoxCamera_currentIndexChanged(int index);
    void on_pushButtonMicrophone_clicked();
    virtual void on_pushButtonLoudspeaker_clicked();
    virtual void on_pushButtonUpgrade_clicked() = 0;
    virtual void on_pushButtonCancle_clicked();
    virtual void on_pushButtonSave_clicked() = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    // "hardwareDecode" from the box: unchecked false, checked true, partly
    // checked nothing.
    void storeHardwareDecode(int checkState);
    // Both sound tests stopped and their buttons unchecked; a null caption
    // keeps the button's text.
    void stopSoundTests(const QString &microphoneCaption, const QString &loudspeakerCaption);

private:
    DeviceCheckPanel *m_devices = nullptr;
    QPoint m_dragOffset;
};

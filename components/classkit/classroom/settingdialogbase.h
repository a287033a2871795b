#pragma once

#include "classkit_export.h"
#include "devicecheckpanel.h"
#include "ui_setttingdialog.h"

#include <QDialog>
#include <QMap>
#include <QPoint>
#include <QVariant>

class QByteArray;
class QLabel;
class RtcManager;

// The settings dialog as the client's and the frame's share it: its form,
// the section column that follows the scrolling, the network level, hardware
// decoding, the device lists with their choices and tests, the download
// folder (DownloadDirectoryManager's), the installed version, a version reply
// showing "立即升级", leaving it (close, save, cancel, sign-out: the tests each
// stops), and dragging. What differs is the deriving dialog's: which wrapper
// the choices and sound tests act on (devicePanel()->setControlManager), who
// signs the student out, how a version reply is read and the update start.
// The slots are declared here, because the form connects its buttons by name
// while this base is being built. GUI thread only.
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
    // "当前版本 V<version>".
    void setVersion(const QString &version);
    QString networkText() const;
    // Nothing in the form calls it.
    void on_comboBox_currentIndexChanged(int index);

    DeviceCheckPanel *devicePanel() const { return m_devices; }

public slots:
    // The tests of the lists' wrapper stopped, the folder shown as stored, hidden.
    virtual void on_pushButtonClose_clicked();
    // The folder chooser; a folder that cannot be made or written is refused
    // with its message and the setting keeps its value.
    virtual void on_pushButtonBrowse_clicked();
    virtual void on_pushButtonSetting_clicked();
    virtual void on_pushButtonDevideCheck_clicked();
    virtual void on_pushButtonUpdate_clicked();
    // Hidden, the lists' wrapper's tests stopped, then signOut.
    virtual void on_pushButtonLogout_clicked();
    void onUpdateButtonState(const QString &text);
    void on_checkBox_stateChanged(int state);
    void on_comboBoxMicrophone_currentIndexChanged(int index);
    void on_comboBoxLoudspeaker_currentIndexChanged(int index);
    void on_comboBoxCamera_currentIndexChanged(int index);
    void on_pushButtonMicrophone_clicked();
    virtual void on_pushButtonLoudspeaker_clicked();
    virtual void on_pushButtonUpgrade_clicked() = 0;
    virtual void on_pushButtonCancle_clicked();
    // Hardware decoding stored, the chosen devices applied again and the
    // sound tests stopped on the control wrapper, closed. The camera preview
    // and the network test go on until the next close.
    virtual void on_pushButtonSave_clicked();
    // A version reply: "立即升级" shown when it offers an update ("isUpgrade"
    // true); otherwise nothing changes. The buffer belongs to the request
    // layer: read, never freed; null changes nothing.
    void onVersion(const QByteArray *reply);

protected:
    // The hardware-decoding box and the download folder as stored.
    void showEvent(QShowEvent *event) override;
    // The keys of a version reply (JsonUtil::getVersionPlus's), as the
    // dialog's program keeps them; an unreadable reply gives none.
    virtual QMap<QString, QVariant> readVersionReply(const QByteArray &reply) = 0;
    // The student signed out, after the tests stopped.
    virtual void signOut() = 0;
    // Every test of the lists' wrapper stopped: camera, sound, network.
    void stopAllTests();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    // "hardwareDecode" from the box: unchecked false, checked true, partly
    // checked nothing.
    void storeHardwareDecode(int checkState);
    // Both sound tests stopped on rtc and their buttons unchecked; a null
    // caption keeps the button's text.
    void stopSoundTests(RtcManager *rtc, const QString &microphoneCaption, const QString &loudspeakerCaption);

private:
    DeviceCheckPanel *m_devices = nullptr;
    QPoint m_dragOffset;
};

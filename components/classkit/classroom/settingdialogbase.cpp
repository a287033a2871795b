/*
 * Ties the settings form to the stored preferences and to a device panel that does the choosing
 * and testing. The form connects widget signals to the on_ slots by name, and those slots mostly
 * forward to the panel, scroll the page or write a setting. Preferences are read again at each
 * showing, so the widgets follow what is stored. The ways out differ in which wrapper's tests they
 * stop and in whether they hide or close. Deriving classes supply the reading of version replies,
 * the sign-out and the upgrade.
 */
#include "settingdialogbase.h"

#include "classkitlogging.h"
#include "downloaddirectorymanager.h"
#include "modalbox.h"
#include "popupwindow.h"
#include "rtcmanager.h"
#include "userdatautil.h"

#include <QAbstractButton>
#include <QAction>
#include <QByteArray>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVariant>

const char SettingDialogBase::kHardwareDecodeKey[] = "hardwareDecode";

namespace {

// Applied to the scroll bar directly, in the constructor.
const QString kScrollBarStyle = QStringLiteral(
    "QScrollBar:vertical{background: #ffffff;width: 8px;}"
    "QScrollBar::handle:vertical{background: #FFD8D8D8;min-height: 40px;width: 8px;border-radius:4px;}");

// Turns a key into an animated click on the button, so key and mouse run the same slot.
// Auto-repeat is off: holding the key down clicks once. The window owns the action, and the button
// as connection context drops the connection when it is destroyed.
void addKeyClick(QWidget *window, const char *text, const QKeySequence &key, QAbstractButton *button)
{
    auto *action = new QAction(QString::fromUtf8(text), window);
    action->setShortcut(key);
    action->setAutoRepeat(false);
    QObject::connect(action, &QAction::triggered, button,
                     [button] { button->animateClick(SettingDialogBase::kKeyClickMs); });
    window->addAction(action);
}

} // namespace

SettingDialogBase::SettingDialogBase(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    // Gives the preview label a window handle of its own.
    label_10->setAttribute(Qt::WA_NativeWindow);
    setProperty("isPressed", false);
    scrollArea->verticalScrollBar()->setStyleSheet(kScrollBarStyle);
    // showUpgradeButton brings this one back once a version reply offers an update.
    pushButtonUpgrade->hide();
    pushButtonCancle->hide();
    pushButtonSave->hide();
    connect(scrollArea, &ScrollArea::updateButtonState, this, &SettingDialogBase::onUpdateButtonState);

    // Return and Enter save although the save button stays hidden.
    addKeyClick(this, "&returnAction", QKeySequence(Qt::Key_Return), pushButtonSave);
    addKeyClick(this, "&enterAction", QKeySequence(Qt::Key_Enter), pushButtonSave);
    addKeyClick(this, "&escAction", QKeySequence(Qt::Key_Escape), pushButtonClose);

    // The panel gets pointers to the form's widgets, so it can be built only after setupUi has
    // created them.
    DeviceCheckPanel::Widgets widgets;
    widgets.microphones = comboBoxMicrophone;
    widgets.loudspeakers = comboBoxLoudspeaker;
    widgets.cameras = comboBoxCamera;
    widgets.microphoneState = label_15;
    widgets.loudspeakerState = label_12;
    widgets.cameraState = label_18;
    widgets.microphoneTest = pushButtonMicrophone;
    widgets.loudspeakerTest = pushButtonLoudspeaker;
    widgets.networkQuality = label_6;
    m_devices = new DeviceCheckPanel(widgets, DeviceCheckPanel::StateLook::BorderImage, this);
}

SettingDialogBase::~SettingDialogBase() = default;

QLabel *SettingDialogBase::getVideoLabel() const
{
    return label_10;
}

void SettingDialogBase::setNetworkQuality(int level)
{
    m_devices->setNetworkQuality(level);
}

void SettingDialogBase::setCpuOccupy(int percent)
{
    Q_UNUSED(percent)
}

void SettingDialogBase::setMicrophoneState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Microphone, state);
}

void SettingDialogBase::setLoudspeakerState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Loudspeaker, state);
}

void SettingDialogBase::setCameraState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Camera, state);
}

void SettingDialogBase::showUpgradeButton()
{
    pushButtonUpgrade->show();
}

// Both arguments are filled in one pass, so a percent sign inside the version is not taken for a
// placeholder.
void SettingDialogBase::setVersion(const QString &version)
{
    label_20->setText(QStringLiteral("%1 V%2").arg(QStringLiteral("当前版本"), version));
}

QString SettingDialogBase::networkText() const
{
    return label_6->text();
}

void SettingDialogBase::showEvent(QShowEvent *event)
{
    // With nothing stored the box is unchecked. If this changes the box, on_checkBox_stateChanged
    // runs and writes the same value back.
    checkBox->setChecked(UserDataUtil::getInstance()->getValue(QString::fromLatin1(kHardwareDecodeKey), false).toBool());
    lineEdit->setText(DownloadDirectoryManager::downloadDirectory());
    QDialog::showEvent(event);
}

void SettingDialogBase::onVersion(const QByteArray *reply)
{
    if (!reply)
        return;
    // The reply names the package's address, which may carry a signature: its size only.
    qCDebug(lcClasskit).noquote() << QStringLiteral("请求版本结果:") << reply->size() << "bytes";
    const QMap<QString, QVariant> keys = readVersionReply(*reply);
    // A reply without the key yields an invalid QVariant, which reads as false, so the button
    // stays as it was.
    if (keys.value(QStringLiteral("isUpgrade")).toBool()) {
        qCDebug(lcClasskit).noquote() << QStringLiteral("不是最新版本，需要升级");
        showUpgradeButton();
    }
}

// Does nothing while the panel has no wrapper. The camera test takes a null view when it is
// switched off.
void SettingDialogBase::stopAllTests()
{
    if (RtcManager *rtc = m_devices->rtcManager()) {
        rtc->testMicrophone(false);
        rtc->testLoudspeaker(false);
        rtc->testCamera(false, nullptr);
        rtc->testNetwork(false);
    }
}

// Resets both test buttons to their idle captions before stopping the tests. Setting the folder
// field again drops any text that differs from the stored folder.
void SettingDialogBase::on_pushButtonClose_clicked()
{
    m_devices->releaseTestButtons(DeviceCheckPanel::kMicrophoneIdle, DeviceCheckPanel::kLoudspeakerIdle);
    stopAllTests();
    lineEdit->setText(DownloadDirectoryManager::downloadDirectory());
    hide();
}

void SettingDialogBase::on_pushButtonBrowse_clicked()
{
    const QString chosen =
        ModalBox::chooseFolder(this, tr("Open Directory"), DownloadDirectoryManager::downloadDirectory());
    // An empty path means the chooser was cancelled.
    if (chosen.isEmpty())
        return;
    DownloadDirectoryManager folders;
    QString error;
    if (!folders.setDownloadDirectory(chosen, error)) {
        qCWarning(lcClasskit) << "download folder refused:" << error;
        ModalBox::warning(this, QStringLiteral("提示"), error);
        return;
    }
    // Read back from the manager, so the field shows the folder as stored and not as chosen.
    lineEdit->setText(DownloadDirectoryManager::downloadDirectory());
}

// signOut comes last, so the deriving dialog's code runs with the dialog hidden and the tests
// already told to stop.
void SettingDialogBase::on_pushButtonLogout_clicked()
{
    hide();
    if (RtcManager *rtc = m_devices->rtcManager()) {
        rtc->testCamera(false, nullptr);
        rtc->testMicrophone(false);
        rtc->testLoudspeaker(false);
        rtc->testNetwork(false);
    }
    signOut();
}

// Works on the control wrapper, where cancel and close use the lists' wrapper. The null captions
// leave the test buttons' texts as they are.
void SettingDialogBase::on_pushButtonSave_clicked()
{
    storeHardwareDecode(checkBox->checkState());
    m_devices->applyChosenAgain();
    stopSoundTests(m_devices->controlManager(), QString(), QString());
    close();
}

void SettingDialogBase::on_comboBox_currentIndexChanged(int index)
{
    Q_UNUSED(index)
}

void SettingDialogBase::on_pushButtonSetting_clicked()
{
    scrollArea->verticalScrollBar()->setValue(kSystemSectionScroll);
}

void SettingDialogBase::on_pushButtonDevideCheck_clicked()
{
    scrollArea->verticalScrollBar()->setValue(kDeviceSectionScroll);
}

// A scroll bar limits the value to its range, so where the page is shorter than this position it
// stops at the end.
void SettingDialogBase::on_pushButtonUpdate_clicked()
{
    scrollArea->verticalScrollBar()->setValue(kVersionSectionScroll);
}

// The reverse of the section buttons: scrolling checks the button of the section reached.
// setChecked does not emit clicked, so the section slots do not run and the page is not pulled to
// the section's start. Any other text leaves the buttons unchanged.
void SettingDialogBase::onUpdateButtonState(const QString &text)
{
    if (text == QStringLiteral("系统设置"))
        pushButtonSetting->setChecked(true);
    else if (text == QStringLiteral("设备检测"))
        pushButtonDevideCheck->setChecked(true);
    else if (text == QStringLiteral("版本更新"))
        pushButtonUpdate->setChecked(true);
}

// Stores the choice as soon as the box changes, without waiting for a save.
void SettingDialogBase::on_checkBox_stateChanged(int state)
{
    storeHardwareDecode(state);
}

// Takes an int because the box's signal delivers its state as one; save passes the same kind of
// value.
void SettingDialogBase::storeHardwareDecode(int checkState)
{
    if (checkState == Qt::Unchecked)
        UserDataUtil::getInstance()->setValue(QString::fromLatin1(kHardwareDecodeKey), false);
    else if (checkState == Qt::Checked)
        UserDataUtil::getInstance()->setValue(QString::fromLatin1(kHardwareDecodeKey), true);
}

// The index is not needed: the panel is told only which kind of device changed. The two slots
// below work alike.
void SettingDialogBase::on_comboBoxMicrophone_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Microphone);
}

void SettingDialogBase::on_comboBoxLoudspeaker_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Loudspeaker);
}

void SettingDialogBase::on_comboBoxCamera_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Camera);
}

void SettingDialogBase::on_pushButtonMicrophone_clicked()
{
    m_devices->microphoneTestClicked();
}

void SettingDialogBase::on_pushButtonLoudspeaker_clicked()
{
    m_devices->loudspeakerTestClicked();
}

// Gives the buttons their idle captions back, unlike save, and leaves the camera and network tests
// alone.
void SettingDialogBase::on_pushButtonCancle_clicked()
{
    stopSoundTests(m_devices->rtcManager(), DeviceCheckPanel::kMicrophoneIdle, DeviceCheckPanel::kLoudspeakerIdle);
    close();
}

// The buttons are released even when rtc is null; only the engine calls depend on it.
void SettingDialogBase::stopSoundTests(RtcManager *rtc, const QString &microphoneCaption,
                                       const QString &loudspeakerCaption)
{
    m_devices->releaseTestButtons(microphoneCaption, loudspeakerCaption);
    if (rtc) {
        rtc->testMicrophone(false);
        rtc->testLoudspeaker(false);
    }
}

// Stores the drag offset that mouseMoveEvent uses, so a move relies on an earlier press. All three
// mouse handlers pass the event on to QDialog after the drag step.
void SettingDialogBase::mousePressEvent(QMouseEvent *event)
{
    PopupWindow::dragPress(this, event, &m_dragOffset);
    QDialog::mousePressEvent(event);
}

void SettingDialogBase::mouseMoveEvent(QMouseEvent *event)
{
    PopupWindow::dragMove(this, event, m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void SettingDialogBase::mouseReleaseEvent(QMouseEvent *event)
{
    PopupWindow::dragRelease(this);
    QDialog::mouseReleaseEvent(event);
}

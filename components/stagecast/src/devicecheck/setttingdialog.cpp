#include "setttingdialog.h"

#include "downloaddirectorymanager.h"
#include "loginmanager.h"
#include "mediabridge.h"
#include "modalbox.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"
#include "userdatautil.h"
#include "versionsmanager.h"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>

namespace {

int engineDeviceList(char *buffer, int *length)
{
    return Mediabridge::GetInstance()->GetDevicesList(buffer, length);
}

} // namespace

SetttingDialog::SetttingDialog(QWidget *parent) : SettingDialogBase(parent)
{
}

SetttingDialog::~SetttingDialog() = default;

void SetttingDialog::initDeviceList(RtcManager *rtcManager)
{
    m_deviceListSource = DeviceListSource::Agora;
    devicePanel()->fillEnumerated(rtcManager);
}

void SetttingDialog::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    m_deviceListSource = DeviceListSource::Tencent;
    devicePanel()->fillDescribed(rtcManager, engineDeviceList);
}

void SetttingDialog::setVersion(const QString &version)
{
    label_20->setText(QStringLiteral("%1 V%2").arg(QStringLiteral("当前版本"), version));
}

QString SetttingDialog::networkText() const
{
    return label_6->text();
}

void SetttingDialog::showEvent(QShowEvent *event)
{
    checkBox->setChecked(UserDataUtil::getInstance()->getValue(QString::fromLatin1(kHardwareDecodeKey), false).toBool());
    lineEdit->setText(DownloadDirectoryManager::downloadDirectory());
    SettingDialogBase::showEvent(event);
}

void SetttingDialog::stopTests()
{
    if (RtcManager *rtc = devicePanel()->rtcManager()) {
        rtc->testMicrophone(false);
        rtc->testLoudspeaker(false);
        rtc->testCamera(false, nullptr);
        rtc->testNetwork(false);
    }
}

void SetttingDialog::on_pushButtonClose_clicked()
{
    devicePanel()->releaseTestButtons(DeviceCheckPanel::kMicrophoneIdle, DeviceCheckPanel::kLoudspeakerIdle);
    stopTests();
    lineEdit->setText(DownloadDirectoryManager::downloadDirectory());
    hide();
}

void SetttingDialog::on_pushButtonBrowse_clicked()
{
    const QString chosen =
        ModalBox::chooseFolder(this, tr("Open Directory"), DownloadDirectoryManager::downloadDirectory());
    if (chosen.isEmpty())
        return;
    DownloadDirectoryManager folders;
    QString error;
    if (!folders.setDownloadDirectory(chosen, error)) {
        qCWarning(lcStagecast) << "download folder refused:" << error;
        ModalBox::warning(this, QStringLiteral("提示"), error);
        return;
    }
    lineEdit->setText(DownloadDirectoryManager::downloadDirectory());
}

void SetttingDialog::on_pushButtonLogout_clicked()
{
    hide();
    if (RtcManager *rtc = devicePanel()->rtcManager()) {
        rtc->testCamera(false, nullptr);
        rtc->testMicrophone(false);
        rtc->testLoudspeaker(false);
        rtc->testNetwork(false);
    }
    LoginManager::Instance()->logout();
}

void SetttingDialog::on_pushButtonSave_clicked()
{
    storeHardwareDecode(checkBox->checkState());
    devicePanel()->applyChosenAgain();
    // The camera preview and the network test go on until the dialog's next close.
    stopSoundTests(QString(), QString());
    close();
}

void SetttingDialog::on_pushButtonUpgrade_clicked()
{
    // A started updater ends the client; anything else leaves the dialog as it is.
    if (VersionsManager::getInstance()->startOfferedUpdate() == VersionsManager::UpdateStart::Started)
        close();
}

void SetttingDialog::onVersion(const QByteArray *reply)
{
    if (!reply)
        return;
    // The reply names the package's address, which may carry a signature: its size only.
    qCDebug(lcStagecast).noquote() << QStringLiteral("请求版本结果:") << reply->size() << "bytes";
    const QMap<QString, QVariant> keys = VersionsManager::getInstance()->keepReply(*reply);
    if (keys.value(QStringLiteral("isUpgrade")).toBool()) {
        qCDebug(lcStagecast).noquote() << QStringLiteral("不是最新版本，需要升级");
        showUpgradeButton();
    }
}

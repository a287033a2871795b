#include "atrion/setttingdialog.h"

#include "atrion/loginmanager.h"
#include "atrion/versionsmanager.h"
#include "atrionlogging.h"
#include "controller.h"
#include "jsonutil.h"
#include "mediabridge.h"
#include "userevent.h"

#include <QByteArray>

namespace atrion {

namespace {

int engineDeviceList(char *buffer, int *length)
{
    return Mediabridge::GetInstance()->GetDevicesList(buffer, length);
}

} // namespace

SetttingDialog::SetttingDialog(QWidget *parent) : SettingDialogBase(parent)
{
    // The lists come from the wrapper handed over; what the student chooses
    // and tests goes to the controller's.
    devicePanel()->setControlManager([] { return Controller::getInstance()->getRtcManager(); });
}

SetttingDialog::~SetttingDialog() = default;

void SetttingDialog::initDeviceList(RtcManager *rtcManager)
{
    record(QStringLiteral("initDeviceList"));
    devicePanel()->fillEnumerated(rtcManager);
}

void SetttingDialog::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    record(QStringLiteral("initDeviceListDetailedTencent"));
    devicePanel()->fillDescribed(rtcManager, engineDeviceList);
}

void SetttingDialog::setNetworkQuality(int quality)
{
    record(QStringLiteral("setNetworkQuality %1").arg(quality));
    SettingDialogBase::setNetworkQuality(quality);
}

void SetttingDialog::setCpuOccupy(int percent)
{
    record(QStringLiteral("setCpuOccupy %1").arg(percent));
    SettingDialogBase::setCpuOccupy(percent);
}

void SetttingDialog::setCurrentVersion(const QString &version)
{
    record(QStringLiteral("setCurrentVersion %1").arg(version));
    setVersion(version);
}

void SetttingDialog::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    SettingDialogBase::showEvent(event);
}

QMap<QString, QVariant> SetttingDialog::readVersionReply(const QByteArray &reply)
{
    record(QStringLiteral("onVersion"));
    QMap<QString, QVariant> keys;
    if (!JsonUtil::getVersionPlus(reply, &keys))
        qCWarning(lcAtrion) << "the version reply is no JSON object: no offer";
    // The offer "立即升级" is shown for is the one it starts.
    if (VersionsManager *versions = Controller::getInstance()->getVersionsManager())
        versions->keepOffer(keys);
    return keys;
}

void SetttingDialog::signOut()
{
    if (LoginManager *login = Controller::getInstance()->getLoginManager())
        login->logout();
}

void SetttingDialog::on_pushButtonUpgrade_clicked()
{
    const VersionsManager *versions = Controller::getInstance()->getVersionsManager();
    if (VersionsManager::startOfferedUpdate(versions ? versions->getVersionInfo() : nullptr) !=
        VersionsManager::UpdateStart::Started)
        return;
    hide();
    VersionsManager::endProgram();
}

bool SetttingDialog::event(QEvent *event)
{
    if (const UserEvent *custom = UserEvent::from(event)) {
        const QString type = custom->type();
        if (type == QLatin1String("cpuOccupy"))
            return true;
        if (type.isEmpty())
            UserEvent::warnUntyped();
    }
    return SettingDialogBase::event(event);
}

} // namespace atrion

/*
 * Shows the device lists of the engine in use and notes in m_deviceListSource which engine they
 * came from, Agora's enumerated or Tencent's described. Signing out, the upgrade and the version
 * reply are passed straight to the login and versions singletons.
 */
#include "setttingdialog.h"

#include "loginmanager.h"
#include "mediabridge.h"
#include "versionsmanager.h"

#include <QByteArray>

namespace {

// A plain function, so fillDescribed can take it as a callback; buffer and length go on to the
// media bridge as they are.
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

void SetttingDialog::signOut()
{
    LoginManager::Instance()->logout();
}

void SetttingDialog::on_pushButtonUpgrade_clicked()
{
    // A started updater ends the client; anything else leaves the dialog as it is.
    if (VersionsManager::getInstance()->startOfferedUpdate() == VersionsManager::UpdateStart::Started)
        close();
}

QMap<QString, QVariant> SetttingDialog::readVersionReply(const QByteArray &reply)
{
    return VersionsManager::getInstance()->keepReply(reply);
}

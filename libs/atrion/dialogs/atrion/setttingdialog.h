#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"
#include "settingdialogbase.h"

#include <QString>

class QByteArray;
class RtcManager;

namespace atrion {

// The frame's settings dialog (spelled so) on the kit's: the device lists
// from the wrapper the controller hands over, which close and sign-out stop
// the tests of; the choices, the sound tests and save on the controller's
// wrapper; sign-out through the controller's login manager; the installed
// version; a version reply (HttpUtil::finishVersion) showing "立即升级",
// which then stays, its offer kept as the controller's version record; the
// record's offer (else the older check's: "path", "versionCode",
// "updateLog") started as a reminder, the program ending once the updater
// runs; custom events (UserEvent). It records what
// the controller asks of it. The controller makes it once and runs it
// modally. GUI thread only.
class ATRION_EXPORT SetttingDialog : public SettingDialogBase, public RecordedCalls
{
    Q_OBJECT
public:
    explicit SetttingDialog(QWidget *parent = nullptr);
    ~SetttingDialog() override;

    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);
    void setNetworkQuality(int quality);
    // Shows nothing.
    void setCpuOccupy(int percent);
    // "当前版本 V<version>".
    void setCurrentVersion(const QString &version);

    // The updater started with the offer the button was shown for
    // (VersionsManager::startOfferedUpdate, "reminder"); once it
    // runs the dialog hides and the program ends. A refused offer (logged)
    // or a failed start (told) leaves the dialog open.
    void on_pushButtonUpgrade_clicked() override;

    // "cpuOccupy" is consumed; an event without a type beeps and warns, then
    // takes its ordinary course as every other event.
    bool event(QEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    QMap<QString, QVariant> readVersionReply(const QByteArray &reply) override;
    void signOut() override;
};

} // namespace atrion

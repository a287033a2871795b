#pragma once

#include "devicesource.h"
#include "foundation_export.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <memory>

// Facts about this machine and this installed program.
//
// getDeviceInfo(): the device object of the installed DeviceSource. The machine's own
// source gives "did" (DiDUtil::createDid), "manufacturer" and "model" (the firmware's DMI
// strings, "unknown" when not readable), "resolution" ("<width>x<height>" of the primary
// screen, empty without a GUI application), "os" (the system's name and version), "osType",
// "osVersion", "kernel", "cpuArch".
// getAppInfo(): "appName", "version" ("AppInfo/version" of config/config.ini, else the
// application version), "appDir", "qtVersion", "buildAbi".
class FOUNDATION_EXPORT DeviceInfo
{
public:
    static DeviceInfo &Instance();
    static DeviceInfo *getInstance();

    QJsonObject getDeviceInfo();
    QJsonObject getAppInfo();
    // One value of the objects above as text; empty for an unknown key.
    QString getDeviceValue(const QString &key);
    QString getAppValue(const QString &key);

    // Where the device facts come from; null puts the machine's own source back.
    void setSource(std::shared_ptr<DeviceSource> source);

private:
    DeviceInfo();
    std::shared_ptr<DeviceSource> source() const;

    mutable QMutex m_sourceMutex;
    std::shared_ptr<DeviceSource> m_source;
};

#include "deviceinfo.h"

#include "didutil.h"
#include "path.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>

namespace {

QString readDmi(const char *name)
{
    QFile f(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QString value = QString::fromUtf8(f.readAll()).trimmed();
    return value.isEmpty() ? QStringLiteral("unknown") : value;
}

QString screenResolution()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    const QSize size = screen->size() * screen->devicePixelRatio();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString installedVersion()
{
    QSettings ini(PATH::Instance().configIni(), QSettings::IniFormat);
    const QString version = ini.value(QStringLiteral("AppInfo/version")).toString();
    return version.isEmpty() ? QCoreApplication::applicationVersion() : version;
}

} // namespace

DeviceInfo &DeviceInfo::Instance()
{
    static DeviceInfo instance;
    return instance;
}

DeviceInfo *DeviceInfo::getInstance()
{
    return &Instance();
}

QJsonObject DeviceInfo::getDeviceInfo()
{
    QJsonObject info;
    info.insert(QStringLiteral("did"), DiDUtil::createDid());
    info.insert(QStringLiteral("manufacturer"), readDmi("sys_vendor"));
    info.insert(QStringLiteral("model"), readDmi("product_name"));
    info.insert(QStringLiteral("resolution"), screenResolution());
    info.insert(QStringLiteral("os"), QSysInfo::prettyProductName());
    info.insert(QStringLiteral("osType"), QSysInfo::productType());
    info.insert(QStringLiteral("osVersion"), QSysInfo::productVersion());
    info.insert(QStringLiteral("kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    info.insert(QStringLiteral("cpuArch"), QSysInfo::currentCpuArchitecture());
    return info;
}

QJsonObject DeviceInfo::getAppInfo()
{
    QJsonObject info;
    QString name = QCoreApplication::applicationName();
    info.insert(QStringLiteral("appName"), name);
    info.insert(QStringLiteral("version"), installedVersion());
    info.insert(QStringLiteral("appDir"), PATH::Instance().appDir());
    info.insert(QStringLiteral("qtVersion"), QString::fromLatin1(qVersion()));
    info.insert(QStringLiteral("buildAbi"), QSysInfo::buildAbi());
    return info;
}

QString DeviceInfo::getDeviceValue(const QString &key)
{
    if (key == QLatin1String("did"))
        return DiDUtil::createDid();
    return getDeviceInfo().value(key).toVariant().toString();
}

QString DeviceInfo::getAppValue(const QString &key)
{
    if (key == QLatin1String("version"))
        return installedVersion();
    return getAppInfo().value(key).toVariant().toString();
}

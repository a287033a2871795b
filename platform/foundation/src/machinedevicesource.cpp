/*
 * Gathers facts about the local machine into one JSON object, from the Linux DMI files in sysfs,
 * Qt's screen and system information, and DiDUtil for the device id. A source that cannot be read
 * yields a placeholder instead of an error, so the object has the same keys on every machine. A
 * lookup of the id alone skips the gathering, and other keys go to the base class.
 */
#include "machinedevicesource.h"

#include "didutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace {

QString readDmi(const char *name)
{
    QFile f(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // Trimming drops the newline that ends a sysfs value; a blank entry then counts as unreadable.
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
    // size() is in device-independent pixels, so 1280x720 at a ratio of 1.5 is reported as
    // 1920x1080.
    const QSize size = screen->size() * screen->devicePixelRatio();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

QJsonObject MachineDeviceSource::deviceFacts() const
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

QString MachineDeviceSource::deviceFact(const QString &key) const
{
    // Asked for on every request header: no need to read the firmware for it.
    if (key == QLatin1String("did"))
        return DiDUtil::createDid();
    return DeviceSource::deviceFact(key);
}

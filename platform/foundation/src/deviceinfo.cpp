/*
 * Answers questions about the device and the application as JSON or as single strings. Device
 * facts come from a replaceable DeviceSource, application facts from Qt, PATH and the ini file.
 * The source pointer is the shared state, and m_sourceMutex guards it.
 */
#include "deviceinfo.h"

#include "machinedevicesource.h"
#include "path.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSysInfo>

namespace {

QString installedVersion()
{
    // Read from the ini file at every call, so a changed entry shows without a restart; the
    // version compiled into the application is only the fallback.
    QSettings ini(PATH::Instance().configIni(), QSettings::IniFormat);
    const QString version = ini.value(QStringLiteral("AppInfo/version")).toString();
    return version.isEmpty() ? QCoreApplication::applicationVersion() : version;
}

} // namespace

DeviceInfo::DeviceInfo()
    : m_source(std::make_shared<MachineDeviceSource>())
{
}

DeviceInfo &DeviceInfo::Instance()
{
    static DeviceInfo instance;
    return instance;
}

DeviceInfo *DeviceInfo::getInstance()
{
    return &Instance();
}

void DeviceInfo::setSource(std::shared_ptr<DeviceSource> source)
{
    QMutexLocker lock(&m_sourceMutex);
    // A null source brings back the machine's own, so m_source is never null.
    m_source = source ? std::move(source) : std::make_shared<MachineDeviceSource>();
}

std::shared_ptr<DeviceSource> DeviceInfo::source() const
{
    QMutexLocker lock(&m_sourceMutex);
    // The caller gets its own shared reference, so a setSource() on another thread cannot destroy
    // the source while it is in use, and the lock is not held during the query.
    return m_source;
}

QJsonObject DeviceInfo::getDeviceInfo()
{
    return source()->deviceFacts();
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
    return source()->deviceFact(key);
}

QString DeviceInfo::getAppValue(const QString &key)
{
    // Gives what the full object would give, without gathering the other entries.
    if (key == QLatin1String("version"))
        return installedVersion();
    return getAppInfo().value(key).toVariant().toString();
}

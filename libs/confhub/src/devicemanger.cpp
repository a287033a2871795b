#include "devicemanger.h"

#include "av_device.h"

namespace {

QList<RTC::Device> fromEngine(const std::vector<AV_Device> &devices)
{
    QList<RTC::Device> list;
    list.reserve(int(devices.size()));
    for (const AV_Device &device : devices)
        list.append({QString::fromStdString(device.deviceId), QString::fromStdString(device.deviceName)});
    return list;
}

QString idByName(const QList<RTC::Device> &list, const QString &name)
{
    for (const RTC::Device &device : list) {
        if (device.deviceName == name)
            return device.deviceId;
    }
    return QString();
}

} // namespace

DeviceManger::DeviceManger(QObject *parent) : QObject(parent) {}

DeviceManger::~DeviceManger() = default;

void DeviceManger::setMicrophoneList(const std::vector<AV_Device> &devices)
{
    m_microphones = fromEngine(devices);
}

void DeviceManger::setMicrophoneList(const QList<RTC::Device> &devices)
{
    m_microphones = devices;
}

QString DeviceManger::getMicrophoneDeviceIdByDeviceName(const QString &name) const
{
    return idByName(m_microphones, name);
}

void DeviceManger::setLoudspeakerList(const std::vector<AV_Device> &devices)
{
    m_loudspeakers = fromEngine(devices);
}

void DeviceManger::setLoudspeakerList(const QList<RTC::Device> &devices)
{
    m_loudspeakers = devices;
}

QString DeviceManger::getLoudspeakerDeviceIdByDeviceName(const QString &name) const
{
    return idByName(m_loudspeakers, name);
}

void DeviceManger::setCameraList(const std::vector<AV_Device> &devices)
{
    m_cameras = fromEngine(devices);
}

void DeviceManger::setCameraList(const QList<RTC::Device> &devices)
{
    m_cameras = devices;
}

QString DeviceManger::getCameraDeviceIdByDeviceName(const QString &name) const
{
    return idByName(m_cameras, name);
}

#pragma once

#include "confhub_export.h"
#include "rtcdevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

struct AV_Device;

// The device lists of the class's engine: microphones, loudspeakers and cameras,
// as the device check and the settings dialog show them, and the way back from
// the name the user picked to the engine's device id. One instance, owned by
// RtcManager. GUI thread only.
class CONFHUB_EXPORT DeviceManger : public QObject
{
    Q_OBJECT
public:
    explicit DeviceManger(QObject *parent = nullptr);
    ~DeviceManger() override;

    // The vector setters replace a list with the engine's entries in their order,
    // id and name decoded as UTF-8; the list setters replace it as given.
    void setMicrophoneList(const std::vector<AV_Device> &devices);
    void setMicrophoneList(const QList<RTC::Device> &devices);
    QList<RTC::Device> getMicrophoneList() const { return m_microphones; }
    // The id of the first device named exactly `name`; empty when none is.
    QString getMicrophoneDeviceIdByDeviceName(const QString &name) const;

    void setLoudspeakerList(const std::vector<AV_Device> &devices);
    void setLoudspeakerList(const QList<RTC::Device> &devices);
    QList<RTC::Device> getLoudspeakerList() const { return m_loudspeakers; }
    QString getLoudspeakerDeviceIdByDeviceName(const QString &name) const;

    void setCameraList(const std::vector<AV_Device> &devices);
    void setCameraList(const QList<RTC::Device> &devices);
    QList<RTC::Device> getCameraList() const { return m_cameras; }
    QString getCameraDeviceIdByDeviceName(const QString &name) const;

private:
    QList<RTC::Device> m_microphones;
    QList<RTC::Device> m_loudspeakers;
    QList<RTC::Device> m_cameras;
};

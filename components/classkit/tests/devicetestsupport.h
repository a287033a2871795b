#pragma once

// The devices of the simulated engines as the device check and the settings
// dialog meet them: each vendor's lists set, its engine started for a class,
// and what it was told to use, store and test.

#include "agorasimulator.h"
#include "devicecheckpanel.h"
#include "mediabridge.h"
#include "rtcmanager.h"
#include "trtcsimulator.h"
#include "userdatautil.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace DeviceTest {

enum class Engine { Agora, Tencent };
using Kind = DeviceCheckPanel::Kind;

struct Device
{
    QString id;
    QString name;
};
using Devices = QList<Device>;

inline const Devices kMicrophones = {{"mic-1", QStringLiteral("内置麦克风")}, {"mic-2", QStringLiteral("USB 麦克风")}};
inline const Devices kLoudspeakers = {{"spk-1", QStringLiteral("扬声器")}, {"spk-2", QStringLiteral("耳机")}};
inline const Devices kCameras = {{"cam-1", QStringLiteral("前置摄像头")}, {"cam-2", QStringLiteral("USB 摄像头")}};

inline const char *engineName(Engine engine)
{
    return engine == Engine::Agora ? "agora" : "tencent";
}

inline const char *storedKey(Kind kind)
{
    const char *const keys[] = {"microphoneId", "loudspeakerId", "cameraId"};
    return keys[int(kind)];
}

// The engine switch's device list text, as the Tencent path reads it.
inline int engineDeviceList(char *buffer, int *length)
{
    return Mediabridge::GetInstance()->GetDevicesList(buffer, length);
}

inline int trtcType(Kind kind)
{
    const int types[] = {trtc::DeviceType::Mic, trtc::DeviceType::Speaker, trtc::DeviceType::Camera};
    return types[int(kind)];
}

// The engine's list of one kind.
inline void setEngineDevices(Engine engine, Kind kind, const Devices &devices)
{
    if (engine == Engine::Agora) {
        QList<agora::sim::SimDevice> list;
        for (const Device &device : devices)
            list.append({device.id, device.name});
        agora::sim::AgoraSimulator::instance()->setDevices(agora::sim::DeviceKind(int(kind)), list);
    } else {
        QList<trtc::sim::SimDevice> list;
        for (const Device &device : devices)
            list.append({device.name, device.id});
        trtc::sim::TrtcSimulator::instance()->setDevices(trtcType(kind), list);
    }
}

inline void setEngineDevices(Engine engine, const Devices &microphones, const Devices &loudspeakers, const Devices &cameras)
{
    setEngineDevices(engine, Kind::Microphone, microphones);
    setEngineDevices(engine, Kind::Loudspeaker, loudspeakers);
    setEngineDevices(engine, Kind::Camera, cameras);
}

// A class of the vendor with its engine up.
inline void startEngine(Engine engine)
{
    RtcManager *rtc = RtcManager::getInstance();
    if (engine == Engine::Agora) {
        rtc->setRtcManufacturer(RtcManufacturerAgora);
        rtc->initRtcAgora();
    } else {
        rtc->setRtcManufacturer(RtcManufacturerTencent);
        QVERIFY(rtc->initTencentRtc());
    }
}

inline void clearJournals()
{
    agora::sim::AgoraSimulator::instance()->clearCalls();
    trtc::sim::TrtcSimulator::instance()->clearCalls();
}

// The device ids the engine was told to use for kind, in order.
inline QStringList applied(Engine engine, Kind kind)
{
    QStringList ids;
    if (engine == Engine::Agora) {
        const char *methods[] = {"setRecordingDevice", "setPlaybackDevice", "setDevice"};
        for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QString::fromLatin1(methods[int(kind)])))
            ids << call.args.value(QStringLiteral("deviceId")).toString();
    } else {
        for (const auto &call : trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("setCurrentDevice")))
            if (call.args.value(QStringLiteral("type")).toInt() == trtcType(kind))
                ids << call.args.value(QStringLiteral("deviceId")).toString();
    }
    return ids;
}

// The method names the class's engine heard, in order, of those given.
inline QStringList heard(Engine engine, const QStringList &methods)
{
    QStringList names;
    if (engine == Engine::Agora) {
        for (const auto &call : agora::sim::AgoraSimulator::instance()->calls())
            if (methods.contains(call.method))
                names << call.method;
    } else {
        for (const auto &call : trtc::sim::TrtcSimulator::instance()->calls())
            if (methods.contains(call.method))
                names << call.method;
    }
    return names;
}

inline QString stored(Kind kind)
{
    return UserDataUtil::getInstance()->getValue(QString::fromLatin1(storedKey(kind))).toString();
}

// A null id removes the stored one.
inline void store(Kind kind, const QString &id)
{
    if (id.isNull())
        UserDataUtil::getInstance()->remove(QString::fromLatin1(storedKey(kind)));
    else
        UserDataUtil::getInstance()->setValue(QString::fromLatin1(storedKey(kind)), id);
}

} // namespace DeviceTest

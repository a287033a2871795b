#pragma once
// Device managers and device collections of the simulated engine. They keep their
// state in the simulator, so a manager may outlive its engine harmlessly.

#include "agoradevices.h"
#include "agorasimulator.h"

#include <string>
#include <vector>

namespace agora {
namespace sim {

// Records a device object's call under its tag and answers the simulator's result for it.
int answerDeviceCall(const QString &tag, const char *method, QVariantMap args = {});

class SimDeviceCollection : public rtc::IDeviceCollection
{
public:
    explicit SimDeviceCollection(const QList<SimDevice> &devices);
    int getCount() override;
    int getDevice(int index, char deviceName[rtc::kMaxDeviceIdLength], char deviceId[rtc::kMaxDeviceIdLength]) override;
    void release() override;

private:
    ~SimDeviceCollection() override = default;
    std::vector<std::pair<std::string, std::string>> m_devices; // name, id
};

class SimulatedAudioDeviceManager : public rtc::IAudioDeviceManager
{
public:
    explicit SimulatedAudioDeviceManager(const QString &tag);
    rtc::IDeviceCollection *enumerateRecordingDevices() override;
    rtc::IDeviceCollection *enumeratePlaybackDevices() override;
    int setRecordingDevice(const char *deviceId) override;
    int setPlaybackDevice(const char *deviceId) override;
    int setRecordingDeviceVolume(int volume) override;
    int getRecordingDeviceVolume(int *volume) override;
    int setPlaybackDeviceVolume(int volume) override;
    int getPlaybackDeviceVolume(int *volume) override;
    int setRecordingDeviceMute(bool mute) override;
    int getRecordingDeviceMute(bool *mute) override;
    int setPlaybackDeviceMute(bool mute) override;
    int getPlaybackDeviceMute(bool *mute) override;
    int startPlaybackDeviceTest(const char *testAudioFilePath) override;
    int stopPlaybackDeviceTest() override;
    void release() override;

private:
    ~SimulatedAudioDeviceManager() override = default;
    const QString m_tag;
};

class SimulatedVideoDeviceManager : public rtc::IVideoDeviceManager
{
public:
    explicit SimulatedVideoDeviceManager(const QString &tag);
    rtc::IDeviceCollection *enumerateVideoDevices() override;
    int setDevice(const char *deviceId) override;
    void release() override;

private:
    ~SimulatedVideoDeviceManager() override = default;
    const QString m_tag;
};

} // namespace sim
} // namespace agora

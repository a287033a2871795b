#pragma once
// The RTC engine's device managers: microphones and loudspeakers through the audio
// manager, cameras through the video manager. Each manager and each collection is a
// handle that its taker releases.

#include "agora_export.h"

namespace agora {
namespace rtc {

// The size of the name and id buffers that getDevice fills, terminator included.
constexpr int kMaxDeviceIdLength = 512;

class AGORA_EXPORT IDeviceCollection
{
public:
    virtual int getCount() = 0;
    // Writes the device's name and id, each cut to fit kMaxDeviceIdLength bytes
    // with its terminator. 0, or negative for an index out of range.
    virtual int getDevice(int index, char deviceName[kMaxDeviceIdLength], char deviceId[kMaxDeviceIdLength]) = 0;
    virtual void release() = 0;

protected:
    virtual ~IDeviceCollection() = default;
};

class AGORA_EXPORT IAudioDeviceManager
{
public:
    // Null when the engine cannot list them.
    virtual IDeviceCollection *enumerateRecordingDevices() = 0;
    virtual IDeviceCollection *enumeratePlaybackDevices() = 0;
    virtual int setRecordingDevice(const char *deviceId) = 0;
    virtual int setPlaybackDevice(const char *deviceId) = 0;
    // Volumes 0 to 255.
    virtual int setRecordingDeviceVolume(int volume) = 0;
    virtual int getRecordingDeviceVolume(int *volume) = 0;
    virtual int setPlaybackDeviceVolume(int volume) = 0;
    virtual int getPlaybackDeviceVolume(int *volume) = 0;
    virtual int setRecordingDeviceMute(bool mute) = 0;
    virtual int getRecordingDeviceMute(bool *mute) = 0;
    virtual int setPlaybackDeviceMute(bool mute) = 0;
    virtual int getPlaybackDeviceMute(bool *mute) = 0;
    // Plays the sound file on the chosen loudspeaker.
    virtual int startPlaybackDeviceTest(const char *testAudioFilePath) = 0;
    virtual int stopPlaybackDeviceTest() = 0;
    virtual void release() = 0;

protected:
    virtual ~IAudioDeviceManager() = default;
};

class AGORA_EXPORT IVideoDeviceManager
{
public:
    virtual IDeviceCollection *enumerateVideoDevices() = 0;
    virtual int setDevice(const char *deviceId) = 0;
    virtual void release() = 0;

protected:
    virtual ~IVideoDeviceManager() = default;
};

} // namespace rtc
} // namespace agora

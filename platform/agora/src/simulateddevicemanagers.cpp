/*
 * Answers the simulated engine's audio and camera device calls from state held in AgoraSimulator,
 * without touching real hardware. A manager method passes its tag, its own name and a DeviceKind
 * to a shared helper, which records the call, takes the simulator's result for that name and then
 * reads or changes the state. Enumeration hands out a SimDeviceCollection holding its own copy of
 * the device list. Managers and collections report their creation to the simulator and end through
 * release(), which reports that too and deletes the object.
 */
#include "simulateddevicemanagers.h"

#include <cstring>

namespace agora {
namespace sim {

namespace {

// The engine's answer to an argument it cannot take.
constexpr int kInvalidArgument = -2;
constexpr int kMaxVolume = 255;

AgoraSimulator *simulator()
{
    return AgoraSimulator::instance();
}

// Copies text into a buffer of kMaxDeviceIdLength bytes, cut at a character
// boundary when it is longer, always terminated.
void copyCut(const std::string &text, char *buffer)
{
    // One byte of the buffer is kept back for the terminating zero.
    size_t length = std::min(text.size(), size_t(rtc::kMaxDeviceIdLength - 1));
    // Never leave half a UTF-8 character behind.
    if (length < text.size()) {
        // Bytes of the form 10xxxxxx continue a character. If the cut falls between the bytes C3
        // A9 of one character, text[length] is A9, and A9 & C0 gives 80, so length steps back onto
        // C3. The copy ends before that index, so C3 is left out as well.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The caller owns the returned collection and gives it back with release(). The result value set
// for the method is not looked at here: whether the list is available decides between a collection
// and nullptr, and an available list without devices gives a collection of count 0.
rtc::IDeviceCollection *enumerate(const QString &tag, const char *method, DeviceKind kind)
{
    answerDeviceCall(tag, method);
    if (!simulator()->deviceListAvailable(kind))
        return nullptr;
    return new SimDeviceCollection(simulator()->devices(kind));
}

// A nonzero simulator result comes before the helper's own checks, so a test can force an error
// even for a good id. The current device changes only when the id belongs to a device of this
// kind; otherwise the previous choice stays.
int chooseDevice(const QString &tag, const char *method, DeviceKind kind, const char *deviceId)
{
    QVariantMap args;
    // A null id is recorded as a call without the deviceId argument, which tells it apart from an
    // empty string.
    if (deviceId)
        args.insert(QStringLiteral("deviceId"), QString::fromUtf8(deviceId));
    const int result = answerDeviceCall(tag, method, args);
    if (result != 0)
        return result;
    if (!deviceId)
        return kInvalidArgument;
    const QString id = QString::fromUtf8(deviceId);
    for (const SimDevice &device : simulator()->devices(kind)) {
        if (device.id == id) {
            simulator()->setCurrentDevice(kind, id);
            return 0;
        }
    }
    return kInvalidArgument;
}

int setVolume(const QString &tag, const char *method, DeviceKind kind, int volume)
{
    const int result = answerDeviceCall(tag, method, {{"volume", volume}});
    if (result != 0)
        return result;
    // Both ends are allowed: 0 and 255 are stored, while -1 and 256 give -2 and leave the old
    // volume. The call has been recorded by then in either case.
    if (volume < 0 || volume > kMaxVolume)
        return kInvalidArgument;
    simulator()->setDeviceVolume(kind, volume);
    return 0;
}

int getVolume(const QString &tag, const char *method, DeviceKind kind, int *volume)
{
    const int result = answerDeviceCall(tag, method);
    if (result != 0)
        return result;
    // The output is written only on success, so on an error the caller's variable keeps its old
    // value.
    if (!volume)
        return kInvalidArgument;
    *volume = simulator()->deviceVolume(kind);
    return 0;
}

int setMute(const QString &tag, const char *method, DeviceKind kind, bool mute)
{
    const int result = answerDeviceCall(tag, method, {{"mute", mute}});
    // The state follows the result: after a forced error, getMute still reports the earlier value.
    if (result == 0)
        simulator()->setDeviceMuted(kind, mute);
    return result;
}

int getMute(const QString &tag, const char *method, DeviceKind kind, bool *mute)
{
    const int result = answerDeviceCall(tag, method);
    if (result != 0)
        return result;
    if (!mute)
        return kInvalidArgument;
    *mute = simulator()->deviceMuted(kind);
    return 0;
}

} // namespace

// Recording comes before the result is read, so calls that are told to fail are recorded too. The
// result is looked up by method name alone; the tag marks the record but does not select the
// answer.
int answerDeviceCall(const QString &tag, const char *method, QVariantMap args)
{
    simulator()->recordCall({tag, QString::fromLatin1(method), std::move(args)});
    return simulator()->result(QString::fromLatin1(method));
}

// ---- collection ----

SimDeviceCollection::SimDeviceCollection(const QList<SimDevice> &devices)
{
    // Names and ids are copied as UTF-8 bytes, so later changes to the simulator's devices do not
    // alter a collection already handed out.
    for (const SimDevice &device : devices)
        m_devices.emplace_back(device.name.toStdString(), device.id.toStdString());
    simulator()->deviceObjectCreated();
}

int SimDeviceCollection::getCount()
{
    return int(m_devices.size());
}

int SimDeviceCollection::getDevice(int index, char deviceName[rtc::kMaxDeviceIdLength],
                                   char deviceId[rtc::kMaxDeviceIdLength])
{
    // With two devices the indexes 0 and 1 are valid; -1 and 2 give -2. Both buffers are required,
    // and nothing is written to either when the check fails.
    if (index < 0 || index >= getCount() || !deviceName || !deviceId)
        return kInvalidArgument;
    copyCut(m_devices[size_t(index)].first, deviceName);
    copyCut(m_devices[size_t(index)].second, deviceId);
    return 0;
}

// The destructor is private, so callers end a collection here and not with delete. The pointer is
// invalid afterwards.
void SimDeviceCollection::release()
{
    simulator()->deviceObjectReleased();
    delete this;
}

// ---- audio ----

SimulatedAudioDeviceManager::SimulatedAudioDeviceManager(const QString &tag)
    : m_tag(tag)
{
    simulator()->deviceObjectCreated();
}

rtc::IDeviceCollection *SimulatedAudioDeviceManager::enumerateRecordingDevices()
{
    return enumerate(m_tag, "enumerateRecordingDevices", DeviceKind::Recording);
}

rtc::IDeviceCollection *SimulatedAudioDeviceManager::enumeratePlaybackDevices()
{
    return enumerate(m_tag, "enumeratePlaybackDevices", DeviceKind::Playback);
}

int SimulatedAudioDeviceManager::setRecordingDevice(const char *deviceId)
{
    return chooseDevice(m_tag, "setRecordingDevice", DeviceKind::Recording, deviceId);
}

int SimulatedAudioDeviceManager::setPlaybackDevice(const char *deviceId)
{
    return chooseDevice(m_tag, "setPlaybackDevice", DeviceKind::Playback, deviceId);
}

int SimulatedAudioDeviceManager::setRecordingDeviceVolume(int volume)
{
    return setVolume(m_tag, "setRecordingDeviceVolume", DeviceKind::Recording, volume);
}

int SimulatedAudioDeviceManager::getRecordingDeviceVolume(int *volume)
{
    return getVolume(m_tag, "getRecordingDeviceVolume", DeviceKind::Recording, volume);
}

int SimulatedAudioDeviceManager::setPlaybackDeviceVolume(int volume)
{
    return setVolume(m_tag, "setPlaybackDeviceVolume", DeviceKind::Playback, volume);
}

int SimulatedAudioDeviceManager::getPlaybackDeviceVolume(int *volume)
{
    return getVolume(m_tag, "getPlaybackDeviceVolume", DeviceKind::Playback, volume);
}

int SimulatedAudioDeviceManager::setRecordingDeviceMute(bool mute)
{
    return setMute(m_tag, "setRecordingDeviceMute", DeviceKind::Recording, mute);
}

int SimulatedAudioDeviceManager::getRecordingDeviceMute(bool *mute)
{
    return getMute(m_tag, "getRecordingDeviceMute", DeviceKind::Recording, mute);
}

int SimulatedAudioDeviceManager::setPlaybackDeviceMute(bool mute)
{
    return setMute(m_tag, "setPlaybackDeviceMute", DeviceKind::Playback, mute);
}

int SimulatedAudioDeviceManager::getPlaybackDeviceMute(bool *mute)
{
    return getMute(m_tag, "getPlaybackDeviceMute", DeviceKind::Playback, mute);
}

// The path is recorded but not opened. A null path gives kInvalidArgument only if the simulator
// answered 0; a forced error is returned unchanged.
int SimulatedAudioDeviceManager::startPlaybackDeviceTest(const char *testAudioFilePath)
{
    QVariantMap args;
    if (testAudioFilePath)
        args.insert(QStringLiteral("testAudioFilePath"), QString::fromUtf8(testAudioFilePath));
    const int result = answerDeviceCall(m_tag, "startPlaybackDeviceTest", args);
    if (result == 0 && !testAudioFilePath)
        return kInvalidArgument;
    return result;
}

int SimulatedAudioDeviceManager::stopPlaybackDeviceTest()
{
    return answerDeviceCall(m_tag, "stopPlaybackDeviceTest");
}

void SimulatedAudioDeviceManager::release()
{
    // Recorded while m_tag still exists. The result is dropped because release() has nothing to
    // return, so a forced error does not stop the deletion.
    answerDeviceCall(m_tag, "release");
    simulator()->deviceObjectReleased();
    delete this;
}

// ---- video ----

SimulatedVideoDeviceManager::SimulatedVideoDeviceManager(const QString &tag)
    : m_tag(tag)
{
    simulator()->deviceObjectCreated();
}

rtc::IDeviceCollection *SimulatedVideoDeviceManager::enumerateVideoDevices()
{
    return enumerate(m_tag, "enumerateVideoDevices", DeviceKind::Camera);
}

// Follows the same path as the audio setters, but matches the id against cameras, so a
// microphone's id is refused unless a camera shares it.
int SimulatedVideoDeviceManager::setDevice(const char *deviceId)
{
    return chooseDevice(m_tag, "setDevice", DeviceKind::Camera, deviceId);
}

void SimulatedVideoDeviceManager::release()
{
    answerDeviceCall(m_tag, "release");
    simulator()->deviceObjectReleased();
    delete this;
}

} // namespace sim
} // namespace agora

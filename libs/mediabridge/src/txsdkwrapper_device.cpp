// Device management of the TRTC engine: device lists, current devices, and the
// current microphone's and loudspeaker's volume and mute, all through the main
// cloud's device manager. Texts go out through the text-out buffer protocol.

#include "txsdkwrapper.h"

#include "txoperation.h"

#include <cstring>

namespace mediabridge {

namespace {

// The parameters come as name, then id, which is the order of the device getters at the call
// sites; swapping them would compile and exchange the two values unnoticed.
Json deviceEntry(const char *name, const char *id)
{
    Json entry = Json::object();
    entry["deviceId"] = OrEmpty(id);
    entry["deviceName"] = OrEmpty(name);
    return entry;
}

// The kind's devices appended to `list` (which stays as it is for none); false when
// the device manager gave no list at all.
bool appendDevices(trtc::ITRTCDeviceManager *manager, int kind, Json &list)
{
    // No collection and an empty collection are different answers: the first returns false, the
    // second returns true with the list untouched. GetDevicesList relies on this difference.
    trtc::ITRTCDeviceCollection *devices = manager->getDevicesList(kind);
    if (!devices)
        return false;
    const uint32_t count = devices->getCount();
    for (uint32_t i = 0; i < count; ++i)
        list.push_back(deviceEntry(devices->getDeviceName(i), devices->getDevicePID(i)));
    // Released after the last name and id have been put into the list, since those texts are
    // obtained from the collection. The null case has returned already.
    devices->release();
    return true;
}

// One text-out operation: length check, device manager, the text that `build`
// makes (false: nothing to write), then the buffer protocol and the log entries.
template <typename Build>
int textOut(const char *function, char *buffer, int *length, Build &&build)
{
    // On entry *length is the capacity of the buffer; on return it is the size of the text, if one
    // was built. The -1 in the log stands for a null length.
    MB_LOG_NO_THREAD(LogInfo, function) << " length: " << (length ? *length : -1);
    // Stays -1 unless the text is copied. A caller can tell a buffer that is null or too small
    // from the other failures because only then has *length been set to the needed size.
    int result = -1;
    std::string text;
    if (length) {
        trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog(function);
        // Leaves before the closing log entry, as DeviceManagerOrLog has already written one, and
        // leaves *length as the caller set it.
        if (!manager)
            return -1;
        if (build(manager, text)) {
            // Counts the bytes of the text without a terminator. For a text of 20 bytes, a
            // capacity of 10 leaves the buffer untouched, returns -1 and sets *length to 20; a
            // second call with 20 then fits exactly, with no zero after the text; a capacity of 64
            // leaves 44 zero bytes behind it.
            const int needed = static_cast<int>(text.size());
            // The needed size is not negative, so a negative *length fails this test and never
            // reaches the conversion to size_t below.
            if (buffer && *length >= needed) {
                // Clears the whole stated capacity, not just the part the text fills, so *length
                // must not exceed the real size of the buffer. It has to run before *length is
                // overwritten with the needed size.
                std::memset(buffer, 0, size_t(*length));
                std::memcpy(buffer, text.data(), text.size());
                result = 0;
            }
            *length = needed;
        }
    }
    // By now *length is the needed size if a text was built, so this entry and the first one may
    // show different numbers. The text is logged even when it did not fit.
    MB_LOG(LogInfo, function) << " ret: " << result << " length: " << (length ? *length : -1)
                              << " params: " << ToSystemCodePage(text);
    return result;
}

// Serves the three lists of a single kind, which are bare arrays without the kind's name.
int singleKindList(const char *function, int kind, char *buffer, int *length)
{
    return textOut(function, buffer, length, [kind](trtc::ITRTCDeviceManager *manager, std::string &text) {
        Json list; // null until the first device: an empty kind lists as "null"
        // The answer is ignored, so a kind without a collection and one with no devices both give
        // the text "null": 4 bytes, and result 0 if the buffer holds them.
        appendDevices(manager, kind, list);
        text = DumpJson(list);
        return true;
    });
}

int currentDevice(const char *function, int kind, char *buffer, int *length)
{
    return textOut(function, buffer, length, [kind](trtc::ITRTCDeviceManager *manager, std::string &text) {
        trtc::ITRTCDeviceInfo *device = manager->getCurrentDevice(kind);
        // No current device means nothing to write: textOut returns -1 and leaves *length
        // unchanged, unlike the list operations, which write "null".
        if (!device)
            return false;
        // The entry is completed before release because the name and id are obtained from the
        // device object.
        const Json entry = deviceEntry(device->getDeviceName(), device->getDevicePID());
        device->release();
        text = DumpJson(entry);
        return true;
    });
}

// Chooses whether the log entry is written before or after the engine call, which fixes its place
// among entries written during that call.
enum class LogDeviceId { BeforeCall, AfterCall };

// Returns -1 only for a missing device manager; 0 means that the request was passed on, not that
// the device was switched. A null deviceId is logged as a blank but handed on as null.
int selectDevice(const char *function, int kind, const char *deviceId, LogDeviceId when)
{
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog(function);
    if (!manager)
        return -1;
    if (when == LogDeviceId::BeforeCall) {
        MB_LOG(LogInfo, function) << " deviceId: " << (deviceId ? deviceId : " ");
    }
    // The device manager's own answer is not ours.
    (void)manager->setCurrentDevice(kind, deviceId);
    if (when == LogDeviceId::AfterCall) {
        MB_LOG(LogInfo, function) << " deviceId: " << (deviceId ? deviceId : " ");
    }
    return 0;
}

// The volume is passed on without a range check, and 0 says only that a device manager was there
// to take it.
int setVolume(const char *function, int kind, unsigned int volume)
{
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog(function);
    if (!manager)
        return -1;
    MB_LOG(LogInfo, function) << " volume: " << volume;
    (void)manager->setCurrentDeviceVolume(kind, volume);
    return 0;
}

// A negative answer of -1 stands for a missing device manager, so callers should test for it
// before using the number as a volume.
int getVolume(const char *function, int kind)
{
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog(function);
    if (!manager)
        return -1;
    const int volume = static_cast<int>(manager->getCurrentDeviceVolume(kind));
    MB_LOG(LogInfo, function) << " volume: " << volume;
    return volume;
}

int setMute(const char *function, int kind, bool mute)
{
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog(function);
    if (!manager)
        return -1;
    MB_LOG(LogInfo, function) << " mute: " << mute;
    (void)manager->setCurrentDeviceMute(kind, mute);
    return 0;
}

// True has two meanings, a muted device or no device manager; only the log tells them apart.
bool getMute(const char *function, int kind)
{
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog(function);
    if (!manager)
        return true; // no device manager: nothing can be heard
    const bool mute = manager->getCurrentDeviceMute(kind);
    MB_LOG(LogInfo, function) << " mute: " << mute;
    return mute;
}

} // namespace

int TxSdkWrapper::GetDevicesList(char *buffer, int *length)
{
    return textOut("TxSdkWrapper::GetDevicesList", buffer, length,
                   [](trtc::ITRTCDeviceManager *manager, std::string &text) {
                       // Every kind with a list is an array, also an empty one.
                       Json lists; // stays null when no kind gave a list
                       // The names become the keys of the resulting object, so callers that parse
                       // the text depend on them.
                       const std::pair<int, const char *> kinds[] = {{trtc::DeviceType::Camera, "videoList"},
                                                                     {trtc::DeviceType::Mic, "micList"},
                                                                     {trtc::DeviceType::Speaker, "speakerList"}};
                       for (const auto &kind : kinds) {
                           // Starts as an array, not null as in singleKindList, so that a kind
                           // with no devices is written as [].
                           Json list = Json::array();
                           // A kind without a collection gets no key at all. With two cameras, an
                           // empty microphone collection and no loudspeaker collection, the object
                           // has "videoList" with two entries, "micList" as [] and no
                           // "speakerList". The first assignment turns the null value into an
                           // object.
                           if (appendDevices(manager, kind.first, list))
                               lists[kind.second] = std::move(list);
                       }
                       // If no kind gave a collection this writes "null", which still counts as a
                       // text and can return 0.
                       text = DumpJson(lists);
                       return true;
                   });
}

int TxSdkWrapper::GetCameraDevicesList(char *buffer, int *length)
{
    return singleKindList("TxSdkWrapper::GetCameraDevicesList", trtc::DeviceType::Camera, buffer, length);
}

int TxSdkWrapper::GetMicDevicesList(char *buffer, int *length)
{
    return singleKindList("TxSdkWrapper::GetMicDevicesList", trtc::DeviceType::Mic, buffer, length);
}

int TxSdkWrapper::GetSpeakerDevicesList(char *buffer, int *length)
{
    return singleKindList("TxSdkWrapper::GetSpeakerDevicesList", trtc::DeviceType::Speaker, buffer, length);
}

int TxSdkWrapper::GetCurrentCameraDevice(char *buffer, int *length)
{
    return currentDevice("TxSdkWrapper::GetCurrentCameraDevice", trtc::DeviceType::Camera, buffer, length);
}

int TxSdkWrapper::GetCurrentMicDevice(char *buffer, int *length)
{
    return currentDevice("TxSdkWrapper::GetCurrentMicDevice", trtc::DeviceType::Mic, buffer, length);
}

int TxSdkWrapper::GetCurrentSpeakerDevice(char *buffer, int *length)
{
    return currentDevice("TxSdkWrapper::GetCurrentSpeakerDevice", trtc::DeviceType::Speaker, buffer, length);
}

int TxSdkWrapper::SetCurrentCameraDevice(const char *deviceId)
{
    return selectDevice("TxSdkWrapper::SetCurrentCameraDevice", trtc::DeviceType::Camera, deviceId,
                        LogDeviceId::AfterCall);
}

int TxSdkWrapper::SetCurrentMicDevice(const char *deviceId)
{
    return selectDevice("TxSdkWrapper::SetCurrentMicDevice", trtc::DeviceType::Mic, deviceId, LogDeviceId::AfterCall);
}

// The loudspeaker's entry is written before the switch, while those of the camera and microphone
// follow it.
int TxSdkWrapper::SetCurrentSpeakerDevice(const char *deviceId)
{
    return selectDevice("TxSdkWrapper::SetCurrentSpeakerDevice", trtc::DeviceType::Speaker, deviceId,
                        LogDeviceId::BeforeCall);
}

int TxSdkWrapper::GetCurrentMicDeviceVolume()
{
    return getVolume("TxSdkWrapper::GetCurrentMicDeviceVolume", trtc::DeviceType::Mic);
}

int TxSdkWrapper::SetCurrentMicDeviceVolume(unsigned int volume)
{
    return setVolume("TxSdkWrapper::SetCurrentMicDeviceVolume", trtc::DeviceType::Mic, volume);
}

int TxSdkWrapper::SetCurrentMicDeviceMute(bool mute)
{
    return setMute("TxSdkWrapper::SetCurrentMicDeviceMute", trtc::DeviceType::Mic, mute);
}

bool TxSdkWrapper::GetCurrentMicDeviceMute()
{
    return getMute("TxSdkWrapper::GetCurrentMicDeviceMute", trtc::DeviceType::Mic);
}

int TxSdkWrapper::GetCurrentSpeakerVolume()
{
    return getVolume("TxSdkWrapper::GetCurrentSpeakerVolume", trtc::DeviceType::Speaker);
}

int TxSdkWrapper::SetCurrentSpeakerVolume(unsigned int volume)
{
    return setVolume("TxSdkWrapper::SetCurrentSpeakerVolume", trtc::DeviceType::Speaker, volume);
}

int TxSdkWrapper::SetCurrentSpeakerDeviceMute(bool mute)
{
    return setMute("TxSdkWrapper::SetCurrentSpeakerDeviceMute", trtc::DeviceType::Speaker, mute);
}

bool TxSdkWrapper::GetCurrentSpeakerDeviceMute()
{
    return getMute("TxSdkWrapper::GetCurrentSpeakerDeviceMute", trtc::DeviceType::Speaker);
}

} // namespace mediabridge

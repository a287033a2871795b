// Mix transcoding of the TRTC engine: the room client mixes the room's streams on
// the server, by the users the caller gives or by the preset layout; or mixing is
// switched off.

#include "txsdkwrapper.h"

#include "mixlayout.h"
#include "trtcmaincloud.h"
#include "txoperation.h"

#include <deque>
#include <stdexcept>

namespace mediabridge {

namespace {

// Applies only when the request gives neither a background image nor a color.
constexpr uint32_t kDefaultBackgroundColor = 0x61B9F1;

// A JSON object under `key`; absent gives null, another type is a read error.
const Json *objectValue(const KeyReader &keys, const char *key)
{
    const Json *value = keys.Value(key);
    // The throw ends the read at this key, so keys that come later in the request's read keep
    // their defaults.
    if (value && !value->is_object())
        throw std::invalid_argument(std::string("not an object: ") + key);
    return value;
}

void readSize(const Json &object, MixSize &size)
{
    // A key the object lacks leaves that side of size as the caller set it.
    const KeyReader keys(object);
    keys.Read("width", size.width);
    keys.Read("height", size.height);
}

// The texts of the given users live here while the room client reads them.
struct GivenUsers {
    std::vector<trtc::TRTCMixUser> users;
    // A deque, because push_back leaves the elements already stored where they are. In a vector,
    // growth would move the strings, and the pointers handed out by keep would dangle.
    std::deque<std::string> texts;

    // Stores a copy and returns a pointer into it, valid as long as this object lives. An absent
    // text gives null, which stays distinct from an empty string.
    const char *keep(const std::optional<std::string> &text)
    {
        if (!text)
            return nullptr;
        texts.push_back(*text);
        return texts.back().c_str();
    }
};

// Appends the users one by one. When an element throws, those before it stay in given: with a
// broken third element two users remain, and SetMixTranscodingConfig uses these two instead of the
// preset.
void readGivenUsers(const Json &array, GivenUsers &given)
{
    if (!array.is_array())
        throw std::invalid_argument("mixUsersArray is not an array");
    static const Json noKeys = Json::object();
    for (const Json &element : array) {
        if (!element.is_object())
            throw std::invalid_argument("a mix user is not an object");
        const KeyReader keys(element);
        trtc::TRTCMixUser user;
        std::optional<std::string> userId, roomId;
        keys.Read("zOrder", user.zOrder);
        keys.Read("streamType", user.streamType);
        keys.Read("userId", userId);
        keys.Read("roomId", roomId);
        keys.Read("pureAudio", user.pureAudio);
        // pureAudio has to be read before this point: for an audio-only user the rect is not even
        // looked at, so a malformed one raises no error.
        if (!user.pureAudio) {
            if (const Json *rect = objectValue(keys, "rect")) {
                const KeyReader r(*rect);
                r.Read("left", user.rect.left);
                r.Read("top", user.rect.top);
                r.Read("right", user.rect.right);
                r.Read("bottom", user.rect.bottom);
            }
        }
        // userId and roomId end with this loop pass, so the user must point to the kept copies and
        // not to these locals.
        user.userId = given.keep(userId);
        user.roomId = given.keep(roomId);
        user.inputType = 0;
        given.users.push_back(user);
    }
}

const char *trueFalse(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Collects the request into config, then takes one of three ways: switch mixing off, mix the users
// listed in mixUsersArray, or let PresetMixLayout place them. SwitchBigSmallStream passes its own
// request on to this method, so both share the key names.
int TxSdkWrapper::SetMixTranscodingConfig(const char *request)
{
    TxOperation op(request);
    // Remains the target when the read fails before the channel is known.
    trtc::ITRTCCloud *cloud = MainCloud();
    bool unset = false;
    // Declared outside the read because config later holds bare pointers into these strings. Being
    // optional, they also tell an absent key from an empty text or a zero color.
    std::optional<std::string> streamId, backgroundImage;
    std::optional<uint32_t> backgroundColor;
    trtc::TRTCTranscodingConfig config;
    // Defaults for keys the request leaves out; the reads below overwrite them one at a time.
    config.mode = 3;
    config.videoWidth = 1280;
    config.videoHeight = 720;
    config.videoBitrate = 1000;
    config.videoFramerate = 15;
    config.videoGOP = 1;
    config.backgroundColor = 0;
    config.audioSampleRate = 48000;
    config.audioBitrate = 64;
    config.audioChannels = 1;
    int mixUsers = 6;
    PresetMixLayoutInput preset;
    GivenUsers given;

    op.Read([&](const KeyReader &keys) {
        // The cloud is chosen as soon as the channel is known.
        keys.Read("channelType", op.channelType);
        cloud = chosenCloud(op.channelType);
        keys.Read("unsetMixTranscodingConfig", unset);
        // Nothing after this key is read, so mistakes in the layout keys cannot disturb switching
        // off.
        if (unset)
            return;
        keys.Read("streamId", streamId);
        keys.Read("backgroundImage", backgroundImage);
        keys.Read("appId", config.appId);
        keys.Read("bizId", config.bizId);
        keys.Read("mixUsers", mixUsers);
        keys.Read("mode", config.mode);
        keys.Read("videoWidth", config.videoWidth);
        keys.Read("videoHeight", config.videoHeight);
        keys.Read("videoBitrate", config.videoBitrate);
        keys.Read("audioChannels", config.audioChannels);
        keys.Read("videoFramerate", config.videoFramerate);
        keys.Read("videoGOP", config.videoGOP);
        if (!backgroundImage) {
            uint32_t color = 0;
            if (keys.Read("backgroundColor", color))
                backgroundColor = color;
        }
        keys.Read("audioSampleRate", config.audioSampleRate);
        keys.Read("audioBitrate", config.audioBitrate);
        keys.Read("layoutType", preset.layoutType);
        // Read after videoWidth and videoHeight because it replaces both, even when it names one
        // side. With videoWidth 640 and a videoSize holding only width 960, the width becomes 960
        // and the height is preset.output's initial one, not videoHeight.
        if (const Json *videoSize = objectValue(keys, "videoSize")) {
            readSize(*videoSize, preset.output);
            config.videoWidth = static_cast<uint32_t>(preset.output.width);
            config.videoHeight = static_cast<uint32_t>(preset.output.height);
        }
        if (const Json *captureSize = objectValue(keys, "captureWndSize"))
            readSize(*captureSize, preset.capture);
        if (const Json *array = keys.Value("mixUsersArray"))
            readGivenUsers(*array, given);
    });

    if (unset) {
        // A null configuration is how the room client is told to stop mixing.
        if (cloud)
            cloud->setMixTranscodingConfig(nullptr);
        return op.Finish("TxSdkWrapper::SetMixTranscodingConfig");
    }

    config.streamId = streamId ? streamId->c_str() : nullptr;
    config.backgroundImage = backgroundImage ? backgroundImage->c_str() : nullptr;
    // With an image the color stays 0. Without one, a color given as 0 is kept, since the default
    // replaces only an absent value.
    if (!backgroundImage)
        config.backgroundColor = backgroundColor.value_or(kDefaultBackgroundColor);

    std::vector<trtc::TRTCMixUser> users;
    bool haveUsers = !given.users.empty();
    if (haveUsers) {
        // Moves the user records only; their texts stay in given, which therefore has to outlive
        // the call to the cloud.
        users = std::move(given.users);
    } else {
        // mixUsers counts only here; a given array brings its own size.
        preset.count = mixUsers;
        haveUsers = PresetMixLayout(preset, users);
        MB_LOG(LogInfo, "TxSdkWrapper::GetMixUsersArrayThree")
            << " mixUsersArraySize: " << mixUsers << " capture rect width: " << preset.capture.width
            << " capture rect height: " << preset.capture.height << " display rect width: " << preset.output.width
            << " display rect height: " << preset.output.height << " bOk: " << trueFalse(haveUsers);
    }
    // Without a usable layout nothing is sent to the cloud.
    if (cloud && haveUsers) {
        // Taken once users is complete, as further growth could move its storage. config, users
        // and the texts are locals, valid until this method returns.
        config.mixUsersArray = users.empty() ? nullptr : users.data();
        config.mixUsersArraySize = static_cast<uint32_t>(users.size());
        cloud->setMixTranscodingConfig(&config);
    }
    MB_LOG(LogInfo, "TxSdkWrapper::SetMixTranscodingConfig")
        << " ret: " << op.result << " GetMixUsersArray: " << trueFalse(haveUsers)
        << " params: " << op.Request().LogText();
    return op.result;
}

} // namespace mediabridge

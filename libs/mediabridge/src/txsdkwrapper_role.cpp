// Role switch and the sub room: a second TRTC cloud made from the main cloud, which
// every other operation reaches through "channelType" 2.

#include "txsdkwrapper.h"

#include "trtcmaincloud.h"
#include "txcallbackproxy.h"
#include "txoperation.h"

namespace mediabridge {

namespace {
constexpr int kDefaultSubRoomScene = 1;
} // namespace

// The outcome of the read is not checked before the switch: the role goes to the cloud with
// whatever was read.
int TxSdkWrapper::SwitchRole(const char *request)
{
    TxOperation op(request);
    // A request without a role therefore makes the user an audience member.
    int role = trtc::Role::Audience;
    op.Read([&](const KeyReader &keys) {
        keys.Read("role", role);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->switchRole(role);
    return op.Finish("TxSdkWrapper::SwitchRole");
}

// Makes the sub-room cloud that EnterSubChannel and ExitSubChannel work on. It is made once: while
// it exists, a further call answers 0 whatever its request holds, and a new receiver address in it
// is not applied.
int TxSdkWrapper::CreateSubChannel(const char *request)
{
    JsonRequest req(request);
    int result = 0;
    int64_t callbackAddress = 0;
    if (!req.Read([&](const KeyReader &keys) { keys.Read("subChannelCallback", callbackAddress); }))
        result = -1;
    LogManager::instance().Printf(LogInfo, " m_pSubCloud: %s ret: %d", AddressText(m_pSubCloud.get()).c_str(), result);

    // A sub-room cloud that exists keeps its proxy and that proxy's receiver.
    if (m_pSubCloud)
        return 0;

    // The proxy comes first because the cloud is given a bare pointer to it. It has to live until
    // removeCallback has run, as ExitSubChannel ensures.
    m_pSubCloudProxy = std::make_unique<TxSubCloudCallbackProxy>();
    m_pSubCloud.reset(MainCloud()->createSubCloud());
    if (m_pSubCloud) {
        // The caller's receiver travels as its address.
        m_pSubCloudProxy->setAvCallback(reinterpret_cast<AvCallback *>(static_cast<intptr_t>(callbackAddress)));
        // Registered after the receiver is set, so that the first event already finds it.
        m_pSubCloud->addCallback(m_pSubCloudProxy.get());
        // A cloud that was made counts as success, also when the read had set -1.
        result = 0;
    }
    LogManager::instance().Printf(LogInfo, " m_pSubCloud: %s ret: %d params: %s", AddressText(m_pSubCloud.get()).c_str(),
                                  result, req.LogText().c_str());
    return result;
}

// Needs the cloud from CreateSubChannel and answers -1 without it. Within the read the order is:
// main-room changes, entry to the sub room, then the sub room's mutes.
int TxSdkWrapper::EnterSubChannel(const char *request)
{
    JsonRequest req(request);
    int result = -1;
    if (m_pSubCloud) {
        result = 0;
        unsigned int roomId = 0;
        unsigned int sdkAppId = 0;
        int appScene = kDefaultSubRoomScene;
        std::string userId, userSig, streamId, privateMapKey, businessInfo;
        // Entering defaults to anchor, while SwitchRole defaults to audience.
        int role = trtc::Role::Anchor;
        trtc::ITRTCCloud *subCloud = m_pSubCloud.get();
        // A failing key stops here: the sub room is not entered, main-room calls
        // already made stay made.
        const bool ok = req.Read([&](const KeyReader &keys) {
            keys.Read("roomId", roomId);
            keys.Read("sdkAppId", sdkAppId);
            keys.Read("appScene", appScene);
            keys.Read("userId", userId);
            keys.Read("userSig", userSig);
            keys.Read("streamId", streamId);
            keys.Read("privateMapKey", privateMapKey);
            keys.Read("businessInfo", businessInfo);
            keys.Read("role", role);
            if (const Json *mainStreams = keys.Value("main_streams")) {
                static const Json noKeys = Json::object();
                // A main_streams of another type counts as an empty object: the main room is left
                // as it is and the entry goes on.
                const KeyReader main(mainStreams->is_object() ? *mainStreams : noKeys);
                int mainRole = 0;
                bool mute = false;
                // Each main-room call is made only when its key is present, so an absent key keeps
                // the current role or mute state instead of forcing a default.
                if (main.Read("main_role", mainRole))
                    MainCloud()->switchRole(mainRole);
                if (main.Read("muteLocalVideo", mute))
                    MainCloud()->muteLocalVideo(mute);
                if (main.Read("muteLocalAudio", mute))
                    MainCloud()->muteLocalAudio(mute);
            }

            // The parameters hold bare pointers into the strings declared outside the read, which
            // stay alive through enterRoom.
            trtc::TRTCParams params;
            params.sdkAppId = sdkAppId;
            params.userId = userId.c_str();
            params.userSig = userSig.c_str();
            params.roomId = roomId;
            params.strRoomId = nullptr;
            params.role = role;
            params.streamId = streamId.c_str();
            params.userDefineRecordId = nullptr;
            params.privateMapKey = privateMapKey.c_str();
            params.businessInfo = businessInfo.c_str();
            // This only requests the entry; whether it succeeded arrives later as an event, so a
            // result of 0 does not mean the room was entered.
            subCloud->enterRoom(params, appScene);

            // These keys are read after enterRoom: a failure here gives -1 although the entry has
            // already been requested.
            bool mute = false;
            if (keys.Read("muteLocalVideo", mute))
                subCloud->muteLocalVideo(mute);
            if (keys.Read("muteLocalAudio", mute))
                subCloud->muteLocalAudio(mute);
        });
        if (!ok)
            result = -1;
    }
    LogManager::instance().Printf(LogInfo, " m_pSubCloud: %s ret: %d params: %s", AddressText(m_pSubCloud.get()).c_str(),
                                  result, req.LogText().c_str());
    return result;
}

// Leaves the sub room and, with a nonzero destroySubChannel, also gives up the cloud and its
// proxy, so that CreateSubChannel can make a new pair. The role and mute keys here act on the main
// room, not on the sub room.
int TxSdkWrapper::ExitSubChannel(const char *request)
{
    JsonRequest req(request);
    int result = -1;
    if (m_pSubCloud) {
        result = 0;
        const bool ok = req.Read([&](const KeyReader &keys) {
            int destroy = 0;
            keys.Read("destroySubChannel", destroy);
            if (destroy != 0) {
                // The sub room is going: none of its events reaches the caller any
                // more, the one its exit raises on the callback thread included.
                m_pSubCloudProxy->setAvCallback(nullptr);
                m_pSubCloud->muteLocalAudio(true);
                m_pSubCloud->muteLocalVideo(true);
                m_pSubCloud->exitRoom();
                // No event may reach the proxy once it is gone; the cloud goes last.
                m_pSubCloud->removeCallback(m_pSubCloudProxy.get());
                m_pSubCloudProxy.reset();
                m_pSubCloud.reset();
            } else {
                // Only mutes here; the exit follows after the read, where it also happens if a
                // later key fails.
                m_pSubCloud->muteLocalAudio(true);
                m_pSubCloud->muteLocalVideo(true);
            }
            int role = 0;
            bool mute = false;
            // On the destroying path the sub cloud is already gone at this point, so these calls
            // must use the main cloud.
            if (keys.Read("role", role))
                MainCloud()->switchRole(role);
            if (keys.Read("muteLocalVideo", mute))
                MainCloud()->muteLocalVideo(mute);
            if (keys.Read("muteLocalAudio", mute))
                MainCloud()->muteLocalAudio(mute);
        });
        if (!ok)
            result = -1;
        // A sub-room cloud that stays leaves its room, also after a failed read.
        if (m_pSubCloud)
            m_pSubCloud->exitRoom();
    }
    LogManager::instance().Printf(LogInfo, " m_pSubCloud: %s ret: %d params: %s", AddressText(m_pSubCloud.get()).c_str(),
                                  result, req.LogText().c_str());
    return result;
}

// Tells whether the cloud exists, not whether it is in a room: after an exit without destroying,
// the answer is still true.
bool TxSdkWrapper::HasSubChannel()
{
    LogManager::instance().Printf(LogInfo, " m_pSubCloud: %s", AddressText(m_pSubCloud.get()).c_str());
    return m_pSubCloud != nullptr;
}

} // namespace mediabridge

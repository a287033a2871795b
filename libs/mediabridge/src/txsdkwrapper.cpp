// Construction, destruction, logging set-up, room entry and exit of the TRTC engine.

#include "txsdkwrapper.h"

#include "jsonrequest.h"
#include "logmanager.h"
#include "retryregistry.h"
#include "trtcmaincloud.h"
#include "txcallbackproxy.h"
#include "txoperation.h"

namespace mediabridge {

namespace {

// Room entry defaults that differ from the room client's own.
constexpr uint32_t kNoRoomId = 4294967295u; // all bits set: the room travels as businessInfo
constexpr int kAudienceRole = trtc::Role::Audience;
constexpr int kLiveScene = 1;

const char *orNull(const std::optional<std::string> &text)
{
    return text ? text->c_str() : nullptr;
}

} // namespace

void TxSdkWrapper::SubCloudRelease::operator()(trtc::ITRTCCloud *subCloud) const
{
    MainCloud()->destroySubCloud(subCloud);
}

TxSdkWrapper::TxSdkWrapper()
    : m_pTxCallbackProxy(std::make_unique<TxCallbackProxy>())
    , m_guard(std::make_shared<EngineGuard>(this))
{
    // The first use of the main cloud: the shared cloud comes into being here.
    MainCloud()->addCallback(m_pTxCallbackProxy.get());
}

TxSdkWrapper::~TxSdkWrapper()
{
    // A retry filed by this engine must not reach it once it is gone: wait for one
    // that runs now, disarm the rest and drop the records.
    m_guard->Invalidate();
    RetryRegistry::instance().RemoveOwnedBy(m_guard.get());

    if (m_pSubCloud) {
        m_pSubCloud->exitRoom();
        m_pSubCloud.reset();
    }
    // The shared cloud stops calling back before the proxies go.
    ReleaseMainCloud();
    m_pSubCloudProxy.reset();
    m_pTxCallbackProxy.reset();
}

trtc::ITRTCCloud *TxSdkWrapper::chosenCloud(int channelType) const
{
    return channelType == 2 ? m_pSubCloud.get() : MainCloud();
}

void TxSdkWrapper::Initialize(const char *request)
{
    JsonRequest req(request);
    std::string logPath;
    int txLogLevel = 4;
    int tmLogLevel = 4;
    const bool parsed = req.Read([&](const KeyReader &keys) {
        keys.Read("logPath", logPath);
        keys.Read("txLogLevel", txLogLevel);
        keys.Read("tmLogLevel", tmLogLevel);
    });
    if (parsed && !logPath.empty()) {
        MainCloud()->setLogDirPath(logPath.c_str());
        MainCloud()->setLogLevel(txLogLevel);
        LogManager::instance().Start(logPath.c_str(), tmLogLevel);
    }
    MB_LOG(LogInfo, "TxSdkWrapper::Initialize") << ToSystemCodePage(req.LogText());
}

void TxSdkWrapper::SetAvCallback(AvCallback *callback)
{
    if (m_pTxCallbackProxy)
        m_pTxCallbackProxy->setAvCallback(callback);
    MB_LOG(LogInfo, "TxSdkWrapper::SetAvCallback")
        << " m_pTxCallbackProxy: " << static_cast<const void *>(m_pTxCallbackProxy.get())
        << " callback: " << static_cast<const void *>(callback);
}

void TxSdkWrapper::SetIntParam(int value)
{
    m_intParam = value;
}

int TxSdkWrapper::EnterRoom(const char *request)
{
    JsonRequest req(request);
    trtc::TRTCParams params;
    params.roomId = kNoRoomId;
    params.role = kAudienceRole;
    int appScene = kLiveScene;
    std::string businessInfo;
    std::optional<std::string> streamId, userId, userSig, userDefineRecordId, privateMapKey;
    int result = 0;

    const bool parsed = req.Read([&](const KeyReader &keys) {
        unsigned int number = 0;
        if (keys.Read("sdkAppId", number))
            params.sdkAppId = number;
        if (keys.Read("roomId", number)) {
            params.roomId = number;
        } else {
            // A string room identity travels as the group's id.
            std::string groupId;
            if (keys.Read("businessInfo", groupId)) {
                businessInfo = DumpJson(Json{{"strGroupId", groupId}});
                params.businessInfo = businessInfo.c_str();
            }
        }
        keys.Read("role", params.role);
        keys.Read("streamId", streamId);
        keys.Read("userId", userId);
        keys.Read("userSig", userSig);
        keys.Read("userDefineRecordId", userDefineRecordId);
        keys.Read("privateMapKey", privateMapKey);
        keys.Read("appScene", appScene);
        bool pushSmallVideo = false;
        keys.Read("pushSmallVideo", pushSmallVideo);
        if (pushSmallVideo)
            MainCloud()->enableSmallVideoStream(true, SmallStreamDefaults());
    });
    if (!parsed)
        result = -1;
    params.streamId = orNull(streamId);
    params.userId = orNull(userId);
    params.userSig = orNull(userSig);
    params.userDefineRecordId = orNull(userDefineRecordId);
    params.privateMapKey = orNull(privateMapKey);

    // Entered also after a failed read, with what was read and the defaults.
    MainCloud()->enterRoom(params, appScene);
    MB_LOG(LogInfo, "TxSdkWrapper::EnterRoom") << " ret: " << result << " params: " << req.LogText();
    return result;
}

int TxSdkWrapper::ExitRoom(const char *request)
{
    MainCloud()->exitRoom();
    MB_LOG(LogInfo, "TxSdkWrapper::ExitRoom")
        << " params: " << (request ? request : " ");
    return 0;
}

void TxSdkWrapper::FileRetry(const char *key, const std::string &requestText, EngineOperation operation)
{
    RetryRegistry::instance().Put(key, MakeRetryRecord(m_guard, operation, requestText));
}

} // namespace mediabridge

/*
 * Wraps the IM SDK's flat C calls in one process-wide object. Until init has chosen an adapter for
 * the owner's callback and published it in an atomic, the other operations stop at initialised().
 * Login, logout and the group calls pass that adapter as user data, so their results reach the
 * static functions of ImWrapCallback. A send passes a copy of its command type instead, and a send
 * refused at once is reported through the deferred queue.
 */
#include "imsdkwrap.h"

#include "configuremanager.h"
#include "deferredcalls.h"
#include "imwrapcallback.h"
#include "imwraptmcallback.h"
#include "lazytim.h"
#include "linkmicoutcome.h"
#include "signalvocabulary.h"

#include <json/json.h>

#include <ctime>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// The SDK writes its logs to "log" in the current folder.
const char kSdkConfig[] = "{\"sdk_config_log_file_path\":\"./log\"}";

void notice(const char *text)
{
    std::cout << text << std::endl;
}

// The adapter holding callback, made on its first init (on the owner's thread).
// Every adapter lives until the process ends, reachable from here, one per callback.
ImWrapCallback *adapterFor(imWrapTMCallback *callback)
{
    // Held through a pointer that is not deleted, so the adapters survive static destruction and a
    // late SDK result still finds its user data valid.
    static auto *adapters = new std::vector<std::unique_ptr<ImWrapCallback>>;
    // Calling init with callback A, then B, then A again leaves two adapters, and the third call
    // returns the first one.
    for (const std::unique_ptr<ImWrapCallback> &adapter : *adapters) {
        if (adapter->callback() == callback)
            return adapter.get();
    }
    adapters->push_back(std::make_unique<ImWrapCallback>(callback));
    return adapters->back().get();
}

} // namespace

std::atomic<ImWrapCallback *> ImSdkWrap::m_callback{nullptr};

ImSdkWrap::ImSdkWrap()
    : m_sdkConfig(kSdkConfig)
    , m_refusals(new DeferredCalls)
{
}

ImSdkWrap::~ImSdkWrap() = default;

ImSdkWrap &ImSdkWrap::Instance()
{
    static ImSdkWrap instance;
    return instance;
}

ImWrapCallback *ImSdkWrap::getCallback()
{
    return m_callback.load();
}

bool ImSdkWrap::initialised() const
{
    if (m_callback.load())
        return true;
    notice("The SDK is not initialized,Please initialize the SDK first;");
    return false;
}

int ImSdkWrap::init(imWrapTMCallback *callback)
{
    // A configured secret: it goes to the SDK and nowhere else.
    if (callback)
        m_sdkAppId = ConfigureManager::Instance().getTencentIMAppId();
    // With a null callback the previous id goes along unused, because the overload rejects null
    // before it touches the SDK.
    return init(m_sdkAppId, callback);
}

int ImSdkWrap::init(uint64_t sdkAppId, imWrapTMCallback *callback)
{
    if (!callback) {
        notice("CALLBACK functions are not allowed to be null!");
        return kNullCallback;
    }
    // The newest init wins for send results, which read this pointer when they arrive. Login,
    // logout and group results keep the adapter they were issued with.
    m_callback.store(adapterFor(callback));
    return TIMInit(sdkAppId, m_sdkConfig.c_str());
}

int ImSdkWrap::unInit()
{
    return TIMUninit();
}

int ImSdkWrap::login(const char *userId, const char *userSig)
{
    if (!initialised())
        return 0;
    // Kept as the default sender for getImCustomMessage. Null becomes an empty string here because
    // std::string cannot be assigned from a null pointer.
    m_userId = userId ? userId : "";
    return TIMLogin(userId, userSig, &ImWrapCallback::onLoginResult, m_callback.load());
}

int ImSdkWrap::logOut()
{
    if (!initialised())
        return 0;
    return TIMLogout(&ImWrapCallback::onLogoutResult, m_callback.load());
}

int ImSdkWrap::groupJoin(const char *groupId)
{
    if (!initialised())
        return 0;
    return TIMGroupJoin(groupId, "", &ImWrapCallback::onGroupJoinResult, m_callback.load());
}

int ImSdkWrap::groupQuit(const char *groupId)
{
    if (!initialised())
        return 0;
    return TIMGroupQuit(groupId, &ImWrapCallback::onGroupQuitResult, m_callback.load());
}

int ImSdkWrap::msgSendNewMsg(const char *convId, const char *messageJson, ConvType convType, const char *commandType)
{
    if (!initialised())
        return 0;
    // Freed by the send result, or here when the SDK refuses the send at once.
    auto *copy = new CommandTypeCopy(commandType);
    const int result = TIMMsgSendNewMsg(convId, static_cast<TIMConvType>(convType), messageJson,
                                        &ImWrapCallback::onSendResult, copy);
    if (result != 0) {
        // Read before the delete, since the id is all that the deferred closure keeps of the send.
        const int messageId = SignalVocabulary::messageIdOfTag(copy->type.c_str());
        delete copy;
        // A refused command without a tracked id raises no outcome; the caller learns of it from
        // the return code alone.
        if (messageId != SignalVocabulary::NoMessageId) {
            // No result will come: the failure goes out as every outcome does, later.
            m_refusals->post([messageId] {
                // Looked up when the closure runs, so an init in between sends the outcome to the
                // new callback, just as onSendResult does.
                ImWrapCallback *adapter = getCallback();
                raiseLinkMicOutcome(adapter ? adapter->callback() : nullptr, messageId, SendOutcome::Failed);
            });
        }
    }
    return result;
}

// Builds the JSON text of one message with one custom element. The root is a bare object without
// conversation id or kind, whereas ImWrapCallback::receive takes an array and skips messages whose
// kind it does not know.
std::string ImSdkWrap::getImCustomMessage(const char *data, const char *sender)
{
    if (!initialised())
        return std::string();
    // One reading in whole seconds serves as both client and server time, so the two fields cannot
    // differ.
    const Json::Int64 now = static_cast<Json::Int64>(std::time(nullptr));
    Json::Value element(Json::objectValue);
    element["elem_type"] = TIM_ELEM_CUSTOM;
    element["custom_elem_data"] = data ? data : "";
    Json::Value message(Json::objectValue);
    message["message_elem_array"].append(element);
    message["message_sender"] = sender ? sender : m_userId;
    message["message_client_time"] = now;
    message["message_server_time"] = now;
    Json::StreamWriterBuilder writer;
    return Json::writeString(writer, message);
}

// Only the pointer is kept, and ImWrapCallback::senderAllowed calls through it as commands arrive,
// so the object must outlive message delivery. Null removes the check and lets guarded commands
// through.
void ImSdkWrap::setSenderCheck(SignalSenderCheck *check)
{
    m_senderCheck.store(check);
}

SignalSenderCheck *ImSdkWrap::senderCheck() const
{
    return m_senderCheck.load();
}

// Blocks until the posted refusals have run. Called from inside one of them it returns at once,
// because drain does not wait on its own thread.
void ImSdkWrap::drainRefusals()
{
    m_refusals->drain();
}

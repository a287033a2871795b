/*
 * Turns the IM SDK's C callbacks into calls on the owner's imWrapTMCallback. Login, logout and
 * group results carry the adapter as user data, while a send result carries its CommandTypeCopy
 * and looks the adapter up through ImSdkWrap. A successful login registers onReceived; from there
 * receive walks the JSON array, reports unread messages as read and passes the text of custom
 * elements to dispatch. dispatch chooses the operation by conversation kind and command type,
 * asking senderAllowed first for the guarded commands.
 */
#include "imwrapcallback.h"

#include "commandbody.h"
#include "imsdkwrap.h"
#include "imwraptmcallback.h"
#include "lazytim.h"
#include "linkmicoutcome.h"
#include "personaldispatch.h"
#include "senderguard.h"
#include "signalvocabulary.h"

#include <json/json.h>

#include <atomic>
#include <iostream>
#include <memory>

namespace V = SignalVocabulary;

namespace {

// Atomic because a copy is made on the sending thread and may be freed on the thread where the SDK
// delivers the result.
std::atomic<int> g_commandTypeCopies{0};

// Fills the result callback of the read report; nothing here depends on whether that report went
// through.
void ignoreResult(int, const char *, const char *, const void *) {}

// A result that is success for code 0 and a failure with the code otherwise.
void report(const void *userData, int code, void (imWrapTMCallback::*success)(),
            void (imWrapTMCallback::*failure)(int))
{
    const auto *adapter = static_cast<const ImWrapCallback *>(userData);
    imWrapTMCallback *callback = adapter ? adapter->callback() : nullptr;
    if (!callback)
        return;
    if (code == 0)
        (callback->*success)();
    else
        (callback->*failure)(code);
}

// A missing name yields a null value in JsonCpp, so it reads as empty, just like a value of
// another type. The argument itself must be an object or null, since operator[] throws on anything
// else.
std::string stringMember(const Json::Value &object, const char *name)
{
    const Json::Value &value = object[name];
    return value.isString() ? value.asString() : std::string();
}

int intMember(const Json::Value &object, const char *name)
{
    const Json::Value &value = object[name];
    // isInt is also false for numbers outside the range of int, so asInt does not throw here. The
    // result 0 may mean missing, of another type, too large or a real 0.
    return value.isInt() ? value.asInt() : 0;
}

bool isConversationKind(int kind)
{
    return kind == TIM_CONV_ONE_TO_ONE || kind == TIM_CONV_GROUP || kind == TIM_CONV_SYSTEM;
}

std::string indented(const Json::Value &value)
{
    Json::StreamWriterBuilder writer;
    return Json::writeString(writer, value);
}

} // namespace

// A null type becomes an empty one because std::string cannot be built from null, so the code that
// reads type later needs no test for it.
CommandTypeCopy::CommandTypeCopy(const char *commandType)
    : type(commandType ? commandType : "")
{
    ++g_commandTypeCopies;
}

CommandTypeCopy::~CommandTypeCopy()
{
    --g_commandTypeCopies;
}

int CommandTypeCopy::alive()
{
    return g_commandTypeCopies.load();
}

void ImWrapCallback::onLoginResult(int code, const char *, const char *, const void *userData)
{
    const ImWrapCallback *adapter = of(userData);
    if (!adapter || !adapter->m_callback)
        return;
    // Returns before the receive callback is registered, so a failed login adds no listener.
    if (code != 0) {
        adapter->m_callback->onLoginFailure(code);
        return;
    }
    // Before the owner hears of it: its handler joins the group at once.
    TIMAddRecvNewMsgCallback(&ImWrapCallback::onReceived, adapter);
    adapter->m_callback->onLoginSuccess();
}

void ImWrapCallback::onLogoutResult(int code, const char *, const char *, const void *userData)
{
    report(userData, code, &imWrapTMCallback::onLogoutSuccess, &imWrapTMCallback::onLogoutFailure);
}

void ImWrapCallback::onGroupJoinResult(int code, const char *, const char *, const void *userData)
{
    // Already a member is as good as joined.
    report(userData, code == TIM_CODE_ALREADY_GROUP_MEMBER ? 0 : code, &imWrapTMCallback::onGroupJoinSuccess,
           &imWrapTMCallback::onGroupJoinFailure);
}

void ImWrapCallback::onGroupQuitResult(int code, const char *, const char *, const void *userData)
{
    report(userData, code, &imWrapTMCallback::onGroupQuitSuccess, &imWrapTMCallback::onGroupQuitFailure);
}

void ImWrapCallback::onSendResult(int code, const char *, const char *, const void *userData)
{
    // Takes ownership before anything else, so the copy is freed on leaving the function, after
    // its type has been read.
    std::unique_ptr<const CommandTypeCopy> copy(static_cast<const CommandTypeCopy *>(userData));
    const int messageId = V::messageIdOfTag(copy ? copy->type.c_str() : nullptr);
    // The handler of the adapter current now, which a later init may have replaced.
    ImWrapCallback *adapter = ImSdkWrap::getCallback();
    // raiseLinkMicOutcome ignores an id outside its tracked commands, so the result of another
    // kind of send ends here without a call.
    raiseLinkMicOutcome(adapter ? adapter->m_callback : nullptr, messageId,
                        code == 0 ? SendOutcome::Delivered : SendOutcome::Failed);
}

void ImWrapCallback::onReceived(const char *messages, const void *userData)
{
    const ImWrapCallback *adapter = of(userData);
    if (!adapter || !messages || !*messages)
        return;
    // Whatever arrives, the SDK's thread goes on: the reader throws on texts
    // nested past its limit and on values of unexpected types.
    try {
        // An exception abandons the rest of the batch: if the third message throws, the first two
        // have already been handled and the fourth is not looked at.
        adapter->receive(messages);
    } catch (const std::exception &) {
    }
}

void ImWrapCallback::receive(const char *messages) const
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value array;
    const std::string text(messages);
    // The root must be an array, even for one message; a bare object is dropped like a text that
    // does not parse.
    if (!reader->parse(text.data(), text.data() + text.size(), &array, nullptr) || !array.isArray())
        return;
    for (const Json::Value &message : array) {
        // Looking up a name in a value that is not an object would throw and lose the messages
        // after it, so such an entry is passed over.
        if (!message.isObject())
            continue;
        const std::string convId = stringMember(message, "message_conv_id");
        const std::string sender = stringMember(message, "message_sender");
        const int kind = intMember(message, "message_conv_type");
        // A conversation of a kind the SDK does not name has nothing to report
        // read to, and carries nothing for the student.
        if (!isConversationKind(kind))
            continue;
        const Json::Value &read = message["message_is_read"];
        // Only a literal true suppresses the report; a missing flag or one of another type counts
        // as unread.
        if (!(read.isBool() && read.asBool())) {
            TIMMsgReportReaded(convId.c_str(), static_cast<TIMConvType>(kind), indented(message).c_str(),
                               &ignoreResult, this);
        }
        // Comes after the read report on purpose: a system message is still marked as read but
        // does not reach dispatch.
        if (kind == TIM_CONV_SYSTEM)
            continue;
        const Json::Value &elements = message["message_elem_array"];
        if (!elements.isArray())
            continue;
        // One message may hold several custom elements. Each is dispatched as a command of its
        // own, in array order and with the same sender.
        for (const Json::Value &element : elements) {
            if (!element.isObject() || intMember(element, "elem_type") != TIM_ELEM_CUSTOM)
                continue;
            const Json::Value &data = element["custom_elem_data"];
            if (data.isString())
                dispatch(data.asString(), kind, sender);
        }
    }
}

bool ImWrapCallback::senderAllowed(const char *type, SignalCarrier carrier, const std::string &sender) const
{
    SignalSenderCheck *check = ImSdkWrap::Instance().senderCheck();
    if (!check || check->allows(type, carrier, sender.c_str()))
        return true;
    // The sender's text comes from the far side, so its control characters are replaced before
    // printing. The type is printed as it is, because the guard runs only after the type has
    // matched a known command name.
    std::cout << "IM command " << type << " from " << printableForLog(sender) << " refused" << std::endl;
    return false;
}

void ImWrapCallback::dispatch(const std::string &text, int kind, const std::string &sender) const
{
    imWrapTMCallback *cb = m_callback;
    if (!cb)
        return;
    CommandReader reader;
    reader.read(text);
    const CommandFields &b = reader.fields();
    // The fields live no longer than this call, so a handler must copy what it keeps. Their data()
    // is handed on as a C string, which needs a terminating null that a string_view does not
    // itself promise.
    const std::string_view type = b.type;

    if (kind == TIM_CONV_ONE_TO_ONE) {
        // The guard is called only once a type has matched. A refused command still returns true,
        // so it does not fall through to onMessageReceived as an unknown text.
        const bool known = dispatchPersonalCommand(cb, b, V::kMicrophoneSingleInvite, V::kMicrophoneEndUser, sender, [&] {
            return senderAllowed(type.data(), SignalCarrier::ImOneToOne, sender);
        });
        if (!known)
            cb->onMessageReceived(text.c_str());
    } else if (kind == TIM_CONV_GROUP) {
        // A lambda rather than a value, so that the check is asked, and a refusal logged, only in
        // the branches that need it.
        const auto guarded = [&] { return senderAllowed(type.data(), SignalCarrier::ImGroup, sender); };
        if (type == V::kMicrophoneStart) {
            if (guarded())
                cb->onMultipleLinkMicrophoneInvitation(sender.c_str(), b.videoType, b.interactionId.data(),
                                                       b.wholeBodySize.data(), b.timeout);
        } else if (type == V::kMicrophoneEndAll) {
            // The id is compared first: with own id 42 and unifiedId 42 the command is dropped
            // without asking the guard, so no refusal is logged for it.
            if (b.unifiedId != cb->ownUserId && guarded())
                cb->onHangUpAll(b.tmId.data(), b.interactionId.data());
        } else if (type == V::kMicrophoneAppAgree) {
            // Another student's announcement: it commands nobody.
            cb->onSingleTeacherConnectOther(b.videoType, b.tmId.data(), b.unifiedId.data(), b.avatar.data(),
                                            b.name.data());
        } else if (type == V::kMicrophoneAgree) {
            // An agreement naming this student is skipped in the group; the one-to-one branch
            // raises onMultipleLinkTeacherAgreeOnself for its own.
            if (b.unifiedId != cb->ownUserId && guarded())
                cb->onMultipleLinkTeacherAgreeOther(b.videoType, b.trtcId.data(), b.unifiedId.data(),
                                                    b.avatar.data(), b.name.data());
        } else if (type == V::kMicrophoneSingleAgree) {
            // Meant for one student; in the group it is ignored.
        } else if (type == V::kMicrophoneEndUser) {
            // A student's own announcement that it left the microphone.
            cb->onMultipleLinkHangUp(b.tmId.data(), b.interactionId.data());
        } else if (type == V::kSwitchChannel) {
            // This command and the two homework ones pass on the whole text instead of parsed
            // fields, leaving the details to the handler.
            if (guarded())
                cb->onSwitchChannel(text.c_str());
        } else if (type == V::kProblemStart) {
            if (guarded())
                cb->onBeginHomeWork(text.c_str());
        } else if (type == V::kProblemEnd) {
            if (guarded())
                cb->onEndHomeWork(text.c_str());
        } else {
            // An unlisted type goes to the owner as raw text without asking the guard, as in the
            // one-to-one branch. A new command that acts on the student therefore needs a branch
            // of its own.
            cb->onMessageReceived(text.c_str());
        }
    }
}

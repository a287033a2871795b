#pragma once
// The process-wide wrapper over the IM SDK that carries the signalling of a class
// on the second vendor: initialises the SDK, logs in and out, joins and quits the
// class group, builds and sends custom messages, reports each send of a link-mic
// command as success or failure, and reads every received custom message as a
// command, raising the matching operation of the owner's callback.
//
// Results are the SDK's codes (0 success). Every operation but Instance, init,
// unInit and getCallback is refused before init: a notice on standard output and
// 0, with nothing called. The owner's thread calls the operations; the callbacks
// arrive on the SDK's thread. No user signature or application id is printed.

#include "seatlink_export.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class DeferredCalls;
class ImWrapCallback;
class SignalSenderCheck;
class imWrapTMCallback;

class SEATLINK_EXPORT ImSdkWrap
{
public:
    // The IM conversation kinds, as the SDK takes them.
    enum ConvType { ConvOneToOne = 1, ConvGroup = 2 };

    // The answer of init for a null callback.
    static constexpr int kNullCallback = -10000;

    static ImSdkWrap &Instance();

    ImSdkWrap(const ImSdkWrap &) = delete;
    ImSdkWrap &operator=(const ImSdkWrap &) = delete;

    // With the default application id of the configuration ("Config" ->
    // "tencentIMAppId").
    int init(imWrapTMCallback *callback);
    // The adapter holding callback (made on its first init; every adapter stays
    // alive, for results of its calls may still be on their way), then the SDK's
    // initialisation with the application id; kNullCallback for a null callback.
    int init(uint64_t sdkAppId, imWrapTMCallback *callback);
    // Ends the SDK; the adapter stays.
    int unInit();
    int login(const char *userId, const char *userSig);
    int logOut();
    int groupJoin(const char *groupId);
    int groupQuit(const char *groupId);
    // Sends messageJson (built by getImCustomMessage) to a user or a group. The
    // command type decides the send result's report: a link-mic command's success
    // or failure (also when the SDK refuses the send at once), nothing for others.
    int msgSendNewMsg(const char *convId, const char *messageJson, ConvType convType, const char *commandType);
    // An IM message carrying data as its one custom element, from sender (the
    // logged-in user when null), stamped now; indented JSON text. Empty before init.
    std::string getImCustomMessage(const char *data, const char *sender);
    // The adapter of the last init; null before.
    static ImWrapCallback *getCallback();

    // Asked before a received command acts on the student; null: every command
    // passes. Kept, not owned.
    void setSenderCheck(SignalSenderCheck *check);
    SignalSenderCheck *senderCheck() const;

    // Returns once the failures of refused sends raised so far have reached the
    // callback (for tests).
    void drainRefusals();

private:
    ImSdkWrap();
    ~ImSdkWrap();
    // False (with the notice) before init.
    bool initialised() const;

    static std::atomic<ImWrapCallback *> m_callback;

    uint64_t m_sdkAppId = 0;
    const std::string m_sdkConfig;
    std::string m_userId;
    std::atomic<SignalSenderCheck *> m_senderCheck{nullptr};
    std::unique_ptr<DeferredCalls> m_refusals;
};

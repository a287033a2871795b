#pragma once
// The IM wrapper's adapter: holds the owner's callback and goes to the IM SDK as
// the user data of the login, logout, group and receive calls, so that their
// results find the owner's handler. It reads each received custom message as a
// command and raises the matching operation. Lives until the process ends.

#include "signalsendercheck.h"

#include <string>

class imWrapTMCallback;

class ImWrapCallback
{
public:
    explicit ImWrapCallback(imWrapTMCallback *callback) : m_callback(callback) {}

    imWrapTMCallback *callback() const { return m_callback; }

    // The SDK's result and receive callbacks; userData is the adapter.
    static void onLoginResult(int code, const char *desc, const char *params, const void *userData);
    static void onLogoutResult(int code, const char *desc, const char *params, const void *userData);
    static void onGroupJoinResult(int code, const char *desc, const char *params, const void *userData);
    static void onGroupQuitResult(int code, const char *desc, const char *params, const void *userData);
    // userData is the command type's copy, freed here.
    static void onSendResult(int code, const char *desc, const char *params, const void *userData);
    static void onReceived(const char *messages, const void *userData);

    // One custom text of conversation kind `kind` from sender.
    void dispatch(const std::string &text, int kind, const std::string &sender) const;

private:
    static const ImWrapCallback *of(const void *userData) { return static_cast<const ImWrapCallback *>(userData); }
    void receive(const char *messages) const;
    bool senderAllowed(const char *type, SignalCarrier carrier, const std::string &sender) const;

    imWrapTMCallback *const m_callback;
};

// The copy of a send's command type that travels with the send until its result.
struct CommandTypeCopy {
    explicit CommandTypeCopy(const char *commandType);
    ~CommandTypeCopy();
    CommandTypeCopy(const CommandTypeCopy &) = delete;
    CommandTypeCopy &operator=(const CommandTypeCopy &) = delete;

    const std::string type;
    // Copies alive now (for tests).
    static int alive();
};

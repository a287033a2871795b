#pragma once
// The named-pipe channel to a companion program, as the facade uses it. No
// operation of the facade creates one yet, so its operations answer failure.

class AppIpcCallback;

namespace mediabridge {

class AppIpc
{
public:
    virtual ~AppIpc() = default;
    virtual void SetAppIpcCallback(AppIpcCallback *callback) = 0;
    virtual bool StartApplication(const char *request) = 0;
    virtual bool SendAppIpcMsg(const char *request) = 0;
};

} // namespace mediabridge

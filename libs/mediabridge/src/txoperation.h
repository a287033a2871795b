#pragma once
// The common handling of one TRTC engine operation with a request text: the guarded
// reads (a failure makes the result -1 and keeps what was read), "channelType"
// (1 unless read; 2 chooses the sub-room cloud), the result and the log entry.
// The TRTC call in between is the operation's own: it is made after a failed read
// too, with the values read so far and the defaults for the rest.

#include "jsonrequest.h"
#include "logmanager.h"
#include "tmavbase.h"
#include "trtcmaincloud.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace mediabridge {

// TRTC audio quality used wherever an operation starts local audio on its own.
constexpr int kDefaultAudioQuality = 2;

class TxOperation
{
public:
    explicit TxOperation(const char *request)
        : m_request(request)
    {
    }

    template <typename Reads>
    bool Read(Reads &&reads)
    {
        if (m_request.Read(std::forward<Reads>(reads)))
            return true;
        result = -1;
        return false;
    }

    bool Ok() const { return m_request.Ok(); }
    const JsonRequest &Request() const { return m_request; }

    // " ret: <result> params: <request>" under `function`; returns the result.
    int Finish(const char *function, const char *label = " ret: ")
    {
        MB_LOG(LogInfo, function) << label << result << " params: " << m_request.LogText();
        return result;
    }

    int channelType = 1;
    int result = 0;

private:
    JsonRequest m_request;
};

// The log entry of a typed entry, as its text operation writes it for the text the
// request stands for; returns 0, the answer of a call that read its values.
inline int FinishTyped(const char *function, const Mediabridge::VideoRequest &request, VideoKeys keys)
{
    MB_LOG(LogInfo, function) << " ret: " << 0 << " params: " << VideoRequestText(request, keys);
    return 0;
}

// Encoder values, field by field.
trtc::TRTCVideoEncParam EncoderParams(int videoResolution, int resMode, uint32_t videoFps, uint32_t videoBitrate,
                                      uint32_t minVideoBitrate, bool enableAdjustRes);
// The small stream when nothing else is given: a small picture at a low rate.
trtc::TRTCVideoEncParam SmallStreamDefaults();
// Reads "videoResolution", "resMode", "videoFps", "videoBitrate", "minVideoBitrate"
// and "enableAdjustRes", in this order, into `params`.
void ReadEncoderParams(const KeyReader &keys, trtc::TRTCVideoEncParam &params);

// Operations that differ only in the room-client call they make, each on the cloud
// that "channelType" chooses (`subCloud` for 2, which may be absent):
// keys "channelType" only;
int PlainOperation(const char *function, const char *request, trtc::ITRTCCloud *subCloud,
                   void (trtc::ITRTCCloud::*call)());
// keys `key` (a bool, `flag` when absent), then "channelType";
int FlagOperation(const char *function, const char *request, trtc::ITRTCCloud *subCloud, const char *key, bool flag,
                  void (trtc::ITRTCCloud::*call)(bool));
// keys "userId", "mute" (false), then "channelType".
int UserMuteOperation(const char *function, const char *request, trtc::ITRTCCloud *subCloud,
                      void (trtc::ITRTCCloud::*call)(const char *, bool));

// The main cloud's device manager; without one, the entry that says so under
// `function`, and null.
inline trtc::ITRTCDeviceManager *DeviceManagerOrLog(const char *function)
{
    trtc::ITRTCDeviceManager *manager = MainCloud()->getDeviceManager();
    if (!manager) {
        MB_LOG(LogInfo, function) << "pManager = GetTRTCCloud()->getDeviceManager() is null. ";
    }
    return manager;
}

// The address as the sub-room entries print it: "0" for none.
inline std::string AddressText(const void *pointer)
{
    if (!pointer)
        return "0";
    char text[2 + 2 * sizeof(void *) + 1];
    std::snprintf(text, sizeof text, "0x%jx", static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

} // namespace mediabridge

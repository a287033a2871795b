/*
 * Carries out simple room client calls described by a request. Each operation reads its arguments
 * and the channel type through a TxOperation, picks the client with cloudFor, invokes the member
 * function it was given and returns what Finish answers. Reading has to come first, because the
 * channel type decides which client is called. The encoder helpers only fill parameter structures
 * and call no client.
 */
#include "txoperation.h"

namespace mediabridge {

namespace {

// Only 2 selects the caller's sub client, which may be null; every other value, such as 0 or 1,
// goes to the main one.
trtc::ITRTCCloud *cloudFor(int channelType, trtc::ITRTCCloud *subCloud)
{
    return channelType == 2 ? subCloud : MainCloud();
}

} // namespace

trtc::TRTCVideoEncParam EncoderParams(int videoResolution, int resMode, uint32_t videoFps, uint32_t videoBitrate,
                                      uint32_t minVideoBitrate, bool enableAdjustRes)
{
    trtc::TRTCVideoEncParam params;
    params.videoResolution = videoResolution;
    params.resMode = resMode;
    params.videoFps = videoFps;
    params.videoBitrate = videoBitrate;
    params.minVideoBitrate = minVideoBitrate;
    params.enableAdjustRes = enableAdjustRes;
    return params;
}

trtc::TRTCVideoEncParam SmallStreamDefaults()
{
    return EncoderParams(56, 0, 15, 100, 0, false);
}

void ReadEncoderParams(const KeyReader &keys, trtc::TRTCVideoEncParam &params)
{
    keys.Read("videoResolution", params.videoResolution);
    keys.Read("resMode", params.resMode);
    keys.Read("videoFps", params.videoFps);
    keys.Read("videoBitrate", params.videoBitrate);
    keys.Read("minVideoBitrate", params.minVideoBitrate);
    keys.Read("enableAdjustRes", params.enableAdjustRes);
}

int PlainOperation(const char *function, const char *request, trtc::ITRTCCloud *subCloud,
                   void (trtc::ITRTCCloud::*call)())
{
    TxOperation op(request);
    op.Read([&](const KeyReader &keys) { keys.Read("channelType", op.channelType); });
    // With a null client the call is skipped, yet Finish still supplies the result.
    if (trtc::ITRTCCloud *cloud = cloudFor(op.channelType, subCloud))
        (cloud->*call)();
    return op.Finish(function);
}

int FlagOperation(const char *function, const char *request, trtc::ITRTCCloud *subCloud, const char *key, bool flag,
                  void (trtc::ITRTCCloud::*call)(bool))
{
    TxOperation op(request);
    op.Read([&](const KeyReader &keys) {
        // The caller's flag is the starting value, and the key's name varies by operation.
        keys.Read(key, flag);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = cloudFor(op.channelType, subCloud))
        (cloud->*call)(flag);
    return op.Finish(function);
}

int UserMuteOperation(const char *function, const char *request, trtc::ITRTCCloud *subCloud,
                      void (trtc::ITRTCCloud::*call)(const char *, bool))
{
    TxOperation op(request);
    std::string userId;
    bool mute = false;
    op.Read([&](const KeyReader &keys) {
        keys.Read("userId", userId);
        keys.Read("mute", mute);
        keys.Read("channelType", op.channelType);
    });
    // The pointer from c_str() is valid only while userId lives, that is, until this function
    // returns.
    if (trtc::ITRTCCloud *cloud = cloudFor(op.channelType, subCloud))
        (cloud->*call)(userId.c_str(), mute);
    return op.Finish(function);
}

} // namespace mediabridge

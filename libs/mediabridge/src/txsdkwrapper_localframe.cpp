// Local camera frames handed to a plain function of the caller, the room client's
// debug view, and the switch of which local stream (camera or screen share) is
// encoded big and which small, with the mixing layout that goes with it.

#include "txsdkwrapper.h"

#include "trtcmaincloud.h"
#include "txoperation.h"

#include <stdexcept>

namespace mediabridge {

namespace {
constexpr int kLocalFramePixelFormat = 3;
constexpr int kLocalFrameBufferType = 1;

// A copy of the encoder set under `key` carrying the request's channel, or null.
Json encoderSet(const KeyReader &keys, const char *key, unsigned int channelType)
{
    const Json *value = keys.Value(key);
    if (!value || value->is_null())
        return Json();
    if (!value->is_object())
        throw std::invalid_argument(std::string("not an object: ") + key);
    Json set = *value;
    set["channelType"] = channelType;
    return set;
}
} // namespace

void TxSdkWrapper::SetRenderLocalVideoCallback(Mediabridge::LocalVideoCallback callback)
{
    MB_LOG(LogInfo, "TxSdkWrapper::SetRenderLocalVideoCallback")
        << " Callback: " << reinterpret_cast<const void *>(callback);
    // Stored before the registration changes: the frame thread reads it once per frame.
    m_localVideoCallback.store(callback, std::memory_order_release);
    if (callback)
        MainCloud()->setLocalVideoRenderCallback(kLocalFramePixelFormat, kLocalFrameBufferType, this);
    else
        MainCloud()->setLocalVideoRenderCallback(0, 0, nullptr);
}

void TxSdkWrapper::onRenderVideoFrame(const char *userId, int streamType, trtc::TRTCVideoFrame *frame)
{
    (void)userId;
    if (streamType != trtc::StreamType::Big || !frame)
        return;
    if (Mediabridge::LocalVideoCallback callback = m_localVideoCallback.load(std::memory_order_acquire))
        callback(frame->width, frame->height, frame->length, reinterpret_cast<unsigned char *>(frame->data));
}

void TxSdkWrapper::ShowDebugView(int showType)
{
    MB_LOG(LogInfo, "TxSdkWrapper::ShowDebugView") << " showType: " << showType;
    MainCloud()->showDebugView(showType);
}

int TxSdkWrapper::SwitchBigSmallStream(const char *request)
{
    // Unlike the other operations, an error stops everything before any call.
    JsonRequest req(request);
    int result = -1;
    try {
        unsigned int channelType = 1;
        unsigned int layoutType = 0;
        Json smallSet, bigSet;
        if (req.Read([&](const KeyReader &keys) {
                keys.Read("channelType", channelType);
                keys.Read("layoutType", layoutType);
                smallSet = encoderSet(keys, "smallStreamEncParam", channelType);
                bigSet = encoderSet(keys, "bigStreamEncParam", channelType);
            })) {
            const std::string smallText = DumpJson(smallSet);
            const std::string bigText = DumpJson(bigSet);
            TmAvBase &engine = *this;
            if (layoutType != 0) {
                engine.SetVideoEncoderParam(bigText.c_str());
                engine.SetSubStreamEncoderParam(smallText.c_str());
            } else {
                engine.SetVideoEncoderParam(smallText.c_str());
                engine.SetSubStreamEncoderParam(bigText.c_str());
            }
            result = engine.SetMixTranscodingConfig(req.Text().c_str());
        }
    } catch (...) {
        result = -1;
    }
    MB_LOG(LogInfo, "TxSdkWrapper::SwitchBigSmallStream") << " ret: " << result << " params: " << req.LogText();
    return result;
}

} // namespace mediabridge

// Engine operations whose behaviour arrives with the engine's further operation
// groups. Until then each answers as the facade does without an engine.

#include "txsdkwrapper.h"

namespace mediabridge {

// Answers -1 without looking at the request, so a valid and a null one give the same result.
int TxSdkWrapper::SetWaterMark(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetBeautyStyle(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartSystemAudioLoopback(const char *request)
{
    (void)request;
    return -1;
}

// Stopping answers -1 as well, not the 0 of a completed stop.
int TxSdkWrapper::StopSystemAudioLoopback()
{
    return -1;
}

int TxSdkWrapper::SetSystemAudioLoopbackVolume(const char *request)
{
    (void)request;
    return -1;
}

// The bool form of the same answer: false means that nothing was sent.
bool TxSdkWrapper::SendCustomCmdMsg(const char *request)
{
    (void)request;
    return false;
}

int TxSdkWrapper::StartPublishing(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopPublishing(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartPublishCDNStream(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopPublishCDNStream(const char *request)
{
    (void)request;
    return -1;
}

// Neither sets a layout nor switches mixing off; the unset key is not read.
int TxSdkWrapper::SetMixTranscodingConfig(const char *request)
{
    (void)request;
    return -1;
}

// The callback is dropped, not stored, so no frame reaches it from here.
void TxSdkWrapper::SetRenderLocalVideoCallback(Mediabridge::LocalVideoCallback callback)
{
    (void)callback;
}

void TxSdkWrapper::ShowDebugView(int showType)
{
    (void)showType;
}

// Makes no encoder or mixing call before answering -1.
int TxSdkWrapper::SwitchBigSmallStream(const char *request)
{
    (void)request;
    return -1;
}

// Ignores the frame and keeps no pointer to it.
void TxSdkWrapper::onRenderVideoFrame(const char *userId, int streamType, trtc::TRTCVideoFrame *frame)
{
    (void)userId;
    (void)streamType;
    (void)frame;
}

} // namespace mediabridge

// Custom command messages to the other users of the room, publishing the local
// stream under a stream id, and relaying it to a CDN. A start files a retry record
// first, so that a start the room client later reports as failed is tried again
// (the event proxy runs the retry).

#include "txsdkwrapper.h"

#include "txoperation.h"

#include <algorithm>

namespace mediabridge {

namespace {
// The blanks around the words are part of the text and separate it from the next label in the log
// entry.
const char *flagText(bool value)
{
    return value ? " true " : " false ";
}
} // namespace

// Answers whether the engine accepted the message, not whether the request was read. After a
// failed read the message is still sent with what was read, so the answer can be true; without the
// chosen cloud it is false.
bool TxSdkWrapper::SendCustomCmdMsg(const char *request)
{
    TxOperation op(request);
    unsigned int channelType = 1;
    unsigned int cmdId = 1;
    std::string msg;
    // A request that omits "msgSize" sends zero bytes even if "msg" has text, because the smaller
    // of the two sizes is used. For "hello", a size of 3 sends 3 bytes and a size of 10 sends 5.
    unsigned int msgSize = 0;
    bool reliable = true;
    bool ordered = true;
    const bool parsed = op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", channelType);
        keys.Read("cmdId", cmdId);
        keys.Read("msg", msg);
        keys.Read("msgSize", msgSize);
        keys.Read("reliable", reliable);
        keys.Read("ordered", ordered);
    });
    // The key is read as unsigned into a local, so it must be copied over before chosenCloud is
    // asked; otherwise op.channelType would still be 1.
    op.channelType = static_cast<int>(channelType);

    bool sent = false;
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType)) {
        // Never more bytes than the text holds.
        const auto size = std::min<size_t>(msgSize, msg.size());
        sent = cloud->sendCustomCmdMsg(cmdId, reinterpret_cast<const uint8_t *>(msg.data()),
                                       static_cast<uint32_t>(size), reliable, ordered);
    }
    MB_LOG(LogInfo, "TxSdkWrapper::SendCustomCmdMsg")
        << " json parse: " << flagText(parsed) << " send result: " << flagText(sent)
        << " params: " << ToSystemCodePage(op.Request().LogText());
    return sent;
}

// The retry action calls this operation again with the same text, so a retry passes through here
// and files its record anew under the same key.
int TxSdkWrapper::StartPublishing(const char *request)
{
    TxOperation op(request);
    unsigned int channelType = 1;
    unsigned int streamType = trtc::StreamType::Sub;
    std::string streamId;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", channelType);
        keys.Read("streamType", streamType);
        keys.Read("streamId", streamId);
    });
    op.channelType = static_cast<int>(channelType);
    // A text that failed to read would fail again on each repeat, so no record is filed for it,
    // though the start below is still made. The record is filed before the cloud is chosen, hence
    // also when the sub-room cloud is absent.
    if (op.Ok())
        FileRetry("StartPublishing", op.Request().Text(), &TmAvBase::StartPublishing);
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->startPublishing(streamId.c_str(), static_cast<int>(streamType));
    return op.Finish("TxSdkWrapper::StartPublishing");
}

int TxSdkWrapper::StopPublishing(const char *request)
{
    return PlainOperation("TxSdkWrapper::StopPublishing", request, m_pSubCloud.get(), &trtc::ITRTCCloud::stopPublishing);
}

int TxSdkWrapper::StartPublishCDNStream(const char *request)
{
    TxOperation op(request);
    unsigned int channelType = 1;
    trtc::TRTCPublishCDNParam param;
    std::string url;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", channelType);
        keys.Read("appId", param.appId);
        keys.Read("bizId", param.bizId);
        keys.Read("url", url);
    });
    op.channelType = static_cast<int>(channelType);
    // The pointer is taken only after the reads, since filling url could move its characters. The
    // string must then outlive startPublishCDNStream.
    param.url = url.c_str();
    if (op.Ok())
        FileRetry("StartPublishCDNStream", op.Request().Text(), &TmAvBase::StartPublishCDNStream);
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->startPublishCDNStream(param);
    return op.Finish("TxSdkWrapper::StartPublishCDNStream");
}

int TxSdkWrapper::StopPublishCDNStream(const char *request)
{
    return PlainOperation("TxSdkWrapper::StopPublishCDNStream", request, m_pSubCloud.get(), &trtc::ITRTCCloud::stopPublishCDNStream);
}

} // namespace mediabridge

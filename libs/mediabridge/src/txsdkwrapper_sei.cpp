// SEI messages of the TRTC engine: the room client's own sending (mode 0) or the
// engine's writer (mode 1), which keeps one message and puts it in front of every
// encoded frame of one stream through the encoded-frame listener.

#include "txsdkwrapper.h"

#include "jsonrequest.h"
#include "logmanager.h"
#include "trtcmaincloud.h"

#include <algorithm>

namespace mediabridge {

namespace {
constexpr int kOwnWriterMode = 1;
const char *flagText(bool value)
{
    return value ? " true " : " false ";
}
} // namespace

bool TxSdkWrapper::SendSEIMsg(const char *request)
{
    JsonRequest req(request);
    int channelType = 1;
    std::string msg;
    int64_t msgSize = 0;
    int repeatCount = 1;
    int sendMode = 0;
    int streamType = trtc::StreamType::Big;
    const bool parsed = req.Read([&](const KeyReader &keys) {
        keys.Read("channelType", channelType);
        keys.Read("msg", msg);
        msgSize = static_cast<int64_t>(msg.size());
        keys.Read("msgSize", msgSize);
        keys.Read("repeatCount", repeatCount);
        keys.Read("sendMode", sendMode);
        keys.Read("streamType", streamType);
    });

    bool result = false;
    if (parsed) {
        // Never more than the text holds, and a negative size sends nothing.
        const auto size = static_cast<uint32_t>(std::clamp<int64_t>(msgSize, 0, static_cast<int64_t>(msg.size())));
        const auto *bytes = reinterpret_cast<const uint8_t *>(msg.data());
        if (sendMode == kOwnWriterMode) {
            SetupSeiEncodeCallback(!msg.empty());
            m_seiEncodeData.SetPayload(bytes, size, streamType);
            result = true;
        } else if (trtc::ITRTCCloud *cloud = chosenCloud(channelType)) {
            result = cloud->sendSEIMsg(bytes, size, repeatCount);
        }
    }
    MB_LOG(LogInfo, "TxSdkWrapper::SendSEIMsg") << " json parse: " << flagText(parsed) << " send result: "
                                               << flagText(result) << " params: " << ToSystemCodePage(req.LogText());
    return result;
}

void TxSdkWrapper::SetupSeiEncodeCallback(bool enable)
{
    if (!enable) {
        MB_LOG(LogInfo, "TxSdkWrapper::SetupSeiEncodeCallback") << " bSetup: " << 0;
        MainCloud()->callExperimentalAPI(nullptr);
        return;
    }
    // The room client takes the listener as its address in a text command.
    const liteav::ITXLiteAVEncodedDataProcessingListener *listener = &m_seiEncodeData;
    const Json command{{"api", "setEncodedDataProcessingListener"},
                       {"params", {{"listener", static_cast<int64_t>(reinterpret_cast<intptr_t>(listener))}}}};
    const std::string text = DumpJson(command);
    MB_LOG(LogInfo, "TxSdkWrapper::SetupSeiEncodeCallback") << " bSetup: " << 1 << " params: " << text;
    MainCloud()->callExperimentalAPI(text.c_str());
}

} // namespace mediabridge

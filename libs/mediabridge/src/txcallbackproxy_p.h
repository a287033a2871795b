#pragma once
// The handling steps shared by every callback of the TRTC event proxies.

#include "logmanager.h"
#include "txcallbackproxy.h"

namespace mediabridge {

template <typename Fill, typename Deliver>
bool TxCallbackProxy::handle(const char *name, int level, Order order, Extend extend, Fill &&fill, Deliver &&deliver)
{
    try {
        AvCallback *callback = m_pAvCallback.load(std::memory_order_acquire);
        if (!callback) {
            MB_LOG(LogError, name) << " m_pAvCallback: " << static_cast<const void *>(callback);
            return false;
        }
        Json event = Json::object();
        event["sdkType"] = 1;
        fill(event);
        (this->*extend)(nullptr, &event);
        ScratchString scratch;
        std::string &text = scratch.get();
        DumpJsonTo(event, text);

        auto deliverText = [&] {
            try {
                deliver(callback, text.c_str());
            } catch (const std::exception &e) {
                MB_LOG(LogError, name) << " receiver threw: " << e.what();
            } catch (...) {
                MB_LOG(LogError, name) << " receiver threw";
            }
        };
        switch (order) {
        case Order::LogFirst:
            MB_LOG(level, name) << " params: " << text;
            deliverText();
            break;
        case Order::DeliverFirst:
            deliverText();
            MB_LOG(level, name) << " params: " << ToSystemCodePage(text);
            break;
        case Order::SystemCopyFirst:
            MB_LOG(level, name) << " params: " << ToSystemCodePage(text);
            deliverText();
            break;
        }
        return true;
    } catch (const std::exception &e) {
        MB_LOG(LogError, name) << " failed: " << e.what();
    } catch (...) {
        MB_LOG(LogError, name) << " failed";
    }
    return true;
}

// Info when the code is 0, else Error.
inline int LevelOfCode(int code)
{
    return code == 0 ? LogInfo : LogError;
}

} // namespace mediabridge

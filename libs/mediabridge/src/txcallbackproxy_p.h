#pragma once
// The handling steps shared by every callback of the TRTC event proxies.

#include "eventobject.h"
#include "exceptionlog.h"
#include "logmanager.h"
#include "txcallbackproxy.h"

namespace mediabridge {

// Drops an event's members one by one when it goes. nlohmann's destructor first
// moves all members of an object onto a heap-allocated stack (made for deep parsed
// documents): an allocation for each object of every event. Events are two levels
// deep at most; anything deeper is still left to that destructor.
class MemberRelease
{
public:
    explicit MemberRelease(Json &value)
        : m_value(value)
    {
    }
    ~MemberRelease()
    {
        if (!m_value.is_object())
            return;
        auto &members = m_value.get_ref<Json::object_t &>();
        for (auto &member : members) {
            if (member.second.is_object())
                member.second.get_ref<Json::object_t &>().clear();
        }
        members.clear();
    }
    MemberRelease(const MemberRelease &) = delete;
    MemberRelease &operator=(const MemberRelease &) = delete;

private:
    Json &m_value;
};

template <typename Fill, typename Deliver>
bool TxCallbackProxy::handle(const char *name, int level, Order order, Extend extend, Fill &&fill, Deliver &&deliver)
{
    try {
        LogManager::MarkEngineThread();
        AvCallback *callback = m_pAvCallback.load(std::memory_order_acquire);
        if (!callback) {
            MB_LOG(LogError, name) << " m_pAvCallback: " << static_cast<const void *>(callback);
            return false;
        }
        ScratchString scratch;
        std::string &text = scratch.get();
        // The text straight from the members when no extension can change the object.
        const Amendment amendment = this->amendment();
        const bool written = amendment != Amendment::ByExtension
            && WriteEventText(text, 1, fill,
                              amendment == Amendment::SubCloudMark ? SubCloudMark::With : SubCloudMark::Without);
        if (!written) {
            text.clear();
            Json event = Json::object();
            const MemberRelease release(event);
            event["sdkType"] = 1;
            fill(event);
            (this->*extend)(nullptr, &event);
            DumpJsonTo(event, text);
        }

        auto deliverText = [&] {
            try {
                deliver(callback, text.c_str());
            } catch (...) {
                LogStoppedException(nullptr, name, " receiver threw");
            }
        };
        auto log = [&](const std::string &logged) {
            if (LogManager::Enabled(level))
                LogManager::instance().WriteLabeled(level, name, __LINE__, " params: ", logged);
        };
        switch (order) {
        case Order::LogFirst:
            log(text);
            deliverText();
            break;
        case Order::DeliverFirst:
            deliverText();
            log(ToSystemCodePage(text));
            break;
        case Order::SystemCopyFirst:
            log(ToSystemCodePage(text));
            deliverText();
            break;
        }
        return true;
    } catch (...) {
        LogStoppedException(nullptr, name, " failed");
    }
    return true;
}

// Info when the code is 0, else Error.
inline int LevelOfCode(int code)
{
    return code == 0 ? LogInfo : LogError;
}

} // namespace mediabridge

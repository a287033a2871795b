#pragma once
// The far side of the simulated IM service: what the teacher and the service do to
// this user. Each call becomes a JSON array of new messages handed to every
// registered receiver on the SDK's thread. Plain values only (texts are any
// bytes), so that a transport can drive it.

#include "tim_export.h"

#include <string>

namespace tim {
namespace sim {

class TIM_EXPORT ImFarSide
{
public:
    virtual ~ImFarSide() = default;

    // A user (the teacher's IM user id, say) sends a custom message whose data is
    // text, one-to-one to this user; delivered while logged in.
    virtual void oneToOneMessage(const std::string &sender, const std::string &text) = 0;
    // The same to a group; delivered while this user is in that group.
    virtual void groupMessage(const std::string &groupId, const std::string &sender, const std::string &text) = 0;
    // A notice of the service itself (conversation kind 3) carrying text as its
    // custom data; delivered while logged in.
    virtual void systemMessage(const std::string &text) = 0;
    // Any text as the array of new messages, handed to the receivers as it is.
    virtual void rawMessages(const std::string &jsonArray) = 0;
};

} // namespace sim
} // namespace tim

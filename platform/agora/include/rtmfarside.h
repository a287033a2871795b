#pragma once
// The far side of a simulated signalling service: what the teacher, the other
// members of the class channel and the network do to it. Each call becomes the
// matching service or channel event, delivered on the service's callback thread.
// Plain values only (texts are any bytes), so that a transport can drive it.

#include "agora_export.h"

#include <string>

namespace agora {
namespace sim {

class AGORA_EXPORT RtmFarSide
{
public:
    virtual ~RtmFarSide() = default;

    // A user (the teacher's signalling user id, say) sends a text to this user;
    // delivered while the service is logged in.
    virtual void peerMessage(const std::string &peerId, const std::string &text) = 0;
    // A member of channelId sends a text to the channel; delivered while this user
    // is in that channel.
    virtual void channelMessage(const std::string &channelId, const std::string &userId,
                                const std::string &text) = 0;

    // Members of channelId come and go (the list getMembers reports follows them);
    // delivered while this user is in that channel.
    virtual void memberJoined(const std::string &channelId, const std::string &userId) = 0;
    virtual void memberLeft(const std::string &channelId, const std::string &userId) = 0;
    virtual void memberCountUpdated(const std::string &channelId, int count) = 0;

    // The connection changes state (ConnectionState, ConnectionChangeReason).
    virtual void connectionStateChanged(int state, int reason) = 0;

    // A send result for any message id, also one never sent or reported already.
    virtual void peerMessageResult(long long messageId, int state) = 0;
    virtual void channelMessageResult(const std::string &channelId, long long messageId, int state) = 0;
};

} // namespace sim
} // namespace agora

#pragma once
// The far side of a published video stream in the simulated room client. A cloud
// "publishes" one encoded frame: the frame goes through the cloud's encoded-data
// listener on its encoder thread, exactly as the engine sends it, and every other
// simulated cloud that sits in the same room receives each SEI message the sent
// bytes carry, as onRecvSEIMsg from the sender's user id on its own callback thread.

#include "trtc_export.h"

#include <QByteArray>
#include <QList>

namespace trtc {
namespace sim {

class SimulatedCloud;

// SEI payload type that the engine's message writer uses.
constexpr int kSeiMessagePayloadType = 243;

// Sends one encoded frame of `sender` and hands its SEI messages to the other
// clouds of the sender's room (none when the sender is in no room). Returns the
// bytes that were sent.
TRTC_EXPORT QByteArray publishVideoFrame(SimulatedCloud *sender, int streamType, const QByteArray &frame);

// The payloads of the message SEI units (type 243) in an Annex B byte stream, in
// stream order, with emulation-prevention bytes removed. Malformed units give what
// was readable before the fault; nothing is read past the given bytes.
TRTC_EXPORT QList<QByteArray> seiMessagesInStream(const QByteArray &stream);

} // namespace sim
} // namespace trtc

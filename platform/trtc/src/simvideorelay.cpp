/*
 * Carries SEI messages from one simulated cloud's encoded video frame to the other clouds in the
 * same room. publishVideoFrame() has the sender encode the frame, works out who sits where by
 * replaying each cloud's recorded calls, and passes on the messages that seiMessagesInStream()
 * finds. No membership is stored here, so the recorded calls are the only source for it.
 */
#include "simvideorelay.h"

#include "trtcsimulator.h"

namespace trtc {
namespace sim {

namespace {

constexpr int kSeiNalType = 6;
constexpr uint8_t kRbspTrailingBits = 0x80;

struct RoomSeat {
    bool inRoom = false;
    QString room;
    QString userId;
};

// Where a cloud sits now: its last room entry that no exit followed.
RoomSeat seatOf(const SimulatedCloud *cloud)
{
    RoomSeat seat;
    // Later calls override earlier ones, so entering again without leaving moves the seat. Room
    // number 100 with empty string id and group gives the key "100||".
    for (const RecordedCall &call : cloud->calls()) {
        if (call.method == QLatin1String("enterRoom")) {
            const QVariantMap &a = call.args;
            seat.inRoom = true;
            // Rooms are told apart by number, string id and group alike.
            seat.room = a.value("roomId").toString() + QLatin1Char('|') + a.value("strRoomId").toString()
                        + QLatin1Char('|') + a.value("businessInfo").toString();
            seat.userId = a.value("userId").toString();
        } else if (call.method == QLatin1String("exitRoom")) {
            seat.inRoom = false;
        }
    }
    return seat;
}

// 00 00 03 becomes 00 00.
QByteArray unescape(const char *data, int size)
{
    QByteArray out;
    out.reserve(size);
    int zeros = 0;
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<uint8_t>(data[i]);
        if (zeros >= 2 && byte == 0x03) {
            // The count restarts after a dropped byte, so 00 00 03 00 00 03 becomes 00 00 00 00.
            zeros = 0;
            continue;
        }
        out.append(data[i]);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

// One 255-step value (payload type or size); false when it runs off the end.
bool readStepValue(const QByteArray &rbsp, int &pos, int &value)
{
    value = 0;
    while (pos < rbsp.size()) {
        const auto byte = static_cast<uint8_t>(rbsp.at(pos++));
        value += byte;
        // A byte of FF means more follows: FF FF 0A reads as 255 + 255 + 10 = 520. pos is left
        // just after the last byte used.
        if (byte != 0xFF)
            return true;
    }
    return false;
}

void messagesInSeiNal(const char *nal, int size, QList<QByteArray> &messages)
{
    // Skips the one-byte NAL header. Escapes are removed before parsing because payload lengths
    // count unescaped bytes.
    const QByteArray rbsp = unescape(nal + 1, size - 1);
    int pos = 0;
    while (pos < rbsp.size() && static_cast<uint8_t>(rbsp.at(pos)) != kRbspTrailingBits) {
        int type = 0;
        int length = 0;
        // A length beyond the remaining data ends this unit; messages already collected from it
        // are kept.
        if (!readStepValue(rbsp, pos, type) || !readStepValue(rbsp, pos, length) || length > rbsp.size() - pos)
            return;
        if (type == kSeiMessagePayloadType)
            messages.append(rbsp.mid(pos, length));
        pos += length;
    }
}

} // namespace

QList<QByteArray> seiMessagesInStream(const QByteArray &stream)
{
    // NAL units start after 00 00 01; a unit ends where the next start code begins.
    QList<int> starts;
    const int size = stream.size();
    const char *data = stream.constData();
    for (int i = 0; i + 2 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            starts.append(i + 3);
            i += 2;
        }
    }
    QList<QByteArray> messages;
    for (int n = 0; n < starts.size(); ++n) {
        const int begin = starts.at(n);
        // In 00 00 01 06 AA 00 00 00 01 65 units start at 3 and 9. The first ends at 9 - 3 = 6,
        // and trimming the zero at 5 leaves 06 AA.
        int end = n + 1 < starts.size() ? starts.at(n + 1) - 3 : size;
        while (end > begin && data[end - 1] == 0)
            --end; // the zero of a four-byte start code, or trailing zeros
        // The low five bits of an H.264 header hold the unit type, so 06 and 66 both match. A lone
        // header byte has nothing to parse.
        if (end - begin >= 2 && (static_cast<uint8_t>(data[begin]) & 0x1F) == kSeiNalType)
            messagesInSeiNal(data + begin, end - begin, messages);
    }
    return messages;
}

QByteArray publishVideoFrame(SimulatedCloud *sender, int streamType, const QByteArray &frame)
{
    if (!sender)
        return QByteArray();
    // Encoding comes first and its result is returned even when the sender is in no room or the
    // frame has no messages.
    const QByteArray sent = sender->encodeVideoFrame(streamType, frame);
    const RoomSeat from = seatOf(sender);
    if (!from.inRoom)
        return sent;
    const QList<QByteArray> messages = seiMessagesInStream(sent);
    if (messages.isEmpty())
        return sent;

    TrtcSimulator *simulator = TrtcSimulator::instance();
    QList<SimulatedCloud *> clouds = simulator->subClouds();
    if (SimulatedCloud *shared = simulator->sharedCloud())
        clouds.prepend(shared);
    for (SimulatedCloud *receiver : clouds) {
        // The sender is in the list too and would otherwise receive its own messages.
        if (receiver == sender)
            continue;
        const RoomSeat seat = seatOf(receiver);
        if (!seat.inRoom || seat.room != from.room)
            continue;
        for (const QByteArray &message : messages)
            receiver->recvSEIMsg(from.userId, message);
    }
    return sent;
}

} // namespace sim
} // namespace trtc

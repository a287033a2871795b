/*
 * Decides whether a sender may command the student by comparing its id with the teacher ids of the
 * carrier the message came on. Entering a class builds a new Snapshot and swaps it in under the
 * mutex; a check takes a shared copy of the pointer and works on it without the lock. An empty id
 * list lets the command through with one warning, a match lets it through silently, and anything
 * else is refused and logged.
 */
#include "roomsendercheck.h"

#include "confhublogging.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *carrierName(RoomSenderCheck::Carrier carrier)
{
    switch (carrier) {
    case RoomSenderCheck::RtmChannel:
        return "RTM channel";
    case RoomSenderCheck::RtmPeer:
        return "RTM peer";
    case RoomSenderCheck::ImGroup:
        return "IM group";
    case RoomSenderCheck::ImOneToOne:
        return "IM one-to-one";
    case RoomSenderCheck::TencentStream:
        return "Tencent stream";
    case RoomSenderCheck::CarrierCount:
        break;
    }
    return "?";
}

RoomSenderCheck::Carrier carrierOf(SignalCarrier carrier)
{
    switch (carrier) {
    case SignalCarrier::RtmChannel:
        return RoomSenderCheck::RtmChannel;
    case SignalCarrier::RtmPeer:
        return RoomSenderCheck::RtmPeer;
    case SignalCarrier::ImGroup:
        return RoomSenderCheck::ImGroup;
    case SignalCarrier::ImOneToOne:
        return RoomSenderCheck::ImOneToOne;
    }
    // A value outside the enum ends as CarrierCount, which allows() refuses before it could be
    // used as an array index.
    return RoomSenderCheck::CarrierCount;
}

std::vector<std::string> utf8Ids(const QStringList &ids)
{
    std::vector<std::string> list;
    for (const QString &id : ids) {
        // A null sender is compared as "", so an empty id in the list would match it. Dropping
        // them also makes {""} an empty list, which counts as no ids known.
        if (!id.isEmpty())
            list.push_back(id.toStdString());
    }
    return list;
}

} // namespace

// The ids do not change once the snapshot is published, so threads read them without a lock. The
// warning flags do change, hence the atomics.
struct RoomSenderCheck::Snapshot {
    std::array<std::vector<std::string>, CarrierCount> ids;
    // The no-ids warning of each carrier, once per class.
    std::array<std::atomic<bool>, CarrierCount> warned{};

    // An exact, case-sensitive comparison of UTF-8 bytes; sender must not be null.
    bool knows(Carrier carrier, const char *sender) const
    {
        const std::vector<std::string> &list = ids[carrier];
        return std::any_of(list.begin(), list.end(),
                           [sender](const std::string &id) { return std::strcmp(id.c_str(), sender) == 0; });
    }
};

RoomSenderCheck &RoomSenderCheck::instance()
{
    static auto *check = new RoomSenderCheck;
    return *check;
}

RoomSenderCheck::RoomSenderCheck() : m_snapshot(std::make_shared<Snapshot>()) {}

RoomSenderCheck::~RoomSenderCheck() = default;

void RoomSenderCheck::setKnownSenders(const KnownSenders &senders)
{
    // Built before the lock is taken, so checks wait only for the swap. A check already running
    // finishes with the old ids, kept alive by its own pointer. The paired carriers share their
    // ids but warn separately.
    auto next = std::make_shared<Snapshot>();
    next->ids[RtmChannel] = next->ids[RtmPeer] = utf8Ids(senders.rtm);
    next->ids[ImGroup] = next->ids[ImOneToOne] = utf8Ids(senders.im);
    next->ids[TencentStream] = utf8Ids(senders.stream);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snapshot = std::move(next);
}

void RoomSenderCheck::forget()
{
    setKnownSenders(KnownSenders());
}

std::shared_ptr<RoomSenderCheck::Snapshot> RoomSenderCheck::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_snapshot;
}

bool RoomSenderCheck::allows(const char *type, SignalCarrier signalCarrier, const char *sender)
{
    const Carrier carrier = carrierOf(signalCarrier);
    if (carrier == CarrierCount)
        return false;
    const std::shared_ptr<Snapshot> current = snapshot();
    const char *who = sender ? sender : "";
    if (current->ids[carrier].empty())
        return obeyWithoutIds(carrier, *current);
    if (current->knows(carrier, who))
        return true;
    logRefusal(carrier, QString::fromUtf8(type ? type : ""), QString::fromUtf8(who));
    return false;
}

bool RoomSenderCheck::allowsStream(const QString &sender, const QByteArray &payload)
{
    const std::shared_ptr<Snapshot> current = snapshot();
    if (current->ids[TencentStream].empty())
        return obeyWithoutIds(TencentStream, *current);
    if (current->knows(TencentStream, sender.toUtf8().constData()))
        return true;
    // The payload is parsed after the refusal is settled. If it is not a JSON object, the type is
    // logged as empty.
    logRefusal(TencentStream, QJsonDocument::fromJson(payload).object().value(QStringLiteral("type")).toString(),
               sender);
    return false;
}

bool RoomSenderCheck::obeyWithoutIds(Carrier carrier, Snapshot &current)
{
    // exchange() returns the old value, so of several threads arriving together just one logs.
    if (!current.warned[carrier].exchange(true))
        qCWarning(lcConfhub) << "no teacher ids known for the" << carrierName(carrier)
                             << "of this class: its commands are obeyed from any sender";
    return true;
}

void RoomSenderCheck::logRefusal(Carrier carrier, const QString &type, const QString &sender)
{
    qCWarning(lcConfhub) << "refused" << carrierName(carrier) << "command" << type << "from" << sender
                         << "(not a teacher of this class)";
}

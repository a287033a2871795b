#pragma once
// Who may command the student: a command that acts on the student is obeyed only
// from a teacher id the class gives for its carrier. The ids are a copy taken on
// the GUI thread at room entry; the vendors' threads read nothing else. A carrier
// without known ids obeys every sender and says so once a class; a refused command
// is logged with its type and sender, never its body.
//
// One per process, never freed: Seatlink's dispatch keeps a plain pointer to it.

#include "signalsendercheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// The teacher ids of the class entered last, per carrier.
struct KnownSenders {
    QStringList rtm;    // signalling user ids (RTM channel and peer messages)
    QStringList im;     // IM user ids (group and one-to-one messages)
    QStringList stream; // Tencent user ids of the teachers' streams (in-stream messages)
};

class RoomSenderCheck : public SignalSenderCheck
{
public:
    // The carriers the check tells apart: Seatlink's four, and the Tencent stream.
    enum Carrier { RtmChannel, RtmPeer, ImGroup, ImOneToOne, TencentStream, CarrierCount };

    static RoomSenderCheck &instance();

    // A new class: these ids from now on, and each carrier's warning once again.
    void setKnownSenders(const KnownSenders &senders);
    // No class: every carrier without ids.
    void forget();

    bool allows(const char *type, SignalCarrier carrier, const char *sender) override;
    // A message in the stream of the Tencent user sender; payload is read only for
    // the type of a refused one.
    bool allowsStream(const QString &sender, const QByteArray &payload);

private:
    struct Snapshot;
    RoomSenderCheck();
    ~RoomSenderCheck() override;
    std::shared_ptr<Snapshot> snapshot() const;
    static bool obeyWithoutIds(Carrier carrier, Snapshot &snapshot);
    static void logRefusal(Carrier carrier, const QString &type, const QString &sender);

    mutable std::mutex m_mutex;
    std::shared_ptr<Snapshot> m_snapshot;
};

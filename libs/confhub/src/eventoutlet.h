#pragma once
// Where one handler's event maps go: one of RtcManager's two dispatch signals.
// Every vendor event becomes its map here, on the vendor's thread, and leaves at
// once; the receiver (queued to the GUI thread) owns and deletes it. With nobody
// listening no map is made, so none is left behind.
//
// The manager is set and cleared on the GUI thread; clearing waits until no event
// of this outlet is on its way, so a manager being freed is never emitted on.

#include "rtcmanager.h"

#include <QString>
#include <QVariantMap>

#include <atomic>

class EventOutlet
{
public:
    explicit EventOutlet(RtcManager::EventSignal signal) : m_signal(signal) {}

    EventOutlet(const EventOutlet &) = delete;
    EventOutlet &operator=(const EventOutlet &) = delete;

    void setRtcManager(RtcManager *manager);
    RtcManager *rtcManager() const { return m_manager.load(); }
    // Swaps in null only while manager is the one set; true when it did.
    bool releaseRtcManager(RtcManager *manager);

    // The event `type` with the fields fill adds; nothing is built without a receiver.
    template <typename Fill>
    void send(const QString &type, Fill &&fill)
    {
        const InFlight inFlight(m_inFlight);
        RtcManager *manager = m_manager.load();
        if (!manager || !manager->hasReceiver(m_signal)) {
            s_unheard.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        auto *map = new QVariantMap;
        // The fields first: a fill may add them in key order at the end, each in one step.
        fill(*map);
        map->insert(typeKey(), type);
        manager->dispatch(m_signal, map);
    }
    // An event without fields: its map holds "type" alone.
    void send(const QString &type)
    {
        send(type, [](QVariantMap &) {});
    }

    static QString typeKey() { return QStringLiteral("type"); }
    static QString jsonBytesKey() { return QStringLiteral("jsonBytes"); }
    // Events dropped because no receiver listened, in the whole process.
    static quint64 unheardCount() { return s_unheard.load(); }

private:
    struct InFlight {
        explicit InFlight(std::atomic<int> &count) : m_count(count) { m_count.fetch_add(1); }
        ~InFlight() { m_count.fetch_sub(1); }
        std::atomic<int> &m_count;
    };
    void waitUntilIdle() const;

    const RtcManager::EventSignal m_signal;
    std::atomic<RtcManager *> m_manager{nullptr};
    std::atomic<int> m_inFlight{0};
    static std::atomic<quint64> s_unheard;
};

#pragma once
// The far side's events that reach a simulated engine over its RelayLink, read
// through one table per engine kind: one line per event, the arguments it cannot
// do without, and what it does to the engine's far-side control. An unknown
// event, or one without a needed argument, is logged and dropped: the relay's
// frames are outside input to the engine.

#include "simcore_export.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace simcore {

// One event's arguments as the engine needs them; a missing or unusable value
// reads as the fallback.
class SIMCORE_EXPORT RelayArgs
{
public:
    explicit RelayArgs(const QVariantMap &args) : m_args(args) {}

    QString text(const char *key) const;
    // The text's UTF-8 bytes, as the engines' far sides take them.
    std::string bytes(const char *key) const;
    int number(const char *key, int fallback = 0) const;
    unsigned int unsignedNumber(const char *key, unsigned int fallback = 0) const;
    bool flag(const char *key) const;
    // Present and neither empty nor zero.
    bool has(const char *key) const;

private:
    const QVariantMap &m_args;
};

// Logs a far-side event the engine drops. Internal to RelayEvents.
SIMCORE_EXPORT void logDroppedRelayEvent(const QString &vendor, const QString &event, const char *why);

template <class Target>
class RelayEvents
{
public:
    using Action = std::function<void(Target &, const RelayArgs &)>;
    struct Event {
        QString name;
        QStringList needs; // arguments without which the event means nothing
        Action action;
    };

    RelayEvents(QString vendor, std::initializer_list<Event> events)
        : m_vendor(std::move(vendor))
        , m_events(events)
    {
    }

    // False for an event it dropped.
    bool apply(Target &target, const QString &event, const QVariantMap &args) const
    {
        for (const Event &entry : m_events) {
            if (entry.name != event)
                continue;
            const RelayArgs read(args);
            for (const QString &needed : entry.needs) {
                if (!read.has(needed.toLatin1().constData())) {
                    logDroppedRelayEvent(m_vendor, event, "a needed argument is missing");
                    return false;
                }
            }
            entry.action(target, read);
            return true;
        }
        logDroppedRelayEvent(m_vendor, event, "unknown event");
        return false;
    }

private:
    const QString m_vendor;
    const std::vector<Event> m_events;
};

} // namespace simcore

/*
 * Holds the out-of-line bodies of three small classes; only the lookup of recorded calls has
 * logic.
 */
#include "atrion.h"
#include "interactivelive.h"

#include "atrion/recordedcalls.h"

Atrion::Atrion() = default;

InteractiveLive::InteractiveLive(QObject *parent) : QObject(parent) {}

InteractiveLive::~InteractiveLive() = default;

namespace atrion {

RecordedCalls::~RecordedCalls() = default;

QStringList RecordedCalls::callsOf(const QString &name) const
{
    QStringList found;
    for (const QString &call : m_calls) {
        // The added space lets "show 1" match "show", but not "showAll 1".
        if (call == name || call.startsWith(name + QLatin1Char(' ')))
            found.append(call);
    }
    return found;
}

} // namespace atrion

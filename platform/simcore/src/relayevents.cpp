/*
 * Reads the loosely typed arguments of a far-side event, turning missing or unusable values into
 * an empty text, false or the caller's fallback.
 */
#include "relayevents.h"

#include "simcorelogging.h"

namespace simcore {

QString RelayArgs::text(const char *key) const
{
    return m_args.value(QLatin1String(key)).toString();
}

std::string RelayArgs::bytes(const char *key) const
{
    return text(key).toStdString();
}

int RelayArgs::number(const char *key, int fallback) const
{
    bool ok = false;
    const int value = m_args.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : fallback;
}

unsigned int RelayArgs::unsignedNumber(const char *key, unsigned int fallback) const
{
    // Numbers come as JSON doubles; a negative one is no id.
    bool ok = false;
    // Read as 64 bits so that the whole unsigned range fits: 3000000000 is accepted, while -1 and
    // 4294967296 give the fallback.
    const qlonglong value = m_args.value(QLatin1String(key)).toLongLong(&ok);
    return ok && value >= 0 && value <= qlonglong(0xffffffffu) ? static_cast<unsigned int>(value) : fallback;
}

bool RelayArgs::flag(const char *key) const
{
    return m_args.value(QLatin1String(key)).toBool();
}

bool RelayArgs::has(const char *key) const
{
    const QVariant value = m_args.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return false;
    // Texts are judged by length alone, before the numeric test, so "0" counts as present.
    if (value.type() == QVariant::String)
        return !value.toString().isEmpty();
    bool numeric = false;
    const double number = value.toDouble(&numeric);
    // A false flag converts to 0 and so counts as missing; a value with no numeric form, such as a
    // map, counts as present.
    return !numeric || number != 0;
}

void logDroppedRelayEvent(const QString &vendor, const QString &event, const char *why)
{
    // The name comes from outside, so at most 64 characters of it reach the log.
    qCWarning(lcSimcore).noquote() << vendor << "relay: far-side event" << event.left(64) << "ignored:" << why;
}

} // namespace simcore

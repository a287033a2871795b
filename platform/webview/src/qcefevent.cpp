/*
 * Holds a named event whose typed setters write into one QVariant map, so a key has a single value
 * and the last setter wins, whatever its type. The typed getters convert what is stored and fall
 * back on the caller's default only when the key is absent.
 */
#include "qcefevent.h"

QCefEvent::QCefEvent() = default;

QCefEvent::QCefEvent(const QString &name)
    : m_name(name)
{
}

void QCefEvent::setEventName(const QString &name) { m_name = name; }
QString QCefEvent::eventName() const { return m_name; }

void QCefEvent::setIntProperty(const QString &key, int value) { m_properties.insert(key, value); }
void QCefEvent::setDoubleProperty(const QString &key, double value) { m_properties.insert(key, value); }
void QCefEvent::setBoolProperty(const QString &key, bool value) { m_properties.insert(key, value); }
void QCefEvent::setStringProperty(const QString &key, const QString &value) { m_properties.insert(key, value); }

bool QCefEvent::hasProperty(const QString &key) const { return m_properties.contains(key); }

int QCefEvent::intProperty(const QString &key, int defaultValue) const
{
    // The default replaces a missing key, not a failed conversion: with the string "abc" stored,
    // toInt() gives 0 even if defaultValue is 5.
    return m_properties.contains(key) ? m_properties.value(key).toInt() : defaultValue;
}

double QCefEvent::doubleProperty(const QString &key, double defaultValue) const
{
    return m_properties.contains(key) ? m_properties.value(key).toDouble() : defaultValue;
}

bool QCefEvent::boolProperty(const QString &key, bool defaultValue) const
{
    return m_properties.contains(key) ? m_properties.value(key).toBool() : defaultValue;
}

QString QCefEvent::stringProperty(const QString &key, const QString &defaultValue) const
{
    return m_properties.contains(key) ? m_properties.value(key).toString() : defaultValue;
}

QVariantMap QCefEvent::properties() const { return m_properties; }

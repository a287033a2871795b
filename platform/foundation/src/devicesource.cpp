/*
 * Turns one entry of deviceFacts() into text; an unknown key gives an empty string.
 */
#include "devicesource.h"

#include <QVariant>

DeviceSource::~DeviceSource() = default;

QString DeviceSource::deviceFact(const QString &key) const
{
    return deviceFacts().value(key).toVariant().toString();
}

#pragma once

#include "foundation_export.h"

#include <QJsonObject>
#include <QString>

// Where DeviceInfo reads this machine's facts. The default source reads the real machine;
// a test installs one of its own (DeviceInfo::setSource) to give the facts it wants,
// missing and empty ones included.
class FOUNDATION_EXPORT DeviceSource
{
public:
    virtual ~DeviceSource();

    // The device object: "did", "manufacturer", "model", "resolution", "os" and whatever
    // else the source knows; a fact the source cannot tell is left out.
    virtual QJsonObject deviceFacts() const = 0;
    // One fact as text, empty when absent. By default read from deviceFacts(); a source
    // that can tell one fact cheaply says so here.
    virtual QString deviceFact(const QString &key) const;
};

#pragma once

#include "devicesource.h"

// This machine: the device id (DiDUtil), the firmware's DMI strings ("unknown" when not
// readable), the primary screen's size in pixels (empty without a GUI application) and the
// system's names and versions.
class MachineDeviceSource : public DeviceSource
{
public:
    QJsonObject deviceFacts() const override;
    QString deviceFact(const QString &key) const override;
};

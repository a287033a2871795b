#pragma once

#include "confhub_export.h"

#include <QMetaType>
#include <QString>

namespace RTC {

// One microphone, loudspeaker or camera as the engine enumerated it: the
// engine's id and the name the user picks from.
struct CONFHUB_EXPORT Device {
    QString deviceId;
    QString deviceName;

    bool operator==(const Device &other) const
    {
        return deviceId == other.deviceId && deviceName == other.deviceName;
    }
};

} // namespace RTC

Q_DECLARE_METATYPE(RTC::Device)

#pragma once

#include "confhub_export.h"

#include <QObject>

// The device lists of the class's engine: microphones, loudspeakers and cameras.
// One instance, owned by RtcManager. GUI thread only.
class CONFHUB_EXPORT DeviceManger : public QObject
{
    Q_OBJECT
public:
    explicit DeviceManger(QObject *parent = nullptr);
    ~DeviceManger() override;
};

#pragma once

#include "stagecast_export.h"

#include "devicecheckwindow.h"

class QWidget;

// The client's device check before a live class: the kit's device check
// ("Tamso学生端") bound to the live-class driver, whose classroom of the
// class's layout the enter button opens before it enters the room. Hiding it
// tells the driver the check is over. GUI thread only.
class STAGECAST_EXPORT DeviceDetectionWidget : public DeviceCheckWindow
{
    Q_OBJECT
public:
    explicit DeviceDetectionWidget(QWidget *parent = nullptr);
    ~DeviceDetectionWidget() override;

protected:
    void enteringClass() override;
    void enterClass() override;
    void checkClosed() override;
    void checkHidden() override;
};

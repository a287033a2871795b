#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"
#include "devicecheckwindow.h"

class RtcManager;

namespace atrion {

// The frame's pre-class device check: the kit's device check ("Vantor学生端")
// bound to the frame's controller. The enter button opens the classroom of the
// class's layout through the controller and enters the real-time room; the
// close button brings the main window back. It takes custom events
// (UserEvent): "cpuOccupy" shows the load the event carries. It records which
// device lists it was asked to fill. GUI thread only.
class ATRION_EXPORT DeviceDetectionWidget : public DeviceCheckWindow, public RecordedCalls
{
    Q_OBJECT
public:
    explicit DeviceDetectionWidget(QWidget *parent = nullptr);
    ~DeviceDetectionWidget() override;

    // The device lists of the Agora / the Tencent engine.
    void initDeviceList(RtcManager *rtcManager);
    void initDeviceListDetailedTencent(RtcManager *rtcManager);

    // The text of the processor-load label.
    QString cpuText() const;

    bool event(QEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    void enteringClass() override;
    void enterClass() override;
    void checkClosed() override;
    void checkHidden() override;
};

} // namespace atrion

#pragma once

#include "atrion_export.h"

// The shared class's header of the same name, by the include path: a quoted
// name would find this file itself.
#include <systemmonitoringwidget.h>

namespace atrion {

// The frame's network and CPU indicator of its classroom windows: the kit's,
// under the frame's name. GUI thread only.
class ATRION_EXPORT SystemMonitoringWidget : public ::SystemMonitoringWidget
{
    Q_OBJECT
public:
    explicit SystemMonitoringWidget(QWidget *parent = nullptr);
    ~SystemMonitoringWidget() override;
};

} // namespace atrion

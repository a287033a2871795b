/*
 * Builds the kit's monitoring widget under the atrion namespace, passing only the parent on; the
 * leading :: selects the global base class of the same name.
 */
#include "atrion/systemmonitoringwidget.h"

namespace atrion {

SystemMonitoringWidget::SystemMonitoringWidget(QWidget *parent) : ::SystemMonitoringWidget(parent) {}

SystemMonitoringWidget::~SystemMonitoringWidget() = default;

} // namespace atrion

/*
 * The kit's name label with its fit fixed to NameFit::EightWide.
 */
#include "atrion/usernamewidget.h"

namespace atrion {

UsernameWidget::UsernameWidget(QWidget *parent) : ::UsernameWidget(parent, NameFit::EightWide) {}

UsernameWidget::~UsernameWidget() = default;

} // namespace atrion

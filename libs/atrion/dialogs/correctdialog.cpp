/*
 * Adds no behaviour: construction and destruction pass straight to the base pop-up.
 */
#include "atrion/correctdialog.h"

namespace atrion {

CorrectDialog::CorrectDialog(QWidget *parent) : ::CorrectDialog(parent) {}

CorrectDialog::~CorrectDialog() = default;

} // namespace atrion

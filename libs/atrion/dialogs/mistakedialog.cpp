/*
 * Passes the parent to the shared dialog and adds no behaviour here.
 */
#include "atrion/mistakedialog.h"

namespace atrion {

MistakeDialog::MistakeDialog(QWidget *parent) : ::MistakeDialog(parent) {}

MistakeDialog::~MistakeDialog() = default;

} // namespace atrion

/*
 * Passes the parent to the shared dialog and adds no behaviour here.
 */
#include "atrion/stopanswerdialog.h"

namespace atrion {

StopAnswerDialog::StopAnswerDialog(QWidget *parent) : ::StopAnswerDialog(parent) {}

StopAnswerDialog::~StopAnswerDialog() = default;

} // namespace atrion

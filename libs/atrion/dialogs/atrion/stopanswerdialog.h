#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <stopanswerdialog.h>

namespace atrion {

// The frame's question-ended pop-up: Quizpanel's, as it is (its form, the five-second
// countdown on the close button and its sound at every showing). Kept by the
// frame's three-split window. GUI thread only.
class ATRION_EXPORT StopAnswerDialog : public ::StopAnswerDialog
{
    Q_OBJECT
public:
    explicit StopAnswerDialog(QWidget *parent = nullptr);
    ~StopAnswerDialog() override;
};

} // namespace atrion

#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <correctdialog.h>

namespace atrion {

// The frame's right-answer pop-up: Quizpanel's, as it is (its form, the five-second
// countdown on the close button and its sound at every showing). Kept by the
// frame's three-split window. GUI thread only.
class ATRION_EXPORT CorrectDialog : public ::CorrectDialog
{
    Q_OBJECT
public:
    explicit CorrectDialog(QWidget *parent = nullptr);
    ~CorrectDialog() override;
};

} // namespace atrion

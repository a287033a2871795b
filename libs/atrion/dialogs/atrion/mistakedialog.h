#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <mistakedialog.h>

namespace atrion {

// The frame's wrong-answer pop-up: Quizpanel's, as it is (its form, the five-second
// countdown on the close button and its sound at every showing). Kept by the
// frame's three-split window. GUI thread only.
class ATRION_EXPORT MistakeDialog : public ::MistakeDialog
{
    Q_OBJECT
public:
    explicit MistakeDialog(QWidget *parent = nullptr);
    ~MistakeDialog() override;
};

} // namespace atrion

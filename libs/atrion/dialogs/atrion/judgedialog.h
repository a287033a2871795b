#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <judgedialog.h>

namespace atrion {

// The frame's JudgeDialog: Quizpanel's card on the frame's answer road (the
// duration from the controller's question clock, the coins on the card's own
// "acquireCoin", no verdict announced). GUI thread only.
class ATRION_EXPORT JudgeDialog : public ::JudgeDialog
{
    Q_OBJECT
public:
    explicit JudgeDialog(QWidget *parent = nullptr);
    ~JudgeDialog() override;
};

} // namespace atrion

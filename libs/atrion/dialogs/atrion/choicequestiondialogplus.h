#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <choicequestiondialogplus.h>

namespace atrion {

// The frame's ChoiceQuestionDialogPlus: Quizpanel's card on the frame's
// answer road (the duration from the controller's question clock, the coins on
// the card's own "acquireCoin", no verdict announced). GUI thread only.
class ATRION_EXPORT ChoiceQuestionDialogPlus : public ::ChoiceQuestionDialogPlus
{
    Q_OBJECT
public:
    ChoiceQuestionDialogPlus(QWidget *parent, int optionCount, QStringList &options);
    ~ChoiceQuestionDialogPlus() override;
};

} // namespace atrion

#pragma once

#include "atrion_export.h"

// Quizpanel's header of the same name: not this folder's.
#include <choicequestiondialog.h>

namespace atrion {

// The frame's ChoiceQuestionDialog: Quizpanel's card on the frame's answer
// road (the duration from the controller's question clock, the coins on the
// card's own "acquireCoin", no verdict announced), green for the junior stage.
// GUI thread only.
class ATRION_EXPORT ChoiceQuestionDialog : public ::ChoiceQuestionDialog
{
    Q_OBJECT
public:
    explicit ChoiceQuestionDialog(QWidget *parent = nullptr);
    ~ChoiceQuestionDialog() override;

    // "junior": the green look, kept for later questions; any other stage
    // leaves the look as it is.
    void setStage(QString stage) override;
};

} // namespace atrion

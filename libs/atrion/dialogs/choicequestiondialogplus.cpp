/*
 * Hands the option count and the caller's list to the base card, then sets the shared answer road
 * on it.
 */
#include "atrion/choicequestiondialogplus.h"

#include "frameanswerroad.h"

namespace atrion {

ChoiceQuestionDialogPlus::ChoiceQuestionDialogPlus(QWidget *parent, int optionCount, QStringList &options)
    : ::ChoiceQuestionDialogPlus(parent, optionCount, options)
{
    setAnswerRoad(FrameAnswerRoad::instance());
}

ChoiceQuestionDialogPlus::~ChoiceQuestionDialogPlus() = default;

} // namespace atrion

/*
 * Puts the base card on the shared answer road at construction, and treats the stage text as a
 * one-way switch to the junior look.
 */
#include "atrion/choicequestiondialog.h"

#include "frameanswerroad.h"

namespace atrion {

ChoiceQuestionDialog::ChoiceQuestionDialog(QWidget *parent) : ::ChoiceQuestionDialog(parent)
{
    setAnswerRoad(FrameAnswerRoad::instance());
}

ChoiceQuestionDialog::~ChoiceQuestionDialog() = default;

void ChoiceQuestionDialog::setStage(QString stage)
{
    if (stage == QLatin1String("junior"))
        applyJuniorLook();
}

} // namespace atrion

/*
 * Sets the shared answer road, a static object that outlives the card.
 */
#include "atrion/judgedialog.h"

#include "frameanswerroad.h"

namespace atrion {

JudgeDialog::JudgeDialog(QWidget *parent) : ::JudgeDialog(parent)
{
    setAnswerRoad(FrameAnswerRoad::instance());
}

JudgeDialog::~JudgeDialog() = default;

} // namespace atrion

/*
 * Sets the same shared answer road as the judge card, at construction.
 */
#include "atrion/whethercarddialog.h"

#include "frameanswerroad.h"

namespace atrion {

WhetherCardDialog::WhetherCardDialog(QWidget *parent) : ::WhetherCardDialog(parent)
{
    setAnswerRoad(FrameAnswerRoad::instance());
}

WhetherCardDialog::~WhetherCardDialog() = default;

} // namespace atrion

/*
 * Passes the shared drop label the frame's own picture, taken from the Qt resources.
 */
#include "atrion/raindroplabel.h"

namespace atrion {

RaindropLabel::RaindropLabel(QWidget *parent)
    : ::RaindropLabel(parent, QStringLiteral(":/vureZiruroDedozoz/Resources/images/redPacketraindRop.png"))
{
}

RaindropLabel::~RaindropLabel() = default;

} // namespace atrion

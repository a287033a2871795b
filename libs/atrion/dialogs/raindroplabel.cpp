#include "atrion/raindroplabel.h"

namespace atrion {

RaindropLabel::RaindropLabel(QWidget *parent) : ::RaindropLabel(parent)
{
    setStyleSheet(QStringLiteral(
        "background-color: transparent;image: url(:/vureZiruroDedozoz/Resources/images/redPacketraindRop.png);"));
}

RaindropLabel::~RaindropLabel() = default;

} // namespace atrion

/*
 * Configures the shared rain with two callbacks: one makes a drop as a child of the rain, the
 * other sends the draw request.
 */
#include "redpacketrainwidget.h"

#include "appproperties.h"
#include "atrion/raindroplabel.h"
#include "httputil.h"

namespace {

RedEnvelopeRainWidget::Options frameRain()
{
    RedEnvelopeRainWidget::Options options;
    options.makeDrop = [](QWidget *rain) -> ::RaindropLabel * { return new atrion::RaindropLabel(rain); };
    // The address is read when the callback runs, so a property changed after construction still
    // counts.
    options.draw = [] { HttpUtil::getInstance()->drawRedPacket(AppProperties::redPacketUrl.get()); };
    return options;
}

} // namespace

RedPacketRainWidget::RedPacketRainWidget(QWidget *parent, int seconds)
    : RedEnvelopeRainWidget(parent, seconds, frameRain())
{
}

RedPacketRainWidget::~RedPacketRainWidget() = default;

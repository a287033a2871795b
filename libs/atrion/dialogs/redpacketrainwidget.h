#pragma once

#include "atrion_export.h"

#include "redenveloperainwidget.h"

// The frame's red-packet rain over the main window's screen: the kit's rain
// (waves of fifteen drops a second from its construction, the countdown label,
// the close and deletion at the tick after the last second, its clock its
// child) letting the frame's red-packet drops fall. A press anywhere draws the
// packet once (HttpUtil::drawRedPacket on "redPacketUrl", whose reply reaches
// the controller's onDrawRedPacket) and deletes the rain with its drops.
// GUI thread only.
class ATRION_EXPORT RedPacketRainWidget : public RedEnvelopeRainWidget
{
    Q_OBJECT
public:
    explicit RedPacketRainWidget(QWidget *parent = nullptr, int seconds = 10);
    ~RedPacketRainWidget() override;
};

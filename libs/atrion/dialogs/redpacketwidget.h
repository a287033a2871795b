#pragma once

#include "atrion_export.h"

#include "redenvelopewidget.h"

#include <QPixmap>
#include <QString>

// The frame's single red packet over the main window's screen: Quizpanel's
// red envelope (its countdown, timers and the reset at every showing: N
// seconds close after N + 1 ticks, the countdown label only in the first
// second, a hidden packet's showRedPaceket counting from the constructor's
// seconds) drawn as the coin picture with the text written on it and the
// open picture under it, unmoving. A press anywhere draws the packet
// (HttpUtil::drawRedPacket on "redPacketUrl", whose reply reaches the
// controller's onDrawRedPacket) and closes it; one draw per showing.
// GUI thread only.
class ATRION_EXPORT RedPacketWidget : public RedEnvelopeWidget
{
    Q_OBJECT
public:
    explicit RedPacketWidget(QWidget *parent = nullptr, int seconds = 10, QString text = QString());
    ~RedPacketWidget() override;

    // The open picture stands this far below the middle.
    static constexpr int kOpenBelowCentre = 180;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPixmap m_coin;
    QPixmap m_open;
    bool m_drawn = false;
};

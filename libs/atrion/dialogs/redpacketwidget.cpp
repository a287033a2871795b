/*
 * Paints the envelope from two pictures and a caption, and turns a press into one draw request.
 * The flag m_drawn links the handlers: showEvent clears it, the first press sets it and closes the
 * widget, and further presses are ignored until the next showing.
 */
#include "redpacketwidget.h"

#include "appproperties.h"
#include "atrionlogging.h"
#include "httputil.h"

#include <QPainter>

RedPacketWidget::RedPacketWidget(QWidget *parent, int seconds, QString text)
    : RedEnvelopeWidget(parent, seconds, text)
{
    // Loaded once here because paintEvent needs both pictures and their sizes at every repaint.
    m_coin.load(QStringLiteral(":/vureZiruroDedozoz/Resources/images/redPacketCoin.png"));
    m_open.load(QStringLiteral(":/vureZiruroDedozoz/Resources/images/redPacketCoinOpen.png"));
}

RedPacketWidget::~RedPacketWidget() = default;

void RedPacketWidget::showEvent(QShowEvent *event)
{
    m_drawn = false;
    RedEnvelopeWidget::showEvent(event);
}

void RedPacketWidget::mousePressEvent(QMouseEvent *)
{
    qCDebug(lcAtrion) << "学生点击拼手气红包";
    // Presses queued before the packet hid draw nothing more.
    if (m_drawn)
        return;
    // Set before the request and the close, so a press delivered during either of them is already
    // turned away.
    m_drawn = true;
    HttpUtil::getInstance()->drawRedPacket(AppProperties::redPacketUrl.get());
    close();
}

void RedPacketWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An alpha of 102 out of 255 is 40 % black, which dims the whole area.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));

    // Centres the picture: a widget 1920 wide and a picture 400 wide give x = 760.
    const int x = int((width() - m_coin.width()) * 0.5);
    const int y = int((height() - m_coin.height()) * 0.5);
    painter.drawPixmap(x, y, m_coin);
    QFont font = painter.font();
    font.setPixelSize(29);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#FCD59D")));
    // The text keeps 25 px from both sides of the picture, so a picture 400 wide leaves 350 for
    // it.
    painter.drawText(QRect(x + 25, y + 70, m_coin.width() - 50, 120),
                     Qt::AlignCenter | Qt::TextWordWrap | Qt::TextJustificationForced, caption());
    painter.drawPixmap(int((width() - m_open.width()) * 0.5),
                       int((height() - m_open.height()) * 0.5 + kOpenBelowCentre), m_open);
}

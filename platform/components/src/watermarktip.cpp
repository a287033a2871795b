#include "watermarktip.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <cmath>

QPointer<WaterMarkTip> WaterMarkTip::s_current;

WaterMarkTip::WaterMarkTip(QWidget *window, const QString &text)
    : QWidget(window), m_text(text)
{
    setObjectName(QStringLiteral("WaterMarkTip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child is see-through without an alpha window: once the window holds
    // native video areas the mark becomes native too, and an alpha visual
    // there is never drawn by the window's opaque backing store (black on X).
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
}

WaterMarkTip::~WaterMarkTip() = default;

WaterMarkTip *WaterMarkTip::current()
{
    return s_current.data();
}

void WaterMarkTip::showWaterMark(QWidget *window, const QString &text)
{
    if (!window)
        return;
    if (s_current && s_current->parentWidget() != window) {
        s_current->parentWidget()->removeEventFilter(s_current);
        delete s_current.data();
    }
    if (!s_current)
        s_current = new WaterMarkTip(window, text);
    s_current->m_text = text;
    s_current->setGeometry(window->rect());
    s_current->show();
    s_current->raise();
    s_current->update();
}

void WaterMarkTip::hideWaterMark()
{
    if (s_current)
        s_current->hide();
}

bool WaterMarkTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            // Widgets added later must not cover the mark.
            if (static_cast<QChildEvent *>(event)->child() != this && isVisible())
                raise();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WaterMarkTip::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(QColor(160, 160, 160, 70));

    // Rotate about the centre and cover the diagonal, so the corners get tiles too.
    const int w = width();
    const int h = height();
    const int reach = int(std::ceil(std::hypot(w, h) / 2.0)) + kTileSpacing;
    painter.translate(w / 2.0, h / 2.0);
    painter.rotate(kAngleDegrees);
    const int rowStep = kTileSpacing / 2;
    int row = 0;
    for (int y = -reach; y <= reach; y += rowStep, ++row) {
        const int offset = (row % 2) * (kTileSpacing / 2);
        for (int x = -reach - offset; x <= reach; x += kTileSpacing)
            painter.drawText(QPoint(x, y), m_text);
    }
}

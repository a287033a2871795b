/*
 * Lays out a title bar with a content area and three window buttons, and moves its window when the
 * bar is dragged. The buttons only send signals; acting on them is left to the receiver. A drag
 * begins with a press that notes the grab point, goes on with the moves and ends with the release:
 * m_drag says whether dragging is allowed, m_dragging whether it is going on.
 */
#include "frametitle.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

FrameTitle::FrameTitle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameTitle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentWidget"));
    m_contentLayout = new QHBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *theme = new QPushButton(m_content);
    theme->setObjectName(QStringLiteral("btn_changeTheme"));
    m_contentLayout->addWidget(theme);
    row->addWidget(m_content, 1);

    m_minimize = new QPushButton(this);
    m_minimize->setObjectName(QStringLiteral("btn_min"));
    m_maximize = new QPushButton(this);
    m_maximize->setObjectName(QStringLiteral("btn_max"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btn_close"));
    // The order of windowButtons() is also the order on screen, from left to right.
    for (QPushButton *button : windowButtons())
        row->addWidget(button);

    connect(m_minimize, &QPushButton::clicked, this, &FrameTitle::sigMinimize);
    connect(m_maximize, &QPushButton::clicked, this, &FrameTitle::sigMaximize);
    connect(m_close, &QPushButton::clicked, this, &FrameTitle::sigClose);
}

FrameTitle::~FrameTitle() = default;

QList<QPushButton *> FrameTitle::windowButtons() const
{
    return {m_minimize, m_maximize, m_close};
}

void FrameTitle::setProtectEyes(bool on)
{
    m_protectEyes = on;
}

void FrameTitle::setDrag(bool on)
{
    m_drag = on;
    // Ends a drag under way, so that allowing it again with the button still down does not carry
    // on from the old grab point.
    if (!on)
        m_dragging = false;
}

void FrameTitle::mousePressEvent(QMouseEvent *event)
{
    // The buttons take their own presses; what reaches the bar is the bar's.
    if (m_drag && event->button() == Qt::LeftButton && !window()->isMaximized() && !window()->isFullScreen()) {
        m_dragging = true;
        // Grabbed at (510, 210) with the frame at (500, 200), the offset is (10, 10); a pointer at
        // (610, 260) then moves the window to (600, 250).
        m_grabOffset = event->globalPos() - window()->frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FrameTitle::mouseMoveEvent(QMouseEvent *event)
{
    // The held buttons are asked again, so a drag whose release never reached the bar does not go
    // on moving the window.
    if (m_dragging && m_drag && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPos() - m_grabOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FrameTitle::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

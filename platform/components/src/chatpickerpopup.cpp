/*
 * Lays buttons out row by row in a frameless tool window and turns a click into picked with the
 * value that button was added with. It stays open after a choice; the receiver hides it.
 */
#include "chatpickerpopup.h"

#include <QAbstractButton>
#include <QGridLayout>

ChatPickerPopup::ChatPickerPopup(const QString &objectName, int columns, QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint)
    , m_columns(qMax(1, columns))
{
    setObjectName(objectName);
    // Together with the buttons' NoFocus this keeps the keyboard in the chat input.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#%1{background:rgba(0,0,0,200);border-radius:8px;}").arg(objectName));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(8, 8, 8, 8);
    m_grid->setSpacing(6);
}

void ChatPickerPopup::addChoice(QAbstractButton *button, int value)
{
    button->setParent(this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // With 6 columns the eighth button (m_count 7) goes to row 1, column 1.
    m_grid->addWidget(button, m_count / m_columns, m_count % m_columns);
    ++m_count;
    connect(button, &QAbstractButton::clicked, this, [this, value] { emit picked(value); });
}

void ChatPickerPopup::showAbove(QWidget *anchor)
{
    // The size must be settled first, since the height decides the position.
    adjustSize();
    if (anchor) {
        const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
        move(corner.x(), corner.y() - height() - 8);
    }
    show();
    raise();
}

/*
 * Turns focus events into signals; directly connected receivers run before QLineEdit has processed
 * the event.
 */
#include "lineedit.h"

// For a parent that is not a widget the cast gives null, leaving the field without an owner.
LineEdit::LineEdit(QObject *parent) : QLineEdit(qobject_cast<QWidget *>(parent)) {}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    emit hasFocus();
    QLineEdit::focusInEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    emit loseFocus();
    QLineEdit::focusOutEvent(event);
}

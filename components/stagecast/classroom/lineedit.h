#pragma once

#include "stagecast_export.h"

#include <QLineEdit>

// A single-line text field that tells when it gains and loses the keyboard
// focus, each time before its own focus handling.
class STAGECAST_EXPORT LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    // The parent becomes the field's parent when it is a widget.
    explicit LineEdit(QObject *parent = nullptr);

signals:
    void loseFocus();
    void hasFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

#pragma once

#include "atrion_export.h"

#include "ui_replydialog.h"

#include <QDialog>

// A reply dialog the frame offers a host: frameless and translucent, a dimmed
// area of two pages (the second shown) and one button that does nothing.
// Nothing in the frame makes one. GUI thread only.
class ATRION_EXPORT ReplyDialog : public QDialog, public Ui::ReplyDialog
{
    Q_OBJECT
public:
    explicit ReplyDialog(QWidget *parent = nullptr);
    ~ReplyDialog() override;
};

/*
 * Builds the form, then sets the window's look before it is first shown.
 */
#include "replydialog.h"

ReplyDialog::ReplyDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // This replaces the whole set of flags, so Qt::Dialog has to be named again.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
}

ReplyDialog::~ReplyDialog() = default;

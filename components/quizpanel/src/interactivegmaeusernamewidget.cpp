/*
 * Shows one user's name, plate colour and microphone state in a frameless strip 40 px high. The
 * text shortening and the styles come from NameLabels.
 */
#include "interactivegmaeusernamewidget.h"

#include "ui_interactivegmaeusernamewidget.h"

#include "namelabels.h"

namespace {
constexpr int kStripHeight = 40;
constexpr int kShownNameChars = 5;
} // namespace

InteractiveGmaeUserNameWidget::InteractiveGmaeUserNameWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::InteractiveGmaeUserNameWidget)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The width is read once, here; without a parent it is 0.
    setFixedSize(parent ? parent->width() : 0, kStripHeight);
}

InteractiveGmaeUserNameWidget::~InteractiveGmaeUserNameWidget()
{
    delete ui;
}

void InteractiveGmaeUserNameWidget::setUsername(const QString &name)
{
    NameLabels::showName(ui->labelUsername, name, kShownNameChars);
}

// Returns the text on the label, not the name passed in: after setUsername("abcdefg") it is
// "abcde...".
QString InteractiveGmaeUserNameWidget::getUsername() const
{
    return ui->labelUsername->text();
}

void InteractiveGmaeUserNameWidget::setLableStyleSheet(int type)
{
    NameLabels::applyPlateStyle(ui->widget, type);
}

void InteractiveGmaeUserNameWidget::setMute(bool mute)
{
    ui->labelMicrophone->setStyleSheet(NameLabels::microphoneStyle("border-image", mute));
}

/*
 * Shows a user's name and microphone state in a small frameless window of fixed height. The fit
 * chosen at construction decides how setUsername() has NameLabels write the name; plate and
 * microphone looks come from there too.
 */
#include "usernamewidget.h"

#include "ui_usernamewidget.h"

#include "namelabels.h"

namespace {
constexpr int kLabelHeight = 40;
constexpr int kShownNameChars = 5;
} // namespace

UsernameWidget::UsernameWidget(QWidget *parent) : UsernameWidget(parent, NameFit::FirstCharacters) {}

UsernameWidget::UsernameWidget(QWidget *parent, NameFit fit)
    : QWidget(parent), ui(new Ui::UsernameWidget), m_fit(fit)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kLabelHeight);
}

UsernameWidget::~UsernameWidget()
{
    delete ui;
}

void UsernameWidget::setUsername(const QString &name)
{
    if (m_fit == NameFit::EightWide)
        NameLabels::showElidedName(ui->labelUsername, name, QStringLiteral("我我我我我我我我"));
    else
        NameLabels::showName(ui->labelUsername, name, kShownNameChars);
}

// Returns the label's text and not the name handed to setUsername(), so callers get whatever
// NameLabels wrote there.
QString UsernameWidget::getUsername() const
{
    return ui->labelUsername->text();
}

void UsernameWidget::setLableStyleSheet(int type)
{
    NameLabels::applyPlateStyle(ui->widget, type);
}

void UsernameWidget::setMute(bool mute)
{
    ui->labelMicrophone->setStyleSheet(NameLabels::microphoneStyle("image", mute));
}

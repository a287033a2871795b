#include "usernamewidget.h"

#include "ui_usernamewidget.h"

#include "namelabels.h"
#include "quizpanellogging.h"

namespace {
constexpr int kLabelHeight = 40;
constexpr int kShownNameChars = 5;
} // namespace

UsernameWidget::UsernameWidget(QWidget *parent) : QWidget(parent), ui(new Ui::UsernameWidget)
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
    qCDebug(lcQuizpanel) << "设置用户名:" << name;
    NameLabels::showFitted(ui->labelUsername, NameLabels::shortened(name, kShownNameChars));
}

QString UsernameWidget::getUsername() const
{
    return ui->labelUsername->text();
}

void UsernameWidget::setLableStyleSheet(int type)
{
    const QString style = NameLabels::plateStyle(type);
    if (!style.isEmpty())
        ui->widget->setStyleSheet(style);
}

void UsernameWidget::setMute(bool mute)
{
    ui->labelMicrophone->setStyleSheet(QStringLiteral("image: url(%1);")
                                           .arg(QLatin1String(mute ? NameLabels::kMicrophoneMuteImage
                                                                   : NameLabels::kMicrophoneImage)));
}

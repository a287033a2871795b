#include "interactivegmaeusernamewidget.h"

#include "ui_interactivegmaeusernamewidget.h"

#include "namelabels.h"
#include "quizpanellogging.h"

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
    setFixedSize(parent ? parent->width() : 0, kStripHeight);
}

InteractiveGmaeUserNameWidget::~InteractiveGmaeUserNameWidget()
{
    delete ui;
}

void InteractiveGmaeUserNameWidget::setUsername(const QString &name)
{
    qCDebug(lcQuizpanel) << "设置用户名:" << name;
    NameLabels::showFitted(ui->labelUsername, NameLabels::shortened(name, kShownNameChars));
}

QString InteractiveGmaeUserNameWidget::getUsername() const
{
    return ui->labelUsername->text();
}

void InteractiveGmaeUserNameWidget::setLableStyleSheet(int type)
{
    const QString style = NameLabels::plateStyle(type);
    if (!style.isEmpty())
        ui->widget->setStyleSheet(style);
}

void InteractiveGmaeUserNameWidget::setMute(bool mute)
{
    ui->labelMicrophone->setStyleSheet(QStringLiteral("border-image: url(%1);")
                                           .arg(QLatin1String(mute ? NameLabels::kMicrophoneMuteImage
                                                                   : NameLabels::kMicrophoneImage)));
}

#include "systemmonitoringwidget.h"
#include "ui_systemmonitoringwidget.h"

#include "classphasecontroller.h"

namespace {

struct QualityLook
{
    const char *word;
    const char *textStyle;
    const char *icon; // the image's name, the word it shows as a rule
};

// The monitor's own words; the device check and the settings say others.
const QualityLook kLooks[] = {
    {"未知", "color:#CCCCCC", "未知"},          {"极好", "color:#67C23A;", "极好"},
    {"较好", "color:#67C23A;", "较好"},         {"一般", "color:#67C23A;", "一般"},
    {"较差", "color:#FFB000;", "较差"},         {"非常差", "color:#FFB000;", "非常差"},
    {"极差", "color:#FFB000", "极差"},          {"未知", "color:#CCCCCC", "未知"},
    {"检测中", "color:#CCCCCC", "检测中"},
};
const QualityLook kNoNetwork = {"无网络", "color:#CCCCCC", "无网络"};

constexpr int kAmberFromPercent = 60;
constexpr int kRedFromPercent = 80;

} // namespace

SystemMonitoringWidget::SystemMonitoringWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::SystemMonitoringWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
}

SystemMonitoringWidget::~SystemMonitoringWidget()
{
    delete ui;
}

void SystemMonitoringWidget::setNetworkQuality(int tx, int rx)
{
    showNetworkQuality(ClassPhaseController::combinedQuality(tx, rx));
}

void SystemMonitoringWidget::showNetworkQuality(int quality)
{
    // The engines report every few seconds, mostly the level shown already:
    // restyling the labels for it would cost more than the rest of the road.
    if (m_networkShown && quality == m_networkQuality)
        return;
    m_networkShown = true;
    m_networkQuality = quality;
    const bool known = quality >= 0 && quality < int(sizeof kLooks / sizeof *kLooks);
    const QualityLook &look = known ? kLooks[quality] : kNoNetwork;
    ui->labelNetworkQuality->setText(QString::fromUtf8(look.word));
    ui->labelNetworkQuality->setStyleSheet(QString::fromUtf8(look.textStyle));
    ui->label_2->setStyleSheet(
        QStringLiteral("border-image:url(:/vureZiruroDedozoz/Resources/images/%1.png);").arg(QString::fromUtf8(look.icon)));
}

void SystemMonitoringWidget::setCpuOccupy(int percent)
{
    const char *colour = percent < kAmberFromPercent ? "#67C23A" : percent < kRedFromPercent ? "#FFB000" : "#FF615A";
    ui->labelCpuOccupy->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colour)));
    ui->labelCpuOccupy->setText(QStringLiteral("%1%").arg(percent));
}

QString SystemMonitoringWidget::networkText() const
{
    return ui->labelNetworkQuality->text();
}

QString SystemMonitoringWidget::cpuText() const
{
    return ui->labelCpuOccupy->text();
}

#include "systemmonitoringwidget.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

SystemMonitoringWidget::SystemMonitoringWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SystemMonitoringWidget"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    m_network = new QLabel(this);
    m_cpu = new QLabel(QStringLiteral("0%"), this);
    layout->addWidget(m_network);
    layout->addWidget(m_cpu);
    setFixedHeight(30);
}

SystemMonitoringWidget::~SystemMonitoringWidget() = default;

void SystemMonitoringWidget::setNetworkQuality(int tx, int rx)
{
    m_networkQuality = std::max(tx, rx);
    m_network->setText(QString::number(m_networkQuality));
}

void SystemMonitoringWidget::setCpuOccupy(int percent)
{
    m_cpu->setText(QStringLiteral("%1%").arg(percent));
}

QString SystemMonitoringWidget::cpuText() const
{
    return m_cpu->text();
}

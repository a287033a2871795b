#include "devicedetectionwidget.h"

#include "devicecheck/networkqualityword.h"
#include "interactionlivemanager.h"

#include <QLabel>
#include <QVBoxLayout>

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceDetectionWidget"));
    auto *layout = new QVBoxLayout(this);
    m_videoLabel = new QLabel(this);
    m_videoLabel->setObjectName(QStringLiteral("labelVideo"));
    m_videoLabel->setMinimumSize(320, 180);
    layout->addWidget(m_videoLabel, 1);
    m_networkLabel = new QLabel(this);
    m_networkLabel->setObjectName(QStringLiteral("labelNetwork"));
    layout->addWidget(m_networkLabel);
}

DeviceDetectionWidget::~DeviceDetectionWidget() = default;

void DeviceDetectionWidget::initDeviceList(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    m_deviceListSource = DeviceListSource::Agora;
}

void DeviceDetectionWidget::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    m_deviceListSource = DeviceListSource::Tencent;
}

void DeviceDetectionWidget::setNetworkQuality(int level)
{
    m_networkLabel->setText(networkQualityWord(level));
}

QString DeviceDetectionWidget::networkText() const
{
    return m_networkLabel->text();
}

void DeviceDetectionWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    InteractionLiveManager::getInstance()->setDetection(false);
}

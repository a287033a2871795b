#include "devicedetectionwidget.h"

#include "devicecheck/devicetestlabels.h"
#include "interactionlivemanager.h"

#include <QLabel>
#include <QVBoxLayout>

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceDetectionWidget"));
    auto *layout = new QVBoxLayout(this);
    m_labels = std::make_unique<DeviceTestLabels>();
    m_labels->build(this, layout);
}

DeviceDetectionWidget::~DeviceDetectionWidget() = default;

QLabel *DeviceDetectionWidget::getVideoLabel() const
{
    return m_labels->video;
}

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
    m_labels->setNetworkQuality(level);
}

QString DeviceDetectionWidget::networkText() const
{
    return m_labels->network->text();
}

void DeviceDetectionWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    InteractionLiveManager::getInstance()->setDetection(false);
}

#include "atrion/devicedetectionwidget.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace atrion {

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceDetectionWidget"));
    setWindowTitle(QStringLiteral("设备检测"));
    setWindowFlags(Qt::Window);
    resize(640, 420);
    m_videoLabel = new QLabel(this);
    m_videoLabel->setObjectName(QStringLiteral("labelVideo"));
    m_videoLabel->setAttribute(Qt::WA_NativeWindow);
    m_videoLabel->setMinimumSize(320, 180);
    m_enterButton = new QPushButton(QStringLiteral("进入直播间"), this);
    m_enterButton->setObjectName(QStringLiteral("pushButtonEnterLive"));
    m_closeButton = new QPushButton(QStringLiteral("关闭"), this);
    m_closeButton->setObjectName(QStringLiteral("pushButtonClose"));
    connect(m_enterButton, &QPushButton::clicked, this, &DeviceDetectionWidget::enterRequested);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    buttons->addWidget(m_enterButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_videoLabel, 1);
    layout->addLayout(buttons);
}

DeviceDetectionWidget::~DeviceDetectionWidget() = default;

void DeviceDetectionWidget::initDeviceList(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    record(QStringLiteral("initDeviceList"));
}

void DeviceDetectionWidget::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    record(QStringLiteral("initDeviceListDetailedTencent"));
}

void DeviceDetectionWidget::setMicrophoneState(DeviceState state)
{
    record(QStringLiteral("setMicrophoneState %1").arg(int(state)));
}

void DeviceDetectionWidget::setLoudspeakerState(DeviceState state)
{
    record(QStringLiteral("setLoudspeakerState %1").arg(int(state)));
}

void DeviceDetectionWidget::setNetworkQuality(int quality)
{
    record(QStringLiteral("setNetworkQuality %1").arg(quality));
}

void DeviceDetectionWidget::setCpuOccupy(int percent)
{
    record(QStringLiteral("setCpuOccupy %1").arg(percent));
}

void DeviceDetectionWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit hidden();
}

} // namespace atrion

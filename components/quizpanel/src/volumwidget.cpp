#include "volumwidget.h"

#include "rtcmanager.h"
#include "userdatautil.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

VolumWidget::VolumWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VolumWidget"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(QStringLiteral("0%"), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_slider = new QSlider(Qt::Vertical, this);
    m_slider->setObjectName(QStringLiteral("verticalSliderVolum"));
    m_slider->setRange(0, 99);
    m_slider->setValue(0);
    layout->addWidget(m_label);
    layout->addWidget(m_slider, 0, Qt::AlignHCenter);
    connect(m_slider, &QSlider::valueChanged, this, &VolumWidget::onSliderMoved);
}

VolumWidget::~VolumWidget() = default;

void VolumWidget::setPlayerType(PlayerType type)
{
    m_playerType = type;
}

void VolumWidget::setVolumValue(int value)
{
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(value);
    m_label->setText(QStringLiteral("%1%").arg(value));
}

int VolumWidget::getVolumValue() const
{
    return m_slider->value();
}

QString VolumWidget::labelText() const
{
    return m_label->text();
}

void VolumWidget::onSliderMoved(int value)
{
    m_label->setText(QStringLiteral("%1%").arg(value));
    if (m_playerType == VideoPlayer) {
        UserDataUtil::Instance().setVlcVolum(value);
        return;
    }
    RtcManager *rtc = RtcManager::getInstance();
    if (rtc->getRtcManufacturer() == RtcManufacturerTencent)
        rtc->setTencentVolume(value);
    else
        rtc->setAgoraVolume(value);
    UserDataUtil::Instance().setAgoraVolum(value);
}

void VolumWidget::setHotspotRect(const QRect &rect)
{
    m_hotspot = rect;
}

void VolumWidget::hideWidget(const QPoint &point)
{
    if (isVisible() && !m_hotspot.contains(point))
        hide();
}

void VolumWidget::leaveEvent(QEvent *event)
{
    hide();
    QWidget::leaveEvent(event);
}

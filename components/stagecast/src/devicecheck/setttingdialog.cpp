#include "setttingdialog.h"

#include "devicecheck/devicetestlabels.h"

#include <QLabel>
#include <QVBoxLayout>

SetttingDialog::SetttingDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetttingDialog"));
    auto *layout = new QVBoxLayout(this);
    m_labels = std::make_unique<DeviceTestLabels>();
    m_labels->build(this, layout);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("labelVersion"));
    m_versionLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_versionLabel);
}

SetttingDialog::~SetttingDialog() = default;

QLabel *SetttingDialog::getVideoLabel() const
{
    return m_labels->video;
}

void SetttingDialog::initDeviceList(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    m_deviceListSource = DeviceListSource::Agora;
}

void SetttingDialog::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    m_deviceListSource = DeviceListSource::Tencent;
}

void SetttingDialog::setVersion(const QString &version)
{
    m_versionLabel->setText(version);
}

QString SetttingDialog::version() const
{
    return m_versionLabel->text();
}

void SetttingDialog::setNetworkQuality(int level)
{
    m_labels->setNetworkQuality(level);
}

QString SetttingDialog::networkText() const
{
    return m_labels->network->text();
}

void SetttingDialog::setCpuOccupy(int percent)
{
    Q_UNUSED(percent)
}

void SetttingDialog::onVersion(const QByteArray *reply)
{
    Q_UNUSED(reply)
}

#include "setttingdialog.h"

#include "devicecheck/networkqualityword.h"

#include <QLabel>
#include <QVBoxLayout>

SetttingDialog::SetttingDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetttingDialog"));
    auto *layout = new QVBoxLayout(this);
    m_videoLabel = new QLabel(this);
    m_videoLabel->setObjectName(QStringLiteral("labelVideo"));
    m_videoLabel->setMinimumSize(320, 180);
    layout->addWidget(m_videoLabel, 1);
    m_networkLabel = new QLabel(this);
    m_networkLabel->setObjectName(QStringLiteral("labelNetwork"));
    layout->addWidget(m_networkLabel);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("labelVersion"));
    m_versionLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_versionLabel);
}

SetttingDialog::~SetttingDialog() = default;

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
    m_networkLabel->setText(networkQualityWord(level));
}

QString SetttingDialog::networkText() const
{
    return m_networkLabel->text();
}

void SetttingDialog::setCpuOccupy(int percent)
{
    Q_UNUSED(percent)
}

void SetttingDialog::onVersion(const QByteArray *reply)
{
    Q_UNUSED(reply)
}

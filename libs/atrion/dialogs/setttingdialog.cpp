/*
 * Lays out a video area above a version label and records the calls made to its public methods as
 * lines of text, in order. Of those methods only setCurrentVersion also changes what is shown; the
 * pointers passed to the others are not used.
 */
#include "atrion/setttingdialog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace atrion {

SetttingDialog::SetttingDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetttingDialog"));
    setWindowTitle(QStringLiteral("设置"));
    m_videoLabel = new QLabel(this);
    m_videoLabel->setObjectName(QStringLiteral("labelVideo"));
    // Gives the label a native window handle of its own instead of sharing the dialog's.
    m_videoLabel->setAttribute(Qt::WA_NativeWindow);
    m_videoLabel->setMinimumSize(320, 180);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("labelVersion"));
    auto *layout = new QVBoxLayout(this);
    // Stretch 1 against the version label's 0 gives the extra height to the video area.
    layout->addWidget(m_videoLabel, 1);
    layout->addWidget(m_versionLabel);
}

SetttingDialog::~SetttingDialog() = default;

void SetttingDialog::initDeviceList(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    record(QStringLiteral("initDeviceList"));
}

void SetttingDialog::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    record(QStringLiteral("initDeviceListDetailedTencent"));
}

void SetttingDialog::setNetworkQuality(int quality)
{
    // The argument becomes part of the line: a quality of 3 is recorded as "setNetworkQuality 3".
    record(QStringLiteral("setNetworkQuality %1").arg(quality));
}

void SetttingDialog::setCpuOccupy(int percent)
{
    record(QStringLiteral("setCpuOccupy %1").arg(percent));
}

void SetttingDialog::setCurrentVersion(const QString &version)
{
    record(QStringLiteral("setCurrentVersion %1").arg(version));
    // Both texts go into one arg() call, so a "%1" inside version is not replaced in turn. Version
    // "2.1" shows as "当前版本 V2.1".
    m_versionLabel->setText(QStringLiteral("%1 V%2").arg(QStringLiteral("当前版本"), version));
}

void SetttingDialog::onVersion(const QByteArray *reply)
{
    // The reply is neither read nor deleted here, so its ownership does not change.
    Q_UNUSED(reply)
    record(QStringLiteral("onVersion"));
}

} // namespace atrion

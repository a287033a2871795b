/*
 * A frameless dialog of fixed size that holds a single video widget and passes everything on to
 * it: name widget, link type, head photo and mute states. It keeps no such state itself, and each
 * call does nothing, or returns null, if there is no video widget.
 */
#include "interactivegamevideodlg.h"

#include "interactivegamevideowidget.h"

#include <QVBoxLayout>

namespace {
const QSize kInitialSize(400, 300);
constexpr int kMargin = 5;
} // namespace

InteractiveGameVideoDlg::InteractiveGameVideoDlg(QWidget *parent) : QDialog(parent)
{
    initUI();
}

InteractiveGameVideoDlg::~InteractiveGameVideoDlg() = default;

// Runs once from the constructor. The margin of 5 on each side leaves 390 by 290 of the 400 by 300
// dialog for the video widget, which the dialog owns as its parent.
void InteractiveGameVideoDlg::initUI()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("ScreenShotMarkDlg"));
    setFixedSize(kInitialSize);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_mainLayout->setSpacing(0);
    m_innerLayout = new QVBoxLayout;
    m_innerLayout->setSpacing(0);
    m_mainLayout->addLayout(m_innerLayout);
    m_videoWidget = new InteractiveGameVideoWidget(this);
    m_innerLayout->addWidget(m_videoWidget);
}

InteractiveGmaeUserNameWidget *InteractiveGameVideoDlg::getUserNameWidget() const
{
    return m_videoWidget ? m_videoWidget->getUserNameWidget() : nullptr;
}

void InteractiveGameVideoDlg::setUsernameWidget(InteractiveGmaeUserNameWidget *widget)
{
    if (m_videoWidget)
        m_videoWidget->setUsernameWidget(widget);
}

void InteractiveGameVideoDlg::setLineType(int type)
{
    if (m_videoWidget)
        m_videoWidget->setLineType(type);
}

void InteractiveGameVideoDlg::setHeadPhoto(const QString &path)
{
    if (m_videoWidget)
        m_videoWidget->setHeadPhoto(path);
}

void InteractiveGameVideoDlg::setMute(bool mute)
{
    if (m_videoWidget)
        m_videoWidget->setMute(mute);
}

void InteractiveGameVideoDlg::setMuteVideo(bool mute)
{
    if (m_videoWidget)
        m_videoWidget->setMuteVideo(mute);
}

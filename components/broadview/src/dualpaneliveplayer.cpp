#include "dualpaneliveplayer.h"

#include "chatcefview.h"
#include "frametitle.h"
#include "safetylock.h"

#include <QPushButton>
#include <QVBoxLayout>

DualpaneLivePlayer::DualpaneLivePlayer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DualpaneLivePlayer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_titleBar = new FrameTitle(this);
    layout->addWidget(m_titleBar);
    layout->addStretch(1);
    connect(m_titleBar->closeButton(), &QPushButton::clicked, this, &DualpaneLivePlayer::onCloseClicked);
}

DualpaneLivePlayer::~DualpaneLivePlayer() = default;

ChatCefView *DualpaneLivePlayer::getCefView()
{
    if (!m_chatView) {
        m_chatView = new ChatCefView(this);
        layout()->addWidget(m_chatView);
        connect(m_chatView, &ChatCefView::sigQCefQueryRequest, this, &DualpaneLivePlayer::sigQCefQueryRequest);
    }
    return m_chatView;
}

void DualpaneLivePlayer::onCloseClicked()
{
    if (!SafetyLock::canBeOperated(true))
        return;
    close();
    if (m_chatView)
        m_chatView->navigateToUrl(QStringLiteral("about:blank"));
    emit sigWindowState(2, QVariant());
}

#include "dualpaneplaybackplayer.h"

#include "frametitle.h"
#include "safetylock.h"

#include <QPushButton>
#include <QVBoxLayout>

DualpanePlayBackPlayer::DualpanePlayBackPlayer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DualpanePlayBackPlayer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_titleBar = new FrameTitle(this);
    layout->addWidget(m_titleBar);
    layout->addStretch(1);
    connect(m_titleBar->closeButton(), &QPushButton::clicked, this, &DualpanePlayBackPlayer::onCloseClicked);
}

DualpanePlayBackPlayer::~DualpanePlayBackPlayer() = default;

void DualpanePlayBackPlayer::onCloseClicked()
{
    if (!SafetyLock::canBeOperated(true))
        return;
    close();
    emit sigWindowState(2, m_lessonId);
}

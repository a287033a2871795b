#include "wholebodyscreenplaybackwidget.h"

#include "noninteractivemanager.h"

WholeBodyScreenPlaybackWidget::WholeBodyScreenPlaybackWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WholeBodyScreenPlaybackWidget"));
    // A window of its own over the main window, as the three-split one.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
}

WholeBodyScreenPlaybackWidget::~WholeBodyScreenPlaybackWidget() = default;

void WholeBodyScreenPlaybackWidget::addMark(const QString &text, int x, int markType, const QString &note)
{
    Q_UNUSED(text)
    Q_UNUSED(x)
    Q_UNUSED(markType)
    Q_UNUSED(note)
}

void WholeBodyScreenPlaybackWidget::onLoadingVideoFinish(qint64 total)
{
    NoninteractiveManager *host = NoninteractiveManager::getInstance();
    if (total <= 0 && !m_lengthKnown) {
        host->videoCannotPlay(this);
        return;
    }
    m_lengthKnown = true;
    m_totalTime = total;
    host->hideProgressDlg();
    show();
}

void WholeBodyScreenPlaybackWidget::onCurrentTime(qint64 currentTime)
{
    m_currentTime = currentTime;
}

void WholeBodyScreenPlaybackWidget::onPositionChanged(float position)
{
    m_position = position;
}

void WholeBodyScreenPlaybackWidget::setEventMap()
{
    for (const char *name : {"titleBar", "toolBar", "videoLayout"}) {
        if (QWidget *widget = findChild<QWidget *>(QLatin1String(name)))
            widget->setAttribute(Qt::WA_Mapped);
    }
    update();
    emit sigEventMapped();
}

/*
 * The whole-body replay window. Unlike the three-split one it is shown by an explicit call, not by
 * the video's arrival; the first positive length afterwards only emits videoLoaded(). Closing is
 * left to the receiver of closeRequested(), because neither the button nor a close event hides the
 * window. The remaining calls are recorded or keep their value in a member.
 */
#include "atrion/wholebodyscreenplaybackwidget.h"

#include "classroomscreen.h"
#include "standinparts.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace atrion {

WholeBodyScreenPlaybackWidget::WholeBodyScreenPlaybackWidget(QWidget *parent) : QWidget(parent)
{
    StandInParts::makeWindow(this, QStringLiteral("WholeBodyScreenPlaybackWidget"), QStringLiteral("全身屏回放"));
    record(QStringLiteral("WholeBodyScreenPlaybackWidget"));
    m_video = StandInParts::videoArea(this, QStringLiteral("widgetCamera"));
    m_closeButton = StandInParts::closeButton(this);
    // A click is forwarded as a signal only; the window stays until the receiver hides it.
    connect(m_closeButton, &QPushButton::clicked, this, &WholeBodyScreenPlaybackWidget::closeRequested);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    layout->addWidget(m_video, 1);
}

WholeBodyScreenPlaybackWidget::~WholeBodyScreenPlaybackWidget() = default;

void WholeBodyScreenPlaybackWidget::showWholeBodyScreenPlaybackWidget()
{
    record(QStringLiteral("showWholeBodyScreenPlaybackWidget"));
    // Forgets the last lesson's length, so that the next positive one emits videoLoaded() again.
    // Without this a second lesson would load without the signal.
    m_lengthMs = 0;
    setGeometry(ClassroomScreen::geometry());
    show();
    raise();
    activateWindow();
}

void WholeBodyScreenPlaybackWidget::setLessonName(const QString &name)
{
    record(QStringLiteral("setLessonName %1").arg(name));
    setWindowTitle(name);
}

void WholeBodyScreenPlaybackWidget::setPlaybackMarked(bool marked)
{
    record(QStringLiteral("setPlaybackMarked %1").arg(marked));
    m_marked = marked;
}

void WholeBodyScreenPlaybackWidget::hideWidgets()
{
    record(QStringLiteral("hideWidgets"));
}

void WholeBodyScreenPlaybackWidget::addMark(const QString &text, int position, int markType)
{
    record(QStringLiteral("addMark %1 %2 %3").arg(text).arg(position).arg(markType));
    // Only text and position are kept: "a" at 12 becomes "a@12", while the type appears in the
    // record alone.
    m_marks.append(QStringLiteral("%1@%2").arg(text).arg(position));
}

void WholeBodyScreenPlaybackWidget::onLoadingVideoFinish(qint64 lengthMs)
{
    record(QStringLiteral("onLoadingVideoFinish %1").arg(lengthMs));
    // Compared before the new length is stored. After a showing, 60000 emits videoLoaded() and a
    // following 61000 does not.
    const bool first = m_lengthMs <= 0 && lengthMs > 0;
    m_lengthMs = lengthMs;
    if (first)
        emit videoLoaded();
}

// The ticks of a playing video are kept, not recorded: there are many.
void WholeBodyScreenPlaybackWidget::onCurrentTime(qint64 timeMs)
{
    m_timeMs = timeMs;
}

void WholeBodyScreenPlaybackWidget::onPositionChanged(float position)
{
    m_position = position;
}

void WholeBodyScreenPlaybackWidget::onVlcSeiData(const QString &text)
{
    record(QStringLiteral("onVlcSeiData %1").arg(text));
}

void WholeBodyScreenPlaybackWidget::closeEvent(QCloseEvent *event)
{
    // The window refuses to close by itself and asks only while it is visible.
    event->ignore();
    if (isVisible())
        emit closeRequested();
}

} // namespace atrion

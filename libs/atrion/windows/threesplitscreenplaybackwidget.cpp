/*
 * A replay window that stays hidden until its video reports a length. The first positive length
 * places it over the classroom's screen, shows it and emits videoLoaded(); hiding it resets the
 * length, so the next lesson goes through the same steps. Neither the close button nor a close
 * event hides it: both only emit closeRequested(), and the receiver has to act. Most other calls
 * are written down through record(), and some also keep their value in a member.
 */
#include "atrion/threesplitscreenplaybackwidget.h"

#include "classroomscreen.h"
#include "standinparts.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace atrion {

ThreeSplitScreenPlaybackWidget::ThreeSplitScreenPlaybackWidget(QWidget *parent, const QString &chatUrl)
    : QWidget(parent), m_chatUrl(chatUrl)
{
    StandInParts::makeWindow(this, QStringLiteral("ThreeSplitScreenPlaybackWidget"), QStringLiteral("三分屏回放"));
    record(QStringLiteral("ThreeSplitScreenPlaybackWidget %1").arg(chatUrl));
    m_video = StandInParts::videoArea(this, QStringLiteral("widgetVideo"));
    m_closeButton = StandInParts::closeButton(this);
    // Signal to signal: a click changes nothing in the window itself and only passes the request
    // on.
    connect(m_closeButton, &QPushButton::clicked, this, &ThreeSplitScreenPlaybackWidget::closeRequested);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    // With stretch 1 against the button's 0, the video area takes the spare height when the window
    // grows.
    layout->addWidget(m_video, 1);
}

ThreeSplitScreenPlaybackWidget::~ThreeSplitScreenPlaybackWidget() = default;

// Keeps the address for later and records it; nothing is loaded at this point.
void ThreeSplitScreenPlaybackWidget::loadChatUrl(const QString &url)
{
    record(QStringLiteral("loadChatUrl %1").arg(url));
    m_chatUrl = url;
}

void ThreeSplitScreenPlaybackWidget::setLessonName(const QString &name)
{
    record(QStringLiteral("setLessonName %1").arg(name));
    setWindowTitle(name);
}

void ThreeSplitScreenPlaybackWidget::setPlaybackMarked(bool marked)
{
    record(QStringLiteral("setPlaybackMarked %1").arg(marked));
    m_marked = marked;
}

void ThreeSplitScreenPlaybackWidget::setFirtShow(bool first)
{
    record(QStringLiteral("setFirtShow %1").arg(first));
}

void ThreeSplitScreenPlaybackWidget::hideWidgets()
{
    record(QStringLiteral("hideWidgets"));
}

void ThreeSplitScreenPlaybackWidget::playbackClose(int lessonId)
{
    record(QStringLiteral("playbackClose %1").arg(lessonId));
}

// Keeps the mark as text and position only; markType goes no further than the record. For example,
// text "a", position 12 and type 1 are recorded as "addMark a 12 1" and kept as "a@12".
void ThreeSplitScreenPlaybackWidget::addMark(const QString &text, int position, int markType)
{
    record(QStringLiteral("addMark %1 %2 %3").arg(text).arg(position).arg(markType));
    m_marks.append(QStringLiteral("%1@%2").arg(text).arg(position));
}

// Records the call with both lists joined by commas. The lists come by non-const reference but are
// left unchanged, so the caller gets no answer back through them.
void ThreeSplitScreenPlaybackWidget::showChoiceDialog(QStringList &options, QStringList &correct, ChoiceMode mode)
{
    record(QStringLiteral("showChoiceDialog %1 %2 %3")
               .arg(options.join(QLatin1Char(',')), correct.join(QLatin1Char(',')))
               .arg(int(mode)));
}

void ThreeSplitScreenPlaybackWidget::showChoiceDialogPlus(QStringList &options, QStringList &correct)
{
    record(QStringLiteral("showChoiceDialogPlus %1 %2").arg(options.join(QLatin1Char(',')), correct.join(QLatin1Char(','))));
}

void ThreeSplitScreenPlaybackWidget::showJudgeDialog(QStringList &correct)
{
    record(QStringLiteral("showJudgeDialog %1").arg(correct.join(QLatin1Char(','))));
}

void ThreeSplitScreenPlaybackWidget::setPlayStatus()
{
    record(QStringLiteral("setPlayStatus"));
}

void ThreeSplitScreenPlaybackWidget::initPalyRate()
{
    record(QStringLiteral("initPalyRate"));
}

void ThreeSplitScreenPlaybackWidget::onLoadingVideoFinish(qint64 lengthMs)
{
    record(QStringLiteral("onLoadingVideoFinish %1").arg(lengthMs));
    // Must be worked out before m_lengthMs is overwritten. Lengths of 0, 60000 and 61000 in turn
    // give false, true, false, so a corrected length does not show the window again. A later 0
    // stores 0, and the next positive length then counts as first once more.
    const bool first = m_lengthMs <= 0 && lengthMs > 0;
    m_lengthMs = lengthMs;
    if (!first)
        return;
    // The video has opened: the window shows in place of the loading animation.
    setGeometry(ClassroomScreen::geometry());
    // The geometry is already set, so the window appears at its final place and size; raise() and
    // activateWindow() then bring it to the front. videoLoaded() comes last, so its receivers find
    // the window visible.
    show();
    raise();
    activateWindow();
    emit videoLoaded();
}

// The ticks of a playing video are kept, not recorded: there are many.
void ThreeSplitScreenPlaybackWidget::onCurrentTime(qint64 timeMs)
{
    m_timeMs = timeMs;
}

// Kept without a record, like the time ticks.
void ThreeSplitScreenPlaybackWidget::onPositionChanged(float position)
{
    m_position = position;
}

void ThreeSplitScreenPlaybackWidget::onVlcSeiData(const QString &text)
{
    record(QStringLiteral("onVlcSeiData %1").arg(text));
}

void ThreeSplitScreenPlaybackWidget::hideEvent(QHideEvent *event)
{
    // Shown again for the next lesson once its video has loaded.
    m_lengthMs = 0;
    QWidget::hideEvent(event);
}

void ThreeSplitScreenPlaybackWidget::closeEvent(QCloseEvent *event)
{
    // Refusing the event keeps Qt from hiding the window by itself. The request goes out only
    // while the window is visible, so closing a hidden one has no effect.
    event->ignore();
    if (isVisible())
        emit closeRequested();
}

} // namespace atrion

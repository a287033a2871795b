/*
 * Runs one praise showing on two clocks, the animation's and a countdown held in a dynamic
 * property. Showing starts the object timer, sets the count, restarts a stopped animation and
 * plays the sound; timer events lower the count and finally hide the dialog. Hiding stops the
 * animation, which is what lets the next showing restart it.
 */
#include "praisedialog.h"

#include "classroomscreen.h"
#include "popuptiming.h"
#include "soundplayer.h"

#include <QMovie>
#include <QTimerEvent>

#include <utility>

namespace {

const char kCount[] = "count";

} // namespace

PraiseDialog::PraiseDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(ClassroomScreen::geometry().size());
    // Polished while hidden, the label would decode its picture now.
    m_pictureStyle = label->styleSheet();
    label->setStyleSheet(QString());
    startMovie();
}

PraiseDialog::~PraiseDialog() = default;

// The dialog is the movie's parent because the label does not take ownership of a movie set on it.
void PraiseDialog::startMovie()
{
    m_movie = new QMovie(QStringLiteral(":/vureZiruroDedozoz/Resources/images/praise.gif"), QByteArray(), this);
    label->setMovie(m_movie);
    m_movie->start();
}

void PraiseDialog::showEvent(QShowEvent *event)
{
    // Replaces a timer left running by a showing that Escape cut short.
    PopupTiming::startObjectTimer(this, PopupTiming::Interval::CountdownStep);
    setProperty(kCount, kCountdownTicks);
    // Still running from the constructor at the first showing; stopped by hideEvent before later
    // ones.
    if (m_movie->state() != QMovie::Running)
        m_movie->start();
    playSound();
    // The exchange empties the member, so later showings skip setting the style sheet again.
    if (!m_pictureStyle.isEmpty())
        label->setStyleSheet(std::exchange(m_pictureStyle, QString()));
    QDialog::showEvent(event);
}

void PraiseDialog::playSound()
{
    SoundPlayer::instance()->play(QLatin1String(kSound));
}

void PraiseDialog::timerEvent(QTimerEvent *event)
{
    if (!PopupTiming::isObjectTimer(this, event)) {
        QDialog::timerEvent(event);
        return;
    }
    // From 5, five ticks bring the count to 0 and the next one hides.
    const int count = property(kCount).toInt();
    if (count > 0) {
        setProperty(kCount, count - 1);
        return;
    }
    PopupTiming::killObjectTimer(this);
    hide();
}

void PraiseDialog::hideEvent(QHideEvent *event)
{
    // The next showing plays the animation from its first frame.
    m_movie->stop();
    QDialog::hideEvent(event);
}

#include "resultpopup.h"

#include "popuptiming.h"
#include "popupwindow.h"
#include "soundplayer.h"

#include <QDialog>
#include <QPushButton>
#include <QTimerEvent>
#include <QVariant>

namespace {

const char kTimerId[] = "timerId";
const char kCount[] = "count";

// Each timer is killed once: the property goes with it.
void killCountdown(QDialog *dialog)
{
    const QVariant id = dialog->property(kTimerId);
    if (!id.isValid())
        return;
    dialog->killTimer(id.toInt());
    dialog->setProperty(kTimerId, QVariant());
}

} // namespace

namespace ResultPopup {

void setUp(QDialog *dialog)
{
    PopupWindow::makeFloating(dialog);
    PopupWindow::coverScreen(dialog);
}

void start(QDialog *dialog, QPushButton *closeButton, const QString &sound)
{
    killCountdown(dialog);
    const int id = dialog->startTimer(PopupTiming::intervalMs(PopupTiming::Interval::CountdownStep),
                                      Qt::PreciseTimer);
    dialog->setProperty(kTimerId, id);
    dialog->setProperty(kCount, kCountdownSeconds);
    closeButton->setText(closeText(kCountdownSeconds));
    SoundPlayer::instance()->play(sound);
}

bool tick(QDialog *dialog, QPushButton *closeButton, QTimerEvent *event)
{
    const QVariant id = dialog->property(kTimerId);
    if (!id.isValid() || event->timerId() != id.toInt())
        return false;
    const int count = dialog->property(kCount).toInt();
    if (count > 0) {
        closeButton->setText(closeText(count));
        dialog->setProperty(kCount, count - 1);
    } else {
        killCountdown(dialog);
        dialog->hide();
    }
    return true;
}

void close(QDialog *dialog)
{
    killCountdown(dialog);
    dialog->hide();
}

QString closeText(int seconds)
{
    return QStringLiteral("%1(%2s)").arg(QStringLiteral("关闭")).arg(seconds);
}

} // namespace ResultPopup

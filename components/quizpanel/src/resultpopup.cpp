/*
 * Runs the shared life of a countdown pop-up on a dialog that the caller owns. setUp() prepares
 * the window once. Each start() arms the timer and stores the count on the dialog itself, tick()
 * consumes that count, and either its end or close() stops the timer and hides the dialog.
 */
#include "resultpopup.h"

#include "popuptiming.h"
#include "popupwindow.h"
#include "soundplayer.h"

#include <QDialog>
#include <QPushButton>
#include <QVariant>

namespace {

const char kCount[] = "count";

} // namespace

namespace ResultPopup {

void setUp(QDialog *dialog)
{
    PopupWindow::makeFloating(dialog);
    PopupWindow::coverScreen(dialog);
}

void start(QDialog *dialog, QPushButton *closeButton, const QString &sound)
{
    PopupTiming::startObjectTimer(dialog, PopupTiming::Interval::CountdownStep);
    dialog->setProperty(kCount, kCountdownSeconds);
    closeButton->setText(closeText(kCountdownSeconds));
    SoundPlayer::instance()->play(sound);
}

bool tick(QDialog *dialog, QPushButton *closeButton, QTimerEvent *event)
{
    if (!PopupTiming::isObjectTimer(dialog, event))
        return false;
    const int count = dialog->property(kCount).toInt();
    if (count > 0) {
        // The text shows the count before it is lowered: 5 is written and 4 stored, down to 1
        // written and 0 stored, and the tick that finds 0 hides the dialog.
        closeButton->setText(closeText(count));
        dialog->setProperty(kCount, count - 1);
    } else {
        PopupTiming::killObjectTimer(dialog);
        dialog->hide();
    }
    return true;
}

void close(QDialog *dialog)
{
    PopupTiming::killObjectTimer(dialog);
    dialog->hide();
}

QString closeText(int seconds)
{
    return QStringLiteral("%1(%2s)").arg(QStringLiteral("关闭")).arg(seconds);
}

} // namespace ResultPopup

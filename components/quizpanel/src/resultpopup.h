#pragma once

// The shape the three answer result pop-ups share: a darkened dialog over the
// whole screen of the main window whose close button counts down from five
// seconds, and a sound at every showing. The dialog keeps the id of its
// one-second timer in the dynamic property "timerId" and the seconds left in
// "count"; the button reads "关闭(5s)" for the first two ticks, so the dialog
// hides at the sixth tick.

#include <QString>

class QDialog;
class QPushButton;
class QTimerEvent;

namespace ResultPopup {

constexpr int kCountdownSeconds = 5;

// Construction: frameless, translucent, as large as the screen and over it.
void setUp(QDialog *dialog);
// Every showing: a fresh countdown, the button text and the sound.
void start(QDialog *dialog, QPushButton *closeButton, const QString &sound);
// One countdown tick; false for another timer's event.
bool tick(QDialog *dialog, QPushButton *closeButton, QTimerEvent *event);
// The close button: the countdown ends and the dialog hides.
void close(QDialog *dialog);

QString closeText(int seconds);

} // namespace ResultPopup

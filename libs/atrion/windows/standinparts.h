#pragma once
// What the frame's window forms build alike: the native areas the engines and
// the player draw into, and the window's own close button.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace atrion {
namespace StandInParts {

// A dark area with a native window of its own (what an engine or the player
// draws into), under the object name given.
QWidget *videoArea(QWidget *parent, const QString &objectName);
// The close button ("pushButtonClose").
QPushButton *closeButton(QWidget *parent);
// A window of its own over the main window, named for the test hook and the style sheet.
void makeWindow(QWidget *window, const QString &objectName, const QString &title);

} // namespace StandInParts
} // namespace atrion

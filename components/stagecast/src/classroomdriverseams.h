#pragma once

// What the kit's classroom windows and bars ask of the program reaches the
// driver here: the kit names no driver, so this program connects each window
// it builds as it is built.

class QObject;
class ThreeSplitClassroom;
class ThreeSplitScreenTitleWidget;

namespace ClassroomDriverSeams {

// The screenshot button's receiver: the driver takes the picture.
QObject *screenShotReceiver();

// Leaving closes the three-split class and shows the main window; settings
// open the driver's dialog; refresh reloads the driver's three-split window.
void connectThreeSplit(ThreeSplitClassroom *window);

// A title bar of a window outside the kit: its settings button opens the
// driver's dialog.
void connectTitleBar(ThreeSplitScreenTitleWidget *bar);

} // namespace ClassroomDriverSeams

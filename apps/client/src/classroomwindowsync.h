#pragma once

// When the main window's state changes (minimised, restored, maximised), the
// classroom or playback window in front of it must take mouse and key events
// again on its title bar and toolbar: the first visible one, in the order the
// application lists its widgets, is told so.

class QWidget;

class ClassroomWindowSync
{
public:
    // Calls setEventMap on the first visible whole-body live, whole-body
    // playback, three-split live or three-split playback window (tested in
    // that order for each widget) and returns it; null when none is visible.
    static QWidget *forwardWindowStateChange();
};

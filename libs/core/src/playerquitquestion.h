#pragma once

#include <QString>

// The question LOGIN.forceQuitPlayer asks over the main window. On OK it
// closes the open second-screen windows through their own close buttons,
// leaves a visible three-split class and hides a visible three-split
// playback; the whole-body windows are not looked at.
class PlayerQuitQuestion
{
public:
    // True when the student confirmed (and the windows were closed).
    static bool ask(const QString &question, const QString &confirmText, const QString &cancelText);

    // Clicks the close button of each visible second-screen window, so it
    // closes through its own close road (control lock included).
    static void closeSecondScreenPlayers();
};

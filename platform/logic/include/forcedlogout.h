#pragma once

#include "logic_export.h"

#include <QString>

#include <functional>

// The forced log-out (the account was signed in on another device), one at a
// time for the whole client: every road that runs one (the login commands'
// Login, the live class's LoginManager) goes through run, so a second request
// while one is under way, from either road, shows no second notice and signs
// out nothing. GUI thread only.
class LOGIC_EXPORT ForcedLogout
{
public:
    // Tells the student (message as plain text, or the standard text when
    // empty) in a box over the main window, then closeWindows, then signOut.
    // False when another forced log-out was under way: nothing was done.
    static bool run(const QString &message, const std::function<void()> &closeWindows,
                    const std::function<void()> &signOut);
    // True from the notice until signOut returned.
    static bool isUnderWay();

    static const char kStandardText[];  // "该账号在其他设备登录，您已被迫下线!"
    static const char kTitle[];         // "提示"

    ForcedLogout() = delete;
};

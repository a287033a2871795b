#pragma once

#include <QString>

// One student video cell of the interactive game.
struct GameLinkUser
{
    QString rtcUserId;
    int videoPosition = 0;  // 0 to 8
    QString userName;
    QString userPortrait;   // head-photo address
};

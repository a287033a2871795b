#pragma once

#include "enterlivespread.h"

// What the three-split road writes before it checks the reply: the game
// page's room data, the game settings and the game-link users. The rest of an
// accepted reply is Confhub's one spread (EnterLiveSpread).
void spreadEnterLiveGameData(EnterLiveReply &reply);

// The client's spread of an accepted reply: the signed-in user takes the
// student's fields, the three-split road the class's IM identity.
void spreadEnterLiveRoomData(EnterLiveReply &reply, LiveRoad road);

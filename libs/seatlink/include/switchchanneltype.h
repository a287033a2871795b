#pragma once
// Kept by the engine object for its callers only: whether a move to another room
// waits until the student's change from broadcaster to audience completes.

enum SwitchChannelType {
    SwitchChannelDeferred = 0,
    SwitchChannelNone = 1,
};

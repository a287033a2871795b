#pragma once

// The courseware area's background by the state of the room.
enum RoomStatus : int {
    RoomStatusBeforeClass = 0,
    RoomStatusInClass = 1,
    RoomStatusClassOver = 2,
};

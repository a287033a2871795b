#pragma once

// The class's status as the classroom's controllers keep it: 0 class not
// begun, 1 lecture under way, 2 class over.
enum ClassStatus : int {
    ClassStatusNotBegun = 0,
    ClassStatusLecture = 1,
    ClassStatusOver = 2,
};

#pragma once

// Whose name a link-mic label shows; it chooses the colour of the name plate.
enum PeopleType : int {
    PeopleTypeSelf = 0,  // the signed-in student himself
    PeopleTypeOther = 1, // another user
};

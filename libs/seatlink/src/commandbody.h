#pragma once
// What the student's side takes from one received command text. Every field
// starts at its default (empty text, 0, false) and stays there when the text does
// not carry it, or carries it with another JSON type.

#include <string>
#include <string_view>

struct CommandBody {
    std::string type;
    int videoType = 0;
    std::string wholeBodySize;
    int timeout = 0;
    // "data" -> "interactionId": a text, or a signed 64-bit number as its decimal text.
    std::string interactionId;
    // From "data" -> "selectedUser", else from "data" -> "userprofile".
    std::string avatar;
    std::string unifiedId;
    // A text, or (from "selectedUser") an unsigned 64-bit number as its decimal text.
    std::string tmId;
    std::string name;
    // From "selectedUser" only.
    std::string trtcId;
    // "data" -> "camera" is 0, read only beside "selectedUser".
    bool muteVideo = false;
};

// Fills body from text. False when the text is no JSON (nothing filled); a JSON
// text that is no object fills nothing and answers true. Any text is safe: the
// parse does not recurse, so deep nesting cannot exhaust the stack.
bool readCommandBody(std::string_view text, CommandBody &body);

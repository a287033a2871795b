#pragma once
// What the student's side takes from one received command text. Every field
// starts at its default (empty text, 0, false) and stays there when the text does
// not carry it, or carries it with another JSON type.

#include <memory>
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

// The same fields for the dispatch, read in one pass: each text is a view into the
// reader's own copy of the command (or into the reader, for a number read as text),
// followed by a zero byte, so data() is the C string the callbacks take. The views
// stay valid while the reader lives and reads nothing else.
struct CommandFields {
    std::string_view type{""};
    int videoType = 0;
    std::string_view wholeBodySize{""};
    int timeout = 0;
    std::string_view interactionId{""};
    std::string_view avatar{""};
    std::string_view unifiedId{""};
    std::string_view tmId{""};
    std::string_view name{""};
    std::string_view trtcId{""};
    bool muteVideo = false;
};

class CommandReader
{
public:
    CommandReader() = default;
    CommandReader(const CommandReader &) = delete;
    CommandReader &operator=(const CommandReader &) = delete;

    // As readCommandBody: false when the text is no JSON (every field then at its default).
    bool read(std::string_view text);
    const CommandFields &fields() const { return m_fields; }

    // Room for a signed or unsigned 64-bit number's decimal text and its zero byte.
    static constexpr size_t kNumberBytes = 24;

private:
    // A command's usual size is read in place here, a larger one in m_heap.
    static constexpr size_t kInlineTextBytes = 2048;

    char *copy(std::string_view text);

    CommandFields m_fields;
    char m_interactionId[kNumberBytes] = {};
    char m_tmId[kNumberBytes] = {};
    char m_inline[kInlineTextBytes];
    std::unique_ptr<char[]> m_heap;
};

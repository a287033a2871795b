#include "commandbody.h"

// The reader's scans of whitespace and of string runs take 16 bytes at a time; only
// this file reads with them, on copies padded for it (TextCopy).
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Read as the text streams by: no document is built, and a command's parse takes
// nothing from the heap. The reader works in place on a copy of the text (in the
// CommandReader, on the caller's stack for a command's usual size): each string is
// unescaped where it lies and ended with a zero byte there, and a field is a view of
// it, so its characters are copied once, when the event takes them. A command nests
// a few levels: the recursive parse reads it fast and gives up past this depth, and
// such a text is read again by the iterative parse, which costs heap, not stack.
constexpr int kRecursiveDepthLimit = 32;
constexpr size_t kParseBufferBytes = 1024;

using Pool = rapidjson::MemoryPoolAllocator<>;
using Reader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, Pool>;

// Where a value sits: the containers the reader looks into, and any other.
enum class Scope { Other, Root, Data, Selected, Profile };

enum MemberIndex {
    RootType,
    RootWholeBodySize,
    RootVideoType,
    RootData,
    DataTimeout,
    DataInteractionId,
    DataSelectedUser,
    DataUserProfile,
    DataCamera,
    SelectedAvatar,
    SelectedUnifiedId,
    SelectedTmId,
    SelectedTrtcId,
    SelectedName,
    ProfileAvatar,
    ProfileUnifiedId,
    ProfileTmId,
    ProfileName,
    MemberCount,
    NoMember = MemberCount,
};

// A member of one of those containers. A name carries a value only the first time
// it appears, whatever that first value is.
struct Member {
    Scope scope;
    const char *name;
    size_t length;
};

#define MEMBER(scope, name) {Scope::scope, name, sizeof(name) - 1}
const Member kMembers[MemberCount] = {
    MEMBER(Root, "type"),           MEMBER(Root, "wholeBodySize"),  MEMBER(Root, "videoType"),
    MEMBER(Root, "data"),           MEMBER(Data, "timeout"),        MEMBER(Data, "interactionId"),
    MEMBER(Data, "selectedUser"),   MEMBER(Data, "userprofile"),    MEMBER(Data, "camera"),
    MEMBER(Selected, "avatar"),     MEMBER(Selected, "unifiedId"),  MEMBER(Selected, "tm_id"),
    MEMBER(Selected, "trtc_id"),    MEMBER(Selected, "name"),       MEMBER(Profile, "avatar"),
    MEMBER(Profile, "unifiedId"),   MEMBER(Profile, "tm_id"),       MEMBER(Profile, "name"),
};
#undef MEMBER

// The person a command names, as either container gives it.
struct Person {
    std::string_view avatar{""};
    std::string_view unifiedId{""};
    std::string_view tmId{""};
    std::string_view name{""};
    std::string_view trtcId{""};
};

// Where a number read as text is written: its decimal digits and a zero byte.
struct NumberText {
    char *data;
    size_t size;
};

template <typename Integer>
std::string_view writeNumber(NumberText to, Integer value)
{
    const std::to_chars_result written = std::to_chars(to.data, to.data + to.size - 1, value);
    *written.ptr = '\0';
    return std::string_view(to.data, size_t(written.ptr - to.data));
}

class BodyHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, BodyHandler>
{
public:
    // depthLimit: containers deeper than this end the parse (0: no limit).
    BodyHandler(CommandFields &body, NumberText interactionId, NumberText tmId, int depthLimit)
        : m_body(body), m_interactionIdText(interactionId), m_tmIdText(tmId), m_depthLimit(depthLimit)
    {
    }

    bool tooDeep() const { return m_tooDeep; }

    // "selectedUser" when it is an object, else "userprofile"; the camera only beside
    // the former.
    void finish()
    {
        if (m_selectedIsObject) {
            takePerson(m_selected, true);
            if (m_cameraSet)
                m_body.muteVideo = m_camera == 0;
        } else if (m_profileIsObject) {
            takePerson(m_profile, false);
        }
    }

    bool Key(const char *name, rapidjson::SizeType length, bool)
    {
        m_member = NoMember;
        const Scope scope = current();
        if (scope == Scope::Other)
            return true;
        for (int i = 0; i < MemberCount; ++i) {
            const Member &member = kMembers[i];
            if (member.scope != scope || member.length != length || std::memcmp(member.name, name, length) != 0)
                continue;
            // A repeated name is not read again.
            if (!m_seen[i]) {
                m_seen[i] = true;
                m_member = MemberIndex(i);
            }
            break;
        }
        return true;
    }

    bool StartObject()
    {
        Scope scope = Scope::Other;
        if (m_depth == 0) {
            scope = Scope::Root;
        } else if (m_member == RootData) {
            scope = Scope::Data;
        } else if (m_member == DataSelectedUser) {
            scope = Scope::Selected;
            m_selectedIsObject = true;
        } else if (m_member == DataUserProfile) {
            scope = Scope::Profile;
            m_profileIsObject = true;
        }
        return open(scope);
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Scope::Other); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool String(const char *text, rapidjson::SizeType length, bool)
    {
        // In place: the text is unescaped where it lies and a zero byte follows it.
        if (std::string_view *field = stringField())
            *field = std::string_view(text, length);
        m_member = NoMember;
        return true;
    }
    bool Int(int value) { return integer(value, uint64_t(value), value >= 0); }
    bool Uint(unsigned value) { return integer(value, value, true); }
    bool Int64(int64_t value) { return integer(value, uint64_t(value), value >= 0); }
    bool Uint64(uint64_t value) { return integer(int64_t(value), value, true); }
    // Fractions, booleans and nulls carry none of the fields.
    bool Default()
    {
        m_member = NoMember;
        return true;
    }

private:
    static constexpr int kTracked = 3; // the root, "data" and the person in it

    Scope current() const { return m_depth >= 1 && m_depth <= kTracked ? m_scopes[m_depth - 1] : Scope::Other; }

    bool open(Scope scope)
    {
        if (m_depthLimit != 0 && m_depth >= m_depthLimit) {
            m_tooDeep = true;
            return false;
        }
        ++m_depth;
        if (m_depth <= kTracked)
            m_scopes[m_depth - 1] = scope;
        m_member = NoMember;
        return true;
    }
    bool close()
    {
        --m_depth;
        m_member = NoMember;
        return true;
    }

    std::string_view *stringField()
    {
        switch (m_member) {
        case RootType:
            return &m_body.type;
        case RootWholeBodySize:
            return &m_body.wholeBodySize;
        case DataInteractionId:
            return &m_body.interactionId;
        case SelectedAvatar:
            return &m_selected.avatar;
        case SelectedUnifiedId:
            return &m_selected.unifiedId;
        case SelectedTmId:
            return &m_selected.tmId;
        case SelectedTrtcId:
            return &m_selected.trtcId;
        case SelectedName:
            return &m_selected.name;
        case ProfileAvatar:
            return &m_profile.avatar;
        case ProfileUnifiedId:
            return &m_profile.unifiedId;
        case ProfileTmId:
            return &m_profile.tmId;
        case ProfileName:
            return &m_profile.name;
        default:
            return nullptr;
        }
    }

    // An integer in its signed and unsigned readings; nonNegative when the unsigned
    // one holds it.
    bool integer(int64_t asSigned, uint64_t asUnsigned, bool nonNegative)
    {
        const bool fitsInt = nonNegative ? asUnsigned <= uint64_t(INT_MAX) : asSigned >= INT_MIN;
        const bool fitsInt64 = !nonNegative || asUnsigned <= uint64_t(INT64_MAX);
        switch (m_member) {
        case RootVideoType:
            if (fitsInt)
                m_body.videoType = int(asSigned);
            break;
        case DataTimeout:
            if (fitsInt)
                m_body.timeout = int(asSigned);
            break;
        case DataCamera:
            if (fitsInt) {
                m_camera = int(asSigned);
                m_cameraSet = true;
            }
            break;
        case DataInteractionId:
            if (fitsInt64)
                m_body.interactionId = nonNegative ? writeNumber(m_interactionIdText, asUnsigned)
                                                   : writeNumber(m_interactionIdText, asSigned);
            break;
        case SelectedTmId:
            if (nonNegative)
                m_selected.tmId = writeNumber(m_tmIdText, asUnsigned);
            break;
        default:
            break;
        }
        m_member = NoMember;
        return true;
    }

    void takePerson(const Person &person, bool withTrtcId)
    {
        m_body.avatar = person.avatar;
        m_body.unifiedId = person.unifiedId;
        m_body.tmId = person.tmId;
        m_body.name = person.name;
        if (withTrtcId)
            m_body.trtcId = person.trtcId;
    }

    CommandFields &m_body;
    const NumberText m_interactionIdText;
    const NumberText m_tmIdText;
    const int m_depthLimit;
    bool m_tooDeep = false;
    int m_depth = 0;
    Scope m_scopes[kTracked] = {};
    MemberIndex m_member = NoMember;
    bool m_seen[MemberCount] = {};
    Person m_selected;
    Person m_profile;
    bool m_selectedIsObject = false;
    bool m_profileIsObject = false;
    int m_camera = 0;
    bool m_cameraSet = false;
};

// The reader's vector scans read whole 16-byte blocks, the last one past the zero
// byte that ends the text: the copy is followed by that many zero bytes of its own.
constexpr size_t kScanPadding = 16;

// One parse of the zero-terminated copy into fields; tooDeep when the depth limit ended it.
template <unsigned Flags>
bool parse(char *text, int depthLimit, CommandFields &fields, NumberText interactionId, NumberText tmId,
           bool &tooDeep)
{
    BodyHandler handler(fields, interactionId, tmId, depthLimit);
    char buffer[kParseBufferBytes];
    Pool allocator(buffer, sizeof buffer);
    Reader reader(&allocator);
    rapidjson::InsituStringStream stream(text);
    const bool parsed = !reader.Parse<Flags | rapidjson::kParseInsituFlag>(stream, handler).IsError();
    tooDeep = handler.tooDeep();
    if (parsed)
        handler.finish();
    return parsed;
}

} // namespace

// A zero-terminated copy of the text the reader may change: a zero byte ends the text
// for the in-place reader as the end of the text did for a reader of the bytes.
char *CommandReader::copy(std::string_view text)
{
    const size_t size = text.size() + 1 + kScanPadding;
    char *data = m_inline;
    if (size > kInlineTextBytes) {
        m_heap.reset(new char[size]);
        data = m_heap.get();
    }
    std::memcpy(data, text.data(), text.size());
    std::memset(data + text.size(), 0, 1 + kScanPadding);
    return data;
}

bool CommandReader::read(std::string_view text)
{
    const NumberText interactionId{m_interactionId, sizeof m_interactionId};
    const NumberText tmId{m_tmId, sizeof m_tmId};
    m_fields = CommandFields();
    bool tooDeep = false;
    if (parse<rapidjson::kParseNoFlags>(copy(text), kRecursiveDepthLimit, m_fields, interactionId, tmId, tooDeep))
        return true;
    m_fields = CommandFields();
    if (!tooDeep)
        return false;
    // The first parse changed the copy in place: the second reads a fresh one.
    if (parse<rapidjson::kParseIterativeFlag>(copy(text), 0, m_fields, interactionId, tmId, tooDeep))
        return true;
    m_fields = CommandFields();
    return false;
}

bool readCommandBody(std::string_view text, CommandBody &body)
{
    CommandReader reader;
    if (!reader.read(text))
        return false;
    const CommandFields &f = reader.fields();
    body.type = std::string(f.type);
    body.videoType = f.videoType;
    body.wholeBodySize = std::string(f.wholeBodySize);
    body.timeout = f.timeout;
    body.interactionId = std::string(f.interactionId);
    body.avatar = std::string(f.avatar);
    body.unifiedId = std::string(f.unifiedId);
    body.tmId = std::string(f.tmId);
    body.name = std::string(f.name);
    body.trtcId = std::string(f.trtcId);
    body.muteVideo = f.muteVideo;
    return true;
}

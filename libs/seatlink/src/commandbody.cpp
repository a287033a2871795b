#include "commandbody.h"

// The reader's scans of whitespace and of string runs take 16 bytes at a time; only
// this file reads with them, on copies padded for it (TextCopy).
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Read as the text streams by: no document is built, and a command's parse takes
// nothing from the heap but the texts it keeps. The reader works in place on a copy
// of the text (on the stack for a command's usual size), so a string's characters are
// not gathered a second time before the field takes them. A command nests a few
// levels: the recursive parse reads it fast and gives up past this depth, and such a
// text is read again by the iterative parse, which costs heap, not stack.
constexpr int kRecursiveDepthLimit = 32;
constexpr size_t kParseBufferBytes = 1024;
constexpr size_t kInlineTextBytes = 2048;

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
    std::string avatar;
    std::string unifiedId;
    std::string tmId;
    std::string name;
    std::string trtcId;
};

class BodyHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, BodyHandler>
{
public:
    // depthLimit: containers deeper than this end the parse (0: no limit).
    BodyHandler(CommandBody &body, int depthLimit) : m_body(body), m_depthLimit(depthLimit) {}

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
        if (std::string *field = stringField())
            field->assign(text, length);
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

    std::string *stringField()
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
                m_body.interactionId = nonNegative ? std::to_string(asUnsigned) : std::to_string(asSigned);
            break;
        case SelectedTmId:
            if (nonNegative)
                m_selected.tmId = std::to_string(asUnsigned);
            break;
        default:
            break;
        }
        m_member = NoMember;
        return true;
    }

    void takePerson(Person &person, bool withTrtcId)
    {
        m_body.avatar = std::move(person.avatar);
        m_body.unifiedId = std::move(person.unifiedId);
        m_body.tmId = std::move(person.tmId);
        m_body.name = std::move(person.name);
        if (withTrtcId)
            m_body.trtcId = std::move(person.trtcId);
    }

    CommandBody &m_body;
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

// A zero-terminated copy of the text the reader may change: a zero byte ends the text
// for the in-place reader as the end of the text did for a reader of the bytes. The
// reader's vector scans read whole 16-byte blocks, the last one past the zero: the
// copy is followed by that many zero bytes of its own.
constexpr size_t kScanPadding = 16;

class TextCopy
{
public:
    explicit TextCopy(std::string_view text)
    {
        const size_t size = text.size() + 1 + kScanPadding;
        if (size <= kInlineTextBytes) {
            m_data = m_inline;
        } else {
            m_heap.reset(new char[size]);
            m_data = m_heap.get();
        }
        std::memcpy(m_data, text.data(), text.size());
        std::memset(m_data + text.size(), 0, 1 + kScanPadding);
    }
    TextCopy(const TextCopy &) = delete;
    TextCopy &operator=(const TextCopy &) = delete;
    char *data() { return m_data; }

private:
    char m_inline[kInlineTextBytes];
    std::unique_ptr<char[]> m_heap;
    char *m_data;
};

// One parse of text into body; tooDeep when the depth limit ended it.
template <unsigned Flags>
bool parse(std::string_view text, int depthLimit, CommandBody &body, bool &tooDeep)
{
    BodyHandler handler(body, depthLimit);
    char buffer[kParseBufferBytes];
    Pool allocator(buffer, sizeof buffer);
    Reader reader(&allocator);
    TextCopy copy(text);
    rapidjson::InsituStringStream stream(copy.data());
    const bool parsed = !reader.Parse<Flags | rapidjson::kParseInsituFlag>(stream, handler).IsError();
    tooDeep = handler.tooDeep();
    if (parsed)
        handler.finish();
    return parsed;
}

} // namespace

bool readCommandBody(std::string_view text, CommandBody &body)
{
    CommandBody read;
    bool tooDeep = false;
    if (!parse<rapidjson::kParseNoFlags>(text, kRecursiveDepthLimit, read, tooDeep)) {
        if (!tooDeep)
            return false;
        read = CommandBody();
        if (!parse<rapidjson::kParseIterativeFlag>(text, 0, read, tooDeep))
            return false;
    }
    body = std::move(read);
    return true;
}

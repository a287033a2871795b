/*
 * Builds the student's link-mic commands as JSON text. Each public function picks a type string
 * and a set of member bits, and CommandWriter writes the type, an optional video type and then the
 * profile members whose bits are set. Nothing is sent here; the caller gets the finished text.
 */
#include "signalcommand.h"

#include "signalvocabulary.h"
#include "studentprofile.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace V = SignalVocabulary;

namespace {

// The profile members a command carries, and whether "tuid" goes before them.
enum Member : unsigned {
    UnifiedId = 1u << 0,
    TmId = 1u << 1,
    Avatar = 1u << 2,
    Signal = 1u << 3,
    Name = 1u << 4,
    DeviceType = 1u << 5,
    SubClassId = 1u << 6,
    SubClassName = 1u << 7,
    TrtcId = 1u << 8,
    // Has no row in kProfileMembers, because "tuid" is written beside "userprofile" and not inside
    // it.
    Tuid = 1u << 9,
};

// The sets as numbers: kIdentity is 1 + 2 = 3, kAnnouncement is 255, kFull is 255 + 256 + 512 =
// 1023, and kIdentityWithRoomIds is 3 + 256 + 512 = 771.
constexpr unsigned kIdentity = UnifiedId | TmId;
constexpr unsigned kAnnouncement = kIdentity | Avatar | Signal | Name | DeviceType | SubClassId | SubClassName;
constexpr unsigned kFull = kAnnouncement | TrtcId | Tuid;
constexpr unsigned kIdentityWithRoomIds = kIdentity | TrtcId | Tuid;

// The profile's members in the order they are written; "signal" and "deviceType"
// are fixed.
struct ProfileMember {
    Member bit;
    const char *key;
    QString (*value)(const StudentProfile &);
};

// The order of the rows, not of the bits, decides the order in the text. A new member needs its
// own bit and a row here.
const ProfileMember kProfileMembers[] = {
    {UnifiedId, "unifiedId", [](const StudentProfile &p) { return p.unifiedId; }},
    {TmId, "tm_id", [](const StudentProfile &p) { return p.tmId; }},
    {Avatar, "avatar", [](const StudentProfile &p) { return p.avatar; }},
    {Signal, "signal", [](const StudentProfile &) { return QStringLiteral("5"); }},
    {Name, "name", [](const StudentProfile &p) { return p.name; }},
    {DeviceType, "deviceType", [](const StudentProfile &) { return QStringLiteral("1"); }},
    {SubClassId, "subClassId", [](const StudentProfile &p) { return p.subClassId; }},
    {SubClassName, "subClassName", [](const StudentProfile &p) { return p.subClassName; }},
    {TrtcId, "trtc_id", [](const StudentProfile &p) { return p.trtcId; }},
};

// Removes the two bits in the short form: 1023 becomes 255, which equals kAnnouncement. A set
// without those bits is unchanged.
unsigned withForm(unsigned members, SignalCommand::Form form)
{
    return form == SignalCommand::Form::WithoutImIds ? members & ~(TrtcId | Tuid) : members;
}

// Writes one command and is then used up. The constructor opens the object, videoType may follow,
// and data closes everything, so it must come last.
class CommandWriter
{
public:
    explicit CommandWriter(const char *type)
        : m_writer(m_buffer)
    {
        m_writer.StartObject();
        m_writer.Key("type");
        // The one blank of the format follows the colon of "type".
        rapidjson::StringBuffer value;
        rapidjson::Writer<rapidjson::StringBuffer> valueWriter(value);
        // A separate writer quotes and escapes the type, since RawValue copies its input
        // unchanged. The result begins {"type": "x" with the blank in front of the value.
        valueWriter.String(type);
        const std::string spaced = std::string(" ") + value.GetString();
        m_writer.RawValue(spaced.data(), spaced.size(), rapidjson::kStringType);
    }

    void videoType(int value)
    {
        m_writer.Key("videoType");
        m_writer.Int(value);
    }

    // For kIdentity with ids 7 and 9 the part after the type is
    // "data":{"userprofile":{"unifiedId":"7","tm_id":"9"}}}. A selected member is written even
    // when its value is empty.
    QString data(const StudentProfile &profile, unsigned members)
    {
        m_writer.Key("data");
        m_writer.StartObject();
        if (members & Tuid)
            text("tuid", profile.imUserId);
        m_writer.Key("userprofile");
        m_writer.StartObject();
        for (const ProfileMember &member : kProfileMembers) {
            if (members & member.bit)
                text(member.key, member.value(profile));
        }
        // The three calls close "userprofile", "data" and the whole command, in that order.
        m_writer.EndObject();
        m_writer.EndObject();
        m_writer.EndObject();
        return QString::fromUtf8(m_buffer.GetString(), int(m_buffer.GetSize()));
    }

private:
    void text(const char *key, const QString &value)
    {
        const QByteArray utf8 = value.toUtf8();
        m_writer.Key(key);
        // The length is counted in UTF-8 bytes, not in characters of the QString.
        m_writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
    }

    // Declared before the writer, which is constructed on it.
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

QString command(const char *type, const StudentProfile &profile, unsigned members)
{
    return CommandWriter(type).data(profile, members);
}

} // namespace

// The only command with a video type, so it drives the writer itself instead of going through
// command().
QString SignalCommand::handUp(const StudentProfile &profile, MediaType videoType, Form form)
{
    CommandWriter writer(V::kMicrophoneHandUp);
    writer.videoType(videoType);
    return writer.data(profile, withForm(kFull, form));
}

QString SignalCommand::cancelHandUp(const StudentProfile &profile)
{
    return command(V::kMicrophoneCancelHandUp, profile, kIdentity);
}

QString SignalCommand::acceptInvitation(const StudentProfile &profile, Form form)
{
    return command(V::kMicrophoneAppAgree, profile, withForm(kFull, form));
}

// Same type as acceptInvitation, and the same text as its form without IM ids.
QString SignalCommand::announceOnMicrophone(const StudentProfile &profile)
{
    return command(V::kMicrophoneAppAgree, profile, kAnnouncement);
}

QString SignalCommand::refuseInvitation(const StudentProfile &profile)
{
    return command(V::kMicrophoneAppReject, profile, kIdentity);
}

QString SignalCommand::hangUp(const StudentProfile &profile)
{
    return command(V::kMicrophoneHangUp, profile, kIdentity);
}

QString SignalCommand::hangUpWithRoomIds(const StudentProfile &profile, SpeakMode mode)
{
    const char *type = mode == SpeakModeSingle ? V::kMicrophoneSingleHangUp : V::kMicrophoneHangUp;
    return command(type, profile, kIdentityWithRoomIds);
}

QString SignalCommand::singleHangUp(const StudentProfile &profile)
{
    return command(V::kMicrophoneSingleHangUp, profile, kIdentity);
}

// Outside single mode this sends the end-user type, where hangUpWithRoomIds sends the hang-up
// type. In single mode the text equals that of singleHangUp.
QString SignalCommand::leaveMicrophone(const StudentProfile &profile, SpeakMode mode)
{
    const char *type = mode == SpeakModeSingle ? V::kMicrophoneSingleHangUp : V::kMicrophoneEndUser;
    return command(type, profile, kIdentity);
}

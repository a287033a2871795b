#pragma once
// The signalling commands between teacher and student: the "type" of every command
// text, compared exactly (case-sensitive), and the message ids under which the
// student's own link-mic commands are tracked until their send result. The one
// list: Seatlink's dispatch tables compare these, Confhub's command builder
// writes them.

#include <cstring>

namespace SignalVocabulary {

// Sent by the student.
inline constexpr char kMicrophoneHandUp[] = "MICROPHONE_HANDUP";
inline constexpr char kMicrophoneCancelHandUp[] = "MICROPHONE_CANCEL_HANDUP";
// Accepting an invitation, or announcing to the class that the student went on the microphone.
inline constexpr char kMicrophoneAppAgree[] = "MICROPHONE_APP_AGREE";
inline constexpr char kMicrophoneAppReject[] = "MICROPHONE_APP_REJECT";
inline constexpr char kMicrophoneHangUp[] = "MICROPHONE_HANGUP";
inline constexpr char kMicrophoneSingleHangUp[] = "MICROPHONE_SINGLE_HANGUP";

// Received from the teacher (MICROPHONE_APP_AGREE too: the teacher connected
// another student; MICROPHONE_END_USER is also the student's own announcement).
inline constexpr char kMicrophoneSingleInvite[] = "MICROPHONE_SINGLE_INVATE";
inline constexpr char kMicrophoneSingleAgree[] = "MICROPHONE_SINGLE_AGREE";
inline constexpr char kMicrophoneSingleCancel[] = "MICROPHONE_SINGLE_CANCEL";
inline constexpr char kMicrophoneStart[] = "MICROPHONE_START";
inline constexpr char kMicrophoneAgree[] = "MICROPHONE_AGREE";
inline constexpr char kMicrophoneEnd[] = "MICROPHONE_END";
inline constexpr char kMicrophoneEndUser[] = "MICROPHONE_END_USER";
inline constexpr char kMicrophoneEndAll[] = "MICROPHONE_END_ALL";
inline constexpr char kSettingVideoSwitch[] = "SETTING_VIDEO_SWITCH";
inline constexpr char kSwitchChannel[] = "SWITCH_CHANNEL";
inline constexpr char kProblemStart[] = "PROBLEM_START";
inline constexpr char kProblemEnd[] = "PROBLEM_END";

// The tag of the announcement sent to the IM group; it tracks nothing.
inline constexpr char kUpMicrophoneTag[] = "upMicrophone";

// Message ids of the student's link-mic commands (0: not tracked).
enum MessageId : int {
    NoMessageId = 0,
    HandUpMessageId = 100,
    CancelHandUpMessageId = 101,
    AcceptInvitationMessageId = 102,
    HangUpMessageId = 103,
    RefuseInvitationMessageId = 104,
};

// The id an IM send's tag is tracked under: the command types above, anything else 0.
inline MessageId messageIdOfTag(const char *tag)
{
    if (!tag)
        return NoMessageId;
    struct Entry {
        const char *type;
        MessageId id;
    };
    static const Entry kTable[] = {
        {kMicrophoneHandUp, HandUpMessageId},
        {kMicrophoneCancelHandUp, CancelHandUpMessageId},
        {kMicrophoneAppAgree, AcceptInvitationMessageId},
        {kMicrophoneHangUp, HangUpMessageId},
        {kMicrophoneAppReject, RefuseInvitationMessageId},
    };
    for (const Entry &entry : kTable) {
        if (std::strcmp(tag, entry.type) == 0)
            return entry.id;
    }
    return NoMessageId;
}

} // namespace SignalVocabulary

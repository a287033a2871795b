#pragma once

#include "confhub_export.h"
#include "rtctypes.h"

#include <QString>

struct StudentProfile;

// The one builder of every command text the student sends to the teacher's side:
// {"type": TYPE,"videoType":N,"data":{"tuid":...,"userprofile":{...}}}, written
// compactly by a JSON writer with one space after the colon of "type" and no
// other blank; every value is an escaped JSON string except "videoType"; members
// in this fixed order: "unifiedId", "tm_id", "avatar", "signal" ("5"), "name",
// "deviceType" ("1"), "subClassId", "subClassName", "trtc_id". Each command
// carries the members listed at its builder. Sent as UTF-8.
class CONFHUB_EXPORT SignalCommand
{
public:
    // The all-in-one frame sends the hand-up and the acceptance in an older form,
    // without "tuid" and "trtc_id".
    enum class Form { Current, WithoutImIds };

    // MICROPHONE_HANDUP with "videoType" (the media type of the link-mic) between
    // "type" and "data"; "tuid" and all nine profile members. Sent to the teacher
    // (id 100).
    static QString handUp(const StudentProfile &profile, MediaType videoType, Form form = Form::Current);
    // MICROPHONE_CANCEL_HANDUP; "unifiedId", "tm_id" (id 101).
    static QString cancelHandUp(const StudentProfile &profile);
    // MICROPHONE_APP_AGREE accepting an invitation; "tuid" and all nine members (id 102).
    static QString acceptInvitation(const StudentProfile &profile, Form form = Form::Current);
    // MICROPHONE_APP_AGREE announcing to the class that the student went on the
    // microphone; the eight members without "trtc_id", no "tuid".
    static QString announceOnMicrophone(const StudentProfile &profile);
    // MICROPHONE_APP_REJECT; "unifiedId", "tm_id" (id 104).
    static QString refuseInvitation(const StudentProfile &profile);
    // MICROPHONE_HANGUP; "unifiedId", "tm_id" (id 103): the signalling hang-up,
    // and the short hang-up of a multiple link on IM.
    static QString hangUp(const StudentProfile &profile);
    // The IM hang-up: MICROPHONE_SINGLE_HANGUP for a single link, else
    // MICROPHONE_HANGUP; "tuid" and "unifiedId", "tm_id", "trtc_id".
    static QString hangUpWithRoomIds(const StudentProfile &profile, SpeakMode mode);
    // The short IM hang-up of a single link: MICROPHONE_SINGLE_HANGUP; "unifiedId", "tm_id".
    static QString singleHangUp(const StudentProfile &profile);
    // Leaving the microphone, told to the class group: MICROPHONE_SINGLE_HANGUP
    // for a single link, else MICROPHONE_END_USER; "unifiedId", "tm_id".
    static QString leaveMicrophone(const StudentProfile &profile, SpeakMode mode);
};

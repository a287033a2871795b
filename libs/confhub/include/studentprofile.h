#pragma once

#include "confhub_export.h"

#include <QString>

// The student as the teacher's side sees it in the student's signalling commands,
// every value as the text it is sent as.
struct CONFHUB_EXPORT StudentProfile {
    QString unifiedId;    // the student's id in the joined live room ("userJoinLiveRoomId")
    QString tmId;         // the signed-in user's tmId in decimal
    QString avatar;       // application property "avatar"
    QString name;         // the signed-in user's nickname
    QString subClassId;   // application property "subClassId"
    QString subClassName; // application property "subClassName"
    QString trtcId;       // the student's own Tencent RTC user id
    QString imUserId;     // the student's own IM user id ("tuid")

    // Read now from the application properties, the signed-in user and the
    // Tencent room and IM identities (empty where there are none).
    static StudentProfile current();
    // The all-in-one frame's student, who lives in application properties only:
    // "userJoinLiveRoomId", "tmid", "avatar", "studentName", "subClassId" and
    // "subClassName"; no engine identities (its commands go without them).
    static StudentProfile frame();
};

/*
 * Derives the ids of one lesson and of its students on each carrier from demo data. RoomIds::of()
 * fills a struct from the lesson's liveRoomId and the teacher; roomFor() and studentUserFor() then
 * pick the id that fits a vendor name. The two vendor lists must stay in step, as an unknown name
 * yields an empty string, not an error.
 */
#include "roomids.h"

#include "demodata.h"

namespace localservice {

QString RoomIds::roomFor(const QString &vendor) const
{
    if (vendor == QLatin1String("trtc"))
        return trtcRoom;
    if (vendor == QLatin1String("agora-rtc"))
        return agoraChannel;
    if (vendor == QLatin1String("agora-rtm"))
        return rtmChannel;
    if (vendor == QLatin1String("tim"))
        return imGroup;
    return QString();
}

RoomIds RoomIds::of(const DemoData &data, const DemoLesson &lesson)
{
    RoomIds ids;
    ids.trtcRoom = lesson.liveRoomId;
    ids.agoraChannel = QStringLiteral("live_") + lesson.liveRoomId;
    ids.rtmChannel = QStringLiteral("rtm_") + lesson.liveRoomId;
    ids.imGroup = QStringLiteral("group_") + lesson.liveRoomId;
    ids.teacherTrtcUser = data.teacher().trtcUserId;
    ids.teacherUid = data.teacher().rtmUserId;
    ids.teacherRtmUser = data.teacher().rtmUserId;
    ids.teacherImUser = data.teacher().imUserId;
    return ids;
}


int RoomIds::studentUid(const DemoStudent &student)
{
    // For a non-negative tmId the uid lies between 100000 and 199999: tmId 1234567 leaves 34567
    // and gives 134567.
    return int(100000 + student.tmId % 100000);
}

QString RoomIds::studentImUser(const DemoStudent &student)
{
    return QStringLiteral("s") + QString::number(student.tmId);
}

QString RoomIds::studentUserFor(const QString &vendor, const DemoStudent &student)
{
    if (vendor == QLatin1String("trtc") || vendor == QLatin1String("tim"))
        return studentImUser(student);
    if (vendor == QLatin1String("agora-rtc") || vendor == QLatin1String("agora-rtm"))
        return QString::number(studentUid(student));
    return QString();
}

} // namespace localservice

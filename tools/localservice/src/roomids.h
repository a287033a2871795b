#pragma once
// The ids of one live lesson on every carrier: the enter-live reply hands them
// to the client and the relay finds the student's engines by them.

#include <QString>
#include <QStringList>

namespace localservice {

class DemoData;
struct DemoLesson;
struct DemoStudent;

struct RoomIds {
    QString trtcRoom;      // TRTC room id (digits)
    QString agoraChannel;  // Agora RTC channel
    QString rtmChannel;    // Agora RTM channel
    QString imGroup;       // IM group
    QString teacherTrtcUser;
    int teacherUid = 0;    // Agora uid of the teacher's camera stream
    int teacherRtmUser = 0;
    QString teacherImUser;

    // The room of the lesson for one vendor's links ("trtc", "agora-rtc",
    // "agora-rtm", "tim"); empty for another vendor.
    QString roomFor(const QString &vendor) const;

    static RoomIds of(const DemoData &data, const DemoLesson &lesson);

    // The student's user on the carriers: the Agora RTC and RTM uid (small,
    // stable per student) and the TRTC and IM user.
    static int studentUid(const DemoStudent &student);
    static QString studentImUser(const DemoStudent &student);
    // The student's user on one vendor's links; empty for another vendor.
    static QString studentUserFor(const QString &vendor, const DemoStudent &student);
};

} // namespace localservice

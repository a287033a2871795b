#pragma once

#include "classkit_export.h"

#include "rtctypes.h"

#include <QJsonDocument>
#include <QVariantMap>

class ClassroomHost;
class QWidget;
class RtcManager;

// Which stream of the class goes to which area or cell of the class's window:
// the teacher's camera, the second (courseware) stream, the link-mic students
// and the student's own camera, on each vendor's events; and the teacher
// camera's swap into the courseware area (relayoutVideo). While an engine draws
// into a widget, Qt's painting of it is off. GUI thread only.
class CLASSKIT_EXPORT StreamRouting
{
public:
    StreamRouting(ClassroomHost *host, RtcManager *rtc);
    ~StreamRouting();

    StreamRouting(const StreamRouting &) = delete;
    StreamRouting &operator=(const StreamRouting &) = delete;

    // Agora.
    void remoteVideoStateChanged(const QVariantMap &event);
    void localVideoStateChanged();
    // A remote user switched his camera off (drawn nowhere) or on again (drawn
    // where his stream shows: the teacher's areas, or his link cell).
    void userMuteVideo(const QVariantMap &event);
    void switchCamera(QJsonDocument &command);
    // Swaps the teacher camera into the courseware area (on) or back.
    void relayoutVideo(TeacherType teacherType, bool on);
    // Tencent.
    void tencentOnUserVideoAvailable(const QVariantMap &event);
    void tencentOnUserSubStreamAvailable(const QVariantMap &event);
    void tencentRemoteUserEnterRoom(const QVariantMap &event);
    // True when the user who left is the teacher: the class may be over.
    bool tencentRemoteUserLeaveRoom(const QVariantMap &event);

    // No engine draws the teachers' streams any more; their areas repaint.
    void stopTeacherVideo();

private:
    int bindRemote(int uid, QWidget *target);
    int bindLocal(QWidget *target);

    ClassroomHost *m_host;
    RtcManager *m_rtc;
};

// The video streams of the class bound to the areas and cells of the
// class's window: the teacher's camera, the second (courseware) stream, the
// link-mic students and the student's own camera, on each vendor; and the
// teacher camera's swap into the courseware area. While an engine draws into
// a widget, Qt's painting of it is off.
#include "streamrouting.h"

#include "agorartcinfo.h"
#include "appproperties.h"
#include "classkitlogging.h"
#include "classkittrace.h"
#include "classroomhost.h"
#include "classroomwindow.h"
#include "cseatlink.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "tencentrtcinfo.h"
#include "tencentvideorender.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The numbers the Agora event carries in "state". isRunning() and isBroken() group four of them; a
// number outside the enum matches no branch and leaves painting and binding as they are.
enum RemoteVideoState { Stopped = 0, Starting = 1, Decoding = 2, Frozen = 3, Failed = 4 };

bool isRunning(int state)
{
    return state == Starting || state == Decoding;
}

bool isBroken(int state)
{
    return state == Frozen || state == Failed;
}

// A null widget is ignored, so callers can hand over areas that the current window may not have.
void setPainting(QWidget *widget, bool on)
{
    if (widget)
        widget->setUpdatesEnabled(on);
}

// Enabling updates would only queue a paint; repaint() draws at once, so the engine's last frame
// does not linger in the widget.
void paintAgain(QWidget *widget)
{
    if (!widget)
        return;
    widget->setUpdatesEnabled(true);
    widget->repaint();
}

// Gives 0 for no widget. winId() makes the widget native if it was not yet, which the engine needs
// to draw into it.
int renderWindowOf(QWidget *widget)
{
    return widget ? static_cast<int>(widget->winId()) : 0;
}

HWND nativeWindowOf(QWidget *widget)
{
    return widget ? reinterpret_cast<HWND>(widget->winId()) : nullptr;
}

bool cameraSwitchedAtStart()
{
    return AppProperties::liveCameraSwitch.get() == QLatin1String("switching");
}

struct TencentStream {
    QString userId;
    bool available = false;
};

// The Tencent event wraps its fields as JSON bytes. Bytes that are missing or do not parse give an
// empty userId and available = false, which is why the handlers below test the id for being empty.
TencentStream tencentStream(const QVariantMap &event)
{
    const QJsonObject object =
        QJsonDocument::fromJson(event.value(QStringLiteral("jsonBytes")).toByteArray()).object();
    return {object.value(QLatin1String("userId")).toString(), object.value(QLatin1String("available")).toBool()};
}

} // namespace

StreamRouting::StreamRouting(ClassroomHost *host, RtcManager *rtc) : m_host(host), m_rtc(rtc)
{
}

StreamRouting::~StreamRouting() = default;

// A null target is meaningful: it passes a null window to the engine, which takes the user's video
// off its widget. Without an engine the result is -1, otherwise it is the engine's own code.
int StreamRouting::bindRemote(int uid, QWidget *target)
{
    CSeatlink *engine = m_rtc->getStudentLive();
    if (!engine)
        return -1;
    return engine->rtcSetupRemoteVideo(uid, target ? reinterpret_cast<HWND>(target->winId()) : nullptr);
}

// Unlike bindRemote(), this needs a target: a null one gives -1 and the engine is not called.
int StreamRouting::bindLocal(QWidget *target)
{
    CSeatlink *engine = m_rtc->getStudentLive();
    if (!engine || !target)
        return -1;
    return engine->rtcSetupLocalVideo(reinterpret_cast<HWND>(target->winId()));
}

// The streams are stopped before the areas are repainted; the other way round an engine could
// still draw over the fresh background. Areas the window lacks are skipped by paintAgain().
void StreamRouting::stopTeacherVideo()
{
    m_rtc->stopTeacherStreams();
    if (ClassroomWindow *window = m_host->classroomWindow()) {
        for (QWidget *area : {window->teacherVideoArea(), window->secondStreamArea()})
            paintAgain(area);
    }
}

// ---- Agora ----

void StreamRouting::remoteVideoStateChanged(const QVariantMap &event)
{
    // The role of the uid decides the path: the teacher's main stream first, then the assistant's
    // streams, and whoever is left counts as a link-mic student. The first two paths return on
    // their own, so a uid is handled under one role per event.
    CLASSKIT_REACHED();
    const int uid = event.value(QStringLiteral("uid")).toInt();
    const int state = event.value(QStringLiteral("state")).toInt();
    qCDebug(lcClasskit) << "远端用户(" << uid << ")视频流状态变化为(" << state << ")";
    ClassroomWindow *window = m_host->classroomWindow();
    AgoraRtcInfo *rooms = m_rtc->getRtcInfoManager()->getAgoraRtcInfo();
    RtcUser *streams = m_rtc->getCurrentRtcUserInfo();

    if (rooms->isMainStream(uid)) {
        // Stored before the window is looked at, because the second stream's branch reads this id
        // when it hands a shared area back to the camera.
        streams->setHostUserId(uid);
        if (!window)
            return;
        QWidget *teacher = window->teacherVideoArea();
        QWidget *courseware = window->coursewareVideoArea();
        if (state == Stopped) {
            qCDebug(lcClasskit) << "停止渲染教师摄像头";
            setPainting(teacher, true);
        } else if (isRunning(state) && teacher) {
            // Where the window has a courseware area, the camera may be swapped into it.
            if (courseware && m_rtc->getTeacherType() == TeacherTypeTeacher && m_rtc->getSwitch())
                return; // the camera stays in the courseware area
            // Setting the switch here also ends the repeated binding. With the teacher type
            // active, Starting (1) binds the camera to the courseware area and sets the switch;
            // the following Decoding (2) then leaves at the check above.
            if (courseware && cameraSwitchedAtStart()) {
                m_rtc->setSwitch(true);
                setPainting(courseware, false);
                bindRemote(uid, courseware);
            } else {
                qCDebug(lcClasskit) << "开始渲染教师摄像头";
                // Qt's painting goes off before the engine gets the window, otherwise Qt could
                // paint the background over the video.
                setPainting(teacher, false);
                bindRemote(uid, teacher);
            }
        } else if (isBroken(state)) {
            // The binding is kept while the video is frozen or failed; Qt shows the area's
            // background until a running state turns painting off again.
            setPainting(teacher, true);
        }
        return;
    }

    if (rooms->isAssistantStream(uid)) {
        // The ids are kept even when no window is open. A window user is tested first, so a uid
        // that matched both tests would be stored as the window user.
        if (rooms->isWindowUser(uid))
            streams->setWindowUserId(uid);
        else if (rooms->isVideoUser(uid))
            streams->setVideoUserId(uid);
        QWidget *area = window ? window->secondStreamArea() : nullptr;
        if (!area)
            return;
        if (area == window->teacherVideoArea()) {
            // The second stream shares the area with the teacher's camera.
            const int host = streams->getHostUserId();
            if (state == Stopped) {
                qCDebug(lcClasskit) << "停止渲染辅流视频";
                setPainting(area, true);
                qCDebug(lcClasskit) << "调用函数 setPptWidgetUpdateEnable:";
                setPainting(area, false);
                // The second stream has left the shared area, so the teacher's camera is bound to
                // it again, under the host id stored by the main stream's branch.
                bindRemote(host, area);
            } else if (isRunning(state)) {
                qCDebug(lcClasskit) << "开始渲染辅流视频";
                // The camera is unbound first, so that two streams do not draw into the same
                // window.
                bindRemote(host, nullptr);
                setPainting(area, false);
                bindRemote(uid, area);
            } else if (isBroken(state)) {
                setPainting(area, true);
                qCDebug(lcClasskit) << "调用函数 setPptWidgetUpdateEnable:";
            }
        } else if (state == Stopped) {
            qCDebug(lcClasskit) << "停止渲染辅流视频";
            setPainting(area, true);
            qCDebug(lcClasskit) << "调用函数 setPptWidgetUpdateEnable:";
        } else if (isRunning(state)) {
            qCDebug(lcClasskit) << "开始渲染辅流视频";
            // With an area of its own the second stream is bound without touching the teacher's
            // camera, and stopping it needs no rebinding either.
            setPainting(area, false);
            bindRemote(uid, area);
        } else if (isBroken(state)) {
            setPainting(area, true);
            qCDebug(lcClasskit) << "调用函数 setPptWidgetUpdateEnable:";
        }
        return;
    }

    // A link-mic student.
    if (!window)
        return;
    // The window finds its cells by text keys, so the numeric uid is converted once for both
    // lookups.
    const QString key = QString::number(uid);
    CSeatlink *engine = m_rtc->getStudentLive();
    if (state == Stopped) {
        if (engine)
            bindRemote(uid, nullptr);
        // The link cell, also while a game runs.
        paintAgain(window->linkCell(key, false));
    } else if (isRunning(state) && engine) {
        // A student without a cell stays unbound; a later running state looks for the cell again.
        if (QWidget *cell = window->remoteVideoCell(key)) {
            qCDebug(lcClasskit) << "正在渲染用户(" << uid << ")视频流";
            setPainting(cell, false);
            bindRemote(uid, cell);
        }
    }
}

void StreamRouting::localVideoStateChanged()
{
    // No state is passed in: a call binds the student's own camera to his cell, and does nothing
    // while the engine, the window or the cell is missing.
    CLASSKIT_REACHED();
    if (!m_rtc->getStudentLive())
        return;
    const QString key = m_host->program().studentKey();
    ClassroomWindow *window = m_host->classroomWindow();
    QWidget *cell = window ? window->linkCell(key, true) : nullptr;
    if (!cell)
        return;
    setPainting(cell, false);
    bindLocal(cell);
}

void StreamRouting::userMuteVideo(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    const int uid = event.value(QStringLiteral("uid")).toInt();
    const bool muted = event.value(QStringLiteral("muted")).toBool();
    // Null has two outcomes. For a muted user it stays null and reaches bindRemote(), which
    // unbinds him; for an unmuted user it means that no area was found, and the method returns
    // before binding.
    QWidget *target = nullptr;
    if (!muted) {
        ClassroomWindow *window = m_host->classroomWindow();
        AgoraRtcInfo *rooms = m_rtc->getRtcInfoManager()->getAgoraRtcInfo();
        if (!window)
            target = nullptr;
        else if (rooms->isMainStream(uid))
            target = window->teacherVideoArea();
        else if (rooms->isAssistantStream(uid))
            // Where the second stream shares the teacher's area it stays off.
            target = window->secondStreamArea() == window->teacherVideoArea() ? nullptr : window->secondStreamArea();
        else
            target = window->linkCell(QString::number(uid), false);
        // No area of his: his video stays off.
        if (!target)
            return;
        setPainting(target, false);
    }
    const int result = bindRemote(uid, target);
    qCDebug(lcClasskit) << "调用函数 rtcSetupRemoteVideo:" << result;
}

void StreamRouting::switchCamera(QJsonDocument &command)
{
    CLASSKIT_REACHED();
    const QJsonObject object = command.object();
    if (!object.contains(QLatin1String("switch")))
        return;
    // A "switch" that is not a boolean reads as false, the camera's place in the teacher's area.
    const bool on = object.value(QLatin1String("switch")).toBool();
    // Only a window with a courseware area swaps the camera into it.
    ClassroomWindow *window = m_host->classroomWindow();
    if (window && window->coursewareVideoArea())
        relayoutVideo(m_rtc->getTeacherType(), on);
}

void StreamRouting::relayoutVideo(TeacherType type, bool on)
{
    CLASSKIT_REACHED();
    // A repeated command ends here, so an unchanged layout is not bound again, and so does one
    // that arrives once leaving is flagged.
    if (on == m_rtc->getSwitch() || m_rtc->getLeaveLive())
        return;
    qCDebug(lcClasskit) << "正在重新调整视频的布局:"
                         << "m_isSwitch:" << m_rtc->getSwitch() << " isSwitch:" << on;
    ClassroomWindow *window = m_host->classroomWindow();
    QWidget *teacher = window ? window->teacherVideoArea() : nullptr;
    QWidget *courseware = window ? window->coursewareVideoArea() : nullptr;
    CSeatlink *engine = m_rtc->getStudentLive();

    if (type == TeacherTypeTeacher && teacher && courseware) {
        if (on) {
            // The camera moves into the courseware area, so Qt stops painting there before the
            // engine takes over, and paints the teacher's area again, which would otherwise keep
            // the last frame.
            setPainting(courseware, false);
            setPainting(teacher, true);
            m_rtc->placeTeacherCamera(RtcManager::TeacherCameraPlace::CoursewareArea, nativeWindowOf(teacher),
                                             nativeWindowOf(courseware));
            setPainting(courseware, false);
            setPainting(teacher, true);
            qCDebug(lcClasskit) << "调用函数 relayoutVideo大小屏切换";
        } else {
            // With the camera back in its own area, both areas count as video, so Qt paints
            // neither.
            setPainting(courseware, false);
            setPainting(teacher, false);
            m_rtc->placeTeacherCamera(RtcManager::TeacherCameraPlace::TeacherArea, nativeWindowOf(teacher),
                                             nativeWindowOf(courseware));
            qCDebug(lcClasskit) << "调用函数 relayoutVideo大小屏切换:";
        }
    } else if (type == TeacherTypeAssistant && engine && teacher && courseware) {
        // In the assistant's room the two streams are bound directly, under the ids kept as text
        // in the properties. Text that is no number converts to 0.
        const int host = AppProperties::hostUserIdSec.get().toInt();
        if (on) {
            const int result = bindRemote(host, courseware);
            qCDebug(lcClasskit) << "调用函数 rtcSetupRemoteVideo:" << result;
            setPainting(courseware, false);
            setPainting(teacher, true);
        } else {
            // The camera returns to the teacher's area first, which frees the courseware area for
            // the window user's stream bound next.
            bindRemote(host, teacher);
            bindRemote(AppProperties::windowUserIdSec.get().toInt(), courseware);
            setPainting(courseware, false);
            setPainting(teacher, false);
        }
    }
    // Stored even when no branch above applied, for instance without a window. The stream handlers
    // read it later to decide whether a starting camera stays where it is.
    m_rtc->setSwitch(on);
}

// ---- Tencent ----

void StreamRouting::tencentOnUserVideoAvailable(const QVariantMap &event)
{
    // Three roles are told apart: the teacher's main camera, the student himself and other users.
    // The first two return from their own block, so the code at the end deals with other users.
    CLASSKIT_REACHED();
    const TencentStream stream = tencentStream(event);
    ClassroomWindow *classroom = m_host->classroomWindow();
    if (!classroom || stream.userId.isEmpty())
        return;
    TencentRtcInfo *room = m_rtc->getRtcInfoManager()->getTencentRtcInfo();

    if (room->isMainCamera(room->getTeacherUserid(), stream.userId)) {
        // The id is stored before the area is looked up, so it is known even in a window without a
        // teacher's area.
        m_rtc->getCurrentRtcUserInfo()->setTencentMainStreamId(stream.userId);
        QWidget *target = classroom->teacherVideoArea();
        if (!target)
            return;
        if (!stream.available) {
            // The view keeps running; the area shows its own background.
            paintAgain(target);
            return;
        }
        // A camera swapped into the courseware area stays there; starting it again here would draw
        // it in the teacher's area.
        if (m_rtc->getTeacherType() == TeacherTypeTeacher && m_rtc->getSwitch())
            return;
        QWidget *courseware = classroom->coursewareVideoArea();
        if (courseware && cameraSwitchedAtStart()) {
            // As with Agora, the switch is set together with the first start, so a later event
            // does not start the camera in the teacher's area.
            m_rtc->setSwitch(true);
            setPainting(courseware, false);
            TencentVideoRender::startRemoteVideo(stream.userId, renderWindowOf(courseware), false);
            return;
        }
        setPainting(target, false);
        TencentVideoRender::startRemoteVideo(stream.userId, renderWindowOf(target), false);
        return;
    }

    // May be null for a user without a cell. The start paths check it, and paintAgain() accepts
    // null.
    QWidget *cell = classroom->linkCell(stream.userId, false);
    if (room->isOnselfUserid(stream.userId)) {
        if (!cell)
            return;
        if (stream.available) {
            setPainting(cell, false);
            TencentVideoRender::startLocalVideo(renderWindowOf(cell),
                                                event.value(QStringLiteral("bSubChannel")).toBool());
        } else {
            // Only the cell's look changes; the local video is not stopped here.
            paintAgain(cell);
        }
        return;
    }

    if (stream.available) {
        if (cell) {
            setPainting(cell, false);
            TencentVideoRender::startRemoteVideo(stream.userId, renderWindowOf(cell), false);
        }
    } else {
        // Stopped even when the user has no cell, and before the repaint, so that no late frame
        // covers the background.
        TencentVideoRender::stopRemoteVideo(stream.userId, false);
        paintAgain(cell);
    }
}

void StreamRouting::tencentOnUserSubStreamAvailable(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    const TencentStream stream = tencentStream(event);
    // The id is stored before the checks, so an event without a readable id overwrites the former
    // one with an empty text.
    m_rtc->getCurrentRtcUserInfo()->setTencentSubStreamId(stream.userId);
    ClassroomWindow *classroom = m_host->classroomWindow();
    QWidget *target = classroom ? classroom->secondStreamArea() : nullptr;
    if (!target || stream.userId.isEmpty())
        return;
    if (stream.available) {
        setPainting(target, false);
        TencentVideoRender::startRemoteSubVideo(stream.userId, renderWindowOf(target), false);
    } else {
        // The same order as for a camera: stop the stream, then let Qt draw the area.
        TencentVideoRender::stopRemoteSubVideo(stream.userId, false);
        paintAgain(target);
    }
}

void StreamRouting::tencentRemoteUserEnterRoom(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    const QString userId = tencentStream(event).userId;
    TencentRtcInfo *room = m_rtc->getRtcInfoManager()->getTencentRtcInfo();
    // The teacher has an area of his own and the student is not a remote user to himself, so
    // neither gets a room cell from this event.
    if (userId.isEmpty() || room->isMainCamera(room->getTeacherUserid(), userId) || room->isOnselfUserid(userId))
        return;
    if (ClassroomWindow *classroom = m_host->classroomWindow())
        classroom->addRoomUserCell(userId);
}

// True tells the caller that the user who left was the teacher's main camera. An unreadable id and
// another user both give false.
bool StreamRouting::tencentRemoteUserLeaveRoom(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    const QString userId = tencentStream(event).userId;
    if (userId.isEmpty())
        return false;
    TencentRtcInfo *room = m_rtc->getRtcInfoManager()->getTencentRtcInfo();
    // No cell is removed for the teacher, since entering the room added none for him.
    if (room->isMainCamera(room->getTeacherUserid(), userId))
        return true;
    if (ClassroomWindow *classroom = m_host->classroomWindow())
        classroom->removeCell(userId);
    return false;
}

// The Tencent room's video streams: the teacher's camera and courseware
// stream into the classroom's areas, the students' cameras into their
// link-mic cells, each bound to the widget's native window with Qt's painting
// of that widget switched off while the engine draws.
#include "interactionlivemanager.h"

#include "appproperties.h"
#include "interactionwidget.h"
#include "peopletype.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtcuser.h"
#include "stagecastlogging.h"
#include "tencentrtcinfo.h"
#include "tencentvideorender.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// What an event says about one stream: whose it is, and whether it has started (true) or stopped
// (false).
struct TencentStream {
    QString userId;
    bool available = false;
};

// "jsonBytes" that is not JSON gives an empty user, which matches nobody.
TencentStream tencentStream(const QVariantMap *event)
{
    // Each step tolerates missing data: no such key gives empty bytes, those give a null document,
    // and that gives an empty object. An absent "available" then reads as false, the same as a
    // stopped stream.
    const QJsonObject object =
        QJsonDocument::fromJson(event->value(QStringLiteral("jsonBytes")).toByteArray()).object();
    return {object.value(QStringLiteral("userId")).toString(), object.value(QStringLiteral("available")).toBool(false)};
}

// Asking for winId() makes Qt create a native window if the widget has none yet, so the engine
// gets a real handle to draw into.
int windowHandle(QWidget *widget)
{
    return int(widget->winId());
}

// Painting off while the engine draws; on again, with a repaint, when it stops.
void setPainting(QWidget *widget, bool on)
{
    widget->setUpdatesEnabled(on);
    if (on)
        widget->repaint();
}

// Decides whether the window may be cast to ThreeSplitScreenWidget. In other modes the callers
// keep a null pointer and so have no teacher or courseware area.
bool threeSplitMode(LiveMode liveMode)
{
    return liveMode == LiveModeThreeSplitStrip || liveMode == LiveModeThreeSplitInteraction;
}

} // namespace

// Sorts the stream by its user, in this order: the teacher's main camera, the student's own
// camera, then another student's. The first match returns, so a teacher stream never reaches the
// link-mic cells.
void InteractionLiveManager::tencentOnUserVideoAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window)
{
    traceHandler("tencentOnUserVideoAvailable");
    const TencentStream stream = tencentStream(event);
    // The info manager is tested before it is asked, as it may not exist; the check below then
    // covers both a missing manager and missing info.
    TencentRtcInfo *info = m_rtcManager->getRtcInfoManager() ? m_rtcManager->getRtcInfoManager()->getTencentRtcInfo()
                                                             : nullptr;
    if (!info || stream.userId.isEmpty())
        return;
    auto *threeSplit = threeSplitMode(liveMode) ? qobject_cast<ThreeSplitScreenWidget *>(window) : nullptr;

    if (info->isMainCamera(info->getTeacherUserid(), stream.userId)) {
        // Recorded before any of the early returns below, so the id is known even when the camera
        // is not drawn now, and on stop events too.
        m_rtcManager->getCurrentRtcUserInfo()->setTencentMainStreamId(stream.userId);
        // The whole-body window has no camera area of its own yet.
        QWidget *target = threeSplit ? threeSplit->getWidgetTeacherVideo() : nullptr;
        if (stream.available) {
            // The switch flag means the camera has been moved to the courseware area. Starting it
            // again here would bind it back to the camera area and undo the swap.
            if (m_rtcManager->getTeacherType() == TeacherTypeTeacher && m_rtcManager->getSwitch())
                return;
            // With the setting at "switching", the first start event sets the flag and draws the
            // camera over the courseware. A later one, for the teacher type, then ends at the
            // check above.
            if (AppProperties::liveCameraSwitch.get() == QLatin1String("switching") && threeSplit) {
                m_rtcManager->setSwitch(true);
                QWidget *courseware = threeSplit->getWidgetPptVideo();
                courseware->setUpdatesEnabled(false);
                TencentVideoRender::startRemoteVideo(stream.userId, windowHandle(courseware), false);
                return;
            }
            // Without a three-split window there is nowhere to draw, so the engine is not started.
            if (!target)
                return;
            qCDebug(lcStagecast).noquote() << QStringLiteral("开始渲染教师摄像头");
            setPainting(target, false);
            TencentVideoRender::startRemoteVideo(stream.userId, windowHandle(target), false);
        } else if (target) {
            // The view is not stopped: the teacher's camera comes back into it.
            setPainting(target, true);
        }
        return;
    }

    // May be null: the mode may have no panel, or the panel no cell for this user. The branches
    // below each test it.
    QWidget *cell = linkMicCell(liveMode, stream.userId);
    if (info->isOnselfUserid(stream.userId)) {
        if (!cell)
            return;
        if (stream.available) {
            setPainting(cell, false);
            // The student's own picture comes from the local capture, not from the room, hence the
            // separate call. An event without "bSubChannel" counts as false.
            TencentVideoRender::startLocalVideo(windowHandle(cell), event->value(QStringLiteral("bSubChannel")).toBool());
        } else {
            setPainting(cell, true);
        }
        return;
    }
    if (stream.available) {
        if (cell) {
            setPainting(cell, false);
            TencentVideoRender::startRemoteVideo(stream.userId, windowHandle(cell), false);
        }
    } else {
        // The engine is stopped first, and even without a cell, so that Qt repaints only after the
        // drawing has ended and no stream runs on for a cell already removed.
        TencentVideoRender::stopRemoteVideo(stream.userId, false);
        if (cell)
            setPainting(cell, true);
    }
}

// The sub stream goes to the courseware area of the three-split window. Its user id is recorded
// for start and stop alike.
void InteractionLiveManager::tencentOnUserSubStreamAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window)
{
    traceHandler("tencentOnUserSubStreamAvailable");
    const TencentStream stream = tencentStream(event);
    m_rtcManager->getCurrentRtcUserInfo()->setTencentSubStreamId(stream.userId);
    auto *threeSplit = threeSplitMode(liveMode) ? qobject_cast<ThreeSplitScreenWidget *>(window) : nullptr;
    QWidget *target = threeSplit ? threeSplit->getWidgetPptVideo() : nullptr;
    if (stream.available) {
        if (!target)
            return;
        setPainting(target, false);
        TencentVideoRender::startRemoteSubVideo(stream.userId, windowHandle(target), false);
    } else {
        // Stopping does not depend on the target: a stream started earlier must end even if the
        // mode or window has changed since. Only the repaint needs the area.
        TencentVideoRender::stopRemoteSubVideo(stream.userId, false);
        if (target)
            setPainting(target, true);
    }
}

// Gives an entering student a link-mic cell, which the video handler later finds by the same user
// id. Name and portrait are passed empty, since the event is read for the id only.
void InteractionLiveManager::tencentRemoteUserEnterRoom(QVariantMap *event, LiveMode liveMode)
{
    traceHandler("tencentRemoteUserEnterRoom");
    const TencentStream stream = tencentStream(event);
    TencentRtcInfo *info = m_rtcManager->getRtcInfoManager() ? m_rtcManager->getRtcInfoManager()->getTencentRtcInfo()
                                                             : nullptr;
    // The teacher's camera has its own area, and the student's own cell is not created by this
    // entry, so neither is added here.
    if (stream.userId.isEmpty() || !info || info->isMainCamera(info->getTeacherUserid(), stream.userId)
        || info->isOnselfUserid(stream.userId))
        return;
    if (InteractionWidget *panel = linkMicPanel(liveMode))
        panel->addWidget(PeopleTypeOther, stream.userId, QString(), QString());
}

// Makes no distinction by role as entering does: the id is handed to the panel whoever left.
void InteractionLiveManager::tencentRemoteUserLeaveRoom(QVariantMap *event, LiveMode liveMode)
{
    traceHandler("tencentRemoteUserLeaveRoom");
    const TencentStream stream = tencentStream(event);
    if (stream.userId.isEmpty())
        return;
    if (InteractionWidget *panel = linkMicPanel(liveMode))
        panel->removeWidget(stream.userId);
}

// Needs both the matching mode and an existing window, so callers must expect null.
// LiveModeThreeSplitInteraction always gives null here.
InteractionWidget *InteractionLiveManager::linkMicPanel(LiveMode liveMode) const
{
    if (liveMode == LiveModeWholeBody && m_wholeBodyScreenWidget)
        return m_wholeBodyScreenWidget->getInteractionWidget();
    if (liveMode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget)
        return m_threeSplitScreenWidget->getInteractionWidget();
    // The partner layout's cells belong to its video layout.
    return nullptr;
}

// The key is the user id under which the cell was added to the panel.
QWidget *InteractionLiveManager::linkMicCell(LiveMode liveMode, const QString &key) const
{
    InteractionWidget *panel = linkMicPanel(liveMode);
    return panel ? panel->getCurrentWidget(key) : nullptr;
}

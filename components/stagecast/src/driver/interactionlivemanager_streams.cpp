// The video-stream entries: which stream goes to which area or cell of the
// class's window, on each vendor's events, and the teacher camera's swap. The
// kit's StreamRouting runs them.
#include "interactionlivemanager.h"

#include "classphasecontroller.h"
#include "streamrouting.h"

void InteractionLiveManager::remoteVideoStateChanged(QVariantMap *event)
{
    traceHandler("remoteVideoStateChanged");
    m_streams->remoteVideoStateChanged(*event);
}

void InteractionLiveManager::localVideoStateChanged()
{
    traceHandler("localVideoStateChanged");
    m_streams->localVideoStateChanged();
}

void InteractionLiveManager::switchCamera(QJsonDocument &command)
{
    traceHandler("switchCamera");
    m_streams->switchCamera(command);
}

void InteractionLiveManager::relayoutVideo(TeacherType type, bool on)
{
    m_streams->relayoutVideo(type, on);
}

// The dispatch hands the LiveMode and the class's window as the handlers' signatures have them;
// the window's layout is its own.

void InteractionLiveManager::tencentOnUserVideoAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window)
{
    Q_UNUSED(liveMode)
    Q_UNUSED(window)
    traceHandler("tencentOnUserVideoAvailable");
    m_streams->tencentOnUserVideoAvailable(*event);
}

void InteractionLiveManager::tencentOnUserSubStreamAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window)
{
    Q_UNUSED(liveMode)
    Q_UNUSED(window)
    traceHandler("tencentOnUserSubStreamAvailable");
    m_streams->tencentOnUserSubStreamAvailable(*event);
}

void InteractionLiveManager::tencentRemoteUserEnterRoom(QVariantMap *event, LiveMode liveMode)
{
    Q_UNUSED(liveMode)
    traceHandler("tencentRemoteUserEnterRoom");
    m_streams->tencentRemoteUserEnterRoom(*event);
}

void InteractionLiveManager::tencentRemoteUserLeaveRoom(QVariantMap *event, LiveMode liveMode)
{
    Q_UNUSED(liveMode)
    traceHandler("tencentRemoteUserLeaveRoom");
    // The teacher left: the class may be over, as the room status tells.
    if (m_streams->tencentRemoteUserLeaveRoom(*event))
        m_phases->endClassIfOver();
}

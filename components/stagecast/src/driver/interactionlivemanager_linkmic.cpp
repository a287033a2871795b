// The link-mic entries: each handler of Parts' link-mic events runs the kit's
// LinkMicController, which keeps the link's end report and reaches the class's
// window and the link-mic state through the driver as its host.
#include "interactionlivemanager.h"

#include "linkmiccontroller.h"

// A static function of the window class, so it works before any three-split window has been made.
QString InteractionLiveManager::userInfoQuery(const QString &uid)
{
    return ThreeSplitScreenWidget::userInfoQuery(uid);
}

// ---- multi-user link ----

void InteractionLiveManager::multipleLinkMicrophoneInvitation(QVariantMap *event)
{
    // Traced before the controller runs, here and in the entries below, so the hook hears of the
    // handler ahead of anything the controller does.
    traceHandler("multipleLinkMicrophoneInvitation");
    // The controller takes a reference, so event must not be null. The same holds for the other
    // entries that pass *event. The dispatch deletes the map afterwards, so a reference to it must
    // not be kept.
    m_linkMic->multipleLinkMicrophoneInvitation(*event);
}

void InteractionLiveManager::multipleLinkHandsUpSucceed()
{
    traceHandler("multipleLinkHandsUpSucceed");
    m_linkMic->multipleLinkHandsUpSucceed();
}

void InteractionLiveManager::multipleLinkHandsUpFailure()
{
    traceHandler("multipleLinkHandsUpFailure");
    m_linkMic->multipleLinkHandsUpFailure();
}

void InteractionLiveManager::multipleLinkCancleHandsUpSucceed()
{
    traceHandler("multipleLinkCancleHandsUpSucceed");
    m_linkMic->multipleLinkCancleHandsUpSucceed();
}

void InteractionLiveManager::multipleLinkCancleHandsUpFailure()
{
    traceHandler("multipleLinkCancleHandsUpFailure");
    m_linkMic->multipleLinkCancleHandsUpFailure();
}

void InteractionLiveManager::multipleLinkTeacherAgreeOnself(QVariantMap *event)
{
    // The dispatch hands over a map, but the controller's method takes none;
    // multipleLinkTeacherAgreeOther() is the one that passes its map on.
    Q_UNUSED(event)
    traceHandler("multipleLinkTeacherAgreeOnself");
    m_linkMic->multipleLinkTeacherAgreeOnself();
}

void InteractionLiveManager::multipleLinkTeacherAgreeOther(QVariantMap *event)
{
    traceHandler("multipleLinkTeacherAgreeOther");
    m_linkMic->multipleLinkTeacherAgreeOther(*event);
}

void InteractionLiveManager::multipleLinkTeacherHangupOneself()
{
    traceHandler("multipleLinkTeacherHangupOneself");
    m_linkMic->multipleLinkTeacherHangupOneself();
}

void InteractionLiveManager::multipleLinkHangUp(QVariantMap *event)
{
    traceHandler("multipleLinkHangUp");
    m_linkMic->multipleLinkHangUp(*event);
}

void InteractionLiveManager::hangUpAll(QVariantMap *event)
{
    // The map stays unread here, unlike in multipleLinkHangUp(), whose controller method is given
    // it.
    Q_UNUSED(event)
    traceHandler("hangUpAll");
    m_linkMic->hangUpAll();
}

void InteractionLiveManager::muteInteractiveVideo(QVariantMap *event)
{
    traceHandler("muteInteractiveVideo");
    m_linkMic->muteInteractiveVideo(*event);
}

// ---- single link ----

void InteractionLiveManager::singleLinkMicrophoneInvitation(QVariantMap *event)
{
    traceHandler("singleLinkMicrophoneInvitation");
    m_linkMic->singleLinkMicrophoneInvitation(*event);
}

void InteractionLiveManager::singleLinkConnectOneselfSucceed()
{
    traceHandler("singleLinkConnectOneselfSucceed");
    // Reached for ClassEvent::SingleConnectSucceed. The event carries nothing further for the
    // controller, so the entry has no parameter; the same goes for the failure entry below.
    m_linkMic->singleLinkConnectOneselfSucceed();
}

void InteractionLiveManager::singleLinkConnectFailed()
{
    traceHandler("singleLinkConnectFailed");
    m_linkMic->singleLinkConnectFailed();
}

void InteractionLiveManager::singleTeacherConnectOther(QVariantMap *event)
{
    traceHandler("singleTeacherConnectOther");
    m_linkMic->singleTeacherConnectOther(*event);
}

void InteractionLiveManager::singleLinkTeacherCancle()
{
    // The hook receives this exact spelling, so renaming the method together with its string
    // changes what a test listening to the hook must expect.
    traceHandler("singleLinkTeacherCancle");
    m_linkMic->singleLinkTeacherCancle();
}

// A change of client role is handled by the link-mic controller like the invitations and hang-ups,
// so role handling belongs there and not in the driver.
void InteractionLiveManager::clientRoleChanged(QVariantMap *event)
{
    traceHandler("clientRoleChanged");
    m_linkMic->clientRoleChanged(*event);
}

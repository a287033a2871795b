// The link-mic entries: each handler of the link-mic events runs the kit's
// LinkMicController, which keeps the link's state where the wrapper keeps it,
// sends the frame's commands, reports a link's end once and reaches the
// class's window through the controller as its host.
#include "controller.h"

#include "linkmiccontroller.h"

// ---- single link ----

void Controller::singleLinkMicrophoneInvitation(QMap<QString, QVariant> *event)
{
    // The handlers trace first, so the log shows the event even if the kit then does nothing with
    // it. The text repeats the method's name by hand: rename both together.
    traceHandler("singleLinkMicrophoneInvitation");
    // The kit is handed the map itself, not the pointer, so event must point to a live map. There
    // is no ready() test on this road: m_linkMic has to be set before the first event arrives.
    m_linkMic->singleLinkMicrophoneInvitation(*event);
}

void Controller::singleConnectFailed()
{
    traceHandler("singleConnectFailed");
    // The kit's name differs from the handler's here, with Link added; the trace keeps the
    // handler's name.
    m_linkMic->singleLinkConnectFailed();
}

void Controller::singleConnectOneselfSucceed()
{
    traceHandler("singleConnectOneselfSucceed");
    m_linkMic->singleLinkConnectOneselfSucceed();
}

void Controller::singleTeacherConnectOther(QMap<QString, QVariant> *event)
{
    traceHandler("singleTeacherConnectOther");
    m_linkMic->singleTeacherConnectOther(*event);
}

void Controller::singleTeacherCancelLink()
{
    traceHandler("singleTeacherCancelLink");
    // The kit spells this Cancle, and the call has to follow that spelling.
    m_linkMic->singleLinkTeacherCancle();
}

// ---- multi-user link ----

void Controller::multipleLinkMicrophoneInvitation(QMap<QString, QVariant> *event)
{
    traceHandler("multipleLinkMicrophoneInvitation");
    m_linkMic->multipleLinkMicrophoneInvitation(*event);
}

void Controller::multipleLinkHandsUpSucceed()
{
    traceHandler("multipleLinkHandsUpSucceed");
    // Success and failure come as separate events without data, so the kit learns the outcome only
    // from which method is called.
    m_linkMic->multipleLinkHandsUpSucceed();
}

void Controller::multipleLinkHandsUpFailure()
{
    traceHandler("multipleLinkHandsUpFailure");
    m_linkMic->multipleLinkHandsUpFailure();
}

void Controller::multipleLinkCancleHandsUpSucceed()
{
    traceHandler("multipleLinkCancleHandsUpSucceed");
    m_linkMic->multipleLinkCancleHandsUpSucceed();
}

void Controller::multipleLinkCancleHandsUpFailure()
{
    traceHandler("multipleLinkCancleHandsUpFailure");
    m_linkMic->multipleLinkCancleHandsUpFailure();
}

void Controller::multipleLinkTeacherIgnoreOnself()
{
    traceHandler("multipleLinkTeacherIgnoreOnself");
    m_linkMic->multipleLinkTeacherIgnoreOnself();
}

void Controller::multipleLinkTeacherAgreeOnself(QMap<QString, QVariant> *event)
{
    // Nothing is read from the map, so a null event does no harm here, unlike in
    // multipleLinkTeacherAgreeOther.
    Q_UNUSED(event)
    traceHandler("multipleLinkTeacherAgreeOnself");
    m_linkMic->multipleLinkTeacherAgreeOnself();
}

void Controller::multipleLinkTeacherAgreeOther(QMap<QString, QVariant> *event)
{
    traceHandler("multipleLinkTeacherAgreeOther");
    m_linkMic->multipleLinkTeacherAgreeOther(*event);
}

void Controller::multipleLinkTeacherHangupOneself()
{
    traceHandler("multipleLinkTeacherHangupOneself");
    // Carries no data, while multipleLinkHangUp passes its map on; keep the two apart when wiring
    // events.
    m_linkMic->multipleLinkTeacherHangupOneself();
}

void Controller::multipleLinkHangUp(QMap<QString, QVariant> *event)
{
    traceHandler("multipleLinkHangUp");
    m_linkMic->multipleLinkHangUp(*event);
}

void Controller::multipleLinkHangupSuccess()
{
    traceHandler("multipleLinkHangupSuccess");
    m_linkMic->multipleLinkHangupSuccess();
}

void Controller::hangUpAll(QMap<QString, QVariant> *event)
{
    Q_UNUSED(event)
    traceHandler("hangUpAll");
    // The kit's call takes no arguments, so the content of the event has no influence on what is
    // hung up.
    m_linkMic->hangUpAll();
}

void Controller::clientRoleChanged(QMap<QString, QVariant> *event)
{
    traceHandler("clientRoleChanged");
    m_linkMic->clientRoleChanged(*event);
}

void Controller::muteInteractiveVideo(QMap<QString, QVariant> *event)
{
    traceHandler("muteInteractiveVideo");
    // The map goes on unread: its keys are a matter for the kit, and a change to them needs no
    // change here.
    m_linkMic->muteInteractiveVideo(*event);
}

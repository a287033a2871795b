#pragma once

#include "classkit_export.h"

#include "rtctypes.h"

#include <QString>
#include <QVariantMap>

class ClassroomHost;
class RtcManager;

// The student's link-mic as the class's events drive it: invitations, the
// hand and its raise rule, the teacher's choice and hang-ups, the student's
// media on and off the microphone (the wrapper's engine of the class), the
// cells and pop-ups of the class's window, and one end report per link. The
// state lives where the host keeps it. GUI thread only.
class CLASSKIT_EXPORT LinkMicController
{
public:
    LinkMicController(ClassroomHost *host, RtcManager *rtc);
    ~LinkMicController();

    LinkMicController(const LinkMicController &) = delete;
    LinkMicController &operator=(const LinkMicController &) = delete;

    // The raise rule: a link-mic event that asks for the student's attention
    // (the program's list) brings the main window forward, unless the class's
    // window is full screen and active.
    void raiseFor(const QString &eventType);

    // Multi-user link.
    void multipleLinkMicrophoneInvitation(const QVariantMap &event);
    void multipleLinkHandsUpSucceed();
    void multipleLinkHandsUpFailure();
    void multipleLinkCancleHandsUpSucceed();
    void multipleLinkCancleHandsUpFailure();
    // The teacher passed over this student: his raised hand goes down.
    void multipleLinkTeacherIgnoreOnself();
    // Only a hand the student raised himself in this link is chosen.
    void multipleLinkTeacherAgreeOnself();
    void multipleLinkTeacherAgreeOther(const QVariantMap &event);
    void multipleLinkTeacherHangupOneself();
    void multipleLinkHangUp(const QVariantMap &event);
    // The student's own hang-up was delivered: his cell and the hang-up pop-up go.
    void multipleLinkHangupSuccess();
    void hangUpAll();
    void muteInteractiveVideo(const QVariantMap &event);
    // Single link and teacher link commands.
    void singleLinkMicrophoneInvitation(const QVariantMap &event);
    void singleLinkConnectOneselfSucceed();
    void singleLinkConnectFailed();
    void singleTeacherConnectOther(const QVariantMap &event);
    void singleLinkTeacherCancle();
    // The Agora engine's role change: the data points, the link's end and the
    // deferred move to the lecturer's room.
    void clientRoleChanged(const QVariantMap &event);

    // The key of the student's own cell: his id in decimal, as the program keeps it.
    QString ownKey() const;

private:
    // The invitation's reply peer, media, id and proportion.
    void storeInvitation(const QVariantMap &event, SpeakMode mode);
    // The key the own cell of a multi-user link goes by in the class's window.
    QString multiLinkOwnKey() const;
    // The begin report opens the link's one end report; a link the program
    // does not report the beginning of still gets its end report.
    void reportLinkBegin(const QString &url, SpeakMode mode, bool post = true);
    void reportLinkEnd(SpeakMode mode);
    // The class-phase move to the lecturer's room that waited for the role change.
    void finishDeferredSwitch();

    ClassroomHost *m_host;
    RtcManager *m_rtc;
    // Set by a link's begin report, cleared by its first end report.
    bool m_linkEndPending = false;
};

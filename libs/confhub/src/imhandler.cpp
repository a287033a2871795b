/*
 * Turns the IM wrapper's callbacks into event maps: a callback picks a type string, and
 * EventOutlet::send builds the map, has the fields filled in and dispatches it before it returns.
 * Events whose fields are shared between the signalling handlers go through LinkMicEvents; the
 * others insert their fields here. Login, logout and group results are logged and send no event,
 * and a successful login goes on to join the group. Both invitations first store their sender in
 * TencentIMInfo, state that lives outside this handler, and then send.
 */
#include "imhandler.h"

#include "confhublogging.h"
#include "eventtext.h"
#include "imsdkwrap.h"
#include "linkmicevents.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "tencentiminfo.h"

namespace {

// Looked up at the moment of use, not kept, so a callback works on the object that is current
// then. The result is null while there is no RtmInfoManager, so callers test it.
TencentIMInfo *imInfo()
{
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    return identities ? identities->getTencentIMInfo() : nullptr;
}

} // namespace

IMHandler::IMHandler() : m_outlet(RtcManager::EventSignal::Tencent) {}

// A null sender is stored as an empty id and replaces the earlier teacher. Without a TencentIMInfo
// the id is dropped, and the invitation event still goes out.
void IMHandler::rememberTeacher(const char *sender)
{
    if (TencentIMInfo *info = imInfo())
        info->setTeacherImUserid(eventText(sender));
}

void IMHandler::onLoginSuccess()
{
    qCDebug(lcConfhub) << "腾讯IM登录成功";
    const TencentIMInfo *info = imInfo();
    // Without a TencentIMInfo the group id is empty, and constData() then points to an empty
    // terminated text, not to null. The bytes sit in a named local because the pointer handed to
    // groupJoin is valid only while they live.
    const QByteArray groupId = info ? info->getGroupId().toUtf8() : QByteArray();
    ImSdkWrap::Instance().groupJoin(groupId.constData());
}

// A failed login ends here: the group is not joined and no event leaves.
void IMHandler::onLoginFailure(int)
{
    qCDebug(lcConfhub) << "腾讯IM登录失败";
}

void IMHandler::onLogoutSuccess()
{
    qCDebug(lcConfhub) << "腾讯IM登出成功";
}

void IMHandler::onLogoutFailure(int)
{
    qCDebug(lcConfhub) << "腾讯IM登出失败";
}

void IMHandler::onGroupJoinSuccess()
{
    qCDebug(lcConfhub) << "腾讯IM加群成功";
}

void IMHandler::onGroupJoinFailure(int)
{
    qCDebug(lcConfhub) << "腾讯IM加群失败";
}

void IMHandler::onGroupQuitSuccess()
{
    qCDebug(lcConfhub) << "腾讯IM退群成功";
}

void IMHandler::onGroupQuitFailure(int)
{
    qCDebug(lcConfhub) << "腾讯IM退群失败";
}

// An empty body builds no map and does not touch the outlet's unheard count, which grows inside
// send().
void IMHandler::onMessageReceived(const char *) {}

void IMHandler::onReserved(uint32_t, uint32_t, uint32_t, uint32_t) {}

void IMHandler::onMultipleLinkHandsUpSucceed()
{
    m_outlet.send(QStringLiteral("multipleLinkHandsUpSucceed"));
}

void IMHandler::onMultipleLinkHandsUpFailure()
{
    m_outlet.send(QStringLiteral("multipleLinkHandsUpFailure"));
}

void IMHandler::onMultipleLinkCancleHandsUpSucceed()
{
    m_outlet.send(QStringLiteral("multipleLinkCancleHandsUpSucceed"));
}

void IMHandler::onMultipleLinkCancleHandsUpFailure()
{
    m_outlet.send(QStringLiteral("multipleLinkCancleHandsUpFailure"));
}

// The type string has "Link" in it, while the one for the failure below has not; receivers must
// match both exactly as spelled. The flag is not passed on.
void IMHandler::onSingleConnectOneselfSucceed(bool)
{
    m_outlet.send(QStringLiteral("singleLinkConnectOneselfSucceed"));
}

void IMHandler::onSingleConnectOneselfFailed(bool)
{
    m_outlet.send(QStringLiteral("singleConnectOneselfFailed"));
}

void IMHandler::onHangUpSuccess()
{
    m_outlet.send(QStringLiteral("hangUpSuccess"));
}

// A failed hang-up sends nothing, so a receiver learns of success alone.
void IMHandler::onHangUpFailed() {}

void IMHandler::onRejectInteractionSuccess()
{
    m_outlet.send(QStringLiteral("rejectInteractionSuccess"));
}

void IMHandler::onRejectInteractionFailed()
{
    m_outlet.send(QStringLiteral("rejectInteractionFailed"));
}

// The teacher is stored before the event leaves, so a receiver that answers at once already finds
// the new id. It is stored even when nobody listens and send() drops the event.
void IMHandler::onSingleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId,
                                                 const char *wholeBodySize)
{
    rememberTeacher(sender);
    LinkMicEvents::singleInvitation(m_outlet, sender, videoType, interactionId, wholeBodySize);
}

void IMHandler::onSingleLinkTeacherCancel()
{
    m_outlet.send(QStringLiteral("singleLinkTeacherCancle"));
}

void IMHandler::onMultipleLinkHangUp(const char *tmId, const char *interactionId)
{
    LinkMicEvents::hangUp(m_outlet, tmId, interactionId);
}

void IMHandler::onHangUpAll(const char *tmId, const char *)
{
    // The interaction id is not passed on by this vendor.
    m_outlet.send(QStringLiteral("hangUpAll"),
                  [tmId](QVariantMap &vm) { vm.insert(QStringLiteral("uid"), eventText(tmId)); });
}

void IMHandler::onMuteInteractiveVideo(bool mute)
{
    LinkMicEvents::muteVideo(m_outlet, mute);
}

// Same order as the single invitation: store the teacher, then send. The time-out is passed
// through unchanged.
void IMHandler::onMultipleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId,
                                                   const char *wholeBodySize, int timeout)
{
    rememberTeacher(sender);
    LinkMicEvents::multipleInvitation(m_outlet, sender, videoType, interactionId, wholeBodySize, timeout);
}

void IMHandler::onMultipleLinkTeacherAgreeOnself(int, const char *)
{
    m_outlet.send(QStringLiteral("multipleLinkTeacherAgreeOnself"));
}

void IMHandler::onMultipleLinkTeacherAgreeOther(int videoType, const char *trtcId, const char *unifiedId,
                                                const char *avatar, const char *name)
{
    LinkMicEvents::agreeOther(m_outlet, videoType, trtcId, unifiedId, avatar, name);
}

void IMHandler::onMultipleLinkTeacherHangupOneself()
{
    m_outlet.send(QStringLiteral("multipleLinkTeacherHangupOneself"));
}

// Video type and unified id are left out here, whereas agreeOther puts both in its map. Capturing
// by reference works because send() runs the fill before it returns, while the arguments still
// exist.
void IMHandler::onSingleTeacherConnectOther(int, const char *tmId, const char *, const char *avatar,
                                            const char *name)
{
    m_outlet.send(QStringLiteral("singleTeacherConnectOther"), [&](QVariantMap &vm) {
        vm.insert(QStringLiteral("uid"), eventText(tmId));
        vm.insert(QStringLiteral("avatar"), eventText(avatar));
        vm.insert(QStringLiteral("studentName"), eventText(name));
    });
}

// The text is stored under jsonBytes as a QString, while the RTC handler's "metaData" event stores
// a QByteArray under the same key.
void IMHandler::onBeginHomeWork(const char *text)
{
    m_outlet.send(QStringLiteral("beginHomeWork"),
                  [text](QVariantMap &vm) { vm.insert(EventOutlet::jsonBytesKey(), eventText(text)); });
}

void IMHandler::onEndHomeWork(const char *text)
{
    m_outlet.send(QStringLiteral("endHomeWork"),
                  [text](QVariantMap &vm) { vm.insert(EventOutlet::jsonBytesKey(), eventText(text)); });
}

void IMHandler::onSwitchChannel(const char *) {}

// The link-mic handlers' bodies: what the class's window shows, what the
// engine of the class does with the student's media, and the reports.
#include "linkmiccontroller.h"

#include "appproperties.h"
#include "classkitlogging.h"
#include "classkittrace.h"
#include "classmanager.h"
#include "classprogram.h"
#include "classroomhost.h"
#include "classroomwindow.h"
#include "cseatlink.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "rtcmanager.h"
#include "toast.h"

#include <QWidget>


namespace {

constexpr int kToastKind = 20;
// A single invitation always stays open this long; its event carries no timeout.
constexpr int kSingleInvitationSeconds = 10;
// The roles the Agora engine reports after a change.
constexpr int kBroadcasterRole = 1;
// Only these two roles are acted on in clientRoleChanged; other values are ignored there.
constexpr int kAudienceRole = 2;

void toast(const char *text)
{
    Toast::showToast(kToastKind, QString::fromUtf8(text), nullptr);
}

} // namespace

LinkMicController::LinkMicController(ClassroomHost *host, RtcManager *rtc) : m_host(host), m_rtc(rtc)
{
}

LinkMicController::~LinkMicController() = default;

// The student's id as the program supplies it. It names the own cell in single links and is the
// fallback name in multi-user ones.
QString LinkMicController::ownKey() const
{
    return m_host->program().studentKey();
}

void LinkMicController::raiseFor(const QString &eventType)
{
    // The program decides which events may raise the window. For the others, as when no classroom
    // is open, nothing is raised.
    ClassroomWindow *classroom = m_host->program().raisesFor(eventType) ? m_host->classroomWindow() : nullptr;
    if (!classroom)
        return;
    QWidget *window = classroom->classroomWidget();
    // Every condition must hold before raising is skipped: a full-screen window that is minimized,
    // hidden or inactive still has to come forward, and so does a widget embedded in another
    // window.
    if (window->isFullScreen() && !window->isMinimized() && !window->isHidden() && window->isActiveWindow()
        && window->isWindow())
        return;
    // The classroom comes forward; the course page behind it keeps its size.
    m_host->showMainWidget();
}

// ---- shared steps ----

void LinkMicController::storeInvitation(const QVariantMap &event, SpeakMode mode)
{
    // The mode and the ids are stored before any invitation is shown, because the later accept,
    // begin and end steps read them from this shared state rather than from the event.
    InteractionManager *interaction = m_host->linkMicState();
    interaction->setSpeakType(mode);
    // The signalling layer checked the sender before the event was made: the
    // invitation's sender is the one peer the replies go to.
    m_rtc->rememberInvitingTeacher(event.value(QStringLiteral("rtmUserid")).toString());
    // A missing or non-numeric entry converts to 0, and the cast to MediaType checks no range, so
    // the event's value is taken as it comes.
    const int videoType = event.value(QStringLiteral("videoType")).toInt();
    interaction->setMediaType(static_cast<MediaType>(videoType));
    interaction->setInteractionId(event.value(QStringLiteral("interactionId")).toString());
    qCDebug(lcClasskit) << "当前的连麦类型为:" << videoType;
    interaction->setVideoProportion(event.value(QStringLiteral("videoProportion")).toString());
}

QString LinkMicController::multiLinkOwnKey() const
{
    ClassroomWindow *window = m_host->classroomWindow();
    // The window chooses between the student's id and the stream key, as layouts may name their
    // cells differently. Without a window the student's id is used.
    return window ? window->ownLinkKey(ownKey(), m_rtc->ownStreamKey(ownKey())) : ownKey();
}

void LinkMicController::reportLinkBegin(const QString &url, SpeakMode mode, bool post)
{
    // Set even when the begin request is not posted, so that a link whose beginning went
    // unreported still gets its end report.
    m_linkEndPending = true;
    if (!post)
        return;
    HttpUtil *http = HttpUtil::getInstance();
    if (mode == SpeakModeSingle) {
        // The reply is only logged: a failed request neither undoes the link nor clears the
        // pending end.
        const QByteArray reply = http->begainSingleMicrophone(url, false);
        qCDebug(lcClasskit).noquote() << "请求单人开始连麦结果:" << QString::fromUtf8(reply);
    } else {
        const QByteArray reply = http->begainMultiMicrophone(url, false);
        qCDebug(lcClasskit).noquote() << "请求多人开始连麦结果" << QString::fromUtf8(reply);
    }
}

void LinkMicController::reportLinkEnd(SpeakMode mode)
{
    // One end report per link: the Agora role change that follows the
    // teacher's hang-up finds it sent already.
    if (!m_linkEndPending)
        return;
    // Lowered before the request goes out, so a second caller finds nothing to send. A failed
    // request is therefore not repeated.
    m_linkEndPending = false;
    HttpUtil *http = HttpUtil::getInstance();
    if (mode == SpeakModeSingle) {
        // A single link is identified by its interaction id together with the student's join id,
        // so the interaction id stored with the invitation must still be in place here.
        const QString url = HttpUtil::appendQuery(
            AppProperties::endSingleMicrophoneUrl.get(),
            {{QStringLiteral("interaction_id"), m_host->linkMicState()->getInteractionId()},
             {QStringLiteral("finish_user_join_id"), AppProperties::userJoinLiveRoomId.get()}});
        const QByteArray reply = http->endSingleMicrophone(url, false);
        qCDebug(lcClasskit).noquote() << "请求单人结束连麦结果:" << QString::fromUtf8(reply);
    } else {
        // A multi-user link is identified by the responder id alone, the same value its begin
        // report sent.
        const QString url =
            HttpUtil::appendQuery(AppProperties::endMultiMicrophoneUrl.get(),
                                  {{QStringLiteral("responderId"), AppProperties::userResponderId.get()}});
        const QByteArray reply = http->endMultiMicrophone(url, false);
        qCDebug(lcClasskit).noquote() << "请求多人结束连麦结果" << QString::fromUtf8(reply);
    }
}

void LinkMicController::finishDeferredSwitch()
{
    // The window first: it moves only while the stored teacher type still
    // differs; the wrapper's switch then stores the type and moves the room.
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->moveToTeacher(TeacherTypeTeacher);
    m_rtc->switchChannel(TeacherTypeTeacher);
}

// ---- multi-user link ----

void LinkMicController::multipleLinkMicrophoneInvitation(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    storeInvitation(event, SpeakModeMultiple);
    // Each new round starts with the student counted as not having talked yet.
    AppProperties::talked.set(false);
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showInvitation(SpeakModeMultiple, event.value(QStringLiteral("videoType")).toInt(),
                               event.value(QStringLiteral("timeout")).toInt());
}

void LinkMicController::multipleLinkHandsUpSucceed()
{
    CLASSKIT_REACHED();
    ClassroomWindow *window = m_host->classroomWindow();
    // Without a classroom there is no place for the waiting popup, and the toast is withheld along
    // with it.
    if (!window)
        return;
    window->showHandUpPopup(true);
    toast("等待老师选择中");
}

void LinkMicController::multipleLinkHandsUpFailure()
{
    CLASSKIT_REACHED();
    // The popup is left as it is; the failure is only told, and only while a classroom is open.
    if (m_host->classroomWindow())
        toast("网络错误，举手失败");
}

void LinkMicController::multipleLinkCancleHandsUpSucceed()
{
    CLASSKIT_REACHED();
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showHandUpPopup(false);
}

void LinkMicController::multipleLinkCancleHandsUpFailure()
{
    CLASSKIT_REACHED();
    // The waiting popup stays up, since the hand is still raised.
    if (m_host->classroomWindow())
        toast("网络错误，取消举手失败");
}

void LinkMicController::multipleLinkTeacherIgnoreOnself()
{
    CLASSKIT_REACHED();
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showHandUpPopup(false);
}

void LinkMicController::multipleLinkTeacherAgreeOnself()
{
    CLASSKIT_REACHED();
    InteractionManager *interaction = m_host->linkMicState();
    // An agreement counts only while the student's own hand is up, so one that arrives after the
    // hand was withdrawn does not open the microphone.
    if (!interaction->getInitiativeHandUp())
        return;
    interaction->setSpeakType(SpeakModeMultiple);
    const MediaType media = interaction->getMediaType();
    ClassroomWindow *window = m_host->classroomWindow();
    // The own cell is opened before the microphone because the engine needs its window handle to
    // draw the camera picture. With no classroom the handle is 0 and the link goes ahead all the
    // same.
    const quintptr renderWindow = window ? window->openOwnLink(SpeakModeMultiple, multiLinkOwnKey()) : 0;
    qCDebug(lcClasskit) << "当前的连麦类型为:" << int(media);
    m_rtc->goOnMicrophone(reinterpret_cast<HWND>(renderWindow));
    toast("好幸运，你被老师选中啦");
    // Where the program tells the service of a multi-user link's beginning in
    // the strip layout only, the other layouts still end it once.
    const bool post = !m_host->program().multipleBeginInStripOnly()
                      || ClassManager::getInstance()->getLiveMode() == LiveModeThreeSplitStrip;
    // Reported after the engine was told to start. The post flag decides only whether the request
    // is sent; the pending end is recorded either way.
    reportLinkBegin(HttpUtil::appendQuery(AppProperties::begainMultiMicrophoneUrl.get(),
                                          {{QStringLiteral("id"), AppProperties::userResponderId.get()}}),
                    SpeakModeMultiple, post);
}

void LinkMicController::multipleLinkTeacherAgreeOther(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    InteractionManager *interaction = m_host->linkMicState();
    interaction->setSpeakType(SpeakModeMultiple);
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->addOtherCell(event.value(QStringLiteral("uid")).toString(),
                             event.value(QStringLiteral("studentName")).toString(),
                             event.value(QStringLiteral("avatar")).toString());
    // Only a student still waiting with a raised hand is consoled; the others just see the new
    // cell.
    if (interaction->getVideoInteractiveStatus() == VideoInteractiveHandUp)
        toast("别着急，下一个就是你啦");
}

void LinkMicController::multipleLinkTeacherHangupOneself()
{
    CLASSKIT_REACHED();
    // An engine that reports the finished change does so as "clientRoleChanged".
    m_rtc->goOffMicrophone();
    if (ClassroomWindow *window = m_host->classroomWindow()) {
        // While a game holds the link cells, the ordinary cells and the hang-up popup are left
        // alone.
        if (window->gameHoldsLinkCells()) {
            window->removeGameCell(ownKey());
        } else {
            // The own cell goes by the key it came with: a multi-user link may
            // key it by the student's stream, a single link by the student's id.
            QString key = multiLinkOwnKey();
            // If the stream key is s7 and the student's id is 42, s7 is tried first, and when no
            // cell carries it, 42 is removed instead. When both keys are equal no lookup is
            // needed.
            if (key != ownKey() && !window->linkCell(key, false))
                key = ownKey();
            window->removeCell(key);
            window->showHangUpPopup(false);
        }
    }
    // Sent even when no classroom is open, since the link exists for the service regardless of the
    // window. It does nothing if no begin was recorded.
    reportLinkEnd(SpeakModeMultiple);
    m_rtc->downMicrophone();
}

void LinkMicController::multipleLinkHangUp(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    ClassroomWindow *window = m_host->classroomWindow();
    if (!window)
        return;
    // This may be any participant, so the cell goes by the event's id and not by the student's
    // own.
    const QString uid = event.value(QStringLiteral("uid")).toString();
    if (window->gameHoldsLinkCells()) {
        window->removeGameCell(uid);
        return;
    }
    window->removeCell(uid);
    // The popups belong to the student's own link and must stay when somebody else hangs up.
    if (uid == ownKey()) {
        window->showHandUpPopup(false);
        window->showHangUpPopup(false);
    }
}

void LinkMicController::multipleLinkHangupSuccess()
{
    CLASSKIT_REACHED();
    ClassroomWindow *window = m_host->classroomWindow();
    if (!window)
        return;
    // Only the window is tidied here; the end report follows from the role change in
    // clientRoleChanged.
    window->removeCell(ownKey());
    window->showHangUpPopup(false);
}

// Ends the round for everybody and sends no end report itself. A pending one waits until
// clientRoleChanged sees the audience role or multipleLinkTeacherHangupOneself runs.
void LinkMicController::hangUpAll()
{
    CLASSKIT_REACHED();
    ClassroomWindow *window = m_host->classroomWindow();
    // The game cells stay.
    if (window)
        window->removeAllCells();
    InteractionManager *interaction = m_host->linkMicState();
    // Read before the microphone is released, so the messages below follow the mode of the link
    // that is ending.
    const SpeakMode speakMode = interaction->getSpeakType();
    m_rtc->goOffMicrophone();
    // The engine has left the microphone by now, so a missing window skips only the popups and
    // messages.
    if (!window)
        return;
    window->showHandUpPopup(false);
    window->showHangUpPopup(false);
    if (speakMode == SpeakModeSingle) {
        // The flag marks a hang-up begun by the student, who needs no message that the teacher did
        // it. It is used up here, so the next hang-up by the teacher is announced again.
        if (interaction->getInitiativeHangup())
            interaction->setInitiativeHangup(false);
        else
            toast("老师已挂断连麦");
    } else {
        // An invitation still waiting for an answer is void once the round is over.
        window->hideInvitation();
        toast("老师已结束本轮连麦");
    }
}

void LinkMicController::muteInteractiveVideo(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    // A missing entry reads as false, which means the camera is turned on.
    const bool mute = event.value(QStringLiteral("muteVideo")).toBool();
    ClassroomWindow *window = m_host->classroomWindow();
    // With no own cell the student is not shown in a link, so the camera is left untouched.
    QWidget *cell = window ? window->linkCell(ownKey(), true) : nullptr;
    if (!cell)
        return;
    // If the engine refuses the change, the cell's painting must stay as it is, or Qt and the
    // engine would both draw into it or neither would.
    if (!m_rtc->muteOwnCamera(mute))
        return;
    // Qt paints the cell while the camera is off, the engine while it is on.
    cell->setUpdatesEnabled(mute);
    // Painted at once, so the engine's last camera frame does not linger until the next paint
    // event.
    if (mute)
        cell->repaint();
}

// ---- single link ----

void LinkMicController::singleLinkMicrophoneInvitation(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    storeInvitation(event, SpeakModeSingle);
    // The event's own timeout, if it had one, is not read; the fixed length is used instead.
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showInvitation(SpeakModeSingle, event.value(QStringLiteral("videoType")).toInt(),
                               kSingleInvitationSeconds);
}

void LinkMicController::singleLinkConnectOneselfSucceed()
{
    CLASSKIT_REACHED();
    InteractionManager *interaction = m_host->linkMicState();
    interaction->setSpeakType(SpeakModeSingle);
    ClassroomWindow *window = m_host->classroomWindow();
    // As in the multi-user case, the cell comes first to provide the render handle, but a single
    // link names it by the student's id without asking for a stream key.
    const quintptr renderWindow = window ? window->openOwnLink(SpeakModeSingle, ownKey()) : 0;
    m_rtc->goOnMicrophone(reinterpret_cast<HWND>(renderWindow));
    // The class hears of it; or the teacher gets the acceptance once more,
    // untracked, so no second success follows.
    if (m_host->program().confirmsAcceptance())
        m_rtc->confirmAcceptance(m_host->program().acceptanceCommand());
    else
        m_rtc->upMicrophone();
    // The stored interaction id is sent here and again in the end report, which is how the service
    // can match the two.
    reportLinkBegin(HttpUtil::appendQuery(AppProperties::begainSingleMicrophoneUrl.get(),
                                          {{QStringLiteral("interaction_id"), interaction->getInteractionId()},
                                           {QStringLiteral("user_join_id"), AppProperties::userJoinLiveRoomId.get()}}),
                    SpeakModeSingle);
}

void LinkMicController::singleLinkConnectFailed()
{
    CLASSKIT_REACHED();
    // Shown even when no classroom is open, unlike the failures of a raised hand.
    toast("网络错误，连麦失败");
}

void LinkMicController::singleTeacherConnectOther(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->addOtherCell(event.value(QStringLiteral("uid")).toString(),
                             event.value(QStringLiteral("studentName")).toString(),
                             event.value(QStringLiteral("avatar")).toString());
}

void LinkMicController::singleLinkTeacherCancle()
{
    CLASSKIT_REACHED();
    // With the flag lowered, an agreement that still arrives for a raised hand is ignored by
    // multipleLinkTeacherAgreeOnself.
    m_host->linkMicState()->setInitiativeHandUp(false);
    m_rtc->goOffMicrophone();
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->hideInvitation();
}

void LinkMicController::clientRoleChanged(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    // Read first, so that the end report below names the kind of link that was running when the
    // event arrived.
    const SpeakMode speakMode = m_host->linkMicState()->getSpeakType();
    const int newRole = event.value(QStringLiteral("newRole")).toInt();
    // The start of the link is only recorded as an action: the cell and the begin report were
    // handled when the link was accepted.
    if (newRole == kBroadcasterRole) {
        m_host->reportAction(ClassroomHost::ClassAction::LinkMicStart);
        return;
    }
    // A missing role reads as 0 and ends here, so it cannot be taken for a hang-up.
    if (newRole != kAudienceRole)
        return;
    m_host->reportAction(ClassroomHost::ClassAction::LinkMicEnd);
    if (ClassroomWindow *window = m_host->classroomWindow()) {
        window->removeCell(ownKey());
        window->showHangUpPopup(false);
    }
    // Covers the links that ended without the teacher's individual hang-up; after that hang-up the
    // pending flag is already down and nothing is sent twice.
    reportLinkEnd(speakMode);
    CSeatlink *engine = m_rtc->getStudentLive();
    // A channel switch put off during the link is carried out now that the engine has confirmed
    // the audience role.
    if (engine && engine->getSwitchChannelType() == SwitchChannelDeferred) {
        finishDeferredSwitch();
        // Reset after the switch, so that the next change to the audience role does not switch the
        // channel again.
        engine->setSwitchChannelType(SwitchChannelNone);
    }
}

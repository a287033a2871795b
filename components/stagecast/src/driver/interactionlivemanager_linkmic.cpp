// The link-mic handlers: invitations, the hand, the teacher's choice and
// hang-ups, the student's media on and off the microphone (through the
// wrapper's engine of the class), the link-mic cells and pop-ups of the class's
// window, and the begin and end reports. The state lives in the real-time
// wrapper's InteractionManager.
#include "interactionlivemanager.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classroomwindow.h"
#include "cseatlink.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"
#include "toast.h"

namespace {

constexpr int kToastKind = 20;
// A single invitation always stays open this long; its event carries no timeout.
constexpr int kSingleInvitationSeconds = 10;
constexpr int kAgoraBroadcaster = 1;
constexpr int kAgoraAudience = 2;

QString ownKey()
{
    return QString::number(AppDataManager::getInstance()->getUserInfo().tmId);
}

void toast(const char *text)
{
    Toast::showToast(kToastKind, QString::fromUtf8(text), nullptr);
}

} // namespace

QString InteractionLiveManager::userInfoQuery(const QString &uid)
{
    return ThreeSplitScreenWidget::userInfoQuery(uid);
}

// ---- shared steps ----

void InteractionLiveManager::storeInvitation(const QVariantMap &event, SpeakMode mode)
{
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    interaction->setSpeakType(mode);
    // The signalling layer checked the sender before the event was made: the
    // invitation's sender is the one peer the replies go to.
    m_rtcManager->rememberInvitingTeacher(event.value(QStringLiteral("rtmUserid")).toString());
    const int videoType = event.value(QStringLiteral("videoType")).toInt();
    interaction->setMediaType(static_cast<MediaType>(videoType));
    interaction->setInteractionId(event.value(QStringLiteral("interactionId")).toString());
    qCDebug(lcStagecast) << "当前的连麦类型为:" << videoType;
    interaction->setVideoProportion(event.value(QStringLiteral("videoProportion")).toString());
}

void InteractionLiveManager::goOnMicrophone(quintptr renderWindow)
{
    m_rtcManager->goOnMicrophone(reinterpret_cast<HWND>(renderWindow));
}

void InteractionLiveManager::leaveMicrophone()
{
    // An engine that reports the finished change does so as "clientRoleChanged".
    m_rtcManager->goOffMicrophone();
}

QString InteractionLiveManager::multiLinkOwnKey() const
{
    ClassroomWindow *window = getClassroomWindow();
    return window ? window->ownLinkKey(ownKey(), m_rtcManager->ownStreamKey(ownKey())) : ownKey();
}

void InteractionLiveManager::reportLinkBegin(const QString &url, SpeakMode mode)
{
    m_linkEndPending = true;
    HttpUtil *http = HttpUtil::getInstance();
    if (mode == SpeakModeSingle) {
        const QByteArray reply = http->begainSingleMicrophone(url, false);
        qCDebug(lcStagecast).noquote() << "请求单人开始连麦结果:" << QString::fromUtf8(reply);
    } else {
        const QByteArray reply = http->begainMultiMicrophone(url, false);
        qCDebug(lcStagecast).noquote() << "请求多人开始连麦结果" << QString::fromUtf8(reply);
    }
}

void InteractionLiveManager::reportLinkEnd(SpeakMode mode)
{
    // One end report per link: the Agora role change that follows the
    // teacher's hang-up finds it sent already.
    if (!m_linkEndPending)
        return;
    m_linkEndPending = false;
    HttpUtil *http = HttpUtil::getInstance();
    if (mode == SpeakModeSingle) {
        const QString url = HttpUtil::appendQuery(
            AppProperties::endSingleMicrophoneUrl.get(),
            {{QStringLiteral("interaction_id"), m_rtcManager->getInteractionManager()->getInteractionId()},
             {QStringLiteral("finish_user_join_id"), AppProperties::userJoinLiveRoomId.get()}});
        const QByteArray reply = http->endSingleMicrophone(url, false);
        qCDebug(lcStagecast).noquote() << "请求单人结束连麦结果:" << QString::fromUtf8(reply);
    } else {
        const QString url =
            HttpUtil::appendQuery(AppProperties::endMultiMicrophoneUrl.get(),
                                  {{QStringLiteral("responderId"), AppProperties::userResponderId.get()}});
        const QByteArray reply = http->endMultiMicrophone(url, false);
        qCDebug(lcStagecast).noquote() << "请求多人结束连麦结果" << QString::fromUtf8(reply);
    }
}

void InteractionLiveManager::finishDeferredSwitch()
{
    // The window first: it moves only while the stored teacher type still
    // differs; the wrapper's switch then stores the type and moves the room.
    if (ClassroomWindow *window = getClassroomWindow())
        window->moveToTeacher(TeacherTypeTeacher);
    m_rtcManager->switchChannel(TeacherTypeTeacher);
}

// ---- multi-user link ----

void InteractionLiveManager::multipleLinkMicrophoneInvitation(QVariantMap *event)
{
    traceHandler("multipleLinkMicrophoneInvitation");
    storeInvitation(*event, SpeakModeMultiple);
    AppProperties::talked.set(false);
    if (ClassroomWindow *window = getClassroomWindow())
        window->showInvitation(SpeakModeMultiple, event->value(QStringLiteral("videoType")).toInt(),
                               event->value(QStringLiteral("timeout")).toInt());
}

void InteractionLiveManager::multipleLinkHandsUpSucceed()
{
    traceHandler("multipleLinkHandsUpSucceed");
    ClassroomWindow *window = getClassroomWindow();
    if (!window)
        return;
    window->showHandUpPopup(true);
    toast("等待老师选择中");
}

void InteractionLiveManager::multipleLinkHandsUpFailure()
{
    traceHandler("multipleLinkHandsUpFailure");
    if (getClassroomWindow())
        toast("网络错误，举手失败");
}

void InteractionLiveManager::multipleLinkCancleHandsUpSucceed()
{
    traceHandler("multipleLinkCancleHandsUpSucceed");
    if (ClassroomWindow *window = getClassroomWindow())
        window->showHandUpPopup(false);
}

void InteractionLiveManager::multipleLinkCancleHandsUpFailure()
{
    traceHandler("multipleLinkCancleHandsUpFailure");
    if (getClassroomWindow())
        toast("网络错误，取消举手失败");
}

void InteractionLiveManager::multipleLinkTeacherAgreeOnself(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("multipleLinkTeacherAgreeOnself");
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    // Only a hand the student raised himself in this link is chosen.
    if (!interaction->getInitiativeHandUp())
        return;
    interaction->setSpeakType(SpeakModeMultiple);
    const MediaType media = interaction->getMediaType();
    ClassroomWindow *window = getClassroomWindow();
    const quintptr renderWindow = window ? window->openOwnLink(SpeakModeMultiple, multiLinkOwnKey()) : 0;
    qCDebug(lcStagecast) << "当前的连麦类型为:" << int(media);
    goOnMicrophone(renderWindow);
    toast("好幸运，你被老师选中啦");
    reportLinkBegin(HttpUtil::appendQuery(AppProperties::begainMultiMicrophoneUrl.get(),
                                          {{QStringLiteral("id"), AppProperties::userResponderId.get()}}),
                    SpeakModeMultiple);
}

void InteractionLiveManager::multipleLinkTeacherAgreeOther(QVariantMap *event)
{
    traceHandler("multipleLinkTeacherAgreeOther");
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    interaction->setSpeakType(SpeakModeMultiple);
    if (ClassroomWindow *window = getClassroomWindow())
        window->addOtherCell(event->value(QStringLiteral("uid")).toString(),
                             event->value(QStringLiteral("studentName")).toString(),
                             event->value(QStringLiteral("avatar")).toString());
    if (interaction->getVideoInteractiveStatus() == VideoInteractiveHandUp)
        toast("别着急，下一个就是你啦");
}

void InteractionLiveManager::multipleLinkTeacherHangupOneself()
{
    traceHandler("multipleLinkTeacherHangupOneself");
    leaveMicrophone();
    if (ClassroomWindow *window = getClassroomWindow()) {
        if (window->gameHoldsLinkCells()) {
            window->removeGameCell(ownKey());
        } else {
            // The own cell goes by the key it came with: a multi-user link may
            // key it by the student's stream, a single link by the student's id.
            QString key = multiLinkOwnKey();
            if (key != ownKey() && !window->linkCell(key, false))
                key = ownKey();
            window->removeCell(key);
            window->showHangUpPopup(false);
        }
    }
    reportLinkEnd(SpeakModeMultiple);
    m_rtcManager->downMicrophone();
}

void InteractionLiveManager::multipleLinkHangUp(QVariantMap *event)
{
    traceHandler("multipleLinkHangUp");
    ClassroomWindow *window = getClassroomWindow();
    if (!window)
        return;
    const QString uid = event->value(QStringLiteral("uid")).toString();
    if (window->gameHoldsLinkCells()) {
        window->removeGameCell(uid);
        return;
    }
    window->removeCell(uid);
    if (uid == ownKey()) {
        window->showHandUpPopup(false);
        window->showHangUpPopup(false);
    }
}

void InteractionLiveManager::hangUpAll(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("hangUpAll");
    // The game cells stay.
    removeAllVideoWidget();
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    const SpeakMode speakMode = interaction->getSpeakType();
    leaveMicrophone();
    ClassroomWindow *window = getClassroomWindow();
    if (!window)
        return;
    window->showHandUpPopup(false);
    window->showHangUpPopup(false);
    if (speakMode == SpeakModeSingle) {
        if (interaction->getInitiativeHangup())
            interaction->setInitiativeHangup(false);
        else
            toast("老师已挂断连麦");
    } else {
        window->hideInvitation();
        toast("老师已结束本轮连麦");
    }
}

void InteractionLiveManager::muteInteractiveVideo(QVariantMap *event)
{
    traceHandler("muteInteractiveVideo");
    const bool mute = event->value(QStringLiteral("muteVideo")).toBool();
    ClassroomWindow *window = getClassroomWindow();
    QWidget *cell = window ? window->linkCell(ownKey(), true) : nullptr;
    if (!cell)
        return;
    if (!m_rtcManager->muteOwnCamera(mute))
        return;
    // Qt paints the cell while the camera is off, the engine while it is on.
    cell->setUpdatesEnabled(mute);
    if (mute)
        cell->repaint();
}

// ---- single link ----

void InteractionLiveManager::singleLinkMicrophoneInvitation(QVariantMap *event)
{
    traceHandler("singleLinkMicrophoneInvitation");
    storeInvitation(*event, SpeakModeSingle);
    if (ClassroomWindow *window = getClassroomWindow())
        window->showInvitation(SpeakModeSingle, event->value(QStringLiteral("videoType")).toInt(),
                               kSingleInvitationSeconds);
}

void InteractionLiveManager::singleLinkConnectOneselfSucceed()
{
    traceHandler("singleLinkConnectOneselfSucceed");
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    interaction->setSpeakType(SpeakModeSingle);
    ClassroomWindow *window = getClassroomWindow();
    const quintptr renderWindow = window ? window->openOwnLink(SpeakModeSingle, ownKey()) : 0;
    goOnMicrophone(renderWindow);
    m_rtcManager->upMicrophone();
    reportLinkBegin(HttpUtil::appendQuery(AppProperties::begainSingleMicrophoneUrl.get(),
                                          {{QStringLiteral("interaction_id"), interaction->getInteractionId()},
                                           {QStringLiteral("user_join_id"), AppProperties::userJoinLiveRoomId.get()}}),
                    SpeakModeSingle);
}

void InteractionLiveManager::singleLinkConnectFailed()
{
    traceHandler("singleLinkConnectFailed");
    toast("网络错误，连麦失败");
}

void InteractionLiveManager::singleTeacherConnectOther(QVariantMap *event)
{
    traceHandler("singleTeacherConnectOther");
    if (ClassroomWindow *window = getClassroomWindow())
        window->addOtherCell(event->value(QStringLiteral("uid")).toString(),
                             event->value(QStringLiteral("studentName")).toString(),
                             event->value(QStringLiteral("avatar")).toString());
}

void InteractionLiveManager::singleLinkTeacherCancle()
{
    traceHandler("singleLinkTeacherCancle");
    m_rtcManager->getInteractionManager()->setInitiativeHandUp(false);
    leaveMicrophone();
    if (ClassroomWindow *window = getClassroomWindow())
        window->hideInvitation();
}

void InteractionLiveManager::clientRoleChanged(QVariantMap *event)
{
    traceHandler("clientRoleChanged");
    const SpeakMode speakMode = m_rtcManager->getInteractionManager()->getSpeakType();
    const int newRole = event->value(QStringLiteral("newRole")).toInt();
    if (newRole == kAgoraBroadcaster) {
        startDataPointRepointThread(DataPointReport::LianmaiStart);
        return;
    }
    if (newRole != kAgoraAudience)
        return;
    startDataPointRepointThread(DataPointReport::LianmaiEnd);
    if (ClassroomWindow *window = getClassroomWindow()) {
        window->removeCell(ownKey());
        window->showHangUpPopup(false);
    }
    reportLinkEnd(speakMode);
    CSeatlink *engine = m_rtcManager->getStudentLive();
    if (engine && engine->getSwitchChannelType() == SwitchChannelDeferred) {
        finishDeferredSwitch();
        engine->setSwitchChannelType(SwitchChannelNone);
    }
}

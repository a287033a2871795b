// The link-mic handlers: invitations, the hand, the teacher's choice and
// hang-ups, the student's media on and off the microphone on each vendor, the
// link-mic cells and pop-ups of the layout's window, and the begin and end
// reports. The state lives in the real-time wrapper's InteractionManager.
#include "interactionlivemanager.h"

#include "agorartminfo.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "cseatlink.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "mediabridge.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "stagecastlogging.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"
#include "toast.h"
#include "videointeractionlayout.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kToastKind = 20;
// A single invitation always stays open this long; its event carries no timeout.
constexpr int kSingleInvitationSeconds = 10;
constexpr int kTrtcAnchor = 20;
constexpr int kTrtcAudience = 21;
constexpr int kMainRoom = 1;
constexpr int kAgoraBroadcaster = 1;
constexpr int kAgoraAudience = 2;

bool isThreeSplit(LiveMode mode)
{
    return mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction;
}

bool isClassroomMode(LiveMode mode)
{
    return isThreeSplit(mode) || mode == LiveModeWholeBody;
}

QString ownKey()
{
    return QString::number(AppDataManager::getInstance()->getUserInfo().tmId);
}

// One request of the engine switch; its code is not looked at.
void bridge(int (Mediabridge::*operation)(const char *), const QJsonObject &request)
{
    (Mediabridge::GetInstance()->*operation)(QJsonDocument(request).toJson(QJsonDocument::Compact).constData());
}

void toast(const char *text)
{
    Toast::showToast(kToastKind, QString::fromUtf8(text), nullptr);
}

bool isGaming()
{
    return AppProperties::isInteractiveGaming.get();
}

quintptr nativeWindowOf(QWidget *widget)
{
    return widget ? static_cast<quintptr>(widget->winId()) : 0;
}

} // namespace

QString InteractionLiveManager::userInfoQuery(const QString &uid)
{
    return HttpUtil::appendQuery(AppProperties::userInfoUrl.get(),
                                 {{QStringLiteral("uIds"), uid},
                                  {QStringLiteral("live_room_id"), AppProperties::liveRoomId.get()}});
}

// ---- shared steps ----

void InteractionLiveManager::storeInvitation(const QVariantMap &event, SpeakMode mode)
{
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    interaction->setSpeakType(mode);
    // The signalling layer checked the sender before the event was made: the
    // invitation's sender is the one peer the replies go to.
    const QString peer = event.value(QStringLiteral("rtmUserid")).toString();
    RtmInfoManager *rtm = RtmManager::getInstance()->getRtmInfoManager();
    if (m_rtcManager->getRtcManufacturer() == RtcManufacturerTencent) {
        if (TencentIMInfo *im = rtm ? rtm->getTencentIMInfo() : nullptr)
            im->setTeacherImUserid(peer);
    } else if (AgoraRtmInfo *agora = rtm ? rtm->getAgoraRtmInfo() : nullptr) {
        agora->setTeacherRtmUserid(peer);
    }
    const int videoType = event.value(QStringLiteral("videoType")).toInt();
    interaction->setMediaType(static_cast<MediaType>(videoType));
    interaction->setInteractionId(event.value(QStringLiteral("interactionId")).toString());
    qCDebug(lcStagecast) << "当前的连麦类型为:" << videoType;
    interaction->setVideoProportion(event.value(QStringLiteral("videoProportion")).toString());
}

void InteractionLiveManager::goOnMicrophone(quintptr renderWindow)
{
    const MediaType media = m_rtcManager->getInteractionManager()->getMediaType();
    switch (m_rtcManager->getRtcManufacturer()) {
    case RtcManufacturerAgora:
        if (CSeatlink *engine = m_rtcManager->getStudentLive())
            engine->rtcSetClientRole(false, media != MediaTypeAudio);
        break;
    case RtcManufacturerTencent:
        bridge(&Mediabridge::SwitchRole, {{QStringLiteral("role"), kTrtcAnchor}, {QStringLiteral("channelType"), kMainRoom}});
        bridge(&Mediabridge::StartLocalAudio, {{QStringLiteral("channelType"), kMainRoom}});
        // Window 0 would be no window of ours: without a cell there is no preview.
        if (media == MediaTypeAudioVideo && renderWindow != 0)
            bridge(&Mediabridge::StartLocalPreview, {{QStringLiteral("renderWnd"), double(renderWindow)}});
        break;
    }
}

void InteractionLiveManager::leaveMicrophone()
{
    switch (m_rtcManager->getRtcManufacturer()) {
    case RtcManufacturerAgora:
        // The engine reports the finished change as "clientRoleChanged".
        if (CSeatlink *engine = m_rtcManager->getStudentLive())
            engine->rtcSetClientRole(true, false);
        break;
    case RtcManufacturerTencent:
        bridge(&Mediabridge::SwitchRole, {{QStringLiteral("role"), kTrtcAudience}, {QStringLiteral("channelType"), kMainRoom}});
        bridge(&Mediabridge::StopLocalPreview, {{QStringLiteral("stopLocalAudio"), true}});
        break;
    }
}

quintptr InteractionLiveManager::addOwnCell(LiveMode liveMode, const QString &key)
{
    const QString avatar = AppProperties::avatar.get();
    InteractionWidget *panel = nullptr;
    if (liveMode == LiveModeWholeBody && m_wholeBodyScreenWidget)
        panel = m_wholeBodyScreenWidget->getInteractionWidget();
    else if (liveMode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget)
        panel = m_threeSplitScreenWidget->getInteractionWidget();
    if (panel) {
        traceForward(panel->parentWidget(), "InteractionWidget::addWidget");
        panel->addWidget(PeopleTypeSelf, key, QStringLiteral("我"), avatar);
        return nativeWindowOf(panel->getCurrentWidget(key));
    }
    if (liveMode == LiveModeThreeSplitInteraction && m_threeSplitScreenWidget) {
        VideoInteractionLayout *layout = m_threeSplitScreenWidget->getVideoInteractionLayout();
        if (!layout)
            return 0;
        traceForward(m_threeSplitScreenWidget, "VideoInteractionLayout::addItem");
        layout->addItem(key, userInfoQuery(key), QStringLiteral("自己"), true, true);
        // The tile's own render surface, so the camera never goes to window 0.
        return nativeWindowOf(layout->getCurrentWidget(key));
    }
    return 0;
}

void InteractionLiveManager::addOtherCell(LiveMode liveMode, const QString &uid, const QString &name,
                                          const QString &avatar)
{
    InteractionWidget *panel = nullptr;
    if (liveMode == LiveModeWholeBody && m_wholeBodyScreenWidget)
        panel = m_wholeBodyScreenWidget->getInteractionWidget();
    else if (liveMode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget)
        panel = m_threeSplitScreenWidget->getInteractionWidget();
    if (panel) {
        traceForward(panel->parentWidget(), "InteractionWidget::addWidget");
        panel->addWidget(PeopleTypeOther, uid, name, avatar);
    } else if (liveMode == LiveModeThreeSplitInteraction && m_threeSplitScreenWidget) {
        if (VideoInteractionLayout *layout = m_threeSplitScreenWidget->getVideoInteractionLayout()) {
            traceForward(m_threeSplitScreenWidget, "VideoInteractionLayout::addItem");
            layout->addItem(uid, userInfoQuery(uid), QString(), true, false);
        }
    }
}

void InteractionLiveManager::removeCell(LiveMode liveMode, const QString &uid)
{
    if (liveMode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "InteractionWidget::removeWidget");
        m_wholeBodyScreenWidget->getInteractionWidget()->removeWidget(uid);
    } else if (liveMode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "InteractionWidget::removeWidget");
        m_threeSplitScreenWidget->getInteractionWidget()->removeWidget(uid);
    } else if (liveMode == LiveModeThreeSplitInteraction && m_threeSplitScreenWidget) {
        if (VideoInteractionLayout *layout = m_threeSplitScreenWidget->getVideoInteractionLayout()) {
            traceForward(m_threeSplitScreenWidget, "VideoInteractionLayout::removeItem");
            layout->removeItem(uid);
        }
    }
}

void InteractionLiveManager::showCancleHandsUp(LiveMode liveMode, bool shown)
{
    const char *operation = shown ? "showCancleHandsUpWidget" : "hideCancleHandsUpWidget";
    if (liveMode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, operation);
        shown ? m_wholeBodyScreenWidget->showCancleHandsUpWidget() : m_wholeBodyScreenWidget->hideCancleHandsUpWidget();
    } else if (isThreeSplit(liveMode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, operation);
        shown ? m_threeSplitScreenWidget->showCancleHandsUpWidget()
              : m_threeSplitScreenWidget->hideCancleHandsUpWidget();
    }
}

void InteractionLiveManager::showHangup(LiveMode liveMode, bool shown)
{
    const char *operation = shown ? "showHangupWidget" : "hideHangupWidget";
    if (liveMode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, operation);
        shown ? m_wholeBodyScreenWidget->showHangupWidget() : m_wholeBodyScreenWidget->hideHangupWidget();
    } else if (isThreeSplit(liveMode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, operation);
        shown ? m_threeSplitScreenWidget->showHangupWidget() : m_threeSplitScreenWidget->hideHangupWidget();
    }
}

void InteractionLiveManager::hideInvitation(LiveMode liveMode)
{
    if (liveMode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "hideInteractiveInvitedDialog");
        m_wholeBodyScreenWidget->hideInteractiveInvitedDialog();
    } else if (isThreeSplit(liveMode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "hideInteractiveInvitedDialog");
        m_threeSplitScreenWidget->hideInteractiveInvitedDialog();
    }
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
    if (m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "switchChannel");
        m_threeSplitScreenWidget->switchChannel(TeacherTypeTeacher);
    }
    m_rtcManager->switchChannel(TeacherTypeTeacher);
}

// ---- multi-user link ----

void InteractionLiveManager::multipleLinkMicrophoneInvitation(QVariantMap *event)
{
    traceHandler("multipleLinkMicrophoneInvitation");
    const LiveMode mode = m_classManager->getLiveMode();
    storeInvitation(*event, SpeakModeMultiple);
    AppProperties::talked.set(false);
    const int videoType = event->value(QStringLiteral("videoType")).toInt();
    const int seconds = event->value(QStringLiteral("timeout")).toInt();
    showInvitation(mode, SpeakModeMultiple, videoType, seconds);
}

void InteractionLiveManager::showInvitation(LiveMode mode, SpeakMode speakMode, int videoType, int seconds)
{
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "showInteractiveInvitedDialog");
        m_wholeBodyScreenWidget->showInteractiveInvitedDialog(speakMode, videoType, seconds);
    } else if (isThreeSplit(mode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "showInteractiveInvitedDialog");
        m_threeSplitScreenWidget->showInteractiveInvitedDialog(speakMode, videoType, seconds);
    }
}

void InteractionLiveManager::multipleLinkHandsUpSucceed()
{
    traceHandler("multipleLinkHandsUpSucceed");
    const LiveMode mode = m_classManager->getLiveMode();
    showCancleHandsUp(mode, true);
    if (isClassroomMode(mode))
        toast("等待老师选择中");
}

void InteractionLiveManager::multipleLinkHandsUpFailure()
{
    traceHandler("multipleLinkHandsUpFailure");
    if (isClassroomMode(m_classManager->getLiveMode()))
        toast("网络错误，举手失败");
}

void InteractionLiveManager::multipleLinkCancleHandsUpSucceed()
{
    traceHandler("multipleLinkCancleHandsUpSucceed");
    showCancleHandsUp(m_classManager->getLiveMode(), false);
}

void InteractionLiveManager::multipleLinkCancleHandsUpFailure()
{
    traceHandler("multipleLinkCancleHandsUpFailure");
    if (isClassroomMode(m_classManager->getLiveMode()))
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
    const LiveMode mode = m_classManager->getLiveMode();
    interaction->setSpeakType(SpeakModeMultiple);
    const MediaType media = interaction->getMediaType();
    quintptr renderWindow = 0;
    if (mode == LiveModeWholeBody) {
        renderWindow = addOwnCell(mode, ownKey());
        showCancleHandsUp(mode, false);
        showHangup(mode, true);
    } else if (mode == LiveModeThreeSplitStrip) {
        showCancleHandsUp(mode, false);
        showHangup(mode, true);
        const QString key = m_rtcManager->getRtcManufacturer() == RtcManufacturerTencent
                                ? m_rtcManager->getRtcInfoManager()->getTencentRtcInfo()->getUserid()
                                : ownKey();
        renderWindow = addOwnCell(mode, key);
    } else if (mode == LiveModeThreeSplitInteraction) {
        showCancleHandsUp(mode, false);
        showHangup(mode, true);
        renderWindow = addOwnCell(mode, ownKey());
    }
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
    addOtherCell(m_classManager->getLiveMode(), event->value(QStringLiteral("uid")).toString(),
                 event->value(QStringLiteral("studentName")).toString(),
                 event->value(QStringLiteral("avatar")).toString());
    if (interaction->getVideoInteractiveStatus() == VideoInteractiveHandUp)
        toast("别着急，下一个就是你啦");
}

void InteractionLiveManager::multipleLinkTeacherHangupOneself()
{
    traceHandler("multipleLinkTeacherHangupOneself");
    const LiveMode mode = m_classManager->getLiveMode();
    leaveMicrophone();
    if (mode == LiveModeThreeSplitStrip && isGaming()) {
        if (m_threeSplitScreenWidget) {
            traceForward(m_threeSplitScreenWidget, "removeInteractiveGameVideoWidget");
            m_threeSplitScreenWidget->removeInteractiveGameVideoWidget(ownKey());
        }
    } else if (isClassroomMode(mode)) {
        // The own cell goes by the key it came with: a multi-user link on TRTC
        // in layout 4 keys it by the TRTC id, a single link by the student's id.
        QString key = ownKey();
        if (mode == LiveModeThreeSplitStrip && m_rtcManager->getRtcManufacturer() == RtcManufacturerTencent) {
            const QString trtcKey = m_rtcManager->getRtcInfoManager()->getTencentRtcInfo()->getUserid();
            if (linkCellOf(mode, trtcKey, false))
                key = trtcKey;
        }
        removeCell(mode, key);
        showHangup(mode, false);
    }
    reportLinkEnd(SpeakModeMultiple);
    m_rtcManager->downMicrophone();
}

void InteractionLiveManager::multipleLinkHangUp(QVariantMap *event)
{
    traceHandler("multipleLinkHangUp");
    const LiveMode mode = m_classManager->getLiveMode();
    const QString uid = event->value(QStringLiteral("uid")).toString();
    if (mode == LiveModeThreeSplitStrip && isGaming()) {
        if (m_threeSplitScreenWidget) {
            traceForward(m_threeSplitScreenWidget, "removeInteractiveGameVideoWidget");
            m_threeSplitScreenWidget->removeInteractiveGameVideoWidget(uid);
        }
        return;
    }
    if (!isClassroomMode(mode))
        return;
    removeCell(mode, uid);
    if (uid == ownKey()) {
        showCancleHandsUp(mode, false);
        showHangup(mode, false);
    }
}

void InteractionLiveManager::hangUpAll(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("hangUpAll");
    removeAllVideoWidget();
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    const SpeakMode speakMode = interaction->getSpeakType();
    const LiveMode mode = m_classManager->getLiveMode();
    leaveMicrophone();
    if (!isClassroomMode(mode))
        return;
    // Each container empties itself again; the game cells stay.
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        m_wholeBodyScreenWidget->getInteractionWidget()->clear();
    } else if (mode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget) {
        m_threeSplitScreenWidget->getInteractionWidget()->clear();
    } else if (mode == LiveModeThreeSplitInteraction && m_threeSplitScreenWidget) {
        if (VideoInteractionLayout *layout = m_threeSplitScreenWidget->getVideoInteractionLayout())
            layout->removeAll();
    }
    showCancleHandsUp(mode, false);
    showHangup(mode, false);
    if (speakMode == SpeakModeSingle) {
        if (interaction->getInitiativeHangup())
            interaction->setInitiativeHangup(false);
        else
            toast("老师已挂断连麦");
    } else {
        hideInvitation(mode);
        toast("老师已结束本轮连麦");
    }
}

void InteractionLiveManager::muteInteractiveVideo(QVariantMap *event)
{
    traceHandler("muteInteractiveVideo");
    const bool mute = event->value(QStringLiteral("muteVideo")).toBool();
    const LiveMode mode = m_classManager->getLiveMode();
    QWidget *cell = linkCellOf(mode, ownKey(), true);
    if (!cell)
        return;
    if (m_rtcManager->getRtcManufacturer() == RtcManufacturerAgora) {
        CSeatlink *engine = m_rtcManager->getStudentLive();
        if (!engine)
            return;
        // Still a broadcaster: only the camera goes off or on.
        engine->rtcSetClientRole(false, !mute);
        cell->setUpdatesEnabled(mute);
        if (mute)
            cell->repaint();
        return;
    }
    if (mute) {
        bridge(&Mediabridge::MuteLocalVideo, {{QStringLiteral("mute"), true}});
        cell->setUpdatesEnabled(true);
        cell->repaint();
    } else {
        cell->setUpdatesEnabled(false);
        cell->repaint();
        bridge(&Mediabridge::MuteLocalVideo, {{QStringLiteral("mute"), false}});
    }
}

// ---- single link ----

void InteractionLiveManager::singleLinkMicrophoneInvitation(QVariantMap *event)
{
    traceHandler("singleLinkMicrophoneInvitation");
    const LiveMode mode = m_classManager->getLiveMode();
    storeInvitation(*event, SpeakModeSingle);
    const int videoType = event->value(QStringLiteral("videoType")).toInt();
    showInvitation(mode, SpeakModeSingle, videoType, kSingleInvitationSeconds);
}

void InteractionLiveManager::singleLinkConnectOneselfSucceed()
{
    traceHandler("singleLinkConnectOneselfSucceed");
    const LiveMode mode = m_classManager->getLiveMode();
    InteractionManager *interaction = m_rtcManager->getInteractionManager();
    interaction->setSpeakType(SpeakModeSingle);
    quintptr renderWindow = 0;
    if (mode == LiveModeWholeBody || mode == LiveModeThreeSplitStrip) {
        renderWindow = addOwnCell(mode, ownKey());
        showHangup(mode, true);
    } else if (mode == LiveModeThreeSplitInteraction) {
        showHangup(mode, true);
        renderWindow = addOwnCell(mode, ownKey());
    }
    goOnMicrophone(renderWindow);
    m_rtcManager->upMicrophone(m_rtcManager->getRtcManufacturer());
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
    addOtherCell(m_classManager->getLiveMode(), event->value(QStringLiteral("uid")).toString(),
                 event->value(QStringLiteral("studentName")).toString(),
                 event->value(QStringLiteral("avatar")).toString());
}

void InteractionLiveManager::singleLinkTeacherCancle()
{
    traceHandler("singleLinkTeacherCancle");
    m_rtcManager->getInteractionManager()->setInitiativeHandUp(false);
    leaveMicrophone();
    hideInvitation(m_classManager->getLiveMode());
}

void InteractionLiveManager::clientRoleChanged(QVariantMap *event)
{
    traceHandler("clientRoleChanged");
    const LiveMode mode = m_classManager->getLiveMode();
    const SpeakMode speakMode = m_rtcManager->getInteractionManager()->getSpeakType();
    const int newRole = event->value(QStringLiteral("newRole")).toInt();
    if (newRole == kAgoraBroadcaster) {
        startDataPointRepointThread(DataPointReport::LianmaiStart);
        return;
    }
    if (newRole != kAgoraAudience)
        return;
    startDataPointRepointThread(DataPointReport::LianmaiEnd);
    if (isClassroomMode(mode)) {
        removeCell(mode, ownKey());
        showHangup(mode, false);
    }
    reportLinkEnd(speakMode);
    CSeatlink *engine = m_rtcManager->getStudentLive();
    if (engine && engine->getSwitchChannelType() == SwitchChannelDeferred) {
        finishDeferredSwitch();
        engine->setSwitchChannelType(SwitchChannelNone);
    }
}

// Every vendor event map reaches exactly one handler through the kit's one
// dispatch, on the GUI thread, and is deleted afterwards on every path; each
// handler the dispatch names runs its entry here.
#include "interactionlivemanager.h"

#include "classmanager.h"
#include "rtcmanager.h"
#include "setttingdialog.h"
#include "tencentconfhubjsonutil.h"

// The map is gone when this returns, so neither this method nor the slot that calls it may read
// event afterwards.
void InteractionLiveManager::processEventAgora(QVariantMap *event)
{
    m_dispatch->dispatch(ClassEventDispatch::Path::Agora, event);
}

void InteractionLiveManager::processEventTencent(QVariantMap *event)
{
    m_dispatch->dispatch(ClassEventDispatch::Path::Tencent, event);
}

// The dispatch's way back into the driver, which it was given as its receiver. The dispatch has
// already chosen the ClassEvent; this switch only matches it to a method and passes what that
// method's signature asks for: the map, the parsed document, the raw JSON bytes or nothing.
void InteractionLiveManager::handleClassEvent(ClassEvent handler, ClassEventCall &call)
{
    // Lent for the length of this call. A handler that needs a value later must copy it out of the
    // map.
    QVariantMap *event = call.event;
    // The Tencent handlers take the layout and the class's window as their signatures have them.
    const LiveMode liveMode = m_classManager->getLiveMode();
    // There is no default branch, so a compiler that checks enum switches can point out a
    // ClassEvent added without a case.
    switch (handler) {
    case ClassEvent::ClientRoleChanged:
        clientRoleChanged(event);
        break;
    case ClassEvent::CpuOccupy:
        cpuOccupy(event);
        break;
    case ClassEvent::LastmileQuality:
        lastmileQuality(event);
        break;
    case ClassEvent::NetworkQuality:
        networkQuality(event);
        break;
    case ClassEvent::UserJoined:
        userJoined(event);
        break;
    case ClassEvent::UserOffline:
        userOffline(event);
        break;
    case ClassEvent::RemoteVideoStateChanged:
        remoteVideoStateChanged(event);
        break;
    case ClassEvent::MuteInteractiveVideo:
        muteInteractiveVideo(event);
        break;
    case ClassEvent::NetworkDisconnected:
        networkDisconnected();
        break;
    case ClassEvent::SingleLinkInvitation:
        singleLinkMicrophoneInvitation(event);
        break;
    case ClassEvent::SingleConnectFailed:
        singleLinkConnectFailed();
        break;
    case ClassEvent::SingleConnectSucceed:
        singleLinkConnectOneselfSucceed();
        break;
    case ClassEvent::LocalVideoStateChanged:
        localVideoStateChanged();
        break;
    case ClassEvent::MultipleLinkHangUp:
        multipleLinkHangUp(event);
        break;
    case ClassEvent::HangUpAll:
        hangUpAll(event);
        break;
    case ClassEvent::SingleTeacherConnectOther:
        singleTeacherConnectOther(event);
        break;
    case ClassEvent::SingleTeacherCancel:
        singleLinkTeacherCancle();
        break;
    case ClassEvent::MultipleLinkInvitation:
        multipleLinkMicrophoneInvitation(event);
        break;
    case ClassEvent::HandsUpFailure:
        multipleLinkHandsUpFailure();
        break;
    case ClassEvent::HandsUpSucceed:
        multipleLinkHandsUpSucceed();
        break;
    case ClassEvent::CancelHandsUpFailure:
        multipleLinkCancleHandsUpFailure();
        break;
    case ClassEvent::CancelHandsUpSucceed:
        multipleLinkCancleHandsUpSucceed();
        break;
    case ClassEvent::TeacherAgreeOnself:
        multipleLinkTeacherAgreeOnself(event);
        break;
    case ClassEvent::TeacherAgreeOther:
        multipleLinkTeacherAgreeOther(event);
        break;
    case ClassEvent::TeacherHangupOneself:
        multipleLinkTeacherHangupOneself();
        break;
    case ClassEvent::BeginClass:
        beginClass();
        break;
    case ClassEvent::SwitchCamera:
        // Dereferenced without a check, so the dispatch must have set call.document whenever it
        // names SwitchCamera.
        switchCamera(*call.document);
        break;
    case ClassEvent::TencentVideoAvailable:
        // The widget is the one taken when the class opened, and it is null if none was taken. The
        // live mode, by contrast, is read afresh for each event.
        tencentOnUserVideoAvailable(event, liveMode, classroomWidget());
        break;
    case ClassEvent::TencentSubStreamAvailable:
        tencentOnUserSubStreamAvailable(event, liveMode, classroomWidget());
        break;
    case ClassEvent::TencentUserEnter:
        tencentRemoteUserEnterRoom(event, liveMode);
        break;
    case ClassEvent::TencentUserLeave:
        tencentRemoteUserLeaveRoom(event, liveMode);
        break;
    case ClassEvent::SpeedTest:
        speedTestResult(call.jsonBytes);
        break;
    case ClassEvent::BeginHomeWork:
        // The homework handler gets the whole JSON as text, decoded from UTF-8, and not the event
        // map.
        startAnswerProblem(QString::fromUtf8(call.jsonBytes));
        break;
    case ClassEvent::EndHomeWork:
        endAnswerProblem();
        break;
    // The frame's rows: the client's tables hold none of them.
    case ClassEvent::KickOut:
    // Named one by one although they do nothing, so that the switch still covers them without a
    // default branch.
    case ClassEvent::UserMuteVideo:
    case ClassEvent::TeacherIgnoreOnself:
    case ClassEvent::HangupSuccess:
        break;
    }
}

// Reads the level from the speed test's JSON and gives it to the settings dialog. A dialog that
// exists but is hidden is updated too, unlike in showDialogsNetworkQuality(), so it has the level
// when it is next opened.
void InteractionLiveManager::speedTestResult(const QByteArray &jsonBytes)
{
    QMap<QString, QVariant> result;
    TencentConfhubJsonUtil::getTencentnetworkQuality(&jsonBytes, &result);
    // A result without "quality" gives an invalid QVariant, and toInt() turns that into 0, the
    // level whose word is "未知". A quality of 3 is passed on as 3.
    const int quality = result.value(QStringLiteral("quality")).toInt();
    // The device check is not told.
    if (m_settingDialog)
        m_settingDialog->setNetworkQuality(quality);
}

// The class's phases and the room's events: the lecture begins, the lecturer
// leaves (class over, or a head-teacher class moves to the assistant's room),
// the counselor comes and goes, other students join and leave, and the
// engine's network, CPU and connection reports.
#include "interactionlivemanager.h"

#include "agorartcinfo.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "cseatlink.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "jsonutil.h"
#include "networkquality.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"
#include "videointeractionlayout.h"

#include <QTimer>

namespace {

int g_counselorWaitMs = InteractionLiveManager::kCounselorWaitMs;
int g_classStatusRetryMs = InteractionLiveManager::kClassStatusRetryMs;

const char kHeadTeacher[] = "head_teacher";
const char kHandedOver[] = "sub_class_manager";

bool isThreeSplit(LiveMode mode)
{
    return mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction;
}

bool isHeadTeacherClass()
{
    return AppProperties::lessonCategory.get() == QLatin1String(kHeadTeacher);
}

QString lessonId()
{
    return QString::number(AppDataManager::getInstance()->getClassInfo().lessonId);
}

void sendCanAssessment()
{
    HttpUtil::getInstance()->canAssessment(
        HttpUtil::appendQuery(AppProperties::canAssessmentUrl.get(), {{QStringLiteral("csid"), lessonId()}}));
}

bool isPoorQuality(int quality)
{
    return quality >= 4 && quality <= 6;
}

} // namespace

void InteractionLiveManager::setCounselorWaitForTest(int waitMs)
{
    g_counselorWaitMs = waitMs > 0 ? waitMs : kCounselorWaitMs;
}

void InteractionLiveManager::setClassStatusRetryForTest(int retryMs)
{
    g_classStatusRetryMs = retryMs > 0 ? retryMs : kClassStatusRetryMs;
}

int InteractionLiveManager::counselorWaitMs()
{
    return g_counselorWaitMs;
}

int InteractionLiveManager::classStatusRetryMs()
{
    return g_classStatusRetryMs;
}

void InteractionLiveManager::beginClass()
{
    traceHandler("beginClass");
    qCDebug(lcStagecast) << "主讲开始上课";
    if (m_classStatus == ClassStatusLecture)
        return;
    m_classStatus = ClassStatusLecture;
    removeAllVideoWidget();
    m_rtcManager->hangUp();
    if (CSeatlink *engine = m_rtcManager->getStudentLive()) {
        if (!engine->isAudience()) {
            // The move waits for the engine's change to audience; the teacher
            // type stays as it is so that the move still finds a room to leave.
            engine->setSwitchChannelType(SwitchChannelDeferred);
            engine->rtcSetClientRole(true, true);
            return;
        }
        if (m_threeSplitScreenWidget) {
            traceForward(m_threeSplitScreenWidget, "switchChannel");
            m_threeSplitScreenWidget->switchChannel(TeacherTypeTeacher);
        }
        m_rtcManager->switchChannel(TeacherTypeTeacher);
    }
    m_rtcManager->setTeacherType(TeacherTypeTeacher);
}

void InteractionLiveManager::classOverSteps()
{
    AppProperties::isInteractiveGaming.set(false);
    if (m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "hideInteractiveGame");
        m_threeSplitScreenWidget->hideInteractiveGame();
        traceForward(m_threeSplitScreenWidget, "closeAllVideoWnd");
        m_threeSplitScreenWidget->closeAllVideoWnd();
    }
    changePptVideoBackground(RoomStatusClassOver);
}

void InteractionLiveManager::askStatus(const QString &url, StatusReader read, StatusHandler then)
{
    // Asked without waiting: a slow service must not hold the window. The
    // answer counts only for the class it was asked for.
    const QString liveRoomId = AppProperties::liveRoomId.get();
    HttpUtil::getInstance()->getAsync(url, this, [liveRoomId, read, then](const HttpUtil::Response &response) {
        if (AppProperties::liveRoomId.get() != liveRoomId)
            return;
        const QByteArray reply = response.ok() ? response.body : QByteArray();
        QMap<QString, QVariant> status;
        read(&reply, &status);
        then(status);
    });
}

void InteractionLiveManager::requestClassStatus(StatusHandler then)
{
    askStatus(AppProperties::classStatusUrl.get(),
              [](const QByteArray *reply, QMap<QString, QVariant> *status) {
                  qCDebug(lcStagecast).noquote() << "请求课程状态结果:" << QString::fromUtf8(*reply);
                  JsonUtil::getClassStatus(reply, status);
              },
              std::move(then));
}

void InteractionLiveManager::moveToCounselor()
{
    qCDebug(lcStagecast) << "主讲已下课，即将切入助教的频道:";
    if (m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "InteractionWidget::clear");
        m_threeSplitScreenWidget->getInteractionWidget()->clear();
        traceForward(m_threeSplitScreenWidget, "switchChannel");
        m_threeSplitScreenWidget->switchChannel(TeacherTypeAssistant);
    }
    m_rtcManager->switchChannel(TeacherTypeAssistant);
}

void InteractionLiveManager::onCounselorWaitOver()
{
    if (m_counselorPresent)
        return;
    CSeatlink *engine = m_rtcManager->getStudentLive();
    if (!engine)
        return;
    const int result = engine->rtcLeaveChannel();
    qCDebug(lcStagecast) << "主讲下课之后10分钟之后辅导老师还未进入频道，学生离开了辅导老师的频道" << result;
    engine->rtmLeaveChannel();
}

void InteractionLiveManager::onClassStatusRetry()
{
    // The one retry: neither a further retry nor a counselor wait.
    requestClassStatus([this](const QMap<QString, QVariant> &status) {
        if (status.value(QStringLiteral("pushStreamStatus")).toString() == QLatin1String(kHandedOver))
            moveToCounselor();
    });
}

void InteractionLiveManager::userOffline(QVariantMap *event)
{
    traceHandler("userOffline");
    const int uid = event->value(QStringLiteral("uid")).toInt();
    qCDebug(lcStagecast) << "用户(" << uid << ")已经离线" << uid;
    const LiveMode mode = m_classManager->getLiveMode();
    AgoraRtcInfo *rooms = m_rtcManager->getRtcInfoManager()->getAgoraRtcInfo();

    if (rooms->isLectureMainStream(uid)) {
        qCDebug(lcStagecast) << "主讲已离线";
        if (!isHeadTeacherClass()) {
            endClassIfOver();
            return;
        }
        requestClassStatus([this](const QMap<QString, QVariant> &status) {
            if (status.value(QStringLiteral("pushStreamStatus")).toString() == QLatin1String(kHandedOver)) {
                moveToCounselor();
                m_counselorWaitTimer->start(g_counselorWaitMs);
            } else {
                m_classStatusRetryTimer->start(g_classStatusRetryMs);
            }
        });
        return;
    }

    if (rooms->isCounselorMainStream(uid)) {
        if (!isHeadTeacherClass())
            return;
        requestClassStatus([this](const QMap<QString, QVariant> &status) { counselorLeft(status); });
        return;
    }

    // A link-mic student, or a teacher's stream that has no cell.
    const QString key = QString::number(uid);
    if (mode == LiveModeThreeSplitStrip && AppProperties::isInteractiveGaming.get()) {
        if (m_threeSplitScreenWidget) {
            traceForward(m_threeSplitScreenWidget, "removeInteractiveGameVideoWidget");
            m_threeSplitScreenWidget->removeInteractiveGameVideoWidget(key);
        }
        return;
    }
    removeCell(mode, key);
}

void InteractionLiveManager::lecturerLeft(const QMap<QString, QVariant> &roomStatus)
{
    if (roomStatus.value(QStringLiteral("rpbd")).toInt() == RoomStatusClassOver)
        endClass();
}

void InteractionLiveManager::counselorLeft(const QMap<QString, QVariant> &classStatus)
{
    const bool over = classStatus.value(QStringLiteral("pushStreamStatus")).toString() == QLatin1String(kHandedOver)
                      && classStatus.value(QStringLiteral("lessonTimeStatus")).toString() == QLatin1String("after_class")
                      && classStatus.value(QStringLiteral("subClassStatus")).toString() == QLatin1String("init");
    if (!over || m_classManager->getLiveMode() != LiveModeThreeSplitStrip)
        return;
    classOverSteps();
    if (m_classStatus != ClassStatusLecture)
        return;
    m_classStatus = ClassStatusOver;
    if (CSeatlink *engine = m_rtcManager->getStudentLive())
        engine->rtcLeaveChannel();
    sendCanAssessment();
}

void InteractionLiveManager::userJoined(QVariantMap *event)
{
    traceHandler("userJoined");
    const int uid = event->value(QStringLiteral("uid")).toInt();
    qCDebug(lcStagecast) << "用户(" << uid << ")已经加入";
    AgoraRtcInfo *rooms = m_rtcManager->getRtcInfoManager()->getAgoraRtcInfo();
    if (rooms->isLectureMainStream(uid)) {
        if (isHeadTeacherClass())
            m_counselorPresent = false;
        return;
    }
    if (rooms->isLectureWindowUser(uid) || rooms->isLectureVideoUser(uid))
        return;
    if (rooms->isCounselorMainStream(uid)) {
        m_counselorPresent = true;
        return;
    }
    if (rooms->isCounselorWindowUser(uid) || rooms->isCounselorVideoUser(uid))
        return;

    const LiveMode mode = m_classManager->getLiveMode();
    if (mode == LiveModeThreeSplitStrip && AppProperties::isInteractiveGaming.get())
        return;
    // The panel and the layout fetch the name and photo themselves.
    addOtherCell(mode, QString::number(uid), QString(), QString());
}

void InteractionLiveManager::lastmileQuality(QVariantMap *event)
{
    traceHandler("lastmileQuality");
    const int level = event->value(QStringLiteral("networkQuality")).toInt();
    if (m_deviceDetectionWidget && m_deviceDetectionWidget->isVisible())
        m_deviceDetectionWidget->setNetworkQuality(level);
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->setNetworkQuality(level);
}

void InteractionLiveManager::networkQuality(QVariantMap *event)
{
    traceHandler("networkQuality");
    const int tx = event->value(QStringLiteral("txQuality")).toInt();
    const int rx = event->value(QStringLiteral("rxQuality")).toInt();
    const int quality = NetworkQuality::combined(tx, rx);
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->setNetworkQuality(quality);
    const LiveMode mode = m_classManager->getLiveMode();
    if (isThreeSplit(mode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "setNetworkQuality");
        m_threeSplitScreenWidget->setNetworkQuality(tx, rx);
        if (isPoorQuality(quality)) {
            traceForward(m_threeSplitScreenWidget, "showRTCNetworkToast");
            m_threeSplitScreenWidget->showRTCNetworkToast();
        }
    } else if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "setNetworkQuality");
        m_wholeBodyScreenWidget->setNetworkQuality(tx, rx);
    }
}

void InteractionLiveManager::cpuOccupy(QVariantMap *event)
{
    traceHandler("cpuOccupy");
    const int percent = qRound(event->value(QStringLiteral("cpuOccupy")).toDouble());
    // While the settings dialog is open, the classrooms get no figure.
    if (m_settingDialog && m_settingDialog->isVisible()) {
        m_settingDialog->setCpuOccupy(percent);
        return;
    }
    const LiveMode mode = m_classManager->getLiveMode();
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "setCpuOccupy");
        m_wholeBodyScreenWidget->setCpuOccupy(percent);
    } else if (isThreeSplit(mode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "setCpuOccupy");
        m_threeSplitScreenWidget->setCpuOccupy(percent);
    }
}

void InteractionLiveManager::networkDisconnected()
{
    traceHandler("networkDisconnected");
    const LiveMode mode = m_classManager->getLiveMode();
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "setCameraWidgetUpdateEnable");
        m_wholeBodyScreenWidget->setCameraWidgetUpdateEnable(true);
    } else if (isThreeSplit(mode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "setCameraWidgetUpdateEnable");
        m_threeSplitScreenWidget->setCameraWidgetUpdateEnable(true);
        traceForward(m_threeSplitScreenWidget, "setPptWidgetUpdateEnable");
        m_threeSplitScreenWidget->setPptWidgetUpdateEnable(true);
        qCDebug(lcStagecast) << "InteractionLiveManager::networkDisconnected"
                             << "调用函数 setPptWidgetUpdateEnable:";
    }
}

// ---- the end of the class ----

void InteractionLiveManager::endClassIfOver()
{
    askStatus(HttpUtil::appendQuery(AppProperties::obtainRoomStatusUrl.get(), {{QStringLiteral("lesson_id"), lessonId()}}),
              &JsonUtil::getRoomStatus, [this](const QMap<QString, QVariant> &status) { lecturerLeft(status); });
}

void InteractionLiveManager::endClass()
{
    classOverSteps();
    // The teacher's last frames go; the areas show their own backgrounds.
    stopTeacherVideo();
    // Once per class entry, for a student in the classroom: also one who came
    // in after the lecture began (or came back) saw no beginning of it.
    if (m_classStatus == ClassStatusOver || !shownClassroom())
        return;
    m_classStatus = ClassStatusOver;
    sendCanAssessment();
    m_rtcManager->hangUp();
    removeAllVideoWidget();
    if (CSeatlink *engine = m_rtcManager->getStudentLive())
        engine->rtcLeaveChannel();
    // Nothing more of this class to report.
    endLiveReport();
}

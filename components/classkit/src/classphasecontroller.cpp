// The class's phases and the room's events, as the driver's handlers of them
// run them.
#include "classphasecontroller.h"

#include "agorartcinfo.h"
#include "appproperties.h"
#include "classkitlogging.h"
#include "classkittrace.h"
#include "classroomhost.h"
#include "classroomwindow.h"
#include "cseatlink.h"
#include "httputil.h"
#include "jsonutil.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "streamrouting.h"

#include <QTimer>

namespace {

// Shared by all controllers and read when a wait starts. A value changed while a timer runs
// therefore takes effect at its next start.
int g_counselorWaitMs = ClassPhaseController::kCounselorWaitMs;
int g_classStatusRetryMs = ClassPhaseController::kClassStatusRetryMs;

const char kHeadTeacher[] = "head_teacher";
// The pushStreamStatus value on which a student is moved to the counselor's channel. It is also
// one of the three signs that the class is over when the counselor leaves.
const char kHandedOver[] = "sub_class_manager";

bool isHeadTeacherClass()
{
    return AppProperties::lessonCategory.get() == QLatin1String(kHeadTeacher);
}

void sendCanAssessment(const QString &lessonId)
{
    HttpUtil::getInstance()->canAssessment(
        HttpUtil::appendQuery(AppProperties::canAssessmentUrl.get(), {{QStringLiteral("csid"), lessonId}}));
}

// Only 4, 5 and 6 count as poor. A combined quality of 0 to 3, or one above 6 such as 8, does not.
bool isPoorQuality(int quality)
{
    return quality >= 4 && quality <= 6;
}

} // namespace

// Zero or a negative wait restores the default, so a test can undo its override by passing 0.
void ClassPhaseController::setCounselorWaitForTest(int waitMs)
{
    g_counselorWaitMs = waitMs > 0 ? waitMs : kCounselorWaitMs;
}

void ClassPhaseController::setClassStatusRetryForTest(int retryMs)
{
    g_classStatusRetryMs = retryMs > 0 ? retryMs : kClassStatusRetryMs;
}

int ClassPhaseController::counselorWaitMs()
{
    return g_counselorWaitMs;
}

int ClassPhaseController::classStatusRetryMs()
{
    return g_classStatusRetryMs;
}

// The lower figure wins, except that a zero gives way to the other side: tx 2 and rx 5 give 2,
// while tx 0 and rx 5 give 5. Only two zeros give 0.
int ClassPhaseController::combinedQuality(int tx, int rx)
{
    if (tx == 0 || rx == 0)
        return qMax(tx, rx);
    return qMin(tx, rx);
}

ClassPhaseController::ClassPhaseController(ClassroomHost *host, RtcManager *rtc, StreamRouting *streams,
                                           QObject *parent)
    : QObject(parent), m_host(host), m_rtc(rtc), m_streams(streams)
{
    // Both timers are children of the controller and end with it. The object names let findChild
    // reach them from outside.
    m_counselorWaitTimer = new QTimer(this);
    m_counselorWaitTimer->setObjectName(QStringLiteral("counselorWaitTimer"));
    // One timeout for each start. Starting the timer again while it runs begins the wait anew
    // instead of adding a second one.
    m_counselorWaitTimer->setSingleShot(true);
    connect(m_counselorWaitTimer, &QTimer::timeout, this, &ClassPhaseController::onCounselorWaitOver);
    m_classStatusRetryTimer = new QTimer(this);
    m_classStatusRetryTimer->setObjectName(QStringLiteral("classStatusRetryTimer"));
    m_classStatusRetryTimer->setSingleShot(true);
    connect(m_classStatusRetryTimer, &QTimer::timeout, this, &ClassPhaseController::onClassStatusRetry);
}

ClassPhaseController::~ClassPhaseController() = default;

void ClassPhaseController::startClassEntry()
{
    // Only an ended class is reset. A status of lecture survives a new entry, so beginClass still
    // ignores a repeated event for a lecture that is already running.
    if (m_classStatus == ClassStatusOver)
        m_classStatus = ClassStatusNotBegun;
}

// Only the timers stop here. A status request already on its way is not cancelled; askStatus drops
// its answer if the live room id has changed by then.
void ClassPhaseController::stopWaits()
{
    m_counselorWaitTimer->stop();
    m_classStatusRetryTimer->stop();
}

void ClassPhaseController::beginClass()
{
    CLASSKIT_REACHED();
    qCDebug(lcClasskit) << "主讲开始上课";
    if (m_classStatus == ClassStatusLecture)
        return;
    // Set before the cells, the microphone link and the channel are touched, so a second begin
    // event returns above and does not hang up or switch again.
    m_classStatus = ClassStatusLecture;
    ClassroomWindow *window = m_host->classroomWindow();
    if (window)
        window->removeAllCells();
    // The link ends before the role or the channel changes. The command is empty for the client
    // program and a ready-made one for the frame.
    m_rtc->hangUp(m_host->program().hangUpCommand());
    if (CSeatlink *engine = m_rtc->getStudentLive()) {
        if (!engine->isAudience()) {
            // The move waits for the engine's change to audience; the teacher
            // type stays as it is so that the move still finds a room to leave.
            engine->setSwitchChannelType(SwitchChannelDeferred);
            engine->rtcSetClientRole(true, true);
            return;
        }
        // The host is asked again instead of reusing the pointer from above, because the hang-up
        // ran in between. The window moves before the channel does, as in moveToCounselor.
        if ((window = m_host->classroomWindow()))
            window->moveToTeacher(TeacherTypeTeacher);
        m_rtc->switchChannel(TeacherTypeTeacher);
    }
    // Comes after the switch, which still needs the old type to find the room to leave. It also
    // runs when there is no engine, so the type is right for a later join; the deferred move
    // returns before reaching it.
    m_rtc->setTeacherType(TeacherTypeTeacher);
}

// Shared by both ways a class can end. Both callers run it before they look at m_classStatus, so
// it must bear being run again for a class that is already over.
void ClassPhaseController::classOverSteps()
{
    AppProperties::isInteractiveGaming.set(false);
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->endGames();
    m_host->showRoomBackground(RoomStatusClassOver);
}

void ClassPhaseController::askStatus(const QString &url, StatusReader read, StatusHandler then)
{
    // Asked without waiting: a slow service must not hold the window. The
    // answer counts only for the class it was asked for.
    const QString liveRoomId = AppProperties::liveRoomId.get();
    // The callback runs after askStatus has returned, so the room id, the reader and the handler
    // are captured by value.
    HttpUtil::getInstance()->getAsync(url, this, [liveRoomId, read, then](const HttpUtil::Response &response) {
        if (AppProperties::liveRoomId.get() != liveRoomId)
            return;
        // A failed request is not dropped: the reader gets an empty array, not a null pointer, and
        // the handler still runs. That is how a failed first status request still leads to the
        // retry timer.
        const QByteArray reply = response.ok() ? response.body : QByteArray();
        QMap<QString, QVariant> status;
        // The reader may use the reply only during this call, since both the array and the map are
        // locals of the callback.
        read(&reply, &status);
        then(status);
    });
}

void ClassPhaseController::requestClassStatus(StatusHandler then)
{
    askStatus(AppProperties::classStatusUrl.get(),
              [](const QByteArray *reply, QMap<QString, QVariant> *status) {
                  qCDebug(lcClasskit).noquote() << "请求课程状态结果:" << QString::fromUtf8(*reply);
                  JsonUtil::getClassStatus(reply, status);
              },
              std::move(then));
}

// Used by the first status answer and by the retry. It does not start the counselor wait; the
// caller decides that.
void ClassPhaseController::moveToCounselor()
{
    qCDebug(lcClasskit) << "主讲已下课，即将切入助教的频道:";
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->moveToTeacher(TeacherTypeAssistant);
    m_rtc->switchChannel(TeacherTypeAssistant);
}

void ClassPhaseController::onCounselorWaitOver()
{
    // userJoined sets this flag when the counselor's main stream comes in and clears it when the
    // lecturer's does in a head teacher class. If it is set, the student stays in the channel.
    if (m_counselorPresent)
        return;
    CSeatlink *engine = m_rtc->getStudentLive();
    if (!engine)
        return;
    // The result is only logged. The messaging channel is left as well, whatever the media engine
    // answered.
    const int result = engine->rtcLeaveChannel();
    qCDebug(lcClasskit) << "主讲下课之后10分钟之后辅导老师还未进入频道，学生离开了辅导老师的频道" << result;
    engine->rtmLeaveChannel();
}

// Runs when the first answer after the lecturer left did not report the handover, for instance
// because the service had not updated it yet.
void ClassPhaseController::onClassStatusRetry()
{
    // The one retry: neither a further retry nor a counselor wait.
    requestClassStatus([this](const QMap<QString, QVariant> &status) {
        if (status.value(QStringLiteral("pushStreamStatus")).toString() == QLatin1String(kHandedOver))
            moveToCounselor();
    });
}

// Sorts the uid by role, and the order decides: the lecturer's main stream first, then the
// counselor's, and what remains is treated as a cell. A teacher leaving does not by itself end the
// class; the service is asked first.
void ClassPhaseController::userOffline(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    const int uid = event.value(QStringLiteral("uid")).toInt();
    qCDebug(lcClasskit) << "用户(" << uid << ")已经离线" << uid;
    AgoraRtcInfo *rooms = m_rtc->getRtcInfoManager()->getAgoraRtcInfo();

    if (rooms->isLectureMainStream(uid)) {
        qCDebug(lcClasskit) << "主讲已离线";
        // Outside head teacher classes there is no counselor to move to, so the room status alone
        // decides whether the class is over.
        if (!isHeadTeacherClass()) {
            endClassIfOver();
            return;
        }
        requestClassStatus([this](const QMap<QString, QVariant> &status) {
            if (status.value(QStringLiteral("pushStreamStatus")).toString() == QLatin1String(kHandedOver)) {
                moveToCounselor();
                // The wait counts from the move into the counselor's channel, not from the moment
                // the lecturer went offline, because the status answer comes in between.
                m_counselorWaitTimer->start(g_counselorWaitMs);
            } else {
                // Also reached when the request failed or the answer has no pushStreamStatus, as a
                // missing value reads as an empty string.
                m_classStatusRetryTimer->start(g_classStatusRetryMs);
            }
        });
        return;
    }

    if (rooms->isCounselorMainStream(uid)) {
        // In other classes a counselor who leaves changes nothing: no request is sent and no cell
        // is removed.
        if (!isHeadTeacherClass())
            return;
        requestClassStatus([this](const QMap<QString, QVariant> &status) { counselorLeft(status); });
        return;
    }

    // A link-mic student, or a teacher's stream that has no cell.
    const QString key = QString::number(uid);
    ClassroomWindow *window = m_host->classroomWindow();
    if (!window)
        return;
    // While a game holds the link cells they are removed through the game. The key is the uid in
    // decimal, the same form userJoined adds cells under.
    if (window->gameHoldsLinkCells())
        window->removeGameCell(key);
    else
        window->removeCell(key);
}

// A lecturer who merely lost the connection leaves the room status at something other than class
// over, and the class goes on.
void ClassPhaseController::lecturerLeft(const QMap<QString, QVariant> &roomStatus)
{
    if (roomStatus.value(QStringLiteral("rpbd")).toInt() == RoomStatusClassOver)
        endClass();
}

void ClassPhaseController::counselorLeft(const QMap<QString, QVariant> &classStatus)
{
    // All three must hold. A lesson handed over but still within its time, or one whose
    // subClassStatus is no longer init, is not ended by the counselor going offline.
    const bool over = classStatus.value(QStringLiteral("pushStreamStatus")).toString() == QLatin1String(kHandedOver)
                      && classStatus.value(QStringLiteral("lessonTimeStatus")).toString() == QLatin1String("after_class")
                      && classStatus.value(QStringLiteral("subClassStatus")).toString() == QLatin1String("init");
    ClassroomWindow *window = m_host->classroomWindow();
    // The layout has its say too: without a window, or with one whose class the counselor does not
    // end, nothing happens.
    if (!over || !window || !window->counselorEndsClass())
        return;
    classOverSteps();
    // Only a lecture this controller saw begin is closed here. A class already over stops at this
    // point, so the assessment is not asked for twice.
    if (m_classStatus != ClassStatusLecture)
        return;
    m_classStatus = ClassStatusOver;
    if (CSeatlink *engine = m_rtc->getStudentLive())
        engine->rtcLeaveChannel();
    sendCanAssessment(m_host->program().lessonId());
}

void ClassPhaseController::userJoined(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    const int uid = event.value(QStringLiteral("uid")).toInt();
    qCDebug(lcClasskit) << "用户(" << uid << ")已经加入";
    AgoraRtcInfo *rooms = m_rtc->getRtcInfoManager()->getAgoraRtcInfo();
    if (rooms->isLectureMainStream(uid)) {
        // The lecturer is back, so a counselor seen earlier no longer counts. The next wait needs
        // a new join to keep the student in the channel.
        if (isHeadTeacherClass())
            m_counselorPresent = false;
        return;
    }
    // The teachers' extra streams get no cell of their own. Without these checks they would be
    // added below as if they were link-mic students.
    if (rooms->isLectureWindowUser(uid) || rooms->isLectureVideoUser(uid))
        return;
    if (rooms->isCounselorMainStream(uid)) {
        m_counselorPresent = true;
        return;
    }
    if (rooms->isCounselorWindowUser(uid) || rooms->isCounselorVideoUser(uid))
        return;

    ClassroomWindow *window = m_host->classroomWindow();
    // No cell is added while a game holds the link cells.
    if (!window || window->gameHoldsLinkCells())
        return;
    // The panel and the layout fetch the name and photo themselves.
    window->addOtherCell(QString::number(uid), QString(), QString());
}

void ClassPhaseController::lastmileQuality(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    // This check goes to the dialogs alone, with the flag set to true. networkQuality passes false
    // and updates the classroom as well.
    m_host->showDialogsNetworkQuality(event.value(QStringLiteral("networkQuality")).toInt(), true);
}

void ClassPhaseController::networkQuality(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    const int tx = event.value(QStringLiteral("txQuality")).toInt();
    const int rx = event.value(QStringLiteral("rxQuality")).toInt();
    const int quality = combinedQuality(tx, rx);
    m_host->showDialogsNetworkQuality(quality, false);
    // The window gets both raw figures, but the poor mark comes from the combined one: tx 5 and rx
    // 2 combine to 2 and are not poor, while tx 5 and rx 0 combine to 5 and are.
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showNetworkQuality(tx, rx, isPoorQuality(quality));
}

void ClassPhaseController::cpuOccupy(const QVariantMap &event)
{
    CLASSKIT_REACHED();
    // Rounded to the nearest whole percent, so 37.6 is shown as 38.
    const int percent = qRound(event.value(QStringLiteral("cpuOccupy")).toDouble());
    // While the settings dialog is open, the classrooms get no figure.
    if (m_host->showSettingsCpu(percent))
        return;
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showCpuOccupy(percent);
}

void ClassPhaseController::networkDisconnected()
{
    CLASSKIT_REACHED();
    // Only the video areas are repainted. The class status and both waits stay as they are, so a
    // reconnected class carries on.
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->paintVideoAreas();
}

// ---- the end of the class ----

void ClassPhaseController::endClassIfOver()
{
    CLASSKIT_REACHED();
    // The lesson id comes from the running program, since client and frame keep it in different
    // places. lecturerLeft then ends the class only if the room says it is over.
    askStatus(HttpUtil::appendQuery(AppProperties::obtainRoomStatusUrl.get(), {{QStringLiteral("lesson_id"), m_host->program().lessonId()}}),
              &JsonUtil::getRoomStatus, [this](const QMap<QString, QVariant> &status) { lecturerLeft(status); });
}

void ClassPhaseController::endClass()
{
    // Comes before the check below, so games end and the background changes even for a student who
    // is not in the classroom.
    classOverSteps();
    // The teacher's last frames go; the areas show their own backgrounds.
    m_streams->stopTeacherVideo();
    // Once per class entry, for a student in the classroom: also one who came
    // in after the lecture began (or came back) saw no beginning of it.
    if (m_classStatus == ClassStatusOver || !m_host->shownClassroom())
        return;
    // Set before the calls that follow, so another end event stops at the check above.
    // startClassEntry clears it for the next class.
    m_classStatus = ClassStatusOver;
    sendCanAssessment(m_host->program().lessonId());
    // The hang-up goes out while the engine is still in the channel, which is left only after the
    // cells are gone.
    m_rtc->hangUp(m_host->program().hangUpCommand());
    if (ClassroomWindow *window = m_host->classroomWindow())
        window->removeAllCells();
    if (CSeatlink *engine = m_rtc->getStudentLive())
        engine->rtcLeaveChannel();
    // Nothing more of this class to report.
    m_host->endLiveReport();
}

// The controller's life: the singleton, what init makes and connects, the
// routing of the wrapper's event maps and the page commands, and what the
// class's controllers ask of it as their host.
#include "controller.h"

#include "atrion/devicedetectionwidget.h"
#include "atrion/jseventmanager.h"
#include "atrion/loginmanager.h"
#include "atrion/setttingdialog.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/versionsmanager.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "appproperties.h"
#include "atrionlogging.h"
#include "classmanager.h"
#include "classphasecontroller.h"
#include "classreplies.h"
#include "classroomwindow.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "linkmiccontroller.h"
#include "loginprogressdialog.h"
#include "playbackscreenshots.h"
#include "questioncontroller.h"
#include "rtcmanager.h"
#include "streamrouting.h"
#include "studymanager.h"
#include "tencentconfhubjsonutil.h"
#include "videoenginemanager.h"
#include "vlceventmanager.h"

#include <QCoreApplication>
#include <QEvent>

Controller *Controller::m_sController = nullptr;

namespace {

// One value for the process, not for a controller: a delay set by a test outlives freeSingleton
// and holds until it is set again.
int g_signInDelayMs = Controller::kSignInDelayMs;

// Set while freeSingleton hands the maps still on their way to the controller
// back to their owner: they are freed, not dispatched into a closing frame.
bool g_draining = false;

} // namespace

void Controller::setSignInDelayForTest(int delayMs)
{
    // Zero and negative values bring the default back: 0 or -5 gives 1000 ms, while 1 is kept as 1
    // ms.
    g_signInDelayMs = delayMs > 0 ? delayMs : kSignInDelayMs;
}

int Controller::signInDelayMs()
{
    return g_signInDelayMs;
}

bool Controller::signInPending() const
{
    return m_replies && m_replies->signInPending();
}

Controller *Controller::getInstance()
{
    // Built on first use and only constructed here: init stays a separate call, and until it is
    // made the operations guarded by ready() do nothing.
    if (!m_sController)
        m_sController = new Controller;
    return m_sController;
}

void Controller::freeSingleton()
{
    if (!m_sController)
        return;
    // Must come before the delete. Qt drops the calls still queued for a destroyed object, and the
    // heap maps those calls point to would then never be freed.
    m_sController->stopReceivingEvents();
    delete m_sController;
    // Cleared only after the destructor has run, so a getInstance call made during the destruction
    // does not build a second controller.
    m_sController = nullptr;
}

Controller::Controller(QObject *parent) : QObject(parent)
{
    AppProperties::waitCommunication.set(false);
    // Made here and not in init, because the red packet accessors use it without a test and the
    // replies connected below can arrive before init.
    m_replies = std::make_unique<ClassReplies>(this);
    m_playbackShots = std::make_unique<PlaybackScreenshots>();

    // The base library's replies; each answers whoever asked.
    HttpUtil *http = HttpUtil::getInstance();
    connect(http, &HttpUtil::loginStatus, this, &Controller::onLoginStatus);
    connect(http, &HttpUtil::finishSignIn, this, &Controller::onSignIn);
    connect(http, &HttpUtil::finishMicrophoneEnd, this, &Controller::onMicrophoneEnd);
    connect(http, &HttpUtil::finishDrawRedPacket, this, &Controller::onDrawRedPacket);
    connect(http, &HttpUtil::finishCanAssessment, this, &Controller::onCanAssessment);
    connect(http, &HttpUtil::finishCurriculumAssessment, this, &Controller::onCurriculumAssessment);
    connect(http, &HttpUtil::finishUploadFile, this, &Controller::onUploadFile);
}

Controller::~Controller()
{
    // Gone before the children: the playback window, a window of the main
    // window's, would otherwise outlive the controller that feeds it. The two
    // dialogs have no parent: nothing would take them down.
    delete m_threeSplitScreenPlaybackWidget.data();
    // These are guarded pointers: a window already destroyed with its parent, or never made, reads
    // as null here, and deleting null does nothing.
    delete m_progressDialog.data();
    delete m_deviceDetectionWidget.data();
    delete m_settingDialog.data();
}

void Controller::init()
{
    if (m_initialised) {
        qCDebug(lcAtrion) << "Controller::init: already done, nothing made again";
        return;
    }
    // Set before anything is made, so a call of init that comes back in from the steps below
    // returns at once instead of making a second set.
    m_initialised = true;

    m_loginManager = new atrion::LoginManager(this);
    m_rtcManager = RtcManager::getInstance();
    m_eventManager = new atrion::JsEventManager(this);
    // Made ahead of the video engine's connections at the end of init, which need it as their
    // receiver. The controller is its parent, and that is how it finds the windows it feeds.
    m_vlcEventManager = new VlcEventManager(this);
    // The first checker stays a child; the second is the one the host asks.
    m_versionsManager = new atrion::VersionsManager(this);
    // This and the other getInstance objects are shared ones the controller only points to; its
    // destructor does not delete them, unlike the children made with "this" as parent.
    m_studyManager = StudyManager::getInstance();
    m_classManager = ClassManager::getInstance();
    setVersionsManager(new atrion::VersionsManager(this));

    // One receiver per process: each map is freed by the one that receives it,
    // so a second receiver would free it twice. Automatic connections: the
    // wrapper emits on the vendors' threads and the maps arrive queued here.
    if (m_rtcManager->hasEventReceiver()) {
        qCWarning(lcAtrion) << "Controller::init: the real-time events have a receiver in this process already;"
                               " the frame receives none";
    } else {
        connect(m_rtcManager, &RtcManager::dispatchEventAgora, this, &Controller::onRtcCallbackEventAgora);
        connect(m_rtcManager, &RtcManager::dispatchEventTencent, this, &Controller::onRtcCallbackEventTencent);
        // Remembers that the connections are this controller's own. stopReceivingEvents relies on
        // it: a controller that found another receiver has nothing to disconnect and nothing to
        // drain.
        m_receivesEvents = true;
    }
    // The class's controllers over the wrapper, and the one dispatch to their entries.
    m_streams = std::make_unique<StreamRouting>(this, m_rtcManager);
    // The order of these lines matters: the phases are handed the raw pointer of the streams, and
    // the dispatch that of the link-mic controller, so both must exist before they are passed on.
    m_linkMic = std::make_unique<LinkMicController>(this, m_rtcManager);
    m_phases = new ClassPhaseController(this, m_rtcManager, m_streams.get(), this);
    m_questions = new QuestionController(this, m_rtcManager, this);
    m_dispatch = std::make_unique<ClassEventDispatch>(ClassProgram::frame(), m_linkMic.get(), m_rtcManager,
                                                      static_cast<ClassEventReceiver *>(this));

    m_videoEngineManager = VideoEngineManager::getInstance();
    connect(m_videoEngineManager, &VideoEngineManager::duration, m_vlcEventManager,
            &VlcEventManager::onLoadingVideoFinish);
    connect(m_videoEngineManager, &VideoEngineManager::timeChanged, m_vlcEventManager,
            &VlcEventManager::onCurrentTime);
    connect(m_videoEngineManager, &VideoEngineManager::positionChanged, m_vlcEventManager,
            &VlcEventManager::onPositionChanged);
    connect(m_videoEngineManager, &VideoEngineManager::seiObtained, m_vlcEventManager,
            &VlcEventManager::onVlcSeiData);

    setPacelogReport(new atrion::PacelogReport(this));
}

bool Controller::ready(const char *operation) const
{
    // The guard for whatever uses the objects init makes, which are null until then. The name
    // passed in serves only the log line. A caller that was given an event map must still free it
    // when this returns false.
    if (m_initialised)
        return true;
    qCWarning(lcAtrion) << "Controller:" << operation << "before init: nothing done";
    return false;
}

void Controller::stopReceivingEvents()
{
    // Also covers a controller that was never initialised, whose wrapper pointer is still null.
    if (!m_receivesEvents)
        return;
    // Disconnecting comes before the drain, so that no new map can be queued behind the last one
    // freed.
    disconnect(m_rtcManager, &RtcManager::dispatchEventAgora, this, &Controller::onRtcCallbackEventAgora);
    disconnect(m_rtcManager, &RtcManager::dispatchEventTencent, this, &Controller::onRtcCallbackEventTencent);
    m_receivesEvents = false;
    // Maps queued before the disconnection are still the controller's to free.
    g_draining = true;
    // Runs the slot calls queued for this object now, without waiting for the event loop. The two
    // receiving slots see the flag and delete their maps; any other slot call queued here runs as
    // usual.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    g_draining = false;
}

// ---- the wrapper's event maps ----

void Controller::onRtcCallbackEventAgora(QMap<QString, QVariant> *event)
{
    // The wrapper gives the map away with its signal, so a map that is not passed on has to be
    // deleted here.
    if (g_draining) {
        delete event;
        return;
    }
    processEventAgora(event);
}

void Controller::onRtcCallbackEventTencent(QMap<QString, QVariant> *event)
{
    if (g_draining) {
        delete event;
        return;
    }
    processEventTencent(event);
}

void Controller::processEventAgora(QMap<QString, QVariant> *event)
{
    // Traced first, for two reasons: the test hook also sees maps that arrive before init, and the
    // map must not be read once the dispatch has had it.
    traceEvent(event);
    if (!ready("processEventAgora")) {
        delete event;
        return;
    }
    // The dispatch takes the map over and frees it, so nothing after this call may use the
    // pointer.
    m_dispatch->dispatch(ClassEventDispatch::Path::Agora, event);
}

void Controller::processEventTencent(QMap<QString, QVariant> *event)
{
    traceEvent(event);
    if (!ready("processEventTencent")) {
        delete event;
        return;
    }
    m_dispatch->dispatch(ClassEventDispatch::Path::Tencent, event);
}

void Controller::handleClassEvent(ClassEvent handler, ClassEventCall &call)
{
    // Borrowed for the length of this call: the map belongs to the dispatch, so no case may delete
    // it or keep the pointer for later.
    QMap<QString, QVariant> *event = call.event;
    switch (handler) {
    case ClassEvent::KickOut:
        // The signalling login was taken over: the one forced log-out, which
        // leaves the open class by its own road first.
        traceHandler("forceLogout");
        qCInfo(lcAtrion) << "被踢出了直播间";
        m_loginManager->forceLogout(QString());
        break;
    case ClassEvent::UserMuteVideo:
        userMuteVideo(event);
        break;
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
    case ClassEvent::UserOffline: {
        // The replies' scratch map lives for this one event.
        QMap<QString, QVariant> scratch;
        // The entry fills and reads the map by reference; being local to this case, it carries
        // nothing over from one user's leaving to the next.
        userOffline(event, scratch);
        break;
    }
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
        singleConnectFailed();
        break;
    case ClassEvent::SingleConnectSucceed:
        singleConnectOneselfSucceed();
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
        singleTeacherCancelLink();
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
    case ClassEvent::TeacherIgnoreOnself:
        multipleLinkTeacherIgnoreOnself();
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
    case ClassEvent::HangupSuccess:
        multipleLinkHangupSuccess();
        break;
    case ClassEvent::BeginClass:
        beginClass();
        break;
    case ClassEvent::SwitchCamera:
        // The reference is formed straight from the pointer, so the dispatch has to supply a
        // parsed document with this handler.
        SWITCH_CAMERA(*call.document);
        break;
    case ClassEvent::TencentVideoAvailable:
        traceHandler("tencentOnUserVideoAvailable");
        // The streams take the map by reference, so this case and the next need a real map in the
        // call.
        m_streams->tencentOnUserVideoAvailable(*event);
        break;
    case ClassEvent::TencentSubStreamAvailable:
        traceHandler("tencentOnUserSubStreamAvailable");
        m_streams->tencentOnUserSubStreamAvailable(*event);
        break;
    case ClassEvent::SpeedTest:
        traceHandler("tencentonSpeedTest");
        speedTestResult(call.jsonBytes);
        break;
    // The client's rows: the frame's tables hold none of them.
    case ClassEvent::TencentUserEnter:
    // Named one by one in place of a default label, so that a compiler that checks enum switches
    // can point out a handler added to ClassEvent but not handled here.
    case ClassEvent::TencentUserLeave:
    case ClassEvent::BeginHomeWork:
    case ClassEvent::EndHomeWork:
        break;
    }
}

void Controller::speedTestResult(const QByteArray &jsonBytes)
{
    // Starts empty, so a result without "quality" reaches the dialog as grade 0: a missing value
    // converts to 0.
    QMap<QString, QVariant> result;
    TencentConfhubJsonUtil::getTencentnetworkQuality(&jsonBytes, &result);
    // The dialog is told whether it shows or not; the device check never.
    if (m_settingDialog)
        m_settingDialog->setNetworkQuality(result.value(QStringLiteral("quality")).toInt());
}

void Controller::traceHandler(const char *name) const
{
    if (m_handlerHook)
        m_handlerHook(QLatin1String(name));
}

void Controller::traceEvent(const QMap<QString, QVariant> *event) const
{
    // A null map is not traced; a map without a "type" is reported with an empty name.
    if (m_eventHook && event)
        m_eventHook(event->value(QStringLiteral("type")).toString());
}

// ---- page commands ----

void Controller::onDispatchJsEvent(QMap<QString, QVariant> *event)
{
    // Before init there is no event manager to take the map over, so it is freed here.
    if (!ready("onDispatchJsEvent")) {
        delete event;
        return;
    }
    // The dispatcher owns the map from here; its result is not used.
    m_eventManager->processJsEvent(event);
}

// ---- the base library's replies ----

void Controller::timerEvent(QTimerEvent *event)
{
    // The timer's id is not looked at, so whichever timer is started on this object triggers the
    // same login query. The answer comes back through onLoginStatus.
    Q_UNUSED(event)
    HttpUtil::getInstance()->getLoginStatus(AppProperties::loginStatusUrl.get());
}

void Controller::onLoginStatus(const QByteArray *reply)
{
    // A null reply is treated as an empty text, which gives the parser a valid address in either
    // case. The bytes stay the sender's.
    const QByteArray text = reply ? *reply : QByteArray();
    qCInfo(lcAtrion).noquote() << "查询登录状态的结果为:" << QString::fromUtf8(text);
    QMap<QString, QVariant> status;
    if (!JsonUtil::getLoginStatus(&text, &status))
        return;
    const QVariant value = status.value(QStringLiteral("value"));
    // Only the value 1 means a sign-in elsewhere; a missing value or 0 ends here silently. ready()
    // is asked last, so its warning appears only when a forced log-out was due but init had not
    // yet made the login manager.
    if (!value.isValid() || value.toInt() != 1 || !ready("onLoginStatus"))
        return;
    qCInfo(lcAtrion) << "用户在其他设备已经登录";
    qCInfo(lcAtrion) << "被踢出了直播间";
    // Signed in elsewhere: the open class or lesson ends by its own close
    // road, then the one forced log-out (one already under way does nothing).
    m_loginManager->forceLogout(QString());
}

SpeakMode Controller::getSpeakType() const
{
    const InteractionManager *interaction = linkMicState();
    // Without a link-mic state, as before init, the answer is the single kind, so callers need no
    // null test.
    return interaction ? interaction->getSpeakType() : SpeakModeSingle;
}

void Controller::setSpeakType(SpeakMode speakType)
{
    // The kind is kept in the link-mic state and not in the controller: set before that state
    // exists, it is dropped and a later getSpeakType does not return it.
    if (InteractionManager *interaction = linkMicState())
        interaction->setSpeakType(speakType);
}

bool Controller::getIsHaveRedPacket() const
{
    return m_replies->haveRedEnvelope();
}

void Controller::setIsHaveRedPacket(bool have)
{
    m_replies->setHaveRedEnvelope(have);
}

// ---- the class's controllers' host ----

ClassroomWindow *Controller::classroomWindow() const
{
    // The interface pointer is a plain one and is not cleared when Qt destroys the window. The
    // guarded widget pointer, set together with it, is, so it decides whether the interface
    // pointer may still be used.
    return m_classroomWidget ? m_classroomWindow : nullptr;
}

QWidget *Controller::threeSplitWindow() const
{
    return m_threeSplitScreenWidget;
}

QWidget *Controller::wholeBodyWindow() const
{
    return m_wholeBodyScreenWidget;
}

QWidget *Controller::shownClassroom() const
{
    // Existing is not enough, since a window is hidden and kept between classes. Should both be
    // visible, the three-split one is returned.
    if (m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible())
        return m_threeSplitScreenWidget;
    if (m_wholeBodyScreenWidget && m_wholeBodyScreenWidget->isVisible())
        return m_wholeBodyScreenWidget;
    return nullptr;
}

InteractionManager *Controller::linkMicState() const
{
    // The wrapper pointer is null until init, and this test is what lets the speak type accessors
    // be called earlier.
    return m_rtcManager ? m_rtcManager->getInteractionManager() : nullptr;
}

void Controller::takeClassroom(ClassroomWindow *window, QWidget *widget)
{
    // Both arguments must name the same window, once by its classroom interface and once as a
    // widget, because classroomWindow() judges the first by the life of the second.
    m_classroomWindow = window;
    m_classroomWidget = widget;
    // A class closed by the student (or over) is entered anew.
    m_phases->startClassEntry();
}

void Controller::classClosing()
{
    // A class closed within the delay signs in nowhere; its head-teacher road
    // reaches into no next class.
    m_replies->cancelSignIn();
    // The waits belong to the phase controller, which outlives the class; left running, one could
    // fire into the next class.
    m_phases->stopWaits();
}

void Controller::closeClass(ClassroomWindow *window)
{
    // Each window is converted to its ClassroomWindow base before the comparison, since that base
    // can lie at another address than the widget itself. The matching hide method then runs the
    // whole closing, so the window is not merely hidden.
    if (window == static_cast<ClassroomWindow *>(m_threeSplitScreenWidget.data()))
        hideThreeSplitWidget();
    else if (window == static_cast<ClassroomWindow *>(m_wholeBodyScreenWidget.data()))
        hideWholeBodyScreenWidget();
}

void Controller::showDialogsNetworkQuality(int level, bool deviceCheckToo)
{
    // Only visible dialogs are updated on this road, and the device check only when the caller
    // asks for it. The speed test's result differs: it reaches the settings dialog even while
    // hidden.
    if (deviceCheckToo && m_deviceDetectionWidget && m_deviceDetectionWidget->isVisible())
        m_deviceDetectionWidget->setNetworkQuality(level);
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->setNetworkQuality(level);
}

bool Controller::showSettingsCpu(int percent)
{
    // The result tells the caller whether the figure was shown; false means there is no dialog or
    // it is hidden, and nothing was changed.
    if (!m_settingDialog || !m_settingDialog->isVisible())
        return false;
    m_settingDialog->setCpuOccupy(percent);
    return true;
}

void Controller::banChat(bool banned)
{
    // Only the three-split window is told; in a process that has opened just the whole-body
    // classroom, a ban changes nothing here.
    if (!m_threeSplitScreenWidget)
        return;
    if (banned)
        m_threeSplitScreenWidget->banned();
    else
        m_threeSplitScreenWidget->removeBanned();
}

void Controller::reportAction(ClassAction action)
{
    // Translates the kit's actions into the frame's data point types, so that the shared
    // controllers need not know the latter. A new action needs its own case, otherwise it is not
    // reported.
    switch (action) {
    case ClassAction::LinkMicStart:
        startDataPointRepointThread(DataPointReport::LianmaiStart);
        break;
    case ClassAction::LinkMicEnd:
        startDataPointRepointThread(DataPointReport::LianmaiEnd);
        break;
    case ClassAction::Answer:
        startDataPointRepointThread(DataPointReport::Answer);
        break;
    }
}

void Controller::endLiveReport()
{
    // Asking isReporting first makes the call repeatable: once the report has ended, or when none
    // was begun, a further call sends no second end.
    if (m_pacelogReport && m_pacelogReport->isReporting())
        m_pacelogReport->endReport();
}

// ---- accessors of the windows ----

atrion::ThreeSplitScreenWidget *Controller::getThreeSplitScreenWidget() const
{
    // The guarded pointer gives null before the window is first made and again after the main
    // window has destroyed it, so callers must test the result each time.
    return m_threeSplitScreenWidget;
}

atrion::ThreeSplitScreenPlaybackWidget *Controller::getThreeSplitScreenPlaybackWidget() const
{
    return m_threeSplitScreenPlaybackWidget;
}

void Controller::setThreeSplitScreenPlaybackWidget(atrion::ThreeSplitScreenPlaybackWidget *window)
{
    // The window held before is not deleted by this. The destructor deletes the one held at that
    // time, so a window passed in here must not be deleted by hand through a stale pointer later.
    m_threeSplitScreenPlaybackWidget = window;
}

atrion::WholeBodyScreenWidget *Controller::getWholeBodyScreenWidget() const
{
    return m_wholeBodyScreenWidget;
}

void Controller::setWholeBodyScreenWidget(atrion::WholeBodyScreenWidget *window)
{
    // Does not make the window the class's current one: classroomWindow() goes on returning what
    // takeClassroom last set.
    m_wholeBodyScreenWidget = window;
}

atrion::WholeBodyScreenPlaybackWidget *Controller::getWholeBodyScreenPlaybackWidget() const
{
    return m_wholeBodyScreenPlaybackWidget;
}

void Controller::setWholeBodyScreenPlaybackWidget(atrion::WholeBodyScreenPlaybackWidget *window)
{
    m_wholeBodyScreenPlaybackWidget = window;
}

atrion::DeviceDetectionWidget *Controller::getDeviceDetectionWidget() const
{
    // The controller keeps ownership: the dialog has no parent and is deleted in the destructor,
    // so callers must not delete it or hold the pointer beyond freeSingleton.
    return m_deviceDetectionWidget;
}

atrion::SetttingDialog *Controller::getSettingDialog() const
{
    return m_settingDialog;
}

// The driver's life, its classroom windows, the class's opening and closing
// with their requests, and the reports.
#include "interactionlivemanager.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "classphasecontroller.h"
#include "classreplies.h"
#include "classroomscreen.h"
#include "classroomwindow.h"
#include "devicedetectionwidget.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "linkmiccontroller.h"
#include "managerwindow.h"
#include "modalbox.h"
#include "pacelogreport.h"
#include "questioncontroller.h"
#include "rtcmanager.h"
#include "setttingdialog.h"
#include "stagecastlogging.h"
#include "streamrouting.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

// Null until the first getInstance() and again after freeSingleton(), so a later getInstance()
// builds a new driver.
InteractionLiveManager *InteractionLiveManager::s_instance = nullptr;

namespace {

// Kept outside the driver, so a delay set by a test outlives freeSingleton(). showThreeSplitWidget
// reads it at each opening.
int g_signInDelayMs = InteractionLiveManager::kSignInDelayMs;

// winId() makes Qt create the native window if the widget has none yet, so the preview gets a
// handle before the dialog is shown. A null widget gives a null handle.
HWND nativeWindowOf(QWidget *widget)
{
    return widget ? reinterpret_cast<HWND>(widget->winId()) : nullptr;
}

} // namespace

void InteractionLiveManager::setSignInDelayForTest(int delayMs)
{
    // Zero or a negative value restores the default: 50 gives 50 ms, while 0 and -1 both give
    // kSignInDelayMs.
    g_signInDelayMs = delayMs > 0 ? delayMs : kSignInDelayMs;
}

int InteractionLiveManager::signInDelayMs()
{
    return g_signInDelayMs;
}

InteractionLiveManager *InteractionLiveManager::getInstance()
{
    // s_instance is set only once the constructor has returned. Nothing the constructor runs may
    // call getInstance(), which would still find null and build a second driver.
    if (!s_instance)
        s_instance = new InteractionLiveManager;
    return s_instance;
}

void InteractionLiveManager::freeSingleton()
{
    delete s_instance;
    // Without this the next getInstance() would hand out the deleted driver.
    s_instance = nullptr;
}

InteractionLiveManager::InteractionLiveManager(QObject *parent) : QObject(parent)
{
    // The link state lives in RtcManager's InteractionManager, not in the driver, so a new driver
    // resets it to "no link" here. There may be none, hence the check.
    if (InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager())
        interaction->setVideoInteractiveStatus(VideoInteractiveNone);

    HttpUtil *http = HttpUtil::getInstance();
    connect(http, &HttpUtil::finishSignIn, this, &InteractionLiveManager::onSignIn);
    connect(http, &HttpUtil::finishMicrophoneEnd, this, &InteractionLiveManager::onMicrophoneEnd);
    connect(http, &HttpUtil::finishDrawRedEnvelope, this, &InteractionLiveManager::onDrawRedEnvelope);
    connect(http, &HttpUtil::finishCanAssessment, this, &InteractionLiveManager::onCanAssessment);
    connect(http, &HttpUtil::finishCurriculumAssessment, this, &InteractionLiveManager::onCurriculumAssessment);
    connect(http, &HttpUtil::finishUploadFile, this, &InteractionLiveManager::onUploadFile);

    // Has to run before the controllers below are made: it stores m_rtcManager, and each
    // controller that takes the pointer keeps what it is given here.
    init();

    // The handlers' bodies, over the wrapper init stored.
    m_linkMic = std::make_unique<LinkMicController>(this, m_rtcManager);
    // The dispatch gets the link-mic controller as a raw pointer and this driver as its receiver,
    // so m_linkMic must be made first. Events come back through handleClassEvent().
    m_dispatch = std::make_unique<ClassEventDispatch>(ClassProgram::client(), m_linkMic.get(), m_rtcManager,
                                                      static_cast<ClassEventReceiver *>(this));
    m_streams = std::make_unique<StreamRouting>(this, m_rtcManager);
    // Takes m_streams as a raw pointer, so the stream routing has to be made on the line before,
    // not after.
    m_phases = new ClassPhaseController(this, m_rtcManager, m_streams.get(), this);
    m_questions = new QuestionController(this, m_rtcManager, this);
    connect(m_questions, &QuestionController::problemStarted, this, &InteractionLiveManager::sigAnswerProblemStarted);
    connect(m_questions, &QuestionController::problemEnded, this, &InteractionLiveManager::sigAnswerProblemEnded);
    m_replies = std::make_unique<ClassReplies>(this);
}

// Deletes both classroom windows, also ones handed in through setThreeSplitScreenWidget() or
// setWholeBodyScreenWidget(). A window never made is null, and deleting null does nothing.
InteractionLiveManager::~InteractionLiveManager()
{
    delete m_threeSplitScreenWidget.data();
    delete m_wholeBodyScreenWidget.data();
}

void InteractionLiveManager::init()
{
    m_rtcManager = RtcManager::getInstance();
    m_classManager = ClassManager::getInstance();

    // Automatic connections: a map emitted on a vendor thread is queued to
    // this (the GUI) thread, and the dispatch deletes it there.
    connect(m_rtcManager, &RtcManager::dispatchEventAgora, this, &InteractionLiveManager::onRtcCallbackEventAgora);
    connect(m_rtcManager, &RtcManager::dispatchEventTencent, this,
            &InteractionLiveManager::onRtcCallbackEventTencent);

    m_pacelogReport = new PacelogReport(this);
    connect(m_pacelogReport, &PacelogReport::finishStudyReport, this, &InteractionLiveManager::onFinishStudyReport);
}

// ---- classroom windows ----

void InteractionLiveManager::showDeviceDetectionWidget()
{
    // Made without a parent on the first call and reused by later ones.
    if (!m_deviceDetectionWidget)
        m_deviceDetectionWidget = new DeviceDetectionWidget;
    // While m_detection is set a further call ends here, before the lists are filled again or the
    // camera and network tests are started again.
    if (m_detection)
        return;
    m_detection = true;

    m_rtcManager->initRtc();
    // The engine wrapper says which kind of list it can give, and each kind has its own fill. With
    // None the device check still opens, with no list filled here.
    switch (m_rtcManager->deviceListKind()) {
    case RtcManager::DeviceListKind::Enumerated:
        m_deviceDetectionWidget->initDeviceList(m_rtcManager);
        break;
    case RtcManager::DeviceListKind::Described:
        m_deviceDetectionWidget->initDeviceListDetailedTencent(m_rtcManager);
        break;
    case RtcManager::DeviceListKind::None:
        break;
    }
    // In class the camera belongs to the classroom: no preview.
    if (!m_inClassroom)
        m_rtcManager->testCamera(true, nativeWindowOf(m_deviceDetectionWidget->getVideoLabel()));
    // The network test is started in class too; only the preview depends on m_inClassroom.
    m_rtcManager->testNetwork(true);
    ClassroomScreen::centre(m_deviceDetectionWidget);
    m_deviceDetectionWidget->show();
}

void InteractionLiveManager::showSettingDialog()
{
    // The finishVersion connection is made together with the dialog. Made at each opening instead,
    // it would run onVersion several times for one reply.
    if (!m_settingDialog) {
        m_settingDialog = new SetttingDialog;
        connect(HttpUtil::getInstance(), &HttpUtil::finishVersion, m_settingDialog.data(), &SetttingDialog::onVersion);
    }
    // Same order as in the device check: the engine is initialised, then asked for its device
    // list, then the tests start. This dialog also initialises the Agora RTM side.
    m_rtcManager->initRtc();
    m_rtcManager->initAgoraRtm();
    switch (m_rtcManager->deviceListKind()) {
    case RtcManager::DeviceListKind::Enumerated:
        m_settingDialog->initDeviceList(m_rtcManager);
        break;
    case RtcManager::DeviceListKind::Described:
        m_settingDialog->initDeviceListDetailedTencent(m_rtcManager);
        break;
    case RtcManager::DeviceListKind::None:
        break;
    }
    m_rtcManager->testCamera(true, nativeWindowOf(m_settingDialog->getVideoLabel()));
    m_rtcManager->testNetwork(true);
    ClassroomScreen::centre(m_settingDialog);
    // The answer reaches the dialog through the finishVersion connection made above, so that
    // connection must stand before the request goes out.
    HttpUtil::getInstance()->getVersion(AppProperties::versionUrlPlus.get(), true);
    m_settingDialog->setVersion(QCoreApplication::applicationVersion());
    // Comes last, so the dialog opens with its lists, preview and version number already set.
    ModalBox::exec(m_settingDialog);
}

void InteractionLiveManager::showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode,
                                                  QString lecturerCoursewareUrl,
                                                  const QString &counselorCoursewareUrl)
{
    // A second call while the class is open changes nothing, so the sign-in, the progress report
    // and the join data point are not doubled. Both hide methods clear the flag.
    if (m_threeSplitOpen)
        return;
    m_threeSplitOpen = true;
    m_rtcManager->setLeaveLive(false);
    m_phases->startClassEntry();

    const QString lessonName = AppDataManager::getInstance()->getClassInfo().lessonName;
    // Noted before the window is made, because afterwards the pointer can no longer tell a new
    // window from a reused one. Only a reused one needs loadChatUrl() below.
    const bool created = !m_threeSplitScreenWidget;
    if (created) {
        m_threeSplitScreenWidget =
            new ThreeSplitScreenWidget(ManagerWindow::Instance().getMainWindowPtr(), chatUrl, liveMode,
                                       lecturerCoursewareUrl, counselorCoursewareUrl,
                                       AppProperties::pushStreamStatus.get());
        // The same object passed twice: once as the ClassroomWindow whose intents are connected,
        // once as the QWidget that the trace hook names.
        adoptWindow(m_threeSplitScreenWidget, m_threeSplitScreenWidget);
    }
    // Has to follow the creation above: it copies the window pointer for the current live mode,
    // and before creation that pointer is null. The mode is read from ClassManager, not from the
    // liveMode argument.
    takeClassroomWindow();
    m_threeSplitScreenWidget->showThreeSplitWidget(chatUrl, liveMode, lecturerCoursewareUrl, counselorCoursewareUrl);
    // A new window loads its chat page as it is made.
    if (!created)
        m_threeSplitScreenWidget->loadChatUrl(chatUrl);
    m_threeSplitScreenWidget->setLessonName(lessonName);

    AppProperties::answerScene.set(QStringLiteral("0"));
    m_replies->scheduleSignIn(g_signInDelayMs);

    qCDebug(lcStagecast) << "Before m_pacelogReport->beginReport";
    m_pacelogReport->beginReport(StudyThreeSplitLive);
    qCDebug(lcStagecast) << "End m_pacelogReport->beginReport";
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

// Closes the three-split class. The flags and the pending sign-in and waits go first, then the
// window is hidden, and only then are the leave request, the last progress post and the quit data
// point sent. Without a window only the hiding is skipped; the requests and reports still go out.
void InteractionLiveManager::hideThreeSplitWidget()
{
    qCDebug(lcStagecast) << "影藏三分屏";
    m_inClassroom = false;
    m_threeSplitOpen = false;
    // A class closed within the delay signs in nowhere.
    m_replies->cancelSignIn();
    // Nor does its head-teacher road reach into the next class.
    m_phases->stopWaits();
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->hideThreeSplitWidget();
    sendLeaveRequest();
    endLiveReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

void InteractionLiveManager::endLiveReport()
{
    // The class's end may have ended it already: one last post per class.
    if (m_pacelogReport->isReporting())
        m_pacelogReport->endLiveProgress();
}

// Opens the whole-body classroom. The chat address comes from the stored class info instead of an
// argument, and the page is loaded at every opening, whether the window is new or reused. No
// sign-in is scheduled on this road.
void InteractionLiveManager::showWholeBodyScreenWidget()
{
    qCDebug(lcStagecast) << "显示两分屏";
    const QString chatUrl = AppDataManager::getInstance()->getClassInfo().chatUrl;
    m_phases->startClassEntry();
    if (!m_wholeBodyScreenWidget) {
        m_wholeBodyScreenWidget = new WholeBodyScreenWidget(ManagerWindow::Instance().getMainWindowPtr());
        adoptWindow(m_wholeBodyScreenWidget, m_wholeBodyScreenWidget);
    }
    // As in showThreeSplitWidget, this must come after the window exists, or the forwarding
    // methods would find no classroom window.
    takeClassroomWindow();
    m_wholeBodyScreenWidget->loadChatUrl(chatUrl);
    m_wholeBodyScreenWidget->showWholeBodyScreenWidget();
    m_wholeBodyScreenWidget->setCameraWidgetUpdateEnable(true);

    qCDebug(lcStagecast) << "开始全身屏直播进度上报之前";
    m_pacelogReport->beginReport(StudyWholeBodyLive);
    qCDebug(lcStagecast) << "开始全身屏直播进度上报之后";
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void InteractionLiveManager::hideWholeBodyScreenWidget()
{
    qCDebug(lcStagecast) << "影藏全身屏";
    m_inClassroom = false;
    // Cleared here as well, so that a three-split class can open after this one;
    // showThreeSplitWidget returns at once while the flag is set.
    m_threeSplitOpen = false;
    qCDebug(lcStagecast) << "结束全身屏直播进度上报之前";
    if (m_wholeBodyScreenWidget)
        m_wholeBodyScreenWidget->hideWholeBodyScreenWidget();
    sendLeaveRequest();
    endLiveReport();
    qCDebug(lcStagecast) << "结束全身屏直播进度上报之后";
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

// Visibility decides, not m_inClassroom: windows are kept hidden between classes and must not
// count as the classroom. If both were visible, the three-split window would win.
QWidget *InteractionLiveManager::shownClassroom() const
{
    if (m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible())
        return m_threeSplitScreenWidget;
    if (m_wholeBodyScreenWidget && m_wholeBodyScreenWidget->isVisible())
        return m_wholeBodyScreenWidget;
    return nullptr;
}

void InteractionLiveManager::showMainWidget()
{
    // During a class the client comes forward as its classroom.
    ClassroomScreen::showMainWindow(shownClassroom());
}

// The dialogs are only hidden, so their next opening reuses them. A visible classroom is left
// through its own leaveLive() instead of being hidden from here, and hidden windows are not
// touched.
void InteractionLiveManager::logout()
{
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->hide();
    if (m_deviceDetectionWidget && m_deviceDetectionWidget->isVisible())
        m_deviceDetectionWidget->hide();
    if (m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible())
        m_threeSplitScreenWidget->leaveLive();
    if (m_wholeBodyScreenWidget && m_wholeBodyScreenWidget->isVisible())
        m_wholeBodyScreenWidget->leaveLive();
}

void InteractionLiveManager::sendLeaveRequest()
{
    // The reply is the call's return value, so the closing of the class waits for it. It is only
    // logged: whatever the server answers, the hide methods carry on with their reports.
    const QByteArray reply = ClassReplies::postLeaveRequest();
    qCDebug(lcStagecast).noquote() << "请求离开直播间结果:" << QString::fromUtf8(reply);
}

// ---- the controllers' host ----

InteractionManager *InteractionLiveManager::linkMicState() const
{
    // Asked for at each call and not cached. The result can be null, as the constructor's check
    // allows for.
    return m_rtcManager->getInteractionManager();
}

// Chooses the hide method by the window that asks. window must not be null: a classroom window not
// made yet is null too, so the two would compare equal and its hide method would send a leave
// request.
void InteractionLiveManager::closeClass(ClassroomWindow *window)
{
    // The cast brings both sides to the ClassroomWindow base, so the comparison is between
    // pointers of one type.
    if (window == static_cast<ClassroomWindow *>(m_threeSplitScreenWidget.data()))
        hideThreeSplitWidget();
    else if (window == static_cast<ClassroomWindow *>(m_wholeBodyScreenWidget.data()))
        hideWholeBodyScreenWidget();
}

void InteractionLiveManager::classClosedByStudent()
{
    setClassStatus(ClassStatusOver);
}

// A hidden dialog is skipped and keeps the level it last had. With deviceCheckToo false only the
// settings dialog is told, even if the device check is visible.
void InteractionLiveManager::showDialogsNetworkQuality(int level, bool deviceCheckToo)
{
    if (deviceCheckToo && m_deviceDetectionWidget && m_deviceDetectionWidget->isVisible())
        m_deviceDetectionWidget->setNetworkQuality(level);
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->setNetworkQuality(level);
}

// The result tells the caller whether a visible settings dialog took the value; false means that
// percent was dropped.
bool InteractionLiveManager::showSettingsCpu(int percent)
{
    if (!m_settingDialog || !m_settingDialog->isVisible())
        return false;
    m_settingDialog->setCpuOccupy(percent);
    return true;
}

void InteractionLiveManager::banChat(bool banned)
{
    // The parameter hides the method of the same name, so this-> is needed to call banned().
    if (banned)
        this->banned();
    else
        removeBanned();
}

// Translates the controllers' actions into data points, so they need not know DataPointReport. A
// new ClassAction needs a case here, or it is reported nowhere.
void InteractionLiveManager::reportAction(ClassAction action)
{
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

// ---- reports ----

void InteractionLiveManager::startProgressReport(StudyType studyType)
{
    m_pacelogReport->beginReport(studyType);
}

// Calls endReport() without asking isReporting(), whereas the hide methods go through
// endLiveReport(), which asks first and calls endLiveProgress().
void InteractionLiveManager::endProgressReport()
{
    m_pacelogReport->endReport();
}

void InteractionLiveManager::startDataPointRepointThread(DataPointReport::ReportType reportType)
{
    DataPointReport::startReport(this, reportType);
}

// ---- slots ----

void InteractionLiveManager::onRtcCallbackEventAgora(QVariantMap *event)
{
    processEventAgora(event);
}

void InteractionLiveManager::onRtcCallbackEventTencent(QVariantMap *event)
{
    processEventTencent(event);
}

void InteractionLiveManager::sltRecordVideoWidgetClose()
{
    showMainWidget();
}

// Does nothing unless a hook is set. The name is read as Latin-1, so handler names have to stay
// plain ASCII to arrive unchanged.
void InteractionLiveManager::traceHandler(const char *name) const
{
    if (m_handlerHook)
        m_handlerHook(QLatin1String(name));
}

// Uses the same hook as the trace that adoptWindow() installs, so one listener hears both the
// forwards made here and the operations a window reports itself.
void InteractionLiveManager::traceForward(QWidget *window, const char *operation) const
{
    if (m_forwardHook)
        m_forwardHook(window, QLatin1String(operation));
}

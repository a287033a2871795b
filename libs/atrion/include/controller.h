#pragma once

#include "atrion_export.h"

#include "atrion/pacelogreport.h"
#include "classeventdispatch.h"
#include "classmodes.h"
#include "classroomhost.h"
#include "datapointreport.h"
#include "roomstatus.h"
#include "rtctypes.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class ClassManager;
class ClassPhaseController;
class ClassReplies;
class ClassroomWindow;
class LinkMicController;
class LoginProgressDialog;
class PlaybackScreenshots;
class QuestionController;
class RtcManager;
class StreamRouting;
class StudyManager;
class VideoEngineManager;
class VlcEventManager;
class QWidget;

namespace atrion {
class DeviceDetectionWidget;
class JsEventManager;
class LoginManager;
class SetttingDialog;
class ThreeSplitScreenPlaybackWidget;
class ThreeSplitScreenWidget;
class VersionsManager;
class WholeBodyScreenPlaybackWidget;
class WholeBodyScreenWidget;
} // namespace atrion

// The all-in-one frame's one object: a host program runs a whole course
// through it. The host fills the URL table (BootUtil::loadData), makes the
// controller and calls init(), copies the stored login (BootUtil::InitData),
// runs the version check, then hands each course-page command to
// onDispatchJsEvent as a heap event map, and calls freeSingleton() at exit.
// The controller opens and closes the device check, the live classrooms and
// the playback windows (each made once, then hidden and shown again), begins
// and ends study-progress reporting around them, reports joins and quits as
// data points and receives the real-time wrapper's event maps.
//
// Before init() every operation but getInstance and init logs and does
// nothing; a second init() does nothing. Of the wrapper's event maps there is
// one receiver per process: init connects only when nothing receives them yet.
//
// The live class runs on the classroom kit, as the client's driver runs it:
// the vendor events go through the kit's one dispatch (the frame's rows of it)
// to the entries below, whose bodies are the kit's controllers (link-mic,
// class phases, streams, questions, replies), all talking to the one
// ClassroomWindow of the class. GUI thread only.
class ATRION_EXPORT Controller : public QObject, public ClassroomHost, private ClassEventReceiver
{
    Q_OBJECT
public:
    // Kept for the host; only its accessors touch it.
    enum ConnectMicrophoneType : int { ConnectMicrophoneNone = 0 };

    // The sign-in goes out this long after a three-split class opened.
    static constexpr int kSignInDelayMs = 1000;
    // Test hook: values below 1 restore the default.
    static void setSignInDelayForTest(int delayMs);
    static int signInDelayMs();
    // True while the class's sign-in waits for its delay to pass.
    bool signInPending() const;

    static Controller *getInstance();
    // Disconnects from the wrapper first, frees the maps still on their way,
    // then deletes the controller; a later getInstance builds a fresh one.
    static void freeSingleton();

    explicit Controller(QObject *parent = nullptr);
    ~Controller() override;

    // Makes what the controller owns and connects the wrapper's and the video
    // engine's signals; once.
    void init();
    bool isInitialised() const { return m_initialised; }

    // ---- Windows ----
    void showMainWidget() override;
    void hideMainWidget();
    // Makes the device check once; while it shows, only makes sure it exists.
    void showDeviceDetectionWidget();
    // Runs the settings dialog modally; returns when it closes.
    void showSettingDialog() override;
    // Opens the three-split classroom once per class; a second call before its
    // hide changes nothing.
    void showThreeSplitWidget(const QString &chatUrl, LiveMode mode, QString lecturerCoursewareUrl,
                              const QString &counselorCoursewareUrl);
    // Closes the class: the leave request, the end of reporting, the quit data point.
    void hideThreeSplitWidget();
    void showWholeBodyScreenWidget();
    void hideWholeBodyScreenWidget();
    // Opens the recorded lesson of "recordVideoPath" (the play check first).
    void showThreeSplitScreenPlaybackWidget(bool marked);
    void hideThreeSplitScreenPlaybackWidget();
    void showWholeBodyScreenPlaybackWidget(bool marked);
    void hideWholeBodyScreenPlaybackWidget();
    void hideProgressDlg();
    void relayoutVideo(TeacherType type, bool isSwitch);
    // The forced log-out: the dialogs hide, a visible classroom leaves the class.
    void logout();

    // ---- Operations forwarded to a window (each only when it exists) ----
    void loadChatUrl(const QString &url);
    void reloadChatWebView() override;
    void setLessonName(const QString &name);
    void changeCameraBackground(int kind);
    void changePptVideoBackground(RoomStatus status);
    void setCameraWidgetUpdateEnable(bool enable);
    void setPptWidgetUpdateEnable(bool enable);
    void reLayoutTwoSplitWidget(bool twoSplit);
    void hideWidgets();
    void hideTitleWidget();
    void removeAllVideoWidget();
    quintptr getCurrentWId(const QString &userId) const;
    void startProgressReport(atrion::PacelogReport::LiveMode mode);
    void endProgressReport();
    // A playback window closes: the range watched up to now, its post, the chat page told.
    void PlayBackProgressReport();
    // One behaviour data point of the frame's class (its ids from the course entry's properties).
    void startDataPointRepointThread(DataPointReport::ReportType type);

    // ---- Operations that do nothing in the frame ----
    void showLoginWidget();
    void hideLoginWidget() {}
    void startLoginStatusTimer() {}
    void stopLoginStatusTimer() {}
    void testThreeSplitScreenWidget() {}
    void testThreeSplitScreenPlaybackWidget() {}
    void setBackButtonVisiable(bool visible) { Q_UNUSED(visible) }
    void initLianmaiMsgType() {}
    void hidePraiseWidget() {}
    int switchTencentChannel(TeacherType type)
    {
        Q_UNUSED(type)
        return 100;
    }
    int getLianmaiMsgType(const QString &type) const
    {
        Q_UNUSED(type)
        return -1;
    }

    // ---- Vendor events: each map is dispatched once and deleted ----
    void processEventAgora(QMap<QString, QVariant> *event);
    void processEventTencent(QMap<QString, QVariant> *event);

    // ---- Link-mic (controller_linkmic.cpp); the event maps stay the dispatch's ----
    void singleLinkMicrophoneInvitation(QMap<QString, QVariant> *event);
    void singleConnectFailed();
    void singleConnectOneselfSucceed();
    void singleTeacherConnectOther(QMap<QString, QVariant> *event);
    void singleTeacherCancelLink();
    void multipleLinkMicrophoneInvitation(QMap<QString, QVariant> *event);
    void multipleLinkHandsUpSucceed();
    void multipleLinkHandsUpFailure();
    void multipleLinkCancleHandsUpSucceed();
    void multipleLinkCancleHandsUpFailure();
    void multipleLinkTeacherIgnoreOnself();
    void multipleLinkTeacherAgreeOnself(QMap<QString, QVariant> *event);
    void multipleLinkTeacherAgreeOther(QMap<QString, QVariant> *event);
    void multipleLinkTeacherHangupOneself();
    void multipleLinkHangUp(QMap<QString, QVariant> *event);
    void multipleLinkHangupSuccess();
    void hangUpAll(QMap<QString, QVariant> *event);
    void clientRoleChanged(QMap<QString, QVariant> *event);
    void muteInteractiveVideo(QMap<QString, QVariant> *event);

    // ---- Remote video and link-mic cells (controller_streams.cpp) ----
    void userJoined(QMap<QString, QVariant> *event);
    // scratch: the replies' map of the dispatch, for the teacher's part.
    void userOffline(QMap<QString, QVariant> *event, QMap<QString, QVariant> &scratch);
    void remoteVideoStateChanged(QMap<QString, QVariant> *event);
    void userMuteVideo(QMap<QString, QVariant> *event);
    void localVideoStateChanged();

    // ---- Class phase and room notices (controller_phases.cpp) ----
    void beginClass();
    void SWITCH_CAMERA(QJsonDocument &document);
    void lastmileQuality(QMap<QString, QVariant> *event);
    void networkQuality(QMap<QString, QVariant> *event);
    void networkDisconnected();
    void cpuOccupy(QMap<QString, QVariant> *event);

    // ---- Replies' pop-ups and questions (controller_replies.cpp) ----
    void showRedPacketWidget(int seconds, QString text);
    void hideRedPacketWidget();
    void showRedPacketRainWidget(int seconds);
    void showPraiseWidget();
    void begainAnswer();
    int endAnswer();
    void banned();
    void removeBanned();
    void startAnswerProblem(const QString &json);
    void endAnswerProblem();

    // ---- Accessors ----
    ClassManager *getClassManager() const { return m_classManager; }
    void setClassManager(ClassManager *classManager) { m_classManager = classManager; }
    ConnectMicrophoneType getConnectMicrophoneType() const { return m_connectMicrophoneType; }
    void setConnectMicrophoneType(ConnectMicrophoneType type) { m_connectMicrophoneType = type; }
    bool getDetection() const { return m_detection; }
    void setDetection(bool detection) { m_detection = detection; }
    bool getIsHaveRedPacket() const;
    void setIsHaveRedPacket(bool have);
    atrion::LoginManager *getLoginManager() const { return m_loginManager; }
    void setLoginManager(atrion::LoginManager *loginManager) { m_loginManager = loginManager; }
    RtcManager *getRtcManager() const { return m_rtcManager; }
    void setRtcManager(RtcManager *rtcManager) { m_rtcManager = rtcManager; }
    // The link kind of the current invitation: the class's link-mic state's.
    SpeakMode getSpeakType() const;
    void setSpeakType(SpeakMode speakType);
    StudyType getStudyType() const { return m_studyType; }
    void setStudyType(StudyType studyType) { m_studyType = studyType; }
    atrion::ThreeSplitScreenWidget *getThreeSplitScreenWidget() const;
    atrion::ThreeSplitScreenPlaybackWidget *getThreeSplitScreenPlaybackWidget() const;
    void setThreeSplitScreenPlaybackWidget(atrion::ThreeSplitScreenPlaybackWidget *window);
    atrion::WholeBodyScreenWidget *getWholeBodyScreenWidget() const;
    void setWholeBodyScreenWidget(atrion::WholeBodyScreenWidget *window);
    atrion::WholeBodyScreenPlaybackWidget *getWholeBodyScreenPlaybackWidget() const;
    void setWholeBodyScreenPlaybackWidget(atrion::WholeBodyScreenPlaybackWidget *window);
    atrion::VersionsManager *getVersionsManager() const { return m_versionsManager; }
    void setVersionsManager(atrion::VersionsManager *versionsManager) { m_versionsManager = versionsManager; }
    atrion::PacelogReport *getPacelogReport() const { return m_pacelogReport; }
    void setPacelogReport(atrion::PacelogReport *report) { m_pacelogReport = report; }
    atrion::JsEventManager *getEventManager() const { return m_eventManager; }
    void setEventManager(atrion::JsEventManager *eventManager) { m_eventManager = eventManager; }
    bool getInClassroom() const { return m_inClassroom; }
    void setInClassroom(bool inClassroom) { m_inClassroom = inClassroom; }
    // Null until the first showDeviceDetectionWidget / showSettingDialog.
    atrion::DeviceDetectionWidget *getDeviceDetectionWidget() const;
    atrion::SetttingDialog *getSettingDialog() const;
    // True while the wrapper's event maps come here (init connected them).
    bool receivesEvents() const { return m_receivesEvents; }

    // Test hook: the name of each event dispatched, as it is.
    using EventHook = std::function<void(const QString &type)>;
    void setEventHookForTest(EventHook hook) { m_eventHook = std::move(hook); }
    // Test hook: the name of each entry as the dispatch runs it.
    using HandlerHook = std::function<void(const QString &handler)>;
    void setHandlerHookForTest(HandlerHook hook) { m_handlerHook = std::move(hook); }
    // The type of the last screenshot asked for; -1 before the first.
    int screenShotType() const { return m_screenShotType; }

protected:
    // Every timer event asks the login status (the frame starts no timer itself).
    void timerEvent(QTimerEvent *event) override;

public slots:
    void onLoginStatus(const QByteArray *reply);
    void onSignIn(const QByteArray *reply);
    void onMicrophoneEnd(const QByteArray *reply);
    void onDrawRedPacket(const QByteArray *reply);
    void onCanAssessment(const QByteArray *reply);
    void onCurriculumAssessment(const QByteArray *reply);
    void onUploadFile(const QByteArray *reply, int type);
    void sltRecordVideoWidgetClose();
    void onScreenShot(int type, QString &text);
    void screenCB(int result, char *path);
    void onRtcCallbackEventAgora(QMap<QString, QVariant> *event);
    void onRtcCallbackEventTencent(QMap<QString, QVariant> *event);
    void onDispatchJsEvent(QMap<QString, QVariant> *event);

private:
    // ---- The controllers' host ----
    const ClassProgram &program() const override { return ClassProgram::frame(); }
    void showQuestionElsewhere(const QString &problemType, QStringList &options, QStringList &correct) override;
    ClassroomWindow *classroomWindow() const override;
    QWidget *threeSplitWindow() const override;
    QWidget *wholeBodyWindow() const override;
    QWidget *shownClassroom() const override;
    InteractionManager *linkMicState() const override;
    void closeClass(ClassroomWindow *window) override;
    void classClosedByStudent() override {}
    void takeScreenShot(int kind, QString &mark) override { onScreenShot(kind, mark); }
    void screenShotSaved(int result, const char *path) override;
    void showDialogsNetworkQuality(int level, bool deviceCheckToo) override;
    bool showSettingsCpu(int percent) override;
    void banChat(bool banned) override;
    void showRoomBackground(RoomStatus status) override { changePptVideoBackground(status); }
    void reportAction(ClassAction action) override;
    void endLiveReport() override;

    // False, with a log line, before init.
    bool ready(const char *operation) const;
    // The kit's dispatch names the handler; each runs its entry.
    void handleClassEvent(ClassEvent handler, ClassEventCall &call) override;
    void traceHandler(const char *name) const;
    // The class's window taken as its class opens (its phases' waits start anew).
    void takeClassroom(ClassroomWindow *window, QWidget *widget);
    // The class closes: its named waits stop, its sign-in goes nowhere.
    void classClosing();
    // The speed test's grade to the settings dialog, shown or not.
    void speedTestResult(const QByteArray &jsonBytes);
    // The screenshot's window of a type (2 to 5), null for any other or a window not made.
    QWidget *screenShotWindow(int type) const;
    // A playback window's close button: what was watched, the player stopped, the window's hide.
    void closePlayback(QWidget *window);
    // The lesson of "recordVideoPath" did not pass the play check or could not open.
    void playbackCannotStart(QWidget *window);
    void showLoadingDialog(QWidget *parent);
    // Disconnects the wrapper's events and frees the maps that were on their way here.
    void stopReceivingEvents();
    void traceEvent(const QMap<QString, QVariant> *event) const;

    QPointer<atrion::SetttingDialog> m_settingDialog;
    QPointer<atrion::DeviceDetectionWidget> m_deviceDetectionWidget;
    // Children of the main window, which may be destroyed first.
    QPointer<atrion::ThreeSplitScreenWidget> m_threeSplitScreenWidget;
    QPointer<atrion::WholeBodyScreenWidget> m_wholeBodyScreenWidget;
    QPointer<atrion::ThreeSplitScreenPlaybackWidget> m_threeSplitScreenPlaybackWidget;
    QPointer<atrion::WholeBodyScreenPlaybackWidget> m_wholeBodyScreenPlaybackWidget;
    QPointer<LoginProgressDialog> m_progressDialog;
    bool m_windowShowing = false;
    bool m_inClassroom = false;
    bool m_detection = false;
    atrion::PacelogReport *m_pacelogReport = nullptr;
    ConnectMicrophoneType m_connectMicrophoneType = ConnectMicrophoneNone;
    atrion::LoginManager *m_loginManager = nullptr;
    RtcManager *m_rtcManager = nullptr;
    atrion::JsEventManager *m_eventManager = nullptr;
    StudyType m_studyType = StudyThreeSplitLive;
    VlcEventManager *m_vlcEventManager = nullptr;
    VideoEngineManager *m_videoEngineManager = nullptr;
    atrion::VersionsManager *m_versionsManager = nullptr;
    StudyManager *m_studyManager = nullptr;
    ClassManager *m_classManager = nullptr;

    bool m_initialised = false;
    bool m_receivesEvents = false;
    // The class's window: the three-split or the whole-body one, taken as its class opens.
    ClassroomWindow *m_classroomWindow = nullptr;
    QPointer<QWidget> m_classroomWidget;
    // The kit's parts both programs share: the replies and the class's requests, the streams.
    std::unique_ptr<ClassReplies> m_replies;
    std::unique_ptr<StreamRouting> m_streams;
    std::unique_ptr<LinkMicController> m_linkMic;
    std::unique_ptr<ClassEventDispatch> m_dispatch;
    std::unique_ptr<PlaybackScreenshots> m_playbackShots;
    ClassPhaseController *m_phases = nullptr;     // child: its named waits are the controller's
    QuestionController *m_questions = nullptr;    // child
    int m_screenShotType = -1;
    EventHook m_eventHook;
    HandlerHook m_handlerHook;

    static Controller *m_sController;
};

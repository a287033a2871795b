#pragma once

#include "atrion_export.h"

#include "atrion/pacelogreport.h"
#include "classmodes.h"
#include "classroomhost.h"
#include "datapointreport.h"
#include "roomstatus.h"
#include "rtctypes.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class ClassManager;
class ClassReplies;
class ClassroomWindow;
class LoginProgressDialog;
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
// GUI thread only.
class ATRION_EXPORT Controller : public QObject, public ClassroomHost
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
    SpeakMode getSpeakType() const { return m_speakType; }
    void setSpeakType(SpeakMode speakType) { m_speakType = speakType; }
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
    // The device check's enter button: the classroom of the class's LiveMode, the room entered.
    void enterClassroom();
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
    SpeakMode m_speakType = SpeakModeSingle;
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
    EventHook m_eventHook;

    static Controller *m_sController;
};

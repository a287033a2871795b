#pragma once

#include "stagecast_export.h"

#include "classeventdispatch.h"
#include "classmodes.h"
#include "classroomhost.h"
#include "classstatus.h"
#include "datapointreport.h"
#include "devicedetectionwidget.h"
#include "roomstatus.h"
#include "setttingdialog.h"
#include "rtctypes.h"
#include "threesplitscreenwidget.h"
#include "wholebodyscreenwidget.h"

#include <QJsonDocument>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class ClassManager;
class ClassPhaseController;
class ClassReplies;
class ClassroomWindow;
class LinkMicController;
class JsEventManager;
class PacelogReport;
class QuestionController;
class RtcManager;
class StreamRouting;

// Driver of the live class: owns the classroom windows, the device check and
// the settings dialog, creating each once and hiding and showing it again for
// every class; opens and closes the classes with their sign-in, leave request
// and reports; hands every vendor event map to one handler and deletes it.
// The handlers' bodies are the classroom kit's controllers, which reach the
// driver as their ClassroomHost; each Part operation stays here as the entry.
// Created on first use on the GUI thread; GUI thread only.
class STAGECAST_EXPORT InteractionLiveManager : public QObject, public ClassroomHost, private ClassEventReceiver
{
    Q_OBJECT
public:
    // The sign-in goes out this long after a three-split class opened.
    static constexpr int kSignInDelayMs = 1000;
    // Test hook: values below 1 restore the default.
    static void setSignInDelayForTest(int delayMs);
    static int signInDelayMs();
    // After the lecturer handed a head-teacher class over: how long the
    // student waits in the assistant's room for the counselor before leaving;
    // one more class-status request when the first did not yet hand over
    // (ClassPhaseController's).
    static constexpr int kCounselorWaitMs = 36000;
    static constexpr int kClassStatusRetryMs = 5000;
    // Test hooks: values below 1 restore the defaults.
    static void setCounselorWaitForTest(int waitMs);
    static void setClassStatusRetryForTest(int retryMs);
    static int counselorWaitMs();
    static int classStatusRetryMs();

    static InteractionLiveManager *getInstance();
    static void freeSingleton();

    void init();

    // ---- Classroom windows ----
    // Creates the device check once; while it shows, only makes sure it exists.
    void showDeviceDetectionWidget();
    // Runs the settings dialog modally; returns when it closes.
    void showSettingDialog() override;
    // Opens the three-split classroom once per class; a second call before
    // the close does nothing.
    void showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode, QString lecturerCoursewareUrl,
                              const QString &counselorCoursewareUrl);
    // Closes the class: the leave request, the last progress post and the
    // quit data point; a sign-in still pending is not sent.
    void hideThreeSplitWidget();
    void showWholeBodyScreenWidget();
    void hideWholeBodyScreenWidget();
    void showMainWidget() override;
    // Hides the settings dialog and the device check, and makes a visible
    // classroom leave the class through its own leave road.
    void logout();

    // ---- Reports ----
    void startProgressReport(StudyType studyType);
    void endProgressReport();
    void startDataPointRepointThread(DataPointReport::ReportType reportType);

    // ---- State ----
    ClassStatus getClassStatus() const;
    void setClassStatus(ClassStatus status);
    bool getInClassroom() const { return m_inClassroom; }
    void setInClassroom(bool inClassroom) { m_inClassroom = inClassroom; }
    // True while the device check shows.
    bool getDetection() const { return m_detection; }
    void setDetection(bool detection) { m_detection = detection; }
    // Set when a red-envelope draw won coins.
    bool getIsHaveRedEnvelope() const;
    void setIsHaveRedEnvelope(bool have);
    RtcManager *getRtcManager() const { return m_rtcManager; }
    void setRtcManager(RtcManager *rtcManager) { m_rtcManager = rtcManager; }
    PacelogReport *getPacelogReport() const { return m_pacelogReport; }
    void setPacelogReport(PacelogReport *report) { m_pacelogReport = report; }
    // Null until the first three-split class opened it.
    ThreeSplitScreenWidget *getThreeSplitScreenWidget() const { return m_threeSplitScreenWidget; }
    // A window set takes the place of the driver's own; the class's window is taken again.
    void setThreeSplitScreenWidget(ThreeSplitScreenWidget *window);
    // Null until a whole-body class opened it.
    WholeBodyScreenWidget *getWholeBodyScreenWidget() const { return m_wholeBodyScreenWidget; }
    void setWholeBodyScreenWidget(WholeBodyScreenWidget *window);
    // Null until the first showDeviceDetectionWidget or showSettingDialog.
    DeviceDetectionWidget *getDeviceDetectionWidget() const { return m_deviceDetectionWidget; }
    SetttingDialog *getSettingDialog() const { return m_settingDialog; }
    JsEventManager *getEventManager() const { return m_eventManager; }
    void setEventManager(JsEventManager *eventManager) { m_eventManager = eventManager; }
    bool getCounselorPresent() const;
    void setCounselorPresent(bool present);
    // The classroom window of the class being held: the window of its LiveMode,
    // taken when the class opened; null before that window exists. Every handler
    // and forwarding operation of the class's window addresses it.
    ClassroomWindow *getClassroomWindow() const;
    // The question timer: restarted at each question; whole seconds since.
    void begainAnswer();
    int endAnswer() const;

    // ---- Operations forwarded to the class's window (or to a window named) ----
    void loadChatUrl(const QString &url);
    void reloadChatWebView() override;
    void setLessonName(const QString &name);
    // The three-split window's camera placeholder (1 primary, 2 middle school).
    void changeCameraBackground(int kind);
    void changePptVideoBackground(RoomStatus status);
    void reLayoutTwoSplitWidget(bool twoSplit);
    void hideWidgets();
    void hideTitleWidget();
    void banned();
    void removeBanned();
    void setCameraWidgetUpdateEnable(bool enable);
    void setPptWidgetUpdateEnable(bool enable);
    // The red envelope of the class's window (only while it shows).
    void showRedEnvelopeWidget(int seconds, const QString &redEnvelopeId);
    void hideRedEnvelopeWidget();
    bool isRedEnvelopeShown() const { return m_redEnvelopeShown; }
    void showRedEnvelopeRainWidget(int seconds);
    void showPraiseWidget();
    void removeAllVideoWidget();
    // The native window of uid's cell in the class's link-mic panel (layouts 4 and 6); 0 otherwise.
    quintptr getCurrentWId(const QString &uid) const;
    // The user-information query a layout-5 cell fetches its name and photo with.
    static QString userInfoQuery(const QString &uid);

    // Operations the command bridge still calls that do nothing.
    void showLoginWidget() {}
    void hideLoginWidget() {}
    void hideMainWidget() {}
    void hidePraiseWidget() {}
    void setBackButtonVisiable(bool visible) { Q_UNUSED(visible) }
    void startLoginStatusTimer() {}
    void stopLoginStatusTimer() {}
    void PlayBackProgressReport() {}
    void testThreeSplitScreenWidget() {}
    void testThreeSplitScreenPlaybackWidget() {}
    void initLianmaiMsgType() {}
    int getLianmaiMsgType(const QString &type) const
    {
        Q_UNUSED(type)
        return -1;
    }
    int switchTencentChannel(TeacherType teacherType)
    {
        Q_UNUSED(teacherType)
        return 100;
    }

    // ---- Vendor events: each map is dispatched to one handler and deleted ----
    void processEventAgora(QVariantMap *event);
    void processEventTencent(QVariantMap *event);

    // Handlers of the vendor events.
    // Class phases and room events.
    void beginClass();
    // The lecturer's or counselor's leaving asks the service for the room's or
    // class's status and acts on the answer when it comes; the window goes on meanwhile.
    void userOffline(QVariantMap *event);
    void userJoined(QVariantMap *event);
    void lastmileQuality(QVariantMap *event);
    void networkQuality(QVariantMap *event);
    void cpuOccupy(QVariantMap *event);
    void networkDisconnected();
    // Video streams.
    void remoteVideoStateChanged(QVariantMap *event);
    void localVideoStateChanged();
    void switchCamera(QJsonDocument &command);
    // Swaps the teacher camera into the courseware area (on) or back.
    void relayoutVideo(TeacherType teacherType, bool on);
    void tencentOnUserVideoAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window);
    void tencentOnUserSubStreamAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window);
    void tencentRemoteUserEnterRoom(QVariantMap *event, LiveMode liveMode);
    void tencentRemoteUserLeaveRoom(QVariantMap *event, LiveMode liveMode);
    // Multi-user link-mic.
    void muteInteractiveVideo(QVariantMap *event);
    void multipleLinkHangUp(QVariantMap *event);
    void hangUpAll(QVariantMap *event);
    void multipleLinkMicrophoneInvitation(QVariantMap *event);
    void multipleLinkHandsUpFailure();
    void multipleLinkHandsUpSucceed();
    void multipleLinkCancleHandsUpFailure();
    void multipleLinkCancleHandsUpSucceed();
    void multipleLinkTeacherAgreeOnself(QVariantMap *event);
    void multipleLinkTeacherAgreeOther(QVariantMap *event);
    void multipleLinkTeacherHangupOneself();
    // Single link and teacher link commands.
    void clientRoleChanged(QVariantMap *event);
    void singleLinkMicrophoneInvitation(QVariantMap *event);
    void singleLinkConnectFailed();
    void singleLinkConnectOneselfSucceed();
    void singleTeacherConnectOther(QVariantMap *event);
    void singleLinkTeacherCancle();
    // In-class questions: brings the main window to the front, bans the
    // three-split chat and opens the card of the question's type on the
    // class's window (interactionlivemanager_questions.cpp).
    void startAnswerProblem(const QString &problemJson);
    // Lifts the ban; a question still open gets the stop-answer pop-up and
    // one empty answer posted to "answerUrl".
    void endAnswerProblem();
    // The empty answer of the open question, from the application properties.
    static QByteArray emptyAnswerBody();
    QString currentProblem() const;

    // The screenshot bind request's body (compact JSON); "types" only while
    // the application property tagName is set.
    static QByteArray screenShotBindBody(const QString &imageUrl, const QString &thumbnailUrl, qint64 shotTime);

    // Test hooks: the name of each handler as it runs, and each forwarded
    // window operation with its target window.
    using HandlerHook = std::function<void(const QString &handler)>;
    void setHandlerHookForTest(HandlerHook hook) { m_handlerHook = std::move(hook); }
    using ForwardHook = std::function<void(QWidget *window, const QString &operation)>;
    void setForwardHookForTest(ForwardHook hook) { m_forwardHook = std::move(hook); }

public slots:
    void onSignIn(const QByteArray *reply);
    void onMicrophoneEnd(const QByteArray *reply);
    void onDrawRedEnvelope(const QByteArray *reply);
    void onCanAssessment(const QByteArray *reply);
    void onCurriculumAssessment(const QByteArray *reply);
    void onUploadFile(const QByteArray *reply, int playerType);
    void sltRecordVideoWidgetClose();
    void onScreenShot(int playerType, QString &mark);
    void screenCB(int result, const char *path);
    void onRtcCallbackEventAgora(QVariantMap *event);
    void onRtcCallbackEventTencent(QVariantMap *event);
    void onFinishStudyReport(QMap<QString, QVariant> &report);

signals:
    void sigAnswerProblemStarted(const QString &problemJson);
    void sigAnswerProblemEnded();
    void sigRedEnvelopeShown(QWidget *window, int seconds, const QString &redEnvelopeId);
    void sigRedEnvelopeHidden();

private:
    explicit InteractionLiveManager(QObject *parent = nullptr);
    ~InteractionLiveManager() override;

    // The kit's dispatch names the handler; each runs its entry here.
    void handleClassEvent(ClassEvent handler, ClassEventCall &call) override;
    void speedTestResult(const QByteArray &jsonBytes);

    // ---- The controllers' host ----
    ClassroomWindow *classroomWindow() const override { return getClassroomWindow(); }
    QWidget *threeSplitWindow() const override { return m_threeSplitScreenWidget; }
    QWidget *wholeBodyWindow() const override { return m_wholeBodyScreenWidget; }
    // The classroom window showing now, null between classes.
    QWidget *shownClassroom() const override;
    InteractionManager *linkMicState() const override;
    void closeClass(ClassroomWindow *window) override;
    void classClosedByStudent() override;
    void takeScreenShot(int kind, QString &mark) override { onScreenShot(kind, mark); }
    void screenShotSaved(int result, const char *path) override { screenCB(result, path); }
    void showDialogsNetworkQuality(int level, bool deviceCheckToo) override;
    bool showSettingsCpu(int percent) override;
    void banChat(bool banned) override;
    void showRoomBackground(RoomStatus status) override { changePptVideoBackground(status); }
    void reportAction(ClassAction action) override;
    // The last progress post of the class, unless its end made it already.
    void endLiveReport() override;

    // The classroom window of a layout: 4 and 5 three-split, 6 whole-body;
    // the one choice by LiveMode, made as a class opens.
    ClassroomWindow *classroomWindowOf(LiveMode liveMode) const;
    void takeClassroomWindow();
    // The class's window as a widget, null without one.
    QWidget *classroomWidget() const;
    // A window the driver made or was given: its intents reach the driver,
    // and it reports its operations to the forward hook.
    void adoptWindow(ClassroomWindow *window, QWidget *widget);
    void sendLeaveRequest();
    void traceHandler(const char *name) const;
    void traceForward(QWidget *window, const char *operation) const;

    QPointer<SetttingDialog> m_settingDialog;
    QPointer<DeviceDetectionWidget> m_deviceDetectionWidget;
    // Children of the main window, which may be destroyed first.
    QPointer<ThreeSplitScreenWidget> m_threeSplitScreenWidget;
    QPointer<WholeBodyScreenWidget> m_wholeBodyScreenWidget;
    // The class's window (one of the two above) and the widget that keeps it alive.
    ClassroomWindow *m_classroomWindow = nullptr;
    QPointer<QWidget> m_classroomWidget;
    bool m_threeSplitOpen = false;
    bool m_inClassroom = false;
    bool m_detection = false;
    PacelogReport *m_pacelogReport = nullptr;
    bool m_redEnvelopeShown = false;
    RtcManager *m_rtcManager = nullptr;
    ClassManager *m_classManager = nullptr;
    JsEventManager *m_eventManager = nullptr;

    // The handlers' bodies, and the one dispatch of the vendors' events to them.
    std::unique_ptr<LinkMicController> m_linkMic;
    std::unique_ptr<ClassEventDispatch> m_dispatch;
    std::unique_ptr<StreamRouting> m_streams;
    ClassPhaseController *m_phases = nullptr; // child: its named waits are the driver's
    QuestionController *m_questions = nullptr;
    std::unique_ptr<ClassReplies> m_replies;

    HandlerHook m_handlerHook;
    ForwardHook m_forwardHook;

    static InteractionLiveManager *s_instance;
};

#pragma once

#include "classkit_export.h"
#include "choicequestiondialog.h"
#include "classprogram.h"
#include "classroomwindow.h"
#include "classmodes.h"
#include "classroompopups.h"
#include "qcefevent.h"
#include "qcefview.h"
#include "roomstatus.h"
#include "rtctypes.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CancleHandsUpWidget;
struct ThreeSplitLayout;
class QLayout;
class CefView;
class ClassroomTest;
class CorrectDialog;
class HangUpWidget;
class InteractiveInvitedDialog;
class MistakeDialog;
class PlayerShortcutKey;
class PraiseDialog;
class RtcManager;
class SafetyLock;
class ScreenShotBtn;
class StopAnswerDialog;
class SystemMonitoringWidget;
class ThreeSplitScreenTitleWidget;
class ThreeSplitScreenToolBarWidget;
class TransparencyWidget;
class VideoLinkWheatWidget;

// What the two three-split classroom windows share: the three regions' video
// areas (the form's, handed over by the window), the title bar and hover
// toolbar, the system monitor, the question cards with their results, praise,
// red envelopes, the invitation, the link-mic pop-ups on their overlay, the
// link cells' painting switch, the chat page's messages, the classroom test,
// full screen and the key actions. Each window builds the parts in its own
// order and adds its own link-mic side; the pop-ups are the kit's one copy
// (ClassroomPopups), which each window tunes. GUI thread only; the question cards
// and the close box run nested event loops, so any operation may run while
// one waits.
class CLASSKIT_EXPORT ThreeSplitClassroom : public QWidget, public ClassroomWindow
{
    Q_OBJECT
public:
    ~ThreeSplitClassroom() override;

    void loadPptUrl(const QString &url);
    void loadChatUrl(const QString &url);
    // Reloads the partner courseware page, when there is one.
    void reloadChatWebView();
    void setLessonName(const QString &name);
    void setNetworkQuality(int tx, int rx);
    void setCpuOccupy(int percent);
    // Placeholder by school stage: 1 primary, 2 middle school; others keep it.
    void changeCameraBackground(int stage);
    void changePptVideoBackground(RoomStatus status);
    // Painting of the areas the vendor engines render into.
    void setCameraWidgetUpdateEnable(bool enable);
    void setPptWidgetUpdateEnable(bool enable);
    // The painting switch of the link cell named uid.
    void setVideoWidgetUpdateEnable(const QString &uid, bool enable);

    QWidget *getWidgetTeacherVideo() const { return m_teacherArea; }
    QWidget *getWidgetPptVideo() const { return m_coursewareArea; }
    QWidget *getVideoWidget() const { return getWidgetPptVideo(); }
    RtcManager *getRtcManager() const { return m_rtcManager; }
    void setRtcManager(RtcManager *manager) { m_rtcManager = manager; }

    void showTools(bool show);
    void registerObjectToWebEngine() {}
    void initUI() {}
    void runJavaScript(const QString &) {}

    ThreeSplitScreenTitleWidget *titleBar() const { return m_titleBar; }
    ThreeSplitScreenToolBarWidget *toolBar() const { return m_toolBar; }
    SystemMonitoringWidget *systemMonitor() const { return m_systemMonitor; }
    TransparencyWidget *transparencyWidget() const { return m_transparencyWidget; }
    InteractiveInvitedDialog *invitedDialog() const { return m_invitedDialog; }
    PraiseDialog *praiseDialog() const { return m_praiseDialog; }
    CorrectDialog *correctDialog() const { return m_correctDialog; }
    MistakeDialog *mistakeDialog() const { return m_mistakeDialog; }
    StopAnswerDialog *stopAnswerDialog() const { return m_stopAnswerDialog; }
    CancleHandsUpWidget *cancleHandsUpWidget() const { return m_cancleHandsUpWidget; }
    HangUpWidget *hangUpWidget() const { return m_hangUpWidget; }
    QList<VideoLinkWheatWidget *> linkCells() const { return m_linkCells; }
    QWidget *chatView() const;
    QWidget *coursewareView() const;
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    QWidget *exitFullScreenOverlay() const { return m_exitOverlay; }
    QString chatUrl() const { return m_chatUrl; }
    // The program whose class the window shows: where the student and the
    // class are read from (the water mark, the classroom test's query).
    const ClassProgram &program() const { return *m_program; }

    // ---- Pop-ups over the lesson (threesplitclassroom_popups.cpp), the
    // window's entries into its ClassroomPopups ----
    ClassroomPopups *popups() const override { return m_popups.get(); }
    void showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode);
    void showChoiceDialogPlus(QStringList &options, QStringList &answers);
    void showJudgeDialog(QStringList &answers);
    void showWhetherDialog(QStringList &unused);
    void showCorrectDialog();
    void showMistakeDialog();
    // The teacher ended answering: open cards close, the stop-answer pop-up
    // tells the right answer to a student who did not answer.
    void showStopAnswerDialog();
    // Hides the open question cards (each question begins with it).
    void hideDialogs();
    void hideWidgets();
    void showPraiseWidget();
    void showRedEnvelopeWidget(int seconds);
    void showRedEnvelopeRainWidget(int count);
    void showInteractiveInvitedDialog(SpeakMode mode, int mediaKind, int seconds);
    void hideInteractiveInvitedDialog();
    // The poor-network toast, at most once per showing of the window.
    void showRTCNetworkToast();
    void showClassroomTest(const QString &test);
    void hideClassroomTest();
    void endClassroomTest();
    bool isClassroomTestShown() const { return m_classroomTestShown; }
    QString classroomTest() const { return m_classroomTest; }
    ClassroomTest *classroomTestView() const { return m_classroomTestView; }
    // "liveRoomId", "subClassId", "lessonId", "goodsId" and "videoType" live (and
    // "os" pc for a game), values percent-encoded, the class as program reads it.
    static QString classroomQuery(bool forGame, const ClassProgram &program = ClassProgram::client());
    // The chat page's event "sendMessage" with {"type":"UPDATE_TOTAL_RANK"}.
    void refreshGoldList();
    // The chat ban: "SET_IS_DISABLED_CHAT" with 0 (banned) or 1 (allowed).
    void banned();
    void removeBanned();
    // The chat page the events go to: the window's own chat view unless another is set.
    void setChatCefView(QCefView *view) { m_chatCefView = view; }
    QCefView *getChatCefView() const { return m_chatCefView; }

    // The stop-answer pop-up's line for the current question.
    static QString stopAnswerLabel();

    // ---- Link-mic pop-ups: they write the link-mic status, 1 raised hand,
    // 2 on the microphone, 0 when hidden ----
    void showCancleHandsUpWidget();
    void hideCancleHandsUpWidget();
    void showHangupWidget();
    void hideHangupWidget();
    // Where a link-mic pop-up of that size stands (ClassroomPopups::layoutPlace).
    static QPoint linkMicPopupPosition(LiveMode mode, const QSize &popup, const QSize &screen, int overlayHeight,
                                       const QPoint &current);

    // ---- The classroom window the driver addresses (threesplitclassroom_window.cpp):
    // what both three-split windows do alike; their link-mic side is each one's own ----
    QWidget *classroomWidget() override { return this; }
    // The leave, the settings and refresh buttons and the screenshot button.
    ClassroomIntents *intents() const override { return m_intents; }
    bool showYesNoCard(QStringList &answers) override;
    // A "sendMessage" page message whose body is the prize's text.
    void showLinkMicPrize(const QString &message) override;
    void showNetworkQuality(int tx, int rx, bool poor) override;
    void showCpuOccupy(int percent) override;
    void paintVideoAreas() override;
    void showRoomBackground(RoomStatus status) override;
    QWidget *teacherVideoArea() const override { return m_teacherArea; }
    QWidget *coursewareVideoArea() const override { return m_coursewareArea; }
    QWidget *secondStreamArea() const override { return m_coursewareArea; }

signals:
    void sigLeaveLive();
    // Each event as it leaves for the chat page.
    void sigChatEvent(const QString &name, const QCefEvent &event);

public slots:
    void onLoadFinished(bool) {}
    void onShowTitleBar() {}
    void onHideTitleBar();
    void onFullScreenClicked(bool checked);
    void onFullScreenButtonClicked();

protected:
    explicit ThreeSplitClassroom(QWidget *parent, const ClassProgram &program = ClassProgram::client());

    // The form's areas, handed over once the window built its form.
    void setVideoAreas(QWidget *courseware, QWidget *teacher, QWidget *teacherCover);
    // Sizes the courseware, teacher and chat regions, lets the form lay its
    // columns out at once (so the sizes read back are final) and writes them
    // as the application's properties.
    void applyRegions(const ThreeSplitLayout &layout, QLayout *formLayout);
    // Construction steps, in the order each window takes them.
    void createChatView(const QString &chatUrl);
    // The bars: the kit's where none is given.
    void createBars(ThreeSplitScreenTitleWidget *titleBar = nullptr, ThreeSplitScreenToolBarWidget *toolBar = nullptr);
    // The control lock, the shortcut keys and the screenshot button of that kind,
    // whose clicks reach the window's intents.
    void createPlayerControls(int screenShotKind);
    // The kept pop-ups and the window's ClassroomPopups over them, tuned by
    // popupOptions; after the bars and the system monitor.
    void createPopups();
    // Four hidden link cells of the given size, watched by the window, each
    // made by makeCell (the client's cell when empty).
    void createLinkCells(const QSize &size,
                         const std::function<VideoLinkWheatWidget *(QWidget *window)> &makeCell = {});
    void createKeyActions();
    void createCoursewareView(const QString &url);
    void showToolBar();
    void hideToolBar();
    // Between classes: the system monitor, the overlay and its pop-ups hidden.
    void hideMonitorAndPopups();
    // The leave road both ways out share: pop-ups and bars hidden, the cells
    // cleared, the class closed (the intent leaving: its leave request, the
    // main window shown) and the room left, the link ended first.
    void leaveClassroom(const std::function<void()> &clearLinkMicCells);
    // How this window's pop-ups behave: the three-split defaults (the link-mic
    // pop-ups placed by the class's layout over the overlay).
    virtual ClassroomPopups::Options popupOptions() const { return ClassroomPopups::Options(); }
    // Where the exit button's overlay stands: the bottom-right point it keeps
    // its distance from.
    virtual QPoint fullScreenCorner() const;
    const char *rainOperation() const override { return "RedEnvelopeRainWidget"; }
    virtual QString classroomTestViewName() const;
    // The close box for the link-mic status: true when the class may end
    // (no link, or the student confirmed).
    bool closeConfirmed(VideoInteractiveStatus status);

    static QCefEvent pageEvent(const QString &name, const QJsonObject &body, bool withMessage);
    void deliverToChat(const QCefEvent &event);
    void hideResultWidget();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The window's one way out as the student takes it (its close button).
    virtual void closeClassroom() = 0;

    QWidget *m_coursewareArea = nullptr;
    QWidget *m_teacherArea = nullptr;
    QWidget *m_teacherCover = nullptr;
    ThreeSplitScreenTitleWidget *m_titleBar = nullptr;
    ThreeSplitScreenToolBarWidget *m_toolBar = nullptr;
    SystemMonitoringWidget *m_systemMonitor = nullptr;
    InteractiveInvitedDialog *m_invitedDialog = nullptr;
    CorrectDialog *m_correctDialog = nullptr;
    MistakeDialog *m_mistakeDialog = nullptr;
    StopAnswerDialog *m_stopAnswerDialog = nullptr;
    PraiseDialog *m_praiseDialog = nullptr;
    TransparencyWidget *m_transparencyWidget = nullptr;
    CancleHandsUpWidget *m_cancleHandsUpWidget = nullptr;
    HangUpWidget *m_hangUpWidget = nullptr;
    QList<VideoLinkWheatWidget *> m_linkCells;
    CefView *m_chatView = nullptr;
    CefView *m_pptWebView = nullptr;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    ClassroomTest *m_classroomTestView = nullptr;
    RtcManager *m_rtcManager = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    QPointer<QWidget> m_exitOverlay;
    bool m_networkToastPending = true;
    bool m_classroomTestShown = false;
    QString m_classroomTest;
    QPointer<QCefView> m_chatCefView;
    QString m_chatUrl;

private:
    const ClassProgram *m_program;
    std::unique_ptr<ClassroomPopups> m_popups;
    ClassroomIntents *m_intents = nullptr;
};

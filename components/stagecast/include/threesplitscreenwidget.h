#pragma once

#include "stagecast_export.h"
#include "classmodes.h"
#include "qcefevent.h"
#include "roomstatus.h"
#include "qcefview.h"
#include "choicequestiondialog.h"
#include "rtctypes.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class CefView;
class ChoiceQuestionDialog;
class ChoiceQuestionDialogPlus;
class ClassroomTest;
class CorrectDialog;
class InteractionWidget;
class InteractiveInvitedDialog;
class JudgeDialog;
class MistakeDialog;
class PlayerShortcutKey;
class PraiseDialog;
class QSpacerItem;
class QuestionOrderBtn;
class RtcManager;
class SafetyLock;
class ScreenShotBtn;
class StopAnswerDialog;
class SystemMonitoringWidget;
class ThreeSplitScreenTitleWidget;
class ThreeSplitScreenToolBarWidget;
class TransparencyWidget;
class VideoInteractionLayout;
class WhetherCardDialog;

namespace Ui {
class ThreeSplitScreenWidget;
}

// The classroom window of the three-split live layouts (LiveMode 4 and 5): it
// covers the screen of the main window with the courseware area on the left,
// the teacher's camera at the top right and the chat page below it, and keeps
// the title bar, the hover toolbar, the system monitor and the in-class
// pop-ups over them. The driver creates it once and shows and hides it for
// each class. GUI thread only; the question cards run nested event loops, so
// any operation may run while a card waits.
class STAGECAST_EXPORT ThreeSplitScreenWidget : public QWidget
{
    Q_OBJECT
public:
    // The place of a game video cell.
    enum VideoPosition { Position0, Position1, Position2, Position3, Position4, Position5, Position6, Position7, Position8 };

    // Only parent, chatUrl and liveMode are used: the courseware addresses come
    // again with each showThreeSplitWidget.
    explicit ThreeSplitScreenWidget(QWidget *parent = nullptr, const QString &chatUrl = QString(),
                                    LiveMode liveMode = LiveModeThreeSplitStrip,
                                    const QString &lecturerPptUrl = QString(),
                                    const QString &counselorPptUrl = QString(),
                                    const QString &pushStreamStatus = QString());
    ~ThreeSplitScreenWidget() override;

    void showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode, QString lecturerPptUrl,
                              const QString &counselorPptUrl);
    void hideThreeSplitWidget();
    // Clears the link-mic list and hides the system monitor and the link-mic
    // overlay, ready for another vendor line or class.
    void reInitUI();
    // Moves the partner courseware to the lecturer's or the assistant's page;
    // always 0. The teacher type itself is the caller's to set.
    int switchChannel(TeacherType type);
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

    QWidget *getWidgetTeacherVideo() const;
    QWidget *getWidgetPptVideo() const;
    QWidget *getVideoWidget() const { return getWidgetPptVideo(); }
    VideoInteractionLayout *getVideoInteractionLayout() const { return m_videoInteractionLayout; }
    void setVideoInteractionLayout(VideoInteractionLayout *layout) { m_videoInteractionLayout = layout; }
    RtcManager *getRtcManager() const { return m_rtcManager; }
    void setRtcManager(RtcManager *manager) { m_rtcManager = manager; }

    void showTools(bool show);
    // The hover rule: the bars show while pos lies in the top or bottom 200
    // pixels and hide in the band between, unless the volume pop-up is open.
    void showToolbar(QPoint &pos);
    QRect toolbarHoverBand() const { return m_hoverBand; }
    // After the main window's state changed: the bars take input again.
    void setEventMap();
    void registerObjectToWebEngine() {}
    void initUI() {}

    ThreeSplitScreenTitleWidget *titleBar() const { return m_titleBar; }
    ThreeSplitScreenToolBarWidget *toolBar() const { return m_toolBar; }
    SystemMonitoringWidget *systemMonitor() const { return m_systemMonitor; }
    TransparencyWidget *transparencyWidget() const { return m_transparencyWidget; }
    InteractiveInvitedDialog *invitedDialog() const { return m_invitedDialog; }
    PraiseDialog *praiseDialog() const { return m_praiseDialog; }
    CorrectDialog *correctDialog() const { return m_correctDialog; }
    MistakeDialog *mistakeDialog() const { return m_mistakeDialog; }
    StopAnswerDialog *stopAnswerDialog() const { return m_stopAnswerDialog; }
    QWidget *chatView() const;
    QWidget *coursewareView() const;
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    QSpacerItem *screenShotSpacer() const { return m_screenShotSpacer; }
    // Builds the question-order page's query and opens the page.
    void showQuestionOrder();
    static QString questionOrderQuery();

    // The player skin's camera cover, "widgetTeacherVideo_2".
    QWidget *teacherVideoCover() const;
    void setTeacherVideoCoverImage(const QString &imagePath);

    // Leaves the class: closes the classroom through the driver and shows
    // the main window again.
    void leaveLive();
    QString chatUrl() const { return m_chatUrl; }

    // Pop-ups over the lesson (threesplitscreenwidget_classroom.cpp).
    void showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode);
    void showChoiceDialogPlus(QStringList &options, QStringList &answers);
    void showJudgeDialog(QStringList &answers);
    void showWhetherDialog(QStringList &unused);
    void showCorrectDialog();
    void showMistakeDialog();
    // The teacher ended answering: open cards close, the stop-answer pop-up
    // tells the right answer to a student who did not answer.
    void showStopAnswerDialog();
    void hideDialogs();
    void hideResultWidget();
    void hideQuestionCardsWidget();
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
    static QString classroomQuery(bool forGame);
    void showInteractiveGame(const QString &game);
    void hideInteractiveGame();
    void endInteractiveGame();
    bool isInteractiveGameShown() const { return m_interactiveGameShown; }
    QString interactiveGame() const { return m_interactiveGame; }
    // Game video windows by position: the user id shown in each.
    void openPushStreamWnd(int position);
    void closePushStreamWnd();
    void openPullStreamWnd(int position, const QString &userId);
    void closeAllVideoWnd();
    QMap<int, QString> gameVideoWindows() const { return m_gameVideoWindows; }
    bool isPublishing() const { return m_publishing; }
    // The chat page's event "sendMessage" with {"type":"UPDATE_TOTAL_RANK"}.
    void refreshGoldList();
    // The chat ban: "SET_IS_DISABLED_CHAT" with 0 (banned) or 1 (allowed).
    void banned();
    void removeBanned();
    // The chat page gets an event named by the type, with "code" 200 and
    // "body" {"type": type, "data": text}.
    void sendMsgToChat(const QString &type, const QString &text);
    // "STUDENT_COCOS_MESSAGE" and "STUDENT_COCOS_NATIVE_MESSAGE" reach the
    // game page as "COCOS_MESSAGE" / "COCOS_NATIVE_MESSAGE" in the same form;
    // other kinds, and any kind without a game page, send nothing.
    void sendMsgToGame(const QString &kind, const QString &text);
    void runJavaScript(const QString &) {}
    // The pages the events go to: the chat page is the window's own chat view
    // unless another is set; the game page is the game view's.
    void setChatCefView(QCefView *view) { m_chatCefView = view; }
    QCefView *getChatCefView() const { return m_chatCefView; }
    void setGameCefView(QCefView *view) { m_gameCefView = view; }
    QCefView *getGameCefView() const { return m_gameCefView; }

    // Where the four question cards stand on a screen: centred, the bottom
    // edge 100 pixels above the screen's.
    static QPoint cardPosition(const QRect &screen, const QSize &card);
    // The stop-answer pop-up's line for the current question.
    static QString stopAnswerLabel();

    // The link-mic panel of layout 4 (the video layout serves layout 5).
    InteractionWidget *getInteractionWidget();

    // Link-mic pop-ups: they write the link-mic status, 1 raised hand, 2 on the
    // microphone, 0 when hidden.
    void showCancleHandsUpWidget();
    void hideCancleHandsUpWidget();
    void showHangupWidget();
    void hideHangupWidget();
    void removeInteractiveGameVideoWidget(const QString &uid);
    // The native window the engine renders uid's game video into; null without a cell.
    QWidget *getCurrentInteractiveGameVideoWidget(const QString &uid) const;

signals:
    void sigLeaveLive();
    void sigEventMapped();
    void sigReInitUI();
    // Each event as it leaves for the chat or the game page.
    void sigChatEvent(const QString &name, const QCefEvent &event);
    void sigGameEvent(const QString &name, const QCefEvent &event);

public slots:
    void onLoadFinished(bool) {}
    void onShowTitleBar() {}
    void onHideTitleBar();
    void onClose();
    void onFullScreenClicked(bool checked);
    void onFullScreenButtonClicked();
    void onHangUp();
    void onUserInfo(QString &uid, QByteArray reply);
    void onDownloadPhoto(QString &uid, QByteArray *photo);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildTitleBarRow();
    void setScreenShotVisible(bool visible);
    void applyLayout();
    void showToolBar();
    void hideToolBar();
    void createKeyActions();
    void showCoursewarePage(TolvikSubsidiaryViewType viewType, const QString &url);
    void createCoursewareView(const QString &url);
    void deliverToChat(const QCefEvent &event);
    int runCard(QDialog *card);
    void afterCard(int result, const QString &mistakeText);

    Ui::ThreeSplitScreenWidget *ui = nullptr;
    ThreeSplitScreenTitleWidget *m_titleBar = nullptr;
    ThreeSplitScreenToolBarWidget *m_toolBar = nullptr;
    SystemMonitoringWidget *m_systemMonitor = nullptr;
    InteractiveInvitedDialog *m_invitedDialog = nullptr;
    QPointer<ChoiceQuestionDialog> m_choiceDialog;
    QPointer<ChoiceQuestionDialogPlus> m_choiceDialogPlus;
    QPointer<JudgeDialog> m_judgeDialog;
    CorrectDialog *m_correctDialog = nullptr;
    MistakeDialog *m_mistakeDialog = nullptr;
    StopAnswerDialog *m_stopAnswerDialog = nullptr;
    PraiseDialog *m_praiseDialog = nullptr;
    QPointer<WhetherCardDialog> m_whetherDialog;
    TransparencyWidget *m_transparencyWidget = nullptr;
    CefView *m_chatView = nullptr;
    CefView *m_pptWebView = nullptr;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    QuestionOrderBtn *m_questionOrderBtn = nullptr;
    ClassroomTest *m_classroomTestView = nullptr;
    RtcManager *m_rtcManager = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    VideoInteractionLayout *m_videoInteractionLayout = nullptr;
    QPointer<QWidget> m_exitOverlay;
    bool m_networkToastPending = true;
    QSpacerItem *m_screenShotSpacer = nullptr;
    QRect m_hoverBand;

    bool m_classroomTestShown = false;
    QString m_classroomTest;
    bool m_interactiveGameShown = false;
    QString m_interactiveGame;
    QMap<int, QString> m_gameVideoWindows;
    bool m_publishing = false;
    QPointer<QCefView> m_chatCefView;
    QPointer<QCefView> m_gameCefView;
    QString m_chatUrl;
    LiveMode m_liveMode = LiveModeNone;
    InteractionWidget *m_interactionWidget = nullptr;
};

#pragma once

#include "classkit_export.h"

#include "choicequestiondialog.h"
#include "choicequestiondialogplus.h"
#include "classprogram.h"
#include "classroompopups.h"
#include "classroomwindow.h"
#include "judgedialog.h"
#include "roomstatus.h"
#include "rtctypes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class CancleHandsUpWidget;
class CefView;
class CorrectDialog;
class DanmuLive;
class HangUpWidget;
class InteractionWidget;
class InteractiveInvitedDialog;
class LinkCellPool;
class MistakeDialog;
class PlayerShortcutKey;
class PraiseDialog;
class QTextEdit;
class SafetyLock;
class ScreenShotBtn;
class StopAnswerDialog;
class SystemMonitoringWidget;
class ThreeSplitScreenTitleWidget;
class VideoLinkWheatWidget;
class WholeBodyLiveBarBase;

// What the two whole-body live classrooms (LiveMode 6, the client's and the
// frame's) share: the teacher's camera filling the screen, the title bar with
// its row (screenshot, control lock, question order) and the live bar along
// the edges, the system monitor, the hidden chat page ("wholeBodyScreenWeb")
// fed by the bar's change maps, the barrage layer over the picture, the
// pop-ups with the whole-body options, four link-mic cells handed out by the
// kit's pool (4:3, sized from the desktop's height), the link-mic panel the
// class's controllers address, the two-split layout and the teacher's picture
// size, the bars-hidden mode and the keys. What a program's window does
// differently is a part or an option; its ways out are its own. GUI thread
// only; the question cards and the close box run nested event loops, so any
// operation may run while one waits.
class CLASSKIT_EXPORT WholeBodyLiveClassroom : public QWidget, public ClassroomWindow
{
    Q_OBJECT
public:
    // What a window brings of its own to the construction, each made with the
    // window as parent when its turn comes.
    struct Parts
    {
        // The bars and the system monitor: the kit's title bar and monitor when
        // empty; the live bar is required.
        std::function<ThreeSplitScreenTitleWidget *(QWidget *window)> makeTitleBar;
        std::function<WholeBodyLiveBarBase *(QWidget *window)> makeToolBar;
        std::function<SystemMonitoringWidget *(QWidget *window)> makeSystemMonitor;
        // The link-mic cells (Quizpanel's cell when empty).
        std::function<VideoLinkWheatWidget *(QWidget *window)> makeLinkCell;
        // The kept pop-ups and the program's pop-up options; the whole-body
        // layout's own options (below) are set over them.
        ClassroomPopups::Parts popups;
        // Where the barrage flies, in the window's coordinates: the whole
        // window when empty.
        std::function<QRect(const QRect &window)> barrageArea;
        // The bars come and go with the pointer: shown near the top and bottom
        // edges, hidden over the middle band.
        bool barsFollowPointer = false;
        // The bar's full-screen request leaves a button to come back with
        // (Esc too); without, the bars come back by the pointer.
        bool fullScreenExitButton = false;
        // The barrage layer says so while the chat is banned.
        bool barrageShowsBan = true;
        // The teacher's area shows the class-over and in-class pictures.
        bool roomBackground = true;
    };

    ~WholeBodyLiveClassroom() override;

    // Sizes the window and the bars to the main window's screen, shows it and
    // starts the barrage when its switch is on.
    void showWholeBodyScreenWidget();
    // Hides the system monitor and the bars.
    void hideWidgets();
    void setEventMap();
    void setLessonName(const QString &name);
    void setNetworkQuality(int txQuality, int rxQuality);
    void setCpuOccupy(int percent);
    void loadChatUrl(const QString &url);
    void reloadChatWebView() {}
    void registerObjectToWebEngine() {}
    void runJavaScript(const QString &) {}
    QWidget *getCameraWidget() const { return m_videoWidget; }
    void setCameraWidgetUpdateEnable(bool enable);
    // Placeholder by school stage: 1 primary, 2 middle school; others keep it.
    void changeCameraBackground(int kind);
    // The teacher's picture area when it shows no video: class over (2) shows
    // the class-over picture, in class (1) the classroom's, other values keep it.
    void changePptVideoBackground(RoomStatus status);
    QString chatUrl() const { return m_chatUrl; }
    InteractionWidget *getInteractionWidget() const { return m_interactionWidget; }
    void setInteractionWidget(InteractionWidget *widget) { m_interactionWidget = widget; }
    const ClassProgram &program() const { return *m_program; }

    // ---- Chat and barrage ----
    // To the barrage layer while its switch is on and it flies; else dropped.
    void addDanmuMessage(const QString &message);
    void setDanmuForbiddenStatus(bool forbidden);
    bool danmuForbidden() const { return m_danmuForbidden; }
    void banned();
    void removeBanned();
    // The page message body of a barrage message: {"type": "SEND_DANMU_MESSAGE",
    // "data": {"content", "colorFont"}}, the font {} when its text does not parse.
    static QString danmuMessageBody(const QString &content, const QString &colorFont);

    // ---- Geometry ----
    // Split: the teacher's width by splitVideoWidth, with the sizes written as
    // the application's properties; not split: the picture fills the screen
    // and the properties keep their values.
    void reLayoutTwoSplitWidget(bool split);
    // Invalid (-1, -1) for a proportion that does not parse, a part of 0 or
    // less, or a screen of height 0.
    QSize getVideoSize() const;
    static QSize videoSizeFor(const QSize &screen, const QString &proportion);
    // The teacher's width in the split layout: 3/4 of the width below the
    // ratio 1.78, else 4/3 of the height.
    static int splitVideoWidth(const QSize &screen);
    // A link-mic cell on a desktop that high: 4:3, a quarter of the height
    // less 400 (each truncated).
    static QSize linkCellSizeFor(int desktopHeight);
    // Where the system monitor of that width stands: where four cells of that
    // size would end, 20 px short, under the title bar.
    static QPoint systemMonitorPlace(const QSize &cell, int monitorWidth);
    QRect calculateVideoGeometry() const { return QRect(); }
    // The pointer at position: the bars follow it (barsFollowPointer only).
    void showToolbar(QPoint &position);
    // The middle band where the pointer takes the bars away.
    QRect toolbarArea() const { return m_toolbarArea; }

    // ---- Pop-ups: the entries into the kit's ClassroomPopups ----
    void hideDialogs();
    void showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode);
    void showChoiceDialogPlus(QStringList &options, QStringList &answers);
    void showJudgeDialog(QStringList &answers);
    void showCorrectDialog();
    void showMistakeDialog();
    void showStopAnswerDialog();
    void showPraiseWidget();
    // Red envelope and rain only while the window shows; the window keeps neither.
    void showRedEnvelopeWidget(int seconds);
    void showRedEnvelopeRainWidget(int seconds);
    void showInteractiveInvitedDialog(SpeakMode mode, int mediaType, int seconds);
    void hideInteractiveInvitedDialog();
    void showCancleHandsUpWidget();
    void hideCancleHandsUpWidget();
    void showHangupWidget();
    void hideHangupWidget();

    // ---- The link-mic cells, found by the user's unified id ----
    void setVideoWidgetUpdateEnable(const QString &unifiedId, bool enable);
    void setMute(QString &unifiedId, bool mute);
    // The native window of the user's cell; 0 without one.
    WId getCurrentWId(const QString &unifiedId) const;
    // The service's answers for a cell; the buffers stay the caller's, a null
    // one changes nothing, an id without a cell is ignored.
    void setUserInfo(QString &unifiedId, QByteArray *reply);
    void setPhoto(QString &unifiedId, QByteArray *picture);

    // ---- The classroom window the class's controllers address: the link-mic
    // cells in the panel, the pop-ups at the bottom right, the teacher's
    // camera and second stream sharing one area ----
    QWidget *classroomWidget() override { return this; }
    void loadClassChat(const QString &url) override;
    quintptr addOwnCell(const QString &key) override;
    void addOtherCell(const QString &uid, const QString &name, const QString &avatar) override;
    void removeCell(const QString &uid) override;
    void removeAllCells() override;
    QWidget *linkCell(const QString &uid, bool gameCellWhileGaming) const override;
    quintptr panelCellWindow(const QString &uid) const override;
    ClassroomPopups *popups() const override { return m_popups.get(); }
    ClassroomIntents *intents() const override { return m_intents; }
    quintptr openOwnLink(SpeakMode mode, const QString &key) override;
    void showNetworkQuality(int tx, int rx, bool poor) override;
    void showCpuOccupy(int percent) override;
    void paintVideoAreas() override;
    void showRoomBackground(RoomStatus status) override;
    QWidget *teacherVideoArea() const override { return m_videoWidget; }
    QWidget *secondStreamArea() const override { return m_videoWidget; }

    // For the programs and tests.
    WholeBodyLiveBarBase *liveBar() const { return m_toolbarWidget; }
    ThreeSplitScreenTitleWidget *titleBar() const { return m_titleWidget; }
    SystemMonitoringWidget *systemMonitor() const { return m_systemMonitoringWidget; }
    InteractiveInvitedDialog *invitedDialog() const { return m_interactiveInvitedDialog; }
    PraiseDialog *praiseDialog() const { return m_praiseDialog; }
    CorrectDialog *correctDialog() const { return m_correctDialog; }
    MistakeDialog *mistakeDialog() const { return m_mistakeDialog; }
    StopAnswerDialog *stopAnswerDialog() const { return m_stopAnswerDialog; }
    QTextEdit *chatInput() const;
    DanmuLive *danmuLive() const { return m_danmuLive; }
    CefView *chatWebView() const { return m_chatWebView; }
    QList<QWidget *> linkVideoWidgets() const;
    CancleHandsUpWidget *cancleHandsUpWidget() const { return m_cancleHandsUpWidget; }
    HangUpWidget *hangUpWidget() const { return m_hangUpWidget; }
    // The bars-hidden mode's way back; null until the first full-screen request.
    QWidget *exitFullScreenOverlay() const { return m_exitOverlay; }

signals:
    void sigLeaveLive();
    void sigEventMapped();

public slots:
    void onLoadFinished(bool) {}
    // Repaints the bars; it does not show them.
    void onShowTitleBar();
    void onHideTitleBar();
    // The bar's change map, deleted here whatever it holds.
    void onWholeBodyVideoToolbarWidgetChanged(QMap<QString, QVariant> *change);
    // Leaves the bars-hidden mode: the exit button hides, the bars show.
    void onFullScreenButtonClicked();

protected:
    // Builds the window over the main window's screen, hidden.
    WholeBodyLiveClassroom(QWidget *parent, const QString &chatUrl, const ClassProgram &program, const Parts &parts);

    // The title bar's close and a close from outside: the window's way out.
    virtual void closeClassroom() = 0;
    // Where the cell at stack position k stands (the pool's placement); the
    // cells stay where they are by default.
    virtual QPoint linkCellPlace(int position, const QSize &cell) const;

    // The close box for the link-mic status: true when the class may end (no
    // link, or the student confirmed).
    bool closeConfirmed(VideoInteractiveStatus status);
    void showToolBar();
    void hideToolBar();
    void startDanmu();
    // Stops the barrage layer and lets it go.
    void stopDanmu();
    void sendDanmuMessage(const QString &text);
    void enterFullScreen();
    LinkCellPool *cellPool() const { return m_cellPool.get(); }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QWidget *m_videoWidget = nullptr;
    ThreeSplitScreenTitleWidget *m_titleWidget = nullptr;
    WholeBodyLiveBarBase *m_toolbarWidget = nullptr;
    SystemMonitoringWidget *m_systemMonitoringWidget = nullptr;
    InteractiveInvitedDialog *m_interactiveInvitedDialog = nullptr;
    CorrectDialog *m_correctDialog = nullptr;
    MistakeDialog *m_mistakeDialog = nullptr;
    StopAnswerDialog *m_stopAnswerDialog = nullptr;
    PraiseDialog *m_praiseDialog = nullptr;
    CancleHandsUpWidget *m_cancleHandsUpWidget = nullptr;
    HangUpWidget *m_hangUpWidget = nullptr;
    QList<VideoLinkWheatWidget *> m_linkVideoWidgets;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    DanmuLive *m_danmuLive = nullptr; // exists only while the barrage is open
    PlayerShortcutKey *m_playerShortcutKey = nullptr;
    CefView *m_chatWebView = nullptr;
    bool m_danmuForbidden = false;
    InteractionWidget *m_interactionWidget = nullptr;
    QRect m_toolbarArea;
    QString m_chatUrl;
    QPointer<QWidget> m_exitOverlay;
    ClassroomIntents *m_intents = nullptr;

private:
    void buildTitleBarRow();

    const ClassProgram *m_program;
    std::function<QRect(const QRect &window)> m_barrageArea;
    bool m_barsFollowPointer = false;
    bool m_fullScreenExitButton = false;
    bool m_barrageShowsBan = true;
    bool m_roomBackground = true;
    std::unique_ptr<ClassroomPopups> m_popups;
    std::unique_ptr<LinkCellPool> m_cellPool;
};

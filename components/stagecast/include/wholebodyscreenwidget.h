#pragma once

#include "stagecast_export.h"

#include "choicequestiondialog.h"
#include "classroomwindow.h"
#include "choicequestiondialogplus.h"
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

#include <memory>

class CancleHandsUpWidget;
class ClassroomPopups;
class CefView;
class CorrectDialog;
class DanmuLive;
class HangUpWidget;
class InteractionWidget;
class MistakeDialog;
class PlayerShortcutKey;
class QTextEdit;
class SafetyLock;
class ScreenShotBtn;
class InteractiveInvitedDialog;
class PraiseDialog;
class StopAnswerDialog;
class SystemMonitoringWidget;
class ThreeSplitScreenTitleWidget;
class WholeBodyToolbarWidget;

// The whole-body classroom (LiveMode 6): the teacher's camera fills the
// screen, the chat flies over it as a barrage, the bars float along the top
// and bottom edges and come with the mouse. Created once by the driver and
// reused for every whole-body class. GUI thread only.
class STAGECAST_EXPORT WholeBodyScreenWidget : public QWidget, public ClassroomWindow
{
    Q_OBJECT
public:
    explicit WholeBodyScreenWidget(QWidget *parent = nullptr, const QString &chatUrl = QString());
    ~WholeBodyScreenWidget() override;

    void showWholeBodyScreenWidget();
    void hideWholeBodyScreenWidget();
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
    void changeCameraBackground(int kind);
    // The teacher's picture area when it shows no video: class over (2) shows
    // the class-over picture, in class (1) the classroom's, other values keep it.
    void changePptVideoBackground(RoomStatus status);
    QString chatUrl() const { return m_chatUrl; }
    InteractionWidget *getInteractionWidget() const { return m_interactionWidget; }
    void setInteractionWidget(InteractionWidget *widget) { m_interactionWidget = widget; }

    // Chat and barrage.
    void addDanmuMessage(const QString &message);
    void setDanmuForbiddenStatus(bool forbidden);
    bool danmuForbidden() const { return m_danmuForbidden; }
    void banned();
    void removeBanned();
    // The page message body of a barrage message: {"type": "SEND_DANMU_MESSAGE",
    // "data": {"content", "colorFont"}}, the font {} when its text does not parse.
    static QString danmuMessageBody(const QString &content, const QString &colorFont);

    // Geometry (no caller in the classroom itself).
    void reLayoutTwoSplitWidget(bool split);
    // Invalid (-1, -1) for a proportion that does not parse, a part of 0 or
    // less, or a screen of height 0.
    QSize getVideoSize() const;
    static QSize videoSizeFor(const QSize &screen, const QString &proportion);
    // The teacher's width in the split layout: 3/4 of the width below the
    // ratio 1.78, else 4/3 of the height.
    static int splitVideoWidth(const QSize &screen);
    QRect calculateVideoGeometry() const { return QRect(); }
    void showToolbar(QPoint &position);

    // Pop-ups: the entries into the kit's ClassroomPopups, with the whole-body
    // options (wholebodyscreenwidget_popups.cpp).
    void hideDialogs();
    void showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode);
    void showChoiceDialogPlus(QStringList &options, QStringList &answers);
    void showJudgeDialog(QStringList &answers);
    void showCorrectDialog();
    void showMistakeDialog();
    void showStopAnswerDialog();
    void showPraiseWidget();
    // Red envelope and rain only while the window shows.
    void showRedEnvelopeWidget(int seconds);
    void showRedEnvelopeRainWidget(int seconds);
    void showInteractiveInvitedDialog(SpeakMode mode, int mediaType, int seconds);
    void hideInteractiveInvitedDialog();
    void showCancleHandsUpWidget();
    void hideCancleHandsUpWidget();
    void showHangupWidget();
    void hideHangupWidget();

    // Spare link-mic cells, found by object name.
    void setVideoWidgetUpdateEnable(const QString &unifiedId, bool enable);
    void setMute(QString &unifiedId, bool mute);
    WId getCurrentWId(const QString &unifiedId) const;
    // The reply buffer stays with the caller.
    void setUserInfo(QString &unifiedId, QByteArray *reply);
    void setPhoto(QString &unifiedId, QByteArray *picture);

    // The driver's forced leave: closes the classroom through the driver and
    // shows the main window again.
    void leaveLive() override;

    // ---- The classroom window the driver addresses (wholebodyscreenwidget_classroomwindow.cpp):
    // the link-mic cells in the panel, the pop-ups at the bottom right, the
    // teacher's camera and second stream sharing one area ----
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

    // For the driver, the client and tests.
    WholeBodyToolbarWidget *toolbar() const { return m_toolbarWidget; }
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
    QList<QWidget *> linkVideoWidgets() const { return m_linkVideoWidgets; }
    CancleHandsUpWidget *cancleHandsUpWidget() const { return m_cancleHandsUpWidget; }
    HangUpWidget *hangUpWidget() const { return m_hangUpWidget; }
    QRect toolbarArea() const { return m_toolbarArea; }

signals:
    void sigLeaveLive();
    void sigEventMapped();

public slots:
    void onLoadFinished(bool) {}
    void onShowTitleBar();
    void onHideTitleBar();
    void onWholeBodyVideoToolbarWidgetChanged(QMap<QString, QVariant> *change);
    void onFullScreenButtonClicked();
    void onClose();
    void onHangUp();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTitleBarRow();
    void showToolBar();
    void hideToolBar();
    void startDanmu();
    void stopDanmu();
    void sendDanmuMessage(const QString &text);
    void withdrawLinkMic(int status);

    QWidget *m_videoWidget = nullptr;
    ThreeSplitScreenTitleWidget *m_titleWidget = nullptr;
    WholeBodyToolbarWidget *m_toolbarWidget = nullptr;
    SystemMonitoringWidget *m_systemMonitoringWidget = nullptr;
    InteractiveInvitedDialog *m_interactiveInvitedDialog = nullptr;
    CorrectDialog *m_correctDialog = nullptr;
    MistakeDialog *m_mistakeDialog = nullptr;
    StopAnswerDialog *m_stopAnswerDialog = nullptr;
    PraiseDialog *m_praiseDialog = nullptr;
    CancleHandsUpWidget *m_cancleHandsUpWidget = nullptr;
    HangUpWidget *m_hangUpWidget = nullptr;
    QList<QWidget *> m_linkVideoWidgets;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    DanmuLive *m_danmuLive = nullptr; // exists only while the barrage is open
    PlayerShortcutKey *m_playerShortcutKey = nullptr;
    CefView *m_chatWebView = nullptr;
    bool m_danmuForbidden = false;
    InteractionWidget *m_interactionWidget = nullptr;
    QRect m_toolbarArea;
    QString m_chatUrl;
    std::unique_ptr<ClassroomPopups> m_popups;
    ClassroomIntents *m_intents = nullptr;
};

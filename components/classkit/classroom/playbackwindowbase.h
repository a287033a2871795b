#pragma once

#include "classkit_export.h"

#include "choicequestiondialog.h"
#include "classmodes.h"
#include "classroompopups.h"
#include "playbackmarkloader.h"
#include "ui_threesplitscreenplaybackwidget.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class CefView;
class ClassroomTest;
class CorrectDialog;
class MistakeDialog;
class PlaybackHost;
class PlaybackToolBarBase;
class PlayerShortcutKey;
class QPushButton;
class RedEnvelopeWidget;
class SafetyLock;
class ScreenShotBtn;
class StopAnswerDialog;
class ThreeSplitScreenTitleWidget;

// What every three-split recorded-lesson window shares (the client's and the
// frame's): the form with its video area, the chat page laid over the empty
// area of the recorded picture and kept in step with the video to the
// second, the floating title bar and toolbar, the first-show seek to where the
// student stopped, the end of the lesson, the replayed questions, classroom
// test and red envelope, the bars-hidden mode and the keys. What it asks of
// the program that opened it goes through its PlaybackHost; each program's
// window builds its own bars and hands them over (buildWindow).
//
// Times are milliseconds; the progress slider's scale is the position times
// 1000000. GUI thread only; a question card runs a nested event loop, so the
// player's ticks keep arriving while one waits.
class CLASSKIT_EXPORT PlaybackWindowBase : public QWidget, public Ui::ThreeSplitScreenPlaybackWidget
{
    Q_OBJECT
public:
    // The end of the stream reported at most this long before the media's
    // length ends the lesson; earlier, the stream stopped short and plays on.
    static constexpr qint64 kEndToleranceMs = 3000;
    // A mark plays from this long before its moment.
    static constexpr qint64 kMarkLeadInMs = 5000;
    static constexpr int kTitleBarHeight = 60;
    static constexpr int kToolBarHeight = 86;
    // The screenshot player type of the three-split window.
    static constexpr int kScreenShotPlayerType = 3;

    ~PlaybackWindowBase() override;

    // The program that opened the window; none (PlaybackHost::none()) until set.
    void setPlaybackHost(PlaybackHost *host);
    PlaybackHost *playbackHost() const { return m_host; }

    QWidget *getWidgetVideo() const { return widget; }
    // The part of the video area left of the chat column, in its coordinates.
    QRect getVideoRect() const;
    void loadChatUrl(const QString &url);
    void reloadChatWebView() {}
    void setLessonName(const QString &name);
    void setPlaybackMarked(bool marked) { m_playbackMarked = marked; }
    bool playbackMarked() const { return m_playbackMarked; }
    // A lesson opens: the shortcut keys are made once, and the next load
    // seeks to the stored progress and reads the lesson's marks.
    void setFirtShow(bool first = true);
    bool isFirstShow() const { return m_isFirstShow; }
    void hideWidgets();
    void showTools(bool show);
    // After the main window's state changed: the bars take input again.
    void setEventMap();
    // A student's screenshot mark (MarkType as a number), only in a lesson
    // opened with marks.
    void addMark(const QString &text, int x, int type, const QString &unused = QString());
    // The bars come back unless the main window is minimised, the mark list
    // is open, the window is hidden or the volume pop-up shows.
    void showToolbar(QPoint &unused);

    // ---- Replayed in-class events ----
    void showChoiceDialog(QStringList &options, QStringList &correct, ChoiceMode mode);
    void showChoiceDialogPlus(QStringList &options, QStringList &correct);
    void showJudgeDialog(QStringList &correct);
    void showCorrectDialog();
    void showMistakeDialog();
    // Answering stopped: open cards close; a student who did not answer is
    // told the right answer.
    void showStopAnswerDialog();
    // Hides the question cards and their results.
    void hideQuestionCardsWidget();
    // The test page over the video's part of the area, told it replays.
    void showClassroomTest(const QString &test);
    void hideClassroomTest();
    // One envelope widget, made with the seconds of the first envelope.
    void showRedEnvelopeWidget(int seconds);
    void hideRedEnvelopeWidget();

    // ---- Page messages ----
    // The chat page shows the messages up to that second ("COMPUTED_DANMAMU").
    void playbackChatActive(qint64 seconds);
    // The main page hears the player closed ("ON_PLAYER_CLOSE").
    virtual void playbackClose(int lessonId);

    // The close road without asking the control lock: the student was signed
    // out elsewhere, and the lesson ends whatever the lock says.
    void closePlayback();

    // Opens the lesson's video ("recordVideoPath") into the video area again,
    // through the play check; false, and the host told, when it cannot play.
    bool reopenLesson();

    // The parts, for the program's window and its tests.
    ThreeSplitScreenTitleWidget *titleBar() const { return m_titleWidget; }
    PlaybackToolBarBase *playbackToolBar() const { return m_toolBar; }
    CefView *chatView() const { return m_cefView; }
    CorrectDialog *correctDialog() const { return m_correctDialog; }
    MistakeDialog *mistakeDialog() const { return m_mistakeDialog; }
    StopAnswerDialog *stopAnswerDialog() const { return m_stopAnswerDialog; }
    RedEnvelopeWidget *redEnvelopeWidget() const;
    ClassroomTest *classroomTest() const { return m_classroomTest; }
    QWidget *fullScreenExitWidget() const { return m_fullScreenExitWidget; }
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    SafetyLock *safetyLock() const { return m_safetyLock; }
    PlayerShortcutKey *shortcutKey() const { return m_shortcutKey; }
    qint64 totalTime() const { return m_totalTime; }
    qint64 currentTime() const { return m_currentTime; }

    // Where the chat page lies on a screen of that size: over the area below
    // the teacher's picture, right of the 4:3 courseware.
    static QRect chatGeometry(const QSize &screen);
    static const char *idleVideoStyle();

public slots:
    void onShowTitleBar() {}
    void onHideTitleBar();
    void onLoadingVideoFinish(qint64 total);
    void onCurrentTime(qint64 ms);
    void onPositionChanged(float position);
    void onClose();
    void onSeparateRedEnvelopeFinish(const QString &redEnvelopeId);
    void onAnswerQuestionFinish(const QString &problemId, bool correct);
    void OnBtnRestartPlay();
    void onFullScreenClicked();
    void onFullScreenButtonClicked();
    // The screenshot button's report; the host takes the picture.
    void onScreenShot(int playerType, QString &mark);

protected:
    // What one program's window does differently.
    struct Options
    {
        StudyType studyType = StudyThreeSplitPlayback;
        // Latin-1 text, not a literal: a literal in this header would be a symbol of every library using it.
        QString classroomTestViewName = QLatin1String("ThreeSplitScreenPlaybackWidgetClassroomTest");
        PlaybackMarkLoader::Options marks;
    };

    PlaybackWindowBase(QWidget *parent, const Options &options);
    // The second half of construction, once the window made its bars: the
    // result pop-ups, the lock and the screenshot button in the title bar,
    // the chat page, the bars' places, the keys.
    void buildWindow(ThreeSplitScreenTitleWidget *titleBar, PlaybackToolBarBase *toolBar, const QString &chatUrl);
    // Places the chat page by the screen's shape (chatGeometry).
    void relayout();
    void showToolBar();
    void hideToolBar();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createKeyActions();
    void placeBars();
    void seekAfterLoad(float position, qint64 lengthMs);
    void lessonEnded(qint64 lengthMs);

    Options m_options;
    PlaybackHost *m_host;
    CefView *m_cefView = nullptr;
    ThreeSplitScreenTitleWidget *m_titleWidget = nullptr;
    PlaybackToolBarBase *m_toolBar = nullptr;
    CorrectDialog *m_correctDialog = nullptr;
    MistakeDialog *m_mistakeDialog = nullptr;
    StopAnswerDialog *m_stopAnswerDialog = nullptr;
    std::unique_ptr<ClassroomPopups> m_popups;
    qint64 m_totalTime = 0;
    bool m_isFirstShow = true;
    // A length arrived since the lesson opened: a later length of 0 is no
    // failure to open.
    bool m_lengthKnown = false;
    qint64 m_currentTime = 0;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    ClassroomTest *m_classroomTest = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    QPointer<QWidget> m_fullScreenExitWidget;
    bool m_playbackMarked = false;
    QPointer<RedEnvelopeWidget> m_redEnvelopeWidget;
    PlaybackMarkLoader m_markLoader;
};

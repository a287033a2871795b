#pragma once

#include "classkit_export.h"

#include "choicequestiondialog.h"
#include "classmodes.h"
#include "classroompopups.h"
#include "playbackmarkloader.h"
#include "playbackwindowcore.h"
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
class RedEnvelopeWidget;
class StopAnswerDialog;
class ThreeSplitPlaybackBarBase;

// What every three-split recorded-lesson window shares (the client's and the
// frame's), beyond what every recorded-lesson window shares
// (PlaybackWindowCore): the form with its video area, the chat page laid over
// the empty area of the recorded picture and kept in step with the video to
// the second, the replayed questions, classroom test and red envelope, the
// bars-hidden mode and the keys. Each program's window builds its own bars
// and hands them over (buildWindow).
//
// GUI thread only; a question card runs a nested event loop, so the player's
// ticks keep arriving while one waits.
class CLASSKIT_EXPORT PlaybackWindowBase : public PlaybackWindowCore, public Ui::ThreeSplitScreenPlaybackWidget
{
    Q_OBJECT
public:
    // The screenshot player type of the three-split window.
    static constexpr int kScreenShotPlayerType = 3;

    ~PlaybackWindowBase() override;

    QWidget *getWidgetVideo() const { return widget; }
    // The part of the video area left of the chat column, in its coordinates.
    QRect getVideoRect() const;
    void loadChatUrl(const QString &url);
    void reloadChatWebView() {}
    // A lesson opens: the shortcut keys are made once, and the next load
    // seeks to the stored progress and reads the lesson's marks.
    void setFirtShow(bool first = true);
    void showTools(bool show);
    // After the main window's state changed: the bars take input again.
    void setEventMap();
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
    void closePlayback() override;

    // The parts, for the program's window and its tests.
    ThreeSplitPlaybackBarBase *threeSplitToolBar() const { return m_threeSplitToolBar; }
    CefView *chatView() const { return m_cefView; }
    CorrectDialog *correctDialog() const { return m_correctDialog; }
    MistakeDialog *mistakeDialog() const { return m_mistakeDialog; }
    StopAnswerDialog *stopAnswerDialog() const { return m_stopAnswerDialog; }
    RedEnvelopeWidget *redEnvelopeWidget() const;
    ClassroomTest *classroomTest() const { return m_classroomTest; }
    QWidget *fullScreenExitWidget() const { return m_fullScreenExitWidget; }

    // Where the chat page lies on a screen of that size: over the area below
    // the teacher's picture, right of the 4:3 courseware.
    static QRect chatGeometry(const QSize &screen);

public slots:
    void onShowTitleBar() {}
    void onClose();
    void onSeparateRedEnvelopeFinish(const QString &redEnvelopeId);
    void onAnswerQuestionFinish(const QString &problemId, bool correct);
    void OnBtnRestartPlay();
    void onFullScreenClicked();
    void onFullScreenButtonClicked() override;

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
    void buildWindow(ThreeSplitScreenTitleWidget *titleBar, ThreeSplitPlaybackBarBase *toolBar, const QString &chatUrl);
    // Places the chat page by the screen's shape (chatGeometry).
    void relayout();

    bool barsHidden() const override;
    void playedUntil(qint64 ms) override;

private:
    void createKeyActions();

    Options m_options;
    CefView *m_cefView = nullptr;
    ThreeSplitPlaybackBarBase *m_threeSplitToolBar = nullptr;
    CorrectDialog *m_correctDialog = nullptr;
    MistakeDialog *m_mistakeDialog = nullptr;
    StopAnswerDialog *m_stopAnswerDialog = nullptr;
    std::unique_ptr<ClassroomPopups> m_popups;
    ClassroomTest *m_classroomTest = nullptr;
    QPointer<QWidget> m_fullScreenExitWidget;
    QPointer<RedEnvelopeWidget> m_redEnvelopeWidget;
};

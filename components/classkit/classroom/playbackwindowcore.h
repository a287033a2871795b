#pragma once

#include "classkit_export.h"

#include "classmodes.h"
#include "playbackmarkloader.h"

#include <QString>
#include <QWidget>

class PlaybackHost;
class PlaybackToolBarBase;
class PlayerShortcutKey;
class SafetyLock;
class ScreenShotBtn;
class ThreeSplitScreenTitleWidget;

// What every recorded-lesson window shares, the three-split and the
// whole-body one of the client and of the frame: the floating title bar with
// its screenshot and lock buttons and the floating toolbar, the video area the
// player draws into, the loaded handler (the first-show seek to where the
// student stopped, a pending mark seek, the window shown with its bars placed,
// the marks read once per opened lesson), the time and position ticks, the
// end of the lesson, reopening the lesson, the watermark and the keys both
// have. What it asks of the program that opened it goes through its
// PlaybackHost; each family's base adds its form and its own parts, and each
// program's window builds its bars and hands them over (buildBars).
//
// Times are milliseconds; the progress slider's scale is the position times
// 1000000. GUI thread only.
class CLASSKIT_EXPORT PlaybackWindowCore : public QWidget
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

    // What one family's window does differently.
    struct Options
    {
        // The screenshot player type the host tells windows apart by.
        int screenShotPlayerType = 3;
        // The space before the screenshot button in the title bar's row.
        int titleBarLeadSpacing = 30;
        PlaybackMarkLoader::Options marks;
    };

    ~PlaybackWindowCore() override;

    // The program that opened the window; none (PlaybackHost::none()) until set.
    void setPlaybackHost(PlaybackHost *host);
    PlaybackHost *playbackHost() const { return m_host; }

    // The area the player draws into.
    QWidget *videoArea() const { return m_videoArea; }
    void setLessonName(const QString &name);
    void setPlaybackMarked(bool marked) { m_playbackMarked = marked; }
    bool playbackMarked() const { return m_playbackMarked; }
    bool isFirstShow() const { return m_isFirstShow; }
    void hideWidgets();
    // A student's screenshot mark (MarkType as a number), only in a lesson
    // opened with marks.
    void addMark(const QString &text, int x, int type, const QString &unused = QString());

    // Opens the lesson's video ("recordVideoPath") into the video area again,
    // through the play check; false, and the host told, when it cannot play.
    bool reopenLesson();

    // The main page hears the player closed: "ON_PLAYER_CLOSE" with the
    // lesson's id as a JSON number, in the indented form.
    static void sendPlayerClose(qint64 lessonId);

    // The parts, for the program's window and its tests.
    ThreeSplitScreenTitleWidget *titleBar() const { return m_titleWidget; }
    PlaybackToolBarBase *playbackToolBar() const { return m_toolBar; }
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    SafetyLock *safetyLock() const { return m_safetyLock; }
    PlayerShortcutKey *shortcutKey() const { return m_shortcutKey; }
    qint64 totalTime() const { return m_totalTime; }
    qint64 currentTime() const { return m_currentTime; }

    static const char *idleVideoStyle();

public slots:
    void onHideTitleBar();
    void onLoadingVideoFinish(qint64 total);
    void onCurrentTime(qint64 ms);
    void onPositionChanged(float position);
    // The bars come back (the mark list closed, the bars-hidden mode left).
    virtual void onFullScreenButtonClicked();
    // The screenshot button's report; the host takes the picture.
    void onScreenShot(int playerType, QString &mark);

protected:
    PlaybackWindowCore(QWidget *parent, const Options &options);
    // The second half of construction, once the window made its form and
    // bars: the lock and the screenshot button in the title bar, the close
    // button's road, the bars' sizes and places, the video area watched.
    void buildBars(ThreeSplitScreenTitleWidget *titleBar, PlaybackToolBarBase *toolBar, QWidget *videoArea);
    // "Ctrl+F4" bound to nothing: closing stays with the title bar's button,
    // which asks the control lock.
    void addCloseAction();
    // A lesson opens: the shortcut keys are made once, and the next load
    // seeks to the stored progress and reads the lesson's marks.
    void prepareLesson();
    // The next load reads the lesson's marks again.
    void forgetMarks() { m_markLoader.reset(); }
    void showToolBar();
    void hideToolBar();
    // The bars marked as mapped, so that they take input again.
    void mapBars();

    // The close road of the family (the title bar's close button and a close
    // from outside, once the control lock allows it).
    virtual void closePlayback() = 0;
    // While true the bars stay away when the window shows.
    virtual bool barsHidden() const { return false; }
    // Each time tick, after the toolbar and the current time.
    virtual void playedUntil(qint64 ms) { Q_UNUSED(ms) }
    // The lesson has played to its end: the range closes at the media's
    // length while the player still knows it, then the player stops, the
    // idle picture shows and the toolbar offers the replay.
    virtual void lessonEnded(qint64 lengthMs);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeBars();
    void seekAfterLoad(float position, qint64 lengthMs);

    Options m_options;
    PlaybackHost *m_host;
    QWidget *m_videoArea = nullptr;
    ThreeSplitScreenTitleWidget *m_titleWidget = nullptr;
    PlaybackToolBarBase *m_toolBar = nullptr;
    qint64 m_totalTime = 0;
    bool m_isFirstShow = true;
    // A length arrived since the lesson opened: a later length of 0 is no
    // failure to open.
    bool m_lengthKnown = false;
    qint64 m_currentTime = 0;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    bool m_playbackMarked = false;
    PlaybackMarkLoader m_markLoader;
};

#pragma once

#include "classkit_export.h"

#include "playbackwindowcore.h"
#include "ui_wholebodyscreenplaybackwidget.h"

#include <QPointer>
#include <QRect>
#include <QVariantMap>

class DanmuPlayBack;
class WholeBodyPlaybackBarBase;

// What every whole-body recorded-lesson window shares (the client's and the
// frame's), beyond what every recorded-lesson window shares
// (PlaybackWindowCore): the form whose video fills the window, the lesson's
// barrage running over the video in step with it (the barrage layer, fed each
// whole second the player reaches), the toolbar's commands, and the bars that
// come when the pointer nears the top or bottom edge and go when it moves
// into the middle of the picture. Each program's window builds its own bars
// and hands them over (buildWindow).
//
// GUI thread only.
class CLASSKIT_EXPORT WholeBodyPlaybackBase : public PlaybackWindowCore, public Ui::WholeBodyScreenPlaybackWidget
{
    Q_OBJECT
public:
    // The screenshot player type of the whole-body window.
    static constexpr int kScreenShotPlayerType = 5;
    // The pointer within this far of the top or bottom edge brings the bars;
    // in the band between they go.
    static constexpr int kBarsEdgeBand = 200;

    ~WholeBodyPlaybackBase() override;

    // The area the player draws into and the barrage layer lies over.
    QWidget *getCameraWidget() const { return videoWidget; }
    void registerObjectToWebEngine() {}
    // The window has no chat page: the address is only logged.
    void loadChatUrl(const QString &url);
    // A lesson opens (before its video): the shortcut keys are made once, the
    // next load seeks to the stored progress and reads the lesson's marks,
    // and with the barrage switch on the lesson's barrage starts.
    void showWholeBodyScreenPlaybackWidget();
    // The bars go; a window the hide road took down takes its barrage along.
    void hideWidgets();
    // After the main window's state changed: the bars and the barrage layer
    // take input and their places again.
    void setEventMap();
    // The pointer at position (window coordinates): in the middle band the
    // bars go unless the volume pop-up shows; near an edge they come unless
    // the main window is minimised, the window is hidden or the pop-up shows.
    void showToolbar(QPoint &position);
    // The main page hears the player closed ("ON_PLAYER_CLOSE").
    void playbackClose(qint64 lessonId);

    // The close road without asking the control lock (the title bar's close
    // button asked it; a forced sign-out ends the lesson whatever it says).
    void closePlayback() override;

    // The parts, for the program's window and its tests.
    WholeBodyPlaybackBarBase *wholeBodyToolBar() const { return m_wholeBodyToolBar; }
    DanmuPlayBack *barrageLayer() const;
    QRect toolbarHotZone() const { return m_toolbarHotZone; }

public slots:
    // Repaints the bars.
    void onShowTitleBar();
    void onLoadFinished(bool ok) { Q_UNUSED(ok) }
    void onClose();
    // A toolbar command (WholeBodyPlaybackBarBase): acted on by its first
    // key, then deleted, whatever it held.
    void onFullScreenClicked(QVariantMap *vm);
    void onPlayButtonClicked() {}

protected:
    // What one program's window does differently.
    struct Options
    {
        PlaybackMarkLoader::Options marks = wholeBodyMarks();
    };
    // The marks of a whole-body lesson: the teacher's and student's when it
    // was opened with marks; the mark list asked for and left unused.
    static PlaybackMarkLoader::Options wholeBodyMarks();

    WholeBodyPlaybackBase(QWidget *parent, const Options &options);
    // The second half of construction, once the window made its bars: the
    // lock and the screenshot button in the title bar, the bars' places, the
    // toolbar's commands, the keys.
    void buildWindow(ThreeSplitScreenTitleWidget *titleBar, WholeBodyPlaybackBarBase *toolBar);

    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The band in which the pointer sends the bars away.
    static QRect hotZone(const QSize &window);
    // The barrage layer over the video area, fed each whole second the player
    // reaches; made when none exists.
    void openBarrage();
    void startBarrage();
    void closeBarrage();

    WholeBodyPlaybackBarBase *m_wholeBodyToolBar = nullptr;
    QPointer<DanmuPlayBack> m_danmuPlayBack;
    QRect m_toolbarHotZone;
};

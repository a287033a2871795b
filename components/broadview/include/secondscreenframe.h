#pragma once

#include "broadview_export.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CreditTipUi;
class CustomSlider;
class FrameTitle;
class QAbstractButton;
class QAction;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QJsonObject;
class QLabel;
class QMenu;
class QPoint;
class QPropertyAnimation;
class QPushButton;
class QWidget;
class ScreenShotBtn;
class VLCPlayer;

// What a second-screen window builds and does around its video the same way
// whichever window it is (the client's two and the standalone players): the
// title bar's own buttons and window commands under the control lock, the
// video area with its render surface, the video's full screen, the control
// bar's band and slide over the bottom of the video, the box saying a video
// cannot play, the bars' right end and menus, and the kept credit tip. The
// builders are static; an instance holds one window's frame, the window keeps
// its event filter and hands the pointer, shows and resizes over. GUI thread
// only; an instance belongs to its window.
class BROADVIEW_EXPORT SecondScreenFrame : public QObject
{
    Q_OBJECT
public:
    // Where the video sits in the window's grid.
    struct Cell
    {
        int row = 2;
        int column = 0;
    };

    // bar: the control bar, a child of video that no layout manages;
    // fullScreen: the bar's full-screen button; slideMs: how long the bar slides in.
    SecondScreenFrame(QDialog *window, QGridLayout *grid, QWidget *video, QWidget *bar, QPushButton *fullScreen,
                      int slideMs, Cell cell);
    ~SecondScreenFrame() override;

    // The title bar as every second-screen window has it: not dragging the
    // window, its maximise button hidden.
    static void prepareTitleBar(FrameTitle *title);
    // Where the window's own buttons go in the title bar: before its skin
    // button, or at its end when it has none.
    static int titleButtonIndex(FrameTitle *title);
    // Puts button into the title bar's row with stretch 2, followed by
    // spacingPx (none at 0), in front of before, or without it at
    // titleButtonIndex.
    static void insertTitleButton(FrameTitle *title, QWidget *button, int spacingPx, QWidget *before = nullptr);

    // The video area ("Video", following the mouse) and in it the render
    // surface ("RenderSurface", a native window of its own that the engine
    // draws into).
    static QWidget *makeVideoArea(QWidget *parent, QWidget **renderSurface);
    // The window's screenshot button over its render surface; the shot's time
    // is the play time of player as the picture is taken, or of the engine's
    // player when the window has none of its own.
    using ShotCallback = std::function<void(int code, const QJsonObject &info)>;
    static ScreenShotBtn *makeScreenShotBtn(QWidget *renderSurface, int mode, ShotCallback callback, QWidget *parent,
                                            VLCPlayer *player = nullptr);
    // The window's style sheet from the resource at path, when it can be read.
    static void applyStyleSheet(QWidget *window, const QString &path);
    // The box telling the student the video cannot play, over parent,
    // answered with its one "确定".
    static void tellCannotPlay(QWidget *parent, const QString &text);

    // Shows the control bar across the video's width and slides it up from
    // the video's bottom edge over slideMs.
    static void slideInControl(QWidget *bar, QWidget *video, QPropertyAnimation *animation, int slideMs);
    // Full screen and back: the video leaves its cell of the window's grid for
    // a window of its own, or returns to that cell; fullScreen shows which it is.
    static void toggleFullScreen(QWidget *video, QGridLayout *grid, int row, int column, QAbstractButton *fullScreen);

    // The right end of a control bar's row: the speaker, its volume slider (0
    // to 99, from the stored speaker volume) and the full-screen button.
    struct BarEnd
    {
        QLabel *voiceLabel = nullptr;
        CustomSlider *voiceSlider = nullptr;
        QPushButton *fullScreen = nullptr;
    };
    static BarEnd addBarEnd(QWidget *row, QHBoxLayout *rowLayout);
    // A bar button's menu: closes it when open, else opens it above the
    // button, moved by offset. Not modal, so the video's ticks go on meanwhile.
    static void toggleMenuAbove(QMenu *menu, QWidget *bar, QWidget *button, const QPoint &offset);
    // The label a menu entry shows (its entries are labels), or null.
    static QLabel *entryLabel(QAction *action);

    // The band: the pointer at y over the video shows the bar once below the
    // band's edge (height - kBarZonePx), hides it once above it.
    void pointerAt(int y);
    // Slides the bar in from below the video over slideMs; hideBar hides it.
    void showBar();
    void hideBar();
    bool barShown() const { return m_barShown; }
    // The bar at rest: the video's width, kBarRestPx from its bottom.
    void placeBar();
    int slideMs() const { return m_slideMs; }

    // The window commands; each does nothing while the control lock refuses
    // (asked with its tip) and then answers false.
    bool toggleFullScreen();
    bool minimise();
    // Maximised shows normal, anything else maximised; the bar hides (its
    // shown flag stays as it was).
    bool toggleMaximised();
    static bool mayOperate();

    // The credit tip of the window: made on the first credit, then reused,
    // at the window's own x and its height - kCreditTipRisePx.
    void showCredit(const QString &title, int points);
    CreditTipUi *creditTip() const;

    static constexpr int kBarZonePx = 60;
    static constexpr int kBarRestPx = 6;
    static constexpr int kCreditTipRisePx = 50;

private:
    QDialog *m_window = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_video = nullptr;
    QWidget *m_bar = nullptr;
    QPushButton *m_fullScreen = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    QPointer<CreditTipUi> m_creditTip;
    Cell m_cell;
    int m_slideMs = 0;
    bool m_barShown = false;
};

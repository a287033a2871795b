#pragma once

#include "broadview_export.h"

#include <QObject>
#include <QPointer>

class CreditTipUi;
class FrameTitle;
class QDialog;
class QGridLayout;
class QPropertyAnimation;
class QPushButton;
class QWidget;

// What a second-screen window does around its video the same way whichever
// window it is: the title bar's own buttons and window commands under the
// control lock, the video's full screen, the control bar's band and slide over
// the bottom of the video, and the kept credit tip. The window keeps its event
// filter and hands the pointer, shows and resizes over. GUI thread only; it
// belongs to the window.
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
    // Puts button into the title bar's row with stretch 2, followed by
    // spacingPx (none at 0), in front of before, or without it in front of
    // the row's own first control (the theme button).
    static void insertTitleButton(FrameTitle *title, QWidget *button, int spacingPx, QWidget *before = nullptr);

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

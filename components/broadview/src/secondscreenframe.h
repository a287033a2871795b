#pragma once

#include "screenshotbtn.h"

#include <QString>

class CustomSlider;
class FrameTitle;
class QAbstractButton;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPoint;
class QPropertyAnimation;
class QPushButton;
class QWidget;

// What both second-screen windows build and do alike around their video: the
// title bar's place for the lock and screenshot buttons, the video area with
// its render surface, the control bar sliding up into the video, full screen,
// and the box saying a video cannot play. GUI thread.
namespace SecondScreenFrame {

// Where the lock and screenshot buttons go in the title bar: before its skin
// button, or at its end when it has none.
int titleButtonIndex(FrameTitle *title);

// The video area ("Video", following the mouse) and in it the render surface
// ("RenderSurface", a native window of its own that the engine draws into).
QWidget *makeVideoArea(QWidget *parent, QWidget **renderSurface);

// The window's screenshot button over its render surface; the shot's time is
// the engine's play time as the picture is taken.
ScreenShotBtn *makeScreenShotBtn(QWidget *renderSurface, int mode, ScreenShotBtn::Callback callback,
                                 QWidget *parent);

// Shows the control bar across the video's width and slides it up from the
// video's bottom edge over slideMs.
void slideInControl(QWidget *bar, QWidget *video, QPropertyAnimation *animation, int slideMs);

// Full screen and back: the video leaves its cell of the window's grid for a
// window of its own, or returns to that cell; fullScreen shows which it is.
void toggleFullScreen(QWidget *video, QGridLayout *grid, int row, int column, QAbstractButton *fullScreen);

// The box telling the student the video cannot play, over parent, answered
// with its one "确定".
void tellCannotPlay(QWidget *parent, const QString &text);

// The window's style sheet from the resource at path, when it can be read.
void applyStyleSheet(QWidget *window, const QString &path);

// The right end of a control bar's row: the speaker, its volume slider (0 to
// 99, from the stored speaker volume) and the full-screen button.
struct BarEnd
{
    QLabel *voiceLabel = nullptr;
    CustomSlider *voiceSlider = nullptr;
    QPushButton *fullScreen = nullptr;
};
BarEnd addBarEnd(QWidget *row, QHBoxLayout *rowLayout);

// A bar button's menu: closes it when open, else opens it above the button,
// moved by offset. Not modal, so the video's ticks go on meanwhile.
void toggleMenuAbove(QMenu *menu, QWidget *bar, QWidget *button, const QPoint &offset);

// The label a menu entry shows (its entries are labels), or null.
QLabel *entryLabel(QAction *action);

} // namespace SecondScreenFrame

#pragma once

// Windows with see-through parts (Qt::WA_TranslucentBackground: the classroom's
// bars, pop-ups and overlays) show what lies under them only where a
// compositing manager puts the screen together. On an X server without one the
// see-through parts come out black: a pop-up's rounded corners, and a
// full-screen overlay all over the class. Installed once by the program, this
// keeps such windows readable there: each is drawn on an opaque plate, and a
// window as large as half its screen (an overlay that only carries pop-ups of
// its own) is cut to its visible children and to what it draws opaque itself
// (a coin, an envelope), so the class stays in sight around them.

#include "components_export.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

class COMPONENTS_EXPORT SeeThroughWindows : public QObject
{
    Q_OBJECT
public:
    // The plate of a see-through window where nothing shows through.
    static constexpr QRgb kOpaquePlate = 0xff2b2f36;

    // Whether see-through parts show through on the window's screen: always
    // off X, and on X only while a compositing manager runs.
    static bool compositing(const QWidget *window = nullptr);

    // Watches every window of the application. Once is enough.
    static void install();

    // A window that shapes itself (its shape follows what it draws, as a
    // recorded lesson's barrage does) is left as it is: no plate, no cut.
    static void leaveAlone(QWidget *window);

    // Test hook: answer compositing() with this (1 yes, 0 no); -1 asks the screen again.
    static void setCompositingForTest(int answer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SeeThroughWindows(QObject *parent);
    // An overlay's cut follows its children at once, and what it draws at
    // most this often (an animation repaints it many times a second).
    static constexpr int kRepaintCutMs = 200;
    void scheduleCut(QWidget *overlay, int delayMs);
    void cutToContent(QWidget *overlay);

    // The overlay being drawn to find its opaque parts: drawn without plate.
    QPointer<QWidget> m_measuring;
    QHash<QWidget *, QTimer *> m_cutTimers;
};

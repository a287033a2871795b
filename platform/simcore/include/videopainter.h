#pragma once
// Where the client hands a simulated engine a window of its own for video, the
// simulation paints a test picture into it, so a screenshot shows where video goes.
// Every simulated engine paints the same picture through here.

#include "simcore_export.h"

#include <QString>

#include <cstdint>

class QPainter;
class QRect;

namespace simcore {

class SIMCORE_EXPORT VideoPainter
{
public:
    // A native window id, as the engines take it (0: none).
    using View = intptr_t;

    // Shows a picture labelled `label` in the widget whose native window is `view`
    // (nothing without a widget application or for view 0). A label moves to the
    // window it was last given. `engine` keeps the labels of engines apart. Any thread.
    static void paint(const QString &engine, View view, const QString &label);
    static void clear(const QString &engine, const QString &label);
    // Every label of the engine, or those that start with labelPrefix.
    static void clearAll(const QString &engine, const QString &labelPrefix = QString());

    // The test picture itself: a gradient with the label in its middle. The label
    // is drawn only in a GUI application (text needs fonts).
    static void drawTestPicture(QPainter &painter, const QRect &rect, const QString &label);
};

} // namespace simcore

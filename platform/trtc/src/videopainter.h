#pragma once
// Where the client hands the engine a window of its own for video, the simulation
// paints a test picture into it, so a screenshot shows where video goes.

#include "trtctypes.h"

#include <QString>

namespace trtc {
namespace sim {

class VideoPainter
{
public:
    // Shows a picture labelled `label` in the widget whose native window is `view`
    // (nothing without a widget application or for view 0). A label moves to the
    // window it was last given.
    static void paint(const QString &cloud, TXView view, const QString &label);
    static void clear(const QString &cloud, const QString &label);
    static void clearAll(const QString &cloud);
};

} // namespace sim
} // namespace trtc

#pragma once

#include "classkit_export.h"

#include <QRect>
#include <QSize>

// The three regions of the three-split classroom for a screen: courseware on
// the left, the teacher's camera at the top right, the chat below it, chosen
// by the screen's ratio; and the size of a link-mic cell.
struct CLASSKIT_EXPORT ThreeSplitLayout
{
    enum class Ratio { Narrow, Wide, Standard };  // r < 1.7, r > 1.79, otherwise
    // Where the chat ends on a narrow screen: at the screen's bottom edge, or
    // at the courseware's, leaving the strip below it free.
    enum class NarrowChat { ToScreenBottom, ToCoursewareBottom };

    Ratio ratio = Ratio::Standard;
    QRect courseware;
    QRect teacher;
    QRect chat;
    QSize linkCell;

    // The ratio is taken in single precision, as the window always did: a
    // 1790 x 1000 screen counts as standard, not wide.
    static ThreeSplitLayout forScreen(const QSize &screen, NarrowChat narrowChat = NarrowChat::ToScreenBottom);
};

#pragma once

#include "foundation_export.h"

#include <QPixmap>

class FOUNDATION_EXPORT HeadPortraitUtil
{
public:
    // The picture scaled to cover a circle of the radius and cut to it: a square of
    // 2 × radius pixels, transparent outside the circle. A null picture or a radius below 1
    // gives a null pixmap.
    static QPixmap pixmapToRound(const QPixmap &picture, int radius);
};

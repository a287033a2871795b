#pragma once

#include "foundation_export.h"

#include <QImage>
#include <QPixmap>

class QImageReader;

class FOUNDATION_EXPORT HeadPortraitUtil
{
public:
    // Head photos are shown a few dozen pixels across, and a small file can
    // announce a huge picture: one larger than this on a side is not read.
    static constexpr int kMaxPhotoSide = 4096;

    // The reader's picture; null when it cannot be read or announces a side
    // over kMaxPhotoSide.
    static QImage readPhoto(QImageReader &reader);

    // The picture scaled to cover a circle of the radius and cut to it: a square of
    // 2 × radius pixels, transparent outside the circle. A null picture or a radius below 1
    // gives a null pixmap.
    static QPixmap pixmapToRound(const QPixmap &picture, int radius);
};

#pragma once
// Tells whether a picture of the screen shows a page painted in its colour:
// the share of pixels of exactly that colour. The run script's screenshot waits
// for it, so the picture shows the page and not the moment before it.

#include <QColor>
#include <QImage>

namespace localservice {

class PagePicture
{
public:
    static double shareOf(const QImage &picture, QRgb colour);
};

} // namespace localservice

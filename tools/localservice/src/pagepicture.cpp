/*
 * Measures how much of a picture has exactly one given colour, as a fraction from 0 to 1; a null
 * picture gives 0.
 */
#include "pagepicture.h"

namespace localservice {

double PagePicture::shareOf(const QImage &picture, QRgb colour)
{
    if (picture.isNull())
        return 0.0;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // The mask drops the top byte, so alpha never decides a match.
        for (int x = 0; x < image.width(); ++x)
            matching += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    }
    return double(matching) / (double(image.width()) * image.height());
}

} // namespace localservice

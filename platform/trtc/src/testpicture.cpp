#include "testpicture.h"

#include "videopainter.h"

#include <QImage>
#include <QPainter>

namespace trtc {
namespace sim {

namespace {
// Larger asks are cut down: a thumbnail is small, and a test must not make the
// simulation allocate without bound.
constexpr int kMaxSide = 1024;
}

TestPicture testPicture(int width, int height, const QString &label)
{
    if (width <= 0 || height <= 0)
        return {};
    width = qMin(width, kMaxSide);
    height = qMin(height, kMaxSide);
    // ARGB32 lies in memory as B, G, R, A on a little-endian machine.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    simcore::VideoPainter::drawTestPicture(painter, image.rect(), label);
    painter.end();
    TestPicture picture;
    picture.bgra.reserve(width * height * 4);
    for (int y = 0; y < height; ++y)
        picture.bgra.append(reinterpret_cast<const char *>(image.constScanLine(y)), width * 4);
    picture.width = uint32_t(width);
    picture.height = uint32_t(height);
    return picture;
}

} // namespace sim
} // namespace trtc

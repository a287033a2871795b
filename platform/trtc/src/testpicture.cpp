#include "testpicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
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
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(20, 160, 120));
    painter.fillRect(image.rect(), gradient);
    // Text needs fonts, which only a GUI application has.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, label);
    }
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

/*
 * Draws theme covers, thumbnails and portraits with QPainter and hands them out as PNG bytes. The
 * three public methods each choose a colour and a cache key, then pass a drawing function to
 * cached(), which runs it the first time a key is asked for and returns the stored bytes
 * afterwards.
 */
#include "generatedimages.h"

#include "demodata.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <mutex>

namespace localservice {

namespace {

// Guards g_cache. It is held during drawing too, so threads asking for the same new picture draw
// it once.
std::mutex g_mutex;
QHash<QString, QByteArray> g_cache;

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// draw runs with the lock held and must not call cached() itself, because std::mutex is not
// recursive.
template <class Draw>
QByteArray cached(const QString &key, Draw draw)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_cache.constFind(key);
    if (it != g_cache.constEnd())
        return *it;
    const QByteArray bytes = png(draw());
    g_cache.insert(key, bytes);
    return bytes;
}

} // namespace

QByteArray GeneratedImages::theme(const DemoData &data, const QString &name)
{
    static const QString thumbSuffix = QStringLiteral("_thumb");
    // "blue_thumb" gives "blue"; a name without the suffix gives an empty base and goes on as a
    // cover.
    const QString base = name.endsWith(thumbSuffix) ? name.chopped(thumbSuffix.size()) : QString();
    if (!base.isEmpty() && data.theme(base))
        return thumbnail(data, base);
    const DemoTheme *theme = data.theme(name);
    const QColor colour(theme ? theme->color : QStringLiteral("#888888"));
    // The key holds the name but not the colour, so a theme's colour has to stay the same while
    // the service runs.
    return cached(QStringLiteral("theme/") + name, [colour] {
        QImage image(320, 180, QImage::Format_ARGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour.lighter(140));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(260, 40), 70, 70);
        painter.setBrush(colour.darker(130));
        painter.drawRoundedRect(QRect(20, 120, 180, 36), 18, 18);
        return image;
    });
}

QByteArray GeneratedImages::thumbnail(const DemoData &data, const QString &skinCode)
{
    const DemoTheme *theme = data.theme(skinCode);
    const QColor colour(theme ? theme->color : QStringLiteral("#888888"));
    return cached(QStringLiteral("thumb/") + skinCode, [colour] {
        // A small classroom in the skin's colours: title bar, the slides, the
        // teacher's area and the chat beside them.
        QImage image(210, 290, QImage::Format_ARGB32);
        image.fill(colour.lighter(160));
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour.darker(140));
        painter.drawRect(QRect(0, 0, 210, 28));
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(10, 40, 120, 150));
        painter.setBrush(colour);
        painter.drawRect(QRect(140, 40, 60, 70));
        painter.setBrush(colour.lighter(125));
        painter.drawRect(QRect(140, 120, 60, 160));
        painter.setBrush(colour.darker(115));
        painter.drawRect(QRect(10, 200, 120, 80));
        return image;
    });
}

QByteArray GeneratedImages::portrait(const QString &name)
{
    return cached(QStringLiteral("portrait/") + name, [name] {
        // The remainder keeps the hue within fromHsv's 0 to 359: a hash of 725 gives 5.
        // portraitUrl puts the student's id in the URL, and that id is the name here.
        const QColor colour = QColor::fromHsv(int(qHash(name) % 360), 120, 220);
        QImage image(96, 96, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRect(0, 0, 96, 96));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(30, 18, 36, 36));
        // Reaches down to y 108 in a 96-pixel image, so the lower edge cuts it off like shoulders.
        painter.drawEllipse(QRect(18, 58, 60, 50));
        return image;
    });
}

} // namespace localservice

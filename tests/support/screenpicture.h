#pragma once

// Pictures of a real display in tests that show windows under X: how much of
// an area shows painted, a grab of the whole screen taken once every area
// does, and where the picture is kept for a person to look at.

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace ScreenPicture {

// Share of the rectangle's pixels that differ clearly from the colour.
inline double shareUnlike(const QImage &image, const QRect &rect, const QColor &colour)
{
    const QRect area = rect.intersected(image.rect());
    if (area.isEmpty())
        return 0;
    qint64 unlike = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                                 + qAbs(pixel.blue() - colour.blue());
            unlike += distance > 48 ? 1 : 0;
        }
    }
    return double(unlike) / (qint64(area.width()) * area.height());
}

// Where a widget lies on the screen.
inline QRect globalRect(QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The whole screen as the display shows it, grabbed until every area shows
// painted (at least a fifth of it unlike the background, and unlike black,
// which a window the display never drew shows) or timeoutMs passed; true when
// every area did.
inline bool grabUntilPainted(const QList<QWidget *> &areas, const QColor &background, QImage &picture,
                             int timeoutMs = 10000)
{
    return QTest::qWaitFor(
        [&] {
            picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            for (QWidget *area : areas) {
                if (shareUnlike(picture, globalRect(area), background) < 0.2
                    || shareUnlike(picture, globalRect(area), Qt::black) < 0.2)
                    return false;
            }
            return true;
        },
        timeoutMs);
}

// The areas the picture does not show painted (under a fifth of each unlike
// the background, or unlike black), by name: an area of window by its own
// name, one in a window of its own by that window's. Each share is logged.
inline QStringList unpaintedAreas(const QImage &picture, const QList<QWidget *> &areas, QWidget *window,
                                  const QColor &background)
{
    QStringList unpainted;
    for (QWidget *area : areas) {
        const QString name = area->window() == window ? area->objectName() : area->window()->objectName();
        const double share = shareUnlike(picture, globalRect(area), background);
        qInfo("%s: %.3f of the area differs from the background", qPrintable(name), share);
        if (share < 0.2 || shareUnlike(picture, globalRect(area), Qt::black) < 0.2)
            unpainted << name;
    }
    return unpainted;
}

// The folder TAMSO_TEST_GRAB_DIR names, else the test's own output folder.
inline QString folder(const QString &testOutput)
{
    const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
    return keep.isEmpty() ? testOutput : QFile::decodeName(keep);
}

} // namespace ScreenPicture

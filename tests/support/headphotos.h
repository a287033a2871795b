#pragma once

// Head photos in tests: a picture to serve, the round form a cell shows of it, what a
// cell's photo label shows, and the files a photo cache left in a folder.

#include "headportraitutil.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace HeadPhotos {

// A 64 x 64 picture of one colour in the format given ("PNG", "JPG").
inline QByteArray pictureOf(const QColor &colour, const char *format)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray pngOf(const QColor &colour)
{
    return pictureOf(colour, "PNG");
}

// What a cell shows of a photo: its round form, 30 pixels across.
inline QImage roundOf(const QByteArray &picture)
{
    QPixmap pixmap;
    pixmap.loadFromData(picture);
    return HeadPortraitUtil::pixmapToRound(pixmap, 30).toImage();
}

inline QImage shownPhoto(QWidget *cell)
{
    return cell->findChild<QLabel *>(QStringLiteral("labelHeadPhoto"))->pixmap(Qt::ReturnByValue).toImage();
}

// Every file below `folder`, hidden ones too, relative to it and sorted.
inline QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace HeadPhotos

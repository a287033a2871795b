/*
 * Reads a photo within a size limit and cuts a picture into a round portrait.
 */
#include "headportraitutil.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

QImage HeadPortraitUtil::readPhoto(QImageReader &reader)
{
    // Read from the header only; formats that cannot tell are read as they are.
    const QSize announced = reader.size();
    // An unknown size is -1 by -1 and passes. A side of exactly kMaxPhotoSide passes too; one
    // pixel more gives a null image before any pixels are decoded.
    if (announced.width() > kMaxPhotoSide || announced.height() > kMaxPhotoSide)
        return QImage();
    return reader.read();
}

QPixmap HeadPortraitUtil::pixmapToRound(const QPixmap &picture, int radius)
{
    if (picture.isNull() || radius < 1)
        return QPixmap();
    const int side = radius * 2;
    // The shorter side is fitted and the longer one sticks out. With radius 50, a 400x200 picture
    // becomes 200x100 and is drawn at x = (100 - 200) / 2 = -50, so its middle shows.
    const QPixmap scaled = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding,
                                          Qt::SmoothTransformation);
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    painter.setClipPath(circle);
    painter.drawPixmap((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    return round;
}

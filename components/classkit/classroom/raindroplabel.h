#pragma once

#include "classkit_export.h"

#include <QLabel>
#include <QPixmap>
#include <QString>

class QPoint;

// One falling red envelope of the rain: 500 x 400, transparent, with the
// envelope's picture in its middle (scaled down only where it would not fit).
// It moves from its start to its end point once and then frees itself, so a
// rain's envelopes never pile up. Every drop of a picture shares one loaded
// copy and paints it itself: a rain makes fifteen drops a second.
class CLASSKIT_EXPORT RaindropLabel : public QLabel
{
    Q_OBJECT
public:
    explicit RaindropLabel(QWidget *parent = nullptr);
    ~RaindropLabel() override;

    // A linear move of the label's position over durationMs; shows the label,
    // and deletes it (later) when the move ends.
    void start(QPoint &from, QPoint &to, int durationMs);

    // The resource path of the picture it shows.
    QString picture() const { return m_picturePath; }

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;
    static constexpr const char *kPicture = ":/vureZiruroDedozoz/Resources/images/redEnveloperaindRop.png";

protected:
    // Another program's drop: the same drop showing that picture.
    RaindropLabel(QWidget *parent, const QString &picturePath);

    void paintEvent(QPaintEvent *event) override;

private:
    QString m_picturePath;
    QPixmap m_picture;
};

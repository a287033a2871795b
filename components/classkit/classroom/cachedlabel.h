#pragma once

#include "classkit_export.h"

#include <QLabel>
#include <QPixmap>
#include <QString>

// A text label that draws its whole look (the style sheet's background and
// border, the frame and the text) into a picture once, and whose paints after
// that only copy the picture. A label under moving widgets is repainted for
// every step they take, and a rounded, bordered rich-text label costs far more
// than the copy. The paint that finds the picture out of date (another size,
// alignment, style, font, palette or state, or a text set through QLabel)
// paints the label itself and has the picture drawn again right after it. Not
// for a pixmap or movie label.
// The picture is drawn over transparency: over a see-through backdrop (the
// rain's dim overlay) it gives the label's own pixels, to a rounding; over an
// opaque one, the edges of text on a see-through background lose the gamma
// correction the raster engine gives text drawn on opaque pixels.
class CLASSKIT_EXPORT CachedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CachedLabel(QWidget *parent = nullptr);
    ~CachedLabel() override;

    // QLabel's setText, with the picture drawn at once: the paint that follows
    // only copies it. A text set through a QLabel pointer is drawn by the label
    // itself at its next paint, and the picture right after.
    void setText(const QString &text);

    // Whether the next paint only copies the picture.
    bool pictureIsCurrent() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the picture shows, besides the style.
    struct Look
    {
        QString text;
        QSize size;
        qreal pixelRatio = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wordWrap = false;
        int indent = -1;
        int margin = 0;
        bool operator==(const Look &other) const;
    };
    Look lookNow() const;
    // What Qt paints for a styled label: its background, then the label.
    void paintStyled(QPaintEvent *event);
    void drawPicture();

    QPixmap m_picture;
    Look m_pictureLook;
    bool m_styleChanged = true;
    bool m_drawPosted = false;
    bool m_drawing = false;
};

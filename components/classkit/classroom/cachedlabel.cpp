/*
 * Decides at paint time whether a stored picture can be copied or the label has to be painted
 * afresh. drawPicture() notes the label's text, size and layout settings through lookNow(),
 * renders the label into a pixmap and keeps both; paintEvent() compares that note with the present
 * state. Style changes are not part of the note, so changeEvent() records them in m_styleChanged.
 * Rendering comes back through paintEvent(), where m_drawing sends it to paintStyled() instead of
 * the picture.
 */
#include "cachedlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CachedLabel::CachedLabel(QWidget *parent) : QLabel(parent)
{
    // The picture holds the background: Qt's own background paint before each
    // paint event (the style sheet's rounded border among it) is left out.
    setAttribute(Qt::WA_NoSystemBackground);
}

CachedLabel::~CachedLabel() = default;

void CachedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    drawPicture();
}

bool CachedLabel::Look::operator==(const Look &other) const
{
    return text == other.text && size == other.size && qFuzzyCompare(pixelRatio, other.pixelRatio)
           && alignment == other.alignment && format == other.format && wordWrap == other.wordWrap
           && indent == other.indent && margin == other.margin;
}

CachedLabel::Look CachedLabel::lookNow() const
{
    Look look;
    look.text = text();
    look.size = size();
    look.pixelRatio = devicePixelRatioF();
    look.alignment = alignment();
    look.format = textFormat();
    look.wordWrap = wordWrap();
    look.indent = indent();
    look.margin = margin();
    return look;
}

bool CachedLabel::pictureIsCurrent() const
{
    return !m_styleChanged && !m_picture.isNull() && m_pictureLook == lookNow();
}

void CachedLabel::paintEvent(QPaintEvent *event)
{
    if (m_drawing) {
        paintStyled(event);
        return;
    }
    if (pictureIsCurrent()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
        return;
    }
    paintStyled(event);
    // Drawn once this paint is over: rendering a widget from its own paint
    // event would end the paint that is running.
    if (!m_drawPosted) {
        m_drawPosted = true;
        // Paints that come before the queued call runs share it through m_drawPosted. With the
        // label as context object, the call is dropped if the label is destroyed first.
        QMetaObject::invokeMethod(this, [this] { drawPicture(); }, Qt::QueuedConnection);
    }
}

void CachedLabel::paintStyled(QPaintEvent *event)
{
    // WA_NoSystemBackground switches off Qt's own background pass, so it is done here. The block
    // ends the painter before QLabel opens its own on the same widget.
    if (autoFillBackground() || testAttribute(Qt::WA_StyledBackground)) {
        QPainter painter(this);
        if (autoFillBackground())
            painter.fillRect(rect(), palette().brush(backgroundRole()));
        if (testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption option;
            option.initFrom(this);
            style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        }
    }
    QLabel::paintEvent(event);
}

void CachedLabel::drawPicture()
{
    // Cleared before the size check, so a label that is still empty can ask again at a later
    // paint.
    m_drawPosted = false;
    const Look look = lookNow();
    if (look.size.isEmpty())
        return;
    // At a ratio of 1.5, a 100 by 30 label gets 150 by 45 pixels, while painting still uses label
    // coordinates.
    QPixmap picture(look.size * look.pixelRatio);
    picture.setDevicePixelRatio(look.pixelRatio);
    picture.fill(Qt::transparent);
    m_drawing = true;
    // Without DrawWindowBackground, what lies behind the label stays out of the picture.
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    m_drawing = false;
    m_picture = picture;
    m_pictureLook = look;
    m_styleChanged = false;
}

void CachedLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:  // the palette's active or inactive group
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
        m_styleChanged = true;
        update();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

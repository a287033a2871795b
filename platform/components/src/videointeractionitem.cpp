/*
 * Shows one participant as a tile: a native surface for video or a round head photo, with the name
 * on a strip along the bottom. The constructor makes the surface and the photo visible in opposite
 * states. setUserName and resizeEvent both go through layoutChildren, which positions all three
 * children by hand, without a layout object.
 */
#include "videointeractionitem.h"

#include "headportraitutil.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QResizeEvent>

namespace {

const char kDefaultPhoto[] = ":/vureZiruroDedozoz/Resources/images/defaultPhoto.png";
constexpr int kNameHeight = 24;

} // namespace

VideoInteractionItem::VideoInteractionItem(const QString &uid, const QString &name, bool videoShown, bool self,
                                           QWidget *parent)
    : QWidget(parent)
    , m_videoShown(videoShown)
    , m_self(self)
{
    // The uid serves as the object name, so the tile can be found by it.
    setObjectName(uid);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("VideoInteractionItem{background-color:#1f1f1f;}"));

    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("videoSurface"));
    // The engines paint into a native window; Qt must not paint over it.
    m_surface->setAttribute(Qt::WA_NativeWindow);
    m_surface->setAttribute(Qt::WA_NoSystemBackground);
    m_surface->setVisible(videoShown);

    m_photo = new QLabel(this);
    m_photo->setObjectName(QStringLiteral("headPhoto"));
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setPixmap(HeadPortraitUtil::pixmapToRound(QPixmap(QString::fromLatin1(kDefaultPhoto)), kPhotoRadius));
    m_photo->setVisible(!videoShown);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("userName"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setStyleSheet(QStringLiteral("color:white;background-color:rgba(0,0,0,120);padding:0 6px;"));
    // Called only once all three children exist, as it ends in layoutChildren, which uses each of
    // them.
    setUserName(name);
    layoutChildren();
}

VideoInteractionItem::~VideoInteractionItem() = default;

// Keeps the full name in m_name and shows only the shortened one; an empty name hides the strip.
void VideoInteractionItem::setUserName(const QString &name)
{
    m_name = name;
    m_nameLabel->setText(shownName());
    m_nameLabel->adjustSize();
    m_nameLabel->setVisible(!m_name.isEmpty());
    layoutChildren();
}

// A name of exactly kNameChars stays whole; one character more and it is cut to kNameChars plus
// three dots.
QString VideoInteractionItem::shownName() const
{
    if (m_name.size() <= kNameChars)
        return m_name;
    return m_name.left(kNameChars) + QStringLiteral("...");
}

// A picture that cannot be read changes nothing: the photo shown before stays, be it the default
// or an earlier one.
void VideoInteractionItem::setHeadPhoto(const QByteArray &picture)
{
    QBuffer buffer;
    buffer.setData(picture);
    QImageReader reader(&buffer);
    const QImage image = HeadPortraitUtil::readPhoto(reader);
    if (image.isNull())
        return;
    m_photo->setPixmap(HeadPortraitUtil::pixmapToRound(QPixmap::fromImage(image), kPhotoRadius));
    m_hasPhoto = true;
}

void VideoInteractionItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void VideoInteractionItem::layoutChildren()
{
    m_surface->setGeometry(rect());
    m_photo->setGeometry(rect());
    m_nameLabel->setFixedHeight(kNameHeight);
    // In a tile 100 high the strip starts at 76; in one lower than 24 it starts at 0 and its lower
    // part is clipped.
    m_nameLabel->move(0, qMax(0, height() - kNameHeight));
    // Surface and photo both fill the whole tile, so the name has to lie above them.
    m_nameLabel->raise();
}

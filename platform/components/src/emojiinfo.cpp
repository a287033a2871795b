/*
 * Draws a fixed set of small faces, puts them into a text edit as inline pictures and turns the
 * edit's content back into plain text with a code in brackets for each. A face is known by its
 * index in kFaces: insertEmoji writes it into the picture's resource name, and getPlainText reads
 * it back through indexOfResource to find the code. m_codes is filled from kFaces in the same
 * order, and the index checks against one list protect reads from the other.
 */
#include "emojiinfo.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace {

const char kResourcePrefix[] = "emoji:";
// The character a QTextDocument holds in the place of an inline picture.
const QChar kObjectReplacement(0xFFFC);

enum class Mouth { Smile, Grin, Flat, Open, Frown };

struct Face
{
    const char *code;
    QColor skin;
    Mouth mouth;
    bool wink;
};

// A row's position is its index and part of its resource name, so reordering the rows changes
// which face an index stands for.
const Face kFaces[] = {
    {"[微笑]", QColor(0xFF, 0xD5, 0x4F), Mouth::Smile, false},
    {"[大笑]", QColor(0xFF, 0xC8, 0x3D), Mouth::Grin, false},
    {"[眨眼]", QColor(0xFF, 0xD5, 0x4F), Mouth::Smile, true},
    {"[害羞]", QColor(0xFF, 0xB3, 0xA7), Mouth::Smile, false},
    {"[惊讶]", QColor(0xFF, 0xD5, 0x4F), Mouth::Open, false},
    {"[疑问]", QColor(0xE8, 0xD2, 0x8A), Mouth::Flat, false},
    {"[难过]", QColor(0xB9, 0xC8, 0xE8), Mouth::Frown, false},
    {"[生气]", QColor(0xF2, 0x7A, 0x5E), Mouth::Frown, false},
    {"[困]", QColor(0xD8, 0xD0, 0xC0), Mouth::Flat, true},
    {"[加油]", QColor(0x8F, 0xD1, 0x7E), Mouth::Grin, false},
    {"[鼓掌]", QColor(0x9B, 0xD0, 0xF2), Mouth::Grin, true},
    {"[点赞]", QColor(0x6F, 0xB8, 0xF2), Mouth::Smile, false},
};

QImage drawFace(const Face &face)
{
    const int size = EmojiInfo::kPictureSize;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(face.skin.darker(150), 1));
    painter.setBrush(face.skin);
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    painter.setBrush(QColor(0x3a, 0x2a, 0x1a));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(7, 8, 3, 4));
    // A wink only replaces the right eye with a line; the left one is drawn open for every face.
    if (face.wink) {
        painter.setPen(QPen(QColor(0x3a, 0x2a, 0x1a), 1.5));
        painter.drawLine(QPointF(14, 10), QPointF(17, 10));
    } else {
        painter.drawEllipse(QRectF(14, 8, 3, 4));
    }
    painter.setPen(QPen(QColor(0x3a, 0x2a, 0x1a), 1.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF mouth(7, 12, 10, 7);
    switch (face.mouth) {
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: 200 to 340
    // degrees is the lower part of the ellipse, which curves like a smile.
    case Mouth::Smile: painter.drawArc(mouth, 200 * 16, 140 * 16); break;
    case Mouth::Grin:
        painter.setBrush(QColor(0x8a, 0x2a, 0x2a));
        painter.drawChord(mouth, 180 * 16, 180 * 16);
        break;
    case Mouth::Flat: painter.drawLine(QPointF(8, 16.5), QPointF(16, 16.5)); break;
    case Mouth::Open:
        painter.setBrush(QColor(0x8a, 0x2a, 0x2a));
        painter.drawEllipse(QRectF(10, 14, 4, 5));
        break;
    // The upper part of the ellipse, from 20 to 160 degrees. Its box lies 3 pixels lower, so that
    // the arc still sits where a mouth belongs.
    case Mouth::Frown: painter.drawArc(QRectF(7, 15, 10, 7), 20 * 16, 140 * 16); break;
    }
    return image;
}

} // namespace

EmojiInfo::EmojiInfo()
{
    for (const Face &face : kFaces)
        m_codes.append(QString::fromUtf8(face.code));
}

EmojiInfo *EmojiInfo::Instance()
{
    static EmojiInfo instance;
    return &instance;
}

QString EmojiInfo::resourceName(int index)
{
    return QString::fromLatin1(kResourcePrefix) + QString::number(index);
}

QImage EmojiInfo::picture(int index) const
{
    if (index < 0 || index >= m_codes.size())
        return QImage();
    return drawFace(kFaces[index]);
}

void EmojiInfo::insertEmoji(QTextEdit *input, int index) const
{
    if (!input || index < 0 || index >= m_codes.size())
        return;
    const QString name = resourceName(index);
    // The text holds only the picture's name, so the picture itself has to be registered with this
    // very document.
    input->document()->addResource(QTextDocument::ImageResource, QUrl(name), picture(index));
    QTextCharFormat typing = input->currentCharFormat();
    // Right behind another face the current format is that picture's own; giving it back below
    // would make the next typed text carry it.
    if (typing.isImageFormat())
        typing = QTextCharFormat();
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(kPictureSize);
    format.setHeight(kPictureSize);
    QTextCursor cursor = input->textCursor();
    cursor.insertImage(format);
    input->setTextCursor(cursor);
    // What is typed next is text again, not part of the picture's format.
    input->setCurrentCharFormat(typing);
    input->setFocus();
}

int EmojiInfo::indexOfResource(const QString &name) const
{
    if (!name.startsWith(QLatin1String(kResourcePrefix)))
        return -1;
    bool ok = false;
    // "emoji:3" gives 3, while "emoji:x" is no number and "emoji:99" lies beyond the table, so
    // both give -1.
    const int index = name.mid(int(qstrlen(kResourcePrefix))).toInt(&ok);
    return ok && index >= 0 && index < m_codes.size() ? index : -1;
}

QString EmojiInfo::getPlainText(QTextEdit *input) const
{
    if (!input)
        return QString();
    QString text;
    for (QTextBlock block = input->document()->begin(); block.isValid(); block = block.next()) {
        // The break goes before each block but the first, so the text does not end with an extra
        // one.
        if (block != input->document()->begin())
            text += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Only the object characters are pictures: text typed next to one
            // may carry its format too.
            const int index = format.isImageFormat() ? indexOfResource(format.toImageFormat().name()) : -1;
            for (const QChar c : fragment.text()) {
                // Equal faces side by side can share one fragment, so each object character adds
                // its own code. A picture with an unknown name has index -1 and is left out.
                if (c != kObjectReplacement)
                    text += c;
                else if (index >= 0)
                    text += m_codes.at(index);
            }
        }
    }
    return text;
}

/*
 * Holds a fixed table of chat colours and the one in use, shared through a single instance. The
 * choice lasts as long as the process and starts with the first entry, white.
 */
#include "colorfontinfo.h"

#include <QJsonDocument>
#include <QJsonObject>

ColorFontInfo::ColorFontInfo()
    : m_fonts{
          {0, QStringLiteral("默认"), QColor(0xFF, 0xFF, 0xFF)},
          {1, QStringLiteral("活力橙"), QColor(0xFF, 0x99, 0x33)},
          {2, QStringLiteral("天空蓝"), QColor(0x33, 0xBB, 0xFF)},
          {3, QStringLiteral("薄荷绿"), QColor(0x44, 0xDD, 0x88)},
          {4, QStringLiteral("樱花粉"), QColor(0xFF, 0x77, 0xAA)},
          {5, QStringLiteral("柠檬黄"), QColor(0xFF, 0xE0, 0x33)},
      }
    , m_current(m_fonts.first())
{
}

ColorFontInfo *ColorFontInfo::Instance()
{
    static ColorFontInfo instance;
    return &instance;
}

// An unknown id matches nothing and keeps the current colour.
void ColorFontInfo::setCurrentFont(int id)
{
    for (const ColorFont &font : qAsConst(m_fonts)) {
        if (font.id == id)
            m_current = font;
    }
}

QString ColorFontInfo::getCurrentFont() const
{
    // For id 1 the text is {"color":"#FF9933","id":1,"name":"活力橙"}; toUpper is needed because
    // name() gives lower-case digits.
    const QJsonObject font{{QStringLiteral("id"), m_current.id},
                           {QStringLiteral("name"), m_current.name},
                           {QStringLiteral("color"), m_current.color.name(QColor::HexRgb).toUpper()}};
    return QString::fromUtf8(QJsonDocument(font).toJson(QJsonDocument::Compact));
}

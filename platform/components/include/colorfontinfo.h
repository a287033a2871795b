#pragma once

#include "components_export.h"

#include <QColor>
#include <QList>
#include <QString>

// The chat's colour fonts: the colour the student's barrage messages fly in.
// One is current for the run; getCurrentFont gives it as the chat page reads
// it, a JSON text {"id", "name", "color"}.
class COMPONENTS_EXPORT ColorFontInfo
{
public:
    struct ColorFont
    {
        int id;
        QString name;
        QColor color;
    };

    static ColorFontInfo *Instance();

    QList<ColorFont> fonts() const { return m_fonts; }
    // An unknown id keeps the current font.
    void setCurrentFont(int id);
    int currentFontId() const { return m_current.id; }
    QColor currentColor() const { return m_current.color; }
    QString getCurrentFont() const;

private:
    ColorFontInfo();

    QList<ColorFont> m_fonts;
    ColorFont m_current;
};

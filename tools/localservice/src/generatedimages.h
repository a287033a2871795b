#pragma once
// Pictures the demo needs and does not ship: theme covers and thumbnails,
// student portraits, drawn once and kept in memory. Any thread.

#include <QByteArray>
#include <QString>

namespace localservice {

class DemoData;

class GeneratedImages
{
public:
    // PNG of a theme's cover in its colour (grey for an unknown theme); for
    // "<skin code>_thumb" of a known theme, its thumbnail.
    static QByteArray theme(const DemoData &data, const QString &name);
    // PNG of a theme's thumbnail: a small classroom in its colours.
    static QByteArray thumbnail(const DemoData &data, const QString &skinCode);
    // PNG of a round portrait whose colour follows the name.
    static QByteArray portrait(const QString &name);
};

} // namespace localservice

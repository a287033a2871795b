#pragma once
// Pictures the demo needs and does not ship: theme covers and student
// portraits, drawn once and kept in memory. Any thread.

#include <QByteArray>
#include <QString>

namespace localservice {

class DemoData;

class GeneratedImages
{
public:
    // PNG of a theme's cover in its colour (grey for an unknown theme).
    static QByteArray theme(const DemoData &data, const QString &skinCode);
    // PNG of a round portrait whose colour follows the name.
    static QByteArray portrait(const QString &name);
};

} // namespace localservice

/*
 * Adds up the vertical scroll steps and signals which settings section has been reached, so that
 * the section buttons can follow.
 */
#include "scrollarea.h"

#include "classkitlogging.h"

ScrollArea::ScrollArea(QWidget *parent) : QScrollArea(parent)
{
}

ScrollArea::~ScrollArea() = default;

// Totals fall as the content moves up. The lowest limit is tested first: -300 misses -430, passes
// -260 and gives 设备检测.
QString ScrollArea::sectionAt(int scrollTotal)
{
    if (scrollTotal < -430)
        return QStringLiteral("版本更新");
    if (scrollTotal < -260)
        return QStringLiteral("设备检测");
    if (scrollTotal < -10)
        return QStringLiteral("系统设置");
    return QString();
}

void ScrollArea::scrollContentsBy(int dx, int dy)
{
    qCDebug(lcClasskit) << "dy:" << dy;
    m_scrollTotal += dy;
    const QString section = sectionAt(m_scrollTotal);
    // Near the top nothing is named: the section button checked last stays.
    if (!section.isEmpty())
        emit updateButtonState(section);
    QScrollArea::scrollContentsBy(dx, dy);
}

/*
 * Makes one parentless drop per timer event through the stored factory and sets it falling
 * straight down; the drop then deletes itself.
 */
#include "raindropmanager.h"

#include "classroomscreen.h"
#include "raindroplabel.h"

#include <QPoint>

RaindropManager::RaindropManager(QObject *parent)
    : RaindropManager(parent, [] { return new RaindropLabel(); })
{
}

RaindropManager::RaindropManager(QObject *parent, std::function<RaindropLabel *()> makeDrop)
    : QObject(parent), m_makeDrop(std::move(makeDrop))
{
}

RaindropManager::~RaindropManager() = default;

// The first drop comes one interval later, not at once.
void RaindropManager::start()
{
    startTimer(kSpawnMs, Qt::CoarseTimer);
}

void RaindropManager::timerEvent(QTimerEvent *)
{
    RaindropLabel *drop = m_makeDrop();
    QPoint from(kX, 0);
    QPoint to(kX, ClassroomScreen::geometry().height());
    drop->start(from, to, kFallMs);
}

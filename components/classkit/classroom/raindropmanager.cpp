#include "raindropmanager.h"

#include "classroomscreen.h"
#include "raindroplabel.h"

#include <QPoint>

RaindropManager::RaindropManager(QObject *parent) : QObject(parent) {}

RaindropManager::~RaindropManager() = default;

void RaindropManager::start()
{
    startTimer(kSpawnMs, Qt::CoarseTimer);
}

void RaindropManager::timerEvent(QTimerEvent *)
{
    auto *drop = new RaindropLabel();
    QPoint from(kX, 0);
    QPoint to(kX, ClassroomScreen::geometry().height());
    drop->start(from, to, kFallMs);
}

// Linked only into the client's test variant (Tamsodesk_testvariant): what a
// test reads of the client beyond its widgets, through the test hook's op
// "probe". A test that checks something does not happen waits on these first:
//   dataPointsUnderWay  the data points whose thread is still posting; at 0
//                       the service has heard every one started so far
//   player              the video player: {"open", "state" (the engine's
//                       state number: 3 playing, 4 paused), "timeMs"}

#include "clienttesthook.h"
#include "datapointreport.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QJsonValue playerNow()
{
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    if (!player || !player->IsOpen())
        return QJsonObject{{QStringLiteral("open"), false}};
    return QJsonObject{{QStringLiteral("open"), true},
                       {QStringLiteral("state"), player->GetPlayState()},
                       {QStringLiteral("timeMs"), double(player->GetPlayTime())}};
}

void installClientProbes()
{
    ClientTestHook::addProbe(QStringLiteral("dataPointsUnderWay"), [] { return QJsonValue(DataPointReport::underWay()); });
    ClientTestHook::addProbe(QStringLiteral("player"), playerNow);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installClientProbes)

// The three-split window's games as the driver addresses them; its link-mic
// side is the kit's (ThreeSplitLiveClassroom).
#include "threesplitscreenwidget.h"

#include "appproperties.h"

bool ThreeSplitScreenWidget::isGaming() const
{
    return AppProperties::isInteractiveGaming.get();
}

QWidget *ThreeSplitScreenWidget::gameCellOf(const QString &uid) const
{
    return getCurrentInteractiveGameVideoWidget(uid);
}

void ThreeSplitScreenWidget::removeGameCell(const QString &uid)
{
    traceOperation("removeInteractiveGameVideoWidget");
    removeInteractiveGameVideoWidget(uid);
}

void ThreeSplitScreenWidget::endGames()
{
    traceOperation("hideInteractiveGame");
    hideInteractiveGame();
    traceOperation("closeAllVideoWnd");
    closeAllVideoWnd();
}

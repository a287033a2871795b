/*
 * Makes the bars, monitor, link cells and name labels of three-split live windows, and finds the
 * native window behind a user's cell. Each maker hands the window to a new widget and returns it
 * as the global class.
 */
#include "framethreesplitparts.h"

#include "atrion/systemmonitoringwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "atrion/usernamewidget.h"
#include "atrion/videolinkwheatwidget.h"
#include "linkcellpool.h"

namespace atrion {

namespace FrameThreeSplit {

::ThreeSplitScreenTitleWidget *makeTitleBar(QWidget *window)
{
    return new ThreeSplitScreenTitleWidget(window);
}

::ThreeSplitScreenToolBarWidget *makeToolBar(QWidget *window)
{
    return new ThreeSplitScreenToolBarWidget(window);
}

::SystemMonitoringWidget *makeSystemMonitor(QWidget *window)
{
    return new SystemMonitoringWidget(window);
}

::VideoLinkWheatWidget *makeLinkCell(QWidget *window)
{
    return new VideoLinkWheatWidget(window);
}

::UsernameWidget *makeLabel(QWidget *window)
{
    return new UsernameWidget(window);
}

HWND cellWindow(const LinkCellPool &pool, const QString &unifiedId)
{
    ::VideoLinkWheatWidget *cell = pool.cell(unifiedId);
    // The free cells' name stands for no user, so it is refused just like an id without a cell.
    if (!cell || unifiedId == QLatin1String(LinkCellPool::kFreeName))
        return nullptr;
    return reinterpret_cast<HWND>(cell->winId());
}

} // namespace FrameThreeSplit

} // namespace atrion

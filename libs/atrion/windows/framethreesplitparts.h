#pragma once

#include "rtcmanager.h"
#include "threesplitclassroom.h"

#include <QString>

class LinkCellPool;
class UsernameWidget;

namespace atrion {

// What the frame's two three-split live windows (the controller's and the
// alternative one a host may make) take alike from the frame: its bars,
// system monitor, cells and name labels (the pop-ups are FramePopups', the
// link-mic state FrameLinkMic's). GUI thread only.
namespace FrameThreeSplit {

::ThreeSplitScreenTitleWidget *makeTitleBar(QWidget *window);
::ThreeSplitScreenToolBarWidget *makeToolBar(QWidget *window);
::SystemMonitoringWidget *makeSystemMonitor(QWidget *window);
::VideoLinkWheatWidget *makeLinkCell(QWidget *window);
::UsernameWidget *makeLabel(QWidget *window);
// The native window of the user's cell; null for none and for the free cells' name.
HWND cellWindow(const LinkCellPool &pool, const QString &unifiedId);

} // namespace FrameThreeSplit

} // namespace atrion

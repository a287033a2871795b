#pragma once

#include "rtcmanager.h"
#include "threesplitclassroom.h"

#include <QString>

class LinkCellPool;
class UsernameWidget;

namespace atrion {

// What the frame's two three-split live windows (the controller's and the
// alternative one a host may make) take alike from the frame: its bars,
// system monitor, cells, name labels and pop-ups, its link-mic state and its
// way of winding a link down before the room is left. GUI thread only.
namespace FrameThreeSplit {

::ThreeSplitScreenTitleWidget *makeTitleBar(QWidget *window);
::ThreeSplitScreenToolBarWidget *makeToolBar(QWidget *window);
::SystemMonitoringWidget *makeSystemMonitor(QWidget *window);
::VideoLinkWheatWidget *makeLinkCell(QWidget *window);
::UsernameWidget *makeLabel(QWidget *window);
// The frame's pop-ups, the state "handsUp" and "communication" following its
// link-mic pop-ups; placed by the class's layout unless the window says otherwise.
ThreeSplitClassroom::PopupParts popups();

// The link-mic state a close asks the student about: the frame's flags, or
// the class's status where they missed a turn.
VideoInteractiveStatus closingStatus();
// Before the room is left: the hand withdrawn or the link hung up with the
// frame's commands, the state cleared.
void windDownLinkMic();

// The native window of the user's cell; null for none and for the free cells' name.
HWND cellWindow(const LinkCellPool &pool, const QString &unifiedId);

} // namespace FrameThreeSplit

} // namespace atrion

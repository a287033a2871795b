#pragma once

#include "atrion_export.h"

// The shared class's header of the same name, by the include path: a quoted
// name would find this file itself.
#include <threesplitscreentoolbarwidget.h>

namespace atrion {

// The live toolbar of the frame's three-split windows: the kit's, except that
// a click on the volume button opens the volume pop-up 35 px above it and
// nothing mutes; the room volume is kept under "volumValue" (0 where none was
// kept), which reInit applies to the class's vendor. Refresh reloads the chat
// page through the controller, as the window's intent. GUI thread only.
class ATRION_EXPORT ThreeSplitScreenToolBarWidget : public ::ThreeSplitScreenToolBarWidget
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenToolBarWidget(QWidget *parent = nullptr);
    ~ThreeSplitScreenToolBarWidget() override;

    // The stored room volume to the class's vendor; the pop-up keeps its value.
    void reInit();
};

} // namespace atrion

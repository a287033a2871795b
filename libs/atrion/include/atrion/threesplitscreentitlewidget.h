#pragma once

#include "atrion_export.h"

// The shared class's header of the same name, by the include path: a quoted
// name would find this file itself.
#include <threesplitscreentitlewidget.h>

namespace atrion {

// The title bar of the frame's windows: the kit's, except that building one
// clears the frame's link-mic state ("handsUp" and "communication" false) and
// the skin dialog opens over the controller's three-split live window,
// whichever window the bar belongs to. Its settings go to the controller as
// the window's intents. GUI thread only.
class ATRION_EXPORT ThreeSplitScreenTitleWidget : public ::ThreeSplitScreenTitleWidget
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenTitleWidget(QWidget *parent = nullptr);
    ~ThreeSplitScreenTitleWidget() override;

protected:
    QWidget *themeDialogParent() const override;
};

} // namespace atrion

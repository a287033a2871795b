#pragma once

#include "atrion_export.h"

#include "wholebodylivebarbase.h"

// The live bar of the frame's whole-body classroom: the kit's whole-body live
// bar without the barrage's settings button and without a mute: a click on the
// volume button opens its pop-up 35 px above it, the pointer over it does
// nothing, and the room volume is read from "volumValue" as it is built (0
// where none was kept) and kept there by the steps and the slider. The
// full-screen button asks the window for the bars-hidden mode. GUI thread only.
class ATRION_EXPORT WholeBodyVideoToolbarWidget : public WholeBodyLiveBarBase
{
    Q_OBJECT
public:
    explicit WholeBodyVideoToolbarWidget(QWidget *parent = nullptr);
    ~WholeBodyVideoToolbarWidget() override;
};

#pragma once

#include "stagecast_export.h"

#include "wholebodylivebarbase.h"

// The strip along the bottom of the client's whole-body classroom: the kit's
// whole-body live bar with the barrage's settings button, the volume button
// muting and unmuting (its pop-up opens as the pointer reaches it) and no
// full-screen button. GUI thread only.
class STAGECAST_EXPORT WholeBodyToolbarWidget : public WholeBodyLiveBarBase
{
    Q_OBJECT
public:
    explicit WholeBodyToolbarWidget(QWidget *parent = nullptr);
    ~WholeBodyToolbarWidget() override;
};

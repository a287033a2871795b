#pragma once

#include "wholebodyplaybackbarbase.h"

class WholeBodyScreenPlaybackWidget;

// The whole-body recorded lesson's toolbar: the kit's, with the mark list and
// the barrage switch; the bars-hidden button hidden, no tooltips, a pause
// that leaves reporting running, a release after the end that opens nothing.
class WholeBodyScreenPlaybackToolbarWidget : public WholeBodyPlaybackBarBase
{
    Q_OBJECT
public:
    explicit WholeBodyScreenPlaybackToolbarWidget(WholeBodyScreenPlaybackWidget *window);
    ~WholeBodyScreenPlaybackToolbarWidget() override;

private:
    static Options clientOptions();
};

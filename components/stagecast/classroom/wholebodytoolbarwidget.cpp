/*
 * Sets up WholeBodyLiveBarBase for the client: barrage settings shown, full-screen button left
 * out, and a mute button whose volume pop-up opens on enter.
 */
#include "wholebodytoolbarwidget.h"

namespace {

WholeBodyLiveBarBase::Options clientOptions()
{
    WholeBodyLiveBarBase::Options options;
    options.barrageSettingsButton = true;
    options.fullScreenButton = false;
    options.volumeButton = WholeBodyLiveBarBase::VolumeMode::MuteWithPopUpOnEnter;
    return options;
}

} // namespace

WholeBodyToolbarWidget::WholeBodyToolbarWidget(QWidget *parent) : WholeBodyLiveBarBase(parent, clientOptions()) {}

WholeBodyToolbarWidget::~WholeBodyToolbarWidget() = default;

/*
 * Configures the shared whole-body live bar with the frame's options and gives it its name. The
 * options come from a free function because they are needed before the base class is constructed.
 */
#include "wholebodyvideotoolbarwidget.h"

namespace {

WholeBodyLiveBarBase::Options frameOptions()
{
    WholeBodyLiveBarBase::Options options;
    options.barrageSettingsButton = false;
    options.fullScreenButton = true;
    options.volumeButton = WholeBodyLiveBarBase::VolumeMode::PopUpOnClick;
    options.popUpGap = 35;
    return options;
}

} // namespace

WholeBodyVideoToolbarWidget::WholeBodyVideoToolbarWidget(QWidget *parent)
    : WholeBodyLiveBarBase(parent, frameOptions())
{
    setObjectName(QStringLiteral("WholeBodyVideoToolbarWidget"));
    // Copies the object name, so the name has to be set first or the title would be empty.
    setWindowTitle(objectName());
}

WholeBodyVideoToolbarWidget::~WholeBodyVideoToolbarWidget() = default;

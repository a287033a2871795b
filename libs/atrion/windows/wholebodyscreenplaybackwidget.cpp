#include "atrion/wholebodyscreenplaybackwidget.h"

#include "atrion/threesplitscreentitlewidget.h"
#include "classprogram.h"
#include "atrion/wholebodyscreenplaybacktoolbarwidget.h"

namespace atrion {

WholeBodyPlaybackBase::Options WholeBodyScreenPlaybackWidget::frameOptions()
{
    Options options;
    options.marks.markList = false;
    options.marks.markListUnused = false;
    options.program = &ClassProgram::frame();
    options.pendingSeek = false;
    options.playerStatus = false;
    options.barsFollowPointer = false;
    options.barrageArea = [](const QSize &window) { return QRect(0, kBarrageTop, window.width(), kBarrageHeight); };
    options.barrageSettings = false;
    options.barsHiddenExitButton = true;
    return options;
}

WholeBodyScreenPlaybackWidget::WholeBodyScreenPlaybackWidget(QWidget *parent)
    : WholeBodyPlaybackBase(parent, frameOptions())
{
    auto *titleBar = new ThreeSplitScreenTitleWidget(this);
    auto *toolBar = new ::WholeBodyScreenPlaybackToolbarWidget(this);
    buildWindow(titleBar, toolBar);
}

WholeBodyScreenPlaybackWidget::~WholeBodyScreenPlaybackWidget() = default;

} // namespace atrion

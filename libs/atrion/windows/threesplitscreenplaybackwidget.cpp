#include "atrion/threesplitscreenplaybackwidget.h"

#include "atrion/threesplitscreentitlewidget.h"
#include "atrionlogging.h"
#include "classprogram.h"
#include "controller.h"
#include "framepopups.h"
#include "playbacksei.h"
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"

namespace atrion {

namespace {

// The controller, when it is the window's host; a window without one starts no question.
Controller *hostController(PlaybackHost *host)
{
    return dynamic_cast<Controller *>(host);
}

} // namespace

PlaybackWindowBase::Options ThreeSplitScreenPlaybackWidget::frameOptions()
{
    Options options;
    options.studyType = StudyThreeSplitPlayback;
    options.program = &ClassProgram::frame();
    options.marks.markList = false;
    options.pendingSeek = false;
    options.playerStatus = false;
    options.redEnvelopes = false;
    options.cardMarks = false;
    options.closeRangeBeforeHide = true;
    options.popups = FramePopups::parts();
    return options;
}

ThreeSplitScreenPlaybackWidget::ThreeSplitScreenPlaybackWidget(QWidget *parent, const QString &chatUrl)
    : PlaybackWindowBase(parent, frameOptions())
{
    auto *titleBar = new ThreeSplitScreenTitleWidget(this);
    m_playbackToolBar = new ::ThreeSplitScreenPlaybackToolBarWidget(this);
    buildWindow(titleBar, m_playbackToolBar, chatUrl);
}

ThreeSplitScreenPlaybackWidget::~ThreeSplitScreenPlaybackWidget() = default;

void ThreeSplitScreenPlaybackWidget::onVlcSeiData(const QString &text)
{
    qCDebug(lcAtrion).noquote() << "回放答题消息:" << PlaybackSei::logged(text);
    const PlaybackSei message = PlaybackSei::read(text, PlaybackSei::Data::Optional);
    Controller *controller = hostController(playbackHost());
    switch (message.kind) {
    case PlaybackSei::ProblemStart:
        hideClassroomTest();
        if (controller)
            controller->startAnswerProblem(message.payload);
        break;
    case PlaybackSei::ProblemEnd:
        if (controller)
            controller->endAnswerProblem();
        break;
    case PlaybackSei::TestStart:
        showClassroomTest(message.payload);
        break;
    case PlaybackSei::TestEnd:
        hideClassroomTest();
        break;
    default:
        // Red envelopes are not replayed in the frame.
        break;
    }
}

} // namespace atrion

#include "vlceventmanager.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "atrionlogging.h"
#include "classmanager.h"
#include "controller.h"

namespace {

// The study type the controller's class state holds now; none without one.
int studyTypeNow(const Controller *controller)
{
    const ClassManager *state = controller ? controller->getClassManager() : nullptr;
    return state ? int(state->getStudyType()) : -1;
}

atrion::ThreeSplitScreenPlaybackWidget *threeSplitWindow(const Controller *controller)
{
    return studyTypeNow(controller) == StudyThreeSplitPlayback ? controller->getThreeSplitScreenPlaybackWidget()
                                                               : nullptr;
}

atrion::WholeBodyScreenPlaybackWidget *wholeBodyWindow(const Controller *controller)
{
    return studyTypeNow(controller) == StudyWholeBodyPlayback ? controller->getWholeBodyScreenPlaybackWidget()
                                                              : nullptr;
}

// The playback window of the study type, when the controller holds it.
template <class Call>
void toPlayingWindow(const Controller *controller, Call call)
{
    if (atrion::ThreeSplitScreenPlaybackWidget *window = threeSplitWindow(controller))
        call(window);
    else if (atrion::WholeBodyScreenPlaybackWidget *window = wholeBodyWindow(controller))
        call(window);
}

} // namespace

VlcEventManager::VlcEventManager(QObject *parent) : QObject(parent) {}

VlcEventManager::~VlcEventManager() = default;

Controller *VlcEventManager::controller() const
{
    return qobject_cast<Controller *>(parent());
}

void VlcEventManager::onLoadingVideoFinish(qint64 total)
{
    qCDebug(lcAtrion) << "void VlcEventManager::onLoadingVideoFinish(qint64 total):" << total;
    toPlayingWindow(controller(), [total](auto *window) { window->onLoadingVideoFinish(total); });
}

void VlcEventManager::onCurrentTime(qint64 ms)
{
    toPlayingWindow(controller(), [ms](auto *window) { window->onCurrentTime(ms); });
}

void VlcEventManager::onPositionChanged(float position)
{
    toPlayingWindow(controller(), [position](auto *window) { window->onPositionChanged(position); });
}

void VlcEventManager::onVlcSeiData(const QString &text)
{
    // A whole-body lesson replays nothing of its stream.
    if (atrion::ThreeSplitScreenPlaybackWidget *window = threeSplitWindow(controller()))
        window->onVlcSeiData(text);
}

/*
 * Passes the player's events to the playback window that matches the current study type. Each slot
 * wraps its value in a lambda, and toPlayingWindow() looks up the window and runs the lambda on
 * it. Nothing is queued or stored: an event with no controller, no window or another study type is
 * dropped.
 */
#include "vlceventmanager.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "classmanager.h"
#include "controller.h"

namespace {

// The playback window of the class's study type, when it exists.
template <class Call>
void toPlayingWindow(Controller *controller, Call call)
{
    if (!controller)
        return;
    // Read again for every event, so events follow the current class even if the other playback
    // window still exists.
    switch (int(ClassManager::getInstance()->getStudyType())) {
    case StudyThreeSplitPlayback:
        if (atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget())
            call(window);
        break;
    case StudyWholeBodyPlayback:
        if (atrion::WholeBodyScreenPlaybackWidget *window = controller->getWholeBodyScreenPlaybackWidget())
            call(window);
        break;
    default:
        break;
    }
}

} // namespace

VlcEventManager::VlcEventManager(QObject *parent) : QObject(parent) {}

VlcEventManager::~VlcEventManager() = default;

Controller *VlcEventManager::controller() const
{
    // Null when there is no parent or the parent is not a Controller; toPlayingWindow() checks for
    // that.
    return qobject_cast<Controller *>(parent());
}

void VlcEventManager::onLoadingVideoFinish(qint64 lengthMs)
{
    // The auto parameter lets one lambda serve both window classes, so each of them must offer a
    // method with this name and argument.
    toPlayingWindow(controller(), [lengthMs](auto *window) { window->onLoadingVideoFinish(lengthMs); });
}

void VlcEventManager::onCurrentTime(qint64 timeMs)
{
    toPlayingWindow(controller(), [timeMs](auto *window) { window->onCurrentTime(timeMs); });
}

void VlcEventManager::onPositionChanged(float position)
{
    toPlayingWindow(controller(), [position](auto *window) { window->onPositionChanged(position); });
}

void VlcEventManager::onVlcSeiData(const QString &text)
{
    // Capturing by reference works because the lambda runs before this method returns.
    toPlayingWindow(controller(), [&text](auto *window) { window->onVlcSeiData(text); });
}

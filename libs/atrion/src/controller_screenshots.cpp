// The controller's screenshots: the classroom windows' through the kit's
// ClassReplies (the binding once the service kept it), the recorded lessons'
// through the kit's PlaybackScreenshots (the player's time taken with the
// picture, the mark on the window's slider once bound). Only a window of the
// four types that exists is ever grabbed, never the whole screen; an upload's
// answer counts only for an upload the controller started.
#include "controller.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "appproperties.h"
#include "atrionlogging.h"
#include "classreplies.h"
#include "classroomscreen.h"
#include "playbackscreenshots.h"

namespace {

// The marks a screenshot leaves on a playback window's slider.
constexpr int kScreenShotMark = 1;

} // namespace

QWidget *Controller::screenShotWindow(int type) const
{
    switch (type) {
    case 2:
        return m_threeSplitScreenWidget;
    case 3:
        return m_threeSplitScreenPlaybackWidget ? m_threeSplitScreenPlaybackWidget->getWidgetVideo() : nullptr;
    case 4:
        return m_wholeBodyScreenWidget;
    case 5:
        return m_wholeBodyScreenPlaybackWidget;
    default:
        return nullptr;
    }
}

void Controller::onScreenShot(int type, QString &text)
{
    if (!ready("onScreenShot"))
        return;
    m_screenShotType = type;
    QWidget *window = screenShotWindow(type);
    if (!window) {
        qCWarning(lcAtrion) << "截图: no window of type" << type << "to take; nothing taken or uploaded";
        return;
    }
    if (PlaybackScreenshots::isPlaybackPlayer(type))
        m_playbackShots->capture(type, window);
    else
        m_replies->onScreenShot(type, text);
}

void Controller::screenCB(int result, char *path)
{
    screenShotSaved(result, path);
}

void Controller::screenShotSaved(int result, const char *path)
{
    if (!ready("screenCB"))
        return;
    // A failed picture is told whatever its type.
    if (result != 0 || !PlaybackScreenshots::isPlaybackPlayer(m_screenShotType)) {
        m_replies->screenCB(result, path);
        return;
    }
    if (path && *path)
        m_playbackShots->upload(m_screenShotType, QString::fromLocal8Bit(path));
}

void Controller::onUploadFile(const QByteArray *reply, int type)
{
    if (!ready("onUploadFile"))
        return;
    if (!PlaybackScreenshots::isPlaybackPlayer(type)) {
        m_replies->onUploadFile(reply, type);
        return;
    }
    PlaybackScreenshots::Lesson lesson;
    lesson.productId = AppProperties::productId.get().toLongLong();
    lesson.subjectId = AppProperties::subjectId.get().toInt();
    lesson.lessonId = AppProperties::lessonId.get().toLongLong();
    const int screenWidth = ClassroomScreen::geometry().width();
    m_playbackShots->uploaded(reply, type, lesson, screenWidth, [this, type](const QString &label, int x) {
        if (type == PlaybackScreenshots::kThreeSplitPlayer && m_threeSplitScreenPlaybackWidget)
            m_threeSplitScreenPlaybackWidget->addMark(label, x, kScreenShotMark);
        else if (type == PlaybackScreenshots::kWholeBodyPlayer && m_wholeBodyScreenPlaybackWidget)
            m_wholeBodyScreenPlaybackWidget->addMark(label, x, kScreenShotMark);
    });
}

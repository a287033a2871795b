// The window's lesson: its text read, its video asked of the play check and
// opened from the stored progress, the restart after the end, the
// screenshots bound to it and its data points.
#include "rewindo.h"

#include "appproperties.h"
#include "customslider.h"
#include "jsonhandler.h"
#include "pacelog.h"
#include "playbackvideo.h"
#include "playercontrolui.h"
#include "rewindologging.h"
#include "secondscreenlesson.h"
#include "secondscreenshot.h"
#include "vlcplayer.h"

#include <QDir>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

bool Rewindo::initConfig(const QString &lessonInfo, const QString &video, bool local)
{
    if (m_player->IsOpen())
        return false;
    m_controlUi->resetControls();

    QJsonObject lesson;
    QString error;
    if (!SecondScreenLesson::readRecorded(lessonInfo, local, &lesson, &error)) {
        qCWarning(lcRewindo) << "[Rewindo::initConfig] lessonInfo error:" << error;
        return false;
    }
    m_lessonInfo = lesson;
    m_local = local;
    m_videoPath = local ? QDir::toNativeSeparators(video) : video;
    m_courseName->setText(SecondScreenLesson::textOf(lesson, "lessonName"));

    m_playerControl->newLesson();
    // Nobody here replays a recording's SEI messages: the video is read once, by the player.
    m_player->setReadsSeiNextOpening(false);
    // The one check of what may play: an http(s) address, or a file inside the download folder.
    if (!PlaybackVideo::open(m_player, m_videoPath, m_renderWidget)) {
        qCWarning(lcRewindo) << "[Rewindo::initConfig] the video cannot play";
        m_player->Stop();
        return false;
    }
    const qint64 startMs = SecondScreenLesson::startMsOf(lesson);
    m_playerControl->setStartTime(startMs / 1000);
    // The player takes the place once the video has a length; a video from
    // its start needs no seek (one would only hold its first picture back).
    m_playerControl->setStartPosition(startMs);
    if (startMs > 0)
        m_player->SetPlayTime(startMs);
    m_controlUi->startOrPauseBtn->setChecked(true);

    m_pacelog->setConfigure(m_lessonInfo);
    m_reportTimer->start();
    m_joined = true;
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
    return true;
}

void Rewindo::onRestart()
{
    m_lessonInfo.insert(QStringLiteral("progress"), 0);
    initConfig(JsonHandler::Instance()->objectToString(m_lessonInfo), m_videoPath, m_local);
    m_controlUi->startOrPauseBtn->show();
    m_controlUi->restartPlayBtn->hide();
}

void Rewindo::onUploadFile(const QByteArray *reply, int type)
{
    Q_UNUSED(reply)
    Q_UNUSED(type)
    // This window's screenshots answer through its own button: whatever the
    // base library announces belongs to another window, and binding it here
    // would bind it twice, or to the wrong lesson.
    qCDebug(lcRewindo) << "an upload of another window: not bound here";
}

void Rewindo::grabScreenCB(int code, const QJsonObject &shot)
{
    const SecondScreenShot::Lesson lesson{QString::number(SecondScreenLesson::wholeOf(m_lessonInfo, "productId")),
                                          AppProperties::subjectId.get(),
                                          QString::number(SecondScreenLesson::wholeOf(m_lessonInfo, "lessonId"))};
    SecondScreenShot::bindAnswer(code, shot, lesson, m_player->GetPlayTime(),
                                 m_playMarked ? m_controlUi->videoSlider : nullptr, m_player->GetTime());
}

void Rewindo::startDataPointRepointThread(DataPointReport::ReportType type)
{
    DataPointReport::startReport(this, type, SecondScreenLesson::dataPointIds(m_lessonInfo));
}

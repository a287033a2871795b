// The playback window's lesson: its text read, its video asked of the play
// check and opened, and the screenshots bound to it.
#include "dualpaneplaybackplayer.h"

#include "appdatamanager.h"
#include "broadviewlogging.h"
#include "customslider.h"
#include "pacelogreport.h"
#include "playbackvideo.h"
#include "playercontrolui.h"
#include "screenshotbtn.h"
#include "secondscreenframe.h"
#include "secondscreenlesson.h"
#include "secondscreenshot.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTimer>


bool DualpanePlayBackPlayer::initConfig(const QString &lessonInfo, const QString &video, bool isLocal)
{
    VLCPlayer *vlc = player();
    if (vlc && vlc->IsOpen())
        return false;
    m_controlUi->resetControls();

    QJsonObject lesson;
    QString error;
    if (!SecondScreenLesson::readRecorded(lessonInfo, isLocal, &lesson, &error)) {
        qCWarning(lcBroadview) << "[DualpanePlayBackPlayer::initConfig] lessonInfo error:" << error;
        return false;
    }
    m_lessonInfo = lesson;
    m_isLocal = isLocal;
    m_videoSource = isLocal ? QDir::toNativeSeparators(video) : video;
    m_courseName->setText(SecondScreenLesson::textOf(lesson, "lessonName"));

    m_playerControl->newLesson();
    // The one check of what may play: an http(s) address, or a file inside the download folder.
    if (!PlaybackVideo::open(m_videoSource, m_renderWidget)) {
        videoCannotPlay();
        return false;
    }
    m_startMs = SecondScreenLesson::startMsOf(lesson);
    player()->SetPlayTime(m_startMs);
    // The player takes the place once the video has a length.
    m_playerControl->setStartPosition(m_startMs);
    m_controlUi->startOrPauseBtn->setChecked(true);
    beginReport();
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
    return true;
}

void DualpanePlayBackPlayer::videoCannotPlay()
{
    qCCritical(lcBroadview) << "初始化回放视频出错";
    if (VLCPlayer *vlc = player())
        vlc->Stop();
    m_controlUi->startOrPauseBtn->setChecked(false);
    SecondScreenFrame::tellCannotPlay(this, QString::fromUtf8(kCannotPlayText));
}

void DualpanePlayBackPlayer::onVideoError()
{
    if (m_playerControl->videoOpened())
        return;
    // Nothing was watched: reporting ends without a range.
    PacelogReport *reporter = PacelogReport::getInstance();
    if (reporter->isReporting())
        reporter->endReport();
    if (VLCPlayer *vlc = player())
        vlc->Stop();
    // The engine's error arrives inside its signal: the student is told once it has returned.
    QTimer::singleShot(0, this, [this] { videoCannotPlay(); });
}

void DualpanePlayBackPlayer::onUploadFile(const QByteArray *bytes, int playType)
{
    QJsonObject info;
    if (!SecondScreenShot::fromUploadReply(bytes, playType, &info)) {
        SecondScreenShot::tell(false);
        return;
    }
    grabScreenCB(ScreenShotBtn::kUploaded, info);
}

void DualpanePlayBackPlayer::grabScreenCB(int code, const QJsonObject &info)
{
    VLCPlayer *vlc = player();
    const qint64 lessonId = AppDataManager::getInstance()->getClassInfo().lessonId;
    SecondScreenShot::bindAnswer(code, info, SecondScreenShot::classInfoLesson(QString::number(lessonId)),
                                 vlc ? vlc->GetPlayTime() : 0, m_playMarked ? m_controlUi->videoSlider : nullptr,
                                 vlc ? vlc->GetTime() : 0);
}

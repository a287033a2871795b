// The playback window's lesson: its text read, its video asked of the play
// check and opened, and the screenshots bound to it.
#include "dualpaneplaybackplayer.h"

#include "appdatamanager.h"
#include "broadviewlogging.h"
#include "customslider.h"
#include "jsonhandler.h"
#include "pacelogreport.h"
#include "playbackmarks.h"
#include "playbackvideo.h"
#include "playercontrolui.h"
#include "screenshotbtn.h"
#include "secondscreenframe.h"
#include "secondscreenshot.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <limits>

namespace {

// 2^63: the doubles at or beyond it hold no 64-bit number.
constexpr double kInt64Bound = 9223372036854775808.0;
// The longest stored progress taken, in seconds (beyond it the milliseconds would not fit).
constexpr qint64 kMaxProgressSeconds = std::numeric_limits<qint64>::max() / 1000;

// A whole number written as a number or as decimal text; a missing key is fallback.
bool readWhole(const QJsonObject &object, const char *key, qint64 fallback, qint64 *value)
{
    const QJsonValue entry = object.value(QLatin1String(key));
    if (entry.isUndefined() || entry.isNull()) {
        *value = fallback;
        return true;
    }
    if (entry.isDouble()) {
        // Only numbers a 64-bit value can hold are converted at all.
        const double number = entry.toDouble();
        if (!(number >= -kInt64Bound && number < kInt64Bound))
            return false;
        *value = qint64(number);
        return true;
    }
    if (entry.isString()) {
        bool ok = false;
        *value = entry.toString().toLongLong(&ok);
        return ok;
    }
    return false;
}

// What the lesson text must be for the window to read it; the reason when not.
bool lessonUsable(const QJsonObject &lesson, bool isLocal, QString *reason)
{
    qint64 ignored = 0;
    const QJsonValue name = lesson.value(QStringLiteral("lessonName"));
    if (!name.isUndefined() && !name.isString()) {
        *reason = QStringLiteral("lessonName is no text");
        return false;
    }
    if (!readWhole(lesson, "progress", 0, &ignored)) {
        *reason = QStringLiteral("progress is no number");
        return false;
    }
    if (!isLocal)
        return true;
    if (!readWhole(lesson, "goodsId", 0, &ignored)) {
        *reason = QStringLiteral("goodsId is no number");
        return false;
    }
    const QJsonValue videos = lesson.value(QStringLiteral("videoList"));
    if (!videos.isUndefined() && !videos.isArray()) {
        *reason = QStringLiteral("videoList is no list");
        return false;
    }
    return true;
}

} // namespace

bool DualpanePlayBackPlayer::initConfig(const QString &lessonInfo, const QString &video, bool isLocal)
{
    VLCPlayer *vlc = player();
    if (vlc && vlc->IsOpen())
        return false;
    m_controlUi->resetUi();

    QJsonObject lesson;
    QString error;
    if (!JsonHandler::Instance()->stringToObject(lessonInfo, lesson, error) || !lessonUsable(lesson, isLocal, &error)) {
        qCWarning(lcBroadview) << "[DualpanePlayBackPlayer::initConfig] lessonInfo error:" << error;
        return false;
    }
    m_lessonInfo = lesson;
    m_isLocal = isLocal;
    if (isLocal) {
        m_videoSource = QDir::toNativeSeparators(video);
        qint64 goodsId = 0;
        readWhole(lesson, "goodsId", 0, &goodsId);
        m_lessonInfo.insert(QStringLiteral("productId"), goodsId);
        const QJsonObject first = lesson.value(QStringLiteral("videoList")).toArray().at(0).toObject();
        qint64 classId = 0;
        readWhole(first.value(QStringLiteral("data")).toObject(), "classId", 0, &classId);
        m_lessonInfo.insert(QStringLiteral("classId"), classId);
    } else {
        m_videoSource = video;
    }
    m_courseName->setText(lesson.value(QStringLiteral("lessonName")).toString());

    m_playerControl->newLesson();
    // The one check of what may play: an http(s) address, or a file inside the download folder.
    if (!PlaybackVideo::open(m_videoSource, m_renderWidget)) {
        videoCannotPlay();
        return false;
    }
    qint64 progress = 0;
    readWhole(lesson, "progress", 0, &progress);
    m_startMs = progress > 0 ? qMin(progress, kMaxProgressSeconds) * 1000 : 0;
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
    if (code != ScreenShotBtn::kUploaded || info.value(QStringLiteral("imageUrl")).toString().isEmpty()) {
        SecondScreenShot::tell(false);
        return;
    }
    VLCPlayer *vlc = player();
    const qint64 shotTimeMs = SecondScreenShot::shotTimeOf(info, vlc ? vlc->GetPlayTime() : 0);
    const qint64 lessonId = AppDataManager::getInstance()->getClassInfo().lessonId;
    const bool bound = SecondScreenShot::bind(info, QString::number(lessonId), shotTimeMs);
    // The mark counts once the service kept it, and only where the video has a length.
    int x = 0;
    CustomSlider *slider = m_controlUi->videoSlider;
    if (bound && m_playMarked && PlaybackMarks::position(shotTimeMs, vlc ? vlc->GetTime() : 0, slider->width(), &x))
        slider->addMark(PlaybackMarks::timeLabel(shotTimeMs), x, MarkStudent);
    SecondScreenShot::tell(bound);
}

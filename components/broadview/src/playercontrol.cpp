/*
 * Drives one player from a control bar and keeps account of what was watched. Button and slider
 * signals go to the player, while the player's length, time and position come back and move the
 * bar. A press on the video slider closes the running range, and the release seeks and sets where
 * the next one starts. With keepsRanges set, the ranges stay here until takePlayedRanges collects
 * them; otherwise they go to PacelogReport. For a new video, newLesson must reset the state before
 * the length arrives, and setStartTime sets where the first range begins.
 */
#include "playercontrol.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "broadviewlogging.h"
#include "configuremanager.h"
#include "customslider.h"
#include "modalbox.h"
#include "pacelogreport.h"
#include "playbackmarks.h"
#include "playercontrolui.h"
#include "playershortcutkey.h"
#include "progressreportsection.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QLabel>
#include <QPushButton>

#include <limits>

namespace {

// The second-screen bar reads the teacher's and student's marks only: no
// question cards or red envelopes.
PlaybackMarkLoader::Options markOptions()
{
    PlaybackMarkLoader::Options options;
    options.markList = false;
    return options;
}

} // namespace

PlayerControl::PlayerControl(VLCPlayer *vlcPlayer, PlayerControlUi *bar) : PlayerControl(vlcPlayer, bar, Options()) {}

PlayerControl::PlayerControl(VLCPlayer *vlcPlayer, PlayerControlUi *bar, const Options &options)
    : m_options(options)
    , m_player(vlcPlayer)
    , m_bar(bar)
    , m_markLoader(markOptions())
{
    qRegisterMetaType<PlayerControl::PlayerState>();
    connect(bar->videoSlider, &CustomSlider::sigMousePressed, this, &PlayerControl::onSliderPressed);
    connect(bar->videoSlider, &CustomSlider::sigMouseReleased, this, &PlayerControl::onSliderReleased);
    connect(bar->startOrPauseBtn, &QPushButton::clicked, this, &PlayerControl::onPlayClicked);
    connect(bar, &PlayerControlUi::sigSpeed, this, &PlayerControl::onSpeed);
    connect(bar->voiceSlider, &QSlider::sliderReleased, this, [this] { setVolume(m_bar->voiceSlider->value()); });
    connect(bar->voiceSlider, &CustomSlider::sigMousePressed, this, &PlayerControl::setVolume);
    // The shortcut's volume keys move the slider; its change is the sound's.
    connect(bar->voiceSlider, &QSlider::valueChanged, this, [this](int volume) {
        // While the handle is dragged these changes are ignored, so the volume is set and stored
        // once, on release.
        if (!m_bar->voiceSlider->isSliderDown())
            setVolume(volume);
    });
    if (options.followsPlayer && vlcPlayer) {
        connect(vlcPlayer, &VLCPlayer::duration, this, &PlayerControl::onLoadingVideoFinish);
        connect(vlcPlayer, &VLCPlayer::timeChanged, this, &PlayerControl::onCurrentTime);
        connect(vlcPlayer, &VLCPlayer::positionChanged, this, &PlayerControl::onPositionChanged);
    }
}

PlayerControl::~PlayerControl() = default;

// The resume point m_startMs is cleared too, so it must be given after this call. Clearing
// m_videoOpened lets the next positive length count as the first. The played ranges are left to
// setStartTime.
void PlayerControl::newLesson()
{
    m_bar->videoSlider->clearMarks();
    m_markLoader.reset();
    m_currentTime = 0;
    m_lengthAtEnd = 0;
    m_startMs = 0;
    m_videoOpened = false;
    m_sliderHeld = false;
}

void PlayerControl::setStartTime(qint64 seconds)
{
    m_playedRanges.clear();
    // The bound keeps the product within 64 bits: 90 gives 90000, and a negative start gives 0.
    m_rangeStartMs = qBound<qint64>(0, seconds, std::numeric_limits<qint64>::max() / 1000) * 1000;
    // A reopened video moves the slider and records ranges again.
    m_sliderHeld = false;
}

// Hands over the ranges and empties the list, so no stretch is given twice. With a range start of
// 60000 and a play time of 75000 it adds 60000 to 75000, and the next range starts at 75000.
ProgressReportSections PlayerControl::takePlayedRanges()
{
    // The control's own knowledge: the play button is on and a video is open.
    const bool playing = player() && player()->IsOpen() && m_bar->startOrPauseBtn->isChecked();
    // Once stopAtEnd has stopped the player, m_lastPositionMs stands in for its time and holds the
    // media's length.
    const qint64 end = playing ? player()->GetPlayTime() : m_lastPositionMs;
    // Playing short of the range's start, the seek there (the resume point, a
    // release) has not landed yet: nothing was watched since.
    const bool seekUnderWay = playing && end < m_rangeStartMs;
    if (!m_sliderHeld && !seekUnderWay) {
        m_playedRanges.append({m_rangeStartMs, end});
        m_rangeStartMs = end;
    }
    ProgressReportSections ranges;
    ranges.swap(m_playedRanges);
    return ranges;
}

qint64 PlayerControl::marksLessonId() const
{
    if (!m_options.marksOfLessonIdProperty)
        return AppDataManager::getInstance()->getClassInfo().lessonId;
    bool ok = false;
    const qint64 id = AppProperties::lessonId.get().toLongLong(&ok);
    // A property that is no number, such as "abc", gives -1, and onLoadingVideoFinish then asks
    // for no marks.
    return ok ? id : -1;
}

bool PlayerControl::playingOrPaused() const
{
    if (!player() || !player()->IsOpen())
        return false;
    return player()->IsPlaying() || player()->GetPlayState() == VLCPlayer::StatePaused;
}

void PlayerControl::onSpeed(float val)
{
    // SetRate answers 0 on success; only then do the label and the stored rate change, so 1.5
    // shows as 1.5X.
    if (player() && player()->SetRate(val) == 0) {
        m_bar->speedBtn->setText(QStringLiteral("%1X").arg(double(val)));
        ConfigureManager::Instance().setPlayerplayRate(val);
        return;
    }
    ModalBox::information(nullptr, QStringLiteral("错误"), QStringLiteral("无法设置倍速"));
}

void PlayerControl::onPlayClicked(bool checked)
{
    if (!player())
        return;
    if (checked) {
        player()->Play();
        emit sigPlayerStateChanged(Playing);
    } else {
        player()->Pause();
        emit sigPlayerStateChanged(Paused);
    }
}

void PlayerControl::setVolume(int volume)
{
    if (player())
        player()->SetVolume(volume);
    // Stored even without a player; onLoadingVideoFinish applies the stored volume when a length
    // arrives.
    ConfigureManager::Instance().setPlayerSpeakerVolume(volume);
}

void PlayerControl::onLoadingVideoFinish(qint64 total)
{
    const qint64 length = player() ? player()->GetTime() : total;
    m_bar->timeTotal->setText(PlaybackMarks::timeLabel(length));
    // Only the first positive length seeks to the resume point. A point at or past the end starts
    // from 0: with a total of 600000, 590000 is kept and 600000 becomes 0.
    if (total > 0 && !m_videoOpened) {
        m_videoOpened = true;
        if (m_startMs > 0 && player())
            player()->SetPlayTime(m_startMs < total ? m_startMs : 0);
        m_startMs = 0;
    }
    if (player())
        player()->SetVolume(ConfigureManager::Instance().getPlayerSpeakerVolume());
    // Once per opened video, only with a length to place them by.
    const qint64 lessonId = marksLessonId();
    if (m_marked && lessonId < 0)
        qCWarning(lcBroadview) << "获取回放标记失败: the lesson id is no number";
    m_markLoader.load(m_bar->videoSlider, qMax<qint64>(0, lessonId), total, m_bar->videoSlider->width(),
                      m_marked && lessonId >= 0);
}

void PlayerControl::onCurrentTime(qint64 currentTime)
{
    m_currentTime = currentTime;
    m_bar->timeCurrent->setText(PlaybackMarks::timeLabel(currentTime) + QStringLiteral(" /"));
}

void PlayerControl::onPositionChanged(float pos)
{
    if (m_sliderHeld || !player())
        return;
    // The position is a fraction of the video, so the cast gives 0 until it reaches 1.0. A slider
    // maximum of 1000 and 0.25 give 250.
    if (int(pos) < 1) {
        // No place on the slider without a length.
        if (player()->GetTime() > 0)
            m_bar->videoSlider->setValue(int(m_bar->videoSlider->maximum() * pos));
        return;
    }
    // Position 1.0 alone does not prove the end: if the last reported time is kEndToleranceMs or
    // more short of the length, playback goes on from that time.
    const qint64 remaining = player()->GetTime() - m_currentTime;
    if (remaining < kEndToleranceMs)
        stopAtEnd();
    else
        player()->Continue(m_currentTime);
}

void PlayerControl::onSliderPressed(int value)
{
    Q_UNUSED(value)
    if (m_options.keepsRanges) {
        if (!playingOrPaused())
            return;
        // The running range closes where the slider was taken.
        m_sliderHeld = true;
        m_lastPositionMs = player()->GetPlayTime();
        if (m_rangeStartMs < m_lastPositionMs)
            m_playedRanges.append({m_rangeStartMs, m_lastPositionMs});
        return;
    }
    if (playingOrPaused())
        m_sliderHeld = true;
    PacelogReport *reporter = PacelogReport::getInstance();
    ProgressReportSection section;
    section.startTime = qint64(reporter->getLastDuration());
    section.endTime = player() ? player()->GetPlayTime() : 0;
    reporter->appendSection(section);
}

void PlayerControl::onSliderReleased(int value)
{
    Q_UNUSED(value)
    const qint64 length = player() ? player()->GetTime() : 0;
    // The slider's own value is used, not the argument. A length of 600000 and 250 of 1000 give
    // 150000.
    const qint64 target = length * m_bar->videoSlider->value() / m_bar->videoSlider->maximum();
    if (m_options.keepsRanges) {
        if (!playingOrPaused() || length <= 0)
            return;
        if (length - target <= kReleaseEndMs) {
            // Held through the stop: its report counts nothing of the drag.
            stopAtEnd();
            return;
        }
        player()->SetPlayTime(target);
        m_rangeStartMs = target;
        m_sliderHeld = false;
        return;
    }
    if (playingOrPaused() && length > 0) {
        if (length - target <= kReleaseEndMs) {
            m_sliderHeld = false;
            stopAtEnd();
            return;
        }
        player()->SetPlayTime(target);
        m_sliderHeld = false;
    }
    PacelogReport::getInstance()->setLastDuration(quint64(qMax<qint64>(0, target)));
}

// Takes the road of a mouse release, so the check for the end applies here as well. The value is
// scaled in 64 bits, where an int product could overflow, and bounded to the slider.
void PlayerControl::seekTo(int millionths)
{
    CustomSlider *slider = m_bar->videoSlider;
    const qint64 value = qint64(millionths) * slider->maximum() / PlayerShortcutKey::kSeekScale;
    slider->setValue(int(qBound<qint64>(0, value, slider->maximum())));
    onSliderReleased(slider->value());
}

void PlayerControl::stopAtEnd()
{
    // The last range closes at the media's length, which the stopped player forgets.
    m_lengthAtEnd = player() ? player()->GetTime() : 0;
    m_lastPositionMs = m_lengthAtEnd;
    if (player())
        player()->Stop();
    m_bar->startOrPauseBtn->hide();
    m_bar->restartPlayBtn->show();
    // The last position is stored before this signal, since a listener may call takePlayedRanges
    // while handling it.
    emit sigPlayerStateChanged(StoppedAtEnd);
    // A release at the end held the slider through the stop's report; a replay moves it again.
    m_sliderHeld = false;
}

// Falls back to the engine's current player when none is set; the result can still be null, so
// callers check it.
VLCPlayer *PlayerControl::player() const
{
    if (m_player)
        return m_player;
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

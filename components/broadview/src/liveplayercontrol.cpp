/*
 * Connects the live control bar to the video engine. Button and volume slider act on the player,
 * while the engine's signals update the clock and raise sigEndClass or sigStreamFailed for the
 * owner to handle. The flag m_streamOpened tells a line that never opened from one that broke off
 * later, so streamStarting has to be called for each newly opened line before its events arrive.
 */
#include "liveplayercontrol.h"

#include "broadviewlogging.h"
#include "classmodes.h"
#include "configuremanager.h"
#include "customslider.h"
#include "liveplayercontrolui.h"
#include "pacelogreport.h"
#include "playbackmarks.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QLabel>
#include <QPushButton>

LivePlayerControl::LivePlayerControl(VLCPlayer *vlcPlayer, LivePlayerControlUi *bar)
    : LivePlayerControl(vlcPlayer, bar, Options())
{
}

LivePlayerControl::LivePlayerControl(VLCPlayer *vlcPlayer, LivePlayerControlUi *bar, const Options &options)
    : m_options(options)
    , m_player(vlcPlayer)
    , m_bar(bar)
{
    // The checked value is the state after the click, so checked means play. Only user clicks and
    // click() arrive here; setChecked from other code does not.
    connect(bar->startOrPauseBtn, &QPushButton::clicked, this, [this](bool checked) {
        if (!player())
            return;
        if (checked)
            player()->Play();
        else
            player()->Pause();
    });
    connect(bar->voiceSlider, &QSlider::sliderReleased, this, [this] { setVolume(m_bar->voiceSlider->value()); });
    connect(bar->voiceSlider, &CustomSlider::sigMousePressed, this, &LivePlayerControl::setVolume);
    if (options.followsPlayer && vlcPlayer) {
        connect(vlcPlayer, &VLCPlayer::duration, this, &LivePlayerControl::onLoadingVideoFinish);
        connect(vlcPlayer, &VLCPlayer::timeChanged, this, &LivePlayerControl::onCurrentTime);
        connect(vlcPlayer, &VLCPlayer::positionChanged, this, &LivePlayerControl::onPositionChanged);
        connect(vlcPlayer, &VLCPlayer::errorEncountered, this, &LivePlayerControl::onErrorEncountered);
    }
}

LivePlayerControl::~LivePlayerControl() = default;

QString LivePlayerControl::timeText(qint64 ms)
{
    return PlaybackMarks::timeLabel(ms);
}

// The volume is saved even without a player, and onLoadingVideoFinish applies the saved value when
// a stream opens.
void LivePlayerControl::setVolume(int volume)
{
    if (player())
        player()->SetVolume(volume);
    ConfigureManager::Instance().setPlayerSpeakerVolume(volume);
}

void LivePlayerControl::streamStarting()
{
    m_streamOpened = false;
}

void LivePlayerControl::onLoadingVideoFinish(qint64 total)
{
    Q_UNUSED(total)
    m_streamOpened = true;
    if (m_options.reportsProgress) {
        // The engine reports the start again after every resume: one reporting at a time.
        PacelogReport *reporter = PacelogReport::getInstance();
        if (!reporter->isReporting())
            reporter->beginReport(StudyDualpaneLive);
    }
    if (player())
        player()->SetVolume(ConfigureManager::Instance().getPlayerSpeakerVolume());
}

void LivePlayerControl::onCurrentTime(qint64 currentTime)
{
    m_bar->timeCurrent->setText(timeText(currentTime));
}

void LivePlayerControl::onPositionChanged(float pos)
{
    // The cast drops the fraction, so 0.99 gives 0 and is ignored, while 1.0 gives 1 and ends the
    // class.
    if (int(pos) >= 1)
        emit sigEndClass();
}

// An error before the stream has opened is reported as a failure at once. After that the line is
// reopened, with the flag cleared first, so a second error before it opens again counts as a
// failure and does not cause endless retries.
void LivePlayerControl::onErrorEncountered()
{
    if (!m_streamOpened || !player()) {
        emit sigStreamFailed();
        return;
    }
    qCWarning(lcBroadview) << "LivePlayerControl: the stream broke off; the line is opened again";
    m_streamOpened = false;
    player()->livePlayContinue();
    if (!player()->IsOpen())
        emit sigStreamFailed();
}

VLCPlayer *LivePlayerControl::player() const
{
    // The player given at construction wins; otherwise the current engine is looked up, and that
    // may be null.
    if (m_player)
        return m_player;
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

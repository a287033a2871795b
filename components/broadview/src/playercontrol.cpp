#include "playercontrol.h"

#include "appdatamanager.h"
#include "configuremanager.h"
#include "customslider.h"
#include "modalbox.h"
#include "pacelogreport.h"
#include "playbackmarks.h"
#include "playercontrolui.h"
#include "progressreportsection.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QLabel>
#include <QPushButton>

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

PlayerControl::PlayerControl(VLCPlayer *vlcPlayer, PlayerControlUi *bar)
    : m_player(vlcPlayer)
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
        if (!m_bar->voiceSlider->isSliderDown())
            setVolume(volume);
    });
}

PlayerControl::~PlayerControl() = default;

void PlayerControl::newLesson()
{
    m_bar->videoSlider->clearMarks();
    m_markLoader.reset();
    m_currentTime = 0;
    m_lengthAtEnd = 0;
    m_startMs = 0;
    m_videoOpened = false;
}

bool PlayerControl::playingOrPaused() const
{
    if (!player() || !player()->IsOpen())
        return false;
    return player()->IsPlaying() || player()->GetPlayState() == VLCPlayer::StatePaused;
}

void PlayerControl::onSpeed(float val)
{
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
    ConfigureManager::Instance().setPlayerSpeakerVolume(volume);
}

void PlayerControl::onLoadingVideoFinish(qint64 total)
{
    const qint64 length = player() ? player()->GetTime() : total;
    m_bar->timeTotal->setText(PlaybackMarks::timeLabel(length));
    if (total > 0 && !m_videoOpened) {
        m_videoOpened = true;
        if (m_startMs > 0 && player())
            player()->SetPlayTime(m_startMs < total ? m_startMs : 0);
        m_startMs = 0;
    }
    if (player())
        player()->SetVolume(ConfigureManager::Instance().getPlayerSpeakerVolume());
    // Once per opened lesson, only with a length to place them by.
    m_markLoader.load(m_bar->videoSlider, AppDataManager::getInstance()->getClassInfo().lessonId, total,
                      m_bar->videoSlider->width(), m_marked);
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
    if (int(pos) < 1) {
        // No place on the slider without a length.
        if (player()->GetTime() > 0)
            m_bar->videoSlider->setValue(int(m_bar->videoSlider->maximum() * pos));
        return;
    }
    const qint64 remaining = player()->GetTime() - m_currentTime;
    if (remaining < kEndToleranceMs)
        stopAtEnd();
    else
        player()->Continue(m_currentTime);
}

void PlayerControl::onSliderPressed(int value)
{
    Q_UNUSED(value)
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
    const qint64 target = length * m_bar->videoSlider->value() / m_bar->videoSlider->maximum();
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

void PlayerControl::stopAtEnd()
{
    // The last range closes at the media's length, which the stopped player forgets.
    m_lengthAtEnd = player() ? player()->GetTime() : 0;
    if (player())
        player()->Stop();
    m_bar->startOrPauseBtn->hide();
    m_bar->restartPlayBtn->show();
    emit sigPlayerStateChanged(StoppedAtEnd);
}

VLCPlayer *PlayerControl::player() const
{
    if (m_player)
        return m_player;
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

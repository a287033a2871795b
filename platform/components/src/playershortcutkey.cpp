/*
 * Turns key presses that reach a window into volume, play and seek actions. The constructor used
 * decides the behaviour: the player form handles space and all four arrows, the other two only Up
 * and Down, reporting either a new volume or just a direction. The object is a child of the window
 * it filters, so it is deleted with it.
 */
#include "playershortcutkey.h"

#include "configuremanager.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>

PlayerShortcutKey::PlayerShortcutKey(QWidget *window, QAbstractSlider *volumeSlider, StepCallback volumeStep)
    : QObject(window)
    , m_volumeSlider(volumeSlider)
    , m_volumeStep(std::move(volumeStep))
{
    // Key presses reach the window only when the focused control left them:
    // a text input keeps its arrows, the slider moves itself.
    if (window)
        window->installEventFilter(this);
}

PlayerShortcutKey::PlayerShortcutKey(QWidget *window, VolumeCallback setVolume)
    : QObject(window)
    , m_setVolume(std::move(setVolume))
{
    if (window)
        window->installEventFilter(this);
}

PlayerShortcutKey::PlayerShortcutKey(PlayerClock player, QWidget *window, QAbstractButton *playButton,
                                     QAbstractSlider *volumeSlider, SeekCallback seek)
    : QObject(window)
    , m_volumeSlider(volumeSlider)
    , m_playerForm(true)
    , m_player(std::move(player))
    , m_playButton(playButton)
    , m_seek(std::move(seek))
{
    if (window)
        window->installEventFilter(this);
}

PlayerShortcutKey::~PlayerShortcutKey() = default;

bool PlayerShortcutKey::eventFilter(QObject *watched, QEvent *event)
{
    // The parent is the filtered window, so events of other objects take the default path.
    if (event->type() != QEvent::KeyPress || watched != parent())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Arrow keys may carry the keypad flag, which must not count as a modifier; with Ctrl, Shift
    // or Alt held the key passes on untouched.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    if (m_playerForm)
        return playerKey(key->key(), key->isAutoRepeat());
    int step = 0;
    if (key->key() == Qt::Key_Up)
        step = kLouder;
    else if (key->key() == Qt::Key_Down)
        step = kSofter;
    if (step == 0)
        return false;
    if (m_setVolume) {
        // The volume the player was last given is the stored one.
        const int volume = ConfigureManager::Instance().getPlayerSpeakerVolume() + step * kVolumeStep;
        // Each press starts from the stored volume, so the next one moves on only if the callback
        // gets this value stored. At kMaxVolume another Up sends kMaxVolume again.
        m_setVolume(qBound(0, volume, kMaxVolume));
        return true;
    }
    if (!m_volumeStep)
        return false;
    m_volumeStep(step);
    return true;
}

// Returns true for its keys even when nothing could be done, for instance with a disabled play
// button, so they go no further.
bool PlayerShortcutKey::playerKey(int key, bool autoRepeat)
{
    switch (key) {
    case Qt::Key_Space:
        // A held key would play and pause by turns.
        if (!autoRepeat && m_playButton && m_playButton->isEnabled())
            m_playButton->click();
        return true;
    case Qt::Key_Left:
        seekBy(-kSeekStepMs);
        return true;
    case Qt::Key_Right:
        seekBy(kSeekStepMs);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_volumeSlider)
            m_volumeSlider->setValue(m_volumeSlider->value() + (key == Qt::Key_Up ? kVolumeStep : -kVolumeStep));
        return true;
    default:
        return false;
    }
}

void PlayerShortcutKey::seekBy(qint64 deltaMs)
{
    if (!m_seek || !m_player.playTimeMs || !m_player.lengthMs)
        return;
    const qint64 length = m_player.lengthMs();
    // Nothing open, or a video of no length: nowhere to go.
    if (length <= 0)
        return;
    const qint64 target = qBound<qint64>(0, m_player.playTimeMs() + deltaMs, length);
    // The callback takes a share of the length in units of kSeekScale, not milliseconds: a target
    // of 50000 in a video of 200000 ms gives a quarter of kSeekScale.
    m_seek(int(std::trunc(double(target) / double(length) * kSeekScale)));
}

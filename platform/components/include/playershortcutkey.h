#pragma once

#include "components_export.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keyboard shortcuts over a window, in two forms. Keys the focused control
// uses itself (a text input's cursor, a slider, a button's Space) stay with
// it; the window gets the rest. Lives as long as the window.
//
// The classroom form: Up raises the volume one step, Down lowers it, through
// the callback (1 louder, -1 softer), which moves the volume slider and the sound.
//
// The volume form: Up and Down give the callback the stored player speaker
// volume one kVolumeStep louder or softer, within 0 and kMaxVolume; the
// callback sets the sound, the slider and the stored volume.
//
// The player form: Space plays or pauses by clicking the play button (the
// toolbar's own road, with its progress reporting); Left and Right ask the
// seek callback for a place kSeekStepMs earlier or later, within the video,
// as the progress slider's scale (millionths of the length); Up and Down move
// the volume slider kVolumeStep, whose own change sets the sound.
class COMPONENTS_EXPORT PlayerShortcutKey : public QObject
{
    Q_OBJECT
public:
    using StepCallback = std::function<void(int step)>;
    using SeekCallback = std::function<void(int position)>;
    using VolumeCallback = std::function<void(int volume)>;

    // What the player form reads of the player, in milliseconds.
    struct PlayerClock
    {
        std::function<qint64()> playTimeMs;
        std::function<qint64()> lengthMs;
    };

    PlayerShortcutKey(QWidget *window, QAbstractSlider *volumeSlider, StepCallback volumeStep);
    PlayerShortcutKey(QWidget *window, VolumeCallback setVolume);
    PlayerShortcutKey(PlayerClock player, QWidget *window, QAbstractButton *playButton, QAbstractSlider *volumeSlider,
                      SeekCallback seek);
    ~PlayerShortcutKey() override;

    QAbstractSlider *volumeSlider() const { return m_volumeSlider; }

    static constexpr int kLouder = 1;
    static constexpr int kSofter = -1;
    static constexpr qint64 kSeekStepMs = 10000;
    static constexpr int kVolumeStep = 10;
    // The top of the players' volume sliders.
    static constexpr int kMaxVolume = 99;
    static constexpr int kSeekScale = 1000000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool playerKey(int key, bool autoRepeat);
    void seekBy(qint64 deltaMs);

    QPointer<QAbstractSlider> m_volumeSlider;
    StepCallback m_volumeStep;
    // The volume form.
    VolumeCallback m_setVolume;
    // The player form.
    bool m_playerForm = false;
    PlayerClock m_player;
    QPointer<QAbstractButton> m_playButton;
    SeekCallback m_seek;
};

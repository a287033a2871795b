#pragma once

// The intervals of the pop-ups' countdowns and animations. Tests shorten them
// through setIntervalMs instead of waiting whole seconds.

#include "quizpanel_export.h"

class QObject;
class QTimerEvent;

namespace PopupTiming {

enum class Interval {
    CountdownStep,         // one second of every countdown
    RedEnvelopeAnimation,  // the red envelope's shake and pulse
    GoldAwardAnimation,    // the gold coin's growth and the turning light
    RedEnvelopeRainWave,   // a new wave of falling envelopes
    RaindropFall,          // one envelope's fall through the rain
};

constexpr int kCountdownStepMs = 1000;
constexpr int kRedEnvelopeAnimationMs = 250;
constexpr int kGoldAwardAnimationMs = 100;
constexpr int kRedEnvelopeRainWaveMs = 1000;
constexpr int kRaindropFallMs = 5000;

QUIZPANEL_EXPORT int intervalMs(Interval interval);
// Test hook: values below 1 restore the interval's constant.
QUIZPANEL_EXPORT void setIntervalMs(Interval interval, int ms);
QUIZPANEL_EXPORT void restoreIntervals();

// The pop-ups' object timers (startTimer) keep their id in the owner's dynamic
// property "timerId". Starting replaces a timer still running; killing is
// done once, and the property goes with the timer.
QUIZPANEL_EXPORT void startObjectTimer(QObject *owner, Interval interval);
QUIZPANEL_EXPORT void killObjectTimer(QObject *owner);
QUIZPANEL_EXPORT bool isObjectTimer(const QObject *owner, const QTimerEvent *event);

} // namespace PopupTiming

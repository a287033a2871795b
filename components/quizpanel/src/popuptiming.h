#pragma once

// The intervals of the pop-ups' countdowns and animations. Tests shorten them
// through setIntervalMs instead of waiting whole seconds.

class QObject;
class QTimerEvent;

namespace PopupTiming {

enum class Interval {
    CountdownStep,         // one second of every countdown
    RedEnvelopeAnimation,  // the red envelope's shake and pulse
    GoldAwardAnimation,    // the gold coin's growth and the turning light
};

constexpr int kCountdownStepMs = 1000;
constexpr int kRedEnvelopeAnimationMs = 250;
constexpr int kGoldAwardAnimationMs = 100;

int intervalMs(Interval interval);
// Test hook: values below 1 restore the interval's constant.
void setIntervalMs(Interval interval, int ms);
void restoreIntervals();

// The pop-ups' object timers (startTimer) keep their id in the owner's dynamic
// property "timerId". Starting replaces a timer still running; killing is
// done once, and the property goes with the timer.
void startObjectTimer(QObject *owner, Interval interval);
void killObjectTimer(QObject *owner);
bool isObjectTimer(const QObject *owner, const QTimerEvent *event);

} // namespace PopupTiming

#pragma once

// The intervals of the pop-ups' countdowns and animations. Tests shorten them
// through setIntervalMs instead of waiting whole seconds.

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

} // namespace PopupTiming

#include "popuptiming.h"

#include <initializer_list>

namespace PopupTiming {

namespace {

int g_countdownStepMs = kCountdownStepMs;
int g_redEnvelopeAnimationMs = kRedEnvelopeAnimationMs;
int g_goldAwardAnimationMs = kGoldAwardAnimationMs;

int *slotOf(Interval interval, int *standard)
{
    switch (interval) {
    case Interval::CountdownStep: *standard = kCountdownStepMs; return &g_countdownStepMs;
    case Interval::RedEnvelopeAnimation: *standard = kRedEnvelopeAnimationMs; return &g_redEnvelopeAnimationMs;
    case Interval::GoldAwardAnimation: *standard = kGoldAwardAnimationMs; return &g_goldAwardAnimationMs;
    }
    *standard = kCountdownStepMs;
    return &g_countdownStepMs;
}

} // namespace

int intervalMs(Interval interval)
{
    int standard = 0;
    return *slotOf(interval, &standard);
}

void setIntervalMs(Interval interval, int ms)
{
    int standard = 0;
    int *slot = slotOf(interval, &standard);
    *slot = ms > 0 ? ms : standard;
}

void restoreIntervals()
{
    for (Interval interval : {Interval::CountdownStep, Interval::RedEnvelopeAnimation, Interval::GoldAwardAnimation})
        setIntervalMs(interval, 0);
}

} // namespace PopupTiming

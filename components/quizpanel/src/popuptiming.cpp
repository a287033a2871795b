/*
 * Keeps the adjustable intervals of the pop-ups and one timer per owner object. Each interval has
 * a current value and a constant to fall back on, and slotOf pairs the two. The timer's id lives
 * in a property of the owner, so starting, killing and recognising a timer need no member in the
 * owner's class.
 */
#include "popuptiming.h"

#include <QObject>
#include <QTimerEvent>
#include <QVariant>

#include <initializer_list>

namespace PopupTiming {

namespace {

int g_countdownStepMs = kCountdownStepMs;
int g_redEnvelopeAnimationMs = kRedEnvelopeAnimationMs;
int g_goldAwardAnimationMs = kGoldAwardAnimationMs;
int g_redEnvelopeRainWaveMs = kRedEnvelopeRainWaveMs;
int g_raindropFallMs = kRaindropFallMs;

const char kTimerId[] = "timerId";

// Returns the variable that holds the interval and writes its constant to *standard. A value
// outside the enumeration falls through the switch and is treated as CountdownStep.
int *slotOf(Interval interval, int *standard)
{
    switch (interval) {
    case Interval::CountdownStep: *standard = kCountdownStepMs; return &g_countdownStepMs;
    case Interval::RedEnvelopeAnimation: *standard = kRedEnvelopeAnimationMs; return &g_redEnvelopeAnimationMs;
    case Interval::GoldAwardAnimation: *standard = kGoldAwardAnimationMs; return &g_goldAwardAnimationMs;
    case Interval::RedEnvelopeRainWave: *standard = kRedEnvelopeRainWaveMs; return &g_redEnvelopeRainWaveMs;
    case Interval::RaindropFall: *standard = kRaindropFallMs; return &g_raindropFallMs;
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
    // Zero is below 1, so each call puts the constant back, for example 1000 ms for CountdownStep.
    for (Interval interval : {Interval::CountdownStep, Interval::RedEnvelopeAnimation, Interval::GoldAwardAnimation,
                              Interval::RedEnvelopeRainWave, Interval::RaindropFall})
        setIntervalMs(interval, 0);
}

void startObjectTimer(QObject *owner, Interval interval)
{
    // The property holds a single id; without this the older timer would run on with nobody
    // knowing its id.
    killObjectTimer(owner);
    // The interval is read now; a later setIntervalMs does not touch a timer already running.
    owner->setProperty(kTimerId, owner->startTimer(intervalMs(interval), Qt::PreciseTimer));
}

void killObjectTimer(QObject *owner)
{
    const QVariant id = owner->property(kTimerId);
    if (!id.isValid())
        return;
    owner->killTimer(id.toInt());
    // Setting an invalid QVariant removes the dynamic property. Qt reuses timer ids, so a stale
    // one could kill or match some other timer.
    owner->setProperty(kTimerId, QVariant());
}

bool isObjectTimer(const QObject *owner, const QTimerEvent *event)
{
    const QVariant id = owner->property(kTimerId);
    return id.isValid() && event->timerId() == id.toInt();
}

} // namespace PopupTiming

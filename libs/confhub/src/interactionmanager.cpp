/*
 * Keeps the list of red envelope ids and measures how long an answer takes, in whole seconds, with
 * a clock that can be replaced.
 */
#include "interactionmanager.h"

#include <QElapsedTimer>

namespace {

// A steady clock: the answer duration must not jump with the wall clock.
qint64 monotonicMs()
{
    // Started once, by the first call, so that reading is about 0.
    static QElapsedTimer timer;
    static const bool started = (timer.start(), true);
    Q_UNUSED(started)
    return timer.elapsed();
}

} // namespace

InteractionManager::InteractionManager(QObject *parent) : QObject(parent), m_clock(monotonicMs) {}

InteractionManager::~InteractionManager() = default;

void InteractionManager::addRedEnvelopeId(const QString &id)
{
    m_redEnvelopeIds.append(id);
}

// Removes the first match; an id added twice stays in once.
void InteractionManager::removeRedEnvelopeId(const QString &id)
{
    m_redEnvelopeIds.removeOne(id);
}

void InteractionManager::clearEnvelopeIdList()
{
    m_redEnvelopeIds.clear();
}

void InteractionManager::begainAnswer()
{
    m_answerStartMs = m_clock();
}

quint64 InteractionManager::endAnswer() const
{
    // Negative means no start; 0 is a valid reading.
    if (m_answerStartMs < 0)
        return 0;
    // Whole seconds, rounded down: a start at 5000 and a reading of 7999 give 2999 ms, so 2.
    const qint64 elapsedMs = m_clock() - m_answerStartMs;
    return elapsedMs > 0 ? quint64(elapsedMs / 1000) : 0;
}

void InteractionManager::setClock(Clock clock)
{
    // An empty clock restores the default, so m_clock stays callable.
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
}

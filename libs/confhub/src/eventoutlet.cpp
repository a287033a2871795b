#include "eventoutlet.h"

#include <thread>

std::atomic<quint64> EventOutlet::s_unheard{0};

void EventOutlet::setRtcManager(RtcManager *manager)
{
    m_manager.store(manager);
    if (!manager)
        waitUntilIdle();
}

bool EventOutlet::releaseRtcManager(RtcManager *manager)
{
    RtcManager *expected = manager;
    if (!m_manager.compare_exchange_strong(expected, nullptr))
        return false;
    waitUntilIdle();
    return true;
}

void EventOutlet::waitUntilIdle() const
{
    // An event in flight read the old manager before it was cleared; it ends soon.
    while (m_inFlight.load() != 0)
        std::this_thread::yield();
}

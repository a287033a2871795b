// The class-phase entries: the lecture begins, teachers and students come and
// go, the engine's network, CPU and connection reports. The kit's
// ClassPhaseController runs them and keeps the class status and the
// head-teacher road's named waits.
#include "interactionlivemanager.h"

#include "classphasecontroller.h"

// The wait is set on the ClassPhaseController class itself rather than through m_phases, so it is
// not tied to the one controller this manager holds. The retry interval and the two getters below
// work the same way.
void InteractionLiveManager::setCounselorWaitForTest(int waitMs)
{
    ClassPhaseController::setCounselorWaitForTest(waitMs);
}

void InteractionLiveManager::setClassStatusRetryForTest(int retryMs)
{
    ClassPhaseController::setClassStatusRetryForTest(retryMs);
}

int InteractionLiveManager::counselorWaitMs()
{
    return ClassPhaseController::counselorWaitMs();
}

int InteractionLiveManager::classStatusRetryMs()
{
    return ClassPhaseController::classStatusRetryMs();
}

// The manager keeps no status of its own: reads here and writes in setClassStatus both go to
// m_phases, so there is a single value to keep right. The counselor flag follows the same pattern.
ClassStatus InteractionLiveManager::getClassStatus() const
{
    return m_phases->classStatus();
}

void InteractionLiveManager::setClassStatus(ClassStatus status)
{
    m_phases->setClassStatus(status);
}

bool InteractionLiveManager::getCounselorPresent() const
{
    return m_phases->counselorPresent();
}

void InteractionLiveManager::setCounselorPresent(bool present)
{
    m_phases->setCounselorPresent(present);
}

void InteractionLiveManager::beginClass()
{
    traceHandler("beginClass");
    m_phases->beginClass();
}

// The map is dereferenced on the way to the controller, so the caller must pass a non-null event.
// This holds for each entry here that takes an event.
void InteractionLiveManager::userOffline(QVariantMap *event)
{
    traceHandler("userOffline");
    m_phases->userOffline(*event);
}

void InteractionLiveManager::userJoined(QVariantMap *event)
{
    traceHandler("userJoined");
    m_phases->userJoined(*event);
}

void InteractionLiveManager::lastmileQuality(QVariantMap *event)
{
    traceHandler("lastmileQuality");
    m_phases->lastmileQuality(*event);
}

void InteractionLiveManager::networkQuality(QVariantMap *event)
{
    traceHandler("networkQuality");
    m_phases->networkQuality(*event);
}

void InteractionLiveManager::cpuOccupy(QVariantMap *event)
{
    traceHandler("cpuOccupy");
    m_phases->cpuOccupy(*event);
}

// This report carries no data, so there is no event to dereference.
void InteractionLiveManager::networkDisconnected()
{
    traceHandler("networkDisconnected");
    m_phases->networkDisconnected();
}

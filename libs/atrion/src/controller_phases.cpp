// The class phase entries: the lecture begins, the camera swap the teacher
// sends in the stream, the engine's network, CPU and connection reports. The
// kit's ClassPhaseController runs them and keeps the class status and the
// head-teacher hand-over's named waits.
#include "controller.h"

#include "classphasecontroller.h"
#include "streamrouting.h"

void Controller::beginClass()
{
    traceHandler("beginClass");
    m_phases->beginClass();
}

void Controller::SWITCH_CAMERA(QJsonDocument &document)
{
    traceHandler("SWITCH_CAMERA");
    m_streams->switchCamera(document);
}

void Controller::lastmileQuality(QMap<QString, QVariant> *event)
{
    traceHandler("lastmileQuality");
    m_phases->lastmileQuality(*event);
}

void Controller::networkQuality(QMap<QString, QVariant> *event)
{
    traceHandler("networkQuality");
    m_phases->networkQuality(*event);
}

void Controller::networkDisconnected()
{
    traceHandler("networkDisconnected");
    m_phases->networkDisconnected();
}

void Controller::cpuOccupy(QMap<QString, QVariant> *event)
{
    traceHandler("cpuOccupy");
    m_phases->cpuOccupy(*event);
}

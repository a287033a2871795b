// The remote video entries: which stream goes to which area or cell of the
// class's window (the kit's StreamRouting); the teacher's part of a user's
// leaving is the class phases' (ClassPhaseController).
#include "controller.h"

#include "classphasecontroller.h"
#include "streamrouting.h"

void Controller::userJoined(QMap<QString, QVariant> *event)
{
    traceHandler("userJoined");
    m_phases->userJoined(*event);
}

void Controller::userOffline(QMap<QString, QVariant> *event, QMap<QString, QVariant> &scratch)
{
    // The status replies are read where they arrive (the class goes on while
    // the service answers): the scratch map stays empty.
    Q_UNUSED(scratch)
    traceHandler("userOffline");
    m_phases->userOffline(*event);
}

void Controller::remoteVideoStateChanged(QMap<QString, QVariant> *event)
{
    traceHandler("remoteVideoStateChanged");
    m_streams->remoteVideoStateChanged(*event);
}

void Controller::userMuteVideo(QMap<QString, QVariant> *event)
{
    traceHandler("userMuteVideo");
    m_streams->userMuteVideo(*event);
}

void Controller::localVideoStateChanged()
{
    traceHandler("localVideoStateChanged");
    m_streams->localVideoStateChanged();
}

#pragma once
// The state behind the simulator and its engines, shared by their source files.

#include "agorasimulator.h"
#include "relaylink.h"
#include "simthread.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace agora {
namespace sim {

class EngineFarSide;
class SimulatedParameter;

struct DeviceState {
    QList<SimDevice> devices;
    bool listAvailable = true;
    QString current;
    int volume = 128;
    bool muted = false;
};

struct AgoraSimulator::State {
    mutable std::mutex mutex;
    QList<SimulatedRtcEngine *> engines;
    int created = 0;
    QHash<QString, int> results;
    bool creationFails = false;
    rtc::RtcStats leaveStats;
    int lastmileQuality = 1;
    bool managersAvailable = true;
    DeviceState devices[3];
    int outstandingDeviceObjects = 0;

    void setDefaults();
};

struct SimulatedRtcEngine::Private {
    Private();
    ~Private();

    mutable std::mutex mutex;
    // Held while an event runs, so release() waits for it.
    std::recursive_mutex deliveryMutex;
    std::unique_ptr<simcore::SimThread> thread;
    bool released = false;
    rtc::IRtcEngineEventHandler *handler = nullptr;
    QString appId;
    bool joined = false;
    QString channel;
    rtc::uid_t uid = 0;
    int role = rtc::ClientRoleAudience;
    rtc::IMetadataObserver *metadataObserver = nullptr;
    QString logFile;
    int managersMade = 0;
    std::unique_ptr<SimulatedParameter> parameter;
    std::unique_ptr<EngineFarSide> farSide;
    // Only when the process has a relay: calls go out, the far side comes in.
    std::unique_ptr<simcore::RelayLink> relay;
};

inline int deviceIndex(DeviceKind kind)
{
    return static_cast<int>(kind);
}

} // namespace sim
} // namespace agora

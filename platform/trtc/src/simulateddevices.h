/*
 * Declares a device manager that keeps one choice, volume and mute flag for each device kind, 0 to
 * 2, and a screen-source list that owns its data and deletes itself in release(). The manager
 * reaches the journal and the callbacks through the cloud it is given.
 */
#pragma once
// Device manager, device lists and screen-capture source lists of the simulated
// room client. Lists and infos are copies, alive until released.

#include "trtccloud.h"
#include "trtcsimulator.h"

#include <string>
#include <vector>

namespace trtc {
namespace sim {

class SimulatedDeviceManager : public ITRTCDeviceManager
{
public:
    explicit SimulatedDeviceManager(SimulatedCloud *cloud);
    ~SimulatedDeviceManager() override = default;

    ITRTCDeviceCollection *getDevicesList(int type) override;
    int setCurrentDevice(int type, const char *deviceId) override;
    ITRTCDeviceInfo *getCurrentDevice(int type) override;
    int setCurrentDeviceVolume(int type, uint32_t volume) override;
    uint32_t getCurrentDeviceVolume(int type) override;
    int setCurrentDeviceMute(int type, bool mute) override;
    bool getCurrentDeviceMute(int type) override;
    int startCameraDeviceTest(TXView view) override;
    int stopCameraDeviceTest() override;
    int startMicDeviceTest(uint32_t interval) override;
    int stopMicDeviceTest() override;
    int startSpeakerDeviceTest(const char *filePath) override;
    int stopSpeakerDeviceTest() override;

private:
    void record(const char *method, QVariantMap args);

    // Not owned. Every call uses it for the journal tag, so the cloud has to outlive the manager's
    // last call.
    SimulatedCloud *m_cloud;
    // Guards the three per-kind arrays below.
    std::mutex m_mutex;
    // Empty until setCurrentDevice() succeeds for that kind; getCurrentDevice() then falls back to
    // the first device.
    QString m_currentId[3];
    uint32_t m_volume[3] = {100, 100, 100};
    bool m_mute[3] = {false, false, false};
};

class SimScreenSourceList : public ITRTCScreenCaptureSourceList
{
public:
    // Sources that paint their images get them at these sizes.
    SimScreenSourceList(const QList<SimScreenSource> &sources, const TRTCSize &thumbSize, const TRTCSize &iconSize);
    uint32_t getCount() override { return uint32_t(m_sources.size()); }
    TRTCScreenCaptureSourceInfo getSourceInfo(uint32_t index) override;
    void release() override;

private:
    ~SimScreenSourceList() override = default;
    QList<SimScreenSource> m_sources;
    // UTF-8 names at the same indexes as m_sources, kept because getSourceInfo() returns raw
    // pointers.
    std::vector<std::string> m_names;
};

} // namespace sim
} // namespace trtc

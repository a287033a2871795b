/*
 * Holds the scripted answers and the bookkeeping of a simulated room engine, and owns the one
 * shared cloud. Tests store results, device lists and sources through the setters; the getters
 * hand out copies made under the lock, so no caller keeps a reference into the guarded state.
 * g_cloudMutex guards only the shared cloud's pointer, State::mutex the scripted values and the
 * list of sub clouds, and the atomics need neither. reset() brings back the default answers but
 * leaves living clouds and running counts alone.
 */
#include "trtcsimulator.h"

#include <atomic>

namespace trtc {

namespace {
// Guards g_shared. No function here takes it while holding State::mutex; keeping that order rules
// out a deadlock between the two locks.
std::mutex g_cloudMutex;
sim::SimulatedCloud *g_shared = nullptr;
}

ITRTCCloud *sharedCloud()
{
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    // Check and creation share one lock, so two threads asking first cannot both build a cloud.
    // After destroySharedCloud the pointer is null again and the next call builds a fresh one.
    if (!g_shared)
        g_shared = new sim::SimulatedCloud(QStringLiteral("main"), false);
    return g_shared;
}

void destroySharedCloud()
{
    sim::SimulatedCloud *cloud;
    {
        std::lock_guard<std::mutex> lock(g_cloudMutex);
        // The pointer is detached under the lock but deleted after it is released: a destructor
        // that asked for the shared cloud would otherwise block on a mutex that is not recursive.
        // Another thread may thus get a new cloud while the old one is still being deleted.
        // Without a cloud, deleting null does nothing.
        cloud = g_shared;
        g_shared = nullptr;
    }
    delete cloud;
}

namespace sim {

struct TrtcSimulator::State {
    mutable std::mutex mutex;
    // Not owned: cloudCreated adds an entry and cloudDestroyed takes it out.
    QList<SimulatedCloud *> subs;
    // Counts creations, not living clouds, so it never goes down, not even in reset().
    int sharedCreated = 0;

    int enterRoomResult = 0;
    QPair<int, QString> publishResult;
    QPair<int, QString> cdnResult;
    bool subCloudFails = false;
    bool sendOk = true;
    bool deviceManager = true;
    // Indexed by device type. The accessors let through 0 to 2, and the DeviceType constants used
    // in setDefaults() must stay in that range too.
    QList<SimDevice> devices[3];
    // Kept apart from the lists so that "no list at all" can be told from "a list without
    // devices".
    bool listAvailable[3] = {true, true, true};
    QList<SimScreenSource> sources;
    bool sourceListAvailable = true;
    QList<SimSpeedTestResult> speedTestResults;
    uint32_t testMicVolume = 0;
    uint32_t testSpeakerVolume = 0;
    std::atomic<int> outstandingDeviceObjects{0};
    std::atomic<bool> remoteViewsCountedOnly{false};
    std::atomic<quint64> remoteViewCalls{0};

    // Takes no lock itself: the constructor runs before the object is shared, and reset() already
    // holds the mutex, which must not be locked twice. Clouds, creation count and atomics are left
    // as they are.
    void setDefaults()
    {
        // A positive result is the time the entry took, in ms.
        enterRoomResult = 120;
        publishResult = {0, QString()};
        cdnResult = {0, QString()};
        subCloudFails = false;
        sendOk = true;
        deviceManager = true;
        devices[DeviceType::Mic] = {{QStringLiteral("Built-in Microphone"), QStringLiteral("mic-0")}};
        devices[DeviceType::Speaker] = {{QStringLiteral("Speakers"), QStringLiteral("speaker-0")}};
        devices[DeviceType::Camera] = {{QStringLiteral("Integrated Camera"), QStringLiteral("camera-0")}};
        for (bool &available : listAvailable)
            available = true;
        SimScreenSource screen;
        screen.type = 1;
        screen.sourceId = 1;
        screen.name = QStringLiteral("Screen 1");
        screen.paintImages = true;
        SimScreenSource window;
        window.type = 0;
        window.sourceId = 4242;
        window.name = QStringLiteral("Whiteboard");
        window.paintImages = true;
        sources = {screen, window};
        sourceListAvailable = true;
        speedTestResults = {{QStringLiteral("203.0.113.10"), 1, 0.0f, 0.01f, 28},
                            {QStringLiteral("203.0.113.20"), 2, 0.02f, 0.03f, 65},
                            {QStringLiteral("198.51.100.30"), 3, 0.05f, 0.04f, 140}};
        testMicVolume = 42;
        testSpeakerVolume = 57;
    }
};

TrtcSimulator::TrtcSimulator()
    : d(new State)
{
    d->setDefaults();
}

TrtcSimulator::~TrtcSimulator() = default;

TrtcSimulator *TrtcSimulator::instance()
{
    // The object is created on first use, which C++ makes thread-safe, and is never deleted, so it
    // stays usable while other statics are destroyed at exit.
    static TrtcSimulator *simulator = new TrtcSimulator;
    return simulator;
}

// Unlike the free function of the same name this never creates a cloud: it gives null when there
// is none.
SimulatedCloud *TrtcSimulator::sharedCloud() const
{
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    return g_shared;
}

QList<SimulatedCloud *> TrtcSimulator::subClouds() const
{
    // The list is a copy but its pointers are not owned; one goes stale when its sub cloud is
    // destroyed.
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->subs;
}

int TrtcSimulator::sharedCloudsCreated() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sharedCreated;
}

void TrtcSimulator::reset()
{
    // Done before the lock is taken, so clearCalls() is free to lock the same mutex.
    clearCalls();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->setDefaults();
}

void TrtcSimulator::setRemoteViewCallsCountedOnly(bool countedOnly)
{
    // Relaxed order is enough because no other data is published through this flag.
    d->remoteViewsCountedOnly.store(countedOnly, std::memory_order_relaxed);
}

bool TrtcSimulator::remoteViewCallsCountedOnly() const
{
    return d->remoteViewsCountedOnly.load(std::memory_order_relaxed);
}

quint64 TrtcSimulator::remoteViewCalls() const
{
    return d->remoteViewCalls.load(std::memory_order_relaxed);
}

void TrtcSimulator::remoteViewCalled()
{
    // The atomic add loses no call when several threads count at once. Nothing sets the count
    // back, so callers compare it with an earlier reading.
    d->remoteViewCalls.fetch_add(1, std::memory_order_relaxed);
}

void TrtcSimulator::setEnterRoomResult(int result)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->enterRoomResult = result;
}

int TrtcSimulator::enterRoomResult() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->enterRoomResult;
}

void TrtcSimulator::setStartPublishingResult(int errCode, const QString &errMsg)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->publishResult = {errCode, errMsg};
}

void TrtcSimulator::setStartPublishCDNStreamResult(int errCode, const QString &errMsg)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->cdnResult = {errCode, errMsg};
}

QPair<int, QString> TrtcSimulator::startPublishingResult() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->publishResult;
}

QPair<int, QString> TrtcSimulator::startPublishCDNStreamResult() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->cdnResult;
}

void TrtcSimulator::setSubCloudCreationFails(bool fails)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->subCloudFails = fails;
}

bool TrtcSimulator::subCloudCreationFails() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->subCloudFails;
}

void TrtcSimulator::setSendResult(bool ok)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->sendOk = ok;
}

bool TrtcSimulator::sendResult() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sendOk;
}

void TrtcSimulator::setDeviceManagerAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->deviceManager = available;
}

bool TrtcSimulator::deviceManagerAvailable() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->deviceManager;
}

void TrtcSimulator::setDevices(int type, const QList<SimDevice> &devices)
{
    // The arrays have three entries, so a type such as 3 would reach past the end; it is ignored
    // here, and the getters answer it with an empty list or false.
    if (type < 0 || type > 2)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->devices[type] = devices;
}

void TrtcSimulator::setDeviceListAvailable(int type, bool available)
{
    if (type < 0 || type > 2)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->listAvailable[type] = available;
}

QList<SimDevice> TrtcSimulator::devices(int type) const
{
    if (type < 0 || type > 2)
        return {};
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->devices[type];
}

bool TrtcSimulator::deviceListAvailable(int type) const
{
    if (type < 0 || type > 2)
        return false;
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->listAvailable[type];
}

int TrtcSimulator::outstandingDeviceObjects() const
{
    return d->outstandingDeviceObjects.load();
}

void TrtcSimulator::setScreenCaptureSources(const QList<SimScreenSource> &sources)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->sources = sources;
}

QList<SimScreenSource> TrtcSimulator::screenCaptureSources() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sources;
}

void TrtcSimulator::setScreenCaptureListAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->sourceListAvailable = available;
}

bool TrtcSimulator::screenCaptureListAvailable() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sourceListAvailable;
}

void TrtcSimulator::setSpeedTestResults(const QList<SimSpeedTestResult> &results)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->speedTestResults = results;
}

QList<SimSpeedTestResult> TrtcSimulator::speedTestResults() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->speedTestResults;
}

void TrtcSimulator::setTestVolumes(uint32_t micVolume, uint32_t speakerVolume)
{
    // Both volumes change under one lock, but the getters lock separately, so a reader may see one
    // old and one new value.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->testMicVolume = micVolume;
    d->testSpeakerVolume = speakerVolume;
}

uint32_t TrtcSimulator::testMicVolume() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->testMicVolume;
}

uint32_t TrtcSimulator::testSpeakerVolume() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->testSpeakerVolume;
}

void TrtcSimulator::cloudCreated(SimulatedCloud *cloud)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Only sub clouds are listed; the shared one is already reachable through g_shared and is just
    // counted.
    if (cloud->isSubCloud())
        d->subs.append(cloud);
    else
        ++d->sharedCreated;
}

void TrtcSimulator::cloudDestroyed(SimulatedCloud *cloud)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // For the shared cloud, which was never listed, this finds nothing to remove.
    d->subs.removeAll(cloud);
}

void TrtcSimulator::deviceObjectCreated()
{
    // Must be balanced by one deviceObjectReleased() per object, or the count never returns to 0.
    ++d->outstandingDeviceObjects;
}

void TrtcSimulator::deviceObjectReleased()
{
    --d->outstandingDeviceObjects;
}

} // namespace sim
} // namespace trtc

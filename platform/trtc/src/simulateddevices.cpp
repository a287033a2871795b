/*
 * Answers device calls and builds screen-source lists from the simulator's data instead of real
 * hardware. Each device-manager call is journaled through record() first, then checked, then
 * answered from TrtcSimulator's devices or from per-kind state kept under m_mutex. Starting a
 * microphone or speaker test sends one volume report through the cloud's deliver(). The lists and
 * infos handed out own their strings and pictures, tell the simulator when they are created and
 * released, and have to be ended with release().
 */
#include "simulateddevices.h"

#include "testpicture.h"
#include "videopainter.h"

namespace trtc {
namespace sim {

namespace {

// A kind indexes the manager's three-element arrays, so every method that takes one has to pass
// this check before touching them: 2 is accepted, 3 and -1 are not.
bool validKind(int type)
{
    return type >= 0 && type <= 2;
}

class SimDeviceCollection : public ITRTCDeviceCollection
{
public:
    explicit SimDeviceCollection(const QList<SimDevice> &devices)
    {
        for (const auto &d : devices) {
            // The getters return pointers into these copies, so a name or id stays valid until
            // release(), even if the simulator's devices change meanwhile.
            m_names.push_back(d.name.toStdString());
            m_ids.push_back(d.id.toStdString());
        }
        // Paired with deviceObjectReleased() in release(), so the simulator hears of both ends of
        // the object's life.
        TrtcSimulator::instance()->deviceObjectCreated();
    }
    uint32_t getCount() override { return uint32_t(m_names.size()); }
    const char *getDeviceName(uint32_t index) override { return index < m_names.size() ? m_names[index].c_str() : nullptr; }
    const char *getDevicePID(uint32_t index) override { return index < m_ids.size() ? m_ids[index].c_str() : nullptr; }
    void release() override
    {
        TrtcSimulator::instance()->deviceObjectReleased();
        delete this;
    }

private:
    // Private, so the object can't live on the stack; release() is what deletes it.
    ~SimDeviceCollection() override = default;
    std::vector<std::string> m_names;
    std::vector<std::string> m_ids;
};

class SimDeviceInfo : public ITRTCDeviceInfo
{
public:
    explicit SimDeviceInfo(const SimDevice &device)
        : m_name(device.name.toStdString())
        , m_id(device.id.toStdString())
    {
        TrtcSimulator::instance()->deviceObjectCreated();
    }
    const char *getDeviceName() override { return m_name.c_str(); }
    const char *getDevicePID() override { return m_id.c_str(); }
    void release() override
    {
        TrtcSimulator::instance()->deviceObjectReleased();
        delete this;
    }

private:
    ~SimDeviceInfo() override = default;
    std::string m_name;
    std::string m_id;
};

} // namespace

SimulatedDeviceManager::SimulatedDeviceManager(SimulatedCloud *cloud)
    : m_cloud(cloud)
{
}

// Callers run this before any validation, so the journal also holds the calls that go on to fail.
void SimulatedDeviceManager::record(const char *method, QVariantMap args)
{
    TrtcSimulator::instance()->recordCall({m_cloud->tag(), QString::fromLatin1(method), std::move(args)});
}

ITRTCDeviceCollection *SimulatedDeviceManager::getDevicesList(int type)
{
    record("getDevicesList", {{"type", type}});
    auto *sim = TrtcSimulator::instance();
    if (!validKind(type) || !sim->deviceListAvailable(type))
        return nullptr;
    // An available kind without devices gives a collection with a count of 0; null is kept for an
    // invalid kind or an unavailable list.
    return new SimDeviceCollection(sim->devices(type));
}

int SimulatedDeviceManager::setCurrentDevice(int type, const char *deviceId)
{
    QVariantMap args{{"type", type}};
    // A null id leaves the key out of the entry, while an empty one is recorded as an empty
    // string.
    if (deviceId)
        args.insert("deviceId", QString::fromUtf8(deviceId));
    record("setCurrentDevice", args);
    if (!validKind(type) || !deviceId)
        return -1;
    const QString id = QString::fromUtf8(deviceId);
    for (const auto &d : TrtcSimulator::instance()->devices(type)) {
        // Only an id found in the present list is stored, so a failed call leaves the earlier
        // choice in place.
        if (d.id == id) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_currentId[type] = id;
            return 0;
        }
    }
    return -1;
}

ITRTCDeviceInfo *SimulatedDeviceManager::getCurrentDevice(int type)
{
    record("getCurrentDevice", {{"type", type}});
    auto *sim = TrtcSimulator::instance();
    if (!validKind(type) || !sim->deviceListAvailable(type))
        return nullptr;
    const auto devices = sim->devices(type);
    if (devices.isEmpty())
        return nullptr;
    QString current;
    {
        // The id is copied under the lock and the lock dropped at once, so the info object below,
        // which calls the simulator, is made without holding m_mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        current = m_currentId[type];
    }
    for (const auto &d : devices) {
        if (d.id == current)
            return new SimDeviceInfo(d);
    }
    // Reached when nothing was chosen or the chosen device is gone. The stored id is kept: with A
    // and B listed and B chosen, removing B yields A, and B is current again once it is back.
    return new SimDeviceInfo(devices.first());
}

int SimulatedDeviceManager::setCurrentDeviceVolume(int type, uint32_t volume)
{
    record("setCurrentDeviceVolume", {{"type", type}, {"volume", volume}});
    if (!validKind(type))
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored as given, without clamping, so the getter returns exactly what was set.
    m_volume[type] = volume;
    return 0;
}

uint32_t SimulatedDeviceManager::getCurrentDeviceVolume(int type)
{
    record("getCurrentDeviceVolume", {{"type", type}});
    if (!validKind(type))
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume[type];
}

int SimulatedDeviceManager::setCurrentDeviceMute(int type, bool mute)
{
    record("setCurrentDeviceMute", {{"type", type}, {"mute", mute}});
    if (!validKind(type))
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mute[type] = mute;
    return 0;
}

bool SimulatedDeviceManager::getCurrentDeviceMute(int type)
{
    record("getCurrentDeviceMute", {{"type", type}});
    if (!validKind(type))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mute[type];
}

int SimulatedDeviceManager::startCameraDeviceTest(TXView view)
{
    record("startCameraDeviceTest", {{"view", qlonglong(view)}});
    // stopCameraDeviceTest() gets no view, so it clears by the same tag and label that are passed
    // here.
    simcore::VideoPainter::paint(m_cloud->tag(), view, QStringLiteral("camera test"));
    return 0;
}

int SimulatedDeviceManager::stopCameraDeviceTest()
{
    record("stopCameraDeviceTest", {});
    simcore::VideoPainter::clear(m_cloud->tag(), QStringLiteral("camera test"));
    return 0;
}

int SimulatedDeviceManager::startMicDeviceTest(uint32_t interval)
{
    record("startMicDeviceTest", {{"interval", interval}});
    // The first level report; a test adds more through the cloud's deliver().
    const uint32_t volume = TrtcSimulator::instance()->testMicVolume();
    // The level is captured by value, so this report keeps the one set at the time of the call. No
    // timer runs; the interval only reaches the journal.
    m_cloud->deliver(QStringLiteral("onTestMicVolume"), [volume](ITRTCCloudCallback *c) { c->onTestMicVolume(volume); });
    return 0;
}

int SimulatedDeviceManager::stopMicDeviceTest()
{
    record("stopMicDeviceTest", {});
    return 0;
}

int SimulatedDeviceManager::startSpeakerDeviceTest(const char *filePath)
{
    QVariantMap args;
    if (filePath)
        args.insert("filePath", QString::fromUtf8(filePath));
    record("startSpeakerDeviceTest", args);
    // Null and empty paths both fail. The file itself is not opened, so any other path counts as
    // playable.
    if (!filePath || !*filePath)
        return -1;
    const uint32_t volume = TrtcSimulator::instance()->testSpeakerVolume();
    m_cloud->deliver(QStringLiteral("onTestSpeakerVolume"),
                     [volume](ITRTCCloudCallback *c) { c->onTestSpeakerVolume(volume); });
    return 0;
}

int SimulatedDeviceManager::stopSpeakerDeviceTest()
{
    record("stopSpeakerDeviceTest", {});
    return 0;
}

SimScreenSourceList::SimScreenSourceList(const QList<SimScreenSource> &sources, const TRTCSize &thumbSize,
                                         const TRTCSize &iconSize)
    : m_sources(sources)
{
    TrtcSimulator::instance()->deviceObjectCreated();
    // Taken by reference so that the pictures land in this list's own copy; the caller's sources
    // stay as they were.
    for (auto &s : m_sources) {
        // Added before the paintImages check, so that m_names keeps the same indexes as m_sources.
        m_names.push_back(s.name.toStdString());
        if (!s.paintImages)
            continue;
        // A picture supplied with the source is kept; only a missing one is painted.
        if (s.thumb.isEmpty()) {
            const TestPicture thumb = testPicture(thumbSize.cx, thumbSize.cy, s.name);
            s.thumb = thumb.bgra;
            // The size comes from the picture, not from the request, because testPicture() caps
            // each side at 1024: a request for 2000 x 500 gives 1024 x 500.
            s.thumbWidth = thumb.width;
            s.thumbHeight = thumb.height;
        }
        if (s.icon.isEmpty()) {
            const TestPicture icon = testPicture(iconSize.cx, iconSize.cy, QString());
            s.icon = icon.bgra;
            s.iconWidth = icon.width;
            s.iconHeight = icon.height;
        }
    }
}

void SimScreenSourceList::release()
{
    TrtcSimulator::instance()->deviceObjectReleased();
    delete this;
}

TRTCScreenCaptureSourceInfo SimScreenSourceList::getSourceInfo(uint32_t index)
{
    TRTCScreenCaptureSourceInfo info;
    // An index past the end gets a default-constructed info rather than an error.
    if (index >= uint32_t(m_sources.size()))
        return info;
    const auto &s = m_sources.at(int(index));
    info.type = s.type;
    info.sourceId = TXView(s.sourceId);
    // A null name is passed on as a null pointer, distinct from an empty name. This pointer and
    // the pixel pointers below refer to the list's own data and end with release().
    info.sourceName = s.name.isNull() ? nullptr : m_names[index].c_str();
    if (!s.thumb.isEmpty())
        info.thumbBGRA = {s.thumb.constData(), uint32_t(s.thumb.size()), s.thumbWidth, s.thumbHeight};
    if (!s.icon.isEmpty())
        info.iconBGRA = {s.icon.constData(), uint32_t(s.icon.size()), s.iconWidth, s.iconHeight};
    return info;
}

} // namespace sim
} // namespace trtc

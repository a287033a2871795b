/*
 * Routes the class's calls to a video vendor's engine. The constructor makes three engine objects,
 * for Agora, for Tencent and for any other manufacturer, and m_engine points at the current one.
 * General calls such as leaveRoom go through m_engine, while calls that name a vendor, such as
 * leaveAgoraRoom, go to that engine whichever is current. Events come back through dispatch, which
 * emits one of two signals. The user's volume and device choices are kept in UserDataUtil, so they
 * outlast a change of vendor.
 */
#include "rtcmanager.h"

#include "agoraclassengine.h"
#include "cseatlink.h"
#include "configuremanager.h"
#include "confhublogging.h"
#include "devicemanger.h"
#include "interactionmanager.h"
#include "path.h"
#include "roomsendercheck.h"
#include "rtcinfomanager.h"
#include "signalcommand.h"
#include "studentprofile.h"
#include "tencentclassengine.h"
#include "unlistedvendorengine.h"
#include "userdatautil.h"

#include <QFile>
#include <QJsonObject>
#include <QMetaMethod>

namespace {

// The room settings the user stored: nothing yet, sound at the stored volume, muted.
constexpr int kVolumeNotStored = 0;
constexpr int kVolumeOn = 1;
constexpr int kVolumeMuted = 2;

// What switchTencentChannel always answers.
constexpr int kTencentOneRoom = 100;

// Where the configuration keeps the speed test's application id.
const QString kSpeedTestAppIdKey = QStringLiteral("trtcSpeedTestAppId");

} // namespace

RtcManager *RtcManager::m_sRtcManager = nullptr;

// The first call makes the manager, without a QObject parent, so it lives until freeSingleton and
// has the thread of that first call as its Qt thread.
RtcManager *RtcManager::getInstance()
{
    if (!m_sRtcManager)
        m_sRtcManager = new RtcManager(nullptr);
    return m_sRtcManager;
}

void RtcManager::freeSingleton()
{
    delete m_sRtcManager;
    // With the pointer cleared, a later getInstance makes a new manager instead of returning the
    // deleted one. A second freeSingleton then deletes null, which does nothing.
    m_sRtcManager = nullptr;
}

// The engines receive a reference to a manager still being built: the info and interaction
// managers are made only in the body below, so an engine's constructor must not use them. The
// unlisted engine is built from *m_tencentEngine, so that member has to be initialised before it.
RtcManager::RtcManager(QObject *parent)
    : QObject(parent)
    , m_deviceManger(new DeviceManger(this))
    , m_agoraEngine(std::make_unique<AgoraClassEngine>(*this))
    , m_tencentEngine(std::make_unique<TencentClassEngine>(*this))
    , m_unlistedEngine(std::make_unique<UnlistedVendorEngine>(*this, *m_tencentEngine))
{
    m_rtcInfoManager = new RtcInfoManager(this);
    m_interactionManager = new InteractionManager(this);
    // Needs all three engines to exist, and leaves m_engine set from here until the destructor.
    m_engine = &engineFor(m_rtcManufacturer);
    // Queued connections can carry only registered argument types. Such a receiver gets a copy of
    // the pointer, not of the map it points to.
    qRegisterMetaType<QVariantMap *>("QVariantMap*");
}

RtcManager::~RtcManager()
{
    // The Agora engine object stops its events before it goes; the handlers that
    // outlive this manager stop emitting on it.
    m_engine = nullptr;
    // This one was given a reference to the Tencent engine, so it goes before it.
    m_unlistedEngine.reset();
    m_agoraEngine.reset();
    m_tencentEngine.reset();
    RoomSenderCheck::instance().forget();
}

// Never answers null: a manufacturer that is neither Agora nor Tencent gets the unlisted engine.
// Valid only while the engines live, from the constructor to the destructor.
ClassEngine &RtcManager::engineFor(RtcManufacturer manufacturer) const
{
    switch (manufacturer) {
    case RtcManufacturerAgora:
        return *m_agoraEngine;
    case RtcManufacturerTencent:
        return *m_tencentEngine;
    }
    return *m_unlistedEngine;
}

// Only changes which engine later calls reach. No engine is set up and no room is left or entered
// here; switchRtcManufacturer does that work and ends with this call.
void RtcManager::setRtcManufacturer(RtcManufacturer manufacturer)
{
    m_rtcManufacturer = manufacturer;
    m_engine = &engineFor(manufacturer);
}

// The match is exact and case-sensitive: "agora" selects Agora, while "Agora" or an empty name
// leaves the current vendor in place.
void RtcManager::setRtcManufacturer(const QString &name)
{
    if (name == QLatin1String("agora"))
        setRtcManufacturer(RtcManufacturerAgora);
    else if (name == QLatin1String("tencent"))
        setRtcManufacturer(RtcManufacturerTencent);
}

// An unknown name keeps the previous type. The stored type decides which teacher's room
// switchRtcManufacturer enters; enterRoom uses its own argument instead.
void RtcManager::setTeacherType(const QString &name)
{
    if (name == QLatin1String("teacher"))
        m_teacherType = TeacherTypeTeacher;
    else if (name == QLatin1String("assistant"))
        m_teacherType = TeacherTypeAssistant;
}

// The Agora engine holds this pointer, whichever vendor is current. It can be null, so callers
// check it, as playAudio does.
CSeatlink *RtcManager::getStudentLive() const
{
    return m_agoraEngine->seatlink();
}

void RtcManager::setStudentLive(CSeatlink *studentLive)
{
    m_agoraEngine->setSeatlink(studentLive);
}

void RtcManager::setTencentSetupResultHook(std::function<int(int)> hook)
{
    m_tencentEngine->setSetupResultHook(std::move(hook));
}

bool RtcManager::hasEventReceiver() const
{
    return hasReceiver(EventSignal::Agora) || hasReceiver(EventSignal::Tencent);
}

// The two signal lookups are done once and kept in statics; the connection itself is asked for on
// each call, so a receiver that connects later is seen.
bool RtcManager::hasReceiver(EventSignal signal) const
{
    static const QMetaMethod agora = QMetaMethod::fromSignal(&RtcManager::dispatchEventAgora);
    static const QMetaMethod tencent = QMetaMethod::fromSignal(&RtcManager::dispatchEventTencent);
    return isSignalConnected(signal == EventSignal::Agora ? agora : tencent);
}

// Emits in the calling thread. Directly connected receivers have finished with the map when this
// returns, while queued ones have not yet run.
void RtcManager::dispatch(EventSignal signal, QVariantMap *map)
{
    if (signal == EventSignal::Agora)
        emit dispatchEventAgora(map);
    else
        emit dispatchEventTencent(map);
}

// ---- set-up ----

void RtcManager::initRtc()
{
    m_engine->setUp();
}

void RtcManager::initRtcAgora()
{
    m_agoraEngine->setUpRtc();
}

void RtcManager::initAgoraRtm()
{
    m_agoraEngine->setUpSignalling();
}

bool RtcManager::initTencentRtc()
{
    return m_tencentEngine->setUpRtc();
}

void RtcManager::initTencentIm()
{
    m_tencentEngine->setUpIm();
}

// ---- rooms ----

void RtcManager::enterRoom(TeacherType teacherType, bool, bool)
{
    // An engine without rooms has nothing to enter, and the stored volume settings stay untouched
    // too.
    if (!m_engine->hasRooms())
        return;
    m_engine->enterRoom(teacherType);
    // Comes after entering, so that the volume is applied by the engine that has just been told to
    // enter. The two flags of the signature are not used.
    restoreRoomVolume();
}

// Brings the user's stored sound setting to the current engine. With state 1 and a stored volume
// of 60 the engine gets 60; with state 2 it gets 0.
void RtcManager::restoreRoomVolume()
{
    UserDataUtil *settings = UserDataUtil::getInstance();
    int volume = 0;
    switch (settings->getAgoraVolumMute()) {
    case kVolumeNotStored:
        // First use: the state is recorded as on, and the engine keeps the volume it has, since
        // the user has not chosen one.
        settings->setAgoraVolumMute(kVolumeOn);
        return;
    case kVolumeOn:
        volume = settings->getAgoraVolum();
        break;
    case kVolumeMuted:
        // The stored volume is not overwritten, so it is still there when the sound is turned on
        // again.
        volume = 0;
        break;
    default:
        // A state outside the three known ones changes neither the engine nor the settings.
        return;
    }
    setRoomVolume(volume);
}

void RtcManager::setRoomVolume(int volume)
{
    m_engine->setRoomVolume(volume);
}

void RtcManager::enterAgoraRoom(TeacherType teacherType, bool, bool)
{
    m_agoraEngine->enterRoom(teacherType);
}

void RtcManager::enterAgoraRtc(TeacherType teacherType, bool, bool)
{
    m_agoraEngine->enterRtc(teacherType);
}

void RtcManager::enterAgoraRtm(TeacherType teacherType)
{
    m_agoraEngine->enterSignalling(teacherType);
}

void RtcManager::enterTencentRoom(TeacherType teacherType)
{
    m_tencentEngine->enterRoom(teacherType);
}

QString RtcManager::createEnterRoomParam() const
{
    return m_tencentEngine->enterRoomParam();
}

void RtcManager::enterTencentRtc()
{
    m_tencentEngine->enterRtc();
}

void RtcManager::enterTencentIm()
{
    m_tencentEngine->enterIm();
}

void RtcManager::leaveRoom()
{
    m_engine->leaveRoom();
}

void RtcManager::leaveAgoraRoom()
{
    m_agoraEngine->leaveRoom();
}

void RtcManager::leaveAgoraRtc()
{
    m_agoraEngine->leaveRtc();
}

void RtcManager::leaveAgoraRtm()
{
    m_agoraEngine->leaveSignalling();
}

void RtcManager::leaveTencentRoom()
{
    m_tencentEngine->leaveRoom();
}

// Moves a running class to another vendor: set up the new engine, leave the other lines' rooms,
// enter the new room, then make the engine current. Until the last step m_engine is still the old
// one, so the steps before it work on next directly.
void RtcManager::switchRtcManufacturer(RtcManufacturer manufacturer)
{
    qCDebug(lcConfhub) << "===============正在切换直播Live线路===================";
    ClassEngine &next = engineFor(manufacturer);
    // The line switched to needs its engines; the one in use has them already.
    next.setUp();
    // A vendor without rooms only becomes current; the Agora and Tencent rooms are not left for
    // it.
    if (next.hasRooms()) {
        for (ClassEngine *line : {static_cast<ClassEngine *>(m_agoraEngine.get()),
                                  static_cast<ClassEngine *>(m_tencentEngine.get())}) {
            // The engine switched to is spared, so choosing the vendor already in use does not
            // leave its room before entering again.
            if (line != &next)
                line->leaveRoom();
        }
        qCDebug(lcConfhub) << next.lineSwitchNotice();
        // Takes the type kept by setTeacherType, as the switch itself is not told which teacher is
        // on.
        next.enterRoom(m_teacherType);
    }
    setRtcManufacturer(manufacturer);
}

void RtcManager::destroyAgoraRtc()
{
    m_agoraEngine->destroy();
}

// ---- link-mic ----

void RtcManager::handsUp(const QString &text)
{
    m_engine->sendToTeacher(text.toUtf8(), ClassEngine::TeacherCommand::HandUp);
}

void RtcManager::cancleHandsUp(const QString &text)
{
    m_engine->sendToTeacher(text.toUtf8(), ClassEngine::TeacherCommand::CancelHandUp);
}

void RtcManager::agreeInteraction(const QString &text)
{
    m_engine->sendToTeacher(text.toUtf8(), ClassEngine::TeacherCommand::AcceptInvitation);
}

void RtcManager::rejectInteraction(const QString &text)
{
    m_engine->sendToTeacher(text.toUtf8(), ClassEngine::TeacherCommand::RefuseInvitation);
}

// Builds the announcement from the student's profile as it is at this moment and sends it through
// the named vendor's engine, which need not be the current one.
void RtcManager::upMicrophone(RtcManufacturer vendor)
{
    engineFor(vendor).announceOnMicrophone(SignalCommand::announceOnMicrophone(StudentProfile::current()).toUtf8());
}

void RtcManager::upMicrophone()
{
    upMicrophone(m_rtcManufacturer);
}

void RtcManager::downMicrophone()
{
    m_engine->announceOffMicrophone();
}

void RtcManager::hangUp()
{
    m_engine->hangUp();
}

void RtcManager::hangUp(const QString &text)
{
    m_engine->hangUp(text.toUtf8());
}

void RtcManager::confirmAcceptance(const QString &text)
{
    m_engine->confirmAcceptance(text.toUtf8());
}

// True means only that the path was handed to the Agora engine object, not that sound is heard;
// false means there is no such object. The path is converted to the system's file name encoding,
// and the converted bytes live until the call returns.
bool RtcManager::playAudio(const QString &filePath)
{
    CSeatlink *engine = getStudentLive();
    if (!engine)
        return false;
    engine->playAudio(QFile::encodeName(filePath).constData());
    return true;
}

void RtcManager::hangUpPlus()
{
    m_engine->hangUpPlus();
}

void RtcManager::rememberInvitingTeacher(const QString &peer)
{
    m_engine->rememberInvitingTeacher(peer);
}

bool RtcManager::readQuestion(const QByteArray &text, QVariantMap *problem) const
{
    return m_engine->readQuestion(text, problem);
}

// ---- the student's own media ----

void RtcManager::goOnMicrophone(HWND preview)
{
    // Without an interaction manager the student goes on with sound only.
    const MediaType media = m_interactionManager ? m_interactionManager->getMediaType() : MediaTypeAudio;
    m_engine->goOnMicrophone(media, preview);
}

void RtcManager::goOffMicrophone()
{
    m_engine->goOffMicrophone();
}

bool RtcManager::muteOwnCamera(bool mute)
{
    return m_engine->muteOwnCamera(mute);
}

QString RtcManager::ownStreamKey(const QString &studentKey) const
{
    return m_engine->ownStreamKey(studentKey);
}

// ---- streams ----

void RtcManager::stopTeacherStreams()
{
    m_engine->stopTeacherStreams(m_currentRtcUser);
}

void RtcManager::placeTeacherCamera(TeacherCameraPlace place, HWND teacherArea, HWND coursewareArea)
{
    m_engine->placeTeacherCamera(place, teacherArea, coursewareArea, m_currentRtcUser);
}

// ---- channel switch ----

int RtcManager::switchChannel(TeacherType type)
{
    return m_agoraEngine->switchChannel(type);
}

// Ignores its argument and calls no engine, so the answer is 100 for every teacher type.
int RtcManager::switchTencentChannel(TeacherType)
{
    return kTencentOneRoom;
}

// ---- devices and volumes ----

RtcManager::DeviceListKind RtcManager::deviceListKind() const
{
    return m_engine->deviceListKind();
}

// Sets up the Agora engine's devices whichever vendor is current; enumDevices below reads its
// lists from the same engine.
void RtcManager::initDevice()
{
    m_agoraEngine->setUpDevices();
}

void RtcManager::enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &loudspeakers,
                             std::vector<AV_Device> &cameras)
{
    m_agoraEngine->enumDevices(microphones, loudspeakers, cameras);
}

void RtcManager::testNetwork(bool start)
{
    m_engine->testNetwork(start);
}

// Answers the configured id, or 0 when there is none to use. The text "123" and the number 123
// both give 123; a missing key, the text "abc" and -5 all give 0.
qint64 RtcManager::speedTestAppId()
{
    const QJsonValue value = ConfigureManager::Instance().getConfigJson()->config().value(kSpeedTestAppIdKey);
    const qint64 appId = value.isString() ? value.toString().toLongLong() : qint64(value.toDouble());
    return appId > 0 ? appId : 0;
}

QString RtcManager::testSoundPath()
{
    return PATH::Instance().appDir() + QLatin1Char('/') + QLatin1String(kTestSound);
}

void RtcManager::testLoudspeaker(bool start)
{
    m_engine->testLoudspeaker(start);
}

void RtcManager::testMicrophone(bool start)
{
    m_engine->testMicrophone(start);
}

void RtcManager::testCamera(bool start, HWND window)
{
    m_engine->testCamera(start, window);
}

void RtcManager::setMicrophoneVolume(int volume)
{
    m_engine->setMicrophoneVolume(volume);
}

void RtcManager::setLoudspeakerVolume(int volume)
{
    m_engine->setLoudspeakerVolume(volume);
}

// Read from the Agora engine, whereas setMicrophoneVolume goes to the current one.
int RtcManager::getMicrophoneVolume()
{
    return m_agoraEngine->microphoneVolume();
}

int RtcManager::getLoudspeakerVolume()
{
    return m_agoraEngine->loudspeakerVolume();
}

namespace {
// An empty id names no device: a list being cleared or refilled passes one on
// its way, and storing it would lose the student's choice.
bool noDeviceIn(const QString &id, const char *kind)
{
    if (!id.isEmpty())
        return false;
    qCDebug(lcConfhub) << "no" << kind << "chosen: an empty device id is neither applied nor stored";
    return true;
}
} // namespace

// The choice is stored first and then passed to the current engine, whose result is not looked at,
// so the setting is kept even if the device cannot be selected. setLoudspeaker and setCamera
// follow the same order.
void RtcManager::setMicrophone(const QString &id)
{
    if (noDeviceIn(id, "microphone"))
        return;
    UserDataUtil::getInstance()->setMicrophoneId(id);
    m_engine->selectDevice(ClassEngine::Device::Microphone, id.toUtf8());
}

void RtcManager::setLoudspeaker(const QString &id)
{
    if (noDeviceIn(id, "loudspeaker"))
        return;
    UserDataUtil::getInstance()->setLoudspeakerId(id);
    m_engine->selectDevice(ClassEngine::Device::Loudspeaker, id.toUtf8());
}

void RtcManager::setCamera(const QString &id)
{
    if (noDeviceIn(id, "camera"))
        return;
    UserDataUtil::getInstance()->setCameraId(id);
    m_engine->selectDevice(ClassEngine::Device::Camera, id.toUtf8());
}

void RtcManager::setAgoraVolume(int volume)
{
    m_agoraEngine->setRoomVolume(volume);
}

void RtcManager::setTencentVolume(int volume)
{
    m_tencentEngine->setRoomVolume(volume);
}

// Reaches the Agora engine only; the user is named by that vendor's numeric id.
void RtcManager::muteRemoteAudioStream(int uid, bool mute)
{
    m_agoraEngine->muteRemoteAudioStream(uid, mute);
}

#include "rtcmanager.h"

#include "agorartminfo.h"
#include "appproperties.h"
#include "configuremanager.h"
#include "confhublogging.h"
#include "cseatlink.h"
#include "devicemanger.h"
#include "imhandler.h"
#include "imsdkwrap.h"
#include "interactionmanager.h"
#include "mediabridge.h"
#include "modalbox.h"
#include "path.h"
#include "roomsendercheck.h"
#include "rtchandler.h"
#include "rtcinfomanager.h"
#include "rtmhander.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "secretmatcher.h"
#include "signalcommand.h"
#include "signalvocabulary.h"
#include "studentprofile.h"
#include "tencentiminfo.h"
#include "tencentrtchandler.h"
#include "tencentrtcinfo.h"
#include "userdatautil.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

#include <map>
#include <memory>
#include <string>

namespace V = SignalVocabulary;

namespace {

// Engine set-up of the Tencent engine: TRTC, its log level and the wrapper's.
constexpr int kTrtcSdkType = 1;
constexpr int kTrtcLogLevel = 4;
constexpr int kWrapperLogLevel = 0;

// The room settings the user stored: nothing yet, sound at the stored volume, muted.
constexpr int kVolumeNotStored = 0;
constexpr int kVolumeOn = 1;
constexpr int kVolumeMuted = 2;

// The Agora microphone's volume when a class sets its devices up.
constexpr int kAgoraMicrophoneSetupVolume = 255;

// The engine switch's main room.
constexpr int kMainRoom = 1;

// What switchChannel answers without the engine object, and switchTencentChannel always.
constexpr int kNoEngineObject = -1;
constexpr int kTencentOneRoom = 100;

// The channel switch's log lines, each followed by a channel name.
struct SwitchLines {
    const char *switching;
    const char *rtcFailed;
    const char *rtmFailed;
};
const SwitchLines kTeacherSwitchLines{"切换rtc Teacher 频道:", "切换rtc Teacher 频道失败:", "切换rtm Teacher频道失败:"};
const SwitchLines kAssistantSwitchLines{"切换rtc assistant 频道:", "切换rtc assistant 频道失败:",
                                        "切换rtm assistant 频道失败:"};

// Where the configuration keeps the speed test's application id.
const QString kSpeedTestAppIdKey = QStringLiteral("trtcSpeedTestAppId");

// The one Tencent engine handler of the process: the engine keeps it for good.
TencentRtcHandler &tencentRtcHandler()
{
    static auto *handler = new TencentRtcHandler;
    return *handler;
}

// The IM wrapper keeps the handler of every set-up until the process ends (results
// of its calls may still be on their way): one handler per student id, made on its
// first set-up and reused by every later class, its id never written again while
// the IM thread may read it. Called on the GUI thread.
IMHandler *imHandlerOf(const std::string &ownUserId)
{
    static auto *handlers = new std::map<std::string, std::unique_ptr<IMHandler>>;
    std::unique_ptr<IMHandler> &handler = (*handlers)[ownUserId];
    if (!handler) {
        handler = std::make_unique<IMHandler>();
        handler->ownUserId = ownUserId;
    }
    return handler.get();
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray volumeRequest(int volume)
{
    return compactJson({{QStringLiteral("volume"), volume}});
}

TencentIMInfo *tencentImInfo()
{
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    return identities ? identities->getTencentIMInfo() : nullptr;
}

AgoraRtmInfo *agoraRtmInfo()
{
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    return identities ? identities->getAgoraRtmInfo() : nullptr;
}

int idOf(const AppProperty<QString> &property)
{
    return property.get().toInt();
}

// The credentials this class hands to the vendors are masked in every log.
void protectRoomSecrets(const RtcInfoManager *rooms)
{
    for (const auto *token : {&AppProperties::rtcToken, &AppProperties::rtcTokenSec, &AppProperties::rtmToken,
                              &AppProperties::rtmTokenSec})
        SecretMatcher::registerSecret(token->get());
    if (const TencentRtcInfo *room = rooms ? rooms->getTencentRtcInfo() : nullptr) {
        SecretMatcher::registerSecret(room->getSignature());
        if (room->getAppId() != 0)
            SecretMatcher::registerSecret(QString::number(room->getAppId()));
    }
    if (const TencentIMInfo *im = tencentImInfo()) {
        SecretMatcher::registerSecret(im->getSignature());
        if (im->getAppId() != 0)
            SecretMatcher::registerSecret(QString::number(im->getAppId()));
    }
}

void warnTencentSetupRefused()
{
    qCWarning(lcConfhub) << "初始化失败";
    // Boxes and beeps need a widget application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::beep();
    ModalBox::warning(nullptr, QStringLiteral("警告"), QStringLiteral("腾讯rtcSDK初始化失败，请联系技术人员"),
                      QMessageBox::Ok);
}

} // namespace

RtcManager *RtcManager::m_sRtcManager = nullptr;

RtcManager *RtcManager::getInstance()
{
    if (!m_sRtcManager)
        m_sRtcManager = new RtcManager(nullptr);
    return m_sRtcManager;
}

void RtcManager::freeSingleton()
{
    delete m_sRtcManager;
    m_sRtcManager = nullptr;
}

RtcManager::RtcManager(QObject *parent)
    : QObject(parent)
    , m_deviceManger(new DeviceManger(this))
{
    m_rtcInfoManager = new RtcInfoManager(this);
    m_interactionManager = new InteractionManager(this);
    qRegisterMetaType<QVariantMap *>("QVariantMap*");
}

RtcManager::~RtcManager()
{
    // The engine object stops its events before it goes; the handlers that outlive
    // this manager stop emitting on it.
    destroyAgoraRtc();
    if (m_rtcHandler)
        m_rtcHandler->setRtcManager(nullptr);
    if (m_rtmHander)
        m_rtmHander->setRtcManager(nullptr);
    delete m_rtcHandler;
    delete m_rtmHander;
    if (m_imHandler)
        m_imHandler->setRtcManager(nullptr);
    if (m_tencentRtcInited)
        tencentRtcHandler().releaseRtcManager(this);
    RoomSenderCheck::instance().forget();
}

void RtcManager::setRtcManufacturer(const QString &name)
{
    if (name == QLatin1String("agora"))
        m_rtcManufacturer = RtcManufacturerAgora;
    else if (name == QLatin1String("tencent"))
        m_rtcManufacturer = RtcManufacturerTencent;
}

void RtcManager::setTeacherType(const QString &name)
{
    if (name == QLatin1String("teacher"))
        m_teacherType = TeacherTypeTeacher;
    else if (name == QLatin1String("assistant"))
        m_teacherType = TeacherTypeAssistant;
}

bool RtcManager::hasReceiver(EventSignal signal) const
{
    static const QMetaMethod agora = QMetaMethod::fromSignal(&RtcManager::dispatchEventAgora);
    static const QMetaMethod tencent = QMetaMethod::fromSignal(&RtcManager::dispatchEventTencent);
    return isSignalConnected(signal == EventSignal::Agora ? agora : tencent);
}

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
    setUpVendor(m_rtcManufacturer);
}

void RtcManager::setUpVendor(RtcManufacturer manufacturer)
{
    if (manufacturer == RtcManufacturerAgora) {
        // Also when the settings dialog made the engine object for signalling only.
        if (!m_agoraRtcInited) {
            initRtcAgora();
            initDevice();
        }
    } else if (manufacturer == RtcManufacturerTencent) {
        initTencentRtc();
    }
}

void RtcManager::createAgoraEngine()
{
    // Made with the first engine object of this manager, freed with the manager
    // once the engine object (and with it every event) is gone.
    if (!m_rtcHandler) {
        m_rtcHandler = new RtcHandler;
        m_rtmHander = new RtmHander;
        m_rtcHandler->setRtcManager(this);
        m_rtmHander->setRtcManager(this);
    }

    protectRoomSecrets(m_rtcInfoManager);
    const QByteArray appId = ConfigureManager::Instance().getAgoraAppId().toUtf8();
    const QByteArray logDir = PATH::Instance().logDir().toUtf8();
    const QByteArray channel = AppProperties::rtcChannel.get().toUtf8();
    const QByteArray rtcToken = AppProperties::rtcToken.get().toUtf8();
    const QByteArray rtmToken = AppProperties::rtmToken.get().toUtf8();
    const int hostUserId = idOf(AppProperties::hostUserId);
    const int windowUserId = idOf(AppProperties::windowUserId);
    const int videoUserId = idOf(AppProperties::videoUserId);
    m_studentLive = new CSeatlink(appId.constData(), channel.constData(), AppProperties::rtcUserId.get(),
                                  idOf(AppProperties::rtmUserId), hostUserId, windowUserId, videoUserId,
                                  idOf(AppProperties::hostUserIdSec), idOf(AppProperties::windowUserIdSec),
                                  idOf(AppProperties::videoUserIdSec), rtcToken.constData(), rtmToken.constData(),
                                  m_rtcHandler, m_rtmHander, logDir.constData());
    m_studentLive->setSenderCheck(&RoomSenderCheck::instance());
    // No course entry writes "channel" or "userId": the handlers get an empty text and 0.
    m_rtcHandler->setUserID(m_studentLive, "", 0, hostUserId, windowUserId, videoUserId);
    m_rtmHander->setUserID(m_studentLive, 0, hostUserId, windowUserId, videoUserId);
}

void RtcManager::initRtcAgora()
{
    if (m_agoraRtcInited)
        return;
    m_agoraRtcInited = true;
    if (!m_studentLive)
        createAgoraEngine();
    // Signalling only after the engine came up, and only once: a second set-up
    // would replace the logged-in service of the class.
    if (m_studentLive->rtcInit() == 0 && !m_agoraRtmInited) {
        m_agoraRtmInited = true;
        m_studentLive->rtmInit();
    }
}

void RtcManager::initAgoraRtm()
{
    if (m_agoraRtmInited)
        return;
    m_agoraRtmInited = true;
    if (!m_studentLive)
        createAgoraEngine();
    m_studentLive->rtmInit();
}

bool RtcManager::initTencentRtc()
{
    if (m_tencentRtcInited)
        return !m_tencentRtcRefused;
    m_tencentRtcInited = true;
    const QJsonObject request{{QStringLiteral("sdkType"), kTrtcSdkType},
                              {QStringLiteral("logPath"), PATH::Instance().logDir()},
                              {QStringLiteral("txLogLevel"), kTrtcLogLevel},
                              {QStringLiteral("tmLogLevel"), kWrapperLogLevel}};
    // The engine takes the handler when it is made: registered before.
    TencentRtcHandler &handler = tencentRtcHandler();
    handler.setRtcManager(this);
    Mediabridge::GetInstance()->SetAvCallback(&handler);
    int result = Mediabridge::GetInstance()->Initialize(compactJson(request).constData());
    if (m_tencentSetupResultHook)
        result = m_tencentSetupResultHook(result);
    if (result != 0) {
        m_tencentRtcRefused = true;
        warnTencentSetupRefused();
        return false;
    }
    return true;
}

void RtcManager::initTencentIm()
{
    if (m_tencentImInited)
        return;
    m_tencentImInited = true;
    TencentIMInfo *im = tencentImInfo();
    protectRoomSecrets(m_rtcInfoManager);
    IMHandler *handler = imHandlerOf(im ? im->getUserid().toStdString() : std::string());
    handler->setRtcManager(this);
    m_imHandler = handler;
    ImSdkWrap &wrap = ImSdkWrap::Instance();
    wrap.setSenderCheck(&RoomSenderCheck::instance());
    wrap.init(im ? im->getAppId() : 0, handler);
}

// ---- rooms ----

void RtcManager::enterRoom(TeacherType teacherType, bool unusedA, bool unusedB)
{
    if (m_rtcManufacturer == RtcManufacturerAgora)
        enterAgoraRoom(teacherType, unusedA, unusedB);
    else if (m_rtcManufacturer == RtcManufacturerTencent)
        enterTencentRoom(teacherType);
    else
        return;
    restoreRoomVolume();
}

void RtcManager::restoreRoomVolume()
{
    UserDataUtil *settings = UserDataUtil::getInstance();
    int volume = 0;
    switch (settings->getAgoraVolumMute()) {
    case kVolumeNotStored:
        settings->setAgoraVolumMute(kVolumeOn);
        return;
    case kVolumeOn:
        volume = settings->getAgoraVolum();
        break;
    case kVolumeMuted:
        volume = 0;
        break;
    default:
        return;
    }
    setRoomVolume(volume);
}

void RtcManager::setRoomVolume(int volume)
{
    if (m_rtcManufacturer == RtcManufacturerAgora)
        setAgoraVolume(volume);
    else
        setTencentVolume(volume);
}

void RtcManager::enterAgoraRoom(TeacherType teacherType, bool unusedA, bool unusedB)
{
    enterAgoraRtc(teacherType, unusedA, unusedB);
    enterAgoraRtm(teacherType);
}

void RtcManager::enterAgoraRtc(TeacherType teacherType, bool, bool)
{
    qCDebug(lcConfhub) << "正在进入声网的rtc频道";
    if (!m_studentLive)
        return;
    m_teacherType = teacherType;
    if (m_studentLive->rtcSetClientRole(true, false) != 0)
        return;
    const bool assistant = teacherType == TeacherTypeAssistant;
    protectRoomSecrets(m_rtcInfoManager);
    const QByteArray token = (assistant ? AppProperties::rtcTokenSec : AppProperties::rtcToken).get().toUtf8();
    const QByteArray channel = (assistant ? AppProperties::rtcChannelSec : AppProperties::rtcChannel).get().toUtf8();
    const int uid = (assistant ? AppProperties::rtcUserIdSec : AppProperties::rtcUserId).get();
    m_studentLive->rtcJoinChannel(token.constData(), channel.constData(), unsigned(uid));
}

void RtcManager::enterAgoraRtm(TeacherType teacherType)
{
    qCDebug(lcConfhub) << "正在进入声网的rtm频道";
    if (!m_studentLive)
        return;
    m_teacherType = teacherType;
    takeSenderSnapshot();
    const bool assistant = teacherType == TeacherTypeAssistant;
    protectRoomSecrets(m_rtcInfoManager);
    QByteArray token = (assistant ? AppProperties::rtmTokenSec : AppProperties::rtmToken).get().toUtf8();
    QByteArray userId = (assistant ? AppProperties::rtmUserIdSec : AppProperties::rtmUserId).get().toUtf8();
    QByteArray channel = (assistant ? AppProperties::rtmChannelSec : AppProperties::rtmChannel).get().toUtf8();
    m_studentLive->rtmLogin(token.data(), userId.data(), channel.data());
}

void RtcManager::enterTencentRoom(TeacherType)
{
    qCDebug(lcConfhub) << "正在进入腾讯的rtc频道";
    takeSenderSnapshot();
    initTencentRtc();
    initTencentIm();
    enterTencentRtc();
    enterTencentIm();
}

QString RtcManager::createEnterRoomParam() const
{
    const TencentRtcInfo *room = m_rtcInfoManager ? m_rtcInfoManager->getTencentRtcInfo() : nullptr;
    if (!room)
        return QString();
    const QJsonObject param{{QStringLiteral("sdkAppId"), room->getAppId()},
                            {QStringLiteral("userId"), room->getUserid()},
                            {QStringLiteral("role"), TencentRtcInfo::kAudienceRole},
                            {QStringLiteral("userSig"), room->getSignature()},
                            {QStringLiteral("businessInfo"), room->getRoomId()}};
    return QString::fromUtf8(compactJson(param));
}

void RtcManager::enterTencentRtc()
{
    qCDebug(lcConfhub) << "正在进入腾讯的rtc频道";
    protectRoomSecrets(m_rtcInfoManager);
    const QString param = createEnterRoomParam();
    if (!param.isEmpty())
        Mediabridge::GetInstance()->EnterRoom(param.toUtf8().constData());
}

void RtcManager::enterTencentIm()
{
    qCDebug(lcConfhub) << "正在进入腾讯的Im频道";
    const TencentIMInfo *im = tencentImInfo();
    protectRoomSecrets(m_rtcInfoManager);
    const QByteArray userId = im ? im->getUserid().toUtf8() : QByteArray();
    const QByteArray signature = im ? im->getSignature().toUtf8() : QByteArray();
    ImSdkWrap::Instance().login(userId.constData(), signature.constData());
}

void RtcManager::takeSenderSnapshot()
{
    KnownSenders senders;
    for (const int id : {AppProperties::teacherRtmUserId.get(), AppProperties::assistantRtmUserId.get()}) {
        if (id != 0)
            senders.rtm << QString::number(id);
    }
    // Stream messages travel on the engine's stream: their senders are engine ids.
    if (const TencentRtcInfo *room = m_rtcInfoManager ? m_rtcInfoManager->getTencentRtcInfo() : nullptr)
        senders.stream = room->getTeacherUserid();
    RoomSenderCheck::instance().setKnownSenders(senders);
}

void RtcManager::leaveRoom()
{
    if (m_rtcManufacturer == RtcManufacturerAgora)
        leaveAgoraRoom();
    else if (m_rtcManufacturer == RtcManufacturerTencent)
        leaveTencentRoom();
}

void RtcManager::leaveAgoraRoom()
{
    leaveAgoraRtc();
    leaveAgoraRtm();
}

void RtcManager::windDownLinkMic()
{
    if (!m_interactionManager)
        return;
    switch (m_interactionManager->getVideoInteractiveStatus()) {
    case VideoInteractiveHandUp:
        m_interactionManager->setVideoInteractiveStatus(VideoInteractiveNone);
        cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::current()));
        break;
    case VideoInteractiveOnMic:
        m_interactionManager->setVideoInteractiveStatus(VideoInteractiveNone);
        hangUp();
        break;
    default:
        break;
    }
}

void RtcManager::leaveAgoraRtc()
{
    qCDebug(lcConfhub) << "正在离开声网的rtc频道";
    if (m_studentLive) {
        windDownLinkMic();
        m_studentLive->rtcLeaveChannel();
    }
    m_switch = false;
    m_leaveLive = true;
}

void RtcManager::leaveAgoraRtm()
{
    qCDebug(lcConfhub) << "正在离开声网的rtm频道";
    if (!m_studentLive)
        return;
    m_studentLive->rtmLeaveChannel();
    m_studentLive->rtmLogout();
}

void RtcManager::leaveTencentRoom()
{
    qCDebug(lcConfhub) << "正在离开腾讯的rtc频道";
    Mediabridge *bridge = Mediabridge::GetInstance();
    bridge->SetRenderLocalVideoCallback(nullptr);
    windDownLinkMic();
    bridge->ExitRoom(nullptr);
    ImSdkWrap::Instance().logOut();
}

void RtcManager::switchRtcManufacturer(RtcManufacturer manufacturer)
{
    qCDebug(lcConfhub) << "===============正在切换直播Live线路===================";
    // The line switched to needs its engines; the one in use has them already.
    setUpVendor(manufacturer);
    if (manufacturer == RtcManufacturerAgora) {
        leaveTencentRoom();
        qCDebug(lcConfhub) << "正在切换到声网的rtc线路";
        enterAgoraRoom(m_teacherType, true, false);
    } else if (manufacturer == RtcManufacturerTencent) {
        leaveAgoraRoom();
        qCDebug(lcConfhub) << "正在切换到腾讯的rtc线路";
        enterTencentRoom(m_teacherType);
    }
    m_rtcManufacturer = manufacturer;
}

void RtcManager::destroyAgoraRtc()
{
    if (!m_studentLive)
        return;
    delete m_studentLive;
    m_studentLive = nullptr;
    // The engine object is gone, and with it every signalling event.
    if (m_rtcHandler)
        m_rtcHandler->setUserID(nullptr, "", 0, 0, 0, 0);
    if (m_rtmHander)
        m_rtmHander->setUserID(nullptr, 0, 0, 0, 0);
}

// ---- link-mic ----

void RtcManager::sendToTeacher(const QString &text, TeacherCommand command)
{
    const QByteArray commandText = text.toUtf8();
    if (m_rtcManufacturer == RtcManufacturerAgora) {
        if (!m_studentLive)
            return;
        const AgoraRtmInfo *peer = agoraRtmInfo();
        const QByteArray teacher = peer ? peer->getTeacherRtmUserid().toUtf8() : QByteArray();
        const char *t = commandText.constData();
        const char *p = teacher.constData();
        switch (command) {
        case TeacherCommand::HandUp:
            m_studentLive->handsUp(t, p);
            break;
        case TeacherCommand::CancelHandUp:
            m_studentLive->cancelHand(t, p);
            break;
        case TeacherCommand::AcceptInvitation:
            // The peer message tracked under 102, not the channel announcement.
            m_studentLive->agreeInteraction(t, p, true);
            break;
        case TeacherCommand::RefuseInvitation:
            m_studentLive->rejectInteraction(t, p);
            break;
        case TeacherCommand::HangUp:
            m_studentLive->hangUp(t, p);
            break;
        }
        return;
    }
    // The IM result is told apart by the tag: each command's own type, and the
    // single-link hang-up too goes as the hang-up.
    const char *tag = V::kMicrophoneHangUp;
    switch (command) {
    case TeacherCommand::HandUp:
        tag = V::kMicrophoneHandUp;
        break;
    case TeacherCommand::CancelHandUp:
        tag = V::kMicrophoneCancelHandUp;
        break;
    case TeacherCommand::AcceptInvitation:
        tag = V::kMicrophoneAppAgree;
        break;
    case TeacherCommand::RefuseInvitation:
        tag = V::kMicrophoneAppReject;
        break;
    case TeacherCommand::HangUp:
        break;
    }
    const TencentIMInfo *im = tencentImInfo();
    sendImCommand(commandText, im ? im->getTeacherImUserid() : QString(), ImSdkWrap::ConvOneToOne, tag);
}

void RtcManager::handsUp(const QString &text)
{
    sendToTeacher(text, TeacherCommand::HandUp);
}

void RtcManager::cancleHandsUp(const QString &text)
{
    sendToTeacher(text, TeacherCommand::CancelHandUp);
}

void RtcManager::agreeInteraction(const QString &text)
{
    sendToTeacher(text, TeacherCommand::AcceptInvitation);
}

void RtcManager::rejectInteraction(const QString &text)
{
    sendToTeacher(text, TeacherCommand::RefuseInvitation);
}

void RtcManager::upMicrophone(RtcManufacturer vendor)
{
    const QByteArray text = SignalCommand::announceOnMicrophone(StudentProfile::current()).toUtf8();
    if (vendor == RtcManufacturerAgora) {
        if (!m_studentLive)
            return;
        const AgoraRtmInfo *peer = agoraRtmInfo();
        const QByteArray teacher = peer ? peer->getTeacherRtmUserid().toUtf8() : QByteArray();
        m_studentLive->upMicrophone(text.constData(), teacher.constData());
        return;
    }
    const TencentIMInfo *im = tencentImInfo();
    sendImCommand(text, im ? im->getGroupId() : QString(), ImSdkWrap::ConvGroup, V::kUpMicrophoneTag);
}

void RtcManager::downMicrophone()
{
    // The Agora class learns it from the hang-up.
    if (m_rtcManufacturer == RtcManufacturerAgora)
        return;
    const QByteArray text = SignalCommand::leaveMicrophone(StudentProfile::current(), speakMode()).toUtf8();
    const TencentIMInfo *im = tencentImInfo();
    sendImCommand(text, im ? im->getGroupId() : QString(), ImSdkWrap::ConvGroup, "");
}

void RtcManager::hangUp()
{
    if (m_interactionManager)
        m_interactionManager->setInitiativeHangup(true);
    const StudentProfile profile = StudentProfile::current();
    if (m_rtcManufacturer == RtcManufacturerAgora) {
        if (!m_studentLive)
            return;
        m_studentLive->rtcSetClientRole(true, false);
        sendToTeacher(SignalCommand::hangUp(profile), TeacherCommand::HangUp);
        return;
    }
    const QString text = SignalCommand::hangUpWithRoomIds(profile, speakMode());
    switchTencentToAudience();
    sendToTeacher(text, TeacherCommand::HangUp);
}

void RtcManager::hangUpPlus()
{
    const StudentProfile profile = StudentProfile::current();
    if (m_rtcManufacturer == RtcManufacturerAgora) {
        if (!m_studentLive)
            return;
        m_studentLive->rtcSetClientRole(true, false);
        sendToTeacher(SignalCommand::hangUp(profile), TeacherCommand::HangUp);
    } else if (m_rtcManufacturer == RtcManufacturerTencent) {
        const QString text =
            speakMode() == SpeakModeSingle ? SignalCommand::singleHangUp(profile) : SignalCommand::hangUp(profile);
        sendToTeacher(text, TeacherCommand::HangUp);
    }
}

SpeakMode RtcManager::speakMode() const
{
    return m_interactionManager ? m_interactionManager->getSpeakType() : SpeakModeSingle;
}

void RtcManager::switchTencentToAudience()
{
    const QJsonObject audience{{QStringLiteral("role"), TencentRtcInfo::kAudienceRole},
                               {QStringLiteral("channelType"), kMainRoom}};
    Mediabridge::GetInstance()->SwitchRole(compactJson(audience).constData());
}

void RtcManager::sendImCommand(const QByteArray &text, const QString &conversation, int convType, const char *tag)
{
    const TencentIMInfo *im = tencentImInfo();
    const QByteArray ownId = im ? im->getUserid().toUtf8() : QByteArray();
    const QByteArray convId = conversation.toUtf8();
    ImSdkWrap &wrap = ImSdkWrap::Instance();
    const std::string message = wrap.getImCustomMessage(text.constData(), ownId.constData());
    wrap.msgSendNewMsg(convId.constData(), message.c_str(), ImSdkWrap::ConvType(convType), tag);
}

// ---- channel switch ----

int RtcManager::switchChannel(TeacherType type)
{
    qCInfo(lcConfhub) << "正在切换频道:" << int(type);
    if (type == m_teacherType)
        return 0;
    m_teacherType = type;
    if (!m_studentLive) {
        qCWarning(lcConfhub) << "no Agora engine object: the room changes at the next entry";
        return kNoEngineObject;
    }
    // Ended towards the teacher of the room being left.
    windDownLinkMic();

    const bool assistant = type == TeacherTypeAssistant;
    const SwitchLines &lines = assistant ? kAssistantSwitchLines : kTeacherSwitchLines;
    protectRoomSecrets(m_rtcInfoManager);
    const QString rtcChannel = (assistant ? AppProperties::rtcChannelSec : AppProperties::rtcChannel).get();
    const QString rtmChannel = (assistant ? AppProperties::rtmChannelSec : AppProperties::rtmChannel).get();
    const QByteArray token = (assistant ? AppProperties::rtcTokenSec : AppProperties::rtcToken).get().toUtf8();

    qCInfo(lcConfhub).noquote() << QString::fromUtf8(lines.switching) + rtcChannel;
    if (m_studentLive->rtcSwitchChannel(token.constData(), rtcChannel.toUtf8().constData()) != 0)
        qCWarning(lcConfhub).noquote() << QString::fromUtf8(lines.rtcFailed) + rtcChannel;
    // A failed engine switch does not hold the signalling back, and only the
    // signalling's result is answered.
    const int result = m_studentLive->rtmSwitchChannel(rtmChannel.toUtf8().constData());
    if (result != 0)
        qCWarning(lcConfhub).noquote() << QString::fromUtf8(lines.rtmFailed) + rtmChannel;
    return result;
}

int RtcManager::switchTencentChannel(TeacherType)
{
    return kTencentOneRoom;
}

// ---- devices and volumes ----

RtcManager::DeviceRoute RtcManager::deviceRoute() const
{
    if (m_rtcManufacturer == RtcManufacturerAgora)
        return m_studentLive ? DeviceRoute::Agora : DeviceRoute::None;
    if (m_rtcManufacturer == RtcManufacturerTencent)
        return DeviceRoute::Tencent;
    return DeviceRoute::None;
}

void RtcManager::initDevice()
{
    if (!m_studentLive)
        return;
    m_studentLive->setMacphoneVolume(kAgoraMicrophoneSetupVolume);
    m_studentLive->setMacphoneMute(false);
    m_studentLive->setSpeakerMute(false);
}

void RtcManager::enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &loudspeakers,
                             std::vector<AV_Device> &cameras)
{
    if (m_studentLive)
        m_studentLive->enumDevices(microphones, loudspeakers, cameras);
}

void RtcManager::testNetwork(bool start)
{
    switch (deviceRoute()) {
    case DeviceRoute::Agora:
        m_studentLive->testNetwork(start);
        break;
    case DeviceRoute::Tencent:
        if (start)
            Mediabridge::GetInstance()->StartSpeedTest(speedTestRequest().constData());
        else
            Mediabridge::GetInstance()->StopSpeedTest();
        break;
    case DeviceRoute::None:
        break;
    }
}

QByteArray RtcManager::speedTestRequest() const
{
    const qint64 appId = speedTestAppId();
    QString userId = AppProperties::tencentUserId.get();
    QString signature = AppProperties::tencentUserSig.get();
    // The open class's own engine identity, where the course entry stored one.
    if (const TencentRtcInfo *room = m_rtcInfoManager ? m_rtcInfoManager->getTencentRtcInfo() : nullptr) {
        if (!room->getUserid().isEmpty() && !room->getSignature().isEmpty()) {
            userId = room->getUserid();
            signature = room->getSignature();
        }
    }
    SecretMatcher::registerSecret(signature);
    if (appId != 0)
        SecretMatcher::registerSecret(QString::number(appId));
    return compactJson({{QStringLiteral("sdkAppId"), appId},
                        {QStringLiteral("userId"), userId},
                        {QStringLiteral("userSig"), signature}});
}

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
    const QString sound = testSoundPath();
    switch (deviceRoute()) {
    case DeviceRoute::Agora:
        m_studentLive->testSpeaker(start ? sound.toUtf8().constData() : nullptr);
        break;
    case DeviceRoute::Tencent:
        if (start)
            Mediabridge::GetInstance()->StartSpeakerDeviceTest(
                compactJson({{QStringLiteral("testFileName"), sound}}).constData());
        else
            Mediabridge::GetInstance()->StopSpeakerDeviceTest();
        break;
    case DeviceRoute::None:
        break;
    }
}

void RtcManager::testMicrophone(bool start)
{
    switch (deviceRoute()) {
    case DeviceRoute::Agora:
        m_studentLive->testAudio(start);
        break;
    case DeviceRoute::Tencent:
        if (start)
            Mediabridge::GetInstance()->StartMicDeviceTest(
                compactJson({{QStringLiteral("interval"), kMicrophoneTestIntervalMs}}).constData());
        else
            Mediabridge::GetInstance()->StopMicDeviceTest();
        break;
    case DeviceRoute::None:
        break;
    }
}

void RtcManager::testCamera(bool start, HWND window)
{
    switch (deviceRoute()) {
    case DeviceRoute::Agora:
        m_studentLive->testVideo(start, window);
        break;
    case DeviceRoute::Tencent:
        if (start)
            Mediabridge::GetInstance()->StartCameraDeviceTest(
                compactJson({{QStringLiteral("renderWnd"), qint64(reinterpret_cast<quintptr>(window))}}).constData());
        else
            Mediabridge::GetInstance()->StopCameraDeviceTest();
        break;
    case DeviceRoute::None:
        break;
    }
}

void RtcManager::setMicrophoneVolume(int volume)
{
    switch (deviceRoute()) {
    case DeviceRoute::Agora:
        m_studentLive->setMacphoneVolume(volume);
        break;
    case DeviceRoute::Tencent:
        Mediabridge::GetInstance()->SetAudioCaptureVolume(volumeRequest(volume).constData());
        break;
    case DeviceRoute::None:
        break;
    }
}

void RtcManager::setLoudspeakerVolume(int volume)
{
    switch (deviceRoute()) {
    case DeviceRoute::Agora:
        m_studentLive->setSpeakerVolume(volume);
        break;
    case DeviceRoute::Tencent:
        Mediabridge::GetInstance()->SetAudioPlayoutVolume(volumeRequest(volume).constData());
        break;
    case DeviceRoute::None:
        break;
    }
}

int RtcManager::getMicrophoneVolume()
{
    int volume = 0;
    if (m_studentLive)
        m_studentLive->getMacphoneVolume(volume);
    return volume;
}

int RtcManager::getLoudspeakerVolume()
{
    int volume = 0;
    if (m_studentLive)
        m_studentLive->getSpeakerVolume(volume);
    return volume;
}

void RtcManager::selectDevice(const QString &id, int (CSeatlink::*agoraSelect)(const char *),
                              int (Mediabridge::*tencentSelect)(const char *))
{
    const QByteArray deviceId = id.toUtf8();
    switch (deviceRoute()) {
    case DeviceRoute::Agora:
        (m_studentLive->*agoraSelect)(deviceId.constData());
        break;
    case DeviceRoute::Tencent:
        (Mediabridge::GetInstance()->*tencentSelect)(deviceId.constData());
        break;
    case DeviceRoute::None:
        break;
    }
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

void RtcManager::setMicrophone(const QString &id)
{
    if (noDeviceIn(id, "microphone"))
        return;
    UserDataUtil::getInstance()->setMicrophoneId(id);
    selectDevice(id, &CSeatlink::setMacphone, &Mediabridge::SetCurrentMicDevice);
}

void RtcManager::setLoudspeaker(const QString &id)
{
    if (noDeviceIn(id, "loudspeaker"))
        return;
    UserDataUtil::getInstance()->setLoudspeakerId(id);
    selectDevice(id, &CSeatlink::setSpeaker, &Mediabridge::SetCurrentSpeakerDevice);
}

void RtcManager::setCamera(const QString &id)
{
    if (noDeviceIn(id, "camera"))
        return;
    UserDataUtil::getInstance()->setCameraId(id);
    selectDevice(id, &CSeatlink::setCamera, &Mediabridge::SetCurrentCameraDevice);
}

void RtcManager::setAgoraVolume(int volume)
{
    qCDebug(lcConfhub) << "正在设置声网的音量:" << volume;
    if (m_studentLive)
        m_studentLive->rtcAdjustPlaybackSignalVolume(volume);
}

void RtcManager::setTencentVolume(int volume)
{
    Mediabridge::GetInstance()->SetAudioPlayoutVolume(volumeRequest(volume).constData());
}

void RtcManager::muteRemoteAudioStream(int uid, bool mute)
{
    if (m_studentLive)
        m_studentLive->muteRemoteAudioStream(uid, mute);
}

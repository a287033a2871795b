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

// The one Tencent engine handler of the process: the engine keeps it for good.
TencentRtcHandler &tencentRtcHandler()
{
    static auto *handler = new TencentRtcHandler;
    return *handler;
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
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
    m_rtcHandler = new RtcHandler;
    m_rtmHander = new RtmHander;
    m_rtcHandler->setRtcManager(this);
    m_rtmHander->setRtcManager(this);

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
    auto *handler = new IMHandler;
    handler->ownUserId = im ? im->getUserid().toStdString() : std::string();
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

void RtcManager::sendToTeacher(const QString &text, int (CSeatlink::*agoraSend)(const char *, const char *),
                               const char *imTag)
{
    const QByteArray command = text.toUtf8();
    if (m_rtcManufacturer == RtcManufacturerAgora) {
        if (!m_studentLive)
            return;
        const AgoraRtmInfo *peer = agoraRtmInfo();
        const QByteArray teacher = peer ? peer->getTeacherRtmUserid().toUtf8() : QByteArray();
        (m_studentLive->*agoraSend)(command.constData(), teacher.constData());
        return;
    }
    const TencentIMInfo *im = tencentImInfo();
    const QByteArray ownId = im ? im->getUserid().toUtf8() : QByteArray();
    const QByteArray teacher = im ? im->getTeacherImUserid().toUtf8() : QByteArray();
    ImSdkWrap &wrap = ImSdkWrap::Instance();
    const std::string message = wrap.getImCustomMessage(command.constData(), ownId.constData());
    wrap.msgSendNewMsg(teacher.constData(), message.c_str(), ImSdkWrap::ConvOneToOne, imTag);
}

void RtcManager::cancleHandsUp(const QString &text)
{
    sendToTeacher(text, &CSeatlink::cancelHand, V::kMicrophoneCancelHandUp);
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
        sendToTeacher(SignalCommand::hangUp(profile), &CSeatlink::hangUp, V::kMicrophoneHangUp);
        return;
    }
    const SpeakMode mode = m_interactionManager ? m_interactionManager->getSpeakType() : SpeakModeSingle;
    const QString text = SignalCommand::hangUpWithRoomIds(profile, mode);
    const QJsonObject audience{{QStringLiteral("role"), TencentRtcInfo::kAudienceRole},
                               {QStringLiteral("channelType"), 1}};
    Mediabridge::GetInstance()->SwitchRole(compactJson(audience).constData());
    // Either type of hang-up is tracked as the hang-up.
    sendToTeacher(text, &CSeatlink::hangUp, V::kMicrophoneHangUp);
}

// ---- devices and volumes ----

void RtcManager::initDevice()
{
    if (!m_studentLive)
        return;
    m_studentLive->setMacphoneVolume(kAgoraMicrophoneSetupVolume);
    m_studentLive->setMacphoneMute(false);
    m_studentLive->setSpeakerMute(false);
}

void RtcManager::setAgoraVolume(int volume)
{
    qCDebug(lcConfhub) << "正在设置声网的音量:" << volume;
    if (m_studentLive)
        m_studentLive->rtcAdjustPlaybackSignalVolume(volume);
}

void RtcManager::setTencentVolume(int volume)
{
    Mediabridge::GetInstance()->SetAudioPlayoutVolume(compactJson({{QStringLiteral("volume"), volume}}).constData());
}

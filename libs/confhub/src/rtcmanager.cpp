#include "rtcmanager.h"

#include "confhublogging.h"
#include "interactionmanager.h"
#include "rtcinfomanager.h"

#include <QDebug>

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
    , m_rtcInfoManager(new RtcInfoManager(this))
    , m_interactionManager(new InteractionManager(this))
{
    qRegisterMetaType<QVariantMap *>("QVariantMap*");
}

RtcManager::~RtcManager() = default;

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

void RtcManager::initRtc()
{
    record(QStringLiteral("initRtc(%1)").arg(int(m_rtcManufacturer)));
}

void RtcManager::enterAgoraRoom(TeacherType teacherType, bool unusedA, bool unusedB)
{
    Q_UNUSED(unusedA)
    Q_UNUSED(unusedB)
    qCDebug(lcConfhub) << "正在进入声网的rtc频道";
    m_teacherType = teacherType;
    record(QStringLiteral("enterAgoraRoom(%1)").arg(int(teacherType)));
}

void RtcManager::leaveAgoraRoom()
{
    qCDebug(lcConfhub) << "正在离开声网的rtc频道";
    m_switch = false;
    m_leaveLive = true;
    record(QStringLiteral("leaveAgoraRoom"));
}

void RtcManager::enterTencentRoom(TeacherType teacherType)
{
    qCDebug(lcConfhub) << "正在进入腾讯的rtc频道";
    record(QStringLiteral("enterTencentRoom(%1)").arg(int(teacherType)));
}

void RtcManager::leaveTencentRoom()
{
    qCDebug(lcConfhub) << "正在离开腾讯的rtc频道";
    record(QStringLiteral("leaveTencentRoom"));
}

void RtcManager::switchRtcManufacturer(RtcManufacturer manufacturer)
{
    qCDebug(lcConfhub) << "===============正在切换直播Live线路===================";
    // The engines of the line still in use are set up before leaving it.
    initRtc();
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
    // No Agora engine object is created yet, so there is nothing to release.
    record(QStringLiteral("destroyAgoraRtc"));
}

void RtcManager::record(const QString &call)
{
    m_roomCalls.append(call);
}

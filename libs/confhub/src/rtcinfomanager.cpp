/*
 * Makes one Tencent and one Agora info object, passing itself to each constructor.
 */
#include "rtcinfomanager.h"

#include "agorartcinfo.h"
#include "tencentrtcinfo.h"

RtcInfoManager::RtcInfoManager(QObject *parent)
    : QObject(parent)
    , m_tencentRtcInfo(new TencentRtcInfo(this))
    , m_agoraRtcInfo(new AgoraRtcInfo(this))
{
}

RtcInfoManager::~RtcInfoManager() = default;

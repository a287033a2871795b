/*
 * Creates and owns the Agora and Tencent info objects; the plain pointers start out aimed at them.
 */
#include "rtminfomanager.h"

#include "agorartminfo.h"
#include "tencentiminfo.h"

RtmInfoManager::RtmInfoManager()
    : m_ownAgoraRtmInfo(new AgoraRtmInfo)
    , m_ownTencentIMInfo(new TencentIMInfo)
    , m_agoraRtmInfo(m_ownAgoraRtmInfo.get())
    , m_tencentIMInfo(m_ownTencentIMInfo.get())
{
}

RtmInfoManager::~RtmInfoManager() = default;

#pragma once

#include "confhub_export.h"

#include <memory>

class AgoraRtmInfo;
class TencentIMInfo;

// The signalling identities of both vendors.
class CONFHUB_EXPORT RtmInfoManager
{
public:
    RtmInfoManager();
    ~RtmInfoManager();
    RtmInfoManager(const RtmInfoManager &) = delete;
    RtmInfoManager &operator=(const RtmInfoManager &) = delete;

    AgoraRtmInfo *getAgoraRtmInfo() const { return m_agoraRtmInfo; }
    TencentIMInfo *getTencentIMInfo() const { return m_tencentIMInfo; }
    // Replace the held pointers; they take no ownership and free nothing.
    void setAgoraRtmInfo(AgoraRtmInfo *info) { m_agoraRtmInfo = info; }
    void setTencentIMInfo(TencentIMInfo *info) { m_tencentIMInfo = info; }

private:
    // The records created with this manager, freed with it.
    std::unique_ptr<AgoraRtmInfo> m_ownAgoraRtmInfo;
    std::unique_ptr<TencentIMInfo> m_ownTencentIMInfo;
    AgoraRtmInfo *m_agoraRtmInfo = nullptr;
    TencentIMInfo *m_tencentIMInfo = nullptr;
};

#pragma once

#include "confhub_export.h"

#include <QString>

// The stream ids of one room's teacher side: on Agora the camera (host),
// shared window and played video users; on Tencent the users whose main and
// sub stream are shown.
class CONFHUB_EXPORT RtcUser
{
public:
    RtcUser() = default;
    RtcUser(int hostUserId, int windowUserId, int videoUserId)
        : m_hostUserId(hostUserId), m_windowUserId(windowUserId), m_videoUserId(videoUserId)
    {
    }

    int getHostUserId() const { return m_hostUserId; }
    void setHostUserId(int id) { m_hostUserId = id; }
    int getWindowUserId() const { return m_windowUserId; }
    void setWindowUserId(int id) { m_windowUserId = id; }
    int getVideoUserId() const { return m_videoUserId; }
    void setVideoUserId(int id) { m_videoUserId = id; }
    QString getTencentMainStreamId() const { return m_tencentMainStreamId; }
    void setTencentMainStreamId(const QString &id) { m_tencentMainStreamId = id; }
    QString getTencentSubStreamId() const { return m_tencentSubStreamId; }
    void setTencentSubStreamId(const QString &id) { m_tencentSubStreamId = id; }

private:
    int m_hostUserId = 0;
    int m_windowUserId = 0;
    int m_videoUserId = 0;
    QString m_tencentMainStreamId;
    QString m_tencentSubStreamId;
};

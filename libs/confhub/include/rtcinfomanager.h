#pragma once

#include "confhub_export.h"

#include <QObject>

class AgoraRtcInfo;
class TencentRtcInfo;

// Holds the room data of both vendors for the class being entered.
class CONFHUB_EXPORT RtcInfoManager : public QObject
{
    Q_OBJECT
public:
    explicit RtcInfoManager(QObject *parent = nullptr);
    ~RtcInfoManager() override;

    TencentRtcInfo *getTencentRtcInfo() const { return m_tencentRtcInfo; }
    AgoraRtcInfo *getAgoraRtcInfo() const { return m_agoraRtcInfo; }
    // Replace the held pointers; nothing is freed or reparented.
    void setTencentRtcInfo(TencentRtcInfo *info) { m_tencentRtcInfo = info; }
    void setAgoraRtcInfo(AgoraRtcInfo *info) { m_agoraRtcInfo = info; }

private:
    TencentRtcInfo *m_tencentRtcInfo = nullptr;
    AgoraRtcInfo *m_agoraRtcInfo = nullptr;
};

#pragma once
// Makes the engine object for a host that creates it by this name.

#include "seatlink_export.h"

class CSeatlink;
class rtcSdkCallback;
class rtmSdkCallback;

class SEATLINK_EXPORT libAgora
{
public:
    // A new CSeatlink with these arguments; the caller deletes it.
    static CSeatlink *createAgora(const char *appId, const char *rtcChannel, int rtcUserId, int rtmUserId,
                                  int hostUserId, int windowUserId, int videoUserId, int hostUserIdSec,
                                  int windowUserIdSec, int videoUserIdSec, const char *rtcToken,
                                  const char *rtmToken, rtcSdkCallback *rtcCallback, rtmSdkCallback *rtmCallback,
                                  const char *logDir);
};

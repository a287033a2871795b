/*
 * Creates the CSeatlink engine for a caller, handing the arguments on unchanged. Nothing here
 * keeps the pointer, so releasing the object falls to the caller.
 */
#include "libagora.h"

#include "cseatlink.h"

CSeatlink *libAgora::createAgora(const char *appId, const char *rtcChannel, int rtcUserId, int rtmUserId,
                                 int hostUserId, int windowUserId, int videoUserId, int hostUserIdSec,
                                 int windowUserIdSec, int videoUserIdSec, const char *rtcToken, const char *rtmToken,
                                 rtcSdkCallback *rtcCallback, rtmSdkCallback *rtmCallback, const char *logDir)
{
    // Eight int ids stand in a row, so the compiler would not notice two of them swapped; the
    // order must match the constructor's.
    return new CSeatlink(appId, rtcChannel, rtcUserId, rtmUserId, hostUserId, windowUserId, videoUserId,
                         hostUserIdSec, windowUserIdSec, videoUserIdSec, rtcToken, rtmToken, rtcCallback,
                         rtmCallback, logDir);
}

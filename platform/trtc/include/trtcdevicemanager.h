/*
 * Declares the interfaces for listing, choosing, adjusting and testing audio and video devices. A
 * caller asks the manager for the list of one kind, reads names and ids at indexes below
 * getCount(), and passes an id back to setCurrentDevice(). The destructors are protected, so an
 * object cannot be deleted through its interface.
 */
#pragma once
// Cameras, microphones and loudspeakers of the machine, as the room client sees them.

#include "trtc_export.h"
#include "trtctypes.h"

namespace trtc {

class TRTC_EXPORT ITRTCDeviceInfo
{
public:
    virtual const char *getDeviceName() = 0;
    virtual const char *getDevicePID() = 0;
    virtual void release() = 0;
protected:
    virtual ~ITRTCDeviceInfo() = default;
};

class TRTC_EXPORT ITRTCDeviceCollection
{
public:
    virtual uint32_t getCount() = 0;
    virtual const char *getDeviceName(uint32_t index) = 0;
    virtual const char *getDevicePID(uint32_t index) = 0;
    virtual void release() = 0;
protected:
    virtual ~ITRTCDeviceCollection() = default;
};

// Kinds are DeviceType numbers; the lists and infos handed out must be released.
class TRTC_EXPORT ITRTCDeviceManager
{
public:
    virtual ITRTCDeviceCollection *getDevicesList(int type) = 0;
    virtual int setCurrentDevice(int type, const char *deviceId) = 0;
    virtual ITRTCDeviceInfo *getCurrentDevice(int type) = 0;
    virtual int setCurrentDeviceVolume(int type, uint32_t volume) = 0;
    virtual uint32_t getCurrentDeviceVolume(int type) = 0;
    virtual int setCurrentDeviceMute(int type, bool mute) = 0;
    virtual bool getCurrentDeviceMute(int type) = 0;
    virtual int startCameraDeviceTest(TXView view) = 0;
    virtual int stopCameraDeviceTest() = 0;
    virtual int startMicDeviceTest(uint32_t interval) = 0;
    virtual int stopMicDeviceTest() = 0;
    virtual int startSpeakerDeviceTest(const char *filePath) = 0;
    virtual int stopSpeakerDeviceTest() = 0;
protected:
    // Unlike the lists and infos, the manager has no release(): it stays the property of the cloud
    // that returned it, and a caller must not use it after that cloud is destroyed.
    virtual ~ITRTCDeviceManager() = default;
};

} // namespace trtc

/*
 * Declares the abstract class that callers use to drive an engine without knowing its concrete
 * type. Every operation is pure virtual except the six typed video entries, whose default bodies
 * turn the request into JSON and call the matching text operation. VideoKeys and VideoRequestText,
 * declared after the class, decide which request members reach that text.
 */
#pragma once
// The engine interface behind the facade: one virtual operation per engine
// operation, in a fixed order. A request is a read-only zero-terminated JSON text
// (null counts as "{}"); a buffer and length pair follows the text-out protocol
// (length: the buffer's size on entry, the text's byte length on return).

#include "mediabridge.h"

#include <string>

// Declared in the global namespace, as the callback type lives there; inside mediabridge this line
// would name a different class. A forward declaration is enough because only pointers to it are
// used here.
class AvCallback;

namespace mediabridge {

// The order of the virtual functions is part of the binary interface: adding, removing or moving
// one shifts the table slots after it, so the engines and their callers must be rebuilt together.
class TmAvBase
{
public:
    // Virtual, so that deleting an engine through a TmAvBase pointer runs the engine's own
    // destructor.
    virtual ~TmAvBase() = default;

    virtual void Initialize(const char *request) = 0;
    // Takes a plain pointer, which transfers no ownership by its type.
    virtual void SetAvCallback(AvCallback *callback) = 0;
    // Stores one integer in the engine; nothing reads it.
    virtual void SetIntParam(int value) = 0;
    virtual int EnterRoom(const char *request) = 0;
    virtual int ExitRoom(const char *request) = 0;
    virtual int StartLocalPreview(const char *request) = 0;
    virtual int UpdateLocalView(const char *request) = 0;
    virtual int StopLocalPreview(const char *request) = 0;
    virtual int StartRemoteView(const char *request) = 0;
    virtual int UpdateRemoteView(const char *request) = 0;
    virtual int StopRemoteView(const char *request) = 0;
    virtual int StartLocalAudio(const char *request) = 0;
    virtual int StopLocalAudio(const char *request) = 0;
    virtual int SetVideoEncoderParam(const char *request) = 0;
    virtual int SetNetworkQosParam(const char *request) = 0;
    virtual int EnableSmallVideoStream(const char *request) = 0;
    virtual int SnapshotVideo(const char *request) = 0;
    virtual int SetLocalRenderParams(const char *request) = 0;
    virtual int SetRemoteRenderParams(const char *request) = 0;
    virtual int SetVideoEncoderRotation(const char *request) = 0;
    virtual int SetVideoEncoderMirror(const char *request) = 0;
    virtual int MuteLocalAudio(const char *request) = 0;
    virtual int MuteRemoteAudio(const char *request) = 0;
    virtual int MuteAllRemoteAudio(const char *request) = 0;
    virtual int SetAudioCaptureVolume(const char *request) = 0;
    // The request is read-only, so the int return is the only thing in this signature that can
    // carry a value back. The same goes for GetAudioPlayoutVolume.
    virtual int GetAudioCaptureVolume(const char *request) = 0;
    virtual int SetRemoteAudioVolume(const char *request) = 0;
    virtual int SetAudioPlayoutVolume(const char *request) = 0;
    virtual int GetAudioPlayoutVolume(const char *request) = 0;
    virtual int EnableAudioVolumeEvaluation(const char *request) = 0;
    virtual int StartAudioRecording(const char *request) = 0;
    virtual int StopAudioRecording(const char *request) = 0;
    virtual int StartVideoRecording(const char *request) = 0;
    virtual int StopVideoRecording(const char *request) = 0;
    virtual int MuteLocalVideo(const char *request) = 0;
    virtual int MuteRemoteVideo(const char *request) = 0;
    virtual int MuteAllRemoteVideo(const char *request) = 0;
    virtual int CreateSubChannel(const char *request) = 0;
    virtual int EnterSubChannel(const char *request) = 0;
    virtual int ExitSubChannel(const char *request) = 0;
    virtual bool HasSubChannel() = 0;
    virtual int SwitchRole(const char *request) = 0;
    virtual int StartScreenCapture(const char *request) = 0;
    virtual int StopScreenCapture(const char *request) = 0;
    virtual int PauseScreenCapture(const char *request) = 0;
    virtual int ResumeScreenCapture(const char *request) = 0;
    // Set *length to the buffer's size before each call, because the previous call overwrote it.
    // After a 200-byte text came back in a 4096-byte buffer, an unchanged length would announce a
    // buffer of only 200 bytes.
    virtual int GetScreenCaptureSources(char *buffer, int *length) = 0;
    virtual int SelectScreenCaptureTarget(const char *request) = 0;
    virtual int StartRemoteSubStreamView(const char *request) = 0;
    virtual int StopRemoteSubStreamView(const char *request) = 0;
    virtual int SetSubStreamEncoderParam(const char *request) = 0;
    virtual int SetSubStreamMixVolume(const char *request) = 0;
    virtual int GetDevicesList(char *buffer, int *length) = 0;
    virtual int GetCameraDevicesList(char *buffer, int *length) = 0;
    // Takes the device id itself and not a JSON request, as do the microphone and speaker
    // counterparts.
    virtual int SetCurrentCameraDevice(const char *deviceId) = 0;
    virtual int GetCurrentCameraDevice(char *buffer, int *length) = 0;
    virtual int GetMicDevicesList(char *buffer, int *length) = 0;
    virtual int SetCurrentMicDevice(const char *deviceId) = 0;
    virtual int GetCurrentMicDevice(char *buffer, int *length) = 0;
    virtual int GetCurrentMicDeviceVolume() = 0;
    // The volume is unsigned although the getter returns int. A negative int passed on from there
    // wraps to a huge value: -1 becomes 4294967295 where unsigned int has 32 bits.
    virtual int SetCurrentMicDeviceVolume(unsigned int volume) = 0;
    virtual int SetCurrentMicDeviceMute(bool mute) = 0;
    virtual bool GetCurrentMicDeviceMute() = 0;
    virtual int GetSpeakerDevicesList(char *buffer, int *length) = 0;
    virtual int SetCurrentSpeakerDevice(const char *deviceId) = 0;
    virtual int GetCurrentSpeakerDevice(char *buffer, int *length) = 0;
    virtual int GetCurrentSpeakerVolume() = 0;
    virtual int SetCurrentSpeakerVolume(unsigned int volume) = 0;
    virtual int SetCurrentSpeakerDeviceMute(bool mute) = 0;
    virtual bool GetCurrentSpeakerDeviceMute() = 0;
    virtual int StartSpeedTest(const char *request) = 0;
    virtual int StopSpeedTest() = 0;
    virtual int StartCameraDeviceTest(const char *request) = 0;
    virtual int StopCameraDeviceTest() = 0;
    virtual int StartMicDeviceTest(const char *request) = 0;
    virtual int StopMicDeviceTest() = 0;
    virtual int StartSpeakerDeviceTest(const char *request) = 0;
    virtual int StopSpeakerDeviceTest() = 0;
    virtual int SetWaterMark(const char *request) = 0;
    virtual int SetBeautyStyle(const char *request) = 0;
    virtual int StartSystemAudioLoopback(const char *request) = 0;
    virtual int StopSystemAudioLoopback() = 0;
    virtual int SetSystemAudioLoopbackVolume(const char *request) = 0;
    // Both message sends return bool, unlike the int operations around them. An override that
    // returned an int code here would lose it, since any non-zero value converts to true.
    virtual bool SendCustomCmdMsg(const char *request) = 0;
    virtual bool SendSEIMsg(const char *request) = 0;
    virtual int StartPublishing(const char *request) = 0;
    virtual int StopPublishing(const char *request) = 0;
    virtual int StartPublishCDNStream(const char *request) = 0;
    virtual int StopPublishCDNStream(const char *request) = 0;
    virtual int SetMixTranscodingConfig(const char *request) = 0;
    // Mediabridge with a capital M comes from mediabridge.h and is a different name from the
    // lower-case namespace around this class.
    virtual void SetRenderLocalVideoCallback(Mediabridge::LocalVideoCallback callback) = 0;
    virtual void ShowDebugView(int showType) = 0;
    virtual int SwitchBigSmallStream(const char *request) = 0;

    // The typed video entries. An engine that has no typed road of its own answers
    // them through its text operation, with the text the request stands for.
    using VideoRequest = Mediabridge::VideoRequest;
    // Names the channel type and the window only; a userId or streamType set in the request does
    // not reach the text.
    virtual int StartLocalPreviewWith(const VideoRequest &request);
    // The text names all four members: channel type, window, stream type and user.
    virtual int StartRemoteViewWith(const VideoRequest &request);
    // Uses the same key set as the start entry, so an update names its user and stream the way the
    // start did.
    virtual int UpdateRemoteViewWith(const VideoRequest &request);
    // Names the user and the stream but leaves out the window, so a renderWnd in the request has
    // no effect here.
    virtual int StopRemoteViewWith(const VideoRequest &request);
    // Names the user and the window without a stream type, because the operation itself already
    // stands for the sub stream.
    virtual int StartRemoteSubStreamViewWith(const VideoRequest &request);
    // The smallest user text: channel type and userId only.
    virtual int StopRemoteSubStreamViewWith(const VideoRequest &request);
};

// Which keys of a video request a text names.
enum class VideoKeys { Window, User, UserWindow, UserStream, UserWindowStream };
// The request as a text with `keys` (and "channelType"), members in the writer's order.
std::string VideoRequestText(const Mediabridge::VideoRequest &request, VideoKeys keys);

} // namespace mediabridge

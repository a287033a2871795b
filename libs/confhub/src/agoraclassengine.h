#pragma once
// A class on the Agora line: the audience engine and the signalling, both inside
// the one engine object (CSeatlink), made by the first set-up and deleted once on
// quit. Without the engine object every operation does nothing, except that the
// leave still marks the room as left.

#include "classengine.h"

#include <vector>

struct AV_Device;
class CSeatlink;
class RtcHandler;
class RtmHander;

class AgoraClassEngine final : public ClassEngine
{
public:
    explicit AgoraClassEngine(RtcManager &manager);
    // Deletes the engine object, then the handlers it called.
    ~AgoraClassEngine() override;

    CSeatlink *seatlink() const { return m_seatlink; }
    void setSeatlink(CSeatlink *seatlink) { m_seatlink = seatlink; }

    // Each set-up runs at most once, also when it failed, so a destroyed engine
    // object is never made again.
    // Makes the engine object when missing, sets its RTC engine up and, when
    // that succeeded, its signalling.
    void setUpRtc();
    // The signalling alone, unless it was set up already.
    void setUpSignalling();
    // The microphone set up for a class (volume 255, nothing muted).
    void setUpDevices();
    void destroy();

    void enterRtc(TeacherType teacherType);
    void enterSignalling(TeacherType teacherType);
    void leaveRtc();
    void leaveSignalling();
    // See RtcManager::switchChannel.
    int switchChannel(TeacherType type);

    void enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &loudspeakers,
                     std::vector<AV_Device> &cameras);
    int microphoneVolume() const;
    int loudspeakerVolume() const;
    void muteRemoteAudioStream(int uid, bool mute);

    bool hasRooms() const override { return true; }
    void setUp() override;
    const char *lineSwitchNotice() const override;
    void enterRoom(TeacherType teacherType) override;
    void leaveRoom() override;
    void setRoomVolume(int volume) override;

    void sendToTeacher(const QByteArray &text, TeacherCommand command) override;
    void announceOnMicrophone(const QByteArray &text) override;
    void announceOffMicrophone() override;
    void hangUpWithoutMark(const QByteArray &text = QByteArray()) override;
    void confirmAcceptance(const QByteArray &text) override;
    void hangUpPlus() override;
    void rememberInvitingTeacher(const QString &peer) override;
    bool readQuestion(const QByteArray &text, QVariantMap *problem) const override;

    void goOnMicrophone(MediaType media, HWND preview) override;
    void goOffMicrophone() override;
    bool muteOwnCamera(bool mute) override;
    QString ownStreamKey(const QString &studentKey) const override;

    RtcManager::DeviceListKind deviceListKind() const override;
    void testNetwork(bool start) override;
    void testLoudspeaker(bool start) override;
    void testMicrophone(bool start) override;
    void testCamera(bool start, HWND window) override;
    void setMicrophoneVolume(int volume) override;
    void setLoudspeakerVolume(int volume) override;
    void selectDevice(Device device, const QByteArray &id) override;

    void stopTeacherStreams(const RtcUser &streams) override;
    void placeTeacherCamera(RtcManager::TeacherCameraPlace place, HWND teacherArea, HWND coursewareArea,
                            const RtcUser &streams) override;

private:
    void createSeatlink();
    QByteArray teacherPeer() const;

    CSeatlink *m_seatlink = nullptr;
    RtcHandler *m_rtcHandler = nullptr;
    RtmHander *m_rtmHander = nullptr;
    bool m_rtcSetUp = false;
    bool m_signallingSetUp = false;
};

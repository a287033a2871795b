#pragma once
// A class on the Tencent line: the TRTC engine behind Mediabridge (set up once,
// a refusal shown once and not tried again) and the IM SDK behind ImSdkWrap for
// the signalling. The class has one room.

#include "classengine.h"

#include <functional>

class IMHandler;

class TencentClassEngine final : public ClassEngine
{
public:
    explicit TencentClassEngine(RtcManager &manager);
    // Its handlers stop emitting on the manager.
    ~TencentClassEngine() override;

    // False when the engine's set-up was refused, now or before.
    bool setUpRtc();
    void setUpIm();
    void enterRtc();
    void enterIm();
    // The room-entry request (compact JSON); it carries credentials and is never logged.
    QString enterRoomParam() const;
    // Sees the engine set-up's result and answers the one used.
    void setSetupResultHook(std::function<int(int)> hook) { m_setupResultHook = std::move(hook); }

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
    // The IM acceptance is confirmed by its own result: nothing more goes.
    void confirmAcceptance(const QByteArray &) override {}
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
    // One IM custom message carrying text from the student, to a user (1) or group (2).
    void sendImCommand(const QByteArray &text, const QString &conversation, int convType, const char *tag);
    void switchRole(int role);
    QByteArray speedTestRequest() const;

    bool m_rtcSetUp = false;
    bool m_rtcRefused = false;
    bool m_imSetUp = false;
    IMHandler *m_imHandler = nullptr;
    std::function<int(int)> m_setupResultHook;
};

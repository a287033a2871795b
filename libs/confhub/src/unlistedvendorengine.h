#pragma once
// A vendor value the client does not know (only a stored number can name one):
// nothing is set up, entered, left or switched to, no device is tested or chosen
// and the student's own media stay as they are. What the student tells the
// teacher and the class, the question's reading, the room volume and the
// teacher's streams go as a Tencent class sends them, since every value but
// Agora's always meant the IM carrier.

#include "classengine.h"

class TencentClassEngine;

class UnlistedVendorEngine final : public ClassEngine
{
public:
    UnlistedVendorEngine(RtcManager &manager, TencentClassEngine &imLine);

    bool hasRooms() const override { return false; }
    void setUp() override {}
    const char *lineSwitchNotice() const override { return ""; }
    void enterRoom(TeacherType) override {}
    void leaveRoom() override {}
    void setRoomVolume(int volume) override;

    void sendToTeacher(const QByteArray &text, TeacherCommand command) override;
    void announceOnMicrophone(const QByteArray &text) override;
    void announceOffMicrophone() override;
    void hangUpWithoutMark(const QByteArray &text = QByteArray()) override;
    void confirmAcceptance(const QByteArray &) override {}
    void hangUpPlus() override {}
    void rememberInvitingTeacher(const QString &peer) override;
    bool readQuestion(const QByteArray &text, QVariantMap *problem) const override;

    void goOnMicrophone(MediaType, HWND) override {}
    void goOffMicrophone() override {}
    bool muteOwnCamera(bool mute) override;
    QString ownStreamKey(const QString &studentKey) const override { return studentKey; }

    RtcManager::DeviceListKind deviceListKind() const override { return RtcManager::DeviceListKind::None; }
    void testNetwork(bool) override {}
    void testLoudspeaker(bool) override {}
    void testMicrophone(bool) override {}
    void testCamera(bool, HWND) override {}
    void setMicrophoneVolume(int) override {}
    void setLoudspeakerVolume(int) override {}
    void selectDevice(Device, const QByteArray &) override {}

    void stopTeacherStreams(const RtcUser &streams) override;
    void placeTeacherCamera(RtcManager::TeacherCameraPlace place, HWND teacherArea, HWND coursewareArea,
                            const RtcUser &streams) override;

private:
    TencentClassEngine &m_imLine;
};

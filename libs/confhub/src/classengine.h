#pragma once
// What differs between the vendors of a live class, behind one interface: the
// engines' set-up and the room, the student's media on and off the microphone,
// the devices (lists, tests, choices, volumes), the commands the student sends
// the teacher and the reading of the teacher's question, and which stream is
// drawn into which window. RtcManager owns one engine per vendor, chooses the
// class's engine when the class's vendor is stored and again at a line switch,
// and keeps each of its operations as an entry onto it. Nothing outside Confhub
// sees an engine.
//
// GUI thread only, like RtcManager.

#include "rtcmanager.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class ClassEngine
{
public:
    // The student's commands to the teacher, each tracked under its own message id.
    enum class TeacherCommand { HandUp, CancelHandUp, AcceptInvitation, RefuseInvitation, HangUp };
    enum class Device { Microphone, Loudspeaker, Camera };

    explicit ClassEngine(RtcManager &manager) : m_manager(manager) {}
    virtual ~ClassEngine() = default;

    ClassEngine(const ClassEngine &) = delete;
    ClassEngine &operator=(const ClassEngine &) = delete;

    // ---- set-up and the room ----
    // False for a vendor the client does not know: such a line is never set
    // up, entered, left or switched to.
    virtual bool hasRooms() const = 0;
    // The engines the class needs on this line, each made at most once.
    virtual void setUp() = 0;
    // The log line of a switch to this line.
    virtual const char *lineSwitchNotice() const = 0;
    virtual void enterRoom(TeacherType teacherType) = 0;
    // A raised hand is withdrawn and a link hung up before the room is left.
    virtual void leaveRoom() = 0;
    virtual void setRoomVolume(int volume) = 0;

    // ---- the teacher ----
    virtual void sendToTeacher(const QByteArray &text, TeacherCommand command) = 0;
    // The announcing command to the class.
    virtual void announceOnMicrophone(const QByteArray &text) = 0;
    // The class is told the student left the microphone, where the line tells it.
    virtual void announceOffMicrophone() = 0;
    // The student's own hang-up: marked as his, back to audience, the command to
    // the teacher (text; the line's own hang-up command when empty).
    void hangUp(const QByteArray &text = QByteArray());
    // Back to audience and the hang-up command (the line's own when text is
    // empty), without marking it.
    virtual void hangUpWithoutMark(const QByteArray &text = QByteArray()) = 0;
    // An acceptance the teacher was told of already, told once more where the
    // line confirms it (untracked: no second result).
    virtual void confirmAcceptance(const QByteArray &text) = 0;
    // The hang-up command alone, as the line sends it.
    virtual void hangUpPlus() = 0;
    // The teacher whose invitation the student's replies answer.
    virtual void rememberInvitingTeacher(const QString &peer) = 0;
    // A started question, as the line's signalling carries it.
    virtual bool readQuestion(const QByteArray &text, QVariantMap *problem) const = 0;

    // ---- the student's own media ----
    virtual void goOnMicrophone(MediaType media, HWND preview) = 0;
    virtual void goOffMicrophone() = 0;
    // False when nothing on this line could do it.
    virtual bool muteOwnCamera(bool mute) = 0;
    // The key of the student's own link cell where the line names his stream
    // itself, else studentKey.
    virtual QString ownStreamKey(const QString &studentKey) const = 0;

    // ---- devices ----
    virtual RtcManager::DeviceListKind deviceListKind() const = 0;
    virtual void testNetwork(bool start) = 0;
    virtual void testLoudspeaker(bool start) = 0;
    virtual void testMicrophone(bool start) = 0;
    virtual void testCamera(bool start, HWND window) = 0;
    virtual void setMicrophoneVolume(int volume) = 0;
    virtual void setLoudspeakerVolume(int volume) = 0;
    virtual void selectDevice(Device device, const QByteArray &id) = 0;

    // ---- streams ----
    // Every teacher stream the class shows (the streams record) is drawn nowhere.
    virtual void stopTeacherStreams(const RtcUser &streams) = 0;
    // The teacher's camera into the courseware area (the second stream stops
    // showing), or back into the teacher's area with the second stream in the
    // courseware area.
    virtual void placeTeacherCamera(RtcManager::TeacherCameraPlace place, HWND teacherArea, HWND coursewareArea,
                                    const RtcUser &streams) = 0;

protected:
    // Ends the student's link-mic: a raised hand is withdrawn, a link hung up;
    // the link-mic status goes back to none.
    void windDownLinkMic();
    // The teacher ids of the class, copied for the signalling threads.
    void takeSenderSnapshot();
    // The credentials this class hands to the vendors are masked in every log.
    void protectRoomSecrets();
    SpeakMode speakMode() const;

    RtcManager &m_manager;
};

class TencentIMInfo;

namespace ClassEngineSupport {

QByteArray compactJson(const QJsonObject &object);
// The student's and the teacher's IM identities; null before the class data.
TencentIMInfo *tencentImInfo();

} // namespace ClassEngineSupport

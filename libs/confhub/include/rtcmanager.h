#pragma once

#include "confhub_export.h"

#include "rtctypes.h"
#include "rtcuser.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct AV_Device;
class AgoraClassEngine;
class ClassEngine;
class CSeatlink;
class DeviceManger;
class EventOutlet;
class InteractionManager;
class RtcInfoManager;
class TencentClassEngine;
class UnlistedVendorEngine;

// A native window handle, declared as the engine object declares it.
struct HWND__;
using HWND = HWND__ *;

// An event map travels from a vendor thread to the GUI thread by pointer.
Q_DECLARE_METATYPE(QVariantMap *)

// The process-wide facade over the real-time vendors of a live class: which
// vendor and which room (lecturer's or assistant's) the class uses, the set-up of
// each vendor's engines, room entry and exit, the line switch, the room data of
// both vendors and the interaction state. Vendor events come back as heap event
// maps on the two dispatch signals, emitted on the vendors' threads; connect with
// an automatic connection and delete each map after dispatch.
//
// What differs between the vendors sits in one engine per vendor (private to
// this library): the class's engine is chosen when its vendor is stored (the
// opener stores it as the class is entered) and again at a line switch, and the
// operations below are entries onto it, so a caller need not branch on the vendor.
//
// Teacher commands are obeyed only from the class's teacher ids, copied at room
// entry. Tokens, signatures and application ids never reach a log line.
//
// GUI thread only.
class CONFHUB_EXPORT RtcManager : public QObject
{
    Q_OBJECT
public:
    // The dispatch signals, in declaration order.
    enum class EventSignal { Agora, Tencent };

    static RtcManager *getInstance();
    // Deletes the instance, its parts and the Agora engine object; later vendor
    // events find no manager and are dropped.
    static void freeSingleton();

    ~RtcManager() override;

    // True while something receives the event maps of either dispatch signal.
    // Each map has one owner: a second receiver would free it twice, so a
    // program that would connect asks first.
    bool hasEventReceiver() const;

    // "agora" and "tencent" (exact case); any other name keeps the vendor.
    void setRtcManufacturer(const QString &name);
    // Stores the vendor and chooses the class's engine for it.
    void setRtcManufacturer(RtcManufacturer manufacturer);
    RtcManufacturer getRtcManufacturer() const { return m_rtcManufacturer; }

    // "teacher" and "assistant" (exact case); any other name keeps the role.
    void setTeacherType(const QString &name);
    void setTeacherType(TeacherType teacherType) { m_teacherType = teacherType; }
    TeacherType getTeacherType() const { return m_teacherType; }

    // The held parts: the setters replace the pointer; no ownership moves, nothing is freed.
    RtcInfoManager *getRtcInfoManager() const { return m_rtcInfoManager; }
    void setRtcInfoManager(RtcInfoManager *manager) { m_rtcInfoManager = manager; }
    DeviceManger *getDeviceManger() const { return m_deviceManger; }
    void setDeviceManger(DeviceManger *manager) { m_deviceManger = manager; }
    InteractionManager *getInteractionManager() const { return m_interactionManager; }
    void setInteractionManager(InteractionManager *manager) { m_interactionManager = manager; }
    // The Agora engine object; null before the first Agora set-up and after destroyAgoraRtc.
    CSeatlink *getStudentLive() const;
    void setStudentLive(CSeatlink *studentLive);

    // Ids of the streams the classroom shows right now (no copy).
    RtcUser *getCurrentRtcUserInfo() { return &m_currentRtcUser; }

    bool getSwitch() const { return m_switch; }
    void setSwitch(bool value) { m_switch = value; }
    bool getLeaveLive() const { return m_leaveLive; }
    void setLeaveLive(bool value) { m_leaveLive = value; }
    ChannelStatus getChannelStatus() const { return m_channelStatus; }
    void setChannelStatus(ChannelStatus status) { m_channelStatus = status; }

    // Engine set-up. Each runs at most once per manager, also when it failed, so a
    // destroyed Agora engine object is never made again.
    // The current vendor's engines: Agora's when not set up yet (then the devices),
    // Tencent's engine.
    void initRtc();
    // Makes the Agora engine object when missing, sets its RTC engine up and, when
    // that succeeded, its signalling.
    void initRtcAgora();
    // The Agora signalling alone, unless it was set up already.
    void initAgoraRtm();
    // The Tencent engine through Mediabridge; false when its set-up was refused,
    // now or before (a refusal is shown once and not tried again).
    bool initTencentRtc();
    void initTencentIm();

    // Enters the current vendor's room in the given role and restores the stored
    // room volume. The two flags have no effect.
    void enterRoom(TeacherType teacherType, bool unusedA, bool unusedB);
    void enterAgoraRoom(TeacherType teacherType, bool unusedA, bool unusedB);
    // Joins the Agora channel of the role as audience.
    void enterAgoraRtc(TeacherType teacherType, bool unusedA, bool unusedB);
    // Logs in to the role's signalling; the channel join follows the login.
    void enterAgoraRtm(TeacherType teacherType);
    // The role is not used: a Tencent class has one room.
    void enterTencentRoom(TeacherType teacherType);
    void enterTencentRtc();
    void enterTencentIm();
    // The Tencent room-entry request (compact JSON); it carries credentials and is
    // never logged.
    QString createEnterRoomParam() const;

    // Leaving ends the student's link-mic first (a raised hand is withdrawn, a
    // link hung up).
    void leaveRoom();
    void leaveAgoraRoom();
    void leaveAgoraRtc();
    void leaveAgoraRtm();
    void leaveTencentRoom();

    // Leaves the current line's room and enters the other vendor's with the stored
    // role, setting that vendor up first; the vendor is stored whatever its value.
    void switchRtcManufacturer(RtcManufacturer manufacturer);

    // Deletes the Agora engine object, when there is one; called once on quit.
    void destroyAgoraRtc();

    // Link-mic, each a command of the signalling builder sent to the teacher who
    // last spoke to the student (Agora: through the engine object, tracked under
    // the command's message id, nothing without the engine object; any other
    // vendor: one-to-one IM message tagged with the command's type). Results come
    // back as events.
    void handsUp(const QString &text);          // MICROPHONE_HANDUP (100)
    void cancleHandsUp(const QString &text);    // MICROPHONE_CANCEL_HANDUP (101)
    void agreeInteraction(const QString &text); // accepting MICROPHONE_APP_AGREE (102)
    void rejectInteraction(const QString &text); // MICROPHONE_APP_REJECT (104)
    // Tells the class the student went on the microphone: the Agora channel for
    // vendor 0, the IM group otherwise (tag "upMicrophone", untracked).
    void upMicrophone(RtcManufacturer vendor);
    // The announcement on the class's own line.
    void upMicrophone();
    // Tencent only: tells the class group the student left the microphone.
    void downMicrophone();
    // Back to audience, then the hang-up command to the teacher (103); marks the
    // hang-up as the student's own. The link-mic status is the caller's.
    void hangUp();
    // The same with the command text given (a program that builds its own
    // profile's text); an empty text sends the line's own.
    void hangUp(const QString &text);
    // An acceptance whose delivery was reported, sent to the inviting teacher
    // once more: on Agora an untracked peer message, which raises no second
    // result; other lines confirm it by their own result and send nothing.
    void confirmAcceptance(const QString &text);
    // A local sound file played once to the student alone through the Agora
    // engine object, whatever the vendor; false without that object (the
    // caller plays it otherwise).
    bool playAudio(const QString &filePath);
    // Like hangUp, but not marked as the student's own, and on Tencent without
    // the role change and the room ids.
    void hangUpPlus();
    // The teacher whose invitation the student's replies answer, on the class's carrier.
    void rememberInvitingTeacher(const QString &peer);
    // A started question's text as the class's signalling carries it, read into
    // problem; false when it does not read.
    bool readQuestion(const QByteArray &text, QVariantMap *problem) const;

    // The student's own media on the microphone: the broadcaster's role, the
    // microphone and, for a video link (the invitation's media type), the camera
    // shown in preview when the class's engine draws it there itself (null: no
    // preview).
    void goOnMicrophone(HWND preview);
    // Back to audience, microphone and camera off.
    void goOffMicrophone();
    // The camera off or on again while on the microphone; false when nothing
    // could (no Agora engine object, or no media on this vendor).
    bool muteOwnCamera(bool mute);
    // The key of the student's own link cell: his engine id where the class's
    // engine names his stream by it, else studentKey.
    QString ownStreamKey(const QString &studentKey) const;

    // Which streams go where.
    enum class TeacherCameraPlace { TeacherArea, CoursewareArea };
    // Every teacher stream of the current-user record drawn nowhere.
    void stopTeacherStreams();
    // The teacher's camera (of the current-user record) into the courseware
    // area, the second stream no longer shown; or back into the teacher's area
    // with the second stream in the courseware area.
    void placeTeacherCamera(TeacherCameraPlace place, HWND teacherArea, HWND coursewareArea);

    // Moves an Agora class to the lecturer's or the assistant's room: a raised
    // hand or a link is ended towards the room being left, then the audience
    // engine and the signalling switch channel. 0 when type is the current room
    // (nothing happens), else the signalling switch's result (0 success; -1
    // without the engine object). Channel names are logged, tokens never.
    int switchChannel(TeacherType type);
    // A Tencent class has one room: always 100, nothing happens.
    int switchTencentChannel(TeacherType type);

    // Devices, tests and volumes of the device check, the settings and the
    // toolbars. Tests, device choices and the two device volumes go to the class's
    // vendor: Agora's engine object when it exists, Tencent's engine always,
    // nothing for another vendor. A chosen device id is stored in the user's
    // settings whatever the vendor.
    // How the class's engine lists its devices: the enumerated id-and-name lists
    // (enumDevices), the engine switch's device description, or none.
    enum class DeviceListKind { None, Enumerated, Described };
    DeviceListKind deviceListKind() const;
    // The Agora microphone set up for a class (volume 255, nothing muted).
    void initDevice();
    // The Agora engine's devices, appended to the three lists.
    void enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &loudspeakers,
                     std::vector<AV_Device> &cameras);
    // Tencent: the speed-test application id of the configuration with the open
    // class's engine identity, else the configured "tencentUserId" and
    // "tencentUserSig" properties; none of the three reaches a log.
    void testNetwork(bool start);
    // Plays kTestSound of the application folder on the chosen loudspeaker.
    void testLoudspeaker(bool start);
    // Tencent reports the level every kMicrophoneTestIntervalMs.
    void testMicrophone(bool start);
    void testCamera(bool start, HWND window);
    // Tencent: the capture volume, so the microphone level follows the slider.
    void setMicrophoneVolume(int volume);
    void setLoudspeakerVolume(int volume);
    // The Agora engine's volumes; 0 without the engine object, whatever the vendor.
    int getMicrophoneVolume();
    int getLoudspeakerVolume();
    // Store the chosen device's id and select it on the class's vendor; an
    // empty id changes neither.
    void setMicrophone(const QString &id);
    void setLoudspeaker(const QString &id);
    void setCamera(const QString &id);
    // The room playback volume: Agora's engine object (whatever the vendor),
    // Tencent's engine (whatever the vendor).
    void setAgoraVolume(int volume);
    // The room's playback volume on the class's vendor: Agora for vendor 0, Tencent otherwise.
    void setRoomVolume(int volume);
    void setTencentVolume(int volume);
    // Agora's engine object, whatever the vendor.
    void muteRemoteAudioStream(int uid, bool mute);

    // The loudspeaker test's sound, under the application folder.
    static constexpr char kTestSound[] = "resources/musics/test.mp3";
    static constexpr int kMicrophoneTestIntervalMs = 3000;
    // The application folder's test sound.
    static QString testSoundPath();
    // "Config"/"trtcSpeedTestAppId" of the configuration (a number or its text);
    // 0 when missing. A secret: never logged.
    static qint64 speedTestAppId();

    // Test hook: sees the Tencent engine set-up's result and answers the one used.
    void setTencentSetupResultHook(std::function<int(int)> hook);

signals:
    void dispatchEventAgora(QVariantMap *vm);
    void dispatchEventTencent(QVariantMap *vm);

private:
    friend class EventOutlet;
    explicit RtcManager(QObject *parent = nullptr);

    bool hasReceiver(EventSignal signal) const;
    void dispatch(EventSignal signal, QVariantMap *map);

    // The one choice of an engine by vendor.
    ClassEngine &engineFor(RtcManufacturer manufacturer) const;
    void restoreRoomVolume();

    RtcInfoManager *m_rtcInfoManager = nullptr;
    RtcManufacturer m_rtcManufacturer = RtcManufacturerAgora;
    DeviceManger *m_deviceManger = nullptr;
    InteractionManager *m_interactionManager = nullptr;
    bool m_switch = false;
    bool m_leaveLive = false;
    TeacherType m_teacherType = TeacherTypeTeacher;
    RtcUser m_currentRtcUser;
    ChannelStatus m_channelStatus = ChannelStatusInitial;
    std::unique_ptr<AgoraClassEngine> m_agoraEngine;
    std::unique_ptr<TencentClassEngine> m_tencentEngine;
    std::unique_ptr<UnlistedVendorEngine> m_unlistedEngine;
    // The class's engine: one of the three above.
    ClassEngine *m_engine = nullptr;

    static RtcManager *m_sRtcManager;
};

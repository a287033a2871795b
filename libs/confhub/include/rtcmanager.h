#pragma once

#include "confhub_export.h"

#include "rtctypes.h"
#include "rtcuser.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class CSeatlink;
class DeviceManger;
class EventOutlet;
class IMHandler;
class InteractionManager;
class RtcHandler;
class RtcInfoManager;
class RtmHander;

// An event map travels from a vendor thread to the GUI thread by pointer.
Q_DECLARE_METATYPE(QVariantMap *)

// The process-wide facade over the real-time vendors of a live class: which
// vendor and which room (lecturer's or assistant's) the class uses, the set-up of
// each vendor's engines, room entry and exit, the line switch, the room data of
// both vendors and the interaction state. Vendor events come back as heap event
// maps on the two dispatch signals, emitted on the vendors' threads; connect with
// an automatic connection and delete each map after dispatch.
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

    // "agora" and "tencent" (exact case); any other name keeps the vendor.
    void setRtcManufacturer(const QString &name);
    void setRtcManufacturer(RtcManufacturer manufacturer) { m_rtcManufacturer = manufacturer; }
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
    CSeatlink *getStudentLive() const { return m_studentLive; }
    void setStudentLive(CSeatlink *studentLive) { m_studentLive = studentLive; }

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

    // Link-mic: withdraws the raised hand with the command text (id 101), and
    // hangs up (back to audience, then the hang-up command to the teacher).
    void cancleHandsUp(const QString &text);
    void hangUp();

    // Devices and volumes: the Agora microphone set up for a class; the room
    // playback volume on each vendor.
    void initDevice();
    void setAgoraVolume(int volume);
    void setTencentVolume(int volume);

    // Test hook: sees the Tencent engine set-up's result and answers the one used.
    void setTencentSetupResultHook(std::function<int(int)> hook) { m_tencentSetupResultHook = std::move(hook); }

signals:
    void dispatchEventAgora(QVariantMap *vm);
    void dispatchEventTencent(QVariantMap *vm);

private:
    friend class EventOutlet;
    explicit RtcManager(QObject *parent = nullptr);

    bool hasReceiver(EventSignal signal) const;
    void dispatch(EventSignal signal, QVariantMap *map);

    void setUpVendor(RtcManufacturer manufacturer);
    void createAgoraEngine();
    void restoreRoomVolume();
    void windDownLinkMic();
    // The command text to the teacher the student answers: the engine object's
    // tracked send on Agora, a one-to-one IM message tagged with its type otherwise.
    void sendToTeacher(const QString &text, int (CSeatlink::*agoraSend)(const char *, const char *),
                       const char *imTag);
    // The teacher ids of the class, copied for the signalling threads.
    void takeSenderSnapshot();

    RtcInfoManager *m_rtcInfoManager = nullptr;
    RtcManufacturer m_rtcManufacturer = RtcManufacturerAgora;
    RtcHandler *m_rtcHandler = nullptr;
    RtmHander *m_rtmHander = nullptr;
    DeviceManger *m_deviceManger = nullptr;
    InteractionManager *m_interactionManager = nullptr;
    CSeatlink *m_studentLive = nullptr;
    bool m_switch = false;
    bool m_leaveLive = false;
    TeacherType m_teacherType = TeacherTypeTeacher;
    bool m_agoraRtcInited = false;
    bool m_agoraRtmInited = false;
    bool m_tencentImInited = false;
    bool m_tencentRtcInited = false;
    bool m_tencentRtcRefused = false;
    RtcUser m_currentRtcUser;
    ChannelStatus m_channelStatus = ChannelStatusInitial;
    IMHandler *m_imHandler = nullptr;
    std::function<int(int)> m_tencentSetupResultHook;

    static RtcManager *m_sRtcManager;
};

#pragma once

#include "confhub_export.h"

#include "rtctypes.h"
#include "rtcuser.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class InteractionManager;
class RtcInfoManager;

// An event map travels from a vendor thread to the GUI thread by pointer.
Q_DECLARE_METATYPE(QVariantMap *)

// The process-wide facade over the real-time vendors of a live class: which
// vendor and which room (lecturer's or assistant's) the class uses, the room
// data of both vendors and the interaction state. Vendor events come back as
// heap event maps on the two dispatch signals; the receiver owns each map.
//
// Engine set-up and room entry and exit are recorded in roomCalls() until the
// vendor engines are wired in. GUI thread only.
class CONFHUB_EXPORT RtcManager : public QObject
{
    Q_OBJECT
public:
    static RtcManager *getInstance();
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

    RtcInfoManager *getRtcInfoManager() const { return m_rtcInfoManager; }
    // Replaces the held pointer; no ownership moves, nothing is freed.
    void setRtcInfoManager(RtcInfoManager *manager) { m_rtcInfoManager = manager; }
    InteractionManager *getInteractionManager() const { return m_interactionManager; }
    void setInteractionManager(InteractionManager *manager) { m_interactionManager = manager; }

    // Ids of the streams the classroom shows right now (no copy).
    RtcUser *getCurrentRtcUserInfo() { return &m_currentRtcUser; }

    bool getSwitch() const { return m_switch; }
    void setSwitch(bool value) { m_switch = value; }
    bool getLeaveLive() const { return m_leaveLive; }
    void setLeaveLive(bool value) { m_leaveLive = value; }
    ChannelStatus getChannelStatus() const { return m_channelStatus; }
    void setChannelStatus(ChannelStatus status) { m_channelStatus = status; }

    // Engine set-up and rooms of the current vendor.
    void initRtc();
    void enterAgoraRoom(TeacherType teacherType, bool unusedA, bool unusedB);
    void leaveAgoraRoom();
    void enterTencentRoom(TeacherType teacherType);
    void leaveTencentRoom();

    // Leaves the current line's room and enters the other vendor's with the
    // stored room role; the vendor is stored whatever its value.
    void switchRtcManufacturer(RtcManufacturer manufacturer);

    // Releases the Agora engines, when there are any; called once on quit.
    void destroyAgoraRtc();

    // Room operations made so far, oldest first, e.g. "enterTencentRoom(1)".
    QStringList roomCalls() const { return m_roomCalls; }
    void clearRoomCalls() { m_roomCalls.clear(); }

signals:
    void dispatchEventAgora(QVariantMap *vm);
    void dispatchEventTencent(QVariantMap *vm);

private:
    explicit RtcManager(QObject *parent = nullptr);
    void record(const QString &call);

    RtcInfoManager *m_rtcInfoManager = nullptr;
    RtcManufacturer m_rtcManufacturer = RtcManufacturerAgora;
    InteractionManager *m_interactionManager = nullptr;
    bool m_switch = false;
    bool m_leaveLive = false;
    TeacherType m_teacherType = TeacherTypeTeacher;
    RtcUser m_currentRtcUser;
    ChannelStatus m_channelStatus = ChannelStatusInitial;
    QStringList m_roomCalls;

    static RtcManager *m_sRtcManager;
};

#pragma once
// Helpers of Confhub's tests: a class as the opener leaves it (room data, ids and
// configuration in a temporary application folder, the simulated engines reset),
// and the receiver of the event maps, which records each map with the thread that
// emitted it and the thread it reached, then deletes it.

#include "appproperties.h"
#include "agorasimulator.h"
#include "configuremanager.h"
#include "modalboxrecorder.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "rtmsimulator.h"
#include "tempappenvironment.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"
#include "timsimulator.h"
#include "trtcsimulator.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include <memory>
#include <thread>

namespace ClassData {

inline const QString kAgoraAppIdProduction = QStringLiteral("0123456789abcdef0123456789abcdef");
inline const QString kAgoraAppIdOther = QStringLiteral("fedcba9876543210fedcba9876543210");
inline const QString kRtcToken = QStringLiteral("rtc-token-lecture-a1");
inline const QString kRtcTokenSec = QStringLiteral("rtc-token-assist-b2");
inline const QString kRtmToken = QStringLiteral("rtm-token-lecture-c3");
inline const QString kRtmTokenSec = QStringLiteral("rtm-token-assist-d4");
inline const QString kRtcChannel = QStringLiteral("lecture-room");
inline const QString kRtcChannelSec = QStringLiteral("assistant-room");
inline const QString kRtmChannel = QStringLiteral("lecture-signals");
inline const QString kRtmChannelSec = QStringLiteral("assistant-signals");
constexpr int kRtcUserId = 901;
constexpr int kRtcUserIdSec = 902;
inline const QString kRtmUserId = QStringLiteral("7001");
inline const QString kRtmUserIdSec = QStringLiteral("7002");
constexpr int kTeacherRtmUserId = 31;
constexpr int kAssistantRtmUserId = 32;
constexpr int kTencentAppId = 1400000001;
inline const QString kTencentUserId = QStringLiteral("trtc-student");
inline const QString kTencentSignature = QStringLiteral("trtc-signature-e5");
inline const QString kTencentRoom = QStringLiteral("trtc-room-77");
inline const QStringList kTencentTeachers = {QStringLiteral("trtc-teacher"), QStringLiteral("trtc-assistant")};
constexpr quint64 kImAppId = 1400000002;
inline const QString kImUserId = QStringLiteral("im-student");
inline const QString kImSignature = QStringLiteral("im-signature-f6");
inline const QString kImGroup = QStringLiteral("im-class-group");

// Every credential of the class: none may reach a log line.
inline QStringList secrets()
{
    return {kAgoraAppIdProduction, kAgoraAppIdOther, kRtcToken, kRtcTokenSec, kRtmToken, kRtmTokenSec,
            QString::number(kTencentAppId), kTencentSignature, QString::number(kImAppId), kImSignature};
}

inline QByteArray configuration(int environment)
{
    return QStringLiteral(R"({"Config": {"environment": %1, "agoraAppId": {"production": "%2", "other": "%3"}}})")
        .arg(environment)
        .arg(kAgoraAppIdProduction, kAgoraAppIdOther)
        .toUtf8();
}

// What the opener stores for a class on both vendors.
inline void store()
{
    using namespace AppProperties;
    rtcToken.set(kRtcToken);
    rtcTokenSec.set(kRtcTokenSec);
    rtmToken.set(kRtmToken);
    rtmTokenSec.set(kRtmTokenSec);
    rtcChannel.set(kRtcChannel);
    rtcChannelSec.set(kRtcChannelSec);
    rtmChannel.set(kRtmChannel);
    rtmChannelSec.set(kRtmChannelSec);
    rtcUserId.set(kRtcUserId);
    rtcUserIdSec.set(kRtcUserIdSec);
    rtmUserId.set(kRtmUserId);
    rtmUserIdSec.set(kRtmUserIdSec);
    hostUserId.set(QStringLiteral("11"));
    windowUserId.set(QStringLiteral("12"));
    videoUserId.set(QStringLiteral("13"));
    hostUserIdSec.set(QStringLiteral("21"));
    windowUserIdSec.set(QStringLiteral("22"));
    videoUserIdSec.set(QStringLiteral("23"));
    teacherRtmUserId.set(kTeacherRtmUserId);
    assistantRtmUserId.set(kAssistantRtmUserId);
    userJoinLiveRoomId.set(QStringLiteral("9001"));

    TencentRtcInfo *room = RtcManager::getInstance()->getRtcInfoManager()->getTencentRtcInfo();
    room->setAppId(kTencentAppId);
    room->setUserid(kTencentUserId);
    room->setSignature(kTencentSignature);
    room->setRoomId(kTencentRoom);
    room->setTeacherUserid(kTencentTeachers);

    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    im->setAppId(kImAppId);
    im->setUserid(kImUserId);
    im->setSignature(kImSignature);
    im->setGroupId(kImGroup);
}

} // namespace ClassData

// A temporary application folder with the configuration, the simulated engines
// back at their defaults and the modal boxes answered; everything is undone when
// it goes.
class ClassroomFixture
{
public:
    explicit ClassroomFixture(int environment = 1)
    {
        QCoreApplication::sendPostedEvents();
        agora::sim::AgoraSimulator::instance()->reset();
        agora::sim::RtmSimulator::instance()->reset();
        tim::sim::TimSimulator::instance()->reset();
        trtc::sim::TrtcSimulator::instance()->reset();
        ConfigureManager::Instance().loadFromJson(ClassData::configuration(environment));
        ClassData::store();
    }

    ~ClassroomFixture()
    {
        RtcManager::freeSingleton();
        RtmManager::freeSingleton();
        tim::sim::TimSimulator::instance()->flush();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QByteArray &name : QCoreApplication::instance()->dynamicPropertyNames())
            QCoreApplication::instance()->setProperty(name.constData(), QVariant());
    }

    ClassroomFixture(const ClassroomFixture &) = delete;
    ClassroomFixture &operator=(const ClassroomFixture &) = delete;

    TempAppEnvironment env;
    ModalBoxRecorder boxes{QMessageBox::Ok};
};

// The one receiver of the event maps: queued to the GUI thread, where it records
// each map and deletes it. A direct probe notes the thread that emitted it.
class EventRecorder : public QObject
{
public:
    struct Event {
        RtcManager::EventSignal signal;
        QVariantMap map;
        std::thread::id emittedOn;
        bool receivedOnGuiThread = false;
    };

    explicit EventRecorder(RtcManager *manager)
    {
        // The probes first: slots run in the order they were connected, and the
        // queued receiver may run on the GUI thread as soon as its event is posted.
        // A probe holds the emitters itself: an engine thread may be inside it while
        // the recorder is destroyed on the GUI thread.
        const auto probe = [emitters = m_emitters](QVariantMap *vm) {
            QMutexLocker lock(&emitters->mutex);
            emitters->threads.insert(vm, std::this_thread::get_id());
        };
        connect(manager, &RtcManager::dispatchEventAgora, this, probe, Qt::DirectConnection);
        connect(manager, &RtcManager::dispatchEventTencent, this, probe, Qt::DirectConnection);
        connect(manager, &RtcManager::dispatchEventAgora, this,
                [this](QVariantMap *vm) { receive(RtcManager::EventSignal::Agora, vm); });
        connect(manager, &RtcManager::dispatchEventTencent, this,
                [this](QVariantMap *vm) { receive(RtcManager::EventSignal::Tencent, vm); });
    }

    QList<Event> events() const { return m_events; }
    QStringList types() const
    {
        QStringList list;
        for (const Event &e : m_events)
            list << e.map.value(QStringLiteral("type")).toString();
        return list;
    }
    void clear() { m_events.clear(); }
    // Waits until an event of this type arrived; its index, or -1.
    int waitFor(const QString &type, int timeoutMs = 5000)
    {
        int index = -1;
        const bool arrived = QTest::qWaitFor([&] {
            index = types().indexOf(type);
            return index >= 0;
        }, timeoutMs);
        return arrived ? index : -1;
    }

private:
    void receive(RtcManager::EventSignal signal, QVariantMap *vm)
    {
        Event event{signal, *vm, {}, QThread::currentThread() == QCoreApplication::instance()->thread()};
        {
            QMutexLocker lock(&m_emitters->mutex);
            event.emittedOn = m_emitters->threads.take(vm);
        }
        m_events.append(event);
        delete vm;
    }

    struct Emitters {
        QMutex mutex;
        QHash<QVariantMap *, std::thread::id> threads;
    };
    const std::shared_ptr<Emitters> m_emitters = std::make_shared<Emitters>();
    QList<Event> m_events;
};

// The journals of the four simulated engines of a class.
namespace ClassSim {

inline void clearJournals()
{
    agora::sim::AgoraSimulator::instance()->clearCalls();
    agora::sim::RtmSimulator::instance()->clearCalls();
    tim::sim::TimSimulator::instance()->clearCalls();
    trtc::sim::TrtcSimulator::instance()->clearCalls();
}

// Every send result posted so far has reached the GUI thread.
inline void settle()
{
    agora::sim::RtmSimulator::instance()->flush();
    tim::sim::TimSimulator::instance()->flush();
    QCoreApplication::sendPostedEvents();
}

} // namespace ClassSim

// The Agora room entered as the class's vendor and the Tencent room beside it,
// with their signalling joined; false when something did not come up.
inline bool enterBothRooms(EventRecorder &events)
{
    RtcManager *rtc = RtcManager::getInstance();
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    rtc->initRtc();
    rtc->enterRoom(TeacherTypeTeacher, true, false);
    rtc->enterTencentRoom(TeacherTypeTeacher);
    const bool up = events.waitFor(QStringLiteral("joinChannelSuccess")) >= 0 && QTest::qWaitFor([] {
        auto *service = agora::sim::RtmSimulator::instance()->service();
        return service && service->joinedChannels() == QStringList{ClassData::kRtmChannel}
            && tim::sim::TimSimulator::instance()->joinedGroups().contains(ClassData::kImGroup)
            && trtc::sim::TrtcSimulator::instance()->sharedCloud();
    });
    events.clear();
    return up;
}

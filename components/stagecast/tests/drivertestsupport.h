/*
 * Gives a test one object that sets up, drives and tears down a simulated class. The constructor
 * resets the simulators, stores the fixed DriverData values, points the service addresses at the
 * test's server and enters the Agora room. A test then checks ready(), opens a classroom, emits
 * vendor events and reads back engine calls and server requests. The managers and AppProperties
 * are reached through process-wide access, so the destructor has to undo what the class left
 * there. Engine callbacks are queued, so settle() belongs before a journal is read or cleared.
 */
#pragma once
// A live class as the driver's handlers see it: the class data of both vendors,
// the Agora room entered and the Tencent engine set up over
// the simulated engines, the service's link-mic, status and data-point paths
// on a local server, a main window, and helpers that read what the engines were
// asked and what the server heard.

#include "appdatamanager.h"
#include "agorasimulator.h"
#include "appproperties.h"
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
#include "classmanager.h"
#include "cseatlink.h"
#include "interactionlivemanager.h"
#include "interactionmanager.h"
#include "managerwindow.h"
#include "testhttpserver.h"
#include "toast.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

enum class Vendor { Agora, Tencent };
// Lets a Vendor travel in a QVariant, which QTest data columns and QFETCH need. The macro has to
// stand at global scope.
Q_DECLARE_METATYPE(Vendor)

namespace DriverData {

// The same id twice, as number and as text; the two have to change together, as does kTeacherPeer
// with the 31 stored in teacherRtmUserId below.
constexpr qint64 kTmId = 5005;
inline const QString kOwnKey = QStringLiteral("5005");
inline const QString kTeacherPeer = QStringLiteral("31");
// This id and the next hold characters that mean something in a URL. Sent unencoded, "room 7&x"
// would end at the ampersand and arrive as "room 7".
inline const QString kLiveRoomId = QStringLiteral("room 7&x");
inline const QString kResponderId = QStringLiteral("resp/1+2");
inline const QString kJoinId = QStringLiteral("9001");

inline const QString kLectureChannel = QStringLiteral("lecture-room");
inline const QString kAssistantChannel = QStringLiteral("assistant-room");
inline const QString kTrtcSelf = QStringLiteral("trtc-student");
inline const QString kTrtcTeacher = QStringLiteral("trtc-teacher");

// What the class entry stores for a class of either vendor.
inline void storeClass()
{
    ConfigureManager::Instance().loadFromJson(
        R"({"Config": {"environment": 1, "agoraAppId": {"production": "0123456789abcdef0123456789abcdef"}}})");
    using namespace AppProperties;
    // The braced list needs one pair type throughout, so it takes just the properties that hold a
    // QString; the numeric ids are set one by one after it.
    for (const auto &room : {std::make_pair(&rtcChannel, kLectureChannel), std::make_pair(&rtcChannelSec, kAssistantChannel),
                             std::make_pair(&rtmChannel, QStringLiteral("lecture-signals")),
                             std::make_pair(&rtmChannelSec, QStringLiteral("assistant-signals")),
                             std::make_pair(&rtcToken, QStringLiteral("t1")), std::make_pair(&rtcTokenSec, QStringLiteral("t2")),
                             std::make_pair(&rtmToken, QStringLiteral("t3")), std::make_pair(&rtmTokenSec, QStringLiteral("t4")),
                             std::make_pair(&rtmUserId, QStringLiteral("7001")),
                             std::make_pair(&rtmUserIdSec, QStringLiteral("7002"))})
        room.first->set(room.second);
    rtcUserId.set(901);
    rtcUserIdSec.set(902);
    teacherRtmUserId.set(31);
    assistantRtmUserId.set(32);
    userJoinLiveRoomId.set(kJoinId);
    // The Tencent data is stored along with Agora's, so setVendor can switch without storing the
    // class again.
    TencentRtcInfo *room = RtcManager::getInstance()->getRtcInfoManager()->getTencentRtcInfo();
    room->setAppId(1400000001);
    room->setUserid(kTrtcSelf);
    room->setTeacherUserid({kTrtcTeacher});
    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    im->setUserid(QStringLiteral("im-student"));
    im->setGroupId(QStringLiteral("im-class-group"));
}

inline const char *vendorName(Vendor vendor)
{
    return vendor == Vendor::Agora ? "agora" : "tencent";
}

} // namespace DriverData

// One class for the span of one test. It keeps a reference to the server, which therefore has to
// outlive it, and it cannot be copied because its destructor frees the shared managers.
class DriverClass
{
public:
    explicit DriverClass(TestHttpServer &server) : m_server(server)
    {
        // Delivers what an earlier test left queued before the simulators are reset, so that it
        // cannot land in the new class.
        QCoreApplication::sendPostedEvents();
        agora::sim::AgoraSimulator::instance()->reset();
        agora::sim::RtmSimulator::instance()->reset();
        tim::sim::TimSimulator::instance()->reset();
        trtc::sim::TrtcSimulator::instance()->reset();
        DriverData::storeClass();
        m_mainWindow = std::make_unique<QMainWindow>();
        m_mainWindow->resize(800, 600);
        // ManagerWindow gets a bare pointer while m_mainWindow keeps ownership; the destructor
        // takes the pointer back before the window goes.
        ManagerWindow::Instance().setMainWindow(m_mainWindow.get());

        UserInfo user;
        user.tmId = DriverData::kTmId;
        user.nickName = QStringLiteral("student");
        AppDataManager::getInstance()->setUserInfo(user);
        ClassInfo lesson;
        lesson.lessonId = 42;
        AppDataManager::getInstance()->setClassInfo(lesson);

        // Default success replies, so that tests about something else need not script them. The
        // room-status and class-status paths get an address below but no reply here; a test that
        // needs one sets it.
        for (const char *path : {"/begin-single", "/end-single", "/begin-multi", "/end-multi", "/action", "/signin",
                                 "/leave", "/progress", "/can-assessment"})
            server.setJsonReply(QString::fromLatin1(path), R"({"code":0})");
        server.setJsonReply(QStringLiteral("/user-info"), R"({"code":0,"data":[]})");
        using namespace AppProperties;
        begainSingleMicrophoneUrl.set(url("/begin-single"));
        endSingleMicrophoneUrl.set(url("/end-single"));
        begainMultiMicrophoneUrl.set(url("/begin-multi"));
        endMultiMicrophoneUrl.set(url("/end-multi"));
        liveActionReport.set(url("/action"));
        signInUrl.set(url("/signin"));
        leaveLiveUrl.set(url("/leave"));
        liveProgressUrl.set(url("/progress"));
        userInfoUrl.set(url("/user-info"));
        obtainRoomStatusUrl.set(url("/room-status"));
        classStatusUrl.set(url("/class-status"));
        canAssessmentUrl.set(url("/can-assessment"));
        liveRoomId.set(DriverData::kLiveRoomId);
        userResponderId.set(DriverData::kResponderId);
        avatar.set(QString());
        isInteractiveGaming.set(false);

        // The driver first, so the room's own events reach it.
        InteractionLiveManager::getInstance();
        RtcManager *rtc = RtcManager::getInstance();
        // Agora is the current vendor when the room is entered. The Tencent engine is set up as
        // well, so that events of both can be tried on one class.
        rtc->setRtcManufacturer(RtcManufacturerAgora);
        rtc->initRtc();
        rtc->enterRoom(TeacherTypeTeacher, true, false);
        rtc->initTencentRtc();
        // Runs the event loop for up to five seconds. A timeout is not reported here: it stays in
        // m_ready, which the test has to verify first.
        m_ready = QTest::qWaitFor([rtc] { return rtc->getChannelStatus() == ChannelStatusJoined; }, 5000);
        settle();
        // The calls made on entering the room are dropped, so that a test counts from zero.
        clearJournals();
    }

    ~DriverClass()
    {
        // The driver goes first, while the managers it works with still exist. The window pointer
        // is cleared next, and only then are the window and the managers freed.
        InteractionLiveManager::freeSingleton();
        ClassManager::getInstance()->setLiveMode(LiveModeNone);
        ManagerWindow::Instance().setMainWindow(nullptr);
        m_mainWindow.reset();
        m_server.clearRequests();
        RtcManager::freeSingleton();
        RtmManager::freeSingleton();
        tim::sim::TimSimulator::instance()->flush();
        QCoreApplication::sendPostedEvents();
        // Objects given to deleteLater normally wait for an event loop; asking for this event type
        // deletes them now, before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Setting an invalid QVariant removes a dynamic property. The loop walks a returned list
        // of names, so removing while looping is fine.
        for (const QByteArray &name : QCoreApplication::instance()->dynamicPropertyNames())
            QCoreApplication::instance()->setProperty(name.constData(), QVariant());
    }

    DriverClass(const DriverClass &) = delete;
    DriverClass &operator=(const DriverClass &) = delete;

    bool ready() const { return m_ready; }
    QMainWindow *mainWindow() const { return m_mainWindow.get(); }
    // These accessors ask the singletons on each call and keep no pointer, so they do not hold on
    // to a manager that has been freed.
    InteractionLiveManager *live() const { return InteractionLiveManager::getInstance(); }
    RtcManager *rtc() const { return RtcManager::getInstance(); }
    InteractionManager *interaction() const { return rtc()->getInteractionManager(); }
    CSeatlink *engine() const { return rtc()->getStudentLive(); }

    void setVendor(Vendor vendor)
    {
        rtc()->setRtcManufacturer(vendor == Vendor::Agora ? RtcManufacturerAgora : RtcManufacturerTencent);
    }

    // The classroom window of the layout, shown.
    void openClassroom(LiveMode mode)
    {
        // The mode is stored before the window opens, so code that runs during the opening already
        // reads the new one.
        ClassManager::getInstance()->setLiveMode(mode);
        if (mode == LiveModeWholeBody)
            live()->showWholeBodyScreenWidget();
        else
            live()->showThreeSplitWidget(QStringLiteral("about:blank"), mode, QString(), QString());
        // What opening the window caused is handled first and then forgotten, from engines and
        // server alike; the other order would let late callbacks into the new record.
        settle();
        clearJournals();
        m_server.clearRequests();
    }

    QString url(const char *path) const { return m_server.url(QString::fromLatin1(path)).toString(); }

    // A vendor's event map, emitted as the wrapper emits it and dispatched.
    void emitEvent(Vendor vendor, const QString &type, const QVariantMap &fields = {})
    {
        // The fields are copied to the heap and handed on by pointer; nothing here touches the map
        // after the emit. The type is inserted last, so it replaces a "type" among the fields.
        auto *map = new QVariantMap(fields);
        map->insert(QStringLiteral("type"), type);
        if (vendor == Vendor::Agora)
            emit rtc()->dispatchEventAgora(map);
        else
            emit rtc()->dispatchEventTencent(map);
    }

    // Every callback and event the engines posted so far has been handled.
    static void settle()
    {
        // Handling one callback can post the next. Each round picks up what the one before posted,
        // so chains of up to three steps are covered; a longer one needs another call.
        for (int i = 0; i < 3; ++i) {
            agora::sim::RtmSimulator::instance()->flush();
            tim::sim::TimSimulator::instance()->flush();
            QTest::qWait(0);
            QCoreApplication::sendPostedEvents();
        }
    }

    static void clearJournals()
    {
        agora::sim::AgoraSimulator::instance()->clearCalls();
        agora::sim::RtmSimulator::instance()->clearCalls();
        tim::sim::TimSimulator::instance()->clearCalls();
        trtc::sim::TrtcSimulator::instance()->clearCalls();
    }

    // The media calls of the student's own side, in order: Agora's role and
    // camera flag, TRTC's role, audio, preview and mute. A preview into window
    // reads "startLocalPreview cell", anywhere else "startLocalPreview <view>".
    static QStringList mediaCalls(quintptr cellWindow = 0)
    {
        QStringList calls;
        // Agora's calls are listed before TRTC's. The order holds within one engine and says
        // nothing about which of the two was called first.
        for (const auto &call : agora::sim::AgoraSimulator::instance()->calls()) {
            if (call.method == QLatin1String("setClientRole"))
                calls << QStringLiteral("agora role %1").arg(call.args.value("role").toInt());
            else if (call.method == QLatin1String("enableLocalVideo"))
                calls << QStringLiteral("agora camera %1").arg(call.args.value("enabled").toBool() ? "on" : "off");
        }
        for (const auto &call : trtc::sim::TrtcSimulator::instance()->calls()) {
            const QString m = call.method;
            if (m == QLatin1String("switchRole"))
                calls << QStringLiteral("trtc role %1").arg(call.args.value("role").toInt());
            else if (m == QLatin1String("startLocalPreview")) {
                // With the default cellWindow of 0, a preview without a window would match as the
                // cell; the test for 0 makes it read "startLocalPreview 0".
                const quintptr view = call.args.value("view").toULongLong();
                calls << (view != 0 && view == cellWindow ? QStringLiteral("startLocalPreview cell")
                                                          : QStringLiteral("startLocalPreview %1").arg(view));
            } else if (m == QLatin1String("muteLocalVideo"))
                calls << QStringLiteral("muteLocalVideo %1").arg(call.args.value("mute").toBool() ? "true" : "false");
            else if (m == QLatin1String("startLocalAudio") || m == QLatin1String("stopLocalAudio")
                     || m == QLatin1String("stopLocalPreview"))
                calls << m;
        }
        return calls;
    }

    // The link-mic reports the service heard, by path, in order.
    QStringList reports() const
    {
        QStringList paths;
        for (const RecordedRequest &request : m_server.requests()) {
            // Matches by prefix, so "/begin-single" and "/end-multi" count while "/leave" and
            // "/action" do not.
            if (request.path.startsWith(QLatin1String("/begin-")) || request.path.startsWith(QLatin1String("/end-")))
                paths << request.path;
        }
        return paths;
    }

    // Data points started from now on go to a path of their own, so those
    // still under way from before are not counted.
    void freshDataPoints()
    {
        // The counter is raised before use, so the first call gives "/action-1". The reply is in
        // place before the address is published, so no post meets an unprepared path.
        m_actionPath = QStringLiteral("/action-%1").arg(++m_actionPaths);
        m_server.setJsonReply(m_actionPath, R"({"code":0})");
        AppProperties::liveActionReport.set(m_server.url(m_actionPath).toString());
    }

    // The data points posted since freshDataPoints, by action type, once they arrived;
    // after the wait, those that came (a caller comparing them sees any that did not).
    QStringList dataPoints(int expected) const
    {
        // Stops as soon as enough requests are in, so with an expected count of 0 it returns at
        // once. Surplus requests that have already arrived are listed too.
        const bool arrived = QTest::qWaitFor([&] { return m_server.requestCount(m_actionPath) >= expected; }, 5000);
        QStringList types;
        for (const RecordedRequest &request : m_server.requests(m_actionPath)) {
            const QString body = QString::fromUtf8(request.body);
            // The type may stand in the body or in the query. A request naming two of them would
            // add two entries, in the order of this list.
            for (const char *type : {"lianmai_start", "lianmai_end", "join_live_room", "quit_live_room"}) {
                if (body.contains(QLatin1String(type)) || request.query.queryItemValue("actionType") == type)
                    types << QString::fromLatin1(type);
            }
        }
        if (!arrived)
            qWarning("%d of %d data points arrived", int(types.size()), expected);
        return types;
    }

private:
    // Members are built in this order before the constructor's body runs, so the environment and
    // the box recorder are in place before the first manager is touched; they are destroyed after
    // the destructor's body.
    TestHttpServer &m_server;
    TempAppEnvironment m_env;
    ModalBoxRecorder m_boxes{QMessageBox::Ok};
    std::unique_ptr<QMainWindow> m_mainWindow;
    bool m_ready = false;
    QString m_actionPath = QStringLiteral("/action");
    int m_actionPaths = 0;
};

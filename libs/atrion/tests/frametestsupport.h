#pragma once
// What the frame's tests share: the kit's classroom fixture (simulated engines
// reset, a main window, boxes answered, a temporary application folder), a
// local server for the class's requests with the URL table pointed at it, the
// controller made and initialised, and helpers that make the event maps a
// host hands over and tell when a map was freed.

#include "classroomtestsupport.h"

#include "agorartcinfo.h"
#include "appproperties.h"
#include "atrion/pacelogreport.h"
#include "atrion/standinclassroom.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "classmanager.h"
#include "controller.h"
#include "cseatlink.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "videointeractionlayout.h"
#include "videolinkwheatwidget.h"
#include "rtcinfomanager.h"
#include "signalcommand.h"
#include "studentprofile.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"
#include "toast.h"
#include "datapointreport.h"
#include "dbmanager.h"
#include "httputil.h"
#include "loginrecord.h"
#include "testhttpserver.h"
#include "testmedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Held only by the event map: gone once the map is deleted.
struct MapProbe
{
};
using MapProbePtr = QSharedPointer<MapProbe>;
Q_DECLARE_METATYPE(MapProbePtr)

namespace FrameTest {

inline const QString kJoinPath = QStringLiteral("/edulearn/live/room/student/join");
inline const QString kLeavePath = QStringLiteral("/live/room/student/leave");
inline const QString kSignInPath = QStringLiteral("/edulearn/live/room/gold/coin/signIn");
inline const QString kActionPath = QStringLiteral("/edulearn/learning/center/watch/report/liveActionReport");
inline const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
inline const QString kLiveProgressPath = QStringLiteral("/edulearn/learning/center/watch/report/liveProgressReport");
inline const QString kPacelogPath = QStringLiteral("/edulearn/learning/center/watch/report/vodProgressReport");
// Ids with characters a query must encode.
inline const QString kJoinId = QStringLiteral("9001 a&b");
inline const QString kRoomId = QStringLiteral("room 7&x");

// A heap map as a host hands it over; weak sees its deletion.
inline QMap<QString, QVariant> *eventMap(const QString &type, const QByteArray &jsonBytes,
                                         QWeakPointer<MapProbe> &weak)
{
    MapProbePtr probe(new MapProbe);
    weak = probe;
    auto *map = new QMap<QString, QVariant>{{QStringLiteral("type"), type},
                                            {QStringLiteral("jsonBytes"), jsonBytes},
                                            {QStringLiteral("probe"), QVariant::fromValue(probe)}};
    return map;
}

// The command's JSON text as the course page sends it.
inline QByteArray commandText(const QString &funcName, const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("funcName"), funcName}, {QStringLiteral("param"), params}})
        .toJson(QJsonDocument::Compact);
}

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The frame's report: the mode it reports in, -1 when it does not.
inline int reportingMode(const Controller *controller)
{
    const atrion::PacelogReport *report = controller->getPacelogReport();
    return report && report->isReporting() ? int(report->liveMode()) : -1;
}

// The watched ranges of a playback post.
inline QJsonArray rangesOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("learnRangeSet")).toArray();
}

// The data points the service heard, by "actionType".
inline QStringList actions(const TestHttpServer &server)
{
    QStringList seen;
    for (const RecordedRequest &request : server.requests(kActionPath))
        seen << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("actionType")).toString();
    return seen;
}

} // namespace FrameTest

// A fresh frame for one test: the fixture, the server, the URL table on it,
// the controller initialised. Its end frees the controller and waits for the
// data points still posting.
class FrameFixture
{
public:
    explicit FrameFixture(bool initialise = true)
    {
        qRegisterMetaType<QMap<QString, QVariant> *>();
        fixture = std::make_unique<ClassroomFixture>(QSize(1600, 1000));
        server = std::make_unique<TestHttpServer>();
        listening = server->listen();
        // The login table the stored login lives in.
        databaseReady = DBManager::initDB();
        for (const QString &path : {FrameTest::kLeavePath, FrameTest::kSignInPath, FrameTest::kActionPath})
            server->setJsonReply(path, R"({"code":0})");
        for (const QString &path : {FrameTest::kLiveProgressPath, FrameTest::kPacelogPath})
            server->setJsonReply(path, R"({"code":0,"data":{"token":"frame-report-token"}})");
        server->setJsonReply(FrameTest::kVersionPath, R"({"code":0,"data":{}})");
        ConfigureManager::Instance().loadFromJson(
            QStringLiteral(R"({"Config": {"environment": 0, "serverDomain": "%1",
                               "agoraAppId": {"other": "0123456789abcdef0123456789abcdef"}}})")
                .arg(server->url(QStringLiteral("/")).toString())
                .toUtf8());
        ConfigureManager::Instance().applyUrlTable();
        // The student's token goes to this service only.
        HttpUtil::getInstance()->setServiceAddress(server->url(QStringLiteral("/")).toString());
        AppProperties::userJoinLiveRoomId.set(FrameTest::kJoinId);
        AppProperties::liveRoomId.set(FrameTest::kRoomId);
        // The controller's init makes the video engine's player: headless from the start.
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        fixture->mainWindow->resize(800, 600);
        fixture->mainWindow->show();
        if (initialise)
            controller()->init();
    }

    ~FrameFixture()
    {
        Controller::freeSingleton();
        HttpUtil::getInstance()->setServiceAddress(QString());
        HttpUtil::getInstance()->clearLoginToken();
        // The data points started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
        server.reset();
        fixture.reset();
    }

    FrameFixture(const FrameFixture &) = delete;
    FrameFixture &operator=(const FrameFixture &) = delete;

    static Controller *controller() { return Controller::getInstance(); }

    // Waits until the service heard that many data points.
    bool waitForActions(int count) const
    {
        return QTest::qWaitFor([&] { return server->requestCount(FrameTest::kActionPath) == count; }, 10000);
    }

    // The queued events run and every data point started has been answered:
    // what the service heard of them is all it will hear.
    static bool settleDataPoints()
    {
        QCoreApplication::sendPostedEvents();
        return QTest::qWaitFor([] { return DataPointReport::underWay() == 0; }, 10000);
    }

    std::unique_ptr<ClassroomFixture> fixture;
    std::unique_ptr<TestHttpServer> server;
    bool listening = false;
    bool databaseReady = false;
};

namespace FrameData {

constexpr int kTeacherUid = 101;      // the lecturer's main stream
constexpr int kAssistantUid = 201;    // the counselor's main stream
inline const QString kOwnKey = QStringLiteral("5005");
inline const QString kTeacherPeer = QStringLiteral("31");
inline const QString kResponderId = QStringLiteral("resp/1+2");
inline const QString kTrtcTeacher = QStringLiteral("trtc-teacher");
inline const QString kTrtcSelf = QStringLiteral("trtc-student");

} // namespace FrameData

// A live class of the frame as its handlers see it: the frame's class data in
// the application properties, the Agora room entered over the simulated
// engines (the Tencent engine set up too), the service's link-mic, status and
// assessment paths on the fixture's server, and the class's window opened by
// layout. What the window was asked, the engines' journals, the toasts and
// the requests the server heard are read back.
class FrameClass
{
public:
    // beforeInit runs before the controller's init (the client's driver made first, say).
    explicit FrameClass(const std::function<void()> &beforeInit = {}) : frame(std::make_unique<FrameFixture>(false))
    {
        if (beforeInit)
            beforeInit();
        controller()->init();
        using namespace AppProperties;
        for (const auto &room : {std::make_pair(&rtcChannel, QStringLiteral("lecture-room")),
                                 std::make_pair(&rtcChannelSec, QStringLiteral("assistant-room")),
                                 std::make_pair(&rtmChannel, QStringLiteral("lecture-signals")),
                                 std::make_pair(&rtmChannelSec, QStringLiteral("assistant-signals")),
                                 std::make_pair(&rtcToken, QStringLiteral("t1")),
                                 std::make_pair(&rtcTokenSec, QStringLiteral("t2")),
                                 std::make_pair(&rtmToken, QStringLiteral("t3")),
                                 std::make_pair(&rtmTokenSec, QStringLiteral("t4")),
                                 std::make_pair(&rtmUserId, QStringLiteral("7001")),
                                 std::make_pair(&rtmUserIdSec, QStringLiteral("7002"))})
            room.first->set(room.second);
        rtcUserId.set(901);
        rtcUserIdSec.set(902);
        teacherRtmUserId.set(31);
        assistantRtmUserId.set(32);
        // The frame's student and class live in properties only.
        tmid.set(FrameData::kOwnKey);
        tmId.set(FrameData::kOwnKey);
        studentName.set(QStringLiteral("小明"));
        avatar.set(QStringLiteral("http://a/p.png"));
        subClassId.set(QStringLiteral("1"));
        subClassName.set(QStringLiteral("1班"));
        lessonId.set(QStringLiteral("42"));
        productId.set(QStringLiteral("9"));
        subjectId.set(QStringLiteral("3"));
        classId.set(7);
        userResponderId.set(FrameData::kResponderId);
        lessonCategory.set(QStringLiteral("lure"));
        liveCameraSwitch.set(QStringLiteral("on"));
        hostUserIdSec.set(QString::number(FrameData::kAssistantUid));
        windowUserIdSec.set(QString::number(FrameData::kAssistantUid + 10));

        RtcManager *wrapper = RtcManager::getInstance();
        AgoraRtcInfo *rooms = wrapper->getRtcInfoManager()->getAgoraRtcInfo();
        rooms->setRtcUserList({RtcUser(FrameData::kTeacherUid, FrameData::kTeacherUid + 10, FrameData::kTeacherUid + 20)});
        rooms->setRtcCounselorUserList(
            {RtcUser(FrameData::kAssistantUid, FrameData::kAssistantUid + 10, FrameData::kAssistantUid + 20)});
        TencentRtcInfo *room = wrapper->getRtcInfoManager()->getTencentRtcInfo();
        room->setAppId(1400000001);
        room->setUserid(FrameData::kTrtcSelf);
        room->setTeacherUserid({FrameData::kTrtcTeacher});
        TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
        im->setUserid(QStringLiteral("im-student"));
        im->setGroupId(QStringLiteral("im-class-group"));

        TestHttpServer &web = *frame->server;
        for (const char *path : {"/begin-single", "/end-single", "/begin-multi", "/end-multi", "/can-assessment",
                                 "/user-info", "/upload", "/bind", "/login-status"})
            web.setJsonReply(QString::fromLatin1(path), R"({"code":0})");
        begainSingleMicrophoneUrl.set(url("/begin-single"));
        endSingleMicrophoneUrl.set(url("/end-single"));
        begainMultiMicrophoneUrl.set(url("/begin-multi"));
        endMultiMicrophoneUrl.set(url("/end-multi"));
        obtainRoomStatusUrl.set(url("/room-status"));
        classStatusUrl.set(url("/class-status"));
        canAssessmentUrl.set(url("/can-assessment"));
        userInfoUrl.set(url("/user-info"));
        ossUploadUrl.set(url("/upload"));
        addScreenShotUrl.set(url("/bind"));
        loginStatusUrl.set(url("/login-status"));

        wrapper->setRtcManufacturer(RtcManufacturerAgora);
        wrapper->initRtc();
        wrapper->enterRoom(TeacherTypeTeacher, true, false);
        wrapper->initTencentRtc();
        ready = QTest::qWaitFor([wrapper] { return wrapper->getChannelStatus() == ChannelStatusJoined; }, 5000);
        settle();
        toasts = std::make_unique<QSignalSpy>(Toast::notifier(), &Toast::toastShown);
        finished = std::make_unique<QSignalSpy>(HttpUtil::getInstance(), &HttpUtil::requestFinished);
    }

    ~FrameClass()
    {
        ClassManager::getInstance()->setLiveMode(LiveModeNone);
        frame.reset();
    }

    FrameClass(const FrameClass &) = delete;
    FrameClass &operator=(const FrameClass &) = delete;

    static Controller *controller() { return Controller::getInstance(); }
    static RtcManager *rtc() { return RtcManager::getInstance(); }
    static InteractionManager *interaction() { return rtc()->getInteractionManager(); }
    QString url(const char *path) const { return frame->server->url(QString::fromLatin1(path)).toString(); }

    // The classroom window of the layout, shown; what it was asked, the
    // boxes, the engines' journals and the requests start empty.
    ClassroomWindow *openClassroom(LiveMode mode)
    {
        ClassManager::getInstance()->setLiveMode(mode);
        if (mode == LiveModeWholeBody)
            controller()->showWholeBodyScreenWidget();
        else
            controller()->showThreeSplitWidget(QStringLiteral("about:blank"), mode, QString(), QString());
        settle();
        ClassroomWindow *window = classroom();
        if (atrion::StandInClassroom *standIn = wholeBody())
            standIn->clearCalls();
        if (atrion::ThreeSplitScreenWidget *threeSplit = controller()->getThreeSplitScreenWidget())
            threeSplit->setOperationTraceForTest([this](const QString &operation) { m_operations << operation; });
        m_operations.clear();
        frame->fixture->boxes.clear();
        clearJournals();
        frame->server->clearRequests();
        toasts->clear();
        finished->clear();
        return window;
    }

    // The class's window of the current layout; null before it was made.
    static ClassroomWindow *classroom()
    {
        if (ClassManager::getInstance()->getLiveMode() == LiveModeWholeBody)
            return controller()->getWholeBodyScreenWidget();
        return controller()->getThreeSplitScreenWidget();
    }
    static QWidget *classroomWidget()
    {
        ClassroomWindow *window = classroom();
        return window ? window->classroomWidget() : nullptr;
    }
    // The whole-body stand-in, while the class is of that layout.
    static atrion::StandInClassroom *wholeBody()
    {
        return ClassManager::getInstance()->getLiveMode() == LiveModeWholeBody ? controller()->getWholeBodyScreenWidget()
                                                                                : nullptr;
    }
    static atrion::ThreeSplitScreenWidget *threeSplit() { return controller()->getThreeSplitScreenWidget(); }

    // What the class's window did since it opened: the stand-in's record
    // ("showInteractiveInvitedDialog 0 1 10"), or the operations the
    // three-split window's parts took, as the kit names them ("showHangupWidget",
    // "InteractionWidget::addWidget").
    QStringList operations() const
    {
        if (atrion::StandInClassroom *standIn = wholeBody())
            return standIn->calls();
        return m_operations;
    }
    void clearOperations()
    {
        if (atrion::StandInClassroom *standIn = wholeBody())
            standIn->clearCalls();
        m_operations.clear();
    }

    // The keys of the class's link-mic cells in the layout's order: the
    // stand-in's row, the three-split window's panel (layout 4) or tiles (5).
    static QStringList cellKeys()
    {
        if (atrion::StandInClassroom *standIn = wholeBody())
            return standIn->cellKeys();
        atrion::ThreeSplitScreenWidget *window = threeSplit();
        if (!window)
            return {};
        if (ClassManager::getInstance()->getLiveMode() == LiveModeThreeSplitInteraction)
            return window->getVideoInteractionLayout()->uids();
        QStringList keys;
        // The panel's cells, in the order it made them.
        for (QObject *child : window->getInteractionWidget()->children()) {
            auto *cell = qobject_cast<VideoLinkWheatWidget *>(child);
            if (cell && !child->objectName().isEmpty() && window->getInteractionWidget()->getCurrentWidget(child->objectName()))
                keys << child->objectName();
        }
        return keys;
    }

    // The question cards shown since the window opened, by class.
    QStringList cardsShown() const
    {
        QStringList cards;
        for (const ShownBox &box : frame->fixture->boxes.shown())
            cards << box.className;
        return cards;
    }

    // An event map as the wrapper makes it, straight into the frame's dispatch.
    static void dispatch(bool agora, const QString &type, const QVariantMap &fields = {})
    {
        auto *map = new QMap<QString, QVariant>(fields);
        map->insert(QStringLiteral("type"), type);
        if (agora)
            controller()->processEventAgora(map);
        else
            controller()->processEventTencent(map);
    }
    static void agora(const QString &type, const QVariantMap &fields = {}) { dispatch(true, type, fields); }

    // Every callback and event the engines posted so far has been handled.
    static void settle()
    {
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

    // The toasts' texts since the window opened.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &toast : *toasts)
            texts << toast.at(1).toString();
        return texts;
    }

    // The class and room status go out without waiting: true once the reply
    // with these bytes (its n-th when they repeat) reached the frame and what
    // it set off ran; no timer is let through after it.
    bool replyHandled(const QByteArray &body, int occurrence = 1) const
    {
        const bool came = QTest::qWaitFor(
            [&] {
                int seen = 0;
                for (const QList<QVariant> &reply : *finished)
                    seen += reply.at(2).toByteArray() == body ? 1 : 0;
                return seen >= occurrence;
            },
            5000);
        QCoreApplication::sendPostedEvents();
        return came;
    }

    // A named wait of the class's phases ("counselorWaitTimer", "classStatusRetryTimer").
    static QTimer *phaseTimer(const char *name)
    {
        return controller()->findChild<QTimer *>(QLatin1String(name));
    }

    // The link-mic reports the service heard, by path, in order.
    QStringList reports() const
    {
        QStringList paths;
        for (const RecordedRequest &request : frame->server->requests()) {
            if (request.path.startsWith(QLatin1String("/begin-")) || request.path.startsWith(QLatin1String("/end-")))
                paths << request.path;
        }
        return paths;
    }

    // Agora's role changes, as the engine was asked: "audience" or "broadcaster".
    static QStringList roles()
    {
        QStringList asked;
        for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("setClientRole")))
            asked << (call.args.value("role").toInt() == 2 ? QStringLiteral("audience") : QStringLiteral("broadcaster"));
        return asked;
    }

    // The signalling texts sent to a peer ("peer: text"), in order.
    static QStringList peerMessages()
    {
        QStringList sent;
        for (const auto &call : agora::sim::RtmSimulator::instance()->calls(QStringLiteral("sendMessageToPeer")))
            sent << call.args.value("peerId").toString() + QStringLiteral(": ") + call.args.value("text").toString();
        return sent;
    }

    std::unique_ptr<FrameFixture> frame;
    std::unique_ptr<QSignalSpy> toasts;
    std::unique_ptr<QSignalSpy> finished;
    bool ready = false;

private:
    QStringList m_operations;
};

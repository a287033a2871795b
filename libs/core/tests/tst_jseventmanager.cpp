// The live-room opener against a local service: entering a three-split or a
// whole-body live class, the failure boxes, the line switch and the playback
// entries, with the event map and the reply's lists freed on every road.
#include "agorartcinfo.h"
#include "agorasimulator.h"
#include "appdatamanager.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "datapointreport.h"
#include "httputil.h"
#include "interactionlivemanager.h"
#include "interactionmanager.h"
#include "jseventmanager.h"
#include "jsonutil.h"
#include "managerinvoke.h"
#include "mediabridge.h"
#include "modalboxrecorder.h"
#include "noninteractivemanager.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "rtmsimulator.h"
#include "secretmatcher.h"
#include "tempappenvironment.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"
#include "testhttpserver.h"
#include "threesplitscreenplaybackwidget.h"
#include "threesplitscreenwidget.h"
#include "timsimulator.h"
#include "trtcsimulator.h"
#include "wholebodyscreenplaybackwidget.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using agora::sim::AgoraSimulator;
using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;
using trtc::sim::TrtcSimulator;

// Rides in the event map: when the map is deleted, only the test's copy is left.
using MapProbe = std::shared_ptr<int>;
// Lets a QVariant carry the shared pointer. It has to stand outside any namespace and before the
// first QVariant::fromValue() on this type.
Q_DECLARE_METATYPE(MapProbe)

namespace {

// Served by the local server. init() builds the full address from it and publishes that as
// enterLiveUrl, which is where the opener finds the service.
const QString kJoinPath = QStringLiteral("/edulearn/live/room/student/join");
// Set as the user's lgtk in init() and expected back in the request's Authorization header. It is
// also listed in kSecrets, so it may travel in the request but not show up in a log line.
const QString kLoginToken = QStringLiteral("lgtk-opener-31f7");
// Credentials of the reply: none of them may reach the log.
const QStringList kSecrets = {QStringLiteral("rtc-token-a1"), QStringLiteral("rtc-token-b2"),
                              QStringLiteral("rtm-token-c3"), QStringLiteral("rtm-token-d4"),
                              QStringLiteral("tencent-sig-e5"), QStringLiteral("im-sig-f6"), kLoginToken};

// Guards g_log, because Qt calls the message handler on whichever thread logs and the data points
// log from threads of their own.
QMutex g_logMutex;
QList<QPair<QtMsgType, QString>> g_log;
QtMessageHandler g_previousHandler = nullptr;

// Stores every line, then passes on those that are not debug lines. Debug output thus stays out of
// the console but is still there for logged() and for the search for secrets in cleanup().
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Held for the append alone, so the previous handler runs without the lock and other
        // threads can go on logging meanwhile.
        QMutexLocker locker(&g_logMutex);
        g_log.append({type, message});
    }
    if (g_previousHandler && type != QtDebugMsg)
        g_previousHandler(type, context, message);
}

// Looks for the text anywhere within a line, but requires the exact level. The search covers what
// was logged since init() cleared the list.
bool logged(QtMsgType type, const QString &text)
{
    QMutexLocker locker(&g_logMutex);
    for (const auto &line : qAsConst(g_log)) {
        if (line.first == type && line.second.contains(text))
            return true;
    }
    return false;
}

// A complete reply that each test takes as a copy and alters where needed. Text and numbers are
// mixed on purpose to exercise the conversions, and the credential values must match those in
// kSecrets, or the log check would search for the wrong texts.
QJsonObject roomData()
{
    QJsonObject room;
    room["interactionType"] = "game";
    room["havePublishGame"] = true;
    room["publishGameId"] = "game-7";
    room["gameUrl"] = "https://games.example/7";
    room["gameTheme"] = "sea";
    // One id is text and the other a number; both must end up as text in the list of game users.
    room["linkVideoUsers"] = QJsonArray{
        QJsonObject{{"rtcUserId", "5001"}, {"videoPosition", 2}, {"userName", "Li"}, {"userPortrait", "https://p/li.png"}},
        QJsonObject{{"rtcUserId", 5002}, {"videoPosition", 3}, {"userName", "Wu"}, {"userPortrait", ""}}};
    room["liveMode"] = 5;
    room["rtmToken"] = "rtm-token-c3";
    room["rtmTokenSec"] = "rtm-token-d4";
    room["rtcToken"] = "rtc-token-a1";
    room["rtcTokenSec"] = "rtc-token-b2";
    room["rtcChannel"] = "channel-1";
    room["rtcChannelSec"] = "channel-2";
    room["rtmUserId"] = "7001";
    room["rtmUserIdSec"] = "7002";
    room["hostUserId"] = 11;
    room["windowUserId"] = 12;
    room["videoUserId"] = 13;
    room["hostUserIdSec"] = 21;
    room["windowUserIdSec"] = 22;
    room["videoUserIdSec"] = 23;
    room["lessonCategory"] = "simple";
    room["pushStreamStatus"] = "assistant";
    room["subClassId"] = "sub-3";
    room["subClassName"] = "Class Three";
    // Differs from the room-42 that the page sends, so a test can tell whether the stored room id
    // came from the command or from the reply.
    room["liveRoomId"] = "room-from-reply";
    room["rtmChannel"] = "rtm-channel-1";
    room["rtmChannelSec"] = "rtm-channel-2";
    room["rtcUserId"] = 901;
    room["rtcUserIdSec"] = 902;
    room["defaultTheme"] = 2;
    room["userJoinLiveRoomId"] = "9001";
    // Too large for 32 bits and given as text, so the reader has to convert it to a 64-bit number.
    room["tmId"] = "12345678901";
    room["name"] = "Wang Xiao";
    room["portrait"] = "https://p/wang.png";
    room["teacherRtmUserId"] = 31;
    room["assistantRtmUserId"] = 32;
    room["liveCameraSwitch"] = "on";
    room["subclassLiveCameraSwitch"] = "off";
    room["tolvikLecturerId"] = 41;
    room["tolvikTutorId"] = 42;
    // One partner URL is empty and the other filled, which lets a single reply show both the
    // hidden and the shown side.
    room["extTolvikLecturerUrl"] = "";
    room["extTolvikTutorUrl"] = "https://tolvik.example/tutor";
    // The first entry repeats the ids of the single keys above and the second has ids of its own,
    // so a test on the second entry proves that the list itself was read.
    room["userList"] = QJsonArray{QJsonObject{{"hostUserId", 11}, {"windowUserId", 12}, {"videoUserId", 13}},
                                  QJsonObject{{"hostUserId", 14}, {"windowUserId", 15}, {"videoUserId", 16}}};
    room["wholeBodySize"] = "16:9";
    room["rtcManufacturer"] = "tencent";
    room["tencentSdkAppId"] = 1400000001;
    room["tencentUserId"] = "tencent-user";
    room["tencentTeacherUserid"] = QJsonArray{"teacher-a", "teacher-b"};
    room["tencentSign"] = "tencent-sig-e5";
    room["tencentChannel"] = "tencent-room";
    // Given as text, while tencentSdkAppId above is a number; the two are converted on different
    // ways.
    room["tencentIMAppId"] = "1400000002";
    room["tencentIMUserid"] = "im-user";
    room["tencentIMSig"] = "im-sig-f6";
    room["tencentIMGroupId"] = "im-group";
    return room;
}

// Puts the room under rpbd and adds the result code, 200 unless told otherwise. Passing
// QJsonValue::Undefined leaves rpco out altogether, which is how the tests build a reply without a
// code.
QByteArray replyWith(const QJsonObject &room, const QJsonValue &rpco = 200)
{
    QJsonObject reply{{"msg", "ok"}, {"rpbd", room}};
    if (!rpco.isUndefined())
        reply["rpco"] = rpco;
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Builds the bytes in the form a page's command has: the name under funcName and the arguments as
// an array under param.
QByteArray query(const QString &funcName, const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{"funcName", funcName}, {"param", params}}).toJson(QJsonDocument::Compact);
}

// The order counts: lesson data, chat address, room. The lesson and the room are JSON texts inside
// the array, not objects, so the opener has to parse them a second time.
QJsonArray liveParams(const QString &liveRoomId = QStringLiteral("room-42"))
{
    const QString room = QString::fromUtf8(QJsonDocument(QJsonObject{{"liveRoomId", liveRoomId}}).toJson());
    return QJsonArray{R"({"lessonId":"501","classId":"601","lessonName":"Fractions"})", "https://chat.example/room",
                      room};
}

// A property that was not set comes back as an invalid QVariant. Tests use isValid() on it to tell
// a key that was skipped from one that was written with an empty value.
QVariant prop(const char *name)
{
    return qApp->property(name);
}

// No engine of either vendor was set up or asked for anything.
bool noEngineTouched()
{
    // The simulators record each call made to them since init() reset them, so empty lists and no
    // live student object together show that nothing was started.
    return !RtcManager::getInstance()->getStudentLive() && AgoraSimulator::instance()->calls().isEmpty()
        && TrtcSimulator::instance()->calls().isEmpty() && TimSimulator::instance()->calls().isEmpty();
}

} // namespace

// Each test passes commands through run() and then reads the managers, the application properties,
// the local server and the simulators to see what the opener did. init() and cleanup() add checks
// that apply to every test: freed lists and no secret in the log.
class TestJsEventManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void threeSplitEntrySpreadsTheReply();
    void wholeBodyEntrySpreadsItsPart();
    void cameraPlaceholderFollowsTheTheme_data();
    void cameraPlaceholderFollowsTheTheme();
    void failedEntries_data();
    void failedEntries();
    void gameLinkUsersKeptWithoutTheKey();
    void partnerUrlsOnTheWholeBodyRoad();
    void engineSecretsMaskedInFreeText();
    void queryWithoutParam_data();
    void queryWithoutParam();
    void studyTypePerCommand_data();
    void studyTypePerCommand();
    void switchLine_data();
    void switchLine();
    void playback_data();
    void playback();
    void nullMapIsIgnored();

private:
    // Hands the command over as the dispatcher does; true in deleted when
    // the opener freed the map.
    bool run(const QString &type, const QByteArray &jsonBytes, bool *deleted);
    void resetState();

    // Created in initTestCase() and deleted by hand in cleanupTestCase(), after the singletons
    // that use it have been freed.
    TempAppEnvironment *m_env = nullptr;
    TestHttpServer *m_server = nullptr;
    // Made anew in init() and deleted in cleanup(), so its count starts at zero for each test and
    // each data row.
    ModalBoxRecorder *m_boxes = nullptr;
    // The number of the parser's lists alive when the test began. cleanup() compares with it
    // instead of with zero, so lists that were already there do not count against the test.
    int m_listsBefore = 0;
};

// Sets up what outlives a single test: the environment, the local server and the log handler.
void TestJsEventManager::initTestCase()
{
    qRegisterMetaType<MapProbe>();
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    // Points the service calls at the local server, which must be listening first because the
    // address holds its port.
    HttpUtil::getInstance()->setServiceAddress(m_server->baseUrl());
    // The handler it replaces is kept, both to pass lines on from collect() and to be put back at
    // the end.
    g_previousHandler = qInstallMessageHandler(collect);
}

// The log handler is restored first, so lines written while the managers are freed go to the usual
// place. Server and environment go last, once the managers are gone.
void TestJsEventManager::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
    resetState();
    delete m_server;
    delete m_env;
}

// Brings the process back to a state as if no class had been entered. Singletons, stored room
// data, credentials and application properties would otherwise carry over from one data row to the
// next and hide a value that was not written.
void TestJsEventManager::resetState()
{
    JsEventManager::freeSingleton();
    InteractionLiveManager::freeSingleton();
    NoninteractiveManager::freeSingleton();
    RtcManager::freeSingleton();
    RtmManager::freeSingleton();
    ClassManager::freeSingleton();
    AppDataManager::freeSingleton();
    ManagerInvoke::Instance().setEnterLiveRpbd(QString());
    HttpUtil::getInstance()->clearCredentials();
    // Setting an invalid QVariant removes a dynamic property. The loop runs over a copy of the
    // names, so removing properties on the way does not disturb it.
    for (const QByteArray &name : qApp->dynamicPropertyNames())
        qApp->setProperty(name.constData(), QVariant());
}

// The order matters: resetState() wipes the application properties and the user, so the service
// address and the login token can be set only after it.
void TestJsEventManager::init()
{
    resetState();
    m_server->clearRequests();
    m_server->setJsonReply(kJoinPath, replyWith(roomData()));
    // The engines of both vendors start afresh.
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    // The simulators are reset after the bridge has been shut down, so that any calls the shutdown
    // makes do not count as calls of the test.
    AgoraSimulator::instance()->reset();
    RtmSimulator::instance()->reset();
    TimSimulator::instance()->reset();
    TrtcSimulator::instance()->reset();
    qApp->setProperty("enterLiveUrl", m_server->url(kJoinPath).toString());
    // The id 5 is a starting value that a successful entry must replace with the tmId of the
    // reply.
    AppDataManager::getInstance()->setUserInfo(QStringLiteral(R"({"tmid":"5","lgtk":"%1"})").arg(kLoginToken));
    // failedEntries() looks for the colour of the junior style on the box's button, which depends
    // on this stage.
    ConfigureManager::Instance().setStage(QStringLiteral("junior"));
    // In place before the test body runs, as a box opened by the opener is modal and would wait
    // for a click that nobody makes.
    m_boxes = new ModalBoxRecorder(1);
    {
        QMutexLocker locker(&g_logMutex);
        // Cleared late in init(), so lines from the reset above are not taken for lines of the
        // test.
        g_log.clear();
    }
    m_listsBefore = JsonUtil::liveMapListCount();
}

// Checks made here count for every test, whichever way the command went. The search for secrets
// covers debug lines too, since collect() stores them before it filters.
void TestJsEventManager::cleanup()
{
    // The parser's lists are freed on every road.
    QCOMPARE(JsonUtil::liveMapListCount(), m_listsBefore);
    {
        QMutexLocker locker(&g_logMutex);
        for (const auto &line : qAsConst(g_log)) {
            for (const QString &secret : kSecrets)
                QVERIFY2(!line.second.contains(secret), qPrintable(line.second));
        }
    }
    delete m_boxes;
    m_boxes = nullptr;
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// Sends one command and finds out whether the map was freed without touching the map again. Before
// the call the probe has two owners, this local and the copy in the map; if the opener deletes the
// map, the count drops to 1.
bool TestJsEventManager::run(const QString &type, const QByteArray &jsonBytes, bool *deleted)
{
    const MapProbe probe = std::make_shared<int>(0);
    // Allocated on the heap because the opener takes it over and deletes it. After
    // processJsEvent() the pointer must not be used or deleted here.
    auto *event = new QMap<QString, QVariant>;
    event->insert(QStringLiteral("type"), type);
    event->insert(QStringLiteral("jsonBytes"), jsonBytes);
    event->insert(QStringLiteral("probe"), QVariant::fromValue(probe));
    const bool result = JsEventManager::getInstance()->processJsEvent(event);
    *deleted = probe.use_count() == 1;
    return result;
}

// The full three-split entry with a good reply. It follows the data from the request over the
// first and second group of keys to the device check, and shows where each key ends up and in
// which form.
void TestJsEventManager::threeSplitEntrySpreadsTheReply()
{
    // Fills the list beforehand, so that exactly two users afterwards prove that the reply
    // replaces the list and does not add to it.
    RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo()->setGameLinkUserList(
        {{QStringLiteral("old"), 1, QString(), QString()}});
    bool deleted = false;
    QVERIFY(run("MYCOURSE.lookLiveVideo3", query("MYCOURSE.lookLiveVideo3", liveParams()), &deleted));
    QVERIFY(deleted);

    // The request: the enter-live address, the room of the page and the user's token.
    QCOMPARE(m_server->requestCount(kJoinPath), 1);
    // The room id in the request is the one from the page, room-42, as the reply with its own id
    // has not arrived yet.
    const RecordedRequest request = m_server->lastRequest(kJoinPath);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(QJsonDocument::fromJson(request.body).object().value("liveRoomId").toString(), QStringLiteral("room-42"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + kLoginToken.toUtf8());

    ClassManager *classes = ClassManager::getInstance();
    AppDataManager *appData = AppDataManager::getInstance();
    RtcManager *rtc = RtcManager::getInstance();
    AgoraRtcInfo *agora = rtc->getRtcInfoManager()->getAgoraRtcInfo();
    TencentRtcInfo *tencent = rtc->getRtcInfoManager()->getTencentRtcInfo();
    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();

    QCOMPARE(classes->getStudyType(), StudyThreeSplitLive);
    QCOMPARE(appData->getClassInfo().lessonId, 501);
    QCOMPARE(appData->getClassInfo().chatUrl, QStringLiteral("https://chat.example/room"));
    // Live entries store "0" and playback stores "1", as text; a number would not match.
    QCOMPARE(prop("answerScene"), QVariant(QStringLiteral("0")));

    // First group.
    const QJsonObject rpbd = QJsonDocument::fromJson(ManagerInvoke::Instance().getEnterLiveRpbd().toUtf8()).object();
    // The room part of the reply is also kept whole as JSON text. This is the same text that
    // GAME.REQUEST hands to a game asking for its room data.
    QCOMPARE(rpbd.value("gameTheme").toString(), QStringLiteral("sea"));
    QCOMPARE(prop("interactionType"), QVariant(QStringLiteral("game")));
    QCOMPARE(prop("havePublishGame"), QVariant(true));
    QCOMPARE(prop("publishGameId"), QVariant(QStringLiteral("game-7")));
    QCOMPARE(prop("gameUrl"), QVariant(QStringLiteral("https://games.example/7")));
    QCOMPARE(prop("gameTheme"), QVariant(QStringLiteral("sea")));
    const QList<GameLinkUser> gameUsers = agora->getGameLinkUserList();
    QCOMPARE(gameUsers.size(), 2);
    QCOMPARE(gameUsers.at(0).rtcUserId, QStringLiteral("5001"));
    QCOMPARE(gameUsers.at(0).videoPosition, 2);
    QCOMPARE(gameUsers.at(0).userName, QStringLiteral("Li"));
    QCOMPARE(gameUsers.at(0).userPortrait, QStringLiteral("https://p/li.png"));
    // The reply held the number 5002, which has to become text just like the "5001" beside it.
    QCOMPARE(gameUsers.at(1).rtcUserId, QStringLiteral("5002"));

    // Second group.
    QCOMPARE(int(classes->getLiveMode()), 5);
    // Keys that land under their own name with the text unchanged, so one loop can compare them
    // with the reply. Keys that change their type or their name are checked one by one below.
    const QList<const char *> texts = {"rtmToken", "rtmTokenSec", "rtcToken", "rtcTokenSec", "rtcChannel",
                                       "rtcChannelSec", "rtmUserId", "rtmUserIdSec", "lessonCategory",
                                       "pushStreamStatus", "subClassId", "subClassName", "rtmChannel",
                                       "rtmChannelSec", "liveCameraSwitch", "subclassLiveCameraSwitch"};
    const QJsonObject room = roomData();
    for (const char *key : texts)
        QCOMPARE(prop(key), QVariant(room.value(key).toString()));
    // User ids given as numbers are stored as text: 11 becomes "11" and 23 becomes "23".
    QCOMPARE(prop("hostUserId"), QVariant(QStringLiteral("11")));
    QCOMPARE(prop("videoUserIdSec"), QVariant(QStringLiteral("23")));
    // The id of the reply has replaced the room-42 that the command had stored before the request.
    QCOMPARE(prop("liveRoomId"), QVariant(QStringLiteral("room-from-reply")));
    // Unlike the host and video ids above, these stay integers, so readers of the properties must
    // not expect one type for all ids.
    QCOMPARE(prop("rtcUserId"), QVariant(901));
    QCOMPARE(prop("rtcUserIdSec"), QVariant(902));
    QCOMPARE(prop("defaultTheme"), QVariant(2));
    QCOMPARE(prop("teacherRtmUserId"), QVariant(31));
    QCOMPARE(prop("assistantRtmUserId"), QVariant(32));
    QCOMPARE(prop("tolvikLecturerId"), QVariant(41));
    QCOMPARE(prop("tolvikTutorId"), QVariant(42));
    QCOMPARE(prop("userJoinLiveRoomId"), QVariant(QStringLiteral("9001")));
    // Filled from userJoinLiveRoomId, so the one key of the reply feeds two properties.
    QCOMPARE(prop("unifiedId"), QVariant(QStringLiteral("9001")));
    // Derived from a text: the category "simple" selects this type, and on the next line the push
    // stream status "assistant" selects the teacher type.
    QCOMPARE(classes->getCurriculumType(), CurriculumSimple);
    QCOMPARE(rtc->getTeacherType(), TeacherTypeAssistant);
    // The reply's id has taken the place of the 5 set in init(), with the digits beyond 32 bits
    // intact.
    QCOMPARE(appData->getUserInfo().tmId, Q_INT64_C(12345678901));
    QCOMPARE(appData->getUserInfo().nickName, QStringLiteral("Wang Xiao"));
    QCOMPARE(appData->getUserInfo().portrait, QStringLiteral("https://p/wang.png"));

    // Partner courseware: an empty lecturer URL hides that side.
    QCOMPARE(classes->getLecturerPptUrl(), QString());
    QCOMPARE(classes->getLectureSubsidiaryViewType(), SubsidiaryViewHidden);
    QCOMPARE(classes->getCounselorPptUrl(), QStringLiteral("https://tolvik.example/tutor"));
    QCOMPARE(classes->getCounselorSubsidiaryViewType(), SubsidiaryViewShown);
    // On this road the partner URL goes to ClassManager and no property is written. The whole-body
    // road does the reverse.
    QVERIFY(!prop("extTolvikLecturerUrl").isValid());

    // Built from the reply's userList, one user per entry. The second entry is checked since its
    // ids 14, 15 and 16 occur nowhere else in the reply.
    const QList<RtcUser> lecture = agora->getRtcUserList();
    QCOMPARE(lecture.size(), 2);
    QCOMPARE(lecture.at(1).getHostUserId(), 14);
    QCOMPARE(lecture.at(1).getWindowUserId(), 15);
    QCOMPARE(lecture.at(1).getVideoUserId(), 16);
    // Built from the three single keys ending in Sec and not from a list, hence exactly one user.
    const QList<RtcUser> counselor = agora->getRtcCounselorUserList();
    QCOMPARE(counselor.size(), 1);
    QCOMPARE(counselor.first().getHostUserId(), 21);
    QCOMPARE(counselor.first().getWindowUserId(), 22);
    QCOMPARE(counselor.first().getVideoUserId(), 23);
    // The reply does hold wholeBodySize, but this road leaves it unread.
    QVERIFY(rtc->getInteractionManager()->getVideoProportion().isEmpty());

    // The reply's "tencent" selects the vendor. The values checked below come from the keys
    // starting with the same word.
    QCOMPARE(rtc->getRtcManufacturer(), RtcManufacturerTencent);
    QCOMPARE(tencent->getAppId(), 1400000001);
    QCOMPARE(tencent->getUserid(), QStringLiteral("tencent-user"));
    QCOMPARE(tencent->getTeacherUserid(), QStringList({"teacher-a", "teacher-b"}));
    QCOMPARE(tencent->getSignature(), QStringLiteral("tencent-sig-e5"));
    QCOMPARE(tencent->getRoomId(), QStringLiteral("tencent-room"));
    // The reply gives this id as text, and it has to arrive as an unsigned 64-bit number.
    QCOMPARE(im->getAppId(), Q_UINT64_C(1400000002));
    QCOMPARE(im->getUserid(), QStringLiteral("im-user"));
    QCOMPARE(im->getSignature(), QStringLiteral("im-sig-f6"));
    QCOMPARE(im->getGroupId(), QStringLiteral("im-group"));

    // The device check is asked for, with the engine of the class's vendor: the
    // Tencent engine's events reach the manager, and nothing of the other vendor is up.
    QVERIFY(InteractionLiveManager::getInstance()->getDetection());
    QStringList handlers;
    // The hook holds a reference to the local list, so it must be removed before the test returns;
    // the empty hook set further down does that.
    InteractionLiveManager::getInstance()->setHandlerHookForTest(
        [&handlers](const QString &handler) { handlers << handler; });
    // Makes the simulated engine report a user. The handler name appears only if the opener
    // connected this engine's events to the manager, and QTRY_COMPARE waits because the event may
    // arrive later through the event loop.
    TrtcSimulator::instance()->sharedCloud()->remoteUserEnterRoom(QStringLiteral("teacher-a"));
    QTRY_COMPARE(handlers, QStringList{QStringLiteral("tencentRemoteUserEnterRoom")});
    InteractionLiveManager::getInstance()->setHandlerHookForTest({});
    // Together with the empty call list below, this shows that the other vendor's engine was left
    // alone.
    QVERIFY(!rtc->getStudentLive());
    QCOMPARE(AgoraSimulator::instance()->calls().size(), 0);
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(logged(QtDebugMsg, QStringLiteral("请求进入直播间结果: 0")));
}

// The same reply as for the three-split entry, read by the other road. Values planted beforehand
// show which parts this road leaves as they were.
void TestJsEventManager::wholeBodyEntrySpreadsItsPart()
{
    // Both view types start as unset, a value neither hidden nor shown, so a write of either kind
    // would be noticed.
    ClassManager::getInstance()->setLectureSubsidiaryViewType(SubsidiaryViewUnset);
    ClassManager::getInstance()->setCounselorSubsidiaryViewType(SubsidiaryViewUnset);
    // A text from an earlier class that must survive, because this road does not store the room
    // part of the reply.
    ManagerInvoke::Instance().setEnterLiveRpbd(QStringLiteral("{\"earlier\":1}"));
    RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo()->setGameLinkUserList(
        {{QStringLiteral("old"), 1, QString(), QString()}});

    bool deleted = false;
    QVERIFY(run("MYCOURSE.lookWholeBodyLive", query("MYCOURSE.lookWholeBodyLive", liveParams()), &deleted));
    QVERIFY(deleted);

    ClassManager *classes = ClassManager::getInstance();
    RtcManager *rtc = RtcManager::getInstance();
    QCOMPARE(classes->getStudyType(), StudyWholeBodyLive);
    QCOMPARE(classes->getLiveMode(), LiveModeWholeBody);
    // No first group on this road.
    QCOMPARE(ManagerInvoke::Instance().getEnterLiveRpbd(), QStringLiteral("{\"earlier\":1}"));
    QVERIFY(!prop("gameTheme").isValid());
    QCOMPARE(rtc->getRtcInfoManager()->getAgoraRtcInfo()->getGameLinkUserList().first().rtcUserId,
             QStringLiteral("old"));
    // Its own keys.
    QCOMPARE(rtc->getInteractionManager()->getVideoProportion(), QStringLiteral("16:9"));
    QCOMPARE(prop("extTolvikTutorUrl"), QVariant(QStringLiteral("https://tolvik.example/tutor")));
    // An empty URL is written as an empty property, not skipped: a property that was not set would
    // be an invalid value and fail the comparison.
    QCOMPARE(prop("extTolvikLecturerUrl"), QVariant(QString()));
    QCOMPARE(classes->getLectureSubsidiaryViewType(), SubsidiaryViewUnset);
    QCOMPARE(classes->getCounselorSubsidiaryViewType(), SubsidiaryViewUnset);
    QCOMPARE(prop("tolvikTutorId"), QVariant(42));
    // The assistant's stream user, each id from its own key.
    const QList<RtcUser> counselor = rtc->getRtcInfoManager()->getAgoraRtcInfo()->getRtcCounselorUserList();
    QCOMPARE(counselor.size(), 1);
    QCOMPARE(counselor.first().getHostUserId(), 21);
    QCOMPARE(counselor.first().getWindowUserId(), 22);
    QCOMPARE(counselor.first().getVideoUserId(), 23);
    QCOMPARE(rtc->getRtcInfoManager()->getAgoraRtcInfo()->getRtcUserList().size(), 2);
    QCOMPARE(rtc->getRtcManufacturer(), RtcManufacturerTencent);
    QCOMPARE(rtc->getRtcInfoManager()->getTencentRtcInfo()->getRoomId(), QStringLiteral("tencent-room"));
    // No IM identity from this road.
    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    // The reply contains the IM keys, yet the id stays 0 as this road does not read them.
    QCOMPARE(im->getAppId(), quint64(0));
    QVERIFY(im->getUserid().isEmpty());
    QCOMPARE(AppDataManager::getInstance()->getUserInfo().tmId, Q_INT64_C(12345678901));
    QCOMPARE(prop("unifiedId"), QVariant(QStringLiteral("9001")));

    QVERIFY(InteractionLiveManager::getInstance()->getDetection());
    QVERIFY(logged(QtDebugMsg, QStringLiteral("Behind enterLive")));
}

// Two themes have a picture of their own. Any other number, here 3, must leave the style that was
// there.
void TestJsEventManager::cameraPlaceholderFollowsTheTheme_data()
{
    QTest::addColumn<int>("defaultTheme");
    QTest::addColumn<QString>("style");
    QTest::newRow("primary") << 1 << "defaultCameraPrimarySchoolBackground.png";
    QTest::newRow("middle") << 2 << "defaultCameramiddleSchoolBackground.png";
    QTest::newRow("other keeps") << 3 << "keep";
}

// Checks that the entry styles a camera area that is already on screen, with the picture chosen by
// the reply's defaultTheme.
void TestJsEventManager::cameraPlaceholderFollowsTheTheme()
{
    QFETCH(int, defaultTheme);
    QFETCH(QString, style);
    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    // The window has to exist before the command runs, as the picture is set on its teacher video
    // widget.
    driver->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    QWidget *camera = driver->getThreeSplitScreenWidget()->getWidgetTeacherVideo();
    // Makes sure the widget is the expected one before its style is replaced and read back.
    QCOMPARE(camera->objectName(), QStringLiteral("widgetTeacherVideo"));
    // A marker in place of a style. For theme 3 the test finds it again, and for 1 and 2 the name
    // of the picture must appear.
    camera->setStyleSheet(QStringLiteral("keep"));

    QJsonObject room = roomData();
    room["defaultTheme"] = defaultTheme;
    m_server->setJsonReply(kJoinPath, replyWith(room));
    bool deleted = false;
    QVERIFY(run("MYCOURSE.lookLiveVideo3", query("MYCOURSE.lookLiveVideo3", liveParams()), &deleted));
    QVERIFY(camera->styleSheet().contains(style));
    driver->hideThreeSplitWidget();
}

// Failures fall in two kinds. If the request itself fails, by status 500 or unreadable JSON, the
// log level is critical; if a reply arrives without rpco 200, it is a warning. The last column
// marks the three-split cases where the first group was already written when the code was checked.
void TestJsEventManager::failedEntries_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("logType");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("firstGroupWritten");

    const QString three = QStringLiteral("MYCOURSE.lookLiveVideo3");
    const QString whole = QStringLiteral("MYCOURSE.lookWholeBodyLive");
    // A complete room with a bad code, so a road that ignored the code would have everything it
    // needs to open the class and would be caught.
    const QByteArray refused = replyWith(roomData(), 500);
    // The same room without any code; a missing rpco must count as a failure, not as success.
    const QByteArray noRpco = replyWith(roomData(), QJsonValue::Undefined);

    // The critical texts end with a code that differs by cause: 3 for the server error and 4 for a
    // reply that is not JSON.
    QTest::newRow("three-split, server error") << three << 500 << QByteArray("{}") << int(QtCriticalMsg)
                                               << "进入服务进入直播间失败,错误代码code为(3)"
                                               << "网络异常，进入直播间失败" << false;
    QTest::newRow("three-split, not JSON") << three << 200 << QByteArray("<html>") << int(QtCriticalMsg)
                                           << "进入服务进入直播间失败,错误代码code为(4)"
                                           << "网络异常，进入直播间失败" << false;
    QTest::newRow("three-split, empty reply") << three << 200 << QByteArray("{}") << int(QtWarningMsg)
                                              << "进入直播间失败,参数异常" << "请求服务结果异常，进入直播间失败"
                                              << true;
    QTest::newRow("three-split, rpco 500") << three << 200 << refused << int(QtWarningMsg) << "进入直播间失败,参数异常"
                                           << "请求服务结果异常，进入直播间失败" << true;
    QTest::newRow("three-split, no rpco") << three << 200 << noRpco << int(QtWarningMsg) << "进入直播间失败,参数异常"
                                          << "请求服务结果异常，进入直播间失败" << true;
    QTest::newRow("whole-body, server error") << whole << 500 << QByteArray("{}") << int(QtCriticalMsg)
                                              << "进入直播间失败,code为:3" << "进入直播间失败" << false;
    QTest::newRow("whole-body, empty reply") << whole << 200 << QByteArray("{}") << int(QtWarningMsg)
                                             << "进入直播间失败,参数异常" << "进入直播间失败" << false;
    QTest::newRow("whole-body, rpco 500") << whole << 200 << refused << int(QtWarningMsg) << "进入直播间失败,参数异常"
                                          << "进入直播间失败" << false;
}

// Runs one failing entry and checks three sides: what the student sees, what is logged, and what
// remains set afterwards.
void TestJsEventManager::failedEntries()
{
    QFETCH(QString, type);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, logType);
    QFETCH(QString, logText);
    QFETCH(QString, boxText);
    QFETCH(bool, firstGroupWritten);

    ScriptedReply scripted;
    scripted.status = status;
    scripted.body = body;
    scripted.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    m_server->setReply(kJoinPath, scripted);
    // Set to the vendor that the reply does not name, so the check at the end shows whether
    // anything of the refused reply was taken over.
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerAgora);

    bool pageOne = false;
    bool juniorLook = false;
    // Called while the box is open, which is before run() returns. The references to the locals
    // are valid for that reason, and the results are read once the command is over.
    m_boxes->answerNext([&](QDialog *dialog) {
        auto *know = dialog->findChild<QPushButton *>(QStringLiteral("pushButtonKnow"));
        pageOne = know && know->isVisible();
        juniorLook = know && know->styleSheet().contains(QStringLiteral("#45b233"));
        // The click closes the box, and the dialog's result is then passed on as the answer a
        // person would have given.
        know->click();
        return dialog->result();
    });

    bool deleted = false;
    // A failed entry returns false, unlike a command without parameters, which returns true. The
    // map is freed in both cases.
    QVERIFY(!run(type, query(type, liveParams()), &deleted));
    QVERIFY(deleted);

    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().className, QStringLiteral("MessageBoxDiallog"));
    QVERIFY2(m_boxes->last().text.contains(boxText), qPrintable(m_boxes->last().text));
    QVERIFY(pageOne);
    QVERIFY(juniorLook);
    QVERIFY(logged(QtMsgType(logType), logText));
    // In the warning cases a debug line about the failure is written as well; the critical cases
    // are not checked for it.
    if (logType == int(QtWarningMsg))
        QVERIFY(logged(QtDebugMsg, QStringLiteral("进入直播间失败")));

    // What came before the failure stays; nothing is opened.
    const bool threeSplit = type == QLatin1String("MYCOURSE.lookLiveVideo3");
    // The study type is chosen before the request goes out, so it stays set although no class was
    // opened.
    QCOMPARE(ClassManager::getInstance()->getStudyType(), threeSplit ? StudyThreeSplitLive : StudyWholeBodyLive);
    QCOMPARE(prop("answerScene"), QVariant(QStringLiteral("0")));
    // Still the room id from the page; the reply's room-from-reply must not be adopted after a
    // failure.
    QCOMPARE(prop("liveRoomId"), QVariant(QStringLiteral("room-42")));
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().chatUrl, QStringLiteral("https://chat.example/room"));
    // Tests for presence and not for content. With the reply {} the first group is written from
    // missing keys, so the property exists without a useful value.
    QCOMPARE(prop("gameTheme").isValid(), firstGroupWritten);
    QVERIFY(!InteractionLiveManager::getInstance()->getDetection());
    QVERIFY(noEngineTouched());
    QCOMPARE(RtcManager::getInstance()->getRtcManufacturer(), RtcManufacturerAgora);
    // The live mode belongs to the second group, which a failed entry does not reach.
    QCOMPARE(ClassManager::getInstance()->getLiveMode(), LiveModeNone);
}

// Shows the difference between a missing key and an empty one. Without linkVideoUsers the list
// stays as it was; with an empty array it is cleared. The second run also drops other keys to see
// what each of them falls back to.
void TestJsEventManager::gameLinkUsersKeptWithoutTheKey()
{
    // Used across both entries, so the RtcManager that owns it must not be freed between them.
    AgoraRtcInfo *agora = RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo();
    agora->setGameLinkUserList({{QStringLiteral("kept"), 4, QString(), QString()}});
    QJsonObject room = roomData();
    room.remove("linkVideoUsers");
    m_server->setJsonReply(kJoinPath, replyWith(room));
    bool deleted = false;
    QVERIFY(run("MYCOURSE.lookLiveVideo3", query("MYCOURSE.lookLiveVideo3", liveParams()), &deleted));
    QCOMPARE(agora->getGameLinkUserList().size(), 1);
    QCOMPARE(agora->getGameLinkUserList().first().rtcUserId, QStringLiteral("kept"));

    room["linkVideoUsers"] = QJsonArray();
    room.remove("userList");
    room.remove("tmId");
    room.remove("lessonCategory");
    // Set to a type other than the reply's usual one. Without lessonCategory the property becomes
    // empty but this type stays, so the two can differ afterwards.
    ClassManager::getInstance()->setCurriculumType(CurriculumHeadTeacher);
    m_server->setJsonReply(kJoinPath, replyWith(room));
    // Drops the live driver left by the first entry, so the second one starts without its windows
    // and device check.
    InteractionLiveManager::freeSingleton();
    QVERIFY(run("MYCOURSE.lookLiveVideo3", query("MYCOURSE.lookLiveVideo3", liveParams()), &deleted));
    QVERIFY(agora->getGameLinkUserList().isEmpty());
    QVERIFY(agora->getRtcUserList().isEmpty());
    // A missing tmId does not keep the earlier id; the 12345678901 from the first entry becomes 0.
    QCOMPARE(AppDataManager::getInstance()->getUserInfo().tmId, Q_INT64_C(0));
    QCOMPARE(prop("lessonCategory"), QVariant(QString()));
    QCOMPARE(ClassManager::getInstance()->getCurriculumType(), CurriculumHeadTeacher);
}

// With a filled lecturer URL this road still writes only the property. The URL planted in
// ClassManager must stay, whereas the three-split road would replace it.
void TestJsEventManager::partnerUrlsOnTheWholeBodyRoad()
{
    QJsonObject room = roomData();
    room["extTolvikLecturerUrl"] = "https://tolvik.example/lecturer";
    m_server->setJsonReply(kJoinPath, replyWith(room));
    ClassManager::getInstance()->setLecturerPptUrl(QStringLiteral("earlier"));
    bool deleted = false;
    QVERIFY(run("MYCOURSE.lookWholeBodyLive", query("MYCOURSE.lookWholeBodyLive", liveParams()), &deleted));
    QCOMPARE(prop("extTolvikLecturerUrl"), QVariant(QStringLiteral("https://tolvik.example/lecturer")));
    QCOMPARE(ClassManager::getInstance()->getLecturerPptUrl(), QStringLiteral("earlier"));
}

// The engine credentials of the class are masked wherever a log line holds them, also
// outside any key; a later class's credentials take over, and the IM signature that
// only the three-split road writes stays masked while it is held.
void TestJsEventManager::engineSecretsMaskedInFreeText()
{
    // Expects the exact result, so the secret must be replaced as a whole and the words before it
    // left alone. No key name stands next to the secret, so masking can work only if the value
    // itself is known.
    const auto masked = [](const QString &secret) {
        return SecretMatcher::redact(QStringLiteral("free text ") + secret) == QStringLiteral("free text ***");
    };
    bool deleted = false;
    QVERIFY(run("MYCOURSE.lookLiveVideo3", query("MYCOURSE.lookLiveVideo3", liveParams()), &deleted));
    // The list includes the login token, which init() stored with the user and which is not part
    // of the reply.
    for (const QString &secret : kSecrets)
        QVERIFY2(masked(secret), qPrintable(secret));

    // Changes one credential of each vendor and leaves the others, so the test can tell replaced
    // values from those still held.
    QJsonObject room = roomData();
    room["rtcToken"] = "rtc-token-next";
    room["tencentSign"] = "tencent-sig-next";
    m_server->setJsonReply(kJoinPath, replyWith(room));
    InteractionLiveManager::freeSingleton();
    QVERIFY(run("MYCOURSE.lookWholeBodyLive", query("MYCOURSE.lookWholeBodyLive", liveParams()), &deleted));
    QVERIFY(masked(QStringLiteral("rtc-token-next")));
    QVERIFY(masked(QStringLiteral("tencent-sig-next")));
    QVERIFY(masked(QStringLiteral("im-sig-f6")));
    // Values of the earlier class are no longer masked once the new ones are stored: the matcher
    // follows what is held now and keeps no list of past secrets.
    QVERIFY(!masked(QStringLiteral("rtc-token-a1")));
    QVERIFY(!masked(QStringLiteral("tencent-sig-e5")));
}

// The numbers are study types: 4 and 0 for the two live roads, 5 for three-split playback.
// SWITCH_LINE does not choose a type, so its 5 is the value a fresh ClassManager starts with.
void TestJsEventManager::queryWithoutParam_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("jsonBytes");
    QTest::addColumn<int>("studyType");
    QTest::newRow("live, no param") << "MYCOURSE.lookLiveVideo3" << QByteArray(R"({"funcName":"x"})") << 4;
    QTest::newRow("live, not JSON") << "MYCOURSE.lookLiveVideo3" << QByteArray("not json") << 4;
    QTest::newRow("whole-body, array") << "MYCOURSE.lookWholeBodyLive" << QByteArray("[1]") << 0;
    QTest::newRow("playback, no param") << "MYCOURSE.lookPlayBack3Mark" << QByteArray("{}") << 5;
    QTest::newRow("switch, no param") << "SWITCH_LINE" << QByteArray("{}") << 5;
}

// Without usable parameters the opener still sets the study type, then stops before the answer
// scene and the request. It returns true, frees the map and shows no box.
void TestJsEventManager::queryWithoutParam()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, jsonBytes);
    QFETCH(int, studyType);
    bool deleted = false;
    QVERIFY(run(type, jsonBytes, &deleted));
    QVERIFY(deleted);
    QCOMPARE(int(ClassManager::getInstance()->getStudyType()), studyType);
    QCOMPARE(m_server->requestCount(kJoinPath), 0);
    QVERIFY(!prop("answerScene").isValid());
    QVERIFY(!prop("liveMode").isValid());
    QVERIFY(noEngineTouched());
    QCOMPARE(m_boxes->count(), 0);
}

// Lists the study type expected for each command. The rows that end in "keeps" expect 2, the value
// set before the command runs.
void TestJsEventManager::studyTypePerCommand_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("studyType");
    QTest::newRow("three-split live") << "MYCOURSE.lookLiveVideo3" << 4;
    QTest::newRow("whole-body live") << "MYCOURSE.lookWholeBodyLive" << 0;
    QTest::newRow("three-split playback") << "MYCOURSE.lookPlayBack3" << 5;
    QTest::newRow("three-split playback marked") << "MYCOURSE.lookPlayBack3Mark" << 5;
    QTest::newRow("whole-body playback") << "MYCOURSE.lookWholeBodyPlayback" << 1;
    QTest::newRow("whole-body playback marked") << "MYCOURSE.lookWholeBodyPlaybackMark" << 1;
    QTest::newRow("switch line keeps") << "SWITCH_LINE" << 2;
    QTest::newRow("microphone agree keeps") << "MICROPHONE_SINGLE_AGREE" << 2;
    QTest::newRow("unknown keeps") << "MYCOURSE.somethingElse" << 2;
}

void TestJsEventManager::studyTypePerCommand()
{
    QFETCH(QString, type);
    QFETCH(int, studyType);
    // None of the commands in the table selects this type, so finding it afterwards proves that
    // the command left it alone.
    ClassManager::getInstance()->setStudyType(StudyDualpaneLive);
    bool deleted = false;
    // Unreadable parameters stop each command early, which keeps the test to the choice of the
    // type without opening windows or calling the service.
    QVERIFY(run(type, QByteArray("not json"), &deleted));
    QVERIFY(deleted);
    QCOMPARE(int(ClassManager::getInstance()->getStudyType()), studyType);
}

// The vendor column holds the number of the vendor switched to, 1 for Tencent and 0 for Agora, and
// -1 where nothing may be switched. The names are matched with their case, so "TENCENT" counts as
// unknown.
void TestJsEventManager::switchLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("withWindow");
    QTest::addColumn<int>("vendor");
    QTest::newRow("tencent, no window") << "tencent" << false << 1;
    QTest::newRow("agora, with window") << "agora" << true << 0;
    QTest::newRow("capitals switch nothing") << "TENCENT" << true << -1;
    QTest::newRow("empty switches nothing") << "" << false << -1;
}

// Sends the switch without a class having been entered, so the role and the channel it depends on
// are set by hand.
void TestJsEventManager::switchLine()
{
    QFETCH(QString, line);
    QFETCH(bool, withWindow);
    QFETCH(int, vendor);

    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    // A pointer because the spy can be created only when there is a window to watch; it stays null
    // in the rows without one.
    std::unique_ptr<QSignalSpy> reset;
    if (withWindow) {
        driver->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
        reset.reset(new QSignalSpy(driver->getThreeSplitScreenWidget(), &ThreeSplitScreenWidget::sigReInitUI));
    }
    RtcManager *rtc = RtcManager::getInstance();
    // The role decides which channel is joined. For the assistant that is the one under
    // rtcChannelSec, so the Agora row expects channel-2.
    rtc->setTeacherType(TeacherTypeAssistant);
    qApp->setProperty("rtcChannelSec", QStringLiteral("channel-2"));

    bool deleted = false;
    QVERIFY(run("SWITCH_LINE", query("SWITCH_LINE", QJsonArray{line}), &deleted));
    QVERIFY(deleted);
    // The line switched to is set up and its room entered in the stored role.
    if (vendor == 1) {
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("enterRoom")).size(), 1);
        // Switching to Tencent also logs in to its message service, not just to the video room.
        QCOMPARE(TimSimulator::instance()->calls(QStringLiteral("TIMLogin")).size(), 1);
        QVERIFY(!rtc->getStudentLive());
    } else if (vendor == 0) {
        QVERIFY(rtc->getStudentLive());
        const QList<agora::sim::RecordedCall> joins = AgoraSimulator::instance()->calls(QStringLiteral("joinChannel"));
        QCOMPARE(joins.size(), 1);
        QCOMPARE(joins.first().args.value("channelId").toString(), QStringLiteral("channel-2"));
    } else {
        QVERIFY(noEngineTouched());
    }
    // A fresh manager already reports 0, the number of Agora. The rows with -1 expect that too, so
    // the check for untouched engines above is what proves that nothing was switched.
    QCOMPARE(int(rtc->getRtcManufacturer()), vendor < 0 ? 0 : vendor);
    if (withWindow) {
        // The window is asked to set up its interface again exactly once, also in the "TENCENT"
        // row where no vendor is switched.
        QCOMPARE(reset->count(), 1);
        driver->hideThreeSplitWidget();
    } else {
        QVERIFY(!driver->getThreeSplitScreenWidget());
    }
    // The command leaves the study type alone; this is the value a fresh ClassManager has.
    QCOMPARE(ClassManager::getInstance()->getStudyType(), StudyThreeSplitPlayback);
}

// liveModeSet does not follow from the marked column: it is expected for the marked three-split
// entry and for the unmarked whole-body entry, so each command needs a row of its own.
void TestJsEventManager::playback_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("studyType");
    QTest::addColumn<bool>("threeSplit");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("liveModeSet");
    QTest::newRow("three-split") << "MYCOURSE.lookPlayBack3" << 5 << true << false << false;
    QTest::newRow("three-split marked") << "MYCOURSE.lookPlayBack3Mark" << 5 << true << true << true;
    QTest::newRow("whole-body") << "MYCOURSE.lookWholeBodyPlayback" << 1 << false << false << true;
    QTest::newRow("whole-body marked") << "MYCOURSE.lookWholeBodyPlaybackMark" << 1 << false << true << false;
}

// Opens each kind of playback and checks that the right window appears, that the other does not,
// and that the mark of the command reached it.
void TestJsEventManager::playback()
{
    QFETCH(QString, type);
    QFETCH(int, studyType);
    QFETCH(bool, threeSplit);
    QFETCH(bool, marked);
    QFETCH(bool, liveModeSet);

    // Playback takes a video path as its third parameter where a live entry takes the room. The
    // path contains a space and has to arrive unchanged in recordVideoPath.
    const QJsonArray params{R"({"lessonId":"777","lessonName":"Recorded"})", "https://chat.example/playback",
                            "/videos/lesson 777.mp4"};
    bool deleted = false;
    QVERIFY(run(type, query(type, params), &deleted));
    QVERIFY(deleted);

    QCOMPARE(int(ClassManager::getInstance()->getStudyType()), studyType);
    // The lesson id arrives as the text "777" and is kept as a number.
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().lessonId, 777);
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().chatUrl, QStringLiteral("https://chat.example/playback"));
    QCOMPARE(prop("answerScene"), QVariant(QStringLiteral("1")));
    QCOMPARE(prop("recordVideoPath"), QVariant(QStringLiteral("/videos/lesson 777.mp4")));
    QCOMPARE(prop("liveMode").isValid(), liveModeSet);
    if (liveModeSet)
        QCOMPARE(prop("liveMode"), QVariant(4));

    NoninteractiveManager *playback = NoninteractiveManager::getInstance();
    if (threeSplit) {
        QVERIFY(playback->getThreeSplitScreenPlaybackWidget());
        QCOMPARE(playback->getThreeSplitScreenPlaybackWidget()->playbackMarked(), marked);
        QVERIFY(!playback->getWholeBodyScreenPlaybackWidget());
    } else {
        QVERIFY(playback->getWholeBodyScreenPlaybackWidget());
        QCOMPARE(playback->getWholeBodyScreenPlaybackWidget()->playbackMarked(), marked);
        QVERIFY(!playback->getThreeSplitScreenPlaybackWidget());
    }
    // Playback does not join a room, so the service must not have been asked.
    QCOMPARE(m_server->requestCount(kJoinPath), 0);
    // No download folder is set, so the play check refuses the video: the
    // student is told once the command has returned, while this test's boxes
    // are still answered.
    QTRY_COMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.contains(QString::fromUtf8(NoninteractiveManager::kCannotPlayText)));
}

// A null map is answered with true, the same as a handled command, so the caller cannot tell the
// two apart by the result.
void TestJsEventManager::nullMapIsIgnored()
{
    QVERIFY(JsEventManager::getInstance()->processJsEvent(nullptr));
}

// Creates the QApplication on which the tests keep their properties and open their widgets, then
// runs the test class.
QTEST_MAIN(TestJsEventManager)
#include "tst_jseventmanager.moc"

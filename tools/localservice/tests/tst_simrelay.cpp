// The simulated clouds' relay with the client's simulated engines in this
// process: the teacher's console actions reach each engine's callbacks on the
// engine's own thread, and what the student's engines do reaches the console.
// A Tencent class (room 8001: TRTC and IM) and an Agora class (room 8101: RTC
// and RTM), each engine made through its vendor interface as the client does.

#include "agorametadata.h"
#include "classroom.h"
#include "agorartc.h"
#include "agorartm.h"
#include "agorasimulator.h"
#include "relaylink.h"
#include "relayserver.h"
#include "rtmsimulator.h"
#include "servicefixture.h"
#include "timsdk.h"
#include "timsimulator.h"
#include "trtcsimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

using namespace trtc;
using namespace trtc::sim;

namespace {

// Every callback an engine delivered, with the thread it came on.
class EventLog
{
public:
    // Runs on whichever thread calls back, while the test thread polls the log, so both lists
    // change under the one lock. Text and thread id are appended together, which keeps index i of
    // one list matched to index i of the other.
    void add(const QString &event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.append(event);
        m_threads.append(std::this_thread::get_id());
    }
    // Returns a copy taken under the lock, so a caller can walk or slice it while an engine goes
    // on adding events.
    QStringList events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // The match is by prefix: "onUserJoined 9" would also find "onUserJoined 90001". The tests use
    // this to wait for a sender before they look at the text.
    bool has(const QString &prefix) const { return !matching(prefix).isEmpty(); }
    // Keeps the order of arrival, so last() on the result is the newest match. It reads through
    // events() and must not hold m_mutex itself: std::mutex is not recursive and a second lock on
    // the same thread would hang.
    QStringList matching(const QString &prefix) const
    {
        QStringList found;
        for (const QString &event : events()) {
            if (event.startsWith(prefix))
                found.append(event);
        }
        return found;
    }
    // Every event came on this thread.
    bool allOn(std::thread::id thread) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::thread::id &id : m_threads) {
            if (id != thread)
                return false;
        }
        // An empty log answers false, so a thread check cannot pass because nothing was heard at
        // all.
        return !m_threads.isEmpty();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
    QList<std::thread::id> m_threads;
};

// Takes the length from the caller, because an SEI or metadata payload comes as bytes with a size
// and need not end in a zero.
QString utf8(const void *bytes, size_t size)
{
    return QString::fromUtf8(static_cast<const char *>(bytes), int(size));
}

// Turns each overridden callback into one line, "name argument argument", on the thread that made
// the call. EventLog::add reads the thread id itself, so these methods must call it directly and
// not pass the event to another thread first.
class TrtcLog : public ITRTCCloudCallback
{
public:
    EventLog log;
    void onEnterRoom(int result) override { log.add(QStringLiteral("onEnterRoom %1").arg(result)); }
    void onRemoteUserEnterRoom(const char *userId) override { log.add(QStringLiteral("onRemoteUserEnterRoom ") + QString::fromUtf8(userId)); }
    void onRemoteUserLeaveRoom(const char *userId, int) override { log.add(QStringLiteral("onRemoteUserLeaveRoom ") + QString::fromUtf8(userId)); }
    void onUserVideoAvailable(const char *userId, bool available) override
    {
        // The bool goes in as a number, so an available video reads "onUserVideoAvailable t90001
        // 1" and one that went away ends in 0.
        log.add(QStringLiteral("onUserVideoAvailable %1 %2").arg(QString::fromUtf8(userId)).arg(available));
    }
    void onRecvSEIMsg(const char *userId, const uint8_t *message, uint32_t size) override
    {
        // Both strings go into a single arg() call, so a "%2" inside the user id or a percent sign
        // in the message is not taken for a placeholder.
        log.add(QStringLiteral("onRecvSEIMsg %1 %2").arg(QString::fromUtf8(userId), utf8(message, size)));
    }
    void onConnectionLost() override { log.add(QStringLiteral("onConnectionLost")); }
    void onConnectionRecovery() override { log.add(QStringLiteral("onConnectionRecovery")); }
    // Records the local quality and drops the list of remote users. The restart test waits for the
    // values -1 and 1 in this line.
    void onNetworkQuality(TRTCQualityInfo local, const TRTCQualityInfo *, uint32_t) override
    {
        log.add(QStringLiteral("onNetworkQuality %1").arg(local.quality));
    }
};

// The Agora RTC engine's handler and its metadata observer (the stream's SEI).
class RtcLog : public agora::rtc::IRtcEngineEventHandler, public agora::rtc::IMetadataObserver
{
public:
    // One log for both interfaces, so a single allOn() call covers the engine's events and the
    // metadata together.
    EventLog log;
    void onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int) override
    {
        log.add(QStringLiteral("onJoinChannelSuccess %1 %2").arg(QString::fromUtf8(channel)).arg(uid));
    }
    void onUserJoined(agora::rtc::uid_t uid, int) override { log.add(QStringLiteral("onUserJoined %1").arg(uid)); }
    void onRemoteVideoStateChanged(agora::rtc::uid_t uid, int state, int, int) override
    {
        log.add(QStringLiteral("onRemoteVideoStateChanged %1 %2").arg(uid).arg(state));
    }
    void onUserOffline(agora::rtc::uid_t uid, int) override { log.add(QStringLiteral("onUserOffline %1").arg(uid)); }
    int getMaxMetadataSize() override { return 1024; }
    // False tells the engine there is nothing to send: this side just listens for the teacher's
    // metadata.
    bool onReadyToSendMetadata(agora::rtc::Metadata &) override { return false; }
    void onMetadataReceived(const agora::rtc::Metadata &metadata) override
    {
        log.add(QStringLiteral("onMetadataReceived %1 %2").arg(metadata.uid).arg(utf8(metadata.buffer, metadata.size)));
    }
};

// The RTM service's and its class channel's handlers.
class RtmLog : public agora::rtm::IRtmServiceEventHandler, public agora::rtm::IChannelEventHandler
{
public:
    // Shared by the service and the channel handler, so messages to one peer and to the whole
    // channel stand in one order and are told apart by the callback's name.
    EventLog log;
    void onLoginSuccess() override { log.add(QStringLiteral("onLoginSuccess")); }
    void onConnectionStateChanged(int state, int reason) override
    {
        log.add(QStringLiteral("onConnectionStateChanged %1 %2").arg(state).arg(reason));
    }
    void onMessageReceivedFromPeer(const char *peerId, const agora::rtm::IMessage *message) override
    {
        log.add(QStringLiteral("onMessageReceivedFromPeer %1 %2").arg(QString::fromUtf8(peerId),
                                                                      QString::fromUtf8(message->getText())));
    }
    void onJoinSuccess() override { log.add(QStringLiteral("onJoinSuccess")); }
    void onMessageReceived(const char *userId, const agora::rtm::IMessage *message) override
    {
        log.add(QStringLiteral("onMessageReceived %1 %2").arg(QString::fromUtf8(userId),
                                                              QString::fromUtf8(message->getText())));
    }
};

// IM: each new message as "<conversation kind> <sender> <custom data>".
void onImMessages(const char *array, const void *userData)
{
    // The pointer given to TIMAddRecvNewMsgCallback comes back here as const, hence the cast. The
    // log behind it has to outlive the registration; the test passes its member m_im, and
    // cleanupTestCase() ends IM while that member still exists.
    auto *log = static_cast<EventLog *>(const_cast<void *>(userData));
    // The callback delivers a JSON array of messages. Text that does not parse gives an empty
    // array, so nothing is logged and the waiting test times out.
    for (const QJsonValue &value : QJsonDocument::fromJson(QByteArray(array)).array()) {
        const QJsonObject message = value.toObject();
        // Each element gets its own line: a message with two elements adds two events, which
        // matters to the tests that count matches.
        for (const QJsonValue &element : message.value(QStringLiteral("message_elem_array")).toArray()) {
            // A group message from the teacher reads "TIMRecvNewMsg 2 t90001 hello class", a
            // one-to-one message starts "TIMRecvNewMsg 1 t90001". The number is filled in first,
            // then both strings in one step, so percent signs in the command stay as they are.
            log->add(QStringLiteral("TIMRecvNewMsg %1 %2 %3")
                         .arg(message.value(QStringLiteral("message_conv_type")).toInt())
                         .arg(message.value(QStringLiteral("message_sender")).toString(),
                              element.toObject().value(QStringLiteral("custom_elem_data")).toString()));
        }
    }
}

// For calls whose result is seen elsewhere: the tests check the immediate return value, then wait
// for the simulator's state or the service's journal.
void ignoreOutcome(int32_t, const char *, const char *, const void *) {}

// An IM message carrying a command, as the student's side sends it.
QByteArray imCommand(const QString &command)
{
    // Holds no sender and no receiver; the receiver is an argument of TIMMsgSendNewMsg. Callers
    // pass constData() of the returned temporary, which lives until that call's full expression
    // ends, so the pointer must not be stored.
    const QJsonObject element{{QStringLiteral("elem_type"), int(TIM_ELEM_CUSTOM)},
                              {QStringLiteral("custom_elem_data"), command}};
    return QJsonDocument(QJsonObject{{QStringLiteral("message_elem_array"), QJsonArray{element}}})
        .toJson(QJsonDocument::Compact);
}

// Names student 20230000002. The tests logged in to IM as s20230000001 send it too, which works
// for them because they look for a hand-up in the journal and not for whose it was.
const QString kHandUp = QStringLiteral(R"({"type": "MICROPHONE_HANDUP","data":{"userprofile":{"tm_id":"20230000002"}}})");

QString commandType(const QString &event)
{
    // Cuts off the log's own words before the first brace: "TIMRecvNewMsg 1 t90001
    // {"type":"MICROPHONE_END_USER"}" gives MICROPHONE_END_USER. An event without a JSON object
    // gives an empty string, so the comparison with a command fails.
    const int start = event.indexOf(QLatin1Char('{'));
    return QJsonDocument::fromJson(event.mid(start).toUtf8()).object().value(QStringLiteral("type")).toString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and these depend on it: the
// Tencent engines made in the second test serve the later ones, and the logs and the journal build
// up over the run. A new test has to allow for what the earlier ones left behind.
class TestSimRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Has to come before the tests that configure the relay, since it checks that the service has
    // seen no link and no join at all.
    void withoutRelayTheEnginesStayLocal();
    void tencentClassReachesTheEnginesOnTheirThreads();
    void tencentStudentReachesTheConsole();
    void agoraClassBothWays();
    void headTeacherLessonHandedOver();
    void unusableFarSideEventsAreDropped();
    void oneToOneReachesOnlyTheAddressedStudent_data();
    void oneToOneReachesOnlyTheAddressedStudent();
    void wrongKeyIsRefused();
    void aClassStartIsNoNewsAndARefusalIs();
    // Last: it kills the service and starts it again.
    void theEnginesRejoinAServiceStartedAgain();

private:
    // The room defaults to the Tencent class. The Agora tests have to name theirs, or the action
    // would go to room 8001 and their engines would hear nothing.
    void action(const char *name, const QJsonObject &extra = QJsonObject(), const char *room = "8001");
    bool journalHas(const QString &what, const QString &liveRoomId, const QString &vendor = QString()) const
    {
        return m_fixture->journalHas(what, liveRoomId, vendor);
    }
    // Looks at the vendor alone, not at the room, so a test that waits for a vendor to disappear
    // must have released all its engines of that vendor.
    bool hasLink(const QString &vendor) const;

    std::unique_ptr<ServiceFixture> m_fixture;
    // This log and m_im gather events over the whole run. A later test that expects something a
    // second time must count from a mark, as has() may already be true from before.
    TrtcLog m_trtc;
    EventLog m_im;
    // Borrowed from sharedCloud() and ended by destroySharedCloud(), so it must not be deleted
    // here. It stays null until tencentClassReachesTheEnginesOnTheirThreads() sets it; tests that
    // use it check it first, so running one of them alone fails cleanly instead of dereferencing
    // null.
    SimulatedCloud *m_cloud = nullptr;
};

void TestSimRelay::initTestCase()
{
    m_fixture = std::make_unique<ServiceFixture>();
    QString error;
    // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // without a service.
    QVERIFY2(m_fixture->start(&error), qPrintable(error));
}

// The engines go first, then the relay settings, and the service last, so no engine is left
// calling into a fixture that is gone. m_trtc and m_im are members and still exist while the
// engines end.
void TestSimRelay::cleanupTestCase()
{
    TIMUninit();
    destroySharedCloud();
    simcore::RelayLink::configure(QString(), QString());
    m_fixture.reset();
}

void TestSimRelay::action(const char *name, const QJsonObject &extra, const char *room)
{
    // The action and the room are inserted after the extra fields were copied, so they win over
    // fields of the same name in extra.
    QJsonObject body = extra;
    body.insert(QStringLiteral("action"), QLatin1String(name));
    body.insert(QStringLiteral("liveRoomId"), QLatin1String(room));
    const QJsonObject reply = QJsonDocument::fromJson(m_fixture->consoleAction(body)).object();
    // QVERIFY2 returns from this helper alone: a refused action marks the test as failed, but the
    // test function goes on with its next line. A test that expects a refusal must call
    // consoleAction() itself.
    QVERIFY2(reply.value(QStringLiteral("code")).toInt() == 0, QJsonDocument(reply).toJson().constData());
}

bool TestSimRelay::hasLink(const QString &vendor) const
{
    for (const QJsonValue &link : m_fixture->service().relay().links()) {
        if (link.toObject().value(QStringLiteral("vendor")).toString() == vendor)
            return true;
    }
    return false;
}

void TestSimRelay::withoutRelayTheEnginesStayLocal()
{
    // An empty address and key turn the relay off: open() then returns null, and each engine below
    // has to cope without a link.
    simcore::RelayLink::configure(QString(), QString());
    QVERIFY(!simcore::RelayLink::open(QStringLiteral("trtc"), QStringLiteral("main"), {}));
    sharedCloud()->enterRoom(TRTCParams(), 0);
    // Ended here so that the cloud made without a relay is not carried over into the next test,
    // which configures the relay and then asks for its own.
    destroySharedCloud();

    agora::rtc::IRtcEngine *engine = agora::rtc::createAgoraRtcEngine();
    // The service and the channel get null handlers in this test, and this engine is never
    // initialized: what counts is that the calls return 0 with no relay there.
    QCOMPARE(engine->joinChannel(nullptr, "live_8101", nullptr, 100002), 0);
    engine->release(true);
    agora::rtm::IRtmService *rtm = agora::rtm::createRtmService();
    QCOMPARE(rtm->initialize("app", nullptr), 0);
    agora::rtm::IChannel *channel = rtm->createChannel("rtm_8101", nullptr);
    QVERIFY(channel);
    QCOMPARE(channel->join(), 0);
    channel->release();
    rtm->release(true);
    QCOMPARE(TIMInit(1400000001, "{}"), 0);
    QCOMPARE(TIMUninit(), 0);

    // Nothing reached the relay, and the engines did their work as before.
    QVERIFY(m_fixture->service().relay().links().isEmpty());
    // Two sides of the same check: the service's journal has no join, while the simulator's own
    // record, read on the next line, shows that joinChannel did run.
    QVERIFY(m_fixture->service().classroom().journalOf(QStringLiteral("joined")).isEmpty());
    QVERIFY(!agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("joinChannel")).isEmpty());
}

void TestSimRelay::tencentClassReachesTheEnginesOnTheirThreads()
{
    // Comes before any engine of this test is made, so that they find the address and the key when
    // they look for a link.
    simcore::RelayLink::configure(m_fixture->service().relayUrl(), QString::fromLatin1(m_fixture->service().key()));
    // The vendor interface has no way to ask for the callback thread; the cast to the simulated
    // class gives callbackThreadId() for the check at the end.
    m_cloud = static_cast<SimulatedCloud *>(sharedCloud());
    m_cloud->addCallback(&m_trtc);
    TRTCParams params;
    params.sdkAppId = 1400000001;
    params.roomId = 8001;
    params.userId = "s20230000001";
    // The odd wording is a marker. tencentStudentReachesTheConsole() searches the console's state
    // for "signature that stays", a piece common to this text and the IM signature, so changing
    // one means changing the other.
    params.userSig = "a user signature that stays in the process";
    m_cloud->enterRoom(params, 1);

    QCOMPARE(TIMInit(1400000001, "{}"), 0);
    // Registered before the login, so no message can arrive ahead of the callback.
    TIMAddRecvNewMsgCallback(onImMessages, &m_im);
    QCOMPARE(TIMLogin("s20230000001", "an IM signature that stays in the process", ignoreOutcome, nullptr), 0);
    // A return of 0 from TIMLogin means just that the call was accepted; the login finishes later.
    // The group join waits for it, as it needs a logged-in user, and is itself waited for below.
    QTRY_VERIFY(tim::sim::TimSimulator::instance()->loggedIn());
    QCOMPARE(TIMGroupJoin("group_8001", "", ignoreOutcome, nullptr), 0);
    QTRY_VERIFY(tim::sim::TimSimulator::instance()->joinedGroups().contains(QStringLiteral("group_8001")));

    // The join crosses a socket to the service, so it gets ten seconds instead of QTRY_VERIFY's
    // usual five.
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined"), QStringLiteral("8001"), QStringLiteral("trtc")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined"), QStringLiteral("8001"), QStringLiteral("tim")), 10000);
    for (const QJsonValue &value : m_fixture->service().relay().links()) {
        const QJsonObject link = value.toObject();
        const bool im = link.value(QStringLiteral("vendor")).toString() == QLatin1String("tim");
        // The two links name the class differently: the room engine's by the room number, "8001",
        // IM's by its group, "group_8001". The user is the same on both.
        QCOMPARE(link.value(QStringLiteral("room")).toString(), im ? QStringLiteral("group_8001") : QStringLiteral("8001"));
        QCOMPARE(link.value(QStringLiteral("user")).toString(), QStringLiteral("s20230000001"));
    }

    // Class phase and video through the room engine, the stream's SEI message.
    action("startClass");
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onRemoteUserEnterRoom t90001")));
    // The expected text has "data" before "type" because QJsonObject keeps its keys sorted. The
    // message of the "sei" action below is passed as a ready string and must arrive with its own
    // order, "type" before "switch".
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onRecvSEIMsg t90001 {\"data\":{},\"type\":\"SWITCH_CHANNEL\"}")));
    action("publishVideo");
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onUserVideoAvailable t90001 1")));
    action("sei", {{QStringLiteral("message"), QStringLiteral(R"({"type":"SWITCH_CAMERA","switch":true})")}});
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onRecvSEIMsg t90001 {\"type\":\"SWITCH_CAMERA\",\"switch\":true}")));

    // Signalling through IM: the group hears the class begin and a channel message,
    // the student alone the invitation and the hang-up.
    QTRY_VERIFY(m_im.has(QStringLiteral("TIMRecvNewMsg 2 t90001 {\"data\":{},\"type\":\"SWITCH_CHANNEL\"}")));
    action("channelMessage", {{QStringLiteral("text"), QStringLiteral("hello class")}});
    QTRY_VERIFY(m_im.has(QStringLiteral("TIMRecvNewMsg 2 t90001 hello class")));
    // The console addresses the student by the number without the "s", and the invitation has to
    // find the IM login s20230000001.
    action("inviteLinkMic", {{QStringLiteral("tmId"), QStringLiteral("20230000001")}});
    QTRY_VERIFY(m_im.has(QStringLiteral("TIMRecvNewMsg 1 t90001 ")));
    QCOMPARE(commandType(m_im.matching(QStringLiteral("TIMRecvNewMsg 1 t90001 ")).last()), QStringLiteral("MICROPHONE_SINGLE_INVATE"));
    action("hangUp", {{QStringLiteral("tmId"), QStringLiteral("20230000001")}});
    // Waits for the count and not for the prefix, since the invitation already matches it: has()
    // would be true at once and last() could still be the invitation.
    QTRY_COMPARE(m_im.matching(QStringLiteral("TIMRecvNewMsg 1 t90001 ")).size(), 2);
    QCOMPARE(commandType(m_im.matching(QStringLiteral("TIMRecvNewMsg 1 t90001 ")).last()), QStringLiteral("MICROPHONE_END_USER"));

    // Every callback on its engine's own callback thread.
    QVERIFY(m_trtc.log.allOn(m_cloud->callbackThreadId()));
    QVERIFY(m_im.allOn(tim::sim::TimSimulator::instance()->callbackThreadId()));
}

void TestSimRelay::tencentStudentReachesTheConsole()
{
    QVERIFY(m_cloud);
    // Video and audio are both started, and the wait below is for the one "publishing" entry that
    // the journal gives to the trtc link.
    m_cloud->startLocalPreview(0);
    m_cloud->startLocalAudio(2);
    QTRY_VERIFY(journalHas(QStringLiteral("publishing"), QStringLiteral("8001"), QStringLiteral("trtc")));
    const QJsonObject published = m_fixture->service().classroom().journalOf(QStringLiteral("publishing")).first().toObject();
    // The journal has to name the student by the user id given in TRTCParams, not by the bare
    // student number.
    QCOMPARE(published.value(QStringLiteral("who")).toString(), QStringLiteral("s20230000001"));

    // The hand-up travels as an IM message to the teacher.
    QCOMPARE(TIMMsgSendNewMsg("t90001", TIM_CONV_ONE_TO_ONE, imCommand(kHandUp).constData(), ignoreOutcome, nullptr), 0);
    // Asking for the vendor "tim" proves the hand-up came through IM and not through the room
    // engine, which has a link for the same room.
    QTRY_VERIFY(journalHas(QStringLiteral("raised a hand"), QStringLiteral("8001"), QStringLiteral("tim")));

    // The console's state shows the links; nothing secret went out.
    const ServiceFixture::Reply state = m_fixture->raw("GET", QStringLiteral("console/api/state"), QByteArray(),
                                                       {{"X-Console-Key", m_fixture->service().key()}});
    // Checked first, because an error page would not contain the signatures either and the search
    // below would pass for the wrong reason.
    QCOMPARE(state.status, 200);
    QVERIFY(!state.body.contains("signature that stays"));
    // Exactly two: the room engine's link and IM's.
    QCOMPARE(state.json().value(QStringLiteral("data")).toObject().value(QStringLiteral("links")).toArray().size(), 2);
}

void TestSimRelay::agoraClassBothWays()
{
    // Set up before the engines are made, so it holds their calls from the first one on and the
    // search for secrets at the end covers "initialize" and "login" too.
    QSignalSpy calls(&m_fixture->service().relay(), &localservice::RelayServer::callReceived);
    // Both handlers live on this function's stack while the engines call them from other threads.
    // That is why the engines are released with true, which waits for the release, before the
    // function returns.
    RtcLog rtc;
    RtmLog rtm;
    agora::rtc::IRtcEngine *engine = agora::rtc::createAgoraRtcEngine();
    auto *simulated = static_cast<agora::sim::SimulatedRtcEngine *>(engine);
    agora::rtc::RtcEngineContext context;
    context.eventHandler = &rtc;
    context.appId = "an application id that stays in the process";
    QCOMPARE(engine->initialize(context), 0);
    QCOMPARE(engine->registerMediaMetadataObserver(&rtc, agora::rtc::VideoMetadata), 0);
    QCOMPARE(engine->joinChannel("an RTC token", "live_8101", nullptr, 100002), 0);
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onJoinChannelSuccess live_8101 100002")));

    agora::rtm::IRtmService *service = agora::rtm::createRtmService();
    auto *simulatedService = static_cast<agora::sim::SimulatedRtmService *>(service);
    QCOMPARE(service->initialize("an application id that stays in the process", &rtm), 0);
    QCOMPARE(service->login("an RTM token", "100002"), 0);
    // Login and join finish on the callback thread, so each is waited for before the next step
    // builds on it.
    QTRY_VERIFY(rtm.log.has(QStringLiteral("onLoginSuccess")));
    agora::rtm::IChannel *channel = service->createChannel("rtm_8101", &rtm);
    QCOMPARE(channel->join(), 0);
    QTRY_VERIFY(rtm.log.has(QStringLiteral("onJoinSuccess")));
    // RTC joined "live_8101" and RTM "rtm_8101"; the service has to lead both names back to room
    // 8101.
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined"), QStringLiteral("8101"), QStringLiteral("agora-rtc")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined"), QStringLiteral("8101"), QStringLiteral("agora-rtm")), 10000);

    // The teacher: class phase over the channel, video, the stream's metadata,
    // a channel message, the invitation and the hang-up to the student alone.
    action("startClass", {}, "8101");
    // The Agora side knows the teacher by the number 90001, where the Tencent engines hear
    // "t90001".
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onUserJoined 90001")));
    QTRY_VERIFY(rtm.log.has(QStringLiteral("onMessageReceived 90001 {\"data\":{},\"type\":\"SWITCH_CHANNEL\"}")));
    action("publishVideo", {}, "8101");
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onRemoteVideoStateChanged 90001 2")));
    action("sei", {{QStringLiteral("message"), QStringLiteral(R"({"type":"SWITCH_CAMERA","switch":true})")}}, "8101");
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onMetadataReceived 90001 {\"type\":\"SWITCH_CAMERA\",\"switch\":true}")));
    action("channelMessage", {{QStringLiteral("text"), QStringLiteral("hello class")}}, "8101");
    QTRY_VERIFY(rtm.log.has(QStringLiteral("onMessageReceived 90001 hello class")));
    action("inviteLinkMic", {{QStringLiteral("tmId"), QStringLiteral("20230000002")}}, "8101");
    QTRY_VERIFY(rtm.log.has(QStringLiteral("onMessageReceivedFromPeer 90001 ")));
    // The same console action reaches this class as MICROPHONE_SINGLE_AGREE and the Tencent class
    // as MICROPHONE_SINGLE_INVATE; the hang-up differs too, MICROPHONE_END against
    // MICROPHONE_END_USER. The spellings are compared as they are sent.
    QCOMPARE(commandType(rtm.log.matching(QStringLiteral("onMessageReceivedFromPeer")).last()), QStringLiteral("MICROPHONE_SINGLE_AGREE"));
    // Names no student, so it depends on the invitation just before it having set who is on the
    // microphone.
    action("hangUp", {}, "8101"); // the student on the microphone
    QTRY_COMPARE(rtm.log.matching(QStringLiteral("onMessageReceivedFromPeer")).size(), 2);
    QCOMPARE(commandType(rtm.log.matching(QStringLiteral("onMessageReceivedFromPeer")).last()), QStringLiteral("MICROPHONE_END"));

    // The student: a hand-up to the teacher, then on the microphone as broadcaster.
    agora::rtm::IMessage *handUp = service->createMessage();
    handUp->setText(kHandUp.toUtf8().constData());
    QCOMPARE(service->sendMessageToPeer("90001", handUp, agora::rtm::SendMessageOptions()), 0);
    // The sender made the message with createMessage() and gives it back here, once the send call
    // has returned.
    handUp->release();
    QTRY_VERIFY(journalHas(QStringLiteral("raised a hand"), QStringLiteral("8101"), QStringLiteral("agora-rtm")));
    // The role change alone has to show as publishing; unlike the Tencent student, no preview or
    // audio is started.
    QCOMPARE(engine->setClientRole(agora::rtc::ClientRoleBroadcaster), 0);
    QTRY_VERIFY(journalHas(QStringLiteral("publishing"), QStringLiteral("8101"), QStringLiteral("agora-rtc")));

    // Has to come before the engines are released, since the thread ids are read from the engine
    // objects.
    QVERIFY(rtc.log.allOn(simulated->callbackThreadId()));
    QVERIFY(rtm.log.allOn(simulatedService->callbackThreadId()));

    // Tokens and application ids stayed in the process; the calls themselves went out.
    QStringList methods;
    // qAsConst keeps the loop from detaching, and so copying, the spy's list. In each entry,
    // argument 1 is the method's name and argument 2 its arguments as a JSON object.
    for (const QList<QVariant> &call : qAsConst(calls)) {
        methods.append(call.at(1).toString());
        const QByteArray args = QJsonDocument(call.at(2).toJsonObject()).toJson();
        // The word "token" catches both "an RTC token" and "an RTM token", and an argument named
        // with that word as well.
        QVERIFY2(!args.contains("stays in the process") && !args.contains("token"), args.constData());
    }
    // Without this the loop above would also pass on an empty spy. It shows that the calls that
    // carry the secrets did reach the relay, with the secrets left out.
    for (const char *method : {"initialize", "joinChannel", "login", "join", "sendMessageToPeer", "setClientRole"})
        QVERIFY2(methods.contains(QLatin1String(method)), method);

    // Released engines leave the relay; the Tencent class's links stay.
    channel->release();
    service->release(true);
    engine->release(true);
    // Polled, because the service learns of the closed links a moment after release() returned.
    QTRY_VERIFY(!hasLink(QStringLiteral("agora-rtc")) && !hasLink(QStringLiteral("agora-rtm")));
    QVERIFY(hasLink(QStringLiteral("trtc")));
    // The Tencent class's group heard only its own channel message.
    QCOMPARE(m_im.matching(QStringLiteral("TIMRecvNewMsg 2 t90001 hello class")).size(), 1);
}

void TestSimRelay::headTeacherLessonHandedOver()
{
    // The head-teacher lesson (room 8103): its class status follows the hand-over.
    const auto state = [this] { return m_fixture->service().classroom().state(QStringLiteral("8103")); };
    // The starting point for the check after the hand-over. The lambda asks the classroom anew on
    // each call, so later uses see the current state and not this one.
    QCOMPARE(state().pushStreamStatus, QStringLiteral("teacher"));

    RtcLog rtc;
    RtmLog rtm;
    agora::rtc::IRtcEngine *engine = agora::rtc::createAgoraRtcEngine();
    agora::rtc::RtcEngineContext context;
    context.eventHandler = &rtc;
    context.appId = "an application id that stays in the process";
    QCOMPARE(engine->initialize(context), 0);
    QCOMPARE(engine->registerMediaMetadataObserver(&rtc, agora::rtc::VideoMetadata), 0);
    QCOMPARE(engine->joinChannel("an RTC token", "live_8103", nullptr, 100002), 0);
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onJoinChannelSuccess live_8103 100002")));
    agora::rtm::IRtmService *service = agora::rtm::createRtmService();
    QCOMPARE(service->initialize("an application id that stays in the process", &rtm), 0);
    QCOMPARE(service->login("an RTM token", "100002"), 0);
    QTRY_VERIFY(rtm.log.has(QStringLiteral("onLoginSuccess")));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined"), QStringLiteral("8103"), QStringLiteral("agora-rtc")), 10000);

    // Only a head-teacher lesson is handed over.
    const QJsonObject refused = QJsonDocument::fromJson(m_fixture->consoleAction(
        {{QStringLiteral("action"), QStringLiteral("handOver")}, {QStringLiteral("liveRoomId"), QStringLiteral("8101")}})).object();
    // Sent with consoleAction() because action() would fail the test on any code but 0. Room 8101
    // is an ordinary class, so the hand-over must be refused there.
    QCOMPARE(refused.value(QStringLiteral("code")).toInt(), 40011);

    // The teacher's camera swap travels in the stream.
    action("switchCamera", {{QStringLiteral("switch"), true}}, "8103");
    // Here the service builds the message from the action's "switch" field, so the keys come
    // sorted, "switch" before "type", unlike the ready-made text sent with "sei".
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onMetadataReceived 90001 {\"switch\":true,\"type\":\"SWITCH_CAMERA\"}")));

    // The lecturer's main stream leaves; the class follows the counselor.
    action("handOver", {{QStringLiteral("counselor"), true}}, "8103");
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onUserOffline 90001")));
    QCOMPARE(state().pushStreamStatus, QStringLiteral("sub_class_manager"));
    // The student moves to the assistant's room, where the counselor is.
    QSignalSpy relayCalls(&m_fixture->service().relay(), &localservice::RelayServer::callReceived);
    QCOMPARE(engine->switchChannel("an RTC token", "live_8103_sec"), 0);
    // The relay has to know the student's new channel before the counselor's class ends; otherwise
    // the counselor's leaving below could be sent while the student still counts as being in the
    // old one. QTRY_VERIFY evaluates the search again on each try, so it sees calls that arrive
    // during the wait.
    QTRY_VERIFY(std::any_of(relayCalls.begin(), relayCalls.end(),
                            [](const QList<QVariant> &call) { return call.at(1).toString() == QLatin1String("switchChannel"); }));
    action("endCounselorClass", {}, "8103");
    // The counselor is user 90002, heard in "live_8103_sec"; the lecturer, 90001, already left at
    // the hand-over.
    QTRY_VERIFY(rtc.log.has(QStringLiteral("onUserOffline 90002")));
    QCOMPARE(state().phase, localservice::ClassState::Phase::Over);

    // The student's signalling login taken over elsewhere.
    action("kickOut", {{QStringLiteral("tmId"), QStringLiteral("20230000002")}}, "8103");
    QTRY_VERIFY(rtm.log.has(QStringLiteral("onConnectionStateChanged 5 8")));

    service->release(true);
    engine->release(true);
    QTRY_VERIFY(!hasLink(QStringLiteral("agora-rtc")) && !hasLink(QStringLiteral("agora-rtm")));
}

void TestSimRelay::unusableFarSideEventsAreDropped()
{
    // Straight from the relay: an unknown event and events without their user,
    // then a good one; only the good one reaches the engine.
    localservice::RelayServer &relay = m_fixture->service().relay();
    // The log still holds the events of the earlier tests. With 12 events before, mid(12) below
    // leaves just what this test caused.
    const int before = m_trtc.log.events().size();
    relay.deliver(QStringLiteral("trtc"), QStringLiteral("8001"), QStringLiteral("noSuchEvent"),
                  {{QStringLiteral("userId"), QStringLiteral("t90001")}});
    relay.deliver(QStringLiteral("trtc"), QStringLiteral("8001"), QStringLiteral("remoteUserEnterRoom"), {});
    relay.deliver(QStringLiteral("trtc"), QStringLiteral("8001"), QStringLiteral("remoteUserEnterRoom"),
                  {{QStringLiteral("userId"), QStringLiteral("a2")}});
    // The good event is delivered last on the same link, so once it is logged the bad ones have
    // had their turn. The exact comparison below then fails if either of them left a trace.
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onRemoteUserEnterRoom a2")));
    QCOMPARE(m_trtc.log.events().mid(before), QStringList{QStringLiteral("onRemoteUserEnterRoom a2")});

    // The same pattern for IM: first a group message that names no group, then a complete one
    // whose arrival shows that the first was dealt with.
    relay.deliver(QStringLiteral("tim"), QString(), QStringLiteral("groupMessage"),
                  {{QStringLiteral("from"), QStringLiteral("t90001")}, {QStringLiteral("text"), QStringLiteral("no group")}});
    relay.deliver(QStringLiteral("tim"), QString(), QStringLiteral("groupMessage"),
                  {{QStringLiteral("groupId"), QStringLiteral("group_8001")}, {QStringLiteral("from"), QStringLiteral("t90001")},
                   {QStringLiteral("text"), QStringLiteral("after")}});
    QTRY_VERIFY(m_im.has(QStringLiteral("TIMRecvNewMsg 2 t90001 after")));
    QVERIFY(m_im.matching(QStringLiteral("TIMRecvNewMsg")).filter(QStringLiteral("no group")).isEmpty());
}

// A signalling link of one student, spoken to the relay directly: what reaches it, in order.
class StudentLink
{
public:
    // Opens the socket, introduces itself and waits for the first answer. False means no
    // connection or no answer within ten seconds each.
    bool open(const QString &url, const QByteArray &key, const QString &vendor)
    {
        // The spy and the collecting lambda are attached before the socket opens, so an early
        // frame cannot slip past them. The lambda holds this, so the object must stay where it is
        // while the socket lives.
        QSignalSpy welcomed(&socket, &QWebSocket::textMessageReceived);
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) { frames << text; });
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(url));
        if (!connected.wait(10000))
            return false;
        send({{QStringLiteral("op"), QStringLiteral("hello")}, {QStringLiteral("key"), QString::fromLatin1(key)},
              {QStringLiteral("vendor"), vendor}, {QStringLiteral("instance"), QStringLiteral("test")}});
        // Any first text frame counts as the welcome. It lands in frames as well, where events()
        // passes over it because its "op" is not "far".
        return welcomed.wait(10000);
    }
    // Sends and returns without waiting. A test that needs the call to have arrived watches the
    // relay's callReceived signal.
    void call(const QString &method, const QJsonObject &args)
    {
        send({{QStringLiteral("op"), QStringLiteral("call")}, {QStringLiteral("method"), method}, {QStringLiteral("args"), args}});
    }
    // The far-side events received, as "event text".
    QStringList events() const
    {
        // A frame {"op":"far","event":"c2cMessage","args":{"text":"hi"}} becomes "c2cMessage hi".
        // An event without a text keeps its name and the trailing space.
        QStringList events;
        for (const QString &frame : frames) {
            const QJsonObject message = QJsonDocument::fromJson(frame.toUtf8()).object();
            if (message.value(QStringLiteral("op")).toString() == QLatin1String("far"))
                events << message.value(QStringLiteral("event")).toString() + QLatin1Char(' ')
                              + message.value(QStringLiteral("args")).toObject().value(QStringLiteral("text")).toString();
        }
        return events;
    }

    QWebSocket socket;
    QStringList frames;

private:
    void send(const QJsonObject &message)
    {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
};

// IM and RTM differ in the names on the wire: the login call and its user field, the join call,
// and the events for one student and for all. Each row supplies those names, so one test body
// serves both vendors. The values must follow the order and types of the columns.
void TestSimRelay::oneToOneReachesOnlyTheAddressedStudent_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("userKey");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("join");
    QTest::addColumn<QJsonObject>("joinArgs");
    QTest::addColumn<QString>("oneToOne");
    QTest::addColumn<QString>("toAll");
    QTest::newRow("IM") << QStringLiteral("8001") << QStringLiteral("tim") << QStringLiteral("TIMLogin")
                        << QStringLiteral("userID") << QStringList{QStringLiteral("s20230000001"), QStringLiteral("s20230000002")}
                        << QStringLiteral("TIMGroupJoin") << QJsonObject{{QStringLiteral("groupId"), QStringLiteral("group_8001")}}
                        << QStringLiteral("c2cMessage") << QStringLiteral("groupMessage");
    QTest::newRow("RTM") << QStringLiteral("8101") << QStringLiteral("agora-rtm") << QStringLiteral("login")
                         << QStringLiteral("userId") << QStringList{QStringLiteral("100001"), QStringLiteral("100002")}
                         << QStringLiteral("join") << QJsonObject{{QStringLiteral("channelId"), QStringLiteral("rtm_8101")}}
                         << QStringLiteral("peerMessage") << QStringLiteral("channelMessage");
}

void TestSimRelay::oneToOneReachesOnlyTheAddressedStudent()
{
    QFETCH(QString, room);
    QFETCH(QString, vendor);
    QFETCH(QString, login);
    QFETCH(QString, userKey);
    QFETCH(QStringList, users);
    QFETCH(QString, join);
    QFETCH(QJsonObject, joinArgs);
    QFETCH(QString, oneToOne);
    QFETCH(QString, toAll);

    // Two students of the demo data in one class, each with a signalling link.
    StudentLink first;
    StudentLink second;
    // Set up before the links open, so that it counts their calls from the first.
    QSignalSpy calls(&m_fixture->service().relay(), &localservice::RelayServer::callReceived);
    for (StudentLink *link : {&first, &second}) {
        QVERIFY(link->open(m_fixture->service().relayUrl(), m_fixture->service().key(), vendor));
        link->call(login, {{userKey, users.at(link == &first ? 0 : 1)}});
        link->call(join, joinArgs);
    }
    // Two links with a login and a join each make four calls. Without this wait the teacher could
    // act before the relay knows who is behind which link.
    QTRY_COMPARE(calls.size(), 4);

    // The invitation and the hang-up go to the second student alone; the class
    // message after them reaches both, so the first one has had its chance.
    action("inviteLinkMic", {{QStringLiteral("tmId"), QStringLiteral("20230000002")}}, room.toLatin1().constData());
    action("hangUp", {}, room.toLatin1().constData());
    action("channelMessage", {{QStringLiteral("text"), QStringLiteral("after the link")}}, room.toLatin1().constData());
    // For the IM row this is "groupMessage after the link", for the RTM row "channelMessage after
    // the link", in the form that StudentLink::events() gives.
    const QString classMessage = toAll + QStringLiteral(" after the link");
    QTRY_VERIFY(first.events().contains(classMessage) && second.events().contains(classMessage));

    // One invitation and one hang-up, picked out by the event's name, c2cMessage or peerMessage.
    QCOMPARE(second.events().filter(oneToOne).size(), 2);
    // Compares just the common start of the command, since it goes on with INVATE or AGREE
    // depending on the vendor.
    QVERIFY(second.events().filter(oneToOne).first().contains(QLatin1String("MICROPHONE_SINGLE_")));
    // Meaningful because the class message, sent after both, has already arrived on this link: a
    // stray invitation would be here by now.
    QCOMPARE(first.events().filter(oneToOne), QStringList());

    // A student nobody has heard of gets nothing and the teacher an error.
    QJsonObject unknown{{QStringLiteral("action"), QStringLiteral("inviteLinkMic")}, {QStringLiteral("liveRoomId"), room},
                        {QStringLiteral("tmId"), QStringLiteral("1")}};
    QCOMPARE(QJsonDocument::fromJson(m_fixture->consoleAction(unknown)).object().value(QStringLiteral("code")).toInt(), 40011);
}

void TestSimRelay::wrongKeyIsRefused()
{
    QSignalSpy refused(&m_fixture->service().relay(), &localservice::RelayServer::linkRefused);
    // The settings count for links opened from here on; the Tencent links keep running with the
    // key they were opened with. The wrong key stays configured after this test, so a later test
    // that makes a new engine must call configure() with the right one first.
    simcore::RelayLink::configure(m_fixture->service().relayUrl(), QStringLiteral("not the key"));
    // Making the service is enough to open its link: there is no initialize() or login() here, and
    // the refusal still comes.
    agora::rtm::IRtmService *service = agora::rtm::createRtmService();
    QVERIFY(refused.wait(10000));
    QVERIFY(!hasLink(QStringLiteral("agora-rtm")));
    QVERIFY(hasLink(QStringLiteral("trtc"))); // the links with the key stay
    service->release(true);
}

// At a class's start the student's engines take the audience role and end a
// link that never was: the teacher hears nothing of it. A refused invitation
// shows as refused.
void TestSimRelay::aClassStartIsNoNewsAndARefusalIs()
{
    QVERIFY(m_cloud);
    // Counts over the whole run and over all rooms, so the checks below compare with a number
    // taken earlier and not with a fixed one.
    const auto count = [this](const char *what) {
        return m_fixture->service().classroom().journalOf(QLatin1String(what)).size();
    };
    // A call the journal shows after the ones before it on the same link.
    const auto settle = [&] {
        // Starts the preview and waits for a new "publishing" entry: with 2 before, it returns
        // true at the third and false after ten seconds. That works only if the student is not
        // publishing already, so a stop has to come first.
        const int published = count("publishing");
        m_cloud->startLocalPreview(0);
        return QTest::qWaitFor([&] { return count("publishing") > published; }, 10000);
    };
    // An earlier test left the student publishing. Stopping here makes the start inside settle() a
    // new publication that the journal records.
    m_cloud->stopLocalPreview();
    m_cloud->stopLocalAudio();
    QVERIFY(settle());
    // Publishing now: one stop is news, the ones after it are not.
    const int stopped = count("stopped publishing");
    // settle() has left the video on and the audio off. The first stop ends the publishing; the
    // other two find nothing to end and must add no entry.
    m_cloud->stopLocalPreview();
    m_cloud->stopLocalAudio();
    m_cloud->stopLocalPreview();
    // Needed before counting: its new entry travels on the same link after the three stops, so
    // once it shows, they have been read as well.
    QVERIFY(settle());
    QCOMPARE(count("stopped publishing"), stopped + 1);
    // settle() turned the preview on again, so the student is taken off the air before the
    // signalling part.
    m_cloud->stopLocalPreview();
    m_cloud->stopLocalAudio();

    // A hang-up of no link (the link-mic is not on) is no news either. The
    // counts are the journal's since the start of the run: what this test adds
    // is counted from what was there, and the hand raised after the hang-up on
    // the same link says both were read before the invitation below.
    const int handsBefore = count("raised a hand");
    const int hangUpsBefore = count("hung up");
    const QString hangUp = QStringLiteral(R"({"type": "MICROPHONE_HANGUP","data":{"userprofile":{"tm_id":"20230000001"}}})");
    // The order of the two messages is the point: the hang-up first, then the hand-up as a marker.
    // When the count of raised hands has gone up by one, the hang-up has been read too, and the
    // check that it added nothing is sound.
    QCOMPARE(TIMMsgSendNewMsg("t90001", TIM_CONV_ONE_TO_ONE, imCommand(hangUp).constData(), ignoreOutcome, nullptr), 0);
    QCOMPARE(TIMMsgSendNewMsg("t90001", TIM_CONV_ONE_TO_ONE, imCommand(kHandUp).constData(), ignoreOutcome, nullptr), 0);
    QTRY_COMPARE(count("raised a hand"), handsBefore + 1);
    QCOMPARE(count("hung up"), hangUpsBefore);

    // Gives the student something to refuse; the refusal is then checked in the journal and in the
    // class's state.
    action("inviteLinkMic", {{QStringLiteral("tmId"), QStringLiteral("20230000001")}});
    const QString refuse = QStringLiteral(R"({"type": "MICROPHONE_APP_REJECT","data":{"userprofile":{"tm_id":"20230000001"}}})");
    QCOMPARE(TIMMsgSendNewMsg("t90001", TIM_CONV_ONE_TO_ONE, imCommand(refuse).constData(), ignoreOutcome, nullptr), 0);
    QTRY_VERIFY(journalHas(QStringLiteral("refused the link-mic"), QStringLiteral("8001"), QStringLiteral("tim")));
    QCOMPARE(m_fixture->service().classroom().state(QStringLiteral("8001")).linkMic, QStringLiteral("refused"));
}

// The service killed under the engines and started again on its ports: the
// room engine reports the lost connection and no network, then, once its link
// is back, the recovery; each engine went back into its room on its own, and
// the class under way (its teacher's video) reaches it again.
void TestSimRelay::theEnginesRejoinAServiceStartedAgain()
{
    // Uses the room engine and the IM login of the earlier tests, which must still have their
    // links when the service goes.
    QVERIFY(m_cloud);
    action("startClass");
    action("publishVideo");
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onUserVideoAvailable t90001 1")));
    // The earlier Tencent test logged the same line, so has() could not tell a new event from an
    // old one. After the restart the count must be higher than this.
    const int shown = m_trtc.log.matching(QStringLiteral("onUserVideoAvailable t90001 1")).size();

    m_fixture->kill();
    QTRY_VERIFY_WITH_TIMEOUT(m_trtc.log.has(QStringLiteral("onConnectionLost")), 10000);
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onNetworkQuality -1")));

    QString error;
    // The engines are not configured anew, so the service has to answer at the address they
    // already know.
    QVERIFY2(m_fixture->startAgain(&error), qPrintable(error));
    // Gets longer than the other waits, since the engine has to notice the new service and open
    // its link again by itself.
    QTRY_VERIFY_WITH_TIMEOUT(m_trtc.log.has(QStringLiteral("onConnectionRecovery")), 15000);
    QTRY_VERIFY(m_trtc.log.has(QStringLiteral("onNetworkQuality 1")));
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined"), QStringLiteral("8001"), QStringLiteral("trtc")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(QStringLiteral("joined"), QStringLiteral("8001"), QStringLiteral("tim")), 10000);
    // The class was under way with the teacher's video: it shows again, unasked.
    QTRY_VERIFY(m_trtc.log.matching(QStringLiteral("onUserVideoAvailable t90001 1")).size() > shown);
    // No console action asked for the video after the restart, so the event counted above came
    // from the class's kept state.
    QVERIFY(m_fixture->service().classroom().journalOf(QStringLiteral("publishVideo")).isEmpty());
    // The engine has to say again who it is as well as which room it is in: the new link carries
    // the user of the first enterRoom(), though the test did not call it again.
    for (const QJsonValue &value : m_fixture->service().relay().links()) {
        const QJsonObject link = value.toObject();
        if (link.value(QStringLiteral("vendor")).toString() == QLatin1String("trtc"))
            QCOMPARE(link.value(QStringLiteral("user")).toString(), QStringLiteral("s20230000001"));
    }
}

// Runs without a GUI but with a QCoreApplication, whose event loop the sockets, the spies and the
// QTRY waits need. The .moc file is included below because a class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestSimRelay)
#include "tst_simrelay.moc"

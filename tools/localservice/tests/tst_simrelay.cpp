// The simulated clouds' relay with the client's simulated engines in this
// process: the teacher's console actions reach the engine's callbacks on the
// engine's own thread, and what the student's engines do reaches the console.
// The TRTC engine is wired; links of the other vendors are driven through the
// same transport directly until their engines join it.

#include "relaylink.h"
#include "relayserver.h"
#include "servicefixture.h"
#include "trtcsimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

using namespace trtc;
using namespace trtc::sim;

namespace {

// Every callback the engine delivers, with the thread it came on.
class CallbackLog : public ITRTCCloudCallback
{
public:
    void onEnterRoom(int result) override { add(QStringLiteral("onEnterRoom %1").arg(result)); }
    void onRemoteUserEnterRoom(const char *userId) override { add(QStringLiteral("onRemoteUserEnterRoom ") + QString::fromUtf8(userId)); }
    void onRemoteUserLeaveRoom(const char *userId, int) override { add(QStringLiteral("onRemoteUserLeaveRoom ") + QString::fromUtf8(userId)); }
    void onUserVideoAvailable(const char *userId, bool available) override
    {
        add(QStringLiteral("onUserVideoAvailable %1 %2").arg(QString::fromUtf8(userId)).arg(available));
    }
    void onRecvSEIMsg(const char *userId, const uint8_t *message, uint32_t size) override
    {
        add(QStringLiteral("onRecvSEIMsg %1 %2").arg(QString::fromUtf8(userId),
                                                    QString::fromUtf8(reinterpret_cast<const char *>(message), int(size))));
    }

    QStringList events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    bool has(const QString &prefix) const
    {
        for (const QString &event : events()) {
            if (event.startsWith(prefix))
                return true;
        }
        return false;
    }
    QList<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    void add(const QString &event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.append(event);
        m_threads.append(std::this_thread::get_id());
    }
    mutable std::mutex m_mutex;
    QStringList m_events;
    QList<std::thread::id> m_threads;
};

// What a link of a vendor not yet wired receives.
struct FarSideLog {
    std::mutex mutex;
    QList<QPair<QString, QVariantMap>> events;
    QVariantMap last(const QString &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (int i = events.size() - 1; i >= 0; --i) {
            if (events.at(i).first == event)
                return events.at(i).second;
        }
        return QVariantMap();
    }
};

bool journalHas(localservice::Classroom &classroom, const QString &what, const QString &liveRoomId = QString())
{
    for (const QJsonValue &entry : classroom.journalOf(what)) {
        if (liveRoomId.isEmpty() || entry.toObject().value(QStringLiteral("liveRoomId")).toString() == liveRoomId)
            return true;
    }
    return false;
}

} // namespace

class TestSimRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void withoutRelayTheEngineStaysLocal();
    void teacherActionsReachTheEngineOnItsThread();
    void studentPublishReachesTheConsole();
    void signallingLinksGetMessagesAndInvitations();
    void wrongKeyIsRefused();

private:
    void action(const char *name, const QJsonObject &extra = QJsonObject(), const char *room = "8001");

    std::unique_ptr<ServiceFixture> m_fixture;
    CallbackLog m_log;
    SimulatedCloud *m_cloud = nullptr;
};

void TestSimRelay::initTestCase()
{
    m_fixture = std::make_unique<ServiceFixture>();
    QString error;
    QVERIFY2(m_fixture->start(&error), qPrintable(error));
}

void TestSimRelay::cleanupTestCase()
{
    destroySharedCloud();
    simcore::RelayLink::configure(QString(), QString());
    m_fixture.reset();
}

void TestSimRelay::action(const char *name, const QJsonObject &extra, const char *room)
{
    QJsonObject body = extra;
    body.insert(QStringLiteral("action"), QLatin1String(name));
    body.insert(QStringLiteral("liveRoomId"), QLatin1String(room));
    const QJsonObject reply = QJsonDocument::fromJson(m_fixture->consoleAction(body)).object();
    QVERIFY2(reply.value(QStringLiteral("code")).toInt() == 0, QJsonDocument(reply).toJson().constData());
}

void TestSimRelay::withoutRelayTheEngineStaysLocal()
{
    simcore::RelayLink::configure(QString(), QString());
    QVERIFY(!simcore::RelayLink::open(QStringLiteral("trtc"), QStringLiteral("main"), {}));
    ITRTCCloud *local = sharedCloud();
    local->enterRoom(TRTCParams(), 0);
    destroySharedCloud();
    QVERIFY(m_fixture->service().relay().links().isEmpty());
}

void TestSimRelay::teacherActionsReachTheEngineOnItsThread()
{
    simcore::RelayLink::configure(m_fixture->service().relayUrl(), QString::fromLatin1(m_fixture->service().key()));
    m_cloud = static_cast<SimulatedCloud *>(sharedCloud());
    m_cloud->addCallback(&m_log);
    TRTCParams params;
    params.sdkAppId = 1400000001;
    params.roomId = 8001;
    params.userId = "s20230000001";
    params.userSig = "a user signature that stays in the process";
    m_cloud->enterRoom(params, 1);
    QTRY_VERIFY_WITH_TIMEOUT(journalHas(m_fixture->service().classroom(), QStringLiteral("joined")), 10000);
    const QJsonObject link = m_fixture->service().relay().links().first().toObject();
    QCOMPARE(link.value(QStringLiteral("vendor")).toString(), QStringLiteral("trtc"));
    QCOMPARE(link.value(QStringLiteral("room")).toString(), QStringLiteral("8001"));
    QCOMPARE(link.value(QStringLiteral("user")).toString(), QStringLiteral("s20230000001"));

    action("startClass");
    QTRY_VERIFY(m_log.has(QStringLiteral("onRemoteUserEnterRoom t90001")));
    QTRY_VERIFY(m_log.has(QStringLiteral("onRecvSEIMsg t90001 {\"data\":{},\"type\":\"SWITCH_CHANNEL\"}")));
    action("publishVideo");
    QTRY_VERIFY(m_log.has(QStringLiteral("onUserVideoAvailable t90001 1")));
    action("sei", {{QStringLiteral("message"), QStringLiteral(R"({"type":"SWITCH_CAMERA"})")}});
    QTRY_VERIFY(m_log.has(QStringLiteral("onRecvSEIMsg t90001 {\"type\":\"SWITCH_CAMERA\"}")));

    // Every callback on the cloud's own callback thread.
    for (const std::thread::id &thread : m_log.threads())
        QVERIFY(thread == m_cloud->callbackThreadId());
}

void TestSimRelay::studentPublishReachesTheConsole()
{
    QVERIFY(m_cloud);
    m_cloud->startLocalPreview(0);
    m_cloud->startLocalAudio(2);
    QTRY_VERIFY(journalHas(m_fixture->service().classroom(), QStringLiteral("publishing")));
    const QJsonObject published = m_fixture->service().classroom().journalOf(QStringLiteral("publishing")).first().toObject();
    QCOMPARE(published.value(QStringLiteral("who")).toString(), QStringLiteral("s20230000001"));
    QCOMPARE(published.value(QStringLiteral("liveRoomId")).toString(), QStringLiteral("8001"));

    // The console's state shows the link; nothing secret went out.
    const ServiceFixture::Reply state = m_fixture->raw("GET", QStringLiteral("console/api/state"), QByteArray(),
                                                       {{"X-Console-Key", m_fixture->service().key()}});
    QCOMPARE(state.status, 200);
    QVERIFY(!state.body.contains("signature that stays"));
    QCOMPARE(state.json().value(QStringLiteral("data")).toObject().value(QStringLiteral("links")).toArray().size(), 1);
}

void TestSimRelay::signallingLinksGetMessagesAndInvitations()
{
    // An Agora class: its RTM link joins the class channel and raises a hand.
    FarSideLog received;
    auto rtm = simcore::RelayLink::open(QStringLiteral("agora-rtm"), QStringLiteral("rtm1"),
                                        [&received](const QString &event, const QVariantMap &args) {
                                            std::lock_guard<std::mutex> lock(received.mutex);
                                            received.events.append({event, args});
                                        });
    QVERIFY(rtm);
    rtm->send(QStringLiteral("login"), {{QStringLiteral("uid"), QStringLiteral("120002")}, {QStringLiteral("token"), QStringLiteral("secret")}});
    rtm->send(QStringLiteral("joinChannel"), {{QStringLiteral("channelId"), QStringLiteral("rtm_8101")}});
    QTRY_VERIFY_WITH_TIMEOUT(rtm->isWelcomed(), 10000);
    QTRY_VERIFY(journalHas(m_fixture->service().classroom(), QStringLiteral("joined"), QStringLiteral("8101")));

    action("channelMessage", {{QStringLiteral("text"), QStringLiteral("hello class")}}, "8101");
    QTRY_VERIFY(!received.last(QStringLiteral("channelMessage")).isEmpty());
    QCOMPARE(received.last(QStringLiteral("channelMessage")).value(QStringLiteral("text")).toString(), QStringLiteral("hello class"));
    QCOMPARE(received.last(QStringLiteral("channelMessage")).value(QStringLiteral("channel")).toString(), QStringLiteral("rtm_8101"));

    action("inviteLinkMic", {}, "8101");
    QTRY_VERIFY(!received.last(QStringLiteral("peerMessage")).isEmpty());
    const QJsonObject invitation = QJsonDocument::fromJson(
        received.last(QStringLiteral("peerMessage")).value(QStringLiteral("text")).toString().toUtf8()).object();
    QCOMPARE(invitation.value(QStringLiteral("type")).toString(), QStringLiteral("MICROPHONE_SINGLE_AGREE"));

    rtm->send(QStringLiteral("sendMessageToPeer"),
              {{QStringLiteral("peerId"), QStringLiteral("90001")},
               {QStringLiteral("message"), QStringLiteral(R"({"type": "MICROPHONE_HANDUP","data":{"userprofile":{"tm_id":"20230000002"}}})")}});
    QTRY_VERIFY(journalHas(m_fixture->service().classroom(), QStringLiteral("raised a hand"), QStringLiteral("8101")));
    // The TRTC class in another room got none of it.
    QVERIFY(!m_log.has(QStringLiteral("onRecvSEIMsg t90001 hello")));
}

void TestSimRelay::wrongKeyIsRefused()
{
    QSignalSpy refused(&m_fixture->service().relay(), &localservice::RelayServer::linkRefused);
    simcore::RelayLink::configure(m_fixture->service().relayUrl(), QStringLiteral("not the key"));
    auto link = simcore::RelayLink::open(QStringLiteral("tim"), QStringLiteral("im1"), {});
    QVERIFY(link);
    QVERIFY(refused.wait(10000));
    QVERIFY(!link->isWelcomed());
    QVERIFY(!m_fixture->service().relay().links().isEmpty()); // the TRTC link is still there
    for (const QJsonValue &value : m_fixture->service().relay().links())
        QVERIFY(value.toObject().value(QStringLiteral("vendor")).toString() != QLatin1String("tim"));
}

QTEST_GUILESS_MAIN(TestSimRelay)
#include "tst_simrelay.moc"

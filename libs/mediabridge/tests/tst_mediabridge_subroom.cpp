// Role switch and the sub room of the TRTC engine against the simulated room
// client: roles 20 and 21, the order of the main-room and sub-room calls when
// entering and leaving, creation and destruction of the sub-room cloud, its events
// at the caller's receiver, and log entries without secrets.

#include "mbenginecase.h"

#include <QSignalSpy>
#include <QtTest>

using mediabridge::TxSdkWrapper;
using trtc::sim::TrtcSimulator;

namespace {

// The journal line of a sub-room entry whose request names nothing but the room: role 20 and scene
// 1 are the defaults, and %1 takes the roomId.
const QString kSubRoomEntry = QStringLiteral(
    "sub.enterRoom(businessInfo=,privateMapKey=,role=20,roomId=%1,scene=1,sdkAppId=0,streamId=,userId=,userSig=)");

// The formatted sub-room entries (they carry no function name).
QStringList subRoomEntries(const EngineCase &engineCase)
{
    // Keeps the order of the log, which lets subRoomEntriesNeverShowSecrets() match the entries
    // one by one.
    QStringList texts;
    for (const auto &r : engineCase.log()) {
        if (r.text.startsWith(QLatin1String(" m_pSubCloud: ")))
            texts << r.text;
    }
    return texts;
}

} // namespace

// Drives the engine with JSON requests and compares journal(), the simulator's record of calls,
// with the expected list. Each line names the cloud, main or sub, and the lists are compared
// whole, so an extra, missing or reordered call fails. Return values are checked separately
// because a failing request can still have made some of its calls.
class TestSubRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_case.init(); }
    void cleanup() { m_case.cleanup(); }

    // An empty request means role 21. A role of the wrong type answers -1 but still switches to
    // that default, so -1 does not mean that nothing happened. With channelType 2 and no sub room
    // the answer is 0 and no call is made; the main room's role stays as it was.
    void switchRole_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("{} only receives: 21") << QByteArray("{}") << 0 << QStringList{"main.switchRole(role=21)"};
        QTest::newRow("student joins the link: 20")
            << QByteArray(R"({"role":20,"channelType":1})") << 0 << QStringList{"main.switchRole(role=20)"};
        QTest::newRow("link ends: 21")
            << QByteArray(R"({"role":21,"channelType":1})") << 0 << QStringList{"main.switchRole(role=21)"};
        QTest::newRow("a text role: -1, switched to 21 anyway")
            << QByteArray(R"({"role":"20"})") << -1 << QStringList{"main.switchRole(role=21)"};
        QTest::newRow("absent sub room") << QByteArray(R"({"role":20,"channelType":2})") << 0 << QStringList{};
    }
    void switchRole()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QCOMPARE(m_case.engine->SwitchRole(request.constData()), result);
        QCOMPARE(journal(), calls);
        const auto entries = m_case.log("TxSdkWrapper::SwitchRole");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().text, QStringLiteral(" ret: %1 params: %2").arg(result).arg(QString(request)));
    }

    // The callback is added right after the cloud is made. A second request answers 0 as well, but
    // makes no call and adds no second cloud.
    void createSubChannel()
    {
        QVERIFY(!m_case.engine->HasSubChannel());
        QCOMPARE(m_case.engine->CreateSubChannel("{}"), 0);
        QVERIFY(m_case.engine->HasSubChannel());
        QCOMPARE(journal(), (QStringList{"main.createSubCloud()", "sub.addCallback(set=true)"}));
        QCOMPARE(TrtcSimulator::instance()->subClouds().size(), 1);

        // A second creation changes nothing.
        TrtcSimulator::instance()->clearCalls();
        QCOMPARE(m_case.engine->CreateSubChannel("{}"), 0);
        QCOMPARE(journal(), QStringList{});
        QCOMPARE(TrtcSimulator::instance()->subClouds().size(), 1);
    }

    // The answer is -1 when the request could not be read and no cloud came of it. A cloud that
    // exists afterwards gives 0 even for broken JSON, and a readable request gives 0 even when the
    // main cloud makes none, so a caller has to ask HasSubChannel().
    void createSubChannelOutcome_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("creationFails");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("exists");
        QTest::newRow("the main cloud makes none: 0, learn it from HasSubChannel")
            << QByteArray("{}") << true << 0 << false;
        QTest::newRow("failed read, none made: -1") << QByteArray(R"({"subChannelCallback":"x"})") << true << -1 << false;
        QTest::newRow("failed read, made anyway: 0") << QByteArray(R"({"subChannelCallback":"x"})") << false << 0 << true;
        QTest::newRow("not JSON, made anyway: 0") << QByteArray("{") << false << 0 << true;
    }
    void createSubChannelOutcome()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, creationFails);
        QFETCH(int, result);
        QFETCH(bool, exists);
        TrtcSimulator::instance()->setSubCloudCreationFails(creationFails);
        QCOMPARE(m_case.engine->CreateSubChannel(request.constData()), result);
        QCOMPARE(m_case.engine->HasSubChannel(), exists);
    }

    // Each row says whether a sub room is created first, then the operation, its answer, the exact
    // calls in order and whether the cloud exists afterwards. Many failing rows still list calls:
    // a request is read step by step, and calls made before the bad key are not undone.
    void enterAndLeave_data()
    {
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("existsAfter");

        QTest::newRow("enter before any creation")
            << false << "EnterSubChannel" << QByteArray(R"({"roomId":5})") << -1 << QStringList{} << false;
        QTest::newRow("enter: main-room settings first, then the sub room with role 20, scene 1")
            << true << "EnterSubChannel" << QByteArray(R"({"roomId":5,"main_streams":{"main_role":21,"muteLocalVideo":true}})")
            << 0 << QStringList{"main.switchRole(role=21)", "main.muteLocalVideo(mute=true)", kSubRoomEntry.arg(5)} << true;
        // The order is fixed by the engine, not by the request: main_role stands last in the JSON
        // and is still applied first, then video, then audio. The sub room's own mutes follow
        // after entering, again video before audio.
        QTest::newRow("enter: every main-room setting, then the sub room's own mutes")
            << true << "EnterSubChannel"
            << QByteArray(R"({"roomId":6,"muteLocalAudio":true,"muteLocalVideo":false,)"
                          R"("main_streams":{"muteLocalAudio":false,"muteLocalVideo":true,"main_role":20}})")
            << 0
            << QStringList{"main.switchRole(role=20)", "main.muteLocalVideo(mute=true)", "main.muteLocalAudio(mute=false)",
                           kSubRoomEntry.arg(6), "sub.muteLocalVideo(mute=false)", "sub.muteLocalAudio(mute=true)"}
            << true;
        QTest::newRow("enter: every room key")
            << true << "EnterSubChannel"
            << QByteArray(R"({"roomId":7,"sdkAppId":1400,"appScene":0,"userId":"s1","userSig":"SIG","streamId":"st",)"
                          R"("privateMapKey":"PMK","businessInfo":"bi","role":21})")
            << 0
            << QStringList{"sub.enterRoom(businessInfo=bi,privateMapKey=PMK,role=21,roomId=7,scene=0,sdkAppId=1400,"
                           "streamId=st,userId=s1,userSig=SIG)"}
            << true;
        QTest::newRow("enter: main_streams not an object holds no keys")
            << true << "EnterSubChannel" << QByteArray(R"({"roomId":5,"main_streams":3})") << 0
            << QStringList{kSubRoomEntry.arg(5)} << true;
        // roomId is read before any call is made, so a bad one leaves both rooms untouched.
        QTest::newRow("enter: a text roomId stops before entering")
            << true << "EnterSubChannel" << QByteArray(R"({"roomId":"5"})") << -1 << QStringList{} << true;
        // The number 1 is no boolean, so reading muteLocalVideo fails. The role is already
        // switched by then, and the sub room is not entered.
        QTest::newRow("enter: a failing main-room key keeps the calls made before it")
            << true << "EnterSubChannel" << QByteArray(R"({"roomId":5,"main_streams":{"main_role":21,"muteLocalVideo":1}})")
            << -1 << QStringList{"main.switchRole(role=21)"} << true;
        // The sub room's own mutes are read after entering, so the answer is -1 while the room has
        // in fact been entered.
        QTest::newRow("enter: a failing sub-room mute comes after entering")
            << true << "EnterSubChannel" << QByteArray(R"({"roomId":5,"muteLocalVideo":"yes"})") << -1
            << QStringList{kSubRoomEntry.arg(5)} << true;

        QTest::newRow("leave before any creation")
            << false << "ExitSubChannel" << QByteArray("{}") << -1 << QStringList{} << false;
        QTest::newRow("leave: silenced, left, kept")
            << true << "ExitSubChannel" << QByteArray("{}") << 0
            << QStringList{"sub.muteLocalAudio(mute=true)", "sub.muteLocalVideo(mute=true)", "sub.exitRoom()"} << true;
        // The callback is removed before the cloud is destroyed, and the main room's role follows
        // at the very end. The next row, which keeps the cloud, applies the main-room settings
        // before exitRoom.
        QTest::newRow("leave and destroy, then the main room's role")
            << true << "ExitSubChannel" << QByteArray(R"({"destroySubChannel":1,"role":21})") << 0
            << QStringList{"sub.muteLocalAudio(mute=true)", "sub.muteLocalVideo(mute=true)", "sub.exitRoom()",
                           "sub.removeCallback(set=true)", "main.destroySubCloud(cloud=sub)", "main.switchRole(role=21)"}
            << false;
        QTest::newRow("leave: main-room settings in order")
            << true << "ExitSubChannel" << QByteArray(R"({"muteLocalAudio":false,"muteLocalVideo":false,"role":20})") << 0
            << QStringList{"sub.muteLocalAudio(mute=true)", "sub.muteLocalVideo(mute=true)", "main.switchRole(role=20)",
                           "main.muteLocalVideo(mute=false)", "main.muteLocalAudio(mute=false)", "sub.exitRoom()"}
            << true;
        // The bad key fails the request before the two mutes, but exitRoom is still called: a
        // failed request must not leave the user in the sub room. The cloud is kept.
        QTest::newRow("leave: a text destroySubChannel, the sub room still left")
            << true << "ExitSubChannel" << QByteArray(R"({"destroySubChannel":"1"})") << -1
            << QStringList{"sub.exitRoom()"} << true;
        // Here the mutes come before the failure. The valid muteLocalAudio for the main room is
        // not applied, because the role is read ahead of it.
        QTest::newRow("leave: a failing role after the mutes")
            << true << "ExitSubChannel" << QByteArray(R"({"role":"21","muteLocalAudio":true})") << -1
            << QStringList{"sub.muteLocalAudio(mute=true)", "sub.muteLocalVideo(mute=true)", "sub.exitRoom()"} << true;
    }
    void enterAndLeave()
    {
        QFETCH(bool, created);
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QFETCH(bool, existsAfter);
        if (created)
            QCOMPARE(m_case.engine->CreateSubChannel("{}"), 0);
        // Drops the calls of the creation, so that the journal holds the operation alone.
        TrtcSimulator::instance()->clearCalls();

        const int answer = operation == QLatin1String("EnterSubChannel")
            ? m_case.engine->EnterSubChannel(request.constData())
            : m_case.engine->ExitSubChannel(request.constData());
        QCOMPARE(answer, result);
        QCOMPARE(journal(), calls);
        QCOMPARE(m_case.engine->HasSubChannel(), existsAfter);
        QCOMPARE(TrtcSimulator::instance()->subClouds().size(), existsAfter ? 1 : 0);
    }

    // channelType 2 sends each of these requests to the sub-room cloud; no line of the journal may
    // begin with main. The remote sub stream becomes startRemoteView with streamType 2.
    void channelTypeTwoReachesTheSubRoom()
    {
        QCOMPARE(m_case.engine->CreateSubChannel("{}"), 0);
        TrtcSimulator::instance()->clearCalls();
        QCOMPARE(m_case.engine->StartLocalPreview(R"({"channelType":2,"renderWnd":5})"), 0);
        QCOMPARE(m_case.engine->SwitchRole(R"({"role":20,"channelType":2})"), 0);
        QCOMPARE(m_case.engine->StartRemoteSubStreamView(R"({"userId":"t1","channelType":2})"), 0);
        QCOMPARE(m_case.engine->GetAudioPlayoutVolume(R"({"channelType":2})"), 100);
        QCOMPARE(journal(), (QStringList{"sub.startLocalPreview(view=5)", "sub.switchRole(role=20)",
                                         "sub.startRemoteView(streamType=2,userId=t1,view=0)",
                                         "sub.getAudioPlayoutVolume()"}));
    }

    void subRoomEventsReachTheGivenReceiver()
    {
        RecordingAvCallback mainReceiver, subReceiver;
        m_case.engine->SetAvCallback(&mainReceiver);
        const QByteArray request =
            "{\"subChannelCallback\":" + QByteArray::number(qlonglong(reinterpret_cast<intptr_t>(&subReceiver))) + "}";
        QCOMPARE(m_case.engine->CreateSubChannel(request.constData()), 0);
        // Set up before entering, because onEnterRoom comes from the callback thread and could
        // otherwise be missed.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);

        QCOMPARE(m_case.engine->EnterSubChannel(R"({"roomId":5})"), 0);
        QVERIFY(waitDelivered(delivered, QStringLiteral("onEnterRoom")));
        const auto entered = subReceiver.events(QStringLiteral("EnterRoom"));
        QCOMPARE(entered.size(), 1);
        QVERIFY2(entered.first().text.contains("\"subCloud\":true"), entered.first().text.constData());
        // The main receiver is set as well, so this shows that sub-room events are not sent to
        // both.
        QVERIFY(mainReceiver.events(QStringLiteral("EnterRoom")).isEmpty());

        // Destroying lets the receiver go before the room is left (the cloud's
        // calls keep their order: mute, mute, exitRoom, removeCallback, destroy),
        // so not even the exit's own event, raised on the callback thread while
        // the sub room is left, reaches it. Once ExitSubChannel returns the
        // callback is removed and no delivery is in progress.
        QCOMPARE(m_case.engine->ExitSubChannel(R"({"destroySubChannel":1})"), 0);
        // Delivers whatever is still posted to this thread, so that a late ExitRoom event would be
        // counted here.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(subReceiver.events(QStringLiteral("ExitRoom")).size(), 0);
        // Takes the main receiver away before it goes out of scope with this function.
        m_case.engine->SetAvCallback(nullptr);
    }

    // Walks through a failed entry, creation, entry and destruction, then checks each sub-room
    // entry as a whole. Secrets are masked on failure too: the first request never reaches a
    // cloud, yet its userSig is logged as ***.
    void subRoomEntriesNeverShowSecrets()
    {
        QCOMPARE(m_case.engine->EnterSubChannel(R"({"userSig":"SECRET-SIG"})"), -1);
        QCOMPARE(m_case.engine->CreateSubChannel("{}"), 0);
        QCOMPARE(m_case.engine->EnterSubChannel(
                     R"({"roomId":5,"userId":"s1","userSig":"SECRET-SIG","privateMapKey":"SECRET-PMK"})"),
                 0);
        QVERIFY(m_case.engine->HasSubChannel());
        QCOMPARE(m_case.engine->ExitSubChannel(R"({"destroySubChannel":1})"), 0);
        QVERIFY(!m_case.engine->HasSubChannel());

        const QStringList entries = subRoomEntries(m_case);
        // The pointer differs from run to run, so a pattern stands in for it; a missing cloud is
        // written as plain 0.
        const QString address = QStringLiteral("0x[0-9a-f]+");
        // In the order of the calls above. userSig and privateMapKey are masked while roomId and
        // userId stay readable. The entry for destruction shows 0, because the cloud is already
        // gone when it is written.
        const QStringList patterns{
            R"(^ m_pSubCloud: 0 ret: -1 params: \{"userSig":"\*\*\*"\}$)",
            R"(^ m_pSubCloud: 0 ret: 0$)",
            "^ m_pSubCloud: " + address + R"( ret: 0 params: \{\}$)",
            "^ m_pSubCloud: " + address
                + R"( ret: 0 params: \{"roomId":5,"userId":"s1","userSig":"\*\*\*","privateMapKey":"\*\*\*"\}$)",
            "^ m_pSubCloud: " + address + "$",
            R"(^ m_pSubCloud: 0 ret: 0 params: \{"destroySubChannel":1\}$)",
            "^ m_pSubCloud: 0$",
        };
        // Compared before the loop, since at(i) needs as many entries as patterns.
        QCOMPARE(entries.size(), patterns.size());
        for (int i = 0; i < patterns.size(); ++i)
            QVERIFY2(QRegularExpression(patterns.at(i)).match(entries.at(i)).hasMatch(), qPrintable(entries.at(i)));
        // Searches the whole log, not just the sub-room entries; SECRET is the common start of
        // both test values.
        QVERIFY(!m_case.logText().contains(QLatin1String("SECRET")));
    }

private:
    EngineCase m_case;
};

// The guiless variant makes a QCoreApplication, enough for posted events and signals without a
// display.
QTEST_GUILESS_MAIN(TestSubRoom)
#include "tst_mediabridge_subroom.moc"

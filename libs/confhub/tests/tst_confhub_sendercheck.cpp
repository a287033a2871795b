// Who may command the student, per carrier, from the far side of the simulated
// vendors: a known teacher is obeyed; an unknown sender is refused where the class
// names its teachers (no event, no teacher id stored, a log line with type and
// sender and never the body); a carrier without known ids obeys everyone and says
// so once a class.
#include "agorartminfo.h"
#include "confhubtestsupport.h"
#include "logcapture.h"
#include "mediabridge.h"
#include "roomsendercheck.h"

#include <QtTest>

#include <functional>

using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;
using trtc::sim::TrtcSimulator;

using Send = std::function<void(const std::string &sender)>;
Q_DECLARE_METATYPE(Send)

namespace {

// Only in the bodies: a log line holding it would hold a body.
const QString kBodyMarker = QStringLiteral("body-marker-5521");

enum Ids { KnownTeacher, UnknownSender, NoIds };

// Returns once every event the far sides were given has been handed over and its
// map, if any, has reached the receiver.
void deliverEverything()
{
    RtmSimulator::instance()->flush();
    TimSimulator::instance()->flush();
    if (trtc::sim::SimulatedCloud *cloud = TrtcSimulator::instance()->sharedCloud())
        cloud->runOnCallbackThread([] {}, true);
    QCoreApplication::sendPostedEvents();
}

QString command(const char *type)
{
    return QStringLiteral(R"({"type":"%1","videoType":2,"data":{"interactionId":"%2","timeout":9}})")
        .arg(QLatin1String(type), kBodyMarker);
}

} // namespace

class TestConfhubSenderCheck : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void senderPerCarrier_data();
    void senderPerCarrier();
    void announcementsAndUnknownTextsAreNotAsked();
    void idsAreACopyOfRoomEntry();

private:
    std::unique_ptr<ClassroomFixture> m_class;
};

void TestConfhubSenderCheck::init()
{
    m_class.reset(new ClassroomFixture);
    Mediabridge::GetInstance()->Uninitialize(nullptr);
}

void TestConfhubSenderCheck::cleanup()
{
    m_class.reset();
}

void TestConfhubSenderCheck::senderPerCarrier_data()
{
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("commandType");
    QTest::addColumn<QString>("eventType");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<int>("ids");

    const Send rtmChannel = [](const std::string &sender) {
        RtmSimulator::instance()->farSide()->channelMessage(ClassData::kRtmChannel.toStdString(), sender,
                                                            command("MICROPHONE_START").toStdString());
    };
    const Send rtmPeer = [](const std::string &sender) {
        RtmSimulator::instance()->farSide()->peerMessage(sender, command("MICROPHONE_SINGLE_AGREE").toStdString());
    };
    const Send imGroup = [](const std::string &sender) {
        TimSimulator::instance()->farSide()->groupMessage(ClassData::kImGroup.toStdString(), sender,
                                                          command("MICROPHONE_START").toStdString());
    };
    const Send imOneToOne = [](const std::string &sender) {
        TimSimulator::instance()->farSide()->oneToOneMessage(sender, command("MICROPHONE_SINGLE_INVATE").toStdString());
    };
    const Send stream = [](const std::string &sender) {
        TrtcSimulator::instance()->sharedCloud()->recvSEIMsg(QString::fromStdString(sender),
                                                             command("SWITCH_CHANNEL").toUtf8());
    };

    struct Carrier {
        const char *name;
        Send send;
        const char *commandType;
        const char *eventType;
        const char *teacher;
    };
    const Carrier carriers[] = {
        {"RTM channel", rtmChannel, "MICROPHONE_START", "multipleLinkMicrophoneInvitation", "31"},
        {"RTM peer", rtmPeer, "MICROPHONE_SINGLE_AGREE", "singleLinkMicrophoneInvitation", "32"},
        {"IM group", imGroup, "MICROPHONE_START", "multipleLinkMicrophoneInvitation", "im-teacher"},
        {"IM one-to-one", imOneToOne, "MICROPHONE_SINGLE_INVATE", "singleLinkMicrophoneInvitation", "im-teacher"},
        {"Tencent stream", stream, "SWITCH_CHANNEL", "metaData", "trtc-assistant"},
    };
    for (const Carrier &c : carriers) {
        for (const Ids ids : {KnownTeacher, UnknownSender, NoIds}) {
            const char *idsName = ids == KnownTeacher ? "known teacher" : ids == UnknownSender ? "unknown sender" : "no ids";
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.name), QLatin1String(idsName))))
                << QString::fromLatin1(c.name) << c.send << QString::fromLatin1(c.commandType)
                << QString::fromLatin1(c.eventType) << QString::fromLatin1(c.teacher) << int(ids);
        }
    }
}

void TestConfhubSenderCheck::senderPerCarrier()
{
    QFETCH(QString, carrier);
    QFETCH(Send, send);
    QFETCH(QString, commandType);
    QFETCH(QString, eventType);
    QFETCH(QString, teacher);
    QFETCH(int, ids);
    const bool im = carrier.startsWith(QLatin1String("IM"));
    if (ids == NoIds) {
        AppProperties::teacherRtmUserId.set(0);
        AppProperties::assistantRtmUserId.set(0);
        RtcManager::getInstance()->getRtcInfoManager()->getTencentRtcInfo()->setTeacherUserid({});
    }

    RtcManager *rtc = RtcManager::getInstance();
    EventRecorder events(rtc);
    LogCapture log("tamso.confhub");
    QVERIFY(enterBothRooms(events));
    if (im && ids != NoIds) {
        // Today's class data names no IM teachers; a class that does is checked alike.
        KnownSenders senders;
        senders.im = QStringList{QStringLiteral("im-teacher")};
        RoomSenderCheck::instance().setKnownSenders(senders);
    }
    TencentIMInfo *imInfo = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    imInfo->setTeacherImUserid(QString());
    log.clear();

    const std::string sender = ids == UnknownSender ? "stranger-99" : teacher.toStdString();
    send(sender);
    send(sender);
    deliverEverything();

    const QStringList warnings = log.lines(QtWarningMsg);
    const QStringList refusals = warnings.filter(QStringLiteral("refused"));
    const QStringList unguarded = warnings.filter(QStringLiteral("no teacher ids known for the ") + carrier);
    if (ids == UnknownSender) {
        QVERIFY(events.types().isEmpty());
        // An invitation refused stored no teacher to answer.
        QCOMPARE(imInfo->getTeacherImUserid(), QString());
        // Refused twice, each visible with its type and sender.
        QCOMPARE(refusals.size(), 2);
        for (const QString &line : refusals) {
            QVERIFY2(line.contains(carrier) && line.contains(commandType) && line.contains("stranger-99"),
                     qPrintable(line));
        }
    } else {
        QTRY_COMPARE(events.types(), (QStringList{eventType, eventType}));
        if (eventType != QLatin1String("metaData"))
            QCOMPARE(events.events().last().map.value("rtmUserid").toString(), teacher);
        QVERIFY(refusals.isEmpty());
    }
    // Once a class, however many commands pass unchecked.
    QCOMPARE(unguarded.size(), ids == NoIds ? 1 : 0);
    for (const QString &line : warnings)
        QVERIFY2(!line.contains(kBodyMarker), qPrintable(line));
}

void TestConfhubSenderCheck::announcementsAndUnknownTextsAreNotAsked()
{
    RtcManager *rtc = RtcManager::getInstance();
    EventRecorder events(rtc);
    QVERIFY(enterBothRooms(events));
    LogCapture log("tamso.confhub");
    // Another student's announcement and a chat text come from anyone.
    auto *far = RtmSimulator::instance()->farSide();
    const std::string channel = ClassData::kRtmChannel.toStdString();
    far->channelMessage(channel, "7005", R"({"type":"MICROPHONE_APP_AGREE","data":{"userprofile":{"name":"Li"}}})");
    far->channelMessage(channel, "7006", R"({"type":"CHAT","data":{}})");
    QTRY_COMPARE(events.types(), (QStringList{"singleTeacherConnectOther", "rtmMessage"}));
    QVERIFY(log.lines(QtWarningMsg).isEmpty());
}

void TestConfhubSenderCheck::idsAreACopyOfRoomEntry()
{
    RtcManager *rtc = RtcManager::getInstance();
    EventRecorder events(rtc);
    QVERIFY(enterBothRooms(events));
    // A later change of the class data does not reach the signalling thread.
    AppProperties::teacherRtmUserId.set(41);
    auto *far = RtmSimulator::instance()->farSide();
    far->peerMessage("41", command("MICROPHONE_SINGLE_CANCEL").toStdString());
    far->peerMessage("31", command("MICROPHONE_SINGLE_CANCEL").toStdString());
    QTRY_COMPARE(events.types(), QStringList{"singleLinkTeacherCancle"});
    // The next room entry copies them again.
    rtc->enterAgoraRtm(TeacherTypeTeacher);
    far->peerMessage("41", command("MICROPHONE_SINGLE_CANCEL").toStdString());
    QTRY_COMPARE(events.types().size(), 2);
}

QTEST_MAIN(TestConfhubSenderCheck)
#include "tst_confhub_sendercheck.moc"

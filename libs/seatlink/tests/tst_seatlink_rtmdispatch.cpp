// What a teacher's channel or peer text raises: each row of the dispatch tables
// reaches its operation with its arguments on the signalling thread, the student's
// own commands are passed over, and the sender check guards what acts on the
// student.

#include "cseatlink.h"
#include "rtmsimulator.h"
#include "seatlinktestsupport.h"
#include "signalsendercheck.h"
#include "tempappenvironment.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

using agora::sim::RtmSimulator;

namespace {

// The channel that enterClass() joins and deliver() sends to, so both must go on using this one
// name.
const char kChannel[] = "class-1";
// The data rows spell this id out in their expected texts, so a change here has to be made there
// too.
const char kTeacher[] = "teacher-9";

// One instance serves all tests of the process, which is why init() resets it before each of them.
RtmSimulator *simulator()
{
    return RtmSimulator::instance();
}

const char *carrierName(SignalCarrier carrier)
{
    // The switch has no default, so a compiler can warn when an enumerator is added without a name
    // here. The "?" is left for values outside the enumeration.
    switch (carrier) {
    case SignalCarrier::RtmChannel:
        return "channel";
    case SignalCarrier::RtmPeer:
        return "peer";
    case SignalCarrier::ImGroup:
        return "group";
    case SignalCarrier::ImOneToOne:
        return "one-to-one";
    }
    return "?";
}

// Records what it is asked ("TYPE channel sender") and refuses the types it is given.
class RecordingSenderCheck : public SignalSenderCheck
{
public:
    // The question is recorded before the verdict is formed, so a refused type shows up in asked
    // as well. The verdict depends on the type alone; carrier and sender are only noted. The mutex
    // is there because the call can come from a thread other than the test's.
    bool allows(const char *type, SignalCarrier carrier, const char *sender) override
    {
        QMutexLocker lock(&mutex);
        // The form of arg() with several texts fills all places in one pass, so a "%2" inside a
        // sender id would not be replaced again.
        asked << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(type), carrierName(carrier), QString::fromUtf8(sender));
        return !refused.contains(QString::fromUtf8(type));
    }

    QMutex mutex;
    QStringList asked;
    QStringList refused;
};

// Builds a valid command whose data is arrays within arrays: depth 2 gives "data":[[]]. As every
// bracket is closed, only the depth is unusual.
QByteArray deeplyNested(int depth)
{
    return R"({"type":"MICROPHONE_START","data":)" + QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth) + "}";
}

} // namespace

// QtTest runs init() before and cleanup() after each test function and each data row, so every row
// gets its own logged-in link. A test sends text with deliver(); the simulator hands it to the
// link, which may ask m_check and then raises a callback that m_callback records. Tests that want
// a check install it themselves, since enterClass() leaves the link without one.
class TestSeatlinkRtmDispatch : public QObject
{
    Q_OBJECT

private:
    // The student's own id in the channel's commands is "room-1_1001_0": RTC
    // channel, RTC uid and "_0".
    void enterClass()
    {
        // "room-1" and 1001 are the parts that form the student's own id, which the rows rely on.
        // The log path must be the one the cursor below reads.
        m_link.reset(new CSeatlink("app-rtm", "room-1", 1001, 3003, 2002, 0, 0, 0, 0, 0, "rtc-token", "rtm-token",
                                   nullptr, &m_callback, m_env->filePath("log").toUtf8().constData()));
        QCOMPARE(m_link->rtmInit(), 0);
        // rtmLogin() is given pointers from data(), so the texts need named arrays that live
        // through the call.
        QByteArray token("rtm-token"), user("student-3"), channel(kChannel);
        QCOMPARE(m_link->rtmLogin(token.data(), user.data(), channel.data()), 0);
        // The login is worked off before the join is requested, and the join before the records
        // are cleared. Without these flushes a late callback of the class entry could turn up
        // among a test's results.
        simulator()->flush();
        QCOMPARE(m_link->rtmJoinChannel(kChannel), 0);
        simulator()->flush();
        m_callback.clear();
        // Created last, after the entry into the class has been worked off.
        m_log.reset(new SeatlinkLogCursor(m_env->filePath("log")));
    }

    void deliver(const QString &carrier, const QByteArray &sender, const QByteArray &text)
    {
        // Any carrier other than "channel" goes out as a peer message, so a misspelt one in a row
        // would silently test the peer path.
        if (carrier == "channel")
            simulator()->farSide()->channelMessage(kChannel, sender.toStdString(), text.toStdString());
        else
            simulator()->farSide()->peerMessage(sender.toStdString(), text.toStdString());
        // Lets the message be handled completely before the caller compares what was recorded.
        simulator()->flush();
    }

private Q_SLOTS:
    void init()
    {
        // Events left over from the previous test are handled here, before the records they might
        // touch are cleared below.
        QCoreApplication::sendPostedEvents();
        simulator()->reset();
        m_env.reset(new TempAppEnvironment);
        // The callback and the check are plain members that outlive a single test, so they are
        // emptied by hand, while environment, link and log cursor are made anew.
        m_callback.clear();
        m_check.asked.clear();
        m_check.refused.clear();
        enterClass();
    }

    void cleanup()
    {
        // The link goes first because it was given a pointer to m_callback and a log path inside
        // m_env. The environment goes last, once nothing uses its directory.
        m_link.reset();
        m_log.reset();
        QCoreApplication::sendPostedEvents();
        m_env.reset();
    }

    // An empty callbacks list means that nothing may be raised, and an empty asked list that the
    // sender check is not consulted. Both are compared whole, so an extra callback or question
    // fails the row.
    void everyRowReachesItsOperation_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("callbacks");
        QTest::addColumn<QStringList>("asked");

        // The QStringList parameters let the rows pass brace lists, which operator<< cannot take.
        // The carrier is turned into a QString because the type streamed in must match that of the
        // column.
        auto row = [](const char *name, const char *carrier, const QByteArray &text, QStringList callbacks,
                      QStringList asked) { QTest::newRow(name) << QString(carrier) << text << callbacks << asked; };

        // The channel.
        row("channel MICROPHONE_START", "channel",
            R"({"type":"MICROPHONE_START","videoType":2,"wholeBodySize":"16:9","data":{"timeout":30,"interactionId":"i-1"}})",
            {"onMultipleLinkMicrophoneInvitation(teacher-9, 2, i-1, 16:9, 30)"},
            {"MICROPHONE_START channel teacher-9"});
        // Members of the wrong type count as absent and do not stop the command: the text "2"
        // gives video type 0, the number 5 an empty size, and the array an empty interaction id
        // and timeout 0.
        row("channel MICROPHONE_START with members of other types", "channel",
            R"({"type":"MICROPHONE_START","videoType":"2","wholeBodySize":5,"data":[1,2]})",
            {"onMultipleLinkMicrophoneInvitation(teacher-9, 0, , , 0)"}, {"MICROPHONE_START channel teacher-9"});
        // The interaction id may be a number as well as a text. The profile names 2002, not the
        // student's 1001, so the command is carried out.
        row("channel MICROPHONE_END_ALL", "channel",
            R"({"type":"MICROPHONE_END_ALL","data":{"interactionId":77,"userprofile":{"unifiedId":"room-1_2002_0"}}})",
            {"onHangUpAll(room-1_2002_0, 77)"}, {"MICROPHONE_END_ALL channel teacher-9"});
        // The same command with the student's own id raises nothing and asks nothing, so the
        // own-id test has to come before the sender check.
        row("channel MICROPHONE_END_ALL naming the student", "channel",
            R"({"type":"MICROPHONE_END_ALL","data":{"interactionId":77,"userprofile":{"unifiedId":"room-1_1001_0"}}})",
            {}, {});
        // This only announces another student's connection, so the check is not asked, unlike for
        // the row that follows.
        row("channel MICROPHONE_APP_AGREE", "channel",
            R"({"type":"MICROPHONE_APP_AGREE","videoType":1,"data":{"userprofile":{"unifiedId":"u5","tm_id":"55","avatar":"a5","name":"赵"}}})",
            {"onSingleTeacherConnectOther(1, teacher-9, u5, a5, 赵)"}, {});
        // The person stands under selectedUser here and under userprofile in other rows; both
        // names have to be understood.
        row("channel MICROPHONE_AGREE for another student", "channel",
            R"({"type":"MICROPHONE_AGREE","videoType":2,"data":{"selectedUser":{"unifiedId":"u6","tm_id":66,"avatar":"a6","name":"Qian"},"camera":1}})",
            {"onMultipleLinkTeacherAgreeOther(2, 66, u6, a6, Qian)"}, {"MICROPHONE_AGREE channel teacher-9"});
        row("channel MICROPHONE_AGREE for the student", "channel",
            R"({"type":"MICROPHONE_AGREE","videoType":2,"data":{"userprofile":{"unifiedId":"room-1_1001_0","tm_id":"1"}}})",
            {}, {});
        // Ignored means that it is not passed to onMessageReceived() as an unknown type either.
        // The peer rows show where it takes effect.
        row("channel MICROPHONE_SINGLE_AGREE is ignored", "channel", R"({"type":"MICROPHONE_SINGLE_AGREE"})", {}, {});
        row("channel MICROPHONE_END", "channel",
            R"({"type":"MICROPHONE_END","data":{"interactionId":"i-3","userprofile":{"tm_id":"55"}}})",
            {"onMultipleLinkHangUp(55, i-3)"}, {"MICROPHONE_END channel teacher-9"});
        // The callback receives the complete text unchanged, not single members of it.
        row("channel SWITCH_CHANNEL", "channel", R"({"type":"SWITCH_CHANNEL","data":{"teacherType":1}})",
            {R"(onBeginClass({"type":"SWITCH_CHANNEL","data":{"teacherType":1}}))"}, {"SWITCH_CHANNEL channel teacher-9"});
        // Whatever the channel table does not know goes on as raw text with its sender, without a
        // question to the check. The rows below show the same for a type in lower case, for text
        // that is not JSON, for an array and for empty text.
        row("channel unknown type", "channel", R"({"type":"CHAT_BAN","data":{}})",
            {R"(onMessageReceived(teacher-9, {"type":"CHAT_BAN","data":{}}))"}, {});
        row("channel type of other case", "channel", R"({"type":"microphone_start"})",
            {R"(onMessageReceived(teacher-9, {"type":"microphone_start"}))"}, {});
        row("channel no JSON", "channel", "hello class", {"onMessageReceived(teacher-9, hello class)"}, {});
        row("channel JSON array", "channel", R"(["MICROPHONE_START"])",
            {R"(onMessageReceived(teacher-9, ["MICROPHONE_START"]))"}, {});
        row("channel empty text", "channel", "", {"onMessageReceived(teacher-9, )"}, {});
        // The expected text is decoded with the same fromUtf8(), so the row does not depend on how
        // replacement characters look. The "{" also ends the hex escape; a digit or a letter from
        // a to f in its place would become part of it.
        row("channel invalid UTF-8", "channel", "\xff\xfe{", {"onMessageReceived(teacher-9, " + QString::fromUtf8("\xff\xfe{") + ")"}, {});

        // Peer messages.
        row("peer MICROPHONE_SINGLE_AGREE", "peer",
            R"({"type":"MICROPHONE_SINGLE_AGREE","videoType":2,"wholeBodySize":"4:3","data":{"interactionId":"i-4"}})",
            {"onSingleLinkMicrophoneInvitation(teacher-9, 2, i-4, 4:3)"}, {"MICROPHONE_SINGLE_AGREE peer teacher-9"});
        row("peer MICROPHONE_SINGLE_CANCEL", "peer", R"({"type":"MICROPHONE_SINGLE_CANCEL"})",
            {"onSingleLinkTeacherCancel()"}, {"MICROPHONE_SINGLE_CANCEL peer teacher-9"});
        // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer and not exact as
        // a double, yet it must arrive digit for digit. Unlike on the channel, naming the student
        // does not suppress the command.
        row("peer MICROPHONE_END_ALL", "peer",
            R"({"type":"MICROPHONE_END_ALL","data":{"interactionId":-8,"selectedUser":{"tm_id":18446744073709551615,"unifiedId":"room-1_1001_0"}}})",
            {"onHangUpAll(18446744073709551615, -8)"}, {"MICROPHONE_END_ALL peer teacher-9"});
        // The callback's argument is the reverse of camera: 0 means muted, so true is expected.
        row("peer SETTING_VIDEO_SWITCH camera off", "peer",
            R"({"type":"SETTING_VIDEO_SWITCH","data":{"selectedUser":{},"camera":0}})", {"onMuteInteractiveVideo(true)"},
            {"SETTING_VIDEO_SWITCH peer teacher-9"});
        row("peer SETTING_VIDEO_SWITCH camera on", "peer",
            R"({"type":"SETTING_VIDEO_SWITCH","data":{"selectedUser":{},"camera":1}})", {"onMuteInteractiveVideo(false)"},
            {"SETTING_VIDEO_SWITCH peer teacher-9"});
        // Without selectedUser the callback still comes, but with false although camera is 0.
        row("peer SETTING_VIDEO_SWITCH without selectedUser", "peer",
            R"({"type":"SETTING_VIDEO_SWITCH","data":{"camera":0}})", {"onMuteInteractiveVideo(false)"},
            {"SETTING_VIDEO_SWITCH peer teacher-9"});
        // On the peer path the student's own id is expected, and the agreement is raised as the
        // student's own; the channel passes the same type over when it names the student.
        row("peer MICROPHONE_AGREE", "peer",
            R"({"type":"MICROPHONE_AGREE","videoType":1,"data":{"interactionId":12345,"userprofile":{"unifiedId":"room-1_1001_0"}}})",
            {"onMultipleLinkTeacherAgreeOnself(1, 12345)"}, {"MICROPHONE_AGREE peer teacher-9"});
        row("peer MICROPHONE_END", "peer", R"({"type":"MICROPHONE_END"})", {"onMultipleLinkTeacherHangupOneself()"},
            {"MICROPHONE_END peer teacher-9"});
        // Peer texts have no fallback: a type that only the channel knows, an unknown type or
        // plain text raises nothing at all.
        row("peer MICROPHONE_START is dropped", "peer", R"({"type":"MICROPHONE_START"})", {}, {});
        row("peer SWITCH_CHANNEL is dropped", "peer", R"({"type":"SWITCH_CHANNEL"})", {}, {});
        row("peer unknown type is dropped", "peer", R"({"type":"CHAT_BAN"})", {}, {});
        row("peer no JSON is dropped", "peer", "hello", {}, {});
        // 100001 opening brackets and no closing one, so this is not valid JSON; it must be
        // dropped without exhausting the stack.
        row("peer deep nesting is dropped", "peer", "[" + QByteArray("[").repeated(100000), {}, {});
    }

    void everyRowReachesItsOperation()
    {
        QFETCH(QString, carrier);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, callbacks);
        QFETCH(QStringList, asked);

        m_link->setSenderCheck(&m_check);
        deliver(carrier, kTeacher, text);
        QCOMPARE(m_callback.texts(), callbacks);
        // A row that expects no callbacks passes this loop without a comparison.
        for (const auto &call : m_callback.calls())
            QCOMPARE(call.thread, simulator()->service()->callbackThreadId());
        QCOMPARE(m_check.asked, asked);
    }

    // With no check installed even a peer other than the teacher is obeyed.
    void withoutACheckEveryCommandPasses()
    {
        deliver("channel", kTeacher, R"({"type":"MICROPHONE_START","data":{"timeout":5}})");
        deliver("peer", "someone-else", R"({"type":"MICROPHONE_END"})");
        QCOMPARE(m_callback.texts(), QStringList({"onMultipleLinkMicrophoneInvitation(teacher-9, 0, , , 5)",
                                                  "onMultipleLinkTeacherHangupOneself()"}));
    }

    // In contrast to the unclosed peer row, this text is valid JSON. Its data is an array where an
    // object is expected, so the invitation arrives with an empty id and timeout 0.
    void aDeeplyNestedCommandStillArrives()
    {
        deliver("channel", kTeacher, deeplyNested(100000));
        QCOMPARE(m_callback.texts(), QStringList({"onMultipleLinkMicrophoneInvitation(teacher-9, 0, , , 0)"}));
    }

    // The "secret-body" in each text is a marker: it lets the test prove that the refusal line
    // names sender and type but never quotes the message.
    void aRefusedCommandIsDroppedAndLogged_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QByteArray>("sender");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("line");

        QTest::newRow("channel invitation") << "channel" << QByteArray("student-4")
                                            << QByteArray(R"({"type":"MICROPHONE_START","data":{"interactionId":"secret-body"}})")
                                            << "W  RTM 已拒绝来自 student-4 的指令：MICROPHONE_START";
        QTest::newRow("channel switch") << "channel" << QByteArray("student-4")
                                        << QByteArray(R"({"type":"SWITCH_CHANNEL","data":{"interactionId":"secret-body"}})")
                                        << "W  RTM 已拒绝来自 student-4 的指令：SWITCH_CHANNEL";
        QTest::newRow("peer video switch") << "peer" << QByteArray("student-4")
                                           << QByteArray(R"({"type":"SETTING_VIDEO_SWITCH","data":{"interactionId":"secret-body"}})")
                                           << "W  RTM 已拒绝来自 student-4 的指令：SETTING_VIDEO_SWITCH";
        // The line break in the sender id must come out as "?", so that an id cannot begin a log
        // line of its own.
        QTest::newRow("a sender with a line break") << "peer" << QByteArray("evil\nI forged line")
                                                    << QByteArray(R"({"type":"MICROPHONE_END","data":{"interactionId":"secret-body"}})")
                                                    << "W  RTM 已拒绝来自 evil?I forged line 的指令：MICROPHONE_END";
    }

    void aRefusedCommandIsDroppedAndLogged()
    {
        QFETCH(QString, carrier);
        QFETCH(QByteArray, sender);
        QFETCH(QByteArray, text);
        QFETCH(QString, line);

        // Covers the types of all rows, so each row is refused whichever command it carries.
        m_check.refused = QStringList{"MICROPHONE_START", "SWITCH_CHANNEL", "SETTING_VIDEO_SWITCH", "MICROPHONE_END"};
        m_link->setSenderCheck(&m_check);
        // Moves past the lines already written, so that only those of this delivery are compared.
        m_log->skip();
        deliver(carrier, sender, text);
        QCOMPARE(m_callback.texts(), QStringList());
        QCOMPARE(m_check.asked.size(), 1);
        // Only warnings are compared, since a channel text is also logged at information level.
        const QStringList warnings = m_log->newLines().filter(QRegularExpression("^W "));
        QCOMPARE(warnings, QStringList{line});
        // first() needs a non-empty list; the comparison above has already left the function if
        // there was no warning.
        QVERIFY(!warnings.first().contains("secret-body"));
    }

    // Refusing one type must not affect another. The text has no tm_id, hence the empty first
    // argument.
    void anAllowedCommandReachesItsOperation()
    {
        m_check.refused = QStringList{"MICROPHONE_START"};
        m_link->setSenderCheck(&m_check);
        deliver("channel", kTeacher, R"({"type":"MICROPHONE_END","data":{"interactionId":"i-1"}})");
        QCOMPARE(m_callback.texts(), QStringList{"onMultipleLinkHangUp(, i-1)"});
        QCOMPARE(m_check.asked, QStringList{"MICROPHONE_END channel teacher-9"});
    }

    void announcementsAndUnknownTextsPassWithoutAsking()
    {
        // These types would be refused if the check were asked, so their arrival proves that it is
        // not. The empty entry stands for texts without a type.
        m_check.refused = QStringList{"MICROPHONE_APP_AGREE", "CHAT_BAN", ""};
        m_link->setSenderCheck(&m_check);
        deliver("channel", "student-4", R"({"type":"MICROPHONE_APP_AGREE","data":{"userprofile":{"unifiedId":"u4"}}})");
        deliver("channel", "student-4", R"({"type":"CHAT_BAN"})");
        deliver("channel", "student-4", "not json");
        QCOMPARE(m_callback.texts(), QStringList({"onSingleTeacherConnectOther(0, student-4, u4, , )",
                                                  R"(onMessageReceived(student-4, {"type":"CHAT_BAN"}))",
                                                  "onMessageReceived(student-4, not json)"}));
        QCOMPARE(m_check.asked, QStringList());
    }

    // The check would refuse this command, so the callback shows that nullptr really took it out.
    void theCheckCanBeRemoved()
    {
        m_check.refused = QStringList{"MICROPHONE_END"};
        m_link->setSenderCheck(&m_check);
        m_link->setSenderCheck(nullptr);
        deliver("peer", kTeacher, R"({"type":"MICROPHONE_END"})");
        QCOMPARE(m_callback.texts(), QStringList{"onMultipleLinkTeacherHangupOneself()"});
        QCOMPARE(m_check.asked, QStringList());
    }

    void channelTextsAreLogged()
    {
        m_log->skip();
        deliver("channel", kTeacher, R"({"type":"CHAT_BAN"})");
        deliver("peer", kTeacher, R"({"type":"MICROPHONE_END"})");
        // The whole list is compared, so this also states that the peer command leaves no line.
        QCOMPARE(m_log->newLines(), QStringList{R"(I RTM 收到源自 teacher-9 的消息：{"type":"CHAT_BAN"})"});
    }

private:
    // Members are destroyed in reverse order, so even without cleanup() the link goes before the
    // check and callback it points to, and the environment goes last.
    std::unique_ptr<TempAppEnvironment> m_env;
    RecordingRtmCallback m_callback;
    RecordingSenderCheck m_check;
    std::unique_ptr<CSeatlink> m_link;
    std::unique_ptr<SeatlinkLogCursor> m_log;
};

// The .moc file is included below because the Q_OBJECT class is declared in a source file, not in
// a header.
QTEST_MAIN(TestSeatlinkRtmDispatch)
#include "tst_seatlink_rtmdispatch.moc"

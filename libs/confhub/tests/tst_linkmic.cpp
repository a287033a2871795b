// The student's link-mic commands over the simulated carriers: each operation on
// each vendor (carrier, receiver, the builder's text and its members, the role
// switch before a hang-up, the send result as an event), nothing without the
// Agora engine object; the channel switch between the lecturer's and the
// assistant's room with its wind-down, results and log lines; the wind-down of
// leaving and switching reaching the teacher.
#include "agorartminfo.h"
#include "appdatamanager.h"
#include "confhubtestsupport.h"
#include "interactionmanager.h"
#include "logcapture.h"
#include "mediabridge.h"
#include "signalcommand.h"
#include "studentprofile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <functional>

using agora::sim::AgoraSimulator;
using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;
using trtc::sim::TrtcSimulator;

// The text the operation sends (or is handed), built now.
using Build = std::function<QString()>;
// The operation, given the text a caller would hand it.
using Operation = std::function<void(RtcManager *, const QString &)>;
// Registers the function types so that they can be columns of the test table and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(Operation)

namespace {

// The teacher as an earlier invitation would have left it: init() stores both ids, and the tests
// compare the receiver of a command with them.
const QString kTeacherRtm = QStringLiteral("31");
const QString kTeacherIm = QStringLiteral("im-teacher");
// A nickname that needs escaping.
const QString kNickname = QStringLiteral("小\"明\\");

// These lists name the members expected in "userprofile", by kind of command. The comparison sorts
// both sides, so their order here does not matter.
const QStringList kIdentity = {"unifiedId", "tm_id"};
const QStringList kIdentityWithRoomId = {"unifiedId", "tm_id", "trtc_id"};
const QStringList kAnnouncement = {"unifiedId", "tm_id", "avatar", "signal", "name", "deviceType", "subClassId",
                                   "subClassName"};
// Built from the list above it, so it must stay below: globals of one file are initialised from
// top to bottom.
const QStringList kFull = kAnnouncement + QStringList{"trtc_id"};

// The send results the classroom hears of.
const QStringList kResultEvents = {"multipleLinkHandsUpSucceed",       "multipleLinkHandsUpFailure",
                                   "multipleLinkCancleHandsUpSucceed", "multipleLinkCancleHandsUpFailure",
                                   "singleLinkConnectOneselfSucceed",  "singleConnectOneselfFailed",
                                   "hangUpSuccess",                    "rejectInteractionSuccess",
                                   "rejectInteractionFailed"};

// One command as a carrier took it.
struct Sent {
    QString carrier; // "peer", "channel", "one-to-one", "group"
    QString to;      // peer, channel, user or group
    QString text;
    QString sender;  // the IM message's sender
    // Compared with the sequences of engine calls too, so the tests rely on one numbering that
    // runs through the simulators' journals.
    quint64 sequence = 0;
};

// Gathers the commands from the RTM and the IM journal into one list in the order they were sent,
// so a test can look at what left the student without knowing the carrier beforehand.
QList<Sent> sentCommands()
{
    QList<Sent> sent;
    // A peer message names its receiver in the arguments. A channel message does not, so the
    // channel is read from the engine's name, as the part after the first dot.
    for (const auto &call : RtmSimulator::instance()->calls()) {
        if (call.method == QLatin1String("sendMessageToPeer"))
            sent.append({"peer", call.args.value("peerId").toString(), call.args.value("text").toString(), {}, call.sequence});
        else if (call.method == QLatin1String("sendMessage"))
            sent.append({"channel", call.engine.section(QLatin1Char('.'), 1), call.args.value("text").toString(), {},
                         call.sequence});
    }
    // The IM message is recorded as JSON. The command is the custom data of its first element; a
    // message without elements gives an empty text here rather than an error.
    for (const auto &call : TimSimulator::instance()->calls(QStringLiteral("TIMMsgSendNewMsg"))) {
        const QJsonObject message = QJsonDocument::fromJson(call.args.value("message").toByteArray()).object();
        const QString text =
            message.value("message_elem_array").toArray().at(0).toObject().value("custom_elem_data").toString();
        // Conversation type 1 is one-to-one; another value is labelled as the group.
        sent.append({call.args.value("convType").toInt() == 1 ? "one-to-one" : "group",
                     call.args.value("convId").toString(), text, message.value("message_sender").toString(),
                     call.sequence});
    }
    // The loops add the RTM commands first and the IM ones after them, so without sorting the
    // order would follow the vendor and not the time.
    std::sort(sent.begin(), sent.end(), [](const Sent &a, const Sent &b) { return a.sequence < b.sequence; });
    return sent;
}

// A text that is not JSON adds an empty string instead of vanishing, so the number of types still
// equals the number of commands.
QStringList typesOf(const QList<Sent> &sent)
{
    QStringList types;
    for (const Sent &s : sent)
        types << QJsonDocument::fromJson(s.text.toUtf8()).object().value("type").toString();
    return types;
}

QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// Takes the list by value, so the shared constants it is given are not reordered.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The sequence of the last call of method on a journal, 0 when none.
template <class Simulator>
quint64 lastSequence(Simulator *simulator, const QString &method)
{
    // Since 0 means no call, a test that demands one before another event has to check for 0 too:
    // 0 is smaller than a real sequence.
    const auto calls = simulator->calls(method);
    return calls.isEmpty() ? 0 : calls.last().sequence;
}

using ClassSim::clearJournals;
using ClassSim::settle;

// Leaves out what room entry and the class itself report, so that a test can compare the list
// exactly and notice a second or unexpected result.
QStringList resultEvents(const EventRecorder &events)
{
    QStringList heard;
    for (const QString &type : events.types()) {
        if (kResultEvents.contains(type))
            heard << type;
    }
    return heard;
}

// Read anew at each call, so the text is built from the properties as they are at that moment.
StudentProfile profile()
{
    return StudentProfile::current();
}

} // namespace

// Most tests enter the simulated rooms, set the vendor and link state, clear the journals, run one
// operation and then read the journals for what was sent and in which order. The expected texts
// come from the same SignalCommand builders the application uses, while types, members and
// receivers are spelled out in the tables. Because the managers are singletons, init() rebuilds
// the classroom before every row.
class TestLinkMic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void operations_data();
    void operations();
    void nothingWithoutTheAgoraEngineObject();
    void beforeAnInvitationTheRoomsTeacher_data();
    void beforeAnInvitationTheRoomsTeacher();
    void soundThroughTheAudienceEngine();

    void switchChannel_data();
    void switchChannel();
    void switchResults_data();
    void switchResults();
    void switchWithoutTheEngineObject();
    void switchTencentChannel_data();
    void switchTencentChannel();

    void windDownReachesTheTeacher_data();
    void windDownReachesTheTeacher();

private:
    RtcManager *manager() const { return RtcManager::getInstance(); }
    InteractionManager *interaction() const { return manager()->getInteractionManager(); }

    // Made in init() and dropped in cleanup(), so it lives for one row of one test.
    std::unique_ptr<ClassroomFixture> m_class;
};

void TestLinkMic::init()
{
    // The new fixture is constructed before reset() would delete an old one. cleanup() has already
    // emptied the pointer, so two fixtures never exist at once.
    m_class.reset(new ClassroomFixture);
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    AppProperties::avatar.set(QStringLiteral("https://img.example/a.png"));
    AppProperties::subClassId.set(QStringLiteral("31"));
    AppProperties::subClassName.set(QStringLiteral("一班"));
    // Too large for 32 bits. operations() expects it as the text "123456789012" in "tm_id", so a
    // narrowed number would be noticed.
    AppDataManager::getInstance()->setUserTmId(123456789012);
    AppDataManager::getInstance()->setUserName(kNickname);
    // The frame's student, from its properties: the same person.
    AppProperties::tmid.set(QStringLiteral("123456789012"));
    AppProperties::studentName.set(kNickname);
    // Set once the fixture exists, as if the teacher's invitation had arrived; the tests that need
    // the state before an invitation clear the id again.
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    identities->getAgoraRtmInfo()->setTeacherRtmUserid(kTeacherRtm);
    identities->getTencentIMInfo()->setTeacherImUserid(kTeacherIm);
}

void TestLinkMic::cleanup()
{
    m_class.reset();
}

// Each row names a class vendor, a speak mode and an operation, then what must come out of it: the
// carrier, receiver, type and members of the command, the role switch, the hang-up mark and the
// result event.
void TestLinkMic::operations_data()
{
    // Cast to RtcManufacturer by the test: 0 is Agora and 1 is Tencent. One row uses 7, which
    // stands for neither.
    QTest::addColumn<int>("vendor");
    // Cast to SpeakMode: 0 is the single link, 1 the multiple link.
    QTest::addColumn<int>("speakMode");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("carrier"); // empty: nothing is sent
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("dataKeys");
    QTest::addColumn<QStringList>("profileKeys");
    // Whether the operation must give up the speaker's role before its command goes out. Where it
    // is false, neither vendor may see a role switch.
    QTest::addColumn<bool>("backToAudience");
    // The expected getInitiativeHangup() afterwards, that is, whether the hang-up counts as the
    // student's own.
    QTest::addColumn<bool>("markedAsOwnHangUp");
    QTest::addColumn<QString>("result"); // the event of a delivered send; empty: none

    const Operation handsUp = [](RtcManager *m, const QString &t) { m->handsUp(t); };
    const Operation cancel = [](RtcManager *m, const QString &t) { m->cancleHandsUp(t); };
    const Operation accept = [](RtcManager *m, const QString &t) { m->agreeInteraction(t); };
    const Operation refuse = [](RtcManager *m, const QString &t) { m->rejectInteraction(t); };
    // This operation and the others that ignore their text argument make RtcManager build the
    // command itself; the comparison with Build then shows that it used the expected builder.
    const Operation upOnAgora = [](RtcManager *m, const QString &) { m->upMicrophone(RtcManufacturerAgora); };
    const Operation upOnTencent = [](RtcManager *m, const QString &) { m->upMicrophone(RtcManufacturerTencent); };
    const Operation down = [](RtcManager *m, const QString &) { m->downMicrophone(); };
    const Operation hangUp = [](RtcManager *m, const QString &) { m->hangUp(); };
    const Operation hangUpPlus = [](RtcManager *m, const QString &) { m->hangUpPlus(); };
    const Operation hangUpWith = [](RtcManager *m, const QString &t) { m->hangUp(t); };
    const Operation confirm = [](RtcManager *m, const QString &t) { m->confirmAcceptance(t); };

    // Kept as functions because Qt Test fills the table before init() runs for a row. Text built
    // here would use a profile init() has not yet set.
    const Build handUpText = [] { return SignalCommand::handUp(profile(), MediaTypeAudioVideo); };
    const Build cancelText = [] { return SignalCommand::cancelHandUp(profile()); };
    const Build acceptText = [] { return SignalCommand::acceptInvitation(profile()); };
    const Build refuseText = [] { return SignalCommand::refuseInvitation(profile()); };
    const Build announceText = [] { return SignalCommand::announceOnMicrophone(profile()); };
    const Build hangUpText = [] { return SignalCommand::hangUp(profile()); };
    const Build singleHangUpText = [] { return SignalCommand::singleHangUp(profile()); };
    const Build none = [] { return QString(); };
    // The frame's commands: its profile, the older form.
    const Build frameHangUpText = [] { return SignalCommand::hangUp(StudentProfile::frame()); };
    // This form has neither "tuid" nor "trtc_id", so its rows expect kAnnouncement where an
    // ordinary acceptance expects kFull.
    const Build frameAcceptText = [] {
        return SignalCommand::acceptInvitation(StudentProfile::frame(), SignalCommand::Form::WithoutImIds);
    };
    // Wraps a builder that also needs the speak mode. Both values are captured by copy, since the
    // returned Build is called long after this lambda has returned.
    const auto withMode = [](QString (*build)(const StudentProfile &, SpeakMode), SpeakMode mode) {
        return Build([build, mode] { return build(profile(), mode); });
    };

    // The members of "data" beside which nothing else may appear. Where "tuid" is listed, its
    // value must be the student's own IM id.
    const QStringList tuid = {"tuid", "userprofile"};
    const QStringList plain = {"userprofile"};
    const QString group = ClassData::kImGroup;
    const QString channel = ClassData::kRtmChannel;

    // Agora: peer messages to the teacher tracked under their ids, the announcement on the channel.
    QTest::newRow("agora hand up (100)") << 0 << 0 << handsUp << handUpText << "peer" << kTeacherRtm
                                          << "MICROPHONE_HANDUP" << tuid << kFull << false << false
                                          << "multipleLinkHandsUpSucceed";
    QTest::newRow("agora cancel (101)") << 0 << 0 << cancel << cancelText << "peer" << kTeacherRtm
                                         << "MICROPHONE_CANCEL_HANDUP" << plain << kIdentity << false << false
                                         << "multipleLinkCancleHandsUpSucceed";
    QTest::newRow("agora accept (102)") << 0 << 0 << accept << acceptText << "peer" << kTeacherRtm
                                         << "MICROPHONE_APP_AGREE" << tuid << kFull << false << false
                                         << "singleLinkConnectOneselfSucceed";
    // Refusals and hang-ups have no event on this vendor.
    QTest::newRow("agora refuse (104)") << 0 << 0 << refuse << refuseText << "peer" << kTeacherRtm
                                         << "MICROPHONE_APP_REJECT" << plain << kIdentity << false << false << "";
    // Goes to the whole channel instead of the teacher, and leaves out "tuid" and "trtc_id",
    // although its type is the same as the acceptance's.
    QTest::newRow("agora on the microphone") << 0 << 0 << upOnAgora << announceText << "channel" << channel
                                              << "MICROPHONE_APP_AGREE" << plain << kAnnouncement << false << false
                                              << "";
    // The empty carrier means that nothing is sent. The test returns after checking that, so the
    // remaining columns of this row are not used.
    QTest::newRow("agora off the microphone") << 0 << 0 << down << none << "" << "" << "" << QStringList()
                                               << QStringList() << false << false << "";
    // The multiple-link mode is set here. On Agora the type stays MICROPHONE_HANGUP in the
    // single-link rows below as well.
    QTest::newRow("agora hang-up (103)") << 0 << 1 << hangUp << hangUpText << "peer" << kTeacherRtm
                                          << "MICROPHONE_HANGUP" << plain << kIdentity << true << true << "";
    // Gives up the role like hangUp(), but does not mark the hang-up as the student's own.
    QTest::newRow("agora hang-up plus (103)") << 0 << 0 << hangUpPlus << hangUpText << "peer" << kTeacherRtm
                                               << "MICROPHONE_HANGUP" << plain << kIdentity << true << false << "";

    // A given text goes as it is; the acceptance's confirmation is filed under no id, so no second result.
    QTest::newRow("agora hang-up with a given text (103)") << 0 << 0 << hangUpWith << frameHangUpText << "peer"
                                                            << kTeacherRtm << "MICROPHONE_HANGUP" << plain << kIdentity
                                                            << true << true << "";
    // No "(102)" in the name: the same type as the acceptance, but its delivery must not raise
    // singleLinkConnectOneselfSucceed again.
    QTest::newRow("agora acceptance confirmed") << 0 << 0 << confirm << frameAcceptText << "peer" << kTeacherRtm
                                                 << "MICROPHONE_APP_AGREE" << plain << kAnnouncement << false << false
                                                 << "";

    // Tencent: one-to-one messages tagged with their type, the group for the class.
    QTest::newRow("tencent hand up") << 1 << 0 << handsUp << handUpText << "one-to-one" << kTeacherIm
                                      << "MICROPHONE_HANDUP" << tuid << kFull << false << false
                                      << "multipleLinkHandsUpSucceed";
    QTest::newRow("tencent cancel") << 1 << 0 << cancel << cancelText << "one-to-one" << kTeacherIm
                                     << "MICROPHONE_CANCEL_HANDUP" << plain << kIdentity << false << false
                                     << "multipleLinkCancleHandsUpSucceed";
    QTest::newRow("tencent accept") << 1 << 0 << accept << acceptText << "one-to-one" << kTeacherIm
                                     << "MICROPHONE_APP_AGREE" << tuid << kFull << false << false
                                     << "singleLinkConnectOneselfSucceed";
    // The same command as on Agora, but here a delivered refusal does have an event.
    QTest::newRow("tencent refuse") << 1 << 0 << refuse << refuseText << "one-to-one" << kTeacherIm
                                     << "MICROPHONE_APP_REJECT" << plain << kIdentity << false << false
                                     << "rejectInteractionSuccess";
    // Tagged "upMicrophone": tracked under no id.
    QTest::newRow("tencent on the microphone") << 1 << 0 << upOnTencent << announceText << "group" << group
                                                << "MICROPHONE_APP_AGREE" << plain << kAnnouncement << false
                                                << false << "";
    // The class's vendor is Agora, yet the announcement goes to the IM group: upMicrophone()
    // follows its argument and not the stored vendor.
    QTest::newRow("on the microphone as asked, not as the class") << 0 << 0 << upOnTencent << announceText
                                                                   << "group" << group << "MICROPHONE_APP_AGREE"
                                                                   << plain << kAnnouncement << false << false
                                                                   << "";
    // Leaving the microphone tells the whole group, and the speak mode picks the type:
    // MICROPHONE_SINGLE_HANGUP for a single link, MICROPHONE_END_USER for a multiple one. On Agora
    // the same call sends nothing.
    QTest::newRow("tencent off the microphone, single link")
        << 1 << 0 << down << withMode(&SignalCommand::leaveMicrophone, SpeakModeSingle) << "group" << group
        << "MICROPHONE_SINGLE_HANGUP" << plain << kIdentity << false << false << "";
    QTest::newRow("tencent off the microphone, multiple link")
        << 1 << 1 << down << withMode(&SignalCommand::leaveMicrophone, SpeakModeMultiple) << "group" << group
        << "MICROPHONE_END_USER" << plain << kIdentity << false << false << "";
    // Either hang-up type goes under the hang-up's tag, so its result is the hang-up's.
    QTest::newRow("tencent hang-up, single link")
        << 1 << 0 << hangUp << withMode(&SignalCommand::hangUpWithRoomIds, SpeakModeSingle) << "one-to-one"
        << kTeacherIm << "MICROPHONE_SINGLE_HANGUP" << tuid << kIdentityWithRoomId << true << true
        << "hangUpSuccess";
    QTest::newRow("tencent hang-up, multiple link")
        << 1 << 1 << hangUp << withMode(&SignalCommand::hangUpWithRoomIds, SpeakModeMultiple) << "one-to-one"
        << kTeacherIm << "MICROPHONE_HANGUP" << tuid << kIdentityWithRoomId << true << true << "hangUpSuccess";
    // Unlike hangUp(), this one neither switches the role nor marks the hang-up on Tencent, and it
    // sends the shorter form without "tuid" and "trtc_id".
    QTest::newRow("tencent hang-up plus, single link") << 1 << 0 << hangUpPlus << singleHangUpText << "one-to-one"
                                                        << kTeacherIm << "MICROPHONE_SINGLE_HANGUP" << plain
                                                        << kIdentity << false << false << "hangUpSuccess";
    QTest::newRow("tencent hang-up plus, multiple link") << 1 << 1 << hangUpPlus << hangUpText << "one-to-one"
                                                          << kTeacherIm << "MICROPHONE_HANGUP" << plain
                                                          << kIdentity << false << false << "hangUpSuccess";

    // The mode is single, but the type stays MICROPHONE_HANGUP: a given text is not rebuilt to
    // suit the speak mode.
    QTest::newRow("tencent hang-up with a given text") << 1 << 0 << hangUpWith << frameHangUpText << "one-to-one"
                                                        << kTeacherIm << "MICROPHONE_HANGUP" << plain << kIdentity
                                                        << true << true << "hangUpSuccess";
    // The IM acceptance is confirmed by its own result.
    QTest::newRow("tencent acceptance confirmed") << 1 << 0 << confirm << frameAcceptText << "" << "" << ""
                                                   << QStringList() << QStringList() << false << false << "";

    // Any vendor value but Agora's sends to the teacher on IM.
    QTest::newRow("another vendor value hands up on IM") << 7 << 0 << handsUp << handUpText << "one-to-one"
                                                          << kTeacherIm << "MICROPHONE_HANDUP" << tuid << kFull
                                                          << false << false << "multipleLinkHandsUpSucceed";
}

// Runs one row in three stages: the command as sent, the role switch and hang-up mark around it,
// and the result event that follows.
void TestLinkMic::operations()
{
    QFETCH(int, vendor);
    QFETCH(int, speakMode);
    QFETCH(Operation, operation);
    QFETCH(Build, build);
    QFETCH(QString, carrier);
    QFETCH(QString, to);
    QFETCH(QString, type);
    QFETCH(QStringList, dataKeys);
    QFETCH(QStringList, profileKeys);
    QFETCH(bool, backToAudience);
    QFETCH(bool, markedAsOwnHangUp);
    QFETCH(QString, result);

    // Listening starts before the rooms are entered, because enterBothRooms() uses the recorder it
    // is given.
    EventRecorder events(manager());
    QVERIFY(enterBothRooms(events));
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturer(vendor));
    interaction()->setSpeakType(SpeakMode(speakMode));
    // Drops the calls made by room entry. From here a role switch or a message in the journals
    // belongs to the operation, which the exact counts below depend on.
    clearJournals();

    // Built before the operation runs, from the same profile and settings, so the two texts can be
    // compared character by character.
    const QString expected = build();
    operation(rtc, expected);

    const QList<Sent> sent = sentCommands();
    if (carrier.isEmpty()) {
        QCOMPARE(sent.size(), 0);
        return;
    }
    QCOMPARE(sent.size(), 1);
    const Sent &command = sent.first();
    QCOMPARE(command.carrier, carrier);
    QCOMPARE(command.to, to);
    // The builder's text, unchanged: escaped, its members in their order.
    QCOMPARE(command.text, expected);
    if (carrier == QLatin1String("one-to-one") || carrier == QLatin1String("group"))
        QCOMPARE(command.sender, ClassData::kImUserId);

    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(command.text.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.value("type").toString(), type);
    // The media type belongs to the hand-up alone; its presence on another command is as wrong as
    // its absence there.
    QCOMPARE(object.contains("videoType"), type == QLatin1String("MICROPHONE_HANDUP"));
    const QJsonObject data = object.value("data").toObject();
    // Compares the complete set of members, so an extra one fails the test just as a missing one
    // does.
    QCOMPARE(sortedKeys(data), sorted(dataKeys));
    if (dataKeys.contains("tuid"))
        QCOMPARE(data.value("tuid").toString(), ClassData::kImUserId);
    const QJsonObject user = data.value("userprofile").toObject();
    QCOMPARE(sortedKeys(user), sorted(profileKeys));
    QCOMPARE(user.value("tm_id").toString(), QStringLiteral("123456789012"));
    if (user.contains("name"))
        QCOMPARE(user.value("name").toString(), kNickname);
    if (user.contains("signal")) {
        // Compared as JSON values and not with toString(), so a number 5 would fail: both members
        // must be texts.
        QCOMPARE(user.value("signal"), QJsonValue(QStringLiteral("5")));
        QCOMPARE(user.value("deviceType"), QJsonValue(QStringLiteral("1")));
    }

    // The hang-up returns to audience before it is sent.
    const quint64 sentAt = command.sequence;
    // Both vendors are looked at, so a role switch on the wrong one is noticed as well.
    const quint64 agoraRole = lastSequence(AgoraSimulator::instance(), QStringLiteral("setClientRole"));
    const quint64 tencentRole = lastSequence(TrtcSimulator::instance(), QStringLiteral("switchRole"));
    if (backToAudience) {
        const quint64 roleAt = vendor == 0 ? agoraRole : tencentRole;
        // lastSequence() gives 0 for a missing call, and 0 would pass the order check on the next
        // line, so the call must first be shown to exist.
        QVERIFY(roleAt != 0);
        QVERIFY(roleAt < sentAt);
        if (vendor == 0) {
            // The audience role is 2 for Agora and 21 for Tencent.
            QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("setClientRole")).last().args.value("role").toInt(), 2);
        } else {
            const auto call = TrtcSimulator::instance()->calls(QStringLiteral("switchRole")).last();
            QCOMPARE(call.cloud, QStringLiteral("main"));
            QCOMPARE(call.args.value("role").toInt(), 21);
        }
    } else {
        // Both are 0 only if neither vendor was asked to switch, so the sum checks the two at
        // once.
        QCOMPARE(agoraRole + tencentRole, quint64(0));
    }
    QCOMPARE(interaction()->getInitiativeHangup(), markedAsOwnHangUp);

    // The send result comes back as an event, or as none.
    if (!result.isEmpty())
        QVERIFY(events.waitFor(result) >= 0);
    // Lets late events arrive before the exact comparison. Without it a second result, or one
    // where none is expected, could come after the check and go unseen.
    settle();
    QCOMPARE(resultEvents(events), result.isEmpty() ? QStringList() : QStringList{result});
}

// With no remembered teacher the receiver depends on the room the student is in: 31 for the
// lecturer, 32 for the assistant.
void TestLinkMic::beforeAnInvitationTheRoomsTeacher_data()
{
    QTest::addColumn<int>("teacherType");
    QTest::addColumn<QString>("peer");
    QTest::newRow("lecturer's room") << int(TeacherTypeTeacher) << QStringLiteral("31");
    QTest::newRow("assistant's room") << int(TeacherTypeAssistant) << QStringLiteral("32");
}

void TestLinkMic::beforeAnInvitationTheRoomsTeacher()
{
    QFETCH(int, teacherType);
    QFETCH(QString, peer);
    EventRecorder events(manager());
    QVERIFY(enterBothRooms(events));
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    // No invitation remembered: never an empty peer.
    RtmManager::getInstance()->getRtmInfoManager()->getAgoraRtmInfo()->setTeacherRtmUserid(QString());
    // The two ids differ, so the receiver shows which of them was chosen.
    AppProperties::teacherRtmUserId.set(31);
    AppProperties::assistantRtmUserId.set(32);
    // Changes the stored room type only; the choice between the two ids must follow it.
    rtc->setTeacherType(TeacherType(teacherType));
    clearJournals();
    rtc->hangUp(SignalCommand::hangUp(StudentProfile::frame()));
    const QList<Sent> sent = sentCommands();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().to, peer);
}

void TestLinkMic::soundThroughTheAudienceEngine()
{
    // No room has been entered yet, and the false answer tells the caller that nothing was played.
    RtcManager *rtc = manager();
    // Without the Agora engine object the caller plays it.
    QVERIFY(!rtc->playAudio(QStringLiteral("/app/resources/musics/gold.wav")));
    EventRecorder events(manager());
    QVERIFY(enterBothRooms(events));
    // Whatever the class's vendor: the student hears it once, the channel does not.
    rtc->setRtcManufacturer(RtcManufacturerTencent);
    // Clears what room entry recorded, so that the single startAudioMixing call below can only
    // come from playAudio().
    clearJournals();
    QVERIFY(rtc->playAudio(QStringLiteral("/app/resources/musics/gold.wav")));
    const auto mixing = AgoraSimulator::instance()->calls(QStringLiteral("startAudioMixing"));
    QCOMPARE(mixing.size(), 1);
    QCOMPARE(mixing.first().args.value("filePath").toString(), QStringLiteral("/app/resources/musics/gold.wav"));
    QCOMPARE(mixing.first().args.value("loopback").toBool(), true);
    QCOMPARE(mixing.first().args.value("cycle").toInt(), 1);
}

// Calls the operations without entering a room, so the engine object does not exist. They must
// return quietly, without a message or a role switch.
void TestLinkMic::nothingWithoutTheAgoraEngineObject()
{
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    // One text serves for the calls that take one; its type does not matter, as nothing may be
    // sent.
    const QString text = SignalCommand::cancelHandUp(profile());
    rtc->handsUp(text);
    rtc->cancleHandsUp(text);
    rtc->agreeInteraction(text);
    rtc->rejectInteraction(text);
    rtc->upMicrophone(RtcManufacturerAgora);
    rtc->downMicrophone();
    rtc->hangUpPlus();
    // Checked before hangUp() because that call sets the mark: this shows that neither
    // hangUpPlus() nor the operations before it did.
    QVERIFY(!interaction()->getInitiativeHangup());
    rtc->hangUp();

    QVERIFY(!rtc->getStudentLive());
    QVERIFY(sentCommands().isEmpty());
    QVERIFY(AgoraSimulator::instance()->calls().isEmpty());
    QVERIFY(TrtcSimulator::instance()->calls(QStringLiteral("switchRole")).isEmpty());
    // The hang-up is the student's own all the same.
    QVERIFY(interaction()->getInitiativeHangup());
}

// Rooms are 0 for the lecturer and 1 for the assistant. Status is 0 for no link, 1 for a raised
// hand and 2 for on the microphone. A raised hand is wound down by a cancel, an open microphone by
// a hang-up, and no link needs no command.
void TestLinkMic::switchChannel_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("windDown");

    // The raised hand must survive a switch to the room the student is already in, so no cancel is
    // expected.
    QTest::newRow("the current room, hand raised") << 0 << 0 << 1 << QStringList();
    QTest::newRow("the current room, on the microphone") << 1 << 1 << 2 << QStringList();
    QTest::newRow("to the assistant's room") << 0 << 1 << 0 << QStringList();
    QTest::newRow("to the assistant's room, hand raised") << 0 << 1 << 1 << QStringList{"MICROPHONE_CANCEL_HANDUP"};
    QTest::newRow("to the lecturer's room, on the microphone") << 1 << 0 << 2 << QStringList{"MICROPHONE_HANGUP"};
}

void TestLinkMic::switchChannel()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, status);
    QFETCH(QStringList, windDown);

    EventRecorder events(manager());
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    rtc->initRtc();
    rtc->enterRoom(TeacherType(from), true, false);
    // Joining finishes later, so the test waits until there is a channel to leave. The service is
    // tested first because it may not exist yet.
    QTRY_VERIFY(RtmSimulator::instance()->service() && !RtmSimulator::instance()->service()->joinedChannels().isEmpty());
    // Set directly, without raising a hand, so no hand-up command has gone to the teacher before
    // the switch.
    interaction()->setVideoInteractiveStatus(VideoInteractiveStatus(status));
    clearJournals();

    LogCapture log;
    const int result = rtc->switchChannel(TeacherType(to));

    QCOMPARE(result, 0);
    QCOMPARE(int(rtc->getTeacherType()), to);
    QCOMPARE(typesOf(sentCommands()), windDown);
    const QList<agora::sim::RecordedCall> engineSwitch = AgoraSimulator::instance()->calls(QStringLiteral("switchChannel"));
    // A switch to the same room ends here: the link state is kept, where a wind-down would have
    // reset it to none.
    if (from == to) {
        // Nothing at all, also with a link on.
        QCOMPARE(int(interaction()->getVideoInteractiveStatus()), status);
        QVERIFY(engineSwitch.isEmpty());
        QVERIFY(RtmSimulator::instance()->calls().isEmpty());
        return;
    }
    const bool assistant = to == 1;
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveNone);
    QCOMPARE(engineSwitch.size(), 1);
    // Token and channel have to belong together, so both are checked against the room being
    // entered.
    QCOMPARE(engineSwitch.first().args.value("token").toString(), assistant ? ClassData::kRtcTokenSec : ClassData::kRtcToken);
    QCOMPARE(engineSwitch.first().args.value("channelId").toString(),
             assistant ? ClassData::kRtcChannelSec : ClassData::kRtcChannel);
    // Exactly one channel, the new one: being still in the old channel would fail here. The join
    // completes later, hence the waiting form.
    QTRY_COMPARE(RtmSimulator::instance()->service()->joinedChannels(),
                 QStringList{assistant ? ClassData::kRtmChannelSec : ClassData::kRtmChannel});

    // Wound down towards the room being left, before anything moves.
    const quint64 switchedAt = engineSwitch.first().sequence;
    const quint64 leftAt = lastSequence(RtmSimulator::instance(), QStringLiteral("leave"));
    const quint64 joinedAt = lastSequence(RtmSimulator::instance(), QStringLiteral("join"));
    // The engine moves first, then the signalling leaves its old channel and joins the new one.
    QVERIFY(switchedAt < leftAt && leftAt < joinedAt);
    // The command has to be out before the engine moves; sent later, it would no longer go out
    // from the room it concerns.
    if (!windDown.isEmpty()) {
        const Sent command = sentCommands().first();
        QCOMPARE(command.to, kTeacherRtm);
        QVERIFY(command.sequence < switchedAt);
    }
    // On the microphone the wind-down is a hang-up and so carries that operation's other effects:
    // the role change and the mark as the student's own.
    if (status == 2) {
        QVERIFY(lastSequence(AgoraSimulator::instance(), QStringLiteral("setClientRole")) < switchedAt);
        QVERIFY(interaction()->getInitiativeHangup());
    }

    // The channel names are logged, the tokens never.
    const QString rtcChannel = assistant ? ClassData::kRtcChannelSec : ClassData::kRtcChannel;
    const QString room = assistant ? QStringLiteral("assistant") : QStringLiteral("Teacher");
    QVERIFY(log.lines().contains(QStringLiteral("切换rtc %1 频道:%2").arg(room, rtcChannel)));
    const QString all = log.lines().join('\n');
    for (const QString &secret : ClassData::secrets())
        QVERIFY2(!all.contains(secret), qPrintable(secret));
}

// Both vendors can refuse, but only the signalling's answer is returned: an engine answer of 7
// with working signalling gives 0, and 7 together with 5 gives 5. The engine's refusal shows only
// in the log.
void TestLinkMic::switchResults_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("engineAnswer");
    QTest::addColumn<QString>("failingSignallingCall"); // empty: none
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("failureLines");

    QTest::newRow("both switch") << 1 << 0 << "" << 0 << QStringList();
    QTest::newRow("the engine refuses: the signalling still moves")
        << 1 << 7 << "" << 0 << QStringList{"切换rtc assistant 频道失败:assistant-room"};
    QTest::newRow("the signalling cannot leave") << 1 << 0 << "leave" << 5
                                                 << QStringList{"切换rtm assistant 频道失败:assistant-signals"};
    QTest::newRow("the signalling cannot join") << 1 << 0 << "join" << 5
                                                << QStringList{"切换rtm assistant 频道失败:assistant-signals"};
    QTest::newRow("both refuse") << 1 << 7 << "leave" << 5
                                 << QStringList{"切换rtc assistant 频道失败:assistant-room",
                                                "切换rtm assistant 频道失败:assistant-signals"};
    // The texts are matched exactly, including the missing space after "Teacher" in the rtm line.
    QTest::newRow("back to the lecturer, both refuse")
        << 0 << 7 << "leave" << 5
        << QStringList{"切换rtc Teacher 频道失败:lecture-room", "切换rtm Teacher频道失败:lecture-signals"};
}

void TestLinkMic::switchResults()
{
    QFETCH(int, to);
    QFETCH(int, engineAnswer);
    QFETCH(QString, failingSignallingCall);
    QFETCH(int, result);
    QFETCH(QStringList, failureLines);

    RtcManager *rtc = manager();
    rtc->initRtc();
    // Enters the room opposite to the target, because a switch to the current room does nothing
    // and would never ask the vendors.
    rtc->enterRoom(to == 1 ? TeacherTypeTeacher : TeacherTypeAssistant, true, false);
    QTRY_VERIFY(RtmSimulator::instance()->service() && !RtmSimulator::instance()->service()->joinedChannels().isEmpty());
    // Set after room entry, so that the prepared answers apply to the switch and not to the entry.
    AgoraSimulator::instance()->setResult(QStringLiteral("switchChannel"), engineAnswer);
    // The failing call answers with the very number the row expects back, so the test also shows
    // that the vendor's code is passed on unchanged.
    if (!failingSignallingCall.isEmpty())
        RtmSimulator::instance()->setResult(failingSignallingCall, result);

    LogCapture log("tamso.confhub");
    QCOMPARE(rtc->switchChannel(TeacherType(to)), result);
    // The new room is stored whatever the vendors answered; nothing is retried.
    QCOMPARE(int(rtc->getTeacherType()), to);
    QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("switchChannel")).size(), 1);
    // Whole lines in order: the engine's failure comes before the signalling's. The empty list of
    // the first row means that a good switch warns of nothing.
    QCOMPARE(log.lines(QtWarningMsg), failureLines);
}

void TestLinkMic::switchWithoutTheEngineObject()
{
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    interaction()->setVideoInteractiveStatus(VideoInteractiveHandUp);
    // Only a non-zero answer is required, not a certain code. The new room is stored even so, and
    // the raised hand sends no cancel because there is nothing to send it with.
    QVERIFY(rtc->switchChannel(TeacherTypeAssistant) != 0);
    QCOMPARE(rtc->getTeacherType(), TeacherTypeAssistant);
    QVERIFY(sentCommands().isEmpty());
    QVERIFY(AgoraSimulator::instance()->calls().isEmpty());
}

void TestLinkMic::switchTencentChannel_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("lecturer") << 0;
    QTest::newRow("assistant") << 1;
}

// This call does nothing for either room: it answers 100, and the room, the link state and the
// vendors' journals stay as they were, even with the student on the microphone.
void TestLinkMic::switchTencentChannel()
{
    QFETCH(int, type);
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerTencent);
    rtc->setTeacherType(TeacherTypeTeacher);
    interaction()->setVideoInteractiveStatus(VideoInteractiveOnMic);
    QCOMPARE(rtc->switchTencentChannel(TeacherType(type)), 100);
    QCOMPARE(rtc->getTeacherType(), TeacherTypeTeacher);
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveOnMic);
    QVERIFY(sentCommands().isEmpty());
    QVERIFY(TrtcSimulator::instance()->calls().isEmpty());
}

// Pairs the two ways out of a room with the two link states. A raised hand must end in a cancel
// and an open microphone in a hang-up, on the carrier of the class's vendor.
void TestLinkMic::windDownReachesTheTeacher_data()
{
    QTest::addColumn<bool>("leave"); // else a channel switch
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("result");

    QTest::newRow("leaving agora, hand raised") << true << 0 << 1 << "peer" << "MICROPHONE_CANCEL_HANDUP"
                                                << "multipleLinkCancleHandsUpSucceed";
    // This vendor has no event for a hang-up's result.
    QTest::newRow("leaving agora, on the microphone") << true << 0 << 2 << "peer" << "MICROPHONE_HANGUP" << "";
    QTest::newRow("leaving tencent, hand raised") << true << 1 << 1 << "one-to-one" << "MICROPHONE_CANCEL_HANDUP"
                                                  << "multipleLinkCancleHandsUpSucceed";
    // The speak mode is left as the fixture gives it, and the single-link hang-up type is
    // expected.
    QTest::newRow("leaving tencent, on the microphone") << true << 1 << 2 << "one-to-one"
                                                        << "MICROPHONE_SINGLE_HANGUP" << "hangUpSuccess";
    QTest::newRow("switching channel, hand raised") << false << 0 << 1 << "peer" << "MICROPHONE_CANCEL_HANDUP"
                                                    << "multipleLinkCancleHandsUpSucceed";
    QTest::newRow("switching channel, on the microphone") << false << 0 << 2 << "peer" << "MICROPHONE_HANGUP"
                                                          << "";
}

void TestLinkMic::windDownReachesTheTeacher()
{
    QFETCH(bool, leave);
    QFETCH(int, vendor);
    QFETCH(int, status);
    QFETCH(QString, carrier);
    QFETCH(QString, type);
    QFETCH(QString, result);

    EventRecorder events(manager());
    QVERIFY(enterBothRooms(events));
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturer(vendor));
    interaction()->setVideoInteractiveStatus(VideoInteractiveStatus(status));
    // Cleared after the state is set, so the one command found below comes from leaving or
    // switching.
    clearJournals();

    if (leave)
        rtc->leaveRoom();
    else
        rtc->switchChannel(TeacherTypeAssistant);

    const QList<Sent> sent = sentCommands();
    // Exactly one command: a raised hand must not lead to a hang-up as well, nor the wind-down run
    // twice.
    QCOMPARE(typesOf(sent), QStringList{type});
    QCOMPARE(sent.first().carrier, carrier);
    QCOMPARE(sent.first().to, vendor == 0 ? kTeacherRtm : kTeacherIm);
    // Back to none, so a later leave or switch finds no link left to wind down.
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveNone);
    // Delivered although the signalling logs out or moves right after it.
    if (!result.isEmpty())
        QVERIFY(events.waitFor(result) >= 0);
    settle();
    QCOMPARE(resultEvents(events), result.isEmpty() ? QStringList() : QStringList{result});
}

QTEST_MAIN(TestLinkMic)
#include "tst_linkmic.moc"

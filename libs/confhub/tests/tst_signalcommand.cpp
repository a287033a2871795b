// Every command text the student sends, byte for byte, and the profile they are
// built from.

#include "appdatamanager.h"
#include "appproperties.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "signalcommand.h"
#include "studentprofile.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>

using Build = std::function<QString(const StudentProfile &)>;
// Lets a std::function travel in a QVariant, which addColumn and QFETCH need. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Build)

namespace {

// The values differ from field to field, so two swapped fields cannot cancel out. The Chinese
// texts make the UTF-8 conversion part of the comparison. The signed-in student test stores the
// same values by hand and compares against this profile, so a change here must be repeated there.
StudentProfile sample()
{
    StudentProfile p;
    p.unifiedId = "room-9_u1";
    p.tmId = "123456789012";
    p.avatar = "https://img.example/a.png";
    p.name = QStringLiteral("小明");
    p.subClassId = "31";
    p.subClassName = QStringLiteral("一班");
    p.trtcId = "trtc-7";
    p.imUserId = "im-7";
    return p;
}

// The fragments have no outer braces, so a row can append further pairs before closing the object.
// The order of the keys counts, because whole texts are compared.
const char kIdentity[] = R"("unifiedId":"room-9_u1","tm_id":"123456789012")";
const char kAnnouncement[] =
    R"("unifiedId":"room-9_u1","tm_id":"123456789012","avatar":"https://img.example/a.png","signal":"5","name":"小明","deviceType":"1","subClassId":"31","subClassName":"一班")";

// Returning a QByteArray makes + work between fragments and raw literals; two plain character
// arrays cannot be added.
QByteArray identity()
{
    return kIdentity;
}

QByteArray announcement()
{
    return kAnnouncement;
}

// The trtc_id comes last within userprofile, whereas tuid stands outside it, directly under data.
QByteArray full()
{
    return announcement() + R"(,"trtc_id":"trtc-7")";
}

} // namespace

// The command tests work on sample() or a copy of it, while the profile tests write to
// process-wide properties and managers. Those values outlive a slot, so a profile test first sets
// whatever it compares, and puts back any manager it removes.
class TestSignalCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCommandByteForByte_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QByteArray>("text");

        using S = SignalCommand;
        // Taking a Build parameter converts the lambda before it is streamed. The table checks the
        // exact type of a value against its column, and a bare lambda has a type of its own.
        auto row = [](const char *name, Build build, const QByteArray &text) { QTest::newRow(name) << build << text; };
        // The trailing comma belongs to the fragment, so a row without the id simply leaves it out
        // and the JSON stays valid.
        const QByteArray tuid = R"("tuid":"im-7",)";

        // MediaTypeAudioVideo is written as videoType 2 and MediaTypeAudio as 1, both as bare
        // numbers. There is a space after the first colon and nowhere else. The three closing
        // braces end userprofile, data and the command.
        row("hand up", [](const StudentProfile &p) { return S::handUp(p, MediaTypeAudioVideo); },
            R"({"type": "MICROPHONE_HANDUP","videoType":2,"data":{)" + tuid + R"("userprofile":{)" + full() + "}}}");
        row("hand up, audio only", [](const StudentProfile &p) { return S::handUp(p, MediaTypeAudio); },
            R"({"type": "MICROPHONE_HANDUP","videoType":1,"data":{)" + tuid + R"("userprofile":{)" + full() + "}}}");
        // WithoutImIds drops two things at once: tuid under data and trtc_id at the end of
        // userprofile.
        row("hand up, older form", [](const StudentProfile &p) { return S::handUp(p, MediaTypeAudio, S::Form::WithoutImIds); },
            R"({"type": "MICROPHONE_HANDUP","videoType":1,"data":{"userprofile":{)" + announcement() + "}}}");
        row("cancel hand up", [](const StudentProfile &p) { return S::cancelHandUp(p); },
            R"({"type": "MICROPHONE_CANCEL_HANDUP","data":{"userprofile":{)" + identity() + "}}}");
        row("accept", [](const StudentProfile &p) { return S::acceptInvitation(p); },
            R"({"type": "MICROPHONE_APP_AGREE","data":{)" + tuid + R"("userprofile":{)" + full() + "}}}");
        row("accept, older form", [](const StudentProfile &p) { return S::acceptInvitation(p, S::Form::WithoutImIds); },
            R"({"type": "MICROPHONE_APP_AGREE","data":{"userprofile":{)" + announcement() + "}}}");
        // Gives the same bytes as the older form of the acceptance, so a receiver cannot tell the
        // two apart by their text.
        row("on the microphone", [](const StudentProfile &p) { return S::announceOnMicrophone(p); },
            R"({"type": "MICROPHONE_APP_AGREE","data":{"userprofile":{)" + announcement() + "}}}");
        row("refuse", [](const StudentProfile &p) { return S::refuseInvitation(p); },
            R"({"type": "MICROPHONE_APP_REJECT","data":{"userprofile":{)" + identity() + "}}}");
        row("hang up", [](const StudentProfile &p) { return S::hangUp(p); },
            R"({"type": "MICROPHONE_HANGUP","data":{"userprofile":{)" + identity() + "}}}");
        // The speak mode picks the type: single gives MICROPHONE_SINGLE_HANGUP, multiple gives
        // MICROPHONE_HANGUP. Both carry the ids, but not the avatar, name or class.
        row("IM hang-up, single link", [](const StudentProfile &p) { return S::hangUpWithRoomIds(p, SpeakModeSingle); },
            R"({"type": "MICROPHONE_SINGLE_HANGUP","data":{)" + tuid + R"("userprofile":{)" + identity()
                + R"(,"trtc_id":"trtc-7"}}})");
        row("IM hang-up, multiple link", [](const StudentProfile &p) { return S::hangUpWithRoomIds(p, SpeakModeMultiple); },
            R"({"type": "MICROPHONE_HANGUP","data":{)" + tuid + R"("userprofile":{)" + identity()
                + R"(,"trtc_id":"trtc-7"}}})");
        row("short IM hang-up, single link", [](const StudentProfile &p) { return S::singleHangUp(p); },
            R"({"type": "MICROPHONE_SINGLE_HANGUP","data":{"userprofile":{)" + identity() + "}}}");
        row("off the microphone, single link", [](const StudentProfile &p) { return S::leaveMicrophone(p, SpeakModeSingle); },
            R"({"type": "MICROPHONE_SINGLE_HANGUP","data":{"userprofile":{)" + identity() + "}}}");
        // For a multiple link, leaving the microphone is MICROPHONE_END_USER, not the
        // MICROPHONE_HANGUP that hangUpWithRoomIds sends. For a single link it equals the short
        // hang-up above.
        row("off the microphone, multiple link", [](const StudentProfile &p) { return S::leaveMicrophone(p, SpeakModeMultiple); },
            R"({"type": "MICROPHONE_END_USER","data":{"userprofile":{)" + identity() + "}}}");
    }

    void everyCommandByteForByte()
    {
        QFETCH(Build, build);
        QFETCH(QByteArray, text);

        const QString command = build(sample());
        QCOMPARE(command.toUtf8(), text);
        // Parsing guards the expected texts as well: a brace forgotten both in a row and in the
        // builder would pass the byte comparison but fail here.
        QJsonParseError error;
        QJsonDocument::fromJson(command.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void valuesAreEscapedInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("written");

        // In the raw literal \n is a backslash and a letter, not a line break. The 7 input
        // characters become 10 bytes, because the quote, the backslash and the line break take two
        // each.
        QTest::newRow("quotes, backslash, line break") << QStringLiteral("a\"b\\c\nd") << QByteArray(R"(a\"b\\c\nd)");
        QTest::newRow("tab and a control character") << QStringLiteral("x\ty\x01z") << QByteArray(R"(x\ty\u0001z)");
        // Braces need no escape inside a string. Escaping the quote is what stops this name from
        // closing the profile early.
        QTest::newRow("a closing brace and quote") << QStringLiteral("\"}}") << QByteArray(R"(\"}})");
        QTest::newRow("slash stays") << QStringLiteral("a/b") << QByteArray("a/b");
    }

    void valuesAreEscapedInPlace()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, written);

        StudentProfile p = sample();
        p.name = name;
        const QByteArray text = SignalCommand::handUp(p, MediaTypeAudioVideo).toUtf8();
        // The profile is spelled out here because the name sits in its middle, where the
        // ready-made fragments hold the sample name.
        const QByteArray expected = R"({"type": "MICROPHONE_HANDUP","videoType":2,"data":{"tuid":"im-7","userprofile":{)"
            + identity() + R"(,"avatar":"https://img.example/a.png","signal":"5","name":")" + written
            + R"(","deviceType":"1","subClassId":"31","subClassName":"一班","trtc_id":"trtc-7"}}})";
        QCOMPARE(text, expected);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Reading the name back shows that the escapes decode to the exact input, not merely that
        // the text is valid JSON.
        QCOMPARE(object.value("data").toObject().value("userprofile").toObject().value("name").toString(), name);
    }

    void theProfileOfTheSignedInStudent()
    {
        AppProperties::userJoinLiveRoomId.set("room-9_u1");
        AppProperties::avatar.set("https://img.example/a.png");
        AppProperties::subClassId.set("31");
        AppProperties::subClassName.set(QStringLiteral("一班"));
        // The id is stored as a number and expected back as decimal text. 123456789012 does not
        // fit in 32 bits, so a narrower type on the way would change it.
        AppDataManager::getInstance()->setUserTmId(123456789012);
        AppDataManager::getInstance()->setUserName(QStringLiteral("小明"));
        // The two engine ids come from records reached through separate managers, not from the
        // application properties set above.
        RtcManager::getInstance()->getRtcInfoManager()->getTencentRtcInfo()->setUserid("trtc-7");
        RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo()->setUserid("im-7");

        const StudentProfile p = StudentProfile::current();
        const StudentProfile expected = sample();
        QCOMPARE(p.unifiedId, expected.unifiedId);
        QCOMPARE(p.tmId, expected.tmId);
        QCOMPARE(p.avatar, expected.avatar);
        QCOMPARE(p.name, expected.name);
        QCOMPARE(p.subClassId, expected.subClassId);
        QCOMPARE(p.subClassName, expected.subClassName);
        QCOMPARE(p.trtcId, expected.trtcId);
        QCOMPARE(p.imUserId, expected.imUserId);
    }

    void aProfileWithoutRoomRecordsIsEmptyThere()
    {
        // The originals are kept so that they can be put back. This relies on the setters not
        // deleting the manager they replace.
        RtcInfoManager *rooms = RtcManager::getInstance()->getRtcInfoManager();
        RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
        RtcManager::getInstance()->setRtcInfoManager(nullptr);
        RtmManager::getInstance()->setRtmInfoManager(nullptr);
        const StudentProfile p = StudentProfile::current();
        // Both managers return before the first comparison, because a failing QCOMPARE leaves the
        // function at once and would leave later slots with null managers.
        RtcManager::getInstance()->setRtcInfoManager(rooms);
        RtmManager::getInstance()->setRtmInfoManager(identities);
        QCOMPARE(p.trtcId, QString());
        QCOMPARE(p.imUserId, QString());
    }

    // The all-in-one frame's student lives in its properties; its acceptance
    // reads as the frame's own template, with no engine ids.
    void theFramesProfileAndAcceptance()
    {
        AppProperties::userJoinLiveRoomId.set(QStringLiteral("room-9_u1"));
        AppProperties::tmid.set(QStringLiteral("123456789012"));
        AppProperties::avatar.set(QStringLiteral("https://img.example/a.png"));
        // The quote in the name makes this test cover escaping in the acceptance too: it is stored
        // plain and appears as \" in the command.
        AppProperties::studentName.set(QStringLiteral("小\"明"));
        AppProperties::subClassId.set(QStringLiteral("31"));
        AppProperties::subClassName.set(QStringLiteral("一班"));
        // A decoy: were frame() to read the id from AppDataManager, tmId would be 999. The trtc-7
        // set next does the same for the engine id, which must stay empty.
        AppDataManager::getInstance()->setUserTmId(999);
        RtcManager::getInstance()->getRtcInfoManager()->getTencentRtcInfo()->setUserid("trtc-7");

        const StudentProfile p = StudentProfile::frame();
        QCOMPARE(p.tmId, QStringLiteral("123456789012"));
        QCOMPARE(p.name, QStringLiteral("小\"明"));
        QCOMPARE(p.trtcId, QString());
        QCOMPARE(p.imUserId, QString());
        const QString expected = QStringLiteral(
            "{\"type\": \"MICROPHONE_APP_AGREE\",\"data\":{\"userprofile\":{\"unifiedId\":\"room-9_u1\","
            "\"tm_id\":\"123456789012\",\"avatar\":\"https://img.example/a.png\",\"signal\":\"5\","
            "\"name\":\"小\\\"明\",\"deviceType\":\"1\",\"subClassId\":\"31\",\"subClassName\":\"一班\"}}}");
        QCOMPARE(SignalCommand::acceptInvitation(p, SignalCommand::Form::WithoutImIds), expected);
        // The hang-up built from the same profile uses just the two identity fields, so the name
        // and avatar set above do not appear.
        QCOMPARE(SignalCommand::hangUp(p),
                 QStringLiteral("{\"type\": \"MICROPHONE_HANGUP\",\"data\":{\"userprofile\":{\"unifiedId\":"
                                "\"room-9_u1\",\"tm_id\":\"123456789012\"}}}"));
    }
};

// The application object is created before the first slot runs. The .moc include below supplies
// the meta-object code for a Q_OBJECT class declared in a source file, without which the slots
// could not be found or linked.
QTEST_MAIN(TestSignalCommand)
#include "tst_signalcommand.moc"

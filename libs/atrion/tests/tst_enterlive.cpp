// Entering a live class through the frame against a local server: the course
// kept before the request, the reply spread for either command (Confhub's one
// spread with the frame's options), a failed request and a refused reply with
// their boxes and nothing spread, the user lists freed, and no token or
// signature of the reply in the log.

#include "frametestsupport.h"

#include "agorartcinfo.h"
#include "atrion/devicedetectionwidget.h"
#include "atrion/jseventmanager.h"
#include "classmanager.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "logcapture.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "tencentrtcinfo.h"

using namespace FrameTest;

namespace {

// Each entry goes into one credential field of roomData(), picked by index: 0 rtcToken, 1
// rtcTokenSec, 2 rtmToken, 3 tencentSign. tokensNeverReachTheLog() searches the log for each
// entry, so a credential written straight into roomData() without an entry here would not be
// looked for.
const QStringList kSecrets = {QStringLiteral("rtc-token-el1"), QStringLiteral("rtc-token-el2"),
                              QStringLiteral("rtm-token-el3"), QStringLiteral("tencent-sig-el4")};

// The room object that reply() wraps. Ids that could be confused differ on purpose: hostUserId is
// 11 and hostUserIdSec 21, so a value spread to the wrong place shows up in a comparison. Some
// types change on the way: the number 11 is expected back from AppProperties as the text "11".
QJsonObject roomData()
{
    QJsonObject room;
    room["liveMode"] = 5;
    room["rtcToken"] = kSecrets.at(0);
    room["rtcTokenSec"] = kSecrets.at(1);
    room["rtmToken"] = kSecrets.at(2);
    room["rtcChannel"] = "channel-1";
    room["rtcChannelSec"] = "channel-2";
    room["hostUserId"] = 11;
    room["hostUserIdSec"] = 21;
    room["windowUserIdSec"] = 22;
    room["videoUserIdSec"] = 23;
    room["lessonCategory"] = "simple";
    room["pushStreamStatus"] = "assistant";
    room["subClassId"] = "sub-3";
    // Differs from the "room-42" that params() sends, so a test can tell whether liveRoomId holds
    // the page's room or the reply's.
    room["liveRoomId"] = "room-from-reply";
    room["rtcUserId"] = 901;
    room["defaultTheme"] = 2;
    // Expected back twice, as userJoinLiveRoomId and as unifiedId; portrait below is likewise
    // expected under portrait and avatar.
    room["userJoinLiveRoomId"] = "9001";
    room["tmId"] = "12345678901";
    room["name"] = "Wang Xiao";
    room["portrait"] = "https://p/wang.png";
    room["teacherRtmUserId"] = 31;
    room["tolvikLecturerId"] = 41;
    room["tolvikTutorId"] = 42;
    // One empty and one filled address cover both outcomes in a single reply: the three-split
    // entry must hide the lecturer's subsidiary view and show the tutor's.
    room["extTolvikLecturerUrl"] = "";
    room["extTolvikTutorUrl"] = "https://tolvik.example/tutor";
    // The first entry repeats the room's own hostUserId 11; 14 and 17 occur only here. Finding all
    // three as main streams therefore shows that the whole list was read and not just the single
    // field.
    room["userList"] = QJsonArray{QJsonObject{{"hostUserId", 11}, {"windowUserId", 12}, {"videoUserId", 13}},
                                  QJsonObject{{"hostUserId", 14}, {"windowUserId", 15}, {"videoUserId", 16}},
                                  QJsonObject{{"hostUserId", 17}, {"windowUserId", 18}, {"videoUserId", 19}}};
    room["wholeBodySize"] = "16:9";
    room["rtcManufacturer"] = "tencent";
    room["tencentSdkAppId"] = 1400000001;
    room["tencentUserId"] = "tencent-user";
    room["tencentTeacherUserid"] = QJsonArray{"teacher-a"};
    room["tencentSign"] = kSecrets.at(3);
    room["tencentChannel"] = "tencent-room";
    return room;
}

// Wraps a room in the service's envelope. The successful entries use rpco 200; the refused rows
// pass 500 with the same room, so that the code alone decides.
QByteArray reply(const QJsonObject &room, int rpco = 200)
{
    return QJsonDocument(QJsonObject{{"rpco", rpco}, {"msg", "ok"}, {"rpbd", room}}).toJson(QJsonDocument::Compact);
}

// The three parameters of an entry command: the course as compact JSON text, the chat address, and
// the object naming the page's room. Only the course can be replaced by a test. Its lessonId is a
// string here while productId is a number, and the tests check that each keeps its kind.
QJsonArray params(const QJsonObject &course = {{"productId", 31}, {"lessonId", "501"}, {"subjectId", 2},
                                                 {"classId", 601}, {"liveRoomName", "第一讲"}})
{
    return {compact(course), "about:blank#chat", compact({{"liveRoomId", "room-42"}})};
}

} // namespace

class TestEnterLive : public QObject
{
    Q_OBJECT

private slots:
    void threeSplitEntrySpreadsTheReply();
    void wholeBodyEntryTakesItsLayout();
    void failedRequests_data();
    void failedRequests();
    void refusedReplies_data();
    void refusedReplies();
    void courseWithoutSubjectRemovesIt();
    void tokensNeverReachTheLog();

private:
    // Sends the command through the frame's event manager, as a map of the type and the encoded
    // parameters, so a test covers the dispatch as well as the entry itself. The result is the
    // command's own: true for an entered class, false for a failed request or a refused reply.
    bool enter(const QString &type, const QJsonArray &parameters = params())
    {
        return FrameFixture::controller()->getEventManager()->processJsEvent(
            new QMap<QString, QVariant>{{QStringLiteral("type"), type},
                                        {QStringLiteral("jsonBytes"), commandText(type, parameters)}});
    }
};

void TestEnterLive::threeSplitEntrySpreadsTheReply()
{
    // The reply must be scripted before enter(), because the request is made during that call.
    FrameFixture frame;
    frame.server->setJsonReply(kJoinPath, reply(roomData()));
    // A baseline and not an assumed zero: only lists created by this entry and not released would
    // make the later count differ.
    const int listsBefore = JsonUtil::liveMapListCount();
    Controller *controller = frame.controller();

    // The checks below follow without any waiting, so the request, the spreading of the reply and
    // the showing of the device check must all be finished when enter() returns.
    QVERIFY(enter(QStringLiteral("MYCOURSE.lookLiveVideo3")));
    // The request named the page's room.
    QCOMPARE(QJsonDocument::fromJson(frame.server->lastRequest(kJoinPath).body).object().value("liveRoomId").toString(),
             QStringLiteral("room-42"));
    // This command sets the study type itself; the whole-body one leaves it alone, as the next
    // test shows.
    QCOMPARE(controller->getStudyType(), StudyThreeSplitLive);
    ClassManager *classes = ClassManager::getInstance();
    QCOMPARE(classes->getLiveMode(), LiveModeThreeSplitInteraction);
    QVERIFY(controller->getDeviceDetectionWidget()->isVisible());

    // The course, before the request.
    QCOMPARE(qApp->property("productId"), QVariant(31.0));
    QCOMPARE(qApp->property("lessonId"), QVariant(QStringLiteral("501")));
    QCOMPARE(AppProperties::lessonName.get(), QStringLiteral("第一讲"));
    QCOMPARE(AppProperties::classId.get(), 601);
    QCOMPARE(AppProperties::liveChatUrl.get(), QStringLiteral("about:blank#chat"));
    QCOMPARE(AppProperties::answerScene.get(), QStringLiteral("0"));
    // The reply, over the properties, ClassManager and the wrapper.
    QCOMPARE(AppProperties::liveRoomId.get(), QStringLiteral("room-from-reply"));
    QCOMPARE(AppProperties::rtcToken.get(), kSecrets.at(0));
    QCOMPARE(AppProperties::hostUserId.get(), QStringLiteral("11"));
    QCOMPARE(AppProperties::rtcUserId.get(), 901);
    QCOMPARE(AppProperties::userJoinLiveRoomId.get(), QStringLiteral("9001"));
    QCOMPARE(AppProperties::unifiedId.get(), QStringLiteral("9001"));
    QCOMPARE(AppProperties::portrait.get(), QStringLiteral("https://p/wang.png"));
    QCOMPARE(AppProperties::avatar.get(), QStringLiteral("https://p/wang.png"));
    QCOMPARE(AppProperties::studentName.get(), QStringLiteral("Wang Xiao"));
    QCOMPARE(AppProperties::tmId.get(), QStringLiteral("12345678901"));
    QCOMPARE(classes->getCurriculumType(), CurriculumSimple);
    QCOMPARE(AppProperties::pushStreamStatus.get(), QStringLiteral("assistant"));
    QCOMPARE(RtcManager::getInstance()->getTeacherType(), TeacherTypeAssistant);
    // Empty lecturer courseware, a tutor's one: hidden and shown, both kept.
    QCOMPARE(classes->getLecturerPptUrl(), QString());
    QCOMPARE(classes->getCounselorPptUrl(), QStringLiteral("https://tolvik.example/tutor"));
    QCOMPARE(classes->getLectureSubsidiaryViewType(), SubsidiaryViewHidden);
    QCOMPARE(classes->getCounselorSubsidiaryViewType(), SubsidiaryViewShown);
    QCOMPARE(AppProperties::tolvikTutorId.get(), 42);
    // Three lecturer stream users in order, the assistant's one; no list left behind.
    AgoraRtcInfo *agora = RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo();
    // 11, 14 and 17 are the hostUserId of the three userList entries; 21 is the room's
    // hostUserIdSec. The other ids of each entry, such as 12 and 13, are not checked here.
    QVERIFY(agora->isLectureMainStream(11) && agora->isLectureMainStream(14) && agora->isLectureMainStream(17));
    QVERIFY(agora->isCounselorMainStream(21));
    QCOMPARE(JsonUtil::liveMapListCount(), listsBefore);
    // The reply's "tencent" becomes the manufacturer, yet the Agora users checked above were
    // filled as well: both sets of information are spread, whichever manufacturer is named.
    QCOMPARE(RtcManager::getInstance()->getRtcManufacturer(), RtcManufacturerTencent);
    TencentRtcInfo *tencent = RtcManager::getInstance()->getRtcInfoManager()->getTencentRtcInfo();
    QCOMPARE(tencent->getUserid(), QStringLiteral("tencent-user"));
    QCOMPARE(tencent->getRoomId(), QStringLiteral("tencent-room"));
    QCOMPARE(tencent->getTeacherUserid(), QStringList{QStringLiteral("teacher-a")});
    // Three-split: the proportion stays as it was.
    QCOMPARE(RtcManager::getInstance()->getInteractionManager()->getVideoProportion(), QString());
}

void TestEnterLive::wholeBodyEntryTakesItsLayout()
{
    FrameFixture frame;
    frame.server->setJsonReply(kJoinPath, reply(roomData()));
    Controller *controller = frame.controller();
    // A study type that no entry command in these tests sets. If the whole-body entry wrote one,
    // the comparison after it would fail.
    controller->setStudyType(StudyThreeSplitPlayback);
    // The reply's lecturer address is empty, so spreading it into ClassManager would wipe this
    // value; finding it again proves that the entry went around ClassManager.
    ClassManager::getInstance()->setLecturerPptUrl(QStringLiteral("https://kept.example"));

    QVERIFY(enter(QStringLiteral("MYCOURSE.lookWholeBodyLive")));
    QCOMPARE(ClassManager::getInstance()->getLiveMode(), LiveModeWholeBody);
    QCOMPARE(controller->getStudyType(), StudyThreeSplitPlayback);
    QVERIFY(controller->getDeviceDetectionWidget()->isVisible());
    // The partner courseware as properties; ClassManager's stays.
    QCOMPARE(AppProperties::extTolvikTutorUrl.get(), QStringLiteral("https://tolvik.example/tutor"));
    QCOMPARE(ClassManager::getInstance()->getLecturerPptUrl(), QStringLiteral("https://kept.example"));
    // Comes from the reply's wholeBodySize. The three-split test gets the same field and expects
    // an empty proportion, so the command decides whether it is used.
    QCOMPARE(RtcManager::getInstance()->getInteractionManager()->getVideoProportion(), QStringLiteral("16:9"));
}

// The critical text is compared as a whole line, the box text only as a part of the message. The 3
// in the expected lines comes neither from the HTTP status nor from the body's code, which are
// both 500.
void TestEnterLive::failedRequests_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("critical");
    QTest::addColumn<QString>("box");
    QTest::newRow("three-split") << "MYCOURSE.lookLiveVideo3" << "进入服务进入直播间失败,错误代码code为(3)"
                                 << "网络异常，进入直播间失败";
    QTest::newRow("whole-body") << "MYCOURSE.lookWholeBodyLive" << "进入直播间失败,code为:3" << "进入直播间失败";
}

void TestEnterLive::failedRequests()
{
    QFETCH(QString, type);
    QFETCH(QString, critical);
    QFETCH(QString, box);
    FrameFixture frame;
    // The status alone makes this a failed request, in contrast to refusedReplies(), where the
    // request succeeds and the content is turned down.
    frame.server->setReply(kJoinPath, scriptedReply(500, R"({"code":500})"));
    // A value from before the request: an entry that cleared or replaced the token on failure
    // would be caught, which an empty starting value could not show for clearing.
    AppProperties::rtcToken.set(QStringLiteral("earlier"));
    LogCapture log("tamso.atrion");

    QVERIFY(!enter(type));
    // The complete list is compared, so a second critical line would fail the test as much as a
    // missing one.
    QCOMPARE(log.lines(QtCriticalMsg), QStringList{critical});
    QCOMPARE(frame.fixture->boxes.count(), 1);
    QCOMPARE(frame.fixture->boxes.last().text.contains(box), true);
    // The page's room stays, nothing of a reply is spread, no device check.
    QCOMPARE(AppProperties::liveRoomId.get(), QStringLiteral("room-42"));
    QCOMPARE(AppProperties::rtcToken.get(), QStringLiteral("earlier"));
    // The widget does not exist at all here, which is stricter than being hidden; the successful
    // entries expect it to be visible.
    QVERIFY(!FrameFixture::controller()->getDeviceDetectionWidget());
}

// Bodies that arrive properly but must be turned down: a refusing rpco, a missing rpco, and JSON
// whose top level is an array. The first two carry the full room, so a handler that looked only at
// rpbd would enter the class.
void TestEnterLive::refusedReplies_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");
    const QString threeSplit = QStringLiteral("请求服务返回的结果异常，进入直播间失败");
    QTest::newRow("three-split, rpco 500") << "MYCOURSE.lookLiveVideo3" << reply(roomData(), 500) << threeSplit;
    QTest::newRow("three-split, no rpco") << "MYCOURSE.lookLiveVideo3"
                                         << QJsonDocument(QJsonObject{{"rpbd", roomData()}}).toJson() << threeSplit;
    QTest::newRow("three-split, not an object") << "MYCOURSE.lookLiveVideo3" << QByteArray("[1,2]") << threeSplit;
    QTest::newRow("whole-body, rpco 500") << "MYCOURSE.lookWholeBodyLive" << reply(roomData(), 500)
                                          << QStringLiteral("进入直播间失败");
}

void TestEnterLive::refusedReplies()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    FrameFixture frame;
    frame.server->setJsonReply(kJoinPath, body);
    // Neither entry command sets this mode: they lead to LiveModeThreeSplitInteraction and
    // LiveModeWholeBody. Finding it afterwards shows that a refusal leaves the live mode
    // untouched.
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    AppProperties::rtcToken.set(QStringLiteral("earlier"));
    const int listsBefore = JsonUtil::liveMapListCount();
    LogCapture log("tamso.atrion");

    QVERIFY(!enter(type));
    // Warnings are filtered and counted, so unrelated ones are tolerated, but the refusal must be
    // reported exactly once.
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("进入直播间失败,参数异常")).size(), 1);
    // Only the last debug line is fixed: the failure must be what closes the attempt in the log.
    QCOMPARE(log.lines(QtDebugMsg).last(), QStringLiteral("进入直播间失败"));
    QCOMPARE(frame.fixture->boxes.count(), 1);
    QVERIFY(frame.fixture->boxes.last().text.contains(box));
    QCOMPARE(ClassManager::getInstance()->getLiveMode(), LiveModeThreeSplitStrip);
    QCOMPARE(AppProperties::rtcToken.get(), QStringLiteral("earlier"));
    // The refused bodies with a room contain a userList too, so this also covers lists that might
    // be built before the refusal.
    QCOMPARE(JsonUtil::liveMapListCount(), listsBefore);
    QVERIFY(!FrameFixture::controller()->getDeviceDetectionWidget());
}

void TestEnterLive::courseWithoutSubjectRemovesIt()
{
    FrameFixture frame;
    frame.server->setJsonReply(kJoinPath, reply(roomData()));
    // Planted so that the missing property below can only mean removal, not that it had yet to be
    // set.
    AppProperties::subjectId.set(QStringLiteral("earlier"));
    // This course has a lessonId and nothing else; productId, subjectId and classId are all
    // absent.
    QVERIFY(enter(QStringLiteral("MYCOURSE.lookLiveVideo3"), params({{"lessonId", 1024}})));
    // An invalid QVariant means that the dynamic property does not exist, which differs from one
    // holding an empty string.
    QVERIFY(!qApp->property("subjectId").isValid());
    QVERIFY(!qApp->property("productId").isValid());
    // A number stays a number.
    QVERIFY(qApp->property("lessonId").userType() != int(QMetaType::QString));
    QCOMPARE(qApp->property("lessonId").toLongLong(), qint64(1024));
    // Read through AppProperties, a missing classId comes back as 0.
    QCOMPARE(AppProperties::classId.get(), 0);
}

void TestEnterLive::tokensNeverReachTheLog()
{
    FrameFixture frame;
    frame.server->setJsonReply(kJoinPath, reply(roomData()));
    // Constructed without a category, unlike the captures in the other tests, which name
    // tamso.atrion.
    LogCapture log;
    QVERIFY(enter(QStringLiteral("MYCOURSE.lookLiveVideo3")));
    const QStringList result = log.lines().filter(QStringLiteral("请求进入直播间结果:"));
    QCOMPARE(result.size(), 1);
    // The reply is logged, its credentials masked.
    QVERIFY(result.first().contains(QStringLiteral("room-from-reply")));
    QVERIFY(result.first().contains(QStringLiteral("***")));
    // Goes through all captured lines and not only the reply's, since a token could also be logged
    // while it is being stored.
    for (const QString &line : log.lines()) {
        for (const QString &secret : kSecrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

QTEST_MAIN(TestEnterLive)
#include "tst_enterlive.moc"

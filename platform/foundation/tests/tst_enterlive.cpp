/*
 * Tests entering a live room in two halves: HttpUtil::enterLive posts the room id and token to a
 * local TestHttpServer and hands back the raw reply, and JsonUtil::enterLive turns such a reply
 * into a flat map of QVariants. The request tests share the HttpUtil singleton and the liveRoomId
 * property of qApp, so init and cleanup reset both around each run. The parse tests follow
 * ownership: list fields sit in the map as raw pointers, which freeLists has to release before the
 * map goes, and liveMapListCount shows whether that happened.
 */
#include "httputil.h"
#include "jsonutil.h"
#include "testhttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kToken = QStringLiteral("lgtk-enter-live-55aa");

// A set makes the comparison independent of order. Map keys are unique here, so the conversion
// loses nothing.
QSet<QString> keysOf(const QMap<QString, QVariant> &map)
{
    const QStringList keys = map.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// Clearing the map alone would drop the pointers and leak the lists behind them. The loop hands
// over every value, list or not, so deleteMapList has to accept what mapList returns for a plain
// value.
void freeLists(QMap<QString, QVariant> &map)
{
    for (const QVariant &value : map)
        JsonUtil::deleteMapList(JsonUtil::mapList(value));
    map.clear();
}

// Every field the opener reads, in the envelope the service uses.
const char kFullReply[] =
    R"({)"
    R"("rpco": 200, "msg": "ok", "extra": "not kept",)"
    R"("rpbd": {)"
    R"("interactionType": "game", "havePublishGame": true, "publishGameId": "g-7", "gameUrl": "https://g/",)"
    R"("gameTheme": "sea", "linkVideoUsers": [{"rtcUserId": 5001, "videoPosition": 2, "userName": "Li", "userPortrait": "p"}],)"
    R"("liveMode": 5, "rtmToken": "rtm-t", "rtmTokenSec": "rtm-t2", "rtcToken": "rtc-t", "rtcTokenSec": "rtc-t2",)"
    R"("rtcChannel": "ch", "rtcChannelSec": "ch2", "rtmUserId": "77", "rtmUserIdSec": "78",)"
    R"("hostUserId": 11, "hostUserIdSec": 21, "windowUserId": 12, "windowUserIdSec": 22,)"
    R"("videoUserId": 13, "videoUserIdSec": 23, "lessonCategory": "simple", "pushStreamStatus": "teacher",)"
    R"("subClassId": "sc", "subClassName": "Class A", "liveRoomId": "room-9", "rtmChannel": "rc", "rtmChannelSec": "rc2",)"
    R"("rtcUserId": 901, "rtcUserIdSec": "902", "defaultTheme": 2, "userJoinLiveRoomId": 9001, "tmId": "12345678901",)"
    R"("name": "Wang", "portrait": "https://p/1.png", "teacherRtmUserId": 31, "assistantRtmUserId": 32,)"
    R"("liveCameraSwitch": "on", "subclassLiveCameraSwitch": "off", "tolvikLecturerId": 41, "tolvikTutorId": 42,)"
    R"("extTolvikLecturerUrl": "", "extTolvikTutorUrl": "https://t/", "userList": [{"hostUserId": 11, "windowUserId": 12, "videoUserId": 13}, 7],)"
    R"("wholeBodySize": "16:9", "rtcManufacturer": "tencent", "tencentSdkAppId": 1400000001, "tencentUserId": "tu",)"
    R"("tencentTeacherUserid": ["t1", "t2"], "tencentSign": "sig", "tencentChannel": "tc",)"
    R"("tencentIMAppId": "18446744073709551615", "tencentIMUserid": "imu", "tencentIMSig": "ims", "tencentIMGroupId": "grp",)"
    R"("somethingElse": 1)"
    R"(})"
    R"(})";

} // namespace

class EnterLiveTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestCarriesRoomAndToken();
    void requestFailures_data();
    void requestFailures();

    void parsesEveryFieldInItsReading();
    void unusableReplies_data();
    void unusableReplies();
    void fieldsFromTopLevel();
    void absentFieldsStayAbsent();
    void replacedListIsFreed();

private:
    TestHttpServer *m_server = nullptr;
};

void EnterLiveTest::init()
{
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
    // The client is one shared instance, so a token set by an earlier test would otherwise still
    // be there.
    HttpUtil::getInstance()->clearCredentials();
    HttpUtil::getInstance()->setServiceAddress(m_server->baseUrl());
    // Setting an invalid QVariant removes a dynamic property, so a test that needs a room has to
    // set one itself.
    qApp->setProperty("liveRoomId", QVariant());
}

void EnterLiveTest::cleanup()
{
    HttpUtil::getInstance()->clearCredentials();
    // Zero brings back the client's default timeout.
    HttpUtil::getInstance()->setTimeoutMs(0);
    qApp->setProperty("liveRoomId", QVariant());
    delete m_server;
    m_server = nullptr;
}

void EnterLiveTest::requestCarriesRoomAndToken()
{
    m_server->setJsonReply(QStringLiteral("/edulearn/live/room/student/join"), R"({"rpco":200,"rpbd":{}})");
    HttpUtil::getInstance()->setLoginToken(kToken);
    // The room id travels through this application property; the call below passes just the
    // address and the reply buffer.
    qApp->setProperty("liveRoomId", QStringLiteral("room-42"));

    QByteArray reply;
    const int code = HttpUtil::getInstance()->enterLive(
        m_server->url(QStringLiteral("/edulearn/live/room/student/join")).toString(), reply);
    QCOMPARE(code, 0);
    QCOMPARE(reply, QByteArray(R"({"rpco":200,"rpbd":{}})"));

    const RecordedRequest request = m_server->lastRequest(QStringLiteral("/edulearn/live/room/student/join"));
    QCOMPARE(request.method, QByteArray("POST"));
    // The token goes along because init made this server the service address; a request to another
    // origin would be sent without it.
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
    QVERIFY(request.header("Content-Type").startsWith("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(QStringLiteral("liveRoomId")).toString(), QStringLiteral("room-42"));
}

void EnterLiveTest::requestFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::newRow("server error") << 500 << QByteArray(R"({"rpco":500})") << int(HttpUtil::HttpStatusError);
    QTest::newRow("not json") << 200 << QByteArray("<html>") << int(HttpUtil::InvalidJson);
    QTest::newRow("empty body") << 200 << QByteArray() << int(HttpUtil::InvalidJson);
    // An rpco of 403 inside an HTTP 200 reply is not a transport failure. The call returns Ok and
    // leaves the refusal for the caller to read from the body.
    QTest::newRow("refusal is still delivered") << 200 << QByteArray(R"({"rpco":403})") << int(HttpUtil::Ok);
}

void EnterLiveTest::requestFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    ScriptedReply scripted;
    scripted.status = status;
    scripted.body = body;
    scripted.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    m_server->setReply(QStringLiteral("/join"), scripted);
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->enterLive(m_server->url(QStringLiteral("/join")).toString(), reply), code);

    // An empty address is refused before any request, whatever the row scripted for the server.
    QCOMPARE(HttpUtil::getInstance()->enterLive(QString(), reply), int(HttpUtil::InvalidUrl));
}

void EnterLiveTest::parsesEveryFieldInItsReading()
{
    // The count covers the whole process, so the test measures the difference from here and not an
    // absolute number.
    const int listsBefore = JsonUtil::liveMapListCount();
    QMap<QString, QVariant> map;
    QVERIFY(JsonUtil::enterLive(kFullReply, &map));
    // Two lists are created, for linkVideoUsers and userList. The array in tencentTeacherUserid
    // becomes a QStringList and adds nothing to the count.
    QCOMPARE(JsonUtil::liveMapListCount(), listsBefore + 2);

    // Comparing whole key sets catches a field that is missing as well as one too many: the
    // reply's "extra" and "somethingElse" must both be dropped.
    const QSet<QString> expected{
        "rpco", "rpbd", "interactionType", "havePublishGame", "publishGameId", "gameUrl", "gameTheme",
        "linkVideoUsers", "liveMode", "rtmToken", "rtmTokenSec", "rtcToken", "rtcTokenSec", "rtcChannel",
        "rtcChannelSec", "rtmUserId", "rtmUserIdSec", "hostUserId", "hostUserIdSec", "windowUserId",
        "windowUserIdSec", "videoUserId", "videoUserIdSec", "lessonCategory", "pushStreamStatus", "subClassId",
        "subClassName", "liveRoomId", "rtmChannel", "rtmChannelSec", "rtcUserId", "rtcUserIdSec", "defaultTheme",
        "userJoinLiveRoomId", "tmId", "name", "portrait", "teacherRtmUserId", "assistantRtmUserId",
        "liveCameraSwitch", "subclassLiveCameraSwitch", "tolvikLecturerId", "tolvikTutorId",
        "extTolvikLecturerUrl", "extTolvikTutorUrl", "userList", "wholeBodySize", "rtcManufacturer",
        "tencentSdkAppId", "tencentUserId", "tencentTeacherUserid", "tencentSign", "tencentChannel",
        "tencentIMAppId", "tencentIMUserid", "tencentIMSig", "tencentIMGroupId"};
    QCOMPARE(keysOf(map), expected);

    QCOMPARE(map.value("rpco").toInt(), 200);
    // The room data is kept a second time under rpbd as JSON text, so it has to be parsed again
    // before a field can be looked up.
    const QJsonObject rpbd = QJsonDocument::fromJson(map.value("rpbd").toString().toUtf8()).object();
    QCOMPARE(rpbd.value("gameTheme").toString(), QStringLiteral("sea"));
    QCOMPARE(map.value("havePublishGame").toBool(), true);
    // The stored type is checked on its own, because toInt would also turn the string "5" into 5
    // and hide a wrong reading.
    QCOMPARE(map.value("liveMode").userType(), int(QMetaType::Int));
    QCOMPARE(map.value("liveMode").toInt(), 5);
    // The reading belongs to the field and not to the JSON type: the number 11 is expected as text
    // here, while the string "902" below is expected as an int.
    QCOMPARE(map.value("hostUserId").toString(), QStringLiteral("11"));
    QCOMPARE(map.value("rtcUserIdSec").toInt(), 902);
    QCOMPARE(map.value("userJoinLiveRoomId").toString(), QStringLiteral("9001"));
    QCOMPARE(map.value("tmId").toString(), QStringLiteral("12345678901"));
    QCOMPARE(map.value("extTolvikLecturerUrl").toString(), QString());
    QCOMPARE(map.value("tencentSdkAppId").toInt(), 1400000001);
    QCOMPARE(map.value("tencentTeacherUserid").toStringList(), QStringList({"t1", "t2"}));
    // This is 2^64 - 1, the largest unsigned 64-bit value. A double has 53 bits of precision and a
    // signed 64-bit integer stops at half of it, so the id arrives as a string and must be read as
    // unsigned.
    QCOMPARE(map.value("tencentIMAppId").toULongLong(), Q_UINT64_C(18446744073709551615));

    VariantMapPtrList *links = JsonUtil::mapList(map.value("linkVideoUsers"));
    QVERIFY(links);
    QCOMPARE(links->size(), 1);
    QCOMPARE(links->first()->value("rtcUserId").toString(), QStringLiteral("5001"));
    QCOMPARE(links->first()->value("videoPosition").toInt(), 2);

    VariantMapPtrList *users = JsonUtil::mapList(map.value("userList"));
    QVERIFY(users);
    QCOMPARE(users->size(), 1); // the non-object element is skipped
    QCOMPARE(users->first()->value("windowUserId").toInt(), 12);

    // The registered name both libraries convert by.
    QCOMPARE(QMetaType::type("QList <QVariantMap *> *"), qMetaTypeId<VariantMapPtrList *>());
    // Both links and users point into lists that this call deletes, so neither may be used after
    // it.
    freeLists(map);
    QCOMPARE(JsonUtil::liveMapListCount(), listsBefore);
}

void EnterLiveTest::unusableReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("parsed");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not json") << QByteArray("rpco=200") << false;
    QTest::newRow("array") << QByteArray("[1,2]") << false;
    // An object that parses counts as success even when it yields no field; the map stays empty,
    // just as it does for the failures above.
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("only unknown keys") << QByteArray(R"({"code":0,"message":"ok"})") << true;
}

void EnterLiveTest::unusableReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, parsed);
    QMap<QString, QVariant> map;
    QCOMPARE(JsonUtil::enterLive(reply, &map), parsed);
    QVERIFY(map.isEmpty());
    // Without a map the call fails for each row, including those whose reply parses.
    QVERIFY(!JsonUtil::enterLive(reply, nullptr));
}

void EnterLiveTest::fieldsFromTopLevel()
{
    QMap<QString, QVariant> map;
    // Top-level fields are read as well, but liveMode 5 from rpbd replaces the outer 4. The rpco
    // given as the string "500" still reads as 500.
    QVERIFY(JsonUtil::enterLive(R"({"rpco":"500","liveMode":4,"rpbd":{"liveMode":5}})", &map));
    QCOMPARE(map.value("rpco").toInt(), 500);
    QCOMPARE(map.value("liveMode").toInt(), 5); // the room data wins
    map.clear();
    // With no rpbd the outer object supplies the fields, and no rpbd key is made up for the map.
    QVERIFY(JsonUtil::enterLive(R"({"rpco":200,"liveMode":4,"rtcManufacturer":"agora"})", &map));
    QCOMPARE(map.value("liveMode").toInt(), 4);
    QCOMPARE(map.value("rtcManufacturer").toString(), QStringLiteral("agora"));
    QVERIFY(!map.contains("rpbd"));
}

void EnterLiveTest::absentFieldsStayAbsent()
{
    QMap<QString, QVariant> map;
    // A null, a string where a list is wanted and a null id each leave their key out, so a caller
    // can tell absence with contains instead of meeting an empty value.
    QVERIFY(JsonUtil::enterLive(R"({"rpco":200,"rpbd":{"linkVideoUsers":null,"userList":"x","tmId":null}})", &map));
    QVERIFY(!map.contains("linkVideoUsers"));
    QVERIFY(!map.contains("userList"));
    QVERIFY(!map.contains("tmId"));
    QCOMPARE(keysOf(map), QSet<QString>({"rpco", "rpbd"}));
}

void EnterLiveTest::replacedListIsFreed()
{
    const int listsBefore = JsonUtil::liveMapListCount();
    QMap<QString, QVariant> map;
    QVERIFY(JsonUtil::enterLive(R"({"rpbd":{"userList":[{"hostUserId":1}]}})", &map));
    // The same map is filled again without freeLists in between. The parser has to delete the list
    // it replaces: the count ends one above the start, where a leak would make it two.
    QVERIFY(JsonUtil::enterLive(R"({"rpbd":{"userList":[{"hostUserId":2}]}})", &map));
    QCOMPARE(JsonUtil::mapList(map.value("userList"))->first()->value("hostUserId").toInt(), 2);
    QCOMPARE(JsonUtil::liveMapListCount(), listsBefore + 1);
    freeLists(map);
    QCOMPARE(JsonUtil::liveMapListCount(), listsBefore);
}

QTEST_MAIN(EnterLiveTest)
#include "tst_enterlive.moc"

// The calls and replies of recorded lessons against the local test server:
// the marks and the mark list, the recorded barrage, the login-status check,
// and the one body that binds a screenshot to its lesson.
#include "appproperties.h"
#include "httputil.h"
#include "jsonutil.h"
#include "testhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Lets the struct travel in a QVariant, which QTest::addColumn and QFETCH need for the binding
// column.
Q_DECLARE_METATYPE(HttpUtil::ScreenShotBinding)

namespace {

const QString kToken = QStringLiteral("lgtk-playback-51c3");
const QString kMarksPath = QStringLiteral("/edulearn/learning/center/course/mark/topic/lesson/baseInfo");
const QString kMarkListPath = QStringLiteral("/edulearn/learning/center/course/mark/topic/lesson/markList");
const QString kLoginStatusPath = QStringLiteral("/student/user/user/getLoginStatus");
const QString kBindPath = QStringLiteral("/wrong_topic/v2");

// A scripted reply that cuts the connection instead of answering; the client is expected to report
// it as NetworkError.
ScriptedReply dropped()
{
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

// Builds an expected record from key and value pairs. The QVariant keeps the C++ type of the
// argument, and compareRecords checks that type, so a helper's parameter types are part of the
// expectation. A key given twice would keep its last value.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &entry : entries)
        result.insert(entry.first, entry.second);
    return result;
}

// Copies the records out of a list of pointers so they can be compared by value. Nothing is freed
// here: the caller still has to delete the records or the list.
QList<QVariantMap> taken(VariantMapPtrList *list)
{
    QList<QVariantMap> records;
    for (const QVariantMap *record : qAsConst(*list))
        records.append(*record);
    return records;
}

// One image address fills both imageUrl and thumbnailUrl, so a reply described with this helper
// must carry the same address in both. The shot time is 64 bits wide, and texts left out are
// expected as empty strings under keys that are still present.
QVariantMap mark(qint64 shotTime, const QString &user, const QString &annotation = QString(),
                 const QString &image = QString())
{
    return map({{"shotTime", shotTime}, {"markUser", user}, {"annotation", annotation},
                {"imageUrl", image}, {"thumbnailUrl", image}});
}

// The answer result is expected as an unsigned int; a parser storing a signed one would fail the
// type check even with an equal value.
QVariantMap card(qint64 shotTime, const QString &id, uint result)
{
    return map({{"shotTime", shotTime}, {"thirdId", id}, {"answerResult", result}});
}

// Type 0 and an empty nick are the defaults expected when a message does not carry these members.
QVariantMap barrage(int second, const QString &content, int type = 0, const QString &nick = QString())
{
    return map({{"second", second}, {"content", content}, {"messageType", type}, {"nick", nick}});
}

// The received flag is stored under "status" as a bool, also when the reply wrote it as text.
QVariantMap envelope(qint64 shotTime, const QString &id, const QString &room, bool received)
{
    return map({{"shotTime", shotTime}, {"redEnvelopeId", id}, {"liveRoomId", room}, {"status", received}});
}

// What a record holds, compared key by key with its type.
void compareRecords(const QList<QVariantMap> &actual, const QList<QVariantMap> &expected)
{
    // The sizes are compared first, so the at(i) calls below stay in range for both lists. A
    // failing QCOMPARE returns from this helper alone: the test is marked as failed, yet its
    // caller runs on and can still free its records.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // QVariantMap returns its keys sorted, so the order of insertion plays no part, while a
        // missing or additional key does fail.
        QCOMPARE(actual.at(i).keys(), expected.at(i).keys());
        for (const QString &key : expected.at(i).keys()) {
            QCOMPARE(actual.at(i).value(key), expected.at(i).value(key));
            // QVariant can treat numbers of different types as equal, for example int 2 and uint
            // 2, so the type needs a check of its own.
            QCOMPARE(actual.at(i).value(key).userType(), expected.at(i).value(key).userType());
        }
    }
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so a row starts with a new server.
// HttpUtil and AppProperties are shared by the whole process and have to be put back by hand.
class PlaybackCallsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void marksRequestGetsTheReply_data();
    void marksRequestGetsTheReply();
    void marksRequestFailuresGiveNoBody_data();
    void marksRequestFailuresGiveNoBody();

    void loginStatusAnswersThroughItsSignal();
    void loginStatusFailureEmitsNothing();
    void loginStatusValue_data();
    void loginStatusValue();

    void marksParser_data();
    void marksParser();
    void markListParser_data();
    void markListParser();
    void barrageParser_data();
    void barrageParser();
    void barrageParserBounds();

    void bindBody_data();
    void bindBody();
    void bindingKept_data();
    void bindingKept();

private:
    QString url(const QString &path) const { return m_server->url(path).toString(); }
    HttpUtil *http() const { return HttpUtil::getInstance(); }

    // Owned per row: init() replaces it and cleanup() destroys it, so scripted replies and
    // recorded requests do not pass from one row to the next.
    std::unique_ptr<TestHttpServer> m_server;
};

void PlaybackCallsTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    // If this fails, Qt Test skips the test function, so no row runs against a server that is not
    // listening.
    QVERIFY(m_server->listen());
    http()->clearCredentials();
    http()->setServiceAddress(m_server->baseUrl());
    http()->setTimeoutMs(3000);
    // Set after the old credentials are cleared; the request tests look for this token in the
    // Authorization header.
    http()->setLoginToken(kToken);
    // bindBody() sets these process-wide values. Without clearing them, a tag from one row would
    // show up in the body of the next.
    AppProperties::tagName.clear();
    AppProperties::tagId.clear();
    AppProperties::keyPoint.clear();
}

void PlaybackCallsTest::cleanup()
{
    http()->clearCredentials();
    http()->setTimeoutMs(0);
    m_server.reset();
}

// Both addresses go through the same call, so one test body covers them.
void PlaybackCallsTest::marksRequestGetsTheReply_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("marks") << kMarksPath;
    QTest::newRow("mark list") << kMarkListPath;
}

void PlaybackCallsTest::marksRequestGetsTheReply()
{
    QFETCH(QString, path);
    // A refusal inside a good reply is still a reply: the parser decides.
    const QByteArray reply = R"({"code":0,"data":{"vmList":[]}})";
    m_server->setJsonReply(path, reply);
    // Filled beforehand to show that the call replaces the buffer's content and does not append to
    // it.
    QByteArray body = "stale";
    QCOMPARE(http()->getPlaybackMarks(url(path) + QStringLiteral("?lesson_id=6005"), false, body), int(HttpUtil::Ok));
    QCOMPARE(body, reply);
    const RecordedRequest request = m_server->lastRequest(path);
    QCOMPARE(request.method, QByteArray("GET"));
    // The query must reach the server just as it was written in the address.
    QCOMPARE(request.query.toString(QUrl::FullyEncoded), QStringLiteral("lesson_id=6005"));
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

void PlaybackCallsTest::marksRequestFailuresGiveNoBody_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<int>("result");
    // The body would parse as good marks, so this row shows that the HTTP status decides before
    // the content does.
    QTest::newRow("server error with marks in its body")
        << scriptedReply(500, R"({"code":0,"data":{"vmList":[{"shotTime":1,"markUser":"teacher"}]}})")
        << int(HttpUtil::HttpStatusError);
    QTest::newRow("not json") << scriptedReply(200, "<html>gone</html>") << int(HttpUtil::InvalidJson);
    QTest::newRow("dropped") << dropped() << int(HttpUtil::NetworkError);
    // The reply comes after 2000 ms, beyond the 500 ms limit that the test sets.
    QTest::newRow("too slow") << scriptedReply(200, R"({"code":0,"data":{"vmList":[]}})", 2000)
                              << int(HttpUtil::TimedOut);
}

void PlaybackCallsTest::marksRequestFailuresGiveNoBody()
{
    QFETCH(ScriptedReply, scripted);
    QFETCH(int, result);
    // Shorter than the 3000 ms from init(). With that limit the 2000 ms reply would arrive in time
    // and the slow row would end as Ok.
    http()->setTimeoutMs(500);
    m_server->setReply(kMarksPath, scripted);
    QByteArray body = "stale";
    QCOMPARE(http()->getPlaybackMarks(url(kMarksPath) + QStringLiteral("?lesson_id=6005"), false, body), result);
    // On failure the buffer is emptied, so a caller who ignores the result finds neither the old
    // content nor the error page.
    QVERIFY(body.isEmpty());
    // And the parser reads no marks out of it.
    QVariantMap marks;
    QVERIFY(!JsonUtil::getPlaybackMarks(body, &marks));
    QVERIFY(!marks.contains(QStringLiteral("vmList")));
}

void PlaybackCallsTest::loginStatusAnswersThroughItsSignal()
{
    const QByteArray reply = R"({"code":0,"data":{"value":1}})";
    m_server->setJsonReply(kLoginStatusPath, reply);
    // Holds copies of the replies, taken while the slot runs. The spy below stores just the
    // pointer, so it is used for counting and not for reading the body.
    QList<QByteArray> seen;
    // Read in the slot: the pointer is only good while the receivers run.
    connect(http(), &HttpUtil::loginStatus, this, [&](const QByteArray *body) { seen << *body; });
    QSignalSpy spy(http(), &HttpUtil::loginStatus);
    // The return value is checked to be other than 0; the answer itself arrives later through the
    // signal.
    QVERIFY(http()->getLoginStatus(url(kLoginStatusPath)) != 0);
    QCOMPARE(spy.count(), 0); // returns at once
    // Runs the event loop until the signal comes, or gives up after 5 seconds.
    QVERIFY(spy.wait(5000));
    // The lambda holds a reference to the local list, while the HttpUtil object and this test
    // object both live on. The connection must end before the function does, or a later signal
    // would write to a list that is gone.
    disconnect(http(), &HttpUtil::loginStatus, this, nullptr);
    QCOMPARE(seen, QList<QByteArray>{reply});
    QCOMPARE(m_server->lastRequest(kLoginStatusPath).method, QByteArray("GET"));
    QCOMPARE(m_server->lastRequest(kLoginStatusPath).header("Authorization"), ("Bearer " + kToken).toUtf8());
}

void PlaybackCallsTest::loginStatusFailureEmitsNothing()
{
    // The body holds a readable value, so silence on loginStatus can come from nothing but the
    // 401.
    m_server->setReply(kLoginStatusPath, scriptedReply(401, R"({"code":40102,"data":{"value":1}})"));
    QSignalSpy statuses(http(), &HttpUtil::loginStatus);
    QSignalSpy finished(http(), &HttpUtil::requestFinished);
    http()->getLoginStatus(url(kLoginStatusPath));
    // Waiting for the end of the request gives the zero count below its meaning; checked earlier,
    // it would be zero for a successful request as well.
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(1).toInt(), int(HttpUtil::HttpStatusError));
    QCOMPARE(statuses.count(), 0);
}

void PlaybackCallsTest::loginStatusValue_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("isObject");
    QTest::addColumn<QVariant>("value"); // invalid: absent
    // A number is looked for inside "data" first and then at the top level, as this row and the
    // three after it show.
    QTest::newRow("in the payload") << QByteArray(R"({"code":0,"data":{"value":1}})") << true << QVariant(1);
    QTest::newRow("at the top level") << QByteArray(R"({"value":1})") << true << QVariant(1);
    QTest::newRow("as text") << QByteArray(R"({"code":0,"data":{"value":"0"}})") << true << QVariant(0);
    // Both places hold a value and they differ: the 0 in the payload wins over the 1 outside it.
    QTest::newRow("payload before top level") << QByteArray(R"({"value":1,"data":{"value":0}})") << true
                                              << QVariant(0);
    QTest::newRow("none") << QByteArray(R"({"code":0,"data":{"status":1}})") << true << QVariant();
    // A JSON true must not be turned into the number 1.
    QTest::newRow("a flag is no value") << QByteArray(R"({"value":true})") << true << QVariant();
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would read as 1, so the value has to be left out
    // instead.
    QTest::newRow("beyond int") << QByteArray(R"({"value":4294967297})") << true << QVariant();
    QTest::newRow("not an object") << QByteArray(R"([{"value":1}])") << false << QVariant();
    QTest::newRow("empty") << QByteArray() << false << QVariant();
}

void PlaybackCallsTest::loginStatusValue()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, isObject);
    QFETCH(QVariant, value);
    QVariantMap out;
    // The result tells whether the reply was a JSON object, not whether a value was found:
    // {"value":true} gives true here and leaves the value absent.
    QCOMPARE(JsonUtil::getLoginStatus(&reply, &out), isObject);
    // Looking up a missing key gives an invalid QVariant, which is how the rows express "absent".
    QCOMPARE(out.value(QStringLiteral("value")), value);
    QVERIFY(!JsonUtil::getLoginStatus(nullptr, &out));
}

void PlaybackCallsTest::marksParser_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("hasList");
    QTest::addColumn<QList<QVariantMap>>("records");

    // Two marks share the shot time 3725000. Both must stay, in the order of the reply, since the
    // time is no unique key.
    QTest::newRow("teacher, student and bound screenshot")
        << QByteArray(R"({"code":0,"data":{"vmList":[
               {"shotTime":3725000,"markUser":"teacher","annotation":"勾股定理"},
               {"shotTime":3725000,"markUser":"student","imageUrl":"https://p/1.png","thumbnailUrl":"https://p/1.png"}]}})")
        << true
        << QList<QVariantMap>{mark(3725000, "teacher", "勾股定理"), mark(3725000, "student", QString(), "https://p/1.png")};
    // Types are converted in both directions: "65000" becomes the number 65000 and 42 becomes the
    // text "42".
    QTest::newRow("numbers as text, text as numbers")
        << QByteArray(R"({"code":"0","data":{"vmList":[{"shotTime":"65000","markUser":"teacher","annotation":42}]}})")
        << true << QList<QVariantMap>{mark(65000, "teacher", "42")};
    QTest::newRow("missing keys read as empty and 0")
        << QByteArray(R"({"code":0,"data":{"vmList":[{}]}})") << true << QList<QVariantMap>{mark(0, QString())};
    // The elements 1, "x" and null produce no record. The last element stays, but its markUser is
    // an object and therefore reads as an empty text.
    QTest::newRow("other elements skipped, objects as texts dropped")
        << QByteArray(R"({"code":0,"data":{"vmList":[1,"x",null,{"shotTime":2000,"markUser":{"a":1}}]}})") << true
        << QList<QVariantMap>{mark(2000, QString())};
    // 4294967296000 is 2^32 * 1000, so a 32-bit shot time would turn it into 0.
    QTest::newRow("beyond 2^31 ms") << QByteArray(R"({"code":0,"data":{"vmList":[{"shotTime":4294967296000}]}})")
                                    << true << QList<QVariantMap>{mark(4294967296000LL, QString())};
    // The list may stand beside "code" instead of inside "data". The "no envelope" row below has
    // the same layout without a code and is not accepted.
    QTest::newRow("at the top level") << QByteArray(R"({"code":0,"vmList":[{"shotTime":1,"markUser":"student"}]})")
                                      << true << QList<QVariantMap>{mark(1, "student")};
    // A second form of envelope, where rpco 200 means success and rpbd holds the payload. Its
    // empty list still counts as a list, unlike the missing one in the next row.
    QTest::newRow("rpco envelope") << QByteArray(R"({"rpco":200,"rpbd":{"vmList":[]}})") << true << QList<QVariantMap>{};
    QTest::newRow("no list") << QByteArray(R"({"code":0,"data":{}})") << false << QList<QVariantMap>{};
    QTest::newRow("list that is no list") << QByteArray(R"({"code":0,"data":{"vmList":{"shotTime":1}}})") << false
                                          << QList<QVariantMap>{};
    // A code other than 0 rejects the reply even though a usable list comes with it.
    QTest::newRow("refused") << QByteArray(R"({"code":40101,"data":{"vmList":[{"shotTime":1}]}})") << false
                             << QList<QVariantMap>{};
    QTest::newRow("no envelope") << QByteArray(R"({"vmList":[{"shotTime":1}]})") << false << QList<QVariantMap>{};
    QTest::newRow("not json") << QByteArray("vmList") << false << QList<QVariantMap>{};
    QTest::newRow("empty") << QByteArray() << false << QList<QVariantMap>{};
}

void PlaybackCallsTest::marksParser()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, hasList);
    QFETCH(QList<QVariantMap>, records);
    // Remembered to find leaks: the count at the end must be back at this number, whether the
    // parser made a list or refused the reply.
    const int listsBefore = JsonUtil::liveMapListCount();
    // An entry that was in the map before must survive, as the parser may add its list but not
    // reset the map.
    QVariantMap out{{QStringLiteral("kept"), 1}};
    QCOMPARE(JsonUtil::getPlaybackMarks(reply, &out), hasList);
    QCOMPARE(out.contains(QStringLiteral("vmList")), hasList);
    QCOMPARE(out.value(QStringLiteral("kept")).toInt(), 1);
    if (hasList) {
        // The map carries the list as a pointer inside a QVariant. Copying or destroying the map
        // does not free it, so whoever takes it out must pass it to deleteMapList().
        VariantMapPtrList *list = JsonUtil::mapList(out.value(QStringLiteral("vmList")));
        QVERIFY(list);
        compareRecords(taken(list), records);
        JsonUtil::deleteMapList(list);
    }
    QCOMPARE(JsonUtil::liveMapListCount(), listsBefore);
    QVERIFY(!JsonUtil::getPlaybackMarks(reply, nullptr));
}

void PlaybackCallsTest::markListParser_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<QVariantMap>>("cards");
    QTest::addColumn<QList<QVariantMap>>("envelopes");

    // The second entry of each list uses the other JSON types: "3000" becomes 3000, the id 77
    // becomes "77", "2" becomes 2, the room 123 becomes "123" and the text "false" becomes a real
    // false.
    QTest::newRow("cards and envelopes")
        << QByteArray(R"({"code":0,"data":{
               "questionCards":[{"shotTime":2000,"thirdId":"replay-1","answerResult":0},
                                {"shotTime":"3000","thirdId":77,"answerResult":"2"}],
               "redEnvelopes":[{"shotTime":5000,"redEnvelopeId":"e-0","liveRoomId":"r-1","status":true},
                               {"shotTime":10000,"redEnvelopeId":"e-1","liveRoomId":123,"status":"false"}]}})")
        << true << QList<QVariantMap>{card(2000, "replay-1", 0), card(3000, "77", 2)}
        << QList<QVariantMap>{envelope(5000, "e-0", "r-1", true), envelope(10000, "e-1", "123", false)};
    // 3 is passed on as it is, while -1 and "x" become kAnswerResultUnknown. A missing result
    // gives 0 instead, so absent and unusable are told apart.
    QTest::newRow("answer results beyond the three")
        << QByteArray(R"({"code":0,"data":{"questionCards":[{"answerResult":3},{"answerResult":-1},{"answerResult":"x"},{}]}})")
        << true
        << QList<QVariantMap>{card(0, QString(), 3), card(0, QString(), JsonUtil::kAnswerResultUnknown),
                              card(0, QString(), JsonUtil::kAnswerResultUnknown), card(0, QString(), 0)}
        << QList<QVariantMap>{};
    QTest::newRow("an envelope with nothing is not received")
        << QByteArray(R"({"code":0,"redEnvelopes":[{}]})") << true << QList<QVariantMap>{}
        << QList<QVariantMap>{envelope(0, QString(), QString(), false)};
    // Malformed lists count as empty here and the reply is still read. getPlaybackMarks() differs:
    // there a vmList of the wrong kind makes the call return false.
    QTest::newRow("lists that are no lists") << QByteArray(R"({"code":0,"data":{"questionCards":{},"redEnvelopes":"x"}})")
                                             << true << QList<QVariantMap>{} << QList<QVariantMap>{};
    QTest::newRow("refused") << QByteArray(R"({"code":500,"data":{"questionCards":[{"shotTime":1}]}})") << false
                             << QList<QVariantMap>{} << QList<QVariantMap>{};
    QTest::newRow("not an object") << QByteArray(R"([{"questionCards":[]}])") << false << QList<QVariantMap>{}
                                   << QList<QVariantMap>{};
}

void PlaybackCallsTest::markListParser()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, read);
    QFETCH(QList<QVariantMap>, cards);
    QFETCH(QList<QVariantMap>, envelopes);
    // The lists live on the stack, but the records the parser puts into them are allocated one by
    // one.
    VariantMapPtrList readCards;
    VariantMapPtrList readEnvelopes;
    QCOMPARE(JsonUtil::getPlaybackMarkList(reply, &readCards, &readEnvelopes), read);
    compareRecords(taken(&readCards), cards);
    compareRecords(taken(&readEnvelopes), envelopes);
    // The records belong to the caller and a list of plain pointers does not delete them. This
    // comes after the comparisons, which still read them.
    qDeleteAll(readCards);
    qDeleteAll(readEnvelopes);
    QVERIFY(!JsonUtil::getPlaybackMarkList(reply, nullptr, &readEnvelopes));
}

void PlaybackCallsTest::barrageParser_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<QVariantMap>>("messages");

    // The seconds run 0, 3, 1 and must stay in that order: the parser does not sort. The last
    // entry also shows the number 12 read as text and the defaults for a missing nick and type.
    QTest::newRow("messages in the reply's order")
        << QByteArray(R"({"code":0,"data":{"lessonId":"6007","list":[
               {"second":0,"content":"同学们好","nick":"王老师","messageType":1},
               {"second":"3","content":"老师好！","nick":"林小雨","messageType":"0"},
               {"second":1,"content":12}]}})")
        << true
        << QList<QVariantMap>{barrage(0, "同学们好", 1, "王老师"), barrage(3, "老师好！", 0, "林小雨"), barrage(1, "12")};
    QTest::newRow("the list at the top level") << QByteArray(R"({"code":0,"list":[{"second":2,"content":"a"}]})") << true
                                               << QList<QVariantMap>{barrage(2, "a")};
    // Just the last entry survives. The others have a second that is missing, negative, not
    // numeric or a flag, a content that is missing, null or an object, or are no objects at all.
    // In the surviving one the unknown type 7 becomes 0 and the markup is kept as plain
    // characters.
    QTest::newRow("odd entries are left out")
        << QByteArray(R"({"code":0,"data":{"list":[
               {"content":"no second"},{"second":-1,"content":"before the start"},{"second":"x","content":"?"},
               {"second":true,"content":"flag"},{"second":1,"content":{"text":"object"}},{"second":1,"content":null},
               {"second":1},"text",7,[],{"second":4,"content":"<b>kept as text</b>","messageType":7}]}})")
        << true << QList<QVariantMap>{barrage(4, "<b>kept as text</b>")};
    // Unlike the question cards and envelopes, a barrage list of the wrong kind makes the whole
    // read fail.
    QTest::newRow("no list") << QByteArray(R"({"code":0,"data":{"list":{"second":1}}})") << false << QList<QVariantMap>{};
    QTest::newRow("refused") << QByteArray(R"({"code":401,"data":{"list":[{"second":1,"content":"a"}]}})") << false
                             << QList<QVariantMap>{};
    QTest::newRow("not JSON") << QByteArray("<html>502</html>") << false << QList<QVariantMap>{};
    QTest::newRow("empty") << QByteArray() << false << QList<QVariantMap>{};
}

void PlaybackCallsTest::barrageParser()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, read);
    QFETCH(QList<QVariantMap>, messages);
    // These records are held by value, so there is nothing to delete afterwards.
    QList<QVariantMap> readMessages;
    QCOMPARE(JsonUtil::getPlaybackBarrage(reply, &readMessages), read);
    compareRecords(readMessages, messages);
    QVERIFY(!JsonUtil::getPlaybackBarrage(reply, nullptr));
}

void PlaybackCallsTest::barrageParserBounds()
{
    // A huge text is cut, a huge list stops at its bound.
    QJsonArray list;
    list.append(QJsonObject{{"second", 1}, {"content", QString(100000, QLatin1Char('x'))}});
    // Together with the long message above this makes kMaxBarrageMessages + 6 entries, six more
    // than may be returned.
    for (int i = 0; i < JsonUtil::kMaxBarrageMessages + 5; ++i)
        list.append(QJsonObject{{"second", i}, {"content", "m"}});
    const QByteArray reply = QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"list", list}}}}).toJson();
    QList<QVariantMap> messages;
    QVERIFY(JsonUtil::getPlaybackBarrage(reply, &messages));
    QCOMPARE(messages.size(), JsonUtil::kMaxBarrageMessages);
    // The long message comes first in the reply, so it is within the list bound and shows the cut
    // of the text by itself.
    QCOMPARE(messages.first().value("content").toString().size(), JsonUtil::kMaxBarrageChars);
}

void PlaybackCallsTest::bindBody_data()
{
    QTest::addColumn<HttpUtil::ScreenShotBinding>("binding");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QJsonObject>("expected");

    // The address contains quotation marks, so a body put together without JSON escaping would not
    // parse. The shot index is expected as the text "1", not as a number.
    const QJsonArray pictures{QJsonObject{{"imageUrl", "https://p/\"7\".png"}, {"thumbnailUrl", "https://p/7s.png"},
                                          {"shotIndex", "1"}}};
    // The lesson id is a QString here and must stay a text in the body. The time 3723000 ms is
    // 3600 + 120 + 3 seconds, the 01:02:03 of the row name.
    const HttpUtil::ScreenShotBinding playback{"5001", "2", QStringLiteral("6005"), "VIDEO",
                                               "https://p/\"7\".png", "https://p/7s.png", 3723000};
    const QJsonObject playbackBody{{"goodsId", "5001"}, {"subjectId", "2"}, {"screenshots", pictures},
                                   {"playType", "VIDEO"}, {"shotTime", 3723000}, {"courseId", "6005"}};
    QTest::newRow("playback at 01:02:03 without tag") << playback << QString() << playbackBody;
    QJsonObject tagged = playbackBody;
    // The tag adds one "types" array and leaves the other members unchanged.
    tagged.insert("types", QJsonArray{QJsonObject{{"tagName", "重点"}, {"tagId", "1"}, {"keyPoint", "勾股"}}});
    QTest::newRow("playback with tag") << playback << QStringLiteral("重点") << tagged;

    // The live class sends the lesson as a number and the time as a 32-bit int.
    const HttpUtil::ScreenShotBinding live{"3", "5", qint64(6), "LIVE", "https://p/\"7\".png", "https://p/7s.png",
                                           static_cast<int>(5000000000LL)};
    // The lesson id was given as a qint64, so the expected courseId is the number 6 and not the
    // text "6". The time 5000000000 does not fit into 32 bits and wraps to 705032704 where int has
    // 32 bits; both sides use the same cast.
    QTest::newRow("live")
        << live << QString()
        << QJsonObject{{"goodsId", "3"}, {"subjectId", "5"}, {"screenshots", pictures}, {"playType", "LIVE"},
                       {"shotTime", int(5000000000LL)}, {"courseId", 6}};
}

void PlaybackCallsTest::bindBody()
{
    QFETCH(HttpUtil::ScreenShotBinding, binding);
    QFETCH(QString, tagName);
    QFETCH(QJsonObject, expected);
    // The binding has no fields for the tag: the body builder takes it from these shared
    // properties, so they must be set before it is called.
    if (!tagName.isEmpty()) {
        AppProperties::tagName.set(tagName);
        AppProperties::tagId.set(QStringLiteral("1"));
        AppProperties::keyPoint.set(QStringLiteral("勾股"));
    } else {
        // An empty tag name counts as none, whatever the other two say.
        AppProperties::tagName.set(QString());
        AppProperties::tagId.set(QStringLiteral("1"));
    }
    const QByteArray body = HttpUtil::screenShotBindBody(binding);
    // The body is expected in compact form, on a single line.
    QVERIFY(!body.contains('\n'));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonObject compares members without regard to their order, so the builder is free to
    // arrange them.
    QCOMPARE(document.object(), expected);

    // The body goes to the binding address as it is.
    m_server->setJsonReply(kBindPath, R"({"code":0})");
    QVERIFY(HttpUtil::screenShotBound(http()->addScreenShot(url(kBindPath), body, false)));
    // Compared byte for byte, so sending must not parse and rewrite the body.
    QCOMPARE(m_server->lastRequest(kBindPath).body, body);
    QCOMPARE(m_server->lastRequest(kBindPath).method, QByteArray("POST"));
}

void PlaybackCallsTest::bindingKept_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<bool>("kept");
    QTest::newRow("kept") << scriptedReply(200, R"({"code":0,"message":"ok"})") << true;
    // The HTTP request succeeds in this row; it is the code in the reply that says the binding was
    // refused.
    QTest::newRow("refused") << scriptedReply(200, R"({"code":40003,"message":"no such lesson"})") << false;
    // A missing code must not be read as 0, or a reply of another kind would pass for a kept
    // binding.
    QTest::newRow("no code") << scriptedReply(200, R"({"message":"ok"})") << false;
    // The reverse case: the code says 0, but the HTTP status is an error.
    QTest::newRow("server error") << scriptedReply(500, R"({"code":0})") << false;
    QTest::newRow("not json") << scriptedReply(200, "ok") << false;
    QTest::newRow("dropped") << dropped() << false;
}

void PlaybackCallsTest::bindingKept()
{
    QFETCH(ScriptedReply, scripted);
    QFETCH(bool, kept);
    m_server->setReply(kBindPath, scripted);
    // Whatever addScreenShot() returns after a failure has to make screenShotBound() say no, so
    // callers can judge by the returned reply alone.
    const QByteArray reply = http()->addScreenShot(url(kBindPath), R"({"playType":"VIDEO"})", false);
    QCOMPARE(HttpUtil::screenShotBound(reply), kept);
}

QTEST_MAIN(PlaybackCallsTest)
#include "tst_playbackcalls.moc"

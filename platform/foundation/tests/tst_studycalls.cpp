// The service calls of study reporting and of the in-class widgets, against
// the local test server: request form, reply, failure codes, signals.
#include "appproperties.h"
#include "httputil.h"
#include "jsonutil.h"
#include "network.h"
#include "testhttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("lgtk-study-9c1e");
const QString kAppKey = QStringLiteral("tamso-desktop");
const QString kAppSecret = QStringLiteral("app-secret-77b0");

const QString kAnswerPath = QStringLiteral("/edulearn/interactive/answer/problem");
const QString kLivePath = QStringLiteral("/edulearn/learning/center/watch/report/liveProgressReport");
const QString kVodPath = QStringLiteral("/edulearn/learning/center/watch/report/vodProgressReport");
const QString kRedPath = QStringLiteral("/edulearn/live/room/gold/coin/v2/grantRedGoldCoin");
const QString kUserPath = QStringLiteral("/edulearn/live/room/app/user/listStudentByUid");
const QString kPhotoPath = QStringLiteral("/head/5001.jpg");

// A reply that breaks the connection instead of answering, so the client gets a network error with
// no HTTP status and no body.
ScriptedReply dropped()
{
    ScriptedReply r;
    r.dropConnection = true;
    return r;
}

// Bytes of a picture: not text, with NULs.
QByteArray photoBytes()
{
    // Lengths are given explicitly because of the NULs. The result is 4 + 64 + 8 = 76 bytes; code
    // that treated it as a C string would stop after the first 4.
    QByteArray bytes("\xff\xd8\xff\xe0", 4);
    bytes.append(QByteArray(64, '\0'));
    bytes.append("JFIF-ish", 8);
    return bytes;
}

} // namespace

// Each test gets its own server, but HttpUtil is one shared instance that outlives them all. Its
// token, app credentials, service address and timeout must therefore be set and put back around
// every test, or one test's settings would show up in the next one's requests.
class StudyCallsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answerPostsTheBodyAndReturnsTheReply();
    void answerFailureReturnsNothing_data();
    void answerFailureReturnsNothing();
    void answerOfTheOpenQuestionFromTheProperties();
    void progressPosts_data();
    void progressPosts();

    void drawRedEnvelopeAnswersThroughItsSignal();
    void drawRedEnvelopeFailureAnswersOnlyRequestFinished();
    void drawRedPacketPostsNothingButItsAddress();
    void drawRedPacketFailureAnswersOnlyRequestFinished();
    void userInfoBothFormsCarryTheirUid();
    void userInfoFailureSendsNoSignal();
    void headPhotoBytesStayValidForEveryReceiver();
    void headPhotoCredentialsOnlyForTheServiceAddress_data();
    void headPhotoCredentialsOnlyForTheServiceAddress();

    void parsers_data();
    void parsers();
    void parsersWithoutAMap();

    void netWorkSendsCredentialsOnceHeadersArePrepared();
    void netWorkHandsBackAnyBytesAndFailures_data();
    void netWorkHandsBackAnyBytesAndFailures();

private:
    // Full address on the current server. It has to be built during the test, since the server is
    // new each time.
    QString url(const QString &path) const { return m_server->url(path).toString(); }
    HttpUtil *http() const { return HttpUtil::getInstance(); }

    std::unique_ptr<TestHttpServer> m_server;
};

void StudyCallsTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    // The credentials start out empty, so a test that expects an Authorization or signature header
    // must set them itself.
    http()->clearCredentials();
    http()->setServiceAddress(m_server->baseUrl());
    // Shorter than the 5000 ms the tests wait for a signal, so a request that hangs ends as a
    // failure before the waiting test gives up.
    http()->setTimeoutMs(3000);
}

void StudyCallsTest::cleanup()
{
    // Runs after a failed test as well, so settings made halfway through a test do not reach the
    // next one.
    http()->clearCredentials();
    http()->setServiceAddress(QString());
    http()->setTimeoutMs(0);
    m_server.reset();
}

void StudyCallsTest::answerPostsTheBodyAndReturnsTheReply()
{
    m_server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":3}})");
    http()->setLoginToken(kToken);
    const QByteArray body = R"({"answerScene":0,"duration":12,"problemId":"p-1","select":"A"})";

    // This call returns the reply itself, so unlike the drawing and user calls below it needs no
    // signal or spy.
    const QByteArray answer = http()->answer(url(kAnswerPath), body);
    QCOMPARE(answer, QByteArray(R"({"code":0,"data":{"acquireCoin":3}})"));

    const RecordedRequest request = m_server->lastRequest(kAnswerPath);
    QCOMPARE(request.method, QByteArray("POST"));
    // The body must arrive byte for byte as passed in, without being parsed and written again.
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

void StudyCallsTest::answerOfTheOpenQuestionFromTheProperties()
{
    m_server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":2}})");
    AppProperties::answerScene.set(QStringLiteral("1"));
    AppProperties::duration.set(7);
    // The quotes inside the id check that the body is built with JSON escaping and not by joining
    // texts.
    AppProperties::problemId.set(QStringLiteral("p \"9\""));
    AppProperties::select.set(QStringLiteral("1,3"));
    // The values live as dynamic properties on the application object, which all tests share.
    // Setting an invalid QVariant removes such a property, and the guard does so even when a
    // QCOMPARE below leaves the function early.
    const auto restore = qScopeGuard([] {
        for (const char *name : {"answerScene", "duration", "problemId", "select"})
            qApp->setProperty(name, QVariant());
    });

    // Types are kept: the scene set as text stays "1" in quotes, while the duration set as a
    // number stays a bare 7. The list "1,3" stays one text.
    const QByteArray expected = R"({"answerScene":"1","duration":7,"problemId":"p \"9\"","select":"1,3"})";
    QCOMPARE(HttpUtil::answerBody(), expected);
    // Without a body argument, answer() sends what answerBody() builds from the properties; the
    // next line checks that both agree.
    QCOMPARE(http()->answer(url(kAnswerPath)), QByteArray(R"({"code":0,"data":{"acquireCoin":2}})"));
    QCOMPARE(m_server->lastRequest(kAnswerPath).body, expected);
}

void StudyCallsTest::answerFailureReturnsNothing_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    // The error body carries 9 coins on purpose: if it leaked through, the last check of the test
    // would read 9 instead of 0.
    QTest::newRow("server error") << scriptedReply(500, R"({"code":500,"acquireCoin":9})");
    // A 200 status is not enough for this call; a body that is not JSON also counts as a failure.
    QTest::newRow("not json") << scriptedReply(200, "<html>");
    QTest::newRow("dropped") << dropped();
}

void StudyCallsTest::answerFailureReturnsNothing()
{
    QFETCH(ScriptedReply, scripted);
    m_server->setReply(kAnswerPath, scripted);
    const QByteArray answer = http()->answer(url(kAnswerPath), "{}");
    QVERIFY(answer.isEmpty());
    QVariantMap map;
    // Passes the empty result on to the parser, as a caller would, to show that a failed request
    // ends as 0 coins.
    JsonUtil::answer(&answer, &map);
    QCOMPARE(map.value(QStringLiteral("acquireCoin")).toInt(), 0);
}

void StudyCallsTest::progressPosts_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray ok = R"({"code":0,"data":{"token":"t-2"}})";
    // Both calls must behave alike, so each of the five cases is added once for live and once for
    // playback, which makes ten rows.
    for (const bool live : {true, false}) {
        const char *name = live ? "live" : "playback";
        QTest::addRow("%s ok", name) << live << scriptedReply(200, ok) << int(HttpUtil::Ok) << ok;
        // The result code covers only the transport and whether the body is JSON. A refusal inside
        // the body still returns Ok, and the caller has to read the code from the reply.
        QTest::addRow("%s refusal is still 0", name) << live << scriptedReply(200, R"({"code":401})") << int(HttpUtil::Ok)
                                                     << QByteArray(R"({"code":401})");
        // The body is handed back along with the error code, here and in the row for text that is
        // not JSON, so a caller must check the result before using the reply.
        QTest::addRow("%s server error", name) << live << scriptedReply(502, "bad gateway") << int(HttpUtil::HttpStatusError)
                                               << QByteArray("bad gateway");
        QTest::addRow("%s not json", name) << live << scriptedReply(200, "token=t") << int(HttpUtil::InvalidJson)
                                           << QByteArray("token=t");
        // With no answer at all, the reply must come back empty.
        QTest::addRow("%s dropped", name) << live << dropped() << int(HttpUtil::NetworkError) << QByteArray();
    }
}

void StudyCallsTest::progressPosts()
{
    QFETCH(bool, live);
    QFETCH(ScriptedReply, scripted);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);

    const QString path = live ? kLivePath : kVodPath;
    m_server->setReply(path, scripted);
    // Set so that the request carries the app key and a signature, both checked at the end.
    http()->setAppCredentials(kAppKey, kAppSecret);
    const QByteArray body = R"({"classId":1,"lessonId":2})";
    // Filled beforehand to prove that the call always writes its output. In the dropped rows it
    // must be emptied, not left as it was.
    QByteArray got = "untouched";
    const int code = live ? http()->liveProgress(url(path), body, false, got)
                          : http()->playbackProgress(url(path), body, false, got);
    QCOMPARE(code, result);
    QCOMPARE(got, reply);

    // The server records the request even when it is scripted to drop the connection, so this
    // check also holds in the dropped rows.
    const RecordedRequest request = m_server->requests(path).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("X-App-Key"), kAppKey.toUtf8());
    // Only its presence is checked here, not its value.
    QVERIFY(!request.header("X-Signature").isEmpty());
}

void StudyCallsTest::drawRedEnvelopeAnswersThroughItsSignal()
{
    // "All taken" is a refusal inside a good reply: delivered like any other.
    m_server->setJsonReply(kRedPath, R"({"code":10002,"message":"gone"})");
    http()->setLoginToken(kToken);
    QByteArray seen;
    int calls = 0;
    // The signal passes a pointer, so the slot copies the bytes at once and keeps no pointer for
    // later.
    auto connection = connect(http(), &HttpUtil::finishDrawRedEnvelope, this, [&](const QByteArray *body) {
        ++calls;
        seen = *body;
    });
    QSignalSpy finished(http(), &HttpUtil::finishDrawRedEnvelope);

    const QByteArray body = R"({"answerScene":0,"liveRoomId":"room-1","redEnvelopeId":"r-9"})";
    http()->drawRedEnvelope(url(kRedPath), body);
    QCOMPARE(calls, 0); // returns at once
    // Runs the event loop until the signal comes, or fails after 5 seconds. The zero count just
    // before shows that nothing was delivered inside the call itself.
    QVERIFY(finished.wait(5000));
    // The slot refers to local variables of this function while the sender lives on, so it is cut
    // off before they go away.
    disconnect(connection);

    QCOMPARE(calls, 1);
    QCOMPARE(seen, QByteArray(R"({"code":10002,"message":"gone"})"));
    const RecordedRequest request = m_server->lastRequest(kRedPath);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

void StudyCallsTest::drawRedEnvelopeFailureAnswersOnlyRequestFinished()
{
    // The body looks like a successful draw of 5, but the status is 500. Receivers of the draw
    // signal must not hear of it.
    m_server->setReply(kRedPath, scriptedReply(500, R"({"code":0,"data":{"cnt":5}})"));
    QSignalSpy draws(http(), &HttpUtil::finishDrawRedEnvelope);
    // The general signal comes for failures too, and its second argument is the result code, read
    // below with at(1).
    QSignalSpy finished(http(), &HttpUtil::requestFinished);
    http()->drawRedEnvelope(url(kRedPath), "{}");
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(1).toInt(), int(HttpUtil::HttpStatusError));
    QCOMPARE(draws.count(), 0);
}

void StudyCallsTest::drawRedPacketPostsNothingButItsAddress()
{
    // The frame's packet: its own signal, an empty body, the student's token.
    m_server->setJsonReply(kRedPath, R"({"code":0,"message":"ok","data":{"cnt":2}})");
    http()->setLoginToken(kToken);
    QByteArray seen;
    int calls = 0;
    auto connection = connect(http(), &HttpUtil::finishDrawRedPacket, this, [&](const QByteArray *body) {
        ++calls;
        seen = *body;
    });
    // Both kinds of draw use the same path in these tests, so this spy shows that the packet's
    // reply does not also go out through the envelope's signal.
    QSignalSpy envelopes(http(), &HttpUtil::finishDrawRedEnvelope);
    QSignalSpy finished(http(), &HttpUtil::finishDrawRedPacket);

    http()->drawRedPacket(url(kRedPath));
    QCOMPARE(calls, 0); // returns at once
    QVERIFY(finished.wait(5000));
    disconnect(connection);

    QCOMPARE(calls, 1);
    QCOMPARE(seen, QByteArray(R"({"code":0,"message":"ok","data":{"cnt":2}})"));
    QCOMPARE(envelopes.count(), 0);
    const RecordedRequest request = m_server->lastRequest(kRedPath);
    QCOMPARE(request.method, QByteArray("POST"));
    // No body means an empty JSON object on the wire, not zero bytes.
    QCOMPARE(request.body, QByteArray("{}"));
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

void StudyCallsTest::drawRedPacketFailureAnswersOnlyRequestFinished()
{
    // Here the connection breaks, where the envelope test uses a 500 status, so the two failure
    // tests together cover both ways for a draw to fail.
    m_server->setReply(kRedPath, dropped());
    QSignalSpy draws(http(), &HttpUtil::finishDrawRedPacket);
    QSignalSpy finished(http(), &HttpUtil::requestFinished);
    http()->drawRedPacket(url(kRedPath));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(1).toInt(), int(HttpUtil::NetworkError));
    QCOMPARE(draws.count(), 0);
}

void StudyCallsTest::userInfoBothFormsCarryTheirUid()
{
    // The first answer comes last: each reply still carries its own uid.
    m_server->setHandler(kUserPath, [](const RecordedRequest &request) {
        // The GET is answered 300 ms late and the POST at once, which turns the order of the
        // replies around. The two replies also name their fields differently, as the two parsers
        // below expect.
        if (request.method == "GET")
            return scriptedReply(200, R"({"code":0,"data":[{"name":"Li","avatar":"a1"}]})", 300);
        return scriptedReply(200, R"({"code":0,"data":[{"userName":"Wang","userPortrait":"a2"}]})");
    });
    http()->setLoginToken(kToken);
    QList<QPair<QString, QByteArray>> answers;
    // Appends in order of arrival, so the list shows which reply came first.
    auto connection = connect(http(), &HttpUtil::userInfo, this,
                              [&](const QString &uid, const QByteArray &body) { answers.append({uid, body}); });

    const QString getUrl = url(kUserPath) + QStringLiteral("?uIds=5001&live_room_id=room-1");
    // The uid is passed apart from the address because it comes back with the signal; that is how
    // a receiver matches a reply to its request.
    http()->getUserInfo(QStringLiteral("5001"), getUrl);
    const QByteArray body = R"({"liveRoomId":"room-1","rtcUids":["7002"]})";
    // With a body the same call sends a POST, without one a GET.
    http()->getUserInfo(QStringLiteral("7002"), url(kUserPath), body);
    // Waits for both replies; waiting for a single signal would return after the first.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 5000);
    disconnect(connection);

    // The uid asked for second arrives first. Matching replies to requests by order would give
    // Wang's data to 5001.
    QCOMPARE(answers.at(0).first, QStringLiteral("7002"));
    QCOMPARE(answers.at(1).first, QStringLiteral("5001"));
    QVariantMap map;
    // userName and userPortrait are stored under the same keys, name and avatar, that
    // getUserInfo() fills, so later code need not know which form was used.
    QVERIFY(JsonUtil::getUserInfo2(answers.at(0).second, &map));
    QCOMPARE(map.value(QStringLiteral("name")).toString(), QStringLiteral("Wang"));
    // Uses the same map again; the name must change from Wang to Li.
    QVERIFY(JsonUtil::getUserInfo(answers.at(1).second, &map));
    QCOMPARE(map.value(QStringLiteral("name")).toString(), QStringLiteral("Li"));

    const QList<RecordedRequest> requests = m_server->requests(kUserPath);
    QCOMPARE(requests.size(), 2);
    // The two requests may reach the server in either order, so they are told apart by method and
    // not by position.
    const RecordedRequest get = requests.at(requests.at(0).method == "GET" ? 0 : 1);
    const RecordedRequest post = requests.at(requests.at(0).method == "GET" ? 1 : 0);
    QCOMPARE(get.query.queryItemValue(QStringLiteral("uIds")), QStringLiteral("5001"));
    QCOMPARE(get.query.queryItemValue(QStringLiteral("live_room_id")), QStringLiteral("room-1"));
    QVERIFY(get.body.isEmpty());
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.body, body);
    QCOMPARE(post.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

void StudyCallsTest::userInfoFailureSendsNoSignal()
{
    // The body is valid JSON, so it is the 404 status alone that makes this a failure.
    m_server->setReply(kUserPath, scriptedReply(404, "{}"));
    QSignalSpy infos(http(), &HttpUtil::userInfo);
    QSignalSpy finished(http(), &HttpUtil::requestFinished);
    http()->getUserInfo(QStringLiteral("5001"), url(kUserPath));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(1).toInt(), int(HttpUtil::HttpStatusError));
    QCOMPARE(infos.count(), 0);
}

void StudyCallsTest::headPhotoBytesStayValidForEveryReceiver()
{
    // The bytes contain NULs and are not text, so they must pass through without any JSON check.
    m_server->setFileReply(kPhotoPath, photoBytes(), "image/jpeg");
    QStringList seen;
    QList<QByteArray> copies;
    // Two receivers, as the link-mic panel and the classroom window both listen.
    auto first = connect(http(), &HttpUtil::headPhoto, this, [&](const QString &uid, const QByteArray *photo) {
        seen << uid;
        copies << *photo;
    });
    // The second receiver reads the same pointer after the first one has run, so the bytes have to
    // stay alive and unchanged until the last receiver returns.
    auto second = connect(http(), &HttpUtil::headPhoto, this, [&](const QString &uid, const QByteArray *photo) {
        seen << uid;
        copies << *photo;
    });
    http()->downloadHeadPhoto(QStringLiteral("5001"), url(kPhotoPath));
    // One download must reach this size of 2, one entry for each receiver.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 5000);
    disconnect(first);
    disconnect(second);

    QCOMPARE(seen, (QStringList{QStringLiteral("5001"), QStringLiteral("5001")}));
    QCOMPARE(copies.at(0), photoBytes());
    QCOMPARE(copies.at(1), photoBytes());
    QCOMPARE(m_server->lastRequest(kPhotoPath).method, QByteArray("GET"));
}

void StudyCallsTest::headPhotoCredentialsOnlyForTheServiceAddress_data()
{
    // {port}: the test server's, which serves the photo.
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("credentials");
    // The service address matches the photo's host and port, so the credentials go along.
    QTest::newRow("the service's address") << "http://127.0.0.1:{port}/" << true;
    // The same host on port 1 is another address: comparing host names alone would send the token
    // there.
    QTest::newRow("the service's host on another port") << "http://127.0.0.1:1/" << false;
    QTest::newRow("another host") << "https://api.tamso.example/" << false;
    // An empty service address must match nothing; it must not count as matching every address.
    QTest::newRow("no service set yet") << "" << false;
}

void StudyCallsTest::headPhotoCredentialsOnlyForTheServiceAddress()
{
    QFETCH(QString, service);
    QFETCH(bool, credentials);
    m_server->setFileReply(kPhotoPath, photoBytes(), "image/jpeg");
    http()->setLoginToken(kToken);
    http()->setAppCredentials(kAppKey, kAppSecret);
    // The port is known only once the server listens, so the rows carry a marker. This replaces
    // the address that init() set, while the photo itself stays on the test server in every row.
    http()->setServiceAddress(service.replace(QLatin1String("{port}"), QString::number(m_server->port())));
    QSignalSpy photos(http(), &HttpUtil::headPhoto);
    http()->downloadHeadPhoto(QStringLiteral("5001"), url(kPhotoPath));
    // The photo arrives in all rows. Leaving out the credentials must not stop the download.
    QVERIFY(photos.wait(5000));

    const RecordedRequest request = m_server->lastRequest(kPhotoPath);
    // Token, app key and signature go together: a row expects either all three or none of them.
    QCOMPARE(!request.header("Authorization").isEmpty(), credentials);
    QCOMPARE(!request.header("X-App-Key").isEmpty(), credentials);
    QCOMPARE(!request.header("X-Signature").isEmpty(), credentials);
}

void StudyCallsTest::parsers_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QByteArray>("reply");
    // Whether the parser accepts the reply. A refused reply still has expected values, since the
    // parsers put defaults in the map.
    QTest::addColumn<bool>("read");
    QTest::addColumn<QVariantMap>("expected");

    const auto coins = [](int n) { return QVariantMap{{QStringLiteral("acquireCoin"), n}}; };
    QTest::newRow("answer in data") << "answer" << QByteArray(R"({"code":0,"data":{"acquireCoin":3}})") << true
                                    << coins(3);
    // Two tolerances in one row: the coins may stand beside the code instead of inside data, and
    // the text "4" is read as the number 4.
    QTest::newRow("answer at top level") << "answer" << QByteArray(R"({"code":0,"acquireCoin":"4"})") << true
                                         << coins(4);
    // A good code without coins counts as read, with 0 coins.
    QTest::newRow("answer absent") << "answer" << QByteArray(R"({"code":0,"data":null})") << true << coins(0);
    // The 3 coins in the body are ignored because the code is not 0.
    QTest::newRow("answer refused") << "answer" << QByteArray(R"({"code":1,"data":{"acquireCoin":3}})") << false
                                    << coins(0);
    QTest::newRow("answer not json") << "answer" << QByteArray("<html>") << false << coins(0);
    QTest::newRow("answer empty") << "answer" << QByteArray() << false << coins(0);

    const auto progress = [](const QString &token, int credit, const QString &title) {
        return QVariantMap{{QStringLiteral("token"), token},
                           {QStringLiteral("rewardCreditPoint"), credit},
                           {QStringLiteral("rewardPromptTitle"), title}};
    };
    // The two progress parsers take the same replies, so every row is added for both.
    for (const QString &parser : {QStringLiteral("liveProgress"), QStringLiteral("playbackProgress")}) {
        const QByteArray name = parser.toUtf8();
        // The reward sits in an object of its own within data; the next row has the same two
        // fields directly in data. Both must give the same keys.
        QTest::addRow("%s reward object", name.constData())
            << parser
            << QByteArray(R"({"code":0,"data":{"token":"t-1","creditRewardVO":{"rewardCreditPoint":5,"rewardPromptTitle":"好"}}})")
            << true << progress(QStringLiteral("t-1"), 5, QStringLiteral("好"));
        QTest::addRow("%s flat reward", name.constData())
            << parser << QByteArray(R"({"code":0,"data":{"token":"t-2","rewardCreditPoint":2,"rewardPromptTitle":"x"}})")
            << true << progress(QStringLiteral("t-2"), 2, QStringLiteral("x"));
        // The second envelope form: here 200 means success, and rpbd takes the place of data. The
        // numeric token 12345 is turned into text.
        QTest::addRow("%s rpco envelope", name.constData())
            << parser << QByteArray(R"({"rpco":200,"rpbd":{"token":12345}})") << true
            << progress(QStringLiteral("12345"), 0, QString());
        QTest::addRow("%s nothing", name.constData())
            << parser << QByteArray(R"({"code":0})") << true << progress(QString(), 0, QString());
        // The token in a refused reply must not be taken over, so an empty text is expected and
        // not "t-3".
        QTest::addRow("%s refused", name.constData())
            << parser << QByteArray(R"({"code":401,"data":{"token":"t-3"}})") << false
            << progress(QString(), 0, QString());
        // Valid JSON, but an array where an object is needed, so it is refused.
        QTest::addRow("%s array", name.constData()) << parser << QByteArray("[1]") << false
                                                    << progress(QString(), 0, QString());
    }

    const auto user = [](const QString &name, const QString &avatar) {
        return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("avatar"), avatar}};
    };
    // Only the first entry of the list counts: Li is expected and Wu is passed over.
    QTest::newRow("user list") << "getUserInfo"
                               << QByteArray(R"({"code":0,"data":[{"name":"Li","avatar":"https://p/1.png"},{"name":"Wu"}]})")
                               << true << user(QStringLiteral("Li"), QStringLiteral("https://p/1.png"));
    // A single object in place of the list is accepted as well, and the missing avatar becomes an
    // empty text.
    QTest::newRow("user object") << "getUserInfo" << QByteArray(R"({"code":0,"data":{"name":"Li"}})") << true
                                 << user(QStringLiteral("Li"), QString());
    // An empty list is still a good reply, so the result is true while the name stays empty.
    QTest::newRow("user list empty") << "getUserInfo" << QByteArray(R"({"code":0,"data":[]})") << true
                                     << user(QString(), QString());
    // getUserInfo() does not look for userName. The reply is accepted but no name comes out, so
    // the wrong parser shows up as empty fields, not as a failure.
    QTest::newRow("user second form names") << "getUserInfo" << QByteArray(R"({"code":0,"data":[{"userName":"Li"}]})")
                                            << true << user(QString(), QString());
    QTest::newRow("user2 list") << "getUserInfo2"
                                << QByteArray(R"({"code":0,"data":[{"userName":"Wang","userPortrait":"https://p/2.png"}]})")
                                << true << user(QStringLiteral("Wang"), QStringLiteral("https://p/2.png"));
    QTest::newRow("user2 refused") << "getUserInfo2" << QByteArray(R"({"code":3,"data":[{"userName":"Wang"}]})")
                                   << false << user(QString(), QString());

    // The stored login record: no envelope, numbers as their digits, every key always.
    const auto login = [](const QString &token, const QString &tmid, const QString &stage, int grad,
                          const QString &mobile) {
        return QVariantMap{{QStringLiteral("lgtk"), token}, {QStringLiteral("tmid"), tmid},
                           {QStringLiteral("stage"), stage}, {QStringLiteral("grad"), grad},
                           {QStringLiteral("mobile"), mobile}};
    };
    // The tmid is greater than 4294967295 and would not fit in 32 bits, so it has to come out as
    // its exact digits. The grade, by contrast, stays a number.
    QTest::newRow("login record")
        << "getLoginData"
        << QByteArray(R"({"lgtk":"t-9","tmid":12345678901,"stage":"senior","grad":11,"mobile":"13800000000","nick":"Li"})")
        << true << login(QStringLiteral("t-9"), QStringLiteral("12345678901"), QStringLiteral("senior"), 11,
                         QStringLiteral("13800000000"));
    // The types are swapped compared with the row above: the grade "9" becomes the number 9, and
    // the numeric mobile becomes text. The absent token and stage become empty texts.
    QTest::newRow("login record as texts")
        << "getLoginData" << QByteArray(R"({"tmid":"42","grad":"9","mobile":13800000001})") << true
        << login(QString(), QStringLiteral("42"), QString(), 9, QStringLiteral("13800000001"));
    // In this record a code of 1 is just another field and no refusal, unlike in the service
    // replies.
    QTest::newRow("login record without grade")
        << "getLoginData" << QByteArray(R"({"lgtk":"t-1","code":1})") << true
        << login(QStringLiteral("t-1"), QString(), QString(), 0, QString());
    QTest::newRow("login record not json") << "getLoginData" << QByteArray("lgtk=t-2") << false
                                           << login(QString(), QString(), QString(), 0, QString());
    // Empty input is not a readable record, but all five keys are still set to their defaults.
    QTest::newRow("no login record") << "getLoginData" << QByteArray() << false
                                     << login(QString(), QString(), QString(), 0, QString());
}

void StudyCallsTest::parsers()
{
    QFETCH(QString, parser);
    QFETCH(QByteArray, reply);
    QFETCH(bool, read);
    QFETCH(QVariantMap, expected);

    // What an earlier reply left in the map is replaced.
    QVariantMap map{{QStringLiteral("acquireCoin"), 99}, {QStringLiteral("token"), QStringLiteral("old")},
                    {QStringLiteral("name"), QStringLiteral("old")}};
    // Every key the row expects starts out with a wrong value, so a parser that skips a key, even
    // when it refuses the reply, fails the comparison below.
    for (const QString &key : expected.keys())
        map.insert(key, QStringLiteral("stale"));
    // The rows name the parser as text because the functions differ in signature: answer() and
    // getLoginData() take the reply by pointer, the others by reference. The last branch handles
    // getUserInfo2.
    bool result = false;
    if (parser == QLatin1String("answer"))
        result = JsonUtil::answer(&reply, &map);
    else if (parser == QLatin1String("liveProgress"))
        result = JsonUtil::liveProgress(reply, &map);
    else if (parser == QLatin1String("playbackProgress"))
        result = JsonUtil::playbackProgress(reply, &map);
    else if (parser == QLatin1String("getUserInfo"))
        result = JsonUtil::getUserInfo(reply, &map);
    else if (parser == QLatin1String("getLoginData"))
        result = JsonUtil::getLoginData(&reply, &map);
    else
        result = JsonUtil::getUserInfo2(reply, &map);

    QCOMPARE(result, read);
    // Checks just the keys that the row names; anything else in the map is not looked at.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        QCOMPARE(map.value(it.key()), it.value());
        // Comparing two QVariants can convert between types, such as int and double, so the stored
        // type is checked separately.
        QCOMPARE(map.value(it.key()).userType(), it.value().userType());
    }
}

void StudyCallsTest::parsersWithoutAMap()
{
    const QByteArray reply = R"({"code":0,"acquireCoin":1})";
    // Without a map there is nowhere to put the result, so the parsers return false even though
    // this reply is good.
    QVERIFY(!JsonUtil::answer(&reply, nullptr));
    QVariantMap map;
    // Without a reply the result is false too, but the map still gets its default of 0, so a
    // caller that reads it finds the key.
    QVERIFY(!JsonUtil::answer(nullptr, &map));
    QCOMPARE(map.value(QStringLiteral("acquireCoin")), QVariant(0));
    QVERIFY(!JsonUtil::liveProgress(reply, nullptr));
    QVERIFY(!JsonUtil::getUserInfo2(reply, nullptr));
    QVERIFY(!JsonUtil::getLoginData(&reply, nullptr));
}

void StudyCallsTest::netWorkSendsCredentialsOnceHeadersArePrepared()
{
    const QString path = QStringLiteral("/report");
    m_server->setJsonReply(path, R"({"code":0})");
    http()->setLoginToken(kToken);
    http()->setAppCredentials(kAppKey, kAppSecret);

    // The credentials are already set in HttpUtil at this point. A new NetWork must still leave
    // them out until its headers are prepared, and only the User-Agent goes along.
    NetWork netWork;
    QByteArray reply;
    QVERIFY(netWork.post(url(path), QStringLiteral(R"({"actionType":"answer"})"), reply));
    RecordedRequest request = m_server->lastRequest(path);
    QVERIFY(request.header("Authorization").isEmpty());
    QVERIFY(request.header("X-Signature").isEmpty());
    QVERIFY(request.header("User-Agent").startsWith("Tamso/"));

    // This is the step that switches the credentials on for this object; from here on its requests
    // carry the token, the app key and the signature.
    netWork.getHttpHeader();
    QVERIFY(netWork.hasHttpHeader());
    // The extra header is added to the prepared ones and does not replace them, which the checks
    // for X-Trace and Authorization show together.
    QVERIFY(netWork.post(url(path), QStringLiteral(R"({"actionType":"answer"})"), reply,
                         {{QStringLiteral("X-Trace"), QStringLiteral("t-1")}}));
    request = m_server->lastRequest(path);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray(R"({"actionType":"answer"})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
    QCOMPARE(request.header("X-App-Key"), kAppKey.toUtf8());
    QCOMPARE(request.header("X-Trace"), QByteArray("t-1"));
    QCOMPARE(reply, QByteArray(R"({"code":0})"));

    // The prepared headers stay in force for later calls and apply to GET as well. The server
    // files the request under its path without the query, so lastRequest(path) still finds it.
    QVERIFY(netWork.get(url(path) + QStringLiteral("?a=1"), reply));
    request = m_server->lastRequest(path);
    QCOMPARE(request.method, QByteArray("GET"));
    QVERIFY(request.body.isEmpty());
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

void StudyCallsTest::netWorkHandsBackAnyBytesAndFailures_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("json") << scriptedReply(200, R"({"code":0})") << true << int(HttpUtil::Ok) << QByteArray(R"({"code":0})");
    // Here only the transport counts, so plain text returns Ok, where the same kind of body gives
    // InvalidJson in the progress calls.
    QTest::newRow("not json is still a transport success")
        << scriptedReply(200, "plain") << true << int(HttpUtil::Ok) << QByteArray("plain");
    // The call returns false but still hands back the body, so the server's message remains
    // available.
    QTest::newRow("server error keeps its body") << scriptedReply(500, "oops") << false << int(HttpUtil::HttpStatusError)
                                                 << QByteArray("oops");
    QTest::newRow("dropped") << dropped() << false << int(HttpUtil::NetworkError) << QByteArray();
}

void StudyCallsTest::netWorkHandsBackAnyBytesAndFailures()
{
    QFETCH(ScriptedReply, scripted);
    QFETCH(bool, ok);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);
    const QString path = QStringLiteral("/token");
    m_server->setReply(path, scripted);
    NetWork netWork;
    // Filled beforehand so that the dropped row proves the old content is cleared.
    QByteArray got = "untouched";
    QCOMPARE(netWork.get(url(path), got), ok);
    // The return value says only whether the call worked; the reason for a failure is asked for
    // afterwards.
    QCOMPARE(netWork.lastResult(), result);
    QCOMPARE(got, reply);

    // A file: address fails with InvalidUrl, a code apart from status and network errors. It also
    // shows that lastResult() speaks of the latest call and not of the one before.
    QVERIFY(!netWork.get(QStringLiteral("file:///etc/passwd"), got));
    QCOMPARE(netWork.lastResult(), int(HttpUtil::InvalidUrl));
}

// The QCoreApplication made here provides the event loop that the signals need and the qApp object
// that holds the answer properties.
QTEST_GUILESS_MAIN(StudyCallsTest)
#include "tst_studycalls.moc"

/*
 * Runs the poster against a local HTTP server and checks what it sends, what it answers and what
 * it logs. Before each test, init() starts a new server with one default reply for the token path
 * and one for the post path, points the shared HttpUtil at it and configures a new poster. Tests
 * then queue or replace replies and read the recorded requests back. The tokens in those replies
 * differ, so the token in a body tells which reply it came from. One log capture serves the whole
 * run and is cleared before each test.
 */
#include "pacelog.h"

#include "httputil.h"
#include "logcapture.h"
#include "testhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QThread>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

const QString kTokenPath = QStringLiteral("/edulearn/learning/center/watch/report/getToken");
const QString kPostPath = QStringLiteral("/edulearn/learning/center/watch/report/vodProgressReport");
const QString kLoginToken = QStringLiteral("lgtk-pacelog-a4c2");

const QByteArray kFirstToken = "first-token-7f21";
const QByteArray kSecondToken = "second-token-3b90";
const QByteArray kThirdToken = "third-token-c15e";

// The serial is spliced in without quotes and so arrives as a number. The default, 4294967299, is
// 2^32 + 3: cut to 32 bits it would come back as 3.
QByteArray tokenReply(const QByteArray &token, const QByteArray &serial = "4294967299")
{
    return R"({"code":0,"data":{"reportToken":")" + token + R"(","playSerialNum":)" + serial + "}}";
}

// A post's reply names its token "token", while the token endpoint names it "reportToken".
QByteArray postReply(const QByteArray &token)
{
    return R"({"code":0,"data":{"token":")" + token + R"("}})";
}

// The ids of a class beyond 32 bits.
QJsonObject configure()
{
    // Cut to 32 bits, these ids would read 1, 1 and 2, so a narrowing anywhere on the way shows up
    // in the body.
    return QJsonObject{{QStringLiteral("classId"), qint64(8589934593LL)},
                       {QStringLiteral("lessonId"), qint64(4294967297LL)},
                       {QStringLiteral("productId"), qint64(12884901890LL)}};
}

// The host's own range shape, passed on unchanged.
QJsonArray ranges()
{
    return QJsonArray{QJsonObject{{QStringLiteral("playRangeStart"), 3}, {QStringLiteral("playRangeEnd"), 31}}};
}

// A body that is not a JSON object gives an empty one, so lookups in it find nothing rather than
// fail.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A missing key and an empty token both read as an empty string; a test that must tell them apart
// also checks contains().
QString sentToken(const RecordedRequest &request)
{
    return bodyOf(request).value(QStringLiteral("reportToken")).toString();
}

} // namespace

class PacelogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstPostFetchesTheTokenAndSendsTheBody();
    void tokenChain();
    void newConfigurationStartsWithANewToken();
    void tokenRequestFailures_data();
    void tokenRequestFailures();
    void postFailuresKeepTheOlderToken_data();
    void postFailuresKeepTheOlderToken();
    void rewardSignal_data();
    void rewardSignal();
    void goodsIdFromProductId_data();
    void goodsIdFromProductId();
    void slotsAreInvokableByName();
    void aNewLessonFromAnotherThreadLandsBetweenTwoPosts();
    void noTokenInAnyLogLine();

private:
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<Pacelog> m_pacelog;
};

void PacelogTest::initTestCase()
{
    m_log = std::make_unique<LogCapture>();
}

void PacelogTest::cleanupTestCase()
{
    m_log.reset();
}

void PacelogTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    // The defaults hand out the first token and then the second, so a plain run of two posts sends
    // one after the other.
    m_server->setJsonReply(kTokenPath, tokenReply(kFirstToken));
    m_server->setJsonReply(kPostPath, postReply(kSecondToken));
    // HttpUtil is one instance shared by all tests, so address and login token are set again each
    // time; cleanup() clears the credentials.
    HttpUtil::getInstance()->setServiceAddress(m_server->baseUrl());
    HttpUtil::getInstance()->setLoginToken(kLoginToken);
    m_pacelog = std::make_unique<Pacelog>(m_server->url(kPostPath).toString(), m_server->url(kTokenPath).toString());
    // An object with a parent cannot be moved to another thread, which the host and the thread
    // test below both rely on.
    QVERIFY(!m_pacelog->parent());
    m_pacelog->setConfigure(configure());
    // Setup lines are dropped, so the tests count only the lines they cause themselves.
    m_log->clear();
}

void PacelogTest::cleanup()
{
    // The poster goes before the server it talks to.
    m_pacelog.reset();
    HttpUtil::getInstance()->clearCredentials();
    m_server.reset();
}

void PacelogTest::firstPostFetchesTheTokenAndSendsTheBody()
{
    QVERIFY(m_pacelog->postPacelog(ranges()));

    const RecordedRequest token = m_server->lastRequest(kTokenPath);
    QCOMPARE(token.method, QByteArray("GET"));
    QCOMPARE(token.header("Authorization"), ("Bearer " + kLoginToken).toUtf8());
    const RecordedRequest post = m_server->lastRequest(kPostPath);
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.header("Authorization"), ("Bearer " + kLoginToken).toUtf8());
    // QJsonObject writes its keys in sorted order, inside the range as well, so the whole body can
    // be compared as text. The goodsId value is the configured productId.
    QCOMPARE(post.body, QByteArray(R"({"classId":8589934593,"goodsId":12884901890,)"
                                   R"("learnRangeSet":[{"playRangeEnd":31,"playRangeStart":3}],)"
                                   R"("lessonId":4294967297,"playSerialNum":4294967299,"reportToken":")"
                                   + kFirstToken + R"("})"));
}

void PacelogTest::tokenChain()
{
    m_server->queueReply(kPostPath, scriptedReply(200, postReply(kSecondToken)));
    m_server->queueReply(kPostPath, scriptedReply(200, postReply(kThirdToken)));
    // A success without a token, which the fourth post has to cope with; no reply is queued for
    // that one.
    m_server->queueReply(kPostPath, scriptedReply(200, R"({"code":0,"data":{}})"));

    QVERIFY(m_pacelog->postPacelog(ranges()));
    QVERIFY(m_pacelog->postPacelog(ranges()));
    QVERIFY(m_pacelog->postPacelog(ranges()));
    QVERIFY(m_pacelog->postPacelog(ranges()));

    // Four posts on one fetch: the missing token in the third reply does not lead to a new
    // request.
    QCOMPARE(m_server->requestCount(kTokenPath), 1);
    const QList<RecordedRequest> posts = m_server->requests(kPostPath);
    QCOMPARE(posts.size(), 4);
    QCOMPARE(sentToken(posts.at(0)), QString::fromUtf8(kFirstToken));
    QCOMPARE(sentToken(posts.at(1)), QString::fromUtf8(kSecondToken));
    QCOMPARE(sentToken(posts.at(2)), QString::fromUtf8(kThirdToken));
    // The previous reply carried no token.
    QVERIFY(bodyOf(posts.at(3)).contains(QStringLiteral("reportToken")));
    // The key is still sent, with an empty value; the third token is not used a second time.
    QCOMPARE(sentToken(posts.at(3)), QString());
    // The serial number stays that of the token reply.
    QCOMPARE(bodyOf(posts.at(3)).value(QStringLiteral("playSerialNum")).toVariant().toLongLong(), 4294967299LL);
}

void PacelogTest::newConfigurationStartsWithANewToken()
{
    // Two posts bring the chain to a token taken from a post reply, so there is a held token to
    // forget.
    QVERIFY(m_pacelog->postPacelog(ranges()));
    QVERIFY(m_pacelog->postPacelog(ranges()));
    m_server->setJsonReply(kTokenPath, tokenReply(kThirdToken, "8"));
    // The configuration is the same as before: the call itself resets the chain, not a difference
    // in the ids.
    m_pacelog->setConfigure(configure());
    QVERIFY(m_pacelog->postPacelog(ranges()));

    QCOMPARE(m_server->requestCount(kTokenPath), 2);
    const RecordedRequest last = m_server->lastRequest(kPostPath);
    QCOMPARE(sentToken(last), QString::fromUtf8(kThirdToken));
    QCOMPARE(bodyOf(last).value(QStringLiteral("playSerialNum")).toInt(), 8);
}

void PacelogTest::tokenRequestFailures_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("logged");
    // Five characters against six in the next row pin down the shortest length that counts as a
    // token.
    QTest::newRow("5 characters count as none") << scriptedReply(200, tokenReply("12345")) << false << QString();
    QTest::newRow("6 characters are a token") << scriptedReply(200, tokenReply("123456")) << true << QString();
    QTest::newRow("no token") << scriptedReply(200, R"({"code":0,"data":{}})") << false << QString();
    // The token here is long enough, so the post can fail only because of the code. This is the
    // one row that expects a log line.
    QTest::newRow("refused") << scriptedReply(200, R"({"code":40001,"message":"no","data":{"reportToken":"leaked-token-1"}})")
                             << false << QStringLiteral("录播进度上报出错=>");
    QTest::newRow("not json") << scriptedReply(200, "<html>") << false << QString();
    // The body would be a good token reply; the status alone has to make it fail.
    QTest::newRow("server error") << scriptedReply(500, tokenReply(kFirstToken)) << false << QString();
}

void PacelogTest::tokenRequestFailures()
{
    QFETCH(ScriptedReply, scripted);
    QFETCH(bool, posted);
    QFETCH(QString, logged);
    // Set as the standing reply rather than queued, because a failing row asks for the token
    // twice.
    m_server->setReply(kTokenPath, scripted);

    QCOMPARE(m_pacelog->postPacelog(ranges()), posted);
    // Without a token no post may leave at all.
    QCOMPARE(m_server->requestCount(kPostPath), posted ? 1 : 0);
    if (!posted) {
        // Nothing held: the next post asks again.
        QVERIFY(!m_pacelog->postPacelog(ranges()));
        QCOMPARE(m_server->requestCount(kTokenPath), 2);
    }
    if (logged.isEmpty()) {
        // The text is searched without its "=>", so the similar line written for a refused post
        // would be found as well.
        QVERIFY2(m_log->lines().filter(QStringLiteral("录播进度上报出错")).isEmpty(), qPrintable(m_log->lines().join('\n')));
    } else {
        const QStringList matching = m_log->lines().filter(logged);
        // Two failed attempts, one line each.
        QCOMPARE(matching.size(), 2);
        QVERIFY(!matching.first().contains(QStringLiteral("leaked-token-1")));
    }
}

void PacelogTest::postFailuresKeepTheOlderToken_data()
{
    QTest::addColumn<ScriptedReply>("failure");
    QTest::addColumn<bool>("logged");
    // The refused reply and the server error both offer a token of sufficient length, so adopting
    // it by mistake would show in the next post.
    QTest::newRow("refused") << scriptedReply(200, R"({"code":500,"message":"busy","data":{"token":"refused-token-9"}})") << true;
    QTest::newRow("not json") << scriptedReply(200, "busy") << false;
    QTest::newRow("server error") << scriptedReply(503, R"({"data":{"token":"refused-token-9"}})") << true;
}

void PacelogTest::postFailuresKeepTheOlderToken()
{
    QFETCH(ScriptedReply, failure);
    QFETCH(bool, logged);
    QSignalSpy rewards(m_pacelog.get(), &Pacelog::sigVideoCreditInfo);
    // Success, failure, success: the first reply gives the token that has to outlive the second.
    m_server->queueReply(kPostPath, scriptedReply(200, postReply(kSecondToken)));
    m_server->queueReply(kPostPath, failure);
    m_server->queueReply(kPostPath, scriptedReply(200, postReply(kThirdToken)));

    QVERIFY(m_pacelog->postPacelog(ranges()));
    QVERIFY(!m_pacelog->postPacelog(ranges()));
    // A refused post writes two lines about the failure, but only one of them contains this text.
    // A reply that cannot be parsed writes neither.
    QCOMPARE(m_log->lines().filter(QStringLiteral("postPacelog error")).size(), logged ? 1 : 0);
    QVERIFY(m_pacelog->postPacelog(ranges()));

    const QList<RecordedRequest> posts = m_server->requests(kPostPath);
    QCOMPARE(posts.size(), 3);
    QCOMPARE(sentToken(posts.at(1)), QString::fromUtf8(kSecondToken));
    // The same token as in the failed post, and not "refused-token-9".
    QCOMPARE(sentToken(posts.at(2)), QString::fromUtf8(kSecondToken));
    QCOMPARE(m_server->requestCount(kTokenPath), 1);
    QCOMPARE(rewards.count(), 0);
}

void PacelogTest::rewardSignal_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("emissions");
    QTest::addColumn<int>("credit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("result");
    QTest::newRow("reward") << QByteArray(R"({"token":"t-000001","creditRewardVO":{"rewardCreditPoint":3,"rewardPromptTitle":"认真观看","rewardResult":true}})")
                            << 1 << 3 << QStringLiteral("认真观看") << true;
    // An object without fields is still a reward and is signalled with default values, unlike the
    // null and the missing one below.
    QTest::newRow("empty reward") << QByteArray(R"({"creditRewardVO":{}})") << 1 << 0 << QString() << false;
    QTest::newRow("no reward") << QByteArray(R"({"token":"t-000001"})") << 0 << 0 << QString() << false;
    QTest::newRow("null reward") << QByteArray(R"({"creditRewardVO":null})") << 0 << 0 << QString() << false;
}

void PacelogTest::rewardSignal()
{
    QFETCH(QByteArray, data);
    QFETCH(int, emissions);
    QFETCH(int, credit);
    QFETCH(QString, title);
    QFETCH(bool, result);
    m_server->setJsonReply(kPostPath, R"({"code":0,"data":)" + data + "}");
    QSignalSpy rewards(m_pacelog.get(), &Pacelog::sigVideoCreditInfo);
    QVERIFY(m_pacelog->postPacelog(ranges()));
    QCOMPARE(rewards.count(), emissions);
    // Rows without an emission have no info to compare; their last three columns are fillers.
    if (emissions) {
        const auto info = rewards.first().first().value<Pacelog::VideoCreditInfo>();
        QCOMPARE(info.rewardCreditPoint, credit);
        QCOMPARE(info.rewardPromptTitle, title);
        QCOMPARE(info.rewardResult, result);
    }
}

void PacelogTest::goodsIdFromProductId_data()
{
    QTest::addColumn<QJsonObject>("configuration");
    QTest::addColumn<QByteArray>("ids");
    QTest::newRow("no productId") << QJsonObject{{QStringLiteral("classId"), 1}, {QStringLiteral("lessonId"), 2}}
                                  << QByteArray(R"("classId":1,"goodsId":0,)");
    // With no configuration values at all the post still goes out, with ids of 0.
    QTest::newRow("nothing") << QJsonObject() << QByteArray(R"("classId":0,"goodsId":0,)");
    QTest::newRow("ids as text") << QJsonObject{{QStringLiteral("classId"), QStringLiteral("8589934593")},
                                                {QStringLiteral("productId"), QStringLiteral("12884901890")}}
                                 << QByteArray(R"("classId":8589934593,"goodsId":12884901890,)");
}

void PacelogTest::goodsIdFromProductId()
{
    QFETCH(QJsonObject, configuration);
    QFETCH(QByteArray, ids);
    // Replaces the whole configuration from init(): the productId set there must not survive into
    // the row that has none.
    m_pacelog->setConfigure(configuration);
    QVERIFY(m_pacelog->postPacelog(ranges()));
    const QByteArray body = m_server->lastRequest(kPostPath).body;
    // In sorted order classId and goodsId come first, so comparing the start of the body is
    // enough.
    QVERIFY2(body.startsWith("{" + ids), body.constData());
}

void PacelogTest::slotsAreInvokableByName()
{
    const QMetaObject *meta = m_pacelog->metaObject();
    QCOMPARE(QString::fromLatin1(meta->className()), QStringLiteral("Pacelog"));
    QStringList methods;
    // Starting at methodOffset() leaves out what QObject itself brings. The list has signals
    // first, then slots, in the order of declaration, so adding, renaming or moving one changes
    // the expected names. A plain public method such as setConfigure does not appear.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).name());
    QCOMPARE(methods, (QStringList{QStringLiteral("sigVideoCreditInfo"), QStringLiteral("postPacelog"),
                                   QStringLiteral("getFirstPostToken"), QStringLiteral("getPostData")}));

    bool posted = false;
    // A return value can be collected only from a direct call, which this is because the poster
    // lives in the test's thread here.
    QVERIFY(QMetaObject::invokeMethod(m_pacelog.get(), "postPacelog", Q_RETURN_ARG(bool, posted),
                                      Q_ARG(QJsonArray, ranges())));
    QVERIFY(posted);
}

void PacelogTest::noTokenInAnyLogLine()
{
    m_server->queueReply(kPostPath, scriptedReply(200, postReply(kSecondToken)));
    // This reply and the next fail in two ways, by code and by status, and both carry a token that
    // the error lines might repeat.
    m_server->queueReply(kPostPath, scriptedReply(200, R"({"code":9,"data":{"token":")" + kThirdToken + R"("}})"));
    m_server->queueReply(kPostPath, scriptedReply(502, R"({"data":{"token":")" + kThirdToken + R"("}})"));
    QVERIFY(m_pacelog->postPacelog(ranges()));
    QVERIFY(!m_pacelog->postPacelog(ranges()));
    QVERIFY(!m_pacelog->postPacelog(ranges()));
    m_server->setReply(kTokenPath, scriptedReply(200, R"({"code":3,"data":{"reportToken":")" + kThirdToken + R"("}})"));
    // Forgets the held token, so the next post has to fetch one and meets the refusal set just
    // above.
    m_pacelog->setConfigure(configure());
    QVERIFY(!m_pacelog->postPacelog(ranges()));

    const QStringList logged = m_log->lines();
    // Guards against passing on an empty log: each of the three posts that were sent writes at
    // least one such line.
    QVERIFY(logged.filter(QStringLiteral("postPacelog")).size() >= 3);
    QVERIFY(!logged.filter(QStringLiteral("录播进度上报出错")).isEmpty());
    // The login token is searched for too, although it travels in a header and not in a body.
    for (const QByteArray &token : {kFirstToken, kSecondToken, kThirdToken, kLoginToken.toUtf8()})
        QVERIFY2(logged.filter(QString::fromUtf8(token)).isEmpty(), qPrintable(logged.join('\n')));
}

void PacelogTest::aNewLessonFromAnotherThreadLandsBetweenTwoPosts()
{
    // The window's road: the poster on a thread of its own, the lesson and the
    // ranges handed over from the window's thread.
    QThread thread;
    // Takes the NetWork child along. The move has to be made from the thread the poster lives in
    // until now.
    m_pacelog->moveToThread(&thread);
    thread.start();
    // Ended also when a comparison fails.
    const auto ended = qScopeGuard([&thread] {
        thread.quit();
        thread.wait();
    });
    int served = 0;
    m_server->setHandler(kPostPath, [&](const RecordedRequest &) {
        // While the first post waits for its answer, the next lesson arrives and its ranges after it.
        if (++served == 1) {
            QJsonObject next = configure();
            next.insert(QStringLiteral("lessonId"), 99);
            // Handed over before the ranges, so the post that follows in the queue already carries
            // lesson 99.
            m_pacelog->setConfigure(next);
            QMetaObject::invokeMethod(m_pacelog.get(), "postPacelog", Qt::QueuedConnection, Q_ARG(QJsonArray, ranges()));
        }
        // Each reply names its post.
        return scriptedReply(200, postReply("after-post-" + QByteArray::number(served)));
    });
    QMetaObject::invokeMethod(m_pacelog.get(), "postPacelog", Qt::QueuedConnection, Q_ARG(QJsonArray, ranges()));
    // Waits with the event loop running, so that requests and replies can be handled meanwhile.
    QTRY_COMPARE(m_server->requestCount(kPostPath), 2);
    // Asked only once the second post has reached the server, so it follows that post and takes
    // its token.
    QMetaObject::invokeMethod(m_pacelog.get(), "postPacelog", Qt::QueuedConnection, Q_ARG(QJsonArray, ranges()));
    QTRY_COMPARE(m_server->requestCount(kPostPath), 3);
    const QList<RecordedRequest> posts = m_server->requests(kPostPath);
    QCOMPARE(bodyOf(posts.at(0)).value(QStringLiteral("lessonId")).toVariant().toLongLong(), 4294967297LL);
    // The new lesson's post starts its own road once the first post has ended:
    // a token of its own, and the third post the second's.
    QCOMPARE(bodyOf(posts.at(1)).value(QStringLiteral("lessonId")).toInt(), 99);
    // The token endpoint still gives its default reply, so the first token appears again.
    // "after-post-1" here would mean that the old lesson's chain had gone on.
    QCOMPARE(sentToken(posts.at(1)), QString::fromUtf8(kFirstToken));
    QCOMPARE(sentToken(posts.at(2)), QStringLiteral("after-post-2"));
    // One fetch for each lesson, none for the third post.
    QCOMPARE(m_server->requestCount(kTokenPath), 2);

}

// The tests need an event loop for the network and the queued calls, but no display.
QTEST_GUILESS_MAIN(PacelogTest)
#include "tst_pacelog.moc"

// The second-screen live window's progress poster against a local server:
// the body of a lesson (ids as numbers or texts), the report-token road
// (a token first, then each reply's), failures that change nothing, the
// credits it announces, and a new lesson handed over from another thread
// while a post runs on the poster's, which lands between two posts.

#include "liveprogress.h"

#include "httputil.h"
#include "logcapture.h"
#include "testhttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Each path serves twice: it keys the scripted replies and request counts on the test server, and
// init() builds the poster's addresses from it.
const QString kTokenPath = QStringLiteral("/edulearn/learning/center/watch/report/getToken");
const QString kPostPath = QStringLiteral("/edulearn/learning/center/watch/report/liveProgressReport");
const QString kLoginToken = QStringLiteral("lgtk-liveprogress-71d9");

// The token goes in quotes, the serial without, so it must be valid JSON by itself: the default 42
// arrives as a number.
QByteArray tokenReply(const QByteArray &token, const QByteArray &serial = "42")
{
    return R"({"code":0,"data":{"reportToken":")" + token + R"(","playSerialNum":)" + serial + "}}";
}

// extra is raw JSON pasted after the token, so it must begin with a comma, as in
// ,"rewardCreditPoint":3. The key here is "token", where the token request's reply has
// "reportToken".
QByteArray postReply(const QByteArray &token, const QByteArray &extra = QByteArray())
{
    return R"({"code":0,"data":{"token":")" + token + "\"" + extra + "}}";
}

// The class id is text and the product id a number, and both need more than 32 bits: 8589934593 is
// 2 * 2^32 + 1 and 12884901890 is 3 * 2^32 + 2, so an id cut to an int would show up as 1 or 2.
QJsonObject lesson(const QJsonValue &lessonId, const QString &room = QStringLiteral("room-7"))
{
    return QJsonObject{{QStringLiteral("lessonId"), lessonId},
                       {QStringLiteral("classId"), QStringLiteral("8589934593")},
                       {QStringLiteral("productId"), qint64(12884901890LL)},
                       {QStringLiteral("liveRoomId"), room},
                       {QStringLiteral("liveRoomName"), QStringLiteral("数列")}};
}

// A body that is not a JSON object gives an empty object, so the comparisons on its fields fail on
// 0 or an empty text.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

class TestLiveProgress : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void bodyAndTokenRoad();
    void idsAsTextOrNot_data();
    void idsAsTextOrNot();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void credits_data();
    void credits();
    void aNewLessonLandsBetweenTwoPosts();
    void noTokenInTheLog();

private:
    // Joined with line breaks, so one search covers all the captured lines; a text split over two
    // lines is not found.
    bool logged(const QString &text) const { return m_log->lines().join(QLatin1Char('\n')).contains(text); }

    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<LiveProgress> m_poster;
};

// Qt Test runs this before every data row, so each row gets a poster that holds no token yet.
void TestLiveProgress::init()
{
    m_log = std::make_unique<LogCapture>();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kTokenPath, tokenReply("first-token-5c1a"));
    m_server->setJsonReply(kPostPath, postReply("second-token-9e02"));
    HttpUtil::getInstance()->setServiceAddress(m_server->baseUrl());
    HttpUtil::getInstance()->setLoginToken(kLoginToken);
    m_poster = std::make_unique<LiveProgress>(m_server->url(kPostPath).toString(), m_server->url(kTokenPath).toString());
    // unique_ptr owns the poster, and Qt moves only objects without a parent to another thread,
    // which aNewLessonLandsBetweenTwoPosts() needs.
    QVERIFY(!m_poster->parent());
    m_poster->setConfigure(lesson(77));
}

void TestLiveProgress::cleanup()
{
    // The poster goes first, while the server and credentials it uses still exist; the log capture
    // goes last, so it outlasts both.
    m_poster.reset();
    // HttpUtil is one instance shared by all the tests, so a login token left in it would outlast
    // this one.
    HttpUtil::getInstance()->clearCredentials();
    m_server.reset();
    m_log.reset();
}

void TestLiveProgress::bodyAndTokenRoad()
{
    QVERIFY(m_poster->postLiveProgress());
    QCOMPARE(m_server->requestCount(kTokenPath), 1);
    const RecordedRequest first = m_server->lastRequest(kPostPath);
    QCOMPARE(first.method, QByteArray("POST"));
    // The service's credentials go with it (docs/service-api.md).
    QCOMPARE(first.header("authorization"), QByteArray("Bearer ") + kLoginToken.toUtf8());
    // Compared byte for byte: QJsonObject keeps its keys sorted, so the order is fixed. The text
    // class id has become a number, productId is sent as goodsId, playSerialNum is the 42 of the
    // token reply, and liveRoomName is not sent.
    QCOMPARE(first.body, QByteArray(R"({"classId":8589934593,"goodsId":12884901890,"lessonId":77,)"
                                    R"("liveRoomId":"room-7","playSerialNum":42,"reportToken":"first-token-5c1a"})"));

    // The next post carries the token of the reply before; no new token request.
    m_server->setJsonReply(kPostPath, postReply("third-token-44b7"));
    QVERIFY(m_poster->postLiveProgress());
    QCOMPARE(m_server->requestCount(kTokenPath), 1);
    QCOMPARE(bodyOf(m_server->lastRequest(kPostPath)).value(QStringLiteral("reportToken")).toString(),
             QStringLiteral("second-token-9e02"));

    // A new lesson starts the road again.
    m_poster->setConfigure(lesson(78));
    QVERIFY(m_poster->postLiveProgress());
    QCOMPARE(m_server->requestCount(kTokenPath), 2);
    // The second post's reply brought third-token-44b7, but setConfigure() came after it, so that
    // token must not appear here.
    const QJsonObject third = bodyOf(m_server->lastRequest(kPostPath));
    QCOMPARE(third.value(QStringLiteral("reportToken")).toString(), QStringLiteral("first-token-5c1a"));
    QCOMPARE(third.value(QStringLiteral("lessonId")).toInt(), 78);
}

void TestLiveProgress::idsAsTextOrNot_data()
{
    QTest::addColumn<QJsonValue>("lessonId");
    QTest::addColumn<qint64>("sent");
    QTest::newRow("a number") << QJsonValue(77) << qint64(77);
    // 2^32 + 1, which would be 1 if cut to 32 bits.
    QTest::newRow("decimal text") << QJsonValue(QStringLiteral("4294967297")) << qint64(4294967297LL);
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
    // Text that only starts with a digit counts as no number: 0 is sent, not 7.
    QTest::newRow("no number") << QJsonValue(QStringLiteral("7a")) << qint64(0);
}

void TestLiveProgress::idsAsTextOrNot()
{
    QFETCH(QJsonValue, lessonId);
    QFETCH(qint64, sent);
    QJsonObject info = lesson(lessonId);
    if (lessonId.isUndefined())
        info.remove(QStringLiteral("lessonId"));
    m_poster->setConfigure(info);
    // Reads the body straight from getPostData(), so no post is needed. JSON numbers are compared
    // as doubles, which hold whole numbers exactly up to 2^53, well above 4294967297.
    QCOMPARE(QJsonDocument::fromJson(m_poster->getPostData().toUtf8()).object().value(QStringLiteral("lessonId")).toDouble(),
             double(sent));
}

void TestLiveProgress::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedReply>("reply");
    // How many requests reach the post path during the failing call: 0 when the token step fails,
    // since the post is then not sent, and 1 when the post itself fails.
    QTest::addColumn<int>("posts");
    QTest::newRow("token refused") << kTokenPath << scriptedReply(200, R"({"code":5,"message":"no"})") << 0;
    QTest::newRow("token too short") << kTokenPath << scriptedReply(200, tokenReply("12345")) << 0;
    QTest::newRow("token not JSON") << kTokenPath << scriptedReply(200, "<html>") << 0;
    QTest::newRow("post refused") << kPostPath << scriptedReply(200, R"({"code":9})") << 1;
    // The body alone would pass as a success; the HTTP status must make it a failure.
    QTest::newRow("post failed") << kPostPath << scriptedReply(500, R"({"code":0})") << 1;
    QTest::newRow("post not JSON") << kPostPath << scriptedReply(200, "]") << 1;
}

void TestLiveProgress::failuresChangeNothing()
{
    QFETCH(QString, path);
    QFETCH(ScriptedReply, reply);
    QFETCH(int, posts);
    QSignalSpy credits(m_poster.get(), &LiveProgress::sigLiveCreditInfo);
    // The queued reply is used up by one request; after it the standing reply from init() answers
    // again, so the second post below can succeed.
    m_server->queueReply(path, reply);
    QVERIFY(!m_poster->postLiveProgress());
    QCOMPARE(m_server->requestCount(kPostPath), posts);
    QVERIFY(logged(QStringLiteral("直播进度上报出错")));
    QCOMPARE(credits.count(), 0);
    // The next post goes as if the failed one had not been: the token it holds, or a new one.
    QVERIFY(m_poster->postLiveProgress());
    // Both roads end at the same token: after a token failure a new request fetches it, and after
    // a post failure the poster still holds it, because the failed reply brought no replacement.
    QCOMPARE(bodyOf(m_server->lastRequest(kPostPath)).value(QStringLiteral("reportToken")).toString(),
             QStringLiteral("first-token-5c1a"));
}

void TestLiveProgress::credits_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<int>("points");
    // points and title are what the signal must carry, not what the reply says: "no title" has 4
    // points in the reply but expects 0, meaning no signal.
    QTest::addColumn<QString>("title");
    QTest::newRow("as an object of its own")
        << QByteArray(R"(,"creditRewardVO":{"rewardCreditPoint":5,"rewardPromptTitle":"看直播","rewardResult":true})") << 5
        << QStringLiteral("看直播");
    QTest::newRow("beside the token") << QByteArray(R"(,"rewardCreditPoint":3,"rewardPromptTitle":"坚持")") << 3
                                      << QStringLiteral("坚持");
    QTest::newRow("no points") << QByteArray(R"(,"rewardCreditPoint":0,"rewardPromptTitle":"坚持")") << 0 << QString();
    QTest::newRow("no title") << QByteArray(R"(,"rewardCreditPoint":4)") << 0 << QString();
    QTest::newRow("none") << QByteArray() << 0 << QString();
}

void TestLiveProgress::credits()
{
    QFETCH(QByteArray, extra);
    QFETCH(int, points);
    QFETCH(QString, title);
    m_server->setJsonReply(kPostPath, postReply("second-token-9e02", extra));
    QSignalSpy credits(m_poster.get(), &LiveProgress::sigLiveCreditInfo);
    QVERIFY(m_poster->postLiveProgress());
    // postLiveProgress() returns after the reply has been handled, so the signal can be counted at
    // once, without waiting.
    QCOMPARE(credits.count(), points > 0 ? 1 : 0);
    if (points > 0) {
        const auto info = credits.first().first().value<LiveProgress::LiveCreditInfo>();
        QCOMPARE(info.creditPoint, points);
        QCOMPARE(info.promptTitle, title);
        // None of the replies names a room, so this comes from the lesson set in init().
        QCOMPARE(info.liveRoomId, QStringLiteral("room-7"));
        // Holds for the "beside the token" row too, whose reply has no rewardResult.
        QVERIFY(info.rewardResult);
    }
}

void TestLiveProgress::aNewLessonLandsBetweenTwoPosts()
{
    QThread thread;
    m_poster->moveToThread(&thread);
    thread.start();
    // Ended also when a comparison fails.
    const auto ended = qScopeGuard([&thread] {
        // quit() ends the thread's event loop and wait() blocks until it has stopped. The guard is
        // declared after the thread, so it runs before the QThread is destroyed, which must not
        // happen while it still runs.
        thread.quit();
        thread.wait();
    });
    QThread *postedOn = nullptr;
    // A direct connection runs the lambda on the thread that emits. With the default type it would
    // be queued to this object's thread, and postedOn would name the wrong one.
    connect(m_poster.get(), &LiveProgress::sigLiveCreditInfo, this,
            [&postedOn] { postedOn = QThread::currentThread(); }, Qt::DirectConnection);
    m_server->setJsonReply(kPostPath,
                           postReply("second-token-9e02", R"(,"rewardCreditPoint":2,"rewardPromptTitle":"好")"));
    // While the first post waits for its answer, the window hands over the
    // next lesson and asks for the next post. Each reply names its post.
    int served = 0;
    m_server->setHandler(kPostPath, [&](const RecordedRequest &) {
        if (++served == 1) {
            // The first post gets its answer only when this handler returns, so setConfigure()
            // must not wait for that post to end: neither would then go on.
            m_poster->setConfigure(lesson(88, QStringLiteral("room-8")));
            QMetaObject::invokeMethod(m_poster.get(), &LiveProgress::postLiveProgress, Qt::QueuedConnection);
        }
        // The first reply carries after-post-1, which belongs to the old lesson and must not turn
        // up in any later post.
        const QByteArray token = "after-post-" + QByteArray::number(served);
        return scriptedReply(200, postReply(token, R"(,"rewardCreditPoint":2,"rewardPromptTitle":"好")"));
    });
    QMetaObject::invokeMethod(m_poster.get(), &LiveProgress::postLiveProgress, Qt::QueuedConnection);
    // Keeps this thread's event loop running while it waits, as a plain blocking wait would not.
    QTRY_COMPARE(m_server->requestCount(kPostPath), 2);
    // A third post goes on the new lesson's road: the token of the post before it.
    QMetaObject::invokeMethod(m_poster.get(), &LiveProgress::postLiveProgress, Qt::QueuedConnection);
    QTRY_COMPARE(m_server->requestCount(kPostPath), 3);
    const QList<RecordedRequest> posts = m_server->requests(kPostPath);
    QCOMPARE(bodyOf(posts.at(0)).value(QStringLiteral("lessonId")).toInt(), 77);
    // The second post is the new lesson's, on a token of its own: the first
    // post had ended before the lesson changed and the next post began.
    QCOMPARE(bodyOf(posts.at(1)).value(QStringLiteral("lessonId")).toInt(), 88);
    QCOMPARE(bodyOf(posts.at(1)).value(QStringLiteral("liveRoomId")).toString(), QStringLiteral("room-8"));
    QCOMPARE(bodyOf(posts.at(1)).value(QStringLiteral("reportToken")).toString(), QStringLiteral("first-token-5c1a"));
    QCOMPARE(bodyOf(posts.at(2)).value(QStringLiteral("reportToken")).toString(), QStringLiteral("after-post-2"));
    // One token request for each lesson; the third post needed none.
    QCOMPARE(m_server->requestCount(kTokenPath), 2);
    // A request is counted when it arrives, but the signal comes only after its reply, so the
    // pointer may still be null here.
    QTRY_VERIFY(postedOn);
    QCOMPARE(postedOn, &thread);

    // Freed by the cleanup, after its thread ended.
}

void TestLiveProgress::noTokenInTheLog()
{
    // Two posts, so that both report tokens have been received and sent: the first post uses
    // first-token-5c1a, the second the token from the first one's reply.
    QVERIFY(m_poster->postLiveProgress());
    QVERIFY(m_poster->postLiveProgress());
    for (const QString &token : {QStringLiteral("first-token-5c1a"), QStringLiteral("second-token-9e02"), kLoginToken})
        QVERIFY2(!logged(token), qPrintable(token));
}

QTEST_MAIN(TestLiveProgress)
#include "tst_liveprogress.moc"

// The service calls and reply parsers of the live class, against the local
// test server: method, path, query, body, token, failures and the signals.
#include "configuremanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "tencentconfhubjsonutil.h"
#include "testhttpserver.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kToken = QStringLiteral("lgtk-live-4d7a");

// These paths are keys on the test server: a test scripts a reply under a path and later reads
// back the request recorded under the same path. A call sent to another path would therefore miss
// both.
const QString kLeavePath = QStringLiteral("/live/room/student/leave");
const QString kRoomStatusPath = QStringLiteral("/edulearn/live/room/roomStatusByLessonId");
const QString kClassStatusPath = QStringLiteral("/edulearn/live/room/classStatus");
const QString kScreenShotPath = QStringLiteral("/wrong_topic/v2");
const QString kHandUpPath = QStringLiteral("/edulearn/live/room/app/responder/join");
const QString kSingleBeginPath = QStringLiteral("/edulearn/live/room/app/user/interaction/responder/call");
const QString kSingleEndPath = QStringLiteral("/edulearn/live/room/app/user/interaction/responder/finish");
const QString kMultiBeginPath = QStringLiteral("/edulearn/live/room/app/responder/call");
const QString kMultiEndPath = QStringLiteral("/edulearn/live/room/app/responder/end/call");
const QString kSignInPath = QStringLiteral("/edulearn/live/room/gold/coin/signIn");
const QString kCanAssessmentPath = QStringLiteral("/vcomment/v1/min_comment");
const QString kAssessmentPath = QStringLiteral("/vcomment/v1/review");
const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
const QString kUploadPath = QStringLiteral("/fs/v1/upload");

// Builds a reply that has nothing but the drop flag set. The failure tables for the synchronous
// calls and for the upload use it as the case where no answer arrives at all.
ScriptedReply dropped()
{
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

using SyncCall = std::function<QByteArray(HttpUtil *, const QString &url)>;
using AsyncCall = std::function<void(HttpUtil *, const QString &url)>;

// Lets a table row write its expected values inline, with texts, numbers and lists mixed. Entries
// go in by insert, so a key given twice keeps the later value.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &entry : entries)
        result.insert(entry.first, entry.second);
    return result;
}

} // namespace

// Qt Test stores table cells as QVariant, so addColumn and QFETCH need both function types
// declared as metatypes. The macro has to stand at global scope, which is why it comes after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(SyncCall)
Q_DECLARE_METATYPE(AsyncCall)

class LiveCallsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so request counts start afresh for a row. The _data functions run before init(), when no
    // server exists yet; that is why the tables hold paths and leave full addresses to the test
    // bodies.
    void init();
    void cleanup();

    void synchronousCalls_data();
    void synchronousCalls();
    void synchronousFailuresGiveNothing_data();
    void synchronousFailuresGiveNothing();
    void versionNotAnnouncedEmitsNothing();
    void endOfLinkReportsAlsoEmitTheirReply_data();
    void endOfLinkReportsAlsoEmitTheirReply();
    void endOfLinkFailureEmitsNothing();

    void asynchronousCallsAnswerThroughTheirSignal_data();
    void asynchronousCallsAnswerThroughTheirSignal();
    void asynchronousFailureEmitsNothing();
    void aReplyStaysValidForEveryReceiver();

    void uploadSendsTheFileAndAnswersWithItsTag();
    void uploadFailureAnswersEmptyWithItsTag_data();
    void uploadFailureAnswersEmptyWithItsTag();

    void appendQueryEncodesValues_data();
    void appendQueryEncodesValues();

    void parsers_data();
    void parsers();
    void parsersOnBadInputAddNothing_data();
    void parsersOnBadInputAddNothing();
    void speedTestQuality_data();
    void speedTestQuality();

    void userLoginDataSetsTheStage();

private:
    // Needs the server made by init(), so it may be called from a test body but not from a _data
    // function, where m_server is null.
    QString url(const QString &path) const { return m_server->url(path).toString(); }
    // One shared instance serves the whole run. Its token, timeout and connections outlast a test,
    // so whatever a test changes or connects has to be undone.
    HttpUtil *http() const { return HttpUtil::getInstance(); }

    std::unique_ptr<TestHttpServer> m_server;
};

// The base address is read after listen() has succeeded, and the token is set after the
// credentials are cleared so that it is in place when the test starts. A failed QVERIFY here makes
// Qt Test skip the test body.
void LiveCallsTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    http()->clearCredentials();
    http()->setServiceAddress(m_server->baseUrl());
    // Shorter than the 5000 ms the tests wait for a signal, so a request that gets no answer runs
    // into its own timeout while the test is still waiting.
    http()->setTimeoutMs(3000);
    http()->setLoginToken(kToken);
}

// Puts the shared HttpUtil back before the server goes away, so neither the token nor a short
// timeout chosen by one test reaches the next one.
void LiveCallsTest::cleanup()
{
    http()->clearCredentials();
    http()->setTimeoutMs(0);
    m_server.reset();
}

// Values in a row must follow the order and the exact types of these columns. An empty query means
// the address gets no question mark, and an empty body stands for the GET rows.
void LiveCallsTest::synchronousCalls_data()
{
    QTest::addColumn<SyncCall>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");

    // The two bodies are compared byte for byte with what the server received. The lambdas below
    // capture them by value because they run long after this function has returned; a reference
    // would dangle by then.
    const QByteArray handUpBody = R"({"liveRoomId":"room-1","name":"","portrait":"","responderId":"i-7"})";
    const QByteArray shotBody = R"({"goodsId":"3","playType":"LIVE"})";
    // The call is given nothing but an address, yet the POST is expected to carry an empty JSON
    // object rather than no body at all.
    QTest::newRow("leave") << SyncCall([](HttpUtil *h, const QString &u) { return h->leaveLive(u); })
                           << kLeavePath << "user_join_id=room-10007" << QByteArray("POST") << QByteArray("{}");
    // The id is 2^32 + 1, too large for 32 bits. It has to arrive digit for digit; squeezed
    // through a 32-bit integer it would turn into 1.
    QTest::newRow("room status") << SyncCall([](HttpUtil *h, const QString &u) { return h->getRoomStatus(u); })
                                 << kRoomStatusPath << "lesson_id=4294967297" << QByteArray("GET") << QByteArray();
    QTest::newRow("class status") << SyncCall([](HttpUtil *h, const QString &u) { return h->getClassStatus(u); })
                                  << kClassStatusPath << "" << QByteArray("GET") << QByteArray();
    QTest::newRow("screenshot bind")
        << SyncCall([shotBody](HttpUtil *h, const QString &u) { return h->addScreenShot(u, shotBody, false); })
        << kScreenShotPath << "" << QByteArray("POST") << shotBody;
    QTest::newRow("hand up")
        << SyncCall([handUpBody](HttpUtil *h, const QString &u) { return h->handUp(u, handUpBody, false); })
        << kHandUpPath << "id=i-7" << QByteArray("POST") << handUpBody;
    QTest::newRow("single begin")
        << SyncCall([](HttpUtil *h, const QString &u) { return h->begainSingleMicrophone(u, false); })
        << kSingleBeginPath << "interaction_id=i-7&user_join_id=room-10007" << QByteArray("POST") << QByteArray("{}");
    QTest::newRow("multi begin")
        << SyncCall([](HttpUtil *h, const QString &u) { return h->begainMultiMicrophone(u, false); })
        << kMultiBeginPath << "id=r-1" << QByteArray("POST") << QByteArray("{}");
    // Not announced, the version reply comes back from the call itself.
    QTest::newRow("version, not announced")
        << SyncCall([](HttpUtil *h, const QString &u) { return h->getVersion(u, false); })
        << kVersionPath << "" << QByteArray("GET") << QByteArray();
}

// Runs one blocking call and checks both directions: the reply comes back as the very bytes the
// server sent, and the request carries the method, query, body and token of the row.
void LiveCallsTest::synchronousCalls()
{
    QFETCH(SyncCall, call);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);

    const QByteArray reply = R"({"code":0,"message":"ok","data":1})";
    m_server->setJsonReply(path, reply);
    // The query text in the table is already encoded, so it is joined as it stands and can be
    // compared with the fully encoded query of the recorded request.
    const QString address = query.isEmpty() ? url(path) : url(path) + QLatin1Char('?') + query;
    QCOMPARE(call(http(), address), reply);

    // One call must make one request. A silent repeat would matter for the POST rows, since the
    // reports would reach the service twice.
    QCOMPARE(m_server->requestCount(path), 1);
    const RecordedRequest request = m_server->lastRequest(path);
    QCOMPARE(request.method, method);
    QCOMPARE(request.query.toString(QUrl::FullyEncoded), query);
    QCOMPARE(request.body, body);
    // Checked for GET and POST rows alike, so the status queries must carry the token too.
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

// Two of these replies hold a well-formed rpbd of 2, which would read as a finished class if it
// got through. They show that the HTTP status and the timeout decide, not whether the body can be
// parsed.
void LiveCallsTest::synchronousFailuresGiveNothing_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::newRow("server error with a body") << scriptedReply(500, R"({"rpco":200,"rpbd":2})");
    QTest::newRow("not json") << scriptedReply(200, "<html>over</html>");
    QTest::newRow("dropped") << dropped();
    // The answer is held back 2000 ms while the test allows 500 ms, so the call has given up
    // before the body is sent.
    QTest::newRow("too slow") << scriptedReply(200, R"({"rpbd":2})", 2000);
}

void LiveCallsTest::synchronousFailuresGiveNothing()
{
    QFETCH(ScriptedReply, scripted);
    // Replaces the 3000 ms from init() and must come before the call. init() sets the usual value
    // again for the next row.
    http()->setTimeoutMs(500);
    m_server->setReply(kRoomStatusPath, scripted);
    const QByteArray reply = http()->getRoomStatus(url(kRoomStatusPath) + QStringLiteral("?lesson_id=1"));
    QVERIFY(reply.isEmpty());
    // What the driver then reads: nothing, so no class-over step.
    QVariantMap status;
    // The empty reply is passed on to the parser, so the test covers the call and its reader
    // together.
    JsonUtil::getRoomStatus(&reply, &status);
    // Looks for the key itself, because value() on a missing key would give 0 as an integer and
    // hide the difference between no status and a status of 0.
    QVERIFY(!status.contains(QStringLiteral("rpbd")));
}

// Covers the two ways getVersion can answer, chosen by its last argument: false returns the body
// from the call, true returns nothing and brings the body through finishVersion.
void LiveCallsTest::versionNotAnnouncedEmitsNothing()
{
    // The spy is set up before the first call, so the count of one further down covers both calls:
    // none from the quiet one and one from the announced one.
    QSignalSpy announced(http(), &HttpUtil::finishVersion);
    m_server->setJsonReply(kVersionPath, R"({"code":0,"data":{}})");
    QCOMPARE(http()->getVersion(url(kVersionPath), false), QByteArray(R"({"code":0,"data":{}})"));
    // Announced, the call itself returns nothing and the signal brings the reply.
    QVERIFY(http()->getVersion(url(kVersionPath), true).isEmpty());
    QVERIFY(announced.wait(5000));
    QCOMPARE(announced.size(), 1);
    // A failed exchange, not announced: nothing at all.
    m_server->setReply(kVersionPath, scriptedReply(500, R"({"code":0})"));
    QVERIFY(http()->getVersion(url(kVersionPath), false).isEmpty());
    // Delivers anything still queued before the count is read again, so an emission that was
    // merely posted would show up as a second one.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(announced.size(), 1);
}

// Both ways of ending a link share the signal finishMicrophoneEnd, so one test body can serve both
// rows.
void LiveCallsTest::endOfLinkReportsAlsoEmitTheirReply_data()
{
    QTest::addColumn<SyncCall>("call");
    QTest::addColumn<QString>("path");
    QTest::newRow("single") << SyncCall([](HttpUtil *h, const QString &u) { return h->endSingleMicrophone(u, false); })
                            << kSingleEndPath;
    QTest::newRow("multi") << SyncCall([](HttpUtil *h, const QString &u) { return h->endMultiMicrophone(u, false); })
                           << kMultiEndPath;
}

// The ending calls answer twice, as return value and as signal, even though their last argument is
// false. With the same argument getVersion emits nothing.
void LiveCallsTest::endOfLinkReportsAlsoEmitTheirReply()
{
    QFETCH(SyncCall, call);
    QFETCH(QString, path);
    const QByteArray reply = R"({"code":0,"message":"ok","data":3})";
    m_server->setJsonReply(path, reply);
    QList<QByteArray> seen;
    // The slot copies the bytes while it runs. It also holds a reference to the local list, and
    // the sender outlives this function, so the connection is cut before the list goes away.
    auto connection = connect(http(), &HttpUtil::finishMicrophoneEnd, this,
                              [&](const QByteArray *body) { seen.append(*body); });
    QCOMPARE(call(http(), url(path) + QStringLiteral("?responderId=r-1")), reply);
    disconnect(connection);
    // Emitted before the call returns: the driver's slot has run by then.
    QCOMPARE(seen, QList<QByteArray>{reply});
    QCOMPARE(m_server->lastRequest(path).method, QByteArray("POST"));
}

// The body equals a good reply, so the 502 status alone has to keep it back. No waiting is needed
// before counting, because on success the signal comes before the call returns.
void LiveCallsTest::endOfLinkFailureEmitsNothing()
{
    m_server->setReply(kSingleEndPath, scriptedReply(502, R"({"code":0,"message":"ok","data":3})"));
    QSignalSpy ends(http(), &HttpUtil::finishMicrophoneEnd);
    QVERIFY(http()->endSingleMicrophone(url(kSingleEndPath), false).isEmpty());
    QCOMPARE(ends.count(), 0);
}

void LiveCallsTest::asynchronousCallsAnswerThroughTheirSignal_data()
{
    QTest::addColumn<AsyncCall>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    // Holds the signal's signature as text. The test builds its spy from it and also searches it
    // to choose which typed signal to connect.
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("sign in") << AsyncCall([](HttpUtil *h, const QString &u) { h->signIn(u); }) << kSignInPath
                             << "live_room_id=room-1&user_join_id=room-10007" << QByteArray("POST")
                             << QByteArray("{}") << QByteArray(SIGNAL(finishSignIn(const QByteArray *)));
    QTest::newRow("can assess") << AsyncCall([](HttpUtil *h, const QString &u) { h->canAssessment(u); })
                                << kCanAssessmentPath << "csid=4294967297" << QByteArray("GET") << QByteArray()
                                << QByteArray(SIGNAL(finishCanAssessment(const QByteArray *)));
    // QJsonObject keeps its keys sorted, so the expected body reads content, labels, score
    // although the call lists labels first. The Chinese text is sent as UTF-8 and not as escapes,
    // as toJson() writes it.
    QTest::newRow("assess") << AsyncCall([](HttpUtil *h, const QString &u) {
        h->curriculumAssessment(u, {{QStringLiteral("labels"), QStringLiteral("讲解清楚,互动有趣")},
                                    {QStringLiteral("score"), 5},
                                    {QStringLiteral("content"), QStringLiteral("很好")}});
    }) << kAssessmentPath << "" << QByteArray("POST")
                            << QJsonDocument(QJsonObject{{"content", "很好"}, {"labels", "讲解清楚,互动有趣"}, {"score", 5}})
                                   .toJson(QJsonDocument::Compact)
                            << QByteArray(SIGNAL(finishCurriculumAssessment(const QByteArray *)));
    // The return value is dropped here, since with true the reply comes through the signal.
    QTest::newRow("version") << AsyncCall([](HttpUtil *h, const QString &u) { h->getVersion(u, true); })
                             << kVersionPath << "" << QByteArray("GET") << QByteArray()
                             << QByteArray(SIGNAL(finishVersion(const QByteArray *)));
}

// Starts a call that returns nothing, waits for its signal, and then checks the delivered bytes
// and the recorded request much as the synchronous test does.
void LiveCallsTest::asynchronousCallsAnswerThroughTheirSignal()
{
    QFETCH(AsyncCall, call);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, signal);

    // A refusal inside a good reply is delivered like any other.
    const QByteArray reply = R"({"code":40001,"message":"already"})";
    m_server->setJsonReply(path, reply);
    QList<QByteArray> seen;
    QSignalSpy spy(http(), signal.constData());
    // Read in the slot: the pointer is only good while the receivers run.
    const QMetaObject::Connection reading = [&] {
        if (signal.contains("finishSignIn"))
            return connect(http(), &HttpUtil::finishSignIn, this, [&](const QByteArray *b) { seen << *b; });
        if (signal.contains("finishCanAssessment"))
            return connect(http(), &HttpUtil::finishCanAssessment, this, [&](const QByteArray *b) { seen << *b; });
        if (signal.contains("finishCurriculumAssessment"))
            return connect(http(), &HttpUtil::finishCurriculumAssessment, this,
                           [&](const QByteArray *b) { seen << *b; });
        return connect(http(), &HttpUtil::finishVersion, this, [&](const QByteArray *b) { seen << *b; });
    }();
    const QString address = query.isEmpty() ? url(path) : url(path) + QLatin1Char('?') + query;
    call(http(), address);
    QCOMPARE(spy.count(), 0); // returns at once
    // The wait ends after the emission is complete, so the slot connected after the spy has run as
    // well and the list can be read straight away.
    QVERIFY(spy.wait(5000));
    // The slot refers to the local list, which must not be reached once this function has ended.
    disconnect(reading);

    // Comparing with a list of one checks the bytes and also that the reply was delivered a single
    // time.
    QCOMPARE(seen, QList<QByteArray>{reply});
    const RecordedRequest request = m_server->lastRequest(path);
    QCOMPARE(request.method, method);
    QCOMPARE(request.query.toString(QUrl::FullyEncoded), query);
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());
}

// Zero emissions would prove little right after signIn, which returns before the reply. Waiting
// for requestFinished marks the end of the exchange, and its second argument confirms that it
// failed because of the HTTP status.
void LiveCallsTest::asynchronousFailureEmitsNothing()
{
    m_server->setReply(kSignInPath, scriptedReply(500, R"({"code":0,"data":5})"));
    QSignalSpy signIns(http(), &HttpUtil::finishSignIn);
    QSignalSpy finished(http(), &HttpUtil::requestFinished);
    http()->signIn(url(kSignInPath));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(1).toInt(), int(HttpUtil::HttpStatusError));
    QCOMPARE(signIns.count(), 0);
}

void LiveCallsTest::aReplyStaysValidForEveryReceiver()
{
    // A receiver that runs a nested event loop, a direct one after it and one
    // queued on this thread all read the same, still valid buffer.
    const QByteArray reply = R"({"code":0,"message":"ok","data":3})";
    m_server->setJsonReply(kMultiEndPath, reply);
    QList<QByteArray> seen;
    const QByteArray *first = nullptr;
    // Context object for the three connections. It is declared after the locals they refer to, so
    // it is destroyed first and takes the connections with it, before those locals are gone.
    QObject receivers;
    // The nested loop handles events for about 20 ms in the middle of the emission. If the buffer
    // were released by some event, such as a deferred delete, the read after the loop would hit
    // freed memory.
    connect(http(), &HttpUtil::finishMicrophoneEnd, &receivers, [&](const QByteArray *body) {
        first = body;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        seen << *body;
    });
    connect(http(), &HttpUtil::finishMicrophoneEnd, &receivers, [&](const QByteArray *body) {
        // Compares addresses, not contents: both direct receivers must be given the same buffer.
        QCOMPARE(body, first);
        seen << *body;
    });
    // A queued connection stores the pointer and not the bytes, so this slot reads the buffer
    // after the call has returned. The buffer therefore has to live beyond the emission.
    connect(
        http(), &HttpUtil::finishMicrophoneEnd, &receivers, [&](const QByteArray *body) { seen << *body; },
        Qt::QueuedConnection);

    QCOMPARE(http()->endMultiMicrophone(url(kMultiEndPath), false), reply);
    // The two direct receivers have run inside the call, while the queued one still waits for the
    // event loop. QTRY_COMPARE below runs that loop until the third entry appears.
    QCOMPARE(seen.size(), 2);
    QTRY_COMPARE(seen.size(), 3);
    for (const QByteArray &body : seen)
        QCOMPARE(body, reply);
}

// Follows a picture from disk to server and back: the file's bytes go out as the request body, and
// the reply returns with the number given to the call and is then read by JsonUtil::uploadFile.
void LiveCallsTest::uploadSendsTheFileAndAnswersWithItsTag()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2024-05-01-10-00-00.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length has to be given because the data contains zero bytes. Without it the array would
    // end at the first of them, after 8 of the 16 bytes.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    file.write(picture);
    // Closing writes out buffered data, so the upload finds the whole file.
    file.close();

    const QByteArray reply = R"({"code":0,"data":{"url":"https://f/1.png","thumbnailUrl":"https://f/1s.png"}})";
    m_server->setJsonReply(kUploadPath, reply);
    QList<QPair<QByteArray, int>> seen;
    auto connection = connect(http(), &HttpUtil::finishUploadFile, this,
                              [&](const QByteArray *body, int tag) { seen.append({*body, tag}); });
    // The last argument comes back with the signal, which lets a receiver tell which upload an
    // answer belongs to.
    http()->uploadFile(url(kUploadPath), path, 2);
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000);
    disconnect(connection);

    QCOMPARE(seen.first().first, reply);
    QCOMPARE(seen.first().second, 2);
    const RecordedRequest request = m_server->lastRequest(kUploadPath);
    QCOMPARE(request.method, QByteArray("POST"));
    // The body is the bare file content, not a multipart form. The content type checked next fits
    // the png ending of the name.
    QCOMPARE(request.body, picture);
    QCOMPARE(request.header("Content-Type"), QByteArray("image/png"));
    QVariantMap parsed;
    QVERIFY(JsonUtil::uploadFile(&seen.first().first, &parsed));
    QCOMPARE(parsed.value(QStringLiteral("url")).toString(), QStringLiteral("https://f/1.png"));
    QCOMPARE(parsed.value(QStringLiteral("thumbnailUrl")).toString(), QStringLiteral("https://f/1s.png"));
}

// In the first row the server would answer with success, so the empty result can come only from
// the missing file. The second row carries a url that must not be taken from a failed reply.
void LiveCallsTest::uploadFailureAnswersEmptyWithItsTag_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::newRow("no such file") << false << scriptedReply(200, R"({"code":0})");
    QTest::newRow("server error") << true << scriptedReply(500, R"({"code":0,"data":{"url":"u"}})");
    QTest::newRow("dropped") << true << dropped();
}

// Unlike the other calls, a failed upload still emits its signal, with an empty body and the
// caller's number, so a receiver waiting for that number gets an end. The slot reads through the
// pointer, so it must be valid on failure too.
void LiveCallsTest::uploadFailureAnswersEmptyWithItsTag()
{
    QFETCH(bool, fileExists);
    QFETCH(ScriptedReply, scripted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    if (fileExists) {
        // The file object lives in this block, so it is closed and flushed before the upload
        // begins.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    m_server->setReply(kUploadPath, scripted);
    QList<QPair<QByteArray, int>> seen;
    auto connection = connect(http(), &HttpUtil::finishUploadFile, this,
                              [&](const QByteArray *body, int tag) { seen.append({*body, tag}); });
    http()->uploadFile(url(kUploadPath), path, 4);
    // Holds for the missing file as well, where no network is needed to know the outcome. Callers
    // can count on uploadFile returning before the answer arrives.
    QCOMPARE(seen.size(), 0); // never at once
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000);
    disconnect(connection);
    QVERIFY(seen.first().first.isEmpty());
    QCOMPARE(seen.first().second, 4);
    QVariantMap parsed;
    JsonUtil::uploadFile(&seen.first().first, &parsed);
    QVERIFY(parsed.value(QStringLiteral("url")).toString().isEmpty());
}

void LiveCallsTest::appendQueryEncodesValues_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain id unchanged") << "https://h/p" << "lesson_id" << "4294967297"
                                        << "https://h/p?lesson_id=4294967297";
    QTest::newRow("id with dash and dot") << "https://h/p" << "user_join_id" << "room-1.7_x~"
                                          << "https://h/p?user_join_id=room-1.7_x~";
    // Left as they are, the ampersand would start a second parameter and the hash would cut off
    // the rest as a fragment. Encoded as %26, %3D and %23, the whole text stays the value of id.
    QTest::newRow("query breakers encoded") << "https://h/p" << "id" << "1&admin=1#x"
                                            << "https://h/p?id=1%26admin%3D1%23x";
    // Each of the two characters becomes three UTF-8 bytes, and the space between them becomes
    // %20, not a plus sign.
    QTest::newRow("space and text") << "https://h/p" << "name" << "小 明"
                                    << "https://h/p?name=%E5%B0%8F%20%E6%98%8E";
    QTest::newRow("joins an existing query") << "https://h/p?a=1" << "b" << "2" << "https://h/p?a=1&b=2";
    // The new pair goes in before the hash. Added at the plain end of the text it would belong to
    // the fragment and would not be sent to the server.
    QTest::newRow("keeps a fragment last") << "https://h/p#top" << "b" << "2" << "https://h/p?b=2#top";
}

void LiveCallsTest::appendQueryEncodesValues()
{
    QFETCH(QString, base);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(HttpUtil::appendQuery(base, {{key, value}}), expected);
}

// The expected map is compared as a whole, so a row also fixes what a parser leaves out. For
// instance, code and msg of a room status do not reach the map.
void LiveCallsTest::parsers_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QVariantMap>("expected");

    const QStringList choices{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QTest::newRow("question") << "begainAnswer"
                              << QByteArray(R"({"problemType":"1","problemId":"q-9","options":["A","B","C"],"correct":["A","C"]})")
                              << true
                              << map({{"problemType", "1"}, {"problemId", "q-9"}, {"options", choices},
                                      {"correct", QStringList{"A", "C"}}});
    // Numbers for the type and the id come out as text, a single text for correct becomes a list
    // of one, and the absent options add no key.
    QTest::newRow("question numbers and comma text") << "begainAnswer"
                                                     << QByteArray(R"({"problemType":2,"problemId":77,"correct":"T"})")
                                                     << true
                                                     << map({{"problemType", "2"}, {"problemId", "77"},
                                                             {"correct", QStringList{"T"}}});
    // A false result does not mean an empty map: the id that was found stays in it. Callers have
    // to look at the result before they use the values.
    QTest::newRow("question without type") << "begainAnswer" << QByteArray(R"({"problemId":"q-1"})") << false
                                           << map({{"problemId", "q-1"}});
    QTest::newRow("IM question object") << "begainAnswerTencent"
                                        << QByteArray(R"({"type":"PROBLEM_START","data":{"problemType":"0","problemId":"q-2","options":["A","B"],"correct":["B"]}})")
                                        << true
                                        << map({{"problemType", "0"}, {"problemId", "q-2"},
                                                {"options", QStringList{"A", "B"}}, {"correct", QStringList{"B"}}});
    // Here data is a string that itself holds JSON, so it is parsed a second time. The backslashes
    // belong to the outer JSON, as a raw literal does not interpret them.
    QTest::newRow("IM question as text") << "begainAnswerTencent"
                                         << QByteArray(R"({"type":"PROBLEM_START","data":"{\"problemType\":\"4\",\"problemId\":\"q-3\"}"})")
                                         << true << map({{"problemType", "4"}, {"problemId", "q-3"}});
    QTest::newRow("IM data text not JSON") << "begainAnswerTencent"
                                           << QByteArray(R"({"type":"PROBLEM_START","data":"problemType=1"})")
                                           << false << QVariantMap();
    QTest::newRow("room status over") << "getRoomStatus" << QByteArray(R"({"code":0,"rpco":200,"msg":"ok","rpbd":2})")
                                      << true << map({{"rpco", 200}, {"rpbd", 2}});
    // True tells that the reply could be read, not that the service agreed. The refusal shows in
    // rpco and in the missing rpbd.
    QTest::newRow("room status refused") << "getRoomStatus" << QByteArray(R"({"rpco":404,"msg":"没有这节直播课"})")
                                         << true << map({{"rpco", 404}});
    QTest::newRow("room status as text") << "getRoomStatus" << QByteArray(R"({"rpco":"200","rpbd":"1"})") << true
                                         << map({{"rpco", 200}, {"rpbd", 1}});
    // The fields of the inner object are lifted to the same level as rpco. When some are absent,
    // as in the next row, their keys are left out rather than filled with empty text.
    QTest::newRow("class status") << "getClassStatus"
                                  << QByteArray(R"({"rpco":200,"rpbd":{"pushStreamStatus":"sub_class_manager","lessonTimeStatus":"after_class","subClassStatus":"init"}})")
                                  << true
                                  << map({{"rpco", 200}, {"pushStreamStatus", "sub_class_manager"},
                                          {"lessonTimeStatus", "after_class"}, {"subClassStatus", "init"}});
    QTest::newRow("class status partial") << "getClassStatus" << QByteArray(R"({"rpco":200,"rpbd":{"pushStreamStatus":"teacher"}})")
                                          << true << map({{"rpco", 200}, {"pushStreamStatus", "teacher"}});
    // Two levels of nesting end up in one flat map, and rewardResult and message are not passed
    // on.
    QTest::newRow("hand up") << "hangUp"
                             << QByteArray(R"({"code":0,"message":"ok","data":{"userResponderId":"r-5","creditReward":{"rewardCreditPoint":1,"rewardPromptTitle":"积极举手","rewardResult":true}}})")
                             << true
                             << map({{"code", 0}, {"userResponderId", "r-5"}, {"rewardCreditPoint", 1},
                                     {"rewardPromptTitle", "积极举手"}});
    QTest::newRow("hand up without reward") << "hangUp" << QByteArray(R"({"code":0,"data":{"userResponderId":"r-6"}})")
                                            << true << map({{"code", 0}, {"userResponderId", "r-6"}});
    QTest::newRow("upload") << "uploadFile" << QByteArray(R"({"code":0,"data":{"url":"u1","thumbnailUrl":"t1"}})")
                            << true << map({{"code", 0}, {"url", "u1"}, {"thumbnailUrl", "t1"}});
    QTest::newRow("upload refused") << "uploadFile" << QByteArray(R"({"code":40003,"message":"nothing uploaded"})")
                                    << true << map({{"code", 40003}});
    // The data is an array here, and name and avatar of its entry are lifted out; code and uid are
    // not.
    QTest::newRow("user info") << "getUserInfo" << QByteArray(R"({"code":0,"data":[{"uid":"5001","name":"Li","avatar":"a"}]})")
                               << true << map({{"name", "Li"}, {"avatar", "a"}});
}

void LiveCallsTest::parsers()
{
    QFETCH(QString, parser);
    QFETCH(QByteArray, input);
    QFETCH(bool, result);
    QFETCH(QVariantMap, expected);

    using Parser = bool (*)(const QByteArray *, QMap<QString, QVariant> *);
    // Maps the names used in the table to functions of one signature; the cast states which
    // signature of getUserInfo is meant. A name used in a row needs an entry here, because value()
    // gives a null pointer for an unknown one and the result is called at once.
    const QHash<QString, Parser> parsers{
        {QStringLiteral("begainAnswer"), &JsonUtil::begainAnswer},
        {QStringLiteral("begainAnswerTencent"), &JsonUtil::begainAnswerTencent},
        {QStringLiteral("getRoomStatus"), &JsonUtil::getRoomStatus},
        {QStringLiteral("getClassStatus"), &JsonUtil::getClassStatus},
        {QStringLiteral("getUserInfo"), static_cast<Parser>(&JsonUtil::getUserInfo)},
        {QStringLiteral("hangUp"), &JsonUtil::hangUp},
        {QStringLiteral("uploadFile"), &JsonUtil::uploadFile},
    };
    QVariantMap out;
    QCOMPARE(parsers.value(parser)(&input, &out), result);
    QCOMPARE(out, expected);
}

// The rows hold keys the parsers know, but in a shape they must refuse. The array row has its
// field one level too deep, and the truncated row has a complete rpbd before the cut that must not
// be rescued.
void LiveCallsTest::parsersOnBadInputAddNothing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("<html>");
    QTest::newRow("array") << QByteArray(R"([{"rpbd":2}])");
    QTest::newRow("truncated") << QByteArray(R"({"rpbd":2,"data":{"url")");
    QTest::newRow("wrong types") << QByteArray(
        R"({"rpco":{},"rpbd":[2],"code":"x","data":{"url":{},"userResponderId":[1],"rewardCreditPoint":"many"},"problemType":null,"options":{"a":1}})");
    // These values lie outside the int range; 99999999999, for example, is above 2147483647. They
    // have to be dropped, not clamped or wrapped into a number that looks real.
    QTest::newRow("huge numbers") << QByteArray(R"({"rpco":1e300,"rpbd":99999999999,"code":-1e20})");
}

void LiveCallsTest::parsersOnBadInputAddNothing()
{
    QFETCH(QByteArray, input);
    using Parser = bool (*)(const QByteArray *, QMap<QString, QVariant> *);
    const Parser parsers[] = {&JsonUtil::begainAnswer, &JsonUtil::begainAnswerTencent, &JsonUtil::getRoomStatus,
                              &JsonUtil::getClassStatus, &JsonUtil::hangUp, &JsonUtil::uploadFile,
                              &TencentConfhubJsonUtil::getTencentnetworkQuality};
    for (Parser parse : parsers) {
        // A fresh map for each parser, so a stray key can be blamed on the parser that added it;
        // the message lists the keys found.
        QVariantMap out;
        parse(&input, &out);
        QVERIFY2(out.isEmpty(), qPrintable(QStringList(out.keys()).join(QLatin1Char(','))));
        // A null input or a null output must be answered with false instead of being read or
        // written through.
        QVERIFY(!parse(nullptr, &out));
        QVERIFY(!parse(&input, nullptr));
    }
}

// The quality may sit inside currentResult or at the top level, as a number or as text, and comes
// out as an integer in both rows that have it. The address, loss rates and round trip time are
// left behind.
void LiveCallsTest::speedTestQuality_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("engine result") << QByteArray(
        R"({"currentResult":{"ip":"1.2.3.4","quality":3,"upLostRate":0.1,"downLostRate":0,"rtt":40},"finishedCount":1,"totalCount":3})")
                                   << map({{"quality", 3}});
    QTest::newRow("bare quality") << QByteArray(R"({"quality":"2"})") << map({{"quality", 2}});
    QTest::newRow("no quality") << QByteArray(R"({"currentResult":{"rtt":40}})") << QVariantMap();
    QTest::newRow("not JSON") << QByteArray("quality=3") << QVariantMap();
}

void LiveCallsTest::speedTestQuality()
{
    QFETCH(QByteArray, input);
    QFETCH(QVariantMap, expected);
    QVariantMap out;
    // The result is not looked at; the map alone shows whether a quality was found.
    TencentConfhubJsonUtil::getTencentnetworkQuality(&input, &out);
    QCOMPARE(out, expected);
}

// Setting the login data has a side effect on the stage: a login that names one changes it, and a
// login without one leaves it alone. ConfigureManager is shared and cleanup() does not reset it,
// so these values remain after the test.
void LiveCallsTest::userLoginDataSetsTheStage()
{
    ConfigureManager &config = ConfigureManager::Instance();
    const QJsonObject login{{"tmid", 42}, {"lgtk", kToken}, {"stage", "junior"}, {"isAutoLogin", true}};
    config.setUserLoginData(login);
    QCOMPARE(config.getUserLoginData(), login);
    QCOMPARE(config.getStage(), QStringLiteral("junior"));
    // A login without a stage keeps the one set.
    config.setUserLoginData(QJsonObject{{"tmid", 42}, {"isAutoLogin", false}});
    QCOMPARE(config.getStage(), QStringLiteral("junior"));
    // The default is true, so false can come only from a stored false. It shows that the second
    // login took the place of the first, which had true.
    QCOMPARE(config.getUserLoginData().value(QStringLiteral("isAutoLogin")).toBool(true), false);
}

// Supplies main() with an application object, which the waits and event loops above depend on. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(LiveCallsTest)
#include "tst_livecalls.moc"

/*
 * Exercises the HttpUtil singleton over real sockets against a TestHttpServer on this machine,
 * through its blocking, asynchronous and worker-thread calls. The path is mostly the same: a test
 * scripts a reply on the server, makes the call, then checks the result code, the body and the
 * request the server recorded. Each run gets a new server, which init also makes the service
 * address, because credentials go just to that address. Log lines are collected for the whole run
 * by a message handler, so that one test can search them for secrets.
 */
#include "httputil.h"
#include "testhttpserver.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The /fail reply in secretsNeverLogged spells this value out literally, so the two have to be
// changed together.
const QString kToken = QStringLiteral("lgtk-SECRET-7f3a9c");
const QString kAppKey = QStringLiteral("tamso-desktop");
const QString kAppSecret = QStringLiteral("app-secret-4d1e88");

// Guards g_logLines, because Qt calls the message handler on whichever thread logs, and some tests
// run requests on a worker thread.
QMutex g_logMutex;
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

// The lock is released before the message is passed on. The mutex is not recursive, so a previous
// handler that logged something itself would otherwise deadlock here.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&g_logMutex);
        g_logLines.append(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A port nothing listens on.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The number has to be read before close, after which
    // serverPort returns 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class HttpUtilTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void results_data();
    void results();
    void stalledBodyTimesOut();
    void invalidAddresses_data();
    void invalidAddresses();
    void redirects();
    void postCarriesDocumentedHeaders();
    void getIsSignedWithoutBody();
    void emptyPostSendsEmptyObject();
    void noCredentialsWhenNotSet();
    void credentialsGoOnlyToTheServiceAddress_data();
    void credentialsGoOnlyToTheServiceAddress();
    void serviceAddressIsHttpsOrThisMachine_data();
    void serviceAddressIsHttpsOrThisMachine();
    void credentialsStayWithTheServiceAsTokensChange();
    void omittedCredentials();
    void secretsNeverLogged();
    void asyncAnswersThroughCallbackAndSignal();
    void asyncSkipsCallbackOfDeletedContext();
    void asyncTimesOut();
    void asyncInvalidAddressAnswersLater();
    void synchronousFromWorkerThread();
    void synchronousEndsWhenItsThreadQuits();
    void timeoutSetting();
    void noNetworkBearerPluginIsLoaded();

private:
    // Replaced for each run, whereas m_http points to the shared client, which the tests do not
    // own and have to reset by hand.
    std::unique_ptr<TestHttpServer> m_server;
    HttpUtil *m_http = nullptr;
};

void HttpUtilTest::initTestCase()
{
    // Installed before the client is fetched, so that messages from getInstance are collected too.
    g_previousHandler = qInstallMessageHandler(collectMessages);
    m_http = HttpUtil::getInstance();
    QVERIFY(m_http);
    QCOMPARE(HttpUtil::Instance(), m_http);
}

void HttpUtilTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    // Credentials and timeout live on in the shared client, so both are set back before each run
    // and each data row.
    m_http->clearCredentials();
    // The test's server plays the service.
    QVERIFY(m_http->setServiceAddress(m_server->baseUrl()));
    m_http->setTimeoutMs(3000);
}

void HttpUtilTest::cleanup()
{
    // The address is taken away before the server goes, so the client does not keep naming a port
    // that another program could get next.
    m_http->setServiceAddress(QString());
    m_server.reset();
}

void HttpUtilTest::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void HttpUtilTest::results_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<bool>("jsonExpected");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");

    // Builds a plain scripted reply. The variants below start from it and add a delay, a cut or
    // small chunks.
    auto reply = [](int status, const QByteArray &body) {
        ScriptedReply r;
        r.status = status;
        r.body = body;
        return r;
    };
    ScriptedReply slow = reply(200, "{}");
    slow.delayMs = 5000;
    ScriptedReply dropped;
    dropped.dropConnection = true;
    // The server sends 1000 of 4000 bytes and then drops the connection. The expected body is
    // empty, because a partial reply is not handed over.
    ScriptedReply cut = reply(200, QByteArray(4000, 'x'));
    cut.stallAfterBytes = 1000;
    cut.dropConnection = true;
    // The 28 bytes go out as six chunks of at most five, about 10 ms in all. That is far below the
    // 400 ms timeout, so the pieces must be joined into a normal success.
    ScriptedReply trickled = reply(200, R"({"rpco":200,"rpbd":"slowly"})");
    trickled.chunkSize = 5;
    trickled.chunkIntervalMs = 2;

    QTest::newRow("success") << reply(200, R"({"code":0,"data":1})") << true << int(HttpUtil::Ok)
                             << QByteArray(R"({"code":0,"data":1})");
    QTest::newRow("json array") << reply(200, "[1,2]") << true << int(HttpUtil::Ok) << QByteArray("[1,2]");
    QTest::newRow("trickled") << trickled << true << int(HttpUtil::Ok) << trickled.body;
    QTest::newRow("refusal inside a good reply") << reply(200, R"({"rpco":500})") << true << int(HttpUtil::Ok)
                                                 << QByteArray(R"({"rpco":500})");
    // A failed status still delivers its body, so a caller can read the server's message next to
    // the error code.
    QTest::newRow("http 500") << reply(500, R"({"msg":"boom"})") << true << int(HttpUtil::HttpStatusError)
                              << QByteArray(R"({"msg":"boom"})");
    QTest::newRow("http 404") << reply(404, "") << true << int(HttpUtil::HttpStatusError) << QByteArray();
    QTest::newRow("slower than timeout") << slow << true << int(HttpUtil::TimedOut) << QByteArray();
    QTest::newRow("not json") << reply(200, "<html>oops</html>") << true << int(HttpUtil::InvalidJson)
                              << QByteArray("<html>oops</html>");
    QTest::newRow("empty where json expected") << reply(200, "") << true << int(HttpUtil::InvalidJson) << QByteArray();
    // These bytes are no JSON, and the row passes because it asks for ReplyFormat::Any, which
    // leaves out that check.
    QTest::newRow("not json, bytes wanted") << reply(200, "\x89PNG") << false << int(HttpUtil::Ok) << QByteArray("\x89PNG");
    QTest::newRow("dropped") << dropped << true << int(HttpUtil::NetworkError) << QByteArray();
    QTest::newRow("cut mid-body") << cut << false << int(HttpUtil::NetworkError) << QByteArray();
}

void HttpUtilTest::results()
{
    QFETCH(ScriptedReply, scripted);
    QFETCH(bool, jsonExpected);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);

    m_http->setTimeoutMs(400);
    m_server->setReply("/api/call", scripted);
    // Old content in the buffer shows that the call overwrites it on failure as well; the rows
    // with an empty reply would fail if it were left alone.
    QByteArray got = "stale";
    QElapsedTimer elapsed;
    elapsed.start();
    const int code = m_http->post(m_server->url("/api/call").toString(), QByteArray(R"({"a":1})"), got,
                                  jsonExpected ? HttpUtil::ReplyFormat::Json : HttpUtil::ReplyFormat::Any);
    QCOMPARE(code, result);
    QCOMPARE(got, reply);
    // The limit lies between the 400 ms timeout and the 5000 ms delay of the slow row, so waiting
    // for the full reply fails while a busy machine still has room.
    QVERIFY2(elapsed.elapsed() < 3000, "the call must end near its timeout");
}

void HttpUtilTest::stalledBodyTimesOut()
{
    ScriptedReply stalled;
    stalled.body = QByteArray(4000, 'x');
    // The server stops after 100 of 4000 bytes and keeps the connection open. Headers and some
    // data have arrived, so a timeout that covered just the wait for a first answer would hang
    // here.
    stalled.stallAfterBytes = 100;
    m_server->setReply("/stall", stalled);
    m_http->setTimeoutMs(300);
    QByteArray got;
    QCOMPARE(m_http->get(m_server->url("/stall").toString(), got, HttpUtil::ReplyFormat::Any), int(HttpUtil::TimedOut));
    QVERIFY(got.isEmpty());

    // The request's own timeout wins over the client's.
    HttpUtil::Request request;
    request.url = m_server->url("/stall").toString();
    // With 100 ms on the request and 60000 ms on the client, finishing within 3 seconds proves
    // which of the two was used.
    request.timeoutMs = 100;
    m_http->setTimeoutMs(60000);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(m_http->execute(request).result, int(HttpUtil::TimedOut));
    QVERIFY(elapsed.elapsed() < 3000);
}

void HttpUtilTest::invalidAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("result");
    QTest::newRow("empty") << QString() << int(HttpUtil::InvalidUrl);
    QTest::newRow("relative") << QStringLiteral("/api/enter") << int(HttpUtil::InvalidUrl);
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << int(HttpUtil::InvalidUrl);
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x") << int(HttpUtil::InvalidUrl);
    // This address is well formed, so it passes the address check and fails at the connection,
    // which gives NetworkError and not InvalidUrl.
    QTest::newRow("connection refused") << QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort())
                                        << int(HttpUtil::NetworkError);
}

void HttpUtilTest::invalidAddresses()
{
    QFETCH(QString, url);
    QFETCH(int, result);
    QByteArray got;
    QCOMPARE(m_http->get(url, got), result);
    QVERIFY(got.isEmpty());
}

void HttpUtilTest::redirects()
{
    m_http->setLoginToken(kToken);
    // A second server on the same host has another port, which is enough to make it a different
    // origin.
    TestHttpServer other;
    QVERIFY(other.listen());
    other.setJsonReply("/elsewhere", "{}");
    m_server->setJsonReply("/target", R"({"here":true})");

    ScriptedReply sameOrigin;
    sameOrigin.status = 302;
    sameOrigin.headers.append(qMakePair(QByteArray("Location"), m_server->url("/target").toEncoded()));
    m_server->setReply("/moved", sameOrigin);
    QByteArray got;
    // A redirect within the same origin is followed, and the caller sees just the final reply.
    QCOMPARE(m_http->get(m_server->url("/moved").toString(), got), int(HttpUtil::Ok));
    QCOMPARE(got, QByteArray(R"({"here":true})"));

    ScriptedReply crossOrigin;
    crossOrigin.status = 302;
    crossOrigin.headers.append(qMakePair(QByteArray("Location"), other.url("/elsewhere").toEncoded()));
    m_server->setReply("/away", crossOrigin);
    // A redirect to another origin is not followed. The 302 itself becomes the result and is
    // reported as a status error.
    QCOMPARE(m_http->get(m_server->url("/away").toString(), got), int(HttpUtil::HttpStatusError));
    QCOMPARE(other.requestCount("/elsewhere"), 0); // the token never reaches the other host
}

void HttpUtilTest::postCarriesDocumentedHeaders()
{
    m_http->setAppCredentials(kAppKey, kAppSecret);
    m_http->setLoginToken(kToken);
    m_server->setJsonReply("/api/live/enter", R"({"rpco":200})");

    const QByteArray body = R"({"liveRoomId":"42","name":"学生"})";
    QByteArray got;
    // The client picks the timestamp itself, so the test brackets it between two clock readings in
    // milliseconds.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The query holds an escaped space on purpose. The signature covers the target as it is sent,
    // so decoding a%20b before signing would give a different value.
    QCOMPARE(m_http->post(m_server->url("/api/live/enter?liveRoomId=42&x=a%20b").toString(), body, got),
             int(HttpUtil::Ok));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const RecordedRequest request = m_server->lastRequest("/api/live/enter");
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    QVERIFY(request.header("user-agent").startsWith("Tamso/"));
    QCOMPARE(request.header("authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(request.header("x-app-key"), kAppKey.toUtf8());

    const QByteArray timestamp = request.header("x-timestamp");
    QVERIFY(timestamp.toLongLong() >= before && timestamp.toLongLong() <= after);
    const QByteArray nonce = request.header("x-nonce");
    QCOMPARE(nonce.size(), 32);
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromLatin1(nonce)).hasMatch());

    // Timestamp and nonce are made inside the client, so they are taken from the recorded request
    // to rebuild the same signature.
    const QByteArray expected = HttpUtil::signature(kAppSecret.toUtf8(), "POST",
                                                    "/api/live/enter?liveRoomId=42&x=a%20b", timestamp, nonce, body);
    QCOMPARE(request.header("x-signature"), expected);
    // The documented form, spelled out once here.
    const QByteArray canonical = "POST\n/api/live/enter?liveRoomId=42&x=a%20b\n" + timestamp + '\n' + nonce + '\n'
                                 + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    // Checks signature() against Qt's HMAC-SHA256. Without this, the client and the expected value
    // would come from the same function and could be wrong together. The signed text joins method,
    // target, timestamp, nonce and the hex SHA-256 of the body with newlines.
    QCOMPARE(expected, QMessageAuthenticationCode::hash(canonical, kAppSecret.toUtf8(), QCryptographicHash::Sha256).toHex());

    // A fresh nonce every time.
    QCOMPARE(m_http->post(m_server->url("/api/live/enter").toString(), body, got), int(HttpUtil::Ok));
    QVERIFY(m_server->lastRequest("/api/live/enter").header("x-nonce") != nonce);
}

void HttpUtilTest::getIsSignedWithoutBody()
{
    m_http->setAppCredentials(kAppKey, kAppSecret);
    m_server->setJsonReply("/status", "{}");
    QByteArray got;
    QCOMPARE(m_http->get(m_server->url("/status").toString(), got), int(HttpUtil::Ok));
    const RecordedRequest request = m_server->lastRequest("/status");
    QCOMPARE(request.method, QByteArray("GET"));
    QVERIFY(request.body.isEmpty());
    // The recorded header names are looked up in lower case, so the names given to contains must
    // be lower case too.
    QVERIFY(!request.headers.contains("content-type"));
    QVERIFY(!request.headers.contains("authorization")); // not signed in yet
    // A GET signs the hash of an empty body; the body part of the signed text is not left out.
    QCOMPARE(request.header("x-signature"),
             HttpUtil::signature(kAppSecret.toUtf8(), "GET", "/status", request.header("x-timestamp"),
                                 request.header("x-nonce"), QByteArray()));
}

void HttpUtilTest::emptyPostSendsEmptyObject()
{
    m_server->setJsonReply("/sign", "{}");
    QByteArray got;
    // An empty body becomes {} on the wire, so the server receives valid JSON. The object overload
    // below sends compact JSON without spaces.
    QCOMPARE(m_http->post(m_server->url("/sign").toString(), QByteArray(), got), int(HttpUtil::Ok));
    QCOMPARE(m_server->lastRequest("/sign").body, QByteArray("{}"));

    QCOMPARE(m_http->post(m_server->url("/sign").toString(), QJsonObject{{"k", 1}}, got), int(HttpUtil::Ok));
    QCOMPARE(m_server->lastRequest("/sign").body, QByteArray(R"({"k":1})"));
}

void HttpUtilTest::noCredentialsWhenNotSet()
{
    m_server->setJsonReply("/x", "{}");
    QByteArray got;
    QCOMPARE(m_http->post(m_server->url("/x").toString(), QByteArray("{}"), got), int(HttpUtil::Ok));
    const RecordedRequest request = m_server->lastRequest("/x");
    // The service address is set by init, so these headers are absent for lack of credentials and
    // not because of the destination.
    for (const char *name : {"authorization", "x-app-key", "x-timestamp", "x-nonce", "x-signature"})
        QVERIFY2(!request.headers.contains(name), name);
    QVERIFY(!m_http->hasLoginToken());
    QVERIFY(!m_http->hasAppCredentials());
}

void HttpUtilTest::credentialsGoOnlyToTheServiceAddress_data()
{
    // {plain} and {tls}: the ports of the test's plain and TLS servers; {other}: a
    // port neither listens on. The request goes to the plain or the TLS server.
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("overTls");
    QTest::addColumn<bool>("credentials");
    QTest::newRow("the service's own address (http on this machine)") << "http://127.0.0.1:{plain}/" << false << true;
    QTest::newRow("the service's address with a path") << "http://127.0.0.1:{plain}/edulearn/api/" << false << true;
    QTest::newRow("the service over https") << "https://127.0.0.1:{tls}/" << true << true;
    QTest::newRow("the same host on another port") << "http://127.0.0.1:{other}/" << false << false;
    // Host and port match the request and just the scheme differs, which is enough to hold the
    // credentials back. The next row is the same case the other way round.
    QTest::newRow("https service, http request to its host and port") << "https://127.0.0.1:{plain}/" << false << false;
    QTest::newRow("http service, https request to its host and port") << "http://127.0.0.1:{tls}/" << true << false;
    // Without a port, https means 443, while the TLS server listens on the port it was given, so
    // the two origins differ.
    QTest::newRow("https service on its default port, request on another") << "https://127.0.0.1/" << true << false;
    QTest::newRow("another host") << "https://api.service.invalid/" << false << false;
    // Both names reach the same server, but the host is compared as written and not by what it
    // resolves to.
    QTest::newRow("another name of this machine") << "http://localhost:{plain}/" << false << false;
    QTest::newRow("no configured service") << "" << false << false;
}

void HttpUtilTest::credentialsGoOnlyToTheServiceAddress()
{
    QFETCH(QString, service);
    QFETCH(bool, overTls);
    QFETCH(bool, credentials);
    TestHttpServer tls;
    QVERIFY(tls.listenTls());
    // The TLS server's certificate is trusted as a real service's would be.
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    // The test authority is added to the existing ones; without it the TLS handshake would fail
    // and no request would be recorded.
    trusting.setCaCertificates(previous.caCertificates() + QSslCertificate::fromPath(tls.caCertificateFile()));
    QSslConfiguration::setDefaultConfiguration(trusting);

    m_http->setAppCredentials(kAppKey, kAppSecret);
    m_http->setLoginToken(kToken);
    // Ports are known just at run time, so the rows carry placeholders that are filled in here.
    service.replace(QLatin1String("{plain}"), QString::number(m_server->port()))
        .replace(QLatin1String("{tls}"), QString::number(tls.port()))
        .replace(QLatin1String("{other}"), QString::number(closedPort()));
    m_http->setServiceAddress(service);
    TestHttpServer &server = overTls ? tls : *m_server;
    server.setJsonReply("/x", "{}");
    QByteArray got;
    const int result = m_http->get(server.url("/x").toString(), got);
    // Restored before the first check that follows the call, because a failing QCOMPARE leaves the
    // function at once and would keep the changed default for later tests.
    QSslConfiguration::setDefaultConfiguration(previous);

    // Missing credentials do not block a request: it is sent and answered in each row, just
    // without the five headers.
    QCOMPARE(result, int(HttpUtil::Ok));
    const RecordedRequest request = server.lastRequest("/x");
    // The headers go together, so each of them must be present or absent exactly as the row says.
    for (const char *name : {"authorization", "x-app-key", "x-timestamp", "x-nonce", "x-signature"})
        QVERIFY2(request.headers.contains(name) == credentials, name);
}

void HttpUtilTest::serviceAddressIsHttpsOrThisMachine_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://api.service.invalid/" << true;
    QTest::newRow("https on its own port") << "https://api.service.invalid:8443/edulearn/" << true;
    QTest::newRow("http to a loopback address") << "http://127.0.0.1:8080/" << true;
    QTest::newRow("http to localhost") << "http://localhost:8080/" << true;
    QTest::newRow("http to the IPv6 loopback") << "http://[::1]:8080/" << true;
    // An empty address is accepted as a setting of its own: it means that there is no service and
    // that no credentials are sent.
    QTest::newRow("none") << "" << true;
    QTest::newRow("http to another machine") << "http://api.service.invalid/" << false;
    QTest::newRow("http to a machine on the network") << "http://10.0.0.5:8080/" << false;
    QTest::newRow("not http") << "ftp://api.service.invalid/" << false;
    // Without a scheme the text is not an absolute address, so it is refused and not completed
    // with https.
    QTest::newRow("not an address") << "api.service.invalid" << false;
}

void HttpUtilTest::serviceAddressIsHttpsOrThisMachine()
{
    QFETCH(QString, service);
    QFETCH(bool, accepted);
    m_http->setAppCredentials(kAppKey, kAppSecret);
    m_server->setJsonReply("/x", "{}");
    QByteArray got;

    QCOMPARE(m_http->setServiceAddress(service), accepted);
    // No row names the test's server, which was the service before: a refused
    // address leaves no service behind, so it gets nothing either.
    QCOMPARE(m_http->get(m_server->url("/x").toString(), got), int(HttpUtil::Ok));
    // App credentials are set, so a signature would appear if the earlier service address were
    // still in force.
    QVERIFY(!m_server->lastRequest("/x").headers.contains("x-signature"));
}

void HttpUtilTest::credentialsStayWithTheServiceAsTokensChange()
{
    m_http->setAppCredentials(kAppKey, kAppSecret);
    m_http->setLoginToken(kToken);
    m_server->setJsonReply("/x", "{}");
    QByteArray got;

    QCOMPARE(m_http->get(m_server->url("/x").toString(), got), int(HttpUtil::Ok));
    QCOMPARE(m_server->lastRequest("/x").header("authorization"), "Bearer " + kToken.toUtf8());

    // Signing out removes the bearer token alone. The app credentials stay, so the next request is
    // still signed.
    m_http->clearLoginToken();
    QCOMPARE(m_http->get(m_server->url("/x").toString(), got), int(HttpUtil::Ok));
    QVERIFY(!m_server->lastRequest("/x").headers.contains("authorization"));
    QVERIFY(m_server->lastRequest("/x").headers.contains("x-signature"));
}

void HttpUtilTest::omittedCredentials()
{
    m_http->setAppCredentials(kAppKey, kAppSecret);
    m_http->setLoginToken(kToken);
    m_server->setFileReply("/head.png", "\x89PNG", "image/png");
    HttpUtil::Request request;
    request.url = m_server->url("/head.png").toString();
    request.expect = HttpUtil::ReplyFormat::Any;
    // Both kinds of credentials are set and the address is the service's own, so Omit is the one
    // thing that can keep them off this request.
    request.credentials = HttpUtil::Credentials::Omit;
    const HttpUtil::Response response = m_http->execute(request);
    QCOMPARE(response.result, int(HttpUtil::Ok));
    QCOMPARE(response.httpStatus, 200);
    QCOMPARE(response.body, QByteArray("\x89PNG"));
    QVERIFY(!m_server->lastRequest().headers.contains("authorization"));
    QVERIFY(!m_server->lastRequest().headers.contains("x-app-key"));
}

void HttpUtilTest::secretsNeverLogged()
{
    m_http->setAppCredentials(kAppKey, kAppSecret);
    m_http->setLoginToken(kToken);
    {
        QMutexLocker locker(&g_logMutex);
        g_logLines.clear();
    }
    m_http->setTimeoutMs(200);
    ScriptedReply slow;
    slow.delayMs = 2000;
    m_server->setReply("/slow", slow);
    m_server->setJsonReply("/ok", "{}");
    // The server echoes the token in an error body, which catches a client that logs the replies
    // of failed calls.
    m_server->setJsonReply("/fail", R"({"echo":"lgtk-SECRET-7f3a9c"})", 500);
    const QString tokenInQuery = m_server->url("/ok").toString() + "?lgtk=" + kToken;

    QByteArray got;
    // The calls up to the invalid address each end in a different way: success, status 500,
    // timeout, refused connection and an address that is refused outright. Each outcome may be
    // logged by another path, and four of the five bring the token in the address or the reply.
    m_http->get(tokenInQuery, got);
    m_http->post(m_server->url("/fail").toString(), QByteArray("{}"), got);
    m_http->get(m_server->url("/slow").toString(), got);
    m_http->get(QStringLiteral("http://127.0.0.1:%1/?lgtk=%2").arg(closedPort()).arg(kToken), got);
    m_http->get(QStringLiteral("notaurl?lgtk=") + kToken, got);
    // The spy has to exist before the request starts, or an early signal could be missed.
    QSignalSpy finished(m_http, &HttpUtil::requestFinished);
    m_http->getAsync(tokenInQuery);
    QVERIFY(finished.wait(3000));

    // The nonce changes with each request, so this is the signature of the asynchronous call, the
    // last one to /ok.
    const QByteArray signature = m_server->lastRequest("/ok").header("x-signature");
    QVERIFY(!signature.isEmpty());
    QMutexLocker locker(&g_logMutex);
    // Six requests should leave at least six lines. Without this check an empty log would pass the
    // loop below without testing anything.
    QVERIFY(g_logLines.size() >= 6);
    for (const QString &line : qAsConst(g_logLines)) {
        QVERIFY2(!line.contains(kToken), qPrintable(line));
        QVERIFY2(!line.contains(kAppSecret), qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(signature)), qPrintable(line));
    }
}

void HttpUtilTest::asyncAnswersThroughCallbackAndSignal()
{
    m_server->setJsonReply("/async", R"({"code":0})");
    QSignalSpy finished(m_http, &HttpUtil::requestFinished);
    QObject context;
    HttpUtil::Response answered;
    int calls = 0;
    const quint64 id = m_http->postAsync(m_server->url("/async").toString(), "{}", &context,
                                         [&](const HttpUtil::Response &response) {
                                             answered = response;
                                             ++calls;
                                         });
    QVERIFY(id != 0);
    QCOMPARE(calls, 0); // never answered inside the call
    QVERIFY(finished.wait(3000));
    // The wait ends with the signal; the retry allows the callback to be delivered a little later.
    QTRY_COMPARE(calls, 1);
    QCOMPARE(answered.result, int(HttpUtil::Ok));
    QCOMPARE(answered.body, QByteArray(R"({"code":0})"));
    QCOMPARE(finished.at(0).at(0).value<quint64>(), id);
    QCOMPARE(finished.at(0).at(1).toInt(), int(HttpUtil::Ok));
    QCOMPARE(finished.at(0).at(2).toByteArray(), QByteArray(R"({"code":0})"));

    // Ids are distinct.
    const quint64 second = m_http->getAsync(m_server->url("/async").toString());
    QVERIFY(second != id);
    // Lets the second request finish before cleanup takes the server down.
    QVERIFY(finished.wait(3000));
}

void HttpUtilTest::asyncSkipsCallbackOfDeletedContext()
{
    ScriptedReply slow;
    slow.body = "{}";
    // The delay keeps the reply back until the context has been deleted.
    slow.delayMs = 100;
    m_server->setReply("/late", slow);
    QSignalSpy finished(m_http, &HttpUtil::requestFinished);
    auto *context = new QObject;
    bool called = false;
    m_http->getAsync(m_server->url("/late").toString(), context, [&](const HttpUtil::Response &) { called = true; });
    delete context;
    // The signal belongs to the client and still arrives; just the callback depends on the
    // context.
    QVERIFY(finished.wait(3000));
    // Delivers events that are still queued, so a late callback would show before the check.
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void HttpUtilTest::asyncTimesOut()
{
    ScriptedReply slow;
    slow.delayMs = 5000;
    m_server->setReply("/slow", slow);
    m_http->setTimeoutMs(200);
    QSignalSpy finished(m_http, &HttpUtil::requestFinished);
    m_http->getAsync(m_server->url("/slow").toString());
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.at(0).at(1).toInt(), int(HttpUtil::TimedOut));
}

void HttpUtilTest::asyncInvalidAddressAnswersLater()
{
    QSignalSpy finished(m_http, &HttpUtil::requestFinished);
    int result = -1;
    // With a null context the callback still runs, so leaving out the context does not mean
    // leaving out the answer.
    const quint64 id = m_http->getAsync(QStringLiteral("::bad::"), nullptr,
                                        [&](const HttpUtil::Response &response) { result = response.result; });
    // Even an address that can be refused at once is answered from the event loop. The caller
    // therefore has the id before the signal that carries it.
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.at(0).at(0).value<quint64>(), id);
    QCOMPARE(result, int(HttpUtil::InvalidUrl));
}

void HttpUtilTest::synchronousFromWorkerThread()
{
    m_server->setJsonReply("/point", R"({"code":0})");
    const QString url = m_server->url("/point").toString();
    int result = -1;
    QByteArray got;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = HttpUtil::getInstance()->post(url, QByteArray(R"({"event":"join"})"), got);
    }));
    // The wait must run this thread's event loop, because the server lives here and has to answer
    // the worker. A plain QThread::wait would block both until the timeout.
    QSignalSpy done(worker.get(), &QThread::finished);
    worker->start();
    QVERIFY(done.wait(5000));
    QCOMPARE(result, int(HttpUtil::Ok));
    QCOMPARE(got, QByteArray(R"({"code":0})"));
    QCOMPARE(m_server->lastRequest("/point").body, QByteArray(R"({"event":"join"})"));
}

void HttpUtilTest::synchronousEndsWhenItsThreadQuits()
{
    ScriptedReply stalled;
    stalled.body = QByteArray(4000, 'x');
    stalled.stallAfterBytes = 100;
    m_server->setReply("/stall", stalled);
    // A minute is far longer than the waits below, so it is the quit and not the timeout that ends
    // the call.
    m_http->setTimeoutMs(60000);
    const QString url = m_server->url("/stall").toString();
    int result = -1;
    QByteArray got = "stale";
    QThread worker;
    QObject onWorker;
    // The functor passed to invokeMethod runs on the thread of this object, so moving it makes the
    // blocking call happen on the worker.
    onWorker.moveToThread(&worker);
    worker.start();
    QSignalSpy asked(m_server.get(), &TestHttpServer::requestReceived);
    QMetaObject::invokeMethod(&onWorker, [&] { result = m_http->get(url, got, HttpUtil::ReplyFormat::Any); });
    // Once the server has seen the request, the call is known to be under way; an earlier quit
    // could end the thread before the call began.
    QVERIFY(asked.wait(5000));
    worker.quit();
    // The worker has to be finished before result and got are read, since its thread writes them.
    QVERIFY(worker.wait(5000));
    // Half a body is no reply.
    QCOMPARE(result, int(HttpUtil::NetworkError));
    QVERIFY(got.isEmpty());
}

void HttpUtilTest::timeoutSetting()
{
    QCOMPARE(HttpUtil::kDefaultTimeoutMs, 10000);
    m_http->setTimeoutMs(1234);
    QCOMPARE(m_http->timeoutMs(), 1234);
    // Zero does not mean endless waiting: it puts the default of 10000 ms back.
    m_http->setTimeoutMs(0);
    QCOMPARE(m_http->timeoutMs(), HttpUtil::kDefaultTimeoutMs);
    QCOMPARE(HttpUtil::resultName(HttpUtil::TimedOut), QStringLiteral("TimedOut"));
}

// The requests of the start-up cost no more than themselves: Qt's network-bearer
// plugins (and their D-Bus questions) are never loaded by the client's requests.
void HttpUtilTest::noNetworkBearerPluginIsLoaded()
{
    m_server->setJsonReply(QStringLiteral("/ok"), R"({"code":0})");
    QByteArray reply;
    QCOMPARE(m_http->get(m_server->url(QStringLiteral("/ok")).toString(), reply), int(HttpUtil::Ok));
    // Linux lists the files mapped into the process here, so a loaded plugin shows up by the path
    // of its library.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("/bearer/"), "a network-bearer plugin is loaded");
    // The plugin must stay out without the search paths being emptied, because other Qt plugins
    // are found through them.
    QVERIFY(!QCoreApplication::libraryPaths().isEmpty());
}

QTEST_GUILESS_MAIN(HttpUtilTest)
#include "tst_httputil.moc"

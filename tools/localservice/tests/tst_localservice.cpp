// The local service over real HTTP on a free port: the request form it enforces
// (loopback Host, signature, nonce, a login whose student is still known),
// every configured endpoint answering in the shape the client's own parsers read,
// the records of what students send, bad input answered, the pages, the recorded
// lesson with Range support, and the relay's key and hello timer.

#include "creditbehavior.h"
#include "configuremanager.h"
#include "handlers.h"
#include "httpfront.h"
#include "httputil.h"
#include "jsonutil.h"
#include "lessonmedia.h"
#include "noncecache.h"
#include "records.h"
#include "relayserver.h"
#include "requestguard.h"
#include "servicefixture.h"
#include "tempappenvironment.h"
#include "versionsmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

#include <memory>
#include <mutex>
#include <utility>

using localservice::Records;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

// Guards g_warnings: the message handler may be called on whatever thread logs, while the test's
// own thread searches the list in warned().
std::mutex g_logMutex;
QStringList g_warnings;
// The handler in place before this test's own. captureWarnings() passes each message on to it, and
// cleanupTestCase() installs it again.
QtMessageHandler g_previousHandler = nullptr;

// Message handler that keeps a copy of warnings for warned() and passes messages of every type on,
// so the usual test log still shows them. It is installed first thing in initTestCase(), so
// warnings from the service's start are kept too.
void captureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The lock lives in this inner block and is released before the previous handler runs.
    // std::mutex is not recursive: a handler that logged a warning of its own with the lock still
    // held would block on it.
    if (type == QtWarningMsg) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_warnings.append(message);
    }
    g_previousHandler(type, context, message);
}

// True if some warning kept since the handler was installed contains the given part. The list is
// not emptied between tests, so a text passed here should belong to the case being checked.
bool warned(const QString &part)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const QString &line : g_warnings) {
        if (line.contains(part))
            return true;
    }
    return false;
}

// A fresh request nonce: 64 random bits in hexadecimal followed by the current time in
// milliseconds. The service refuses a nonce it has seen inside its window, so each signed request
// built by hand needs a new one.
QByteArray nonce()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16) + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
}

// Reads a URL from the application's dynamic properties, which applyUrlTable() fills in
// initTestCase(). A name that is not set gives an empty string, so this is of use only after that
// call.
QString appUrl(const char *name)
{
    return qApp->property(name).toString();
}

// Parses a reply body into an object for the checks. The result of the parse is dropped, and a
// missing member reads as 0 through a plain toInt(). Where 0 means success, ask with toInt(-1), so
// that an absent code is not taken for a good one.
QJsonObject replyObject(const QByteArray &reply)
{
    QJsonObject object;
    JsonUtil::parseObject(reply, object);
    return object;
}

} // namespace

// One service and one signed-in student are shared by all the cases, and Qt Test runs the slots in
// the order they are declared. Some cases build on earlier ones: rightAnswerEarnsCoins() needs the
// student to have entered room 8001 before. Counts of records are therefore compared with a count
// taken just before, and a case that changes the shared client or service puts it back.
class TestLocalService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyConfiguredEndpointIsServed();
    void requestForm_data();
    void requestForm();
    void replayedNonceIsRefused();
    void fullNonceCacheRefusesInsteadOfForgetting();
    void guardRefusesWhileItsNoncesAreAllInTheirWindow();
    void onlyLoopbackHostsAreServed_data();
    void onlyLoopbackHostsAreServed();
    void loopbackHostTable_data();
    void loopbackHostTable();
    void loginOfAStudentNoLongerKnownIsRefused_data();
    void loginOfAStudentNoLongerKnownIsRefused();
    void enterLiveAsTheOpenerReadsIt();
    void clientWithoutLoginTokenIsRefused();
    void replyShapes_data();
    void replyShapes();
    void creditCallsThroughTheClient();
    void liveClassCallsThroughTheClient();
    void versionCheckOffersNothing();
    void versionOfferFromTheConsole_data();
    void versionOfferFromTheConsole();
    void recordsKeepWhatStudentsSend();
    void rightAnswerEarnsCoins();
    void redEnvelopeDrawnOnce();
    void framesRedPacketDrawnInTheStudentsRoom();
    void badInputIsAnsweredAndLogged_data();
    void badInputIsAnsweredAndLogged();
    void pagesAreServed();
    void courseDownloadServedWithRanges();
    void relayAcceptsOnlyTheRunKey();
    void helloTimerStopsWithItsLink_data();
    void helloTimerStopsWithItsLink();

private:
    // Declared before the fixture, so it is also destroyed after it: the service's data folder
    // lies inside this environment.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<ServiceFixture> m_fixture;
    // The student's login token from signIn(). Requests signed by hand carry it, and
    // clientWithoutLoginTokenIsRefused() gives it back to the client after taking it away.
    QString m_token;
};

// Sets up what the cases share, in an order that matters: the log capture, the folder, the
// service, the client's configuration for that service, the URL table made from it, and last the
// login, which needs both the running service and the client set up for it. A failed check here
// makes Qt Test skip the cases.
void TestLocalService::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(captureWarnings);
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    // LessonMaking::Make has the service produce its lesson clip, which
    // courseDownloadServedWithRanges() waits for and downloads.
    m_fixture = std::make_unique<ServiceFixture>(m_env->filePath(QStringLiteral("service-data")),
                                                 localservice::LessonMaking::Make);
    QString error;
    QVERIFY2(m_fixture->start(&error), qPrintable(error));

    // The client's own configuration, written for this service, drives the URL table.
    QVERIFY2(m_fixture->loadClientConfig(QStringLiteral(TAMSO_SHIPPED_CONFIG), m_env->filePath(QStringLiteral("configure.json")),
                                         &error),
             qPrintable(error));
    // Turns the loaded configuration into the URL properties that appUrl() reads. It has to follow
    // loadClientConfig(), since the addresses in them hold this run's port.
    ConfigureManager::Instance().applyUrlTable();
    m_token = m_fixture->signIn();
    QVERIFY(!m_token.isEmpty());
}

// Takes things down in the reverse order: the service goes before the folder it writes to, and the
// capturing handler stays until both are gone, so that messages logged on the way down still pass
// through it.
void TestLocalService::cleanupTestCase()
{
    m_fixture.reset();
    m_env.reset();
    qInstallMessageHandler(g_previousHandler);
}

// Compares two lists: the paths in the service's endpoint table, and the paths the client is
// configured to call. The second is gathered from the URL properties and from the configuration's
// own groups, so an address added to the client without an endpoint fails here by name.
void TestLocalService::everyConfiguredEndpointIsServed()
{
    QStringList paths;
    // Endpoint paths are kept without a leading slash, so the configured ones are brought to that
    // form before they are compared.
    for (const localservice::Endpoint &endpoint : localservice::serviceEndpoints())
        paths.append(QString::fromLatin1(endpoint.path));
    const QString base = m_fixture->service().baseUrl();

    QStringList configured;
    // The application carries other properties too, such as liveRoomId. Those whose value starts
    // with the service's base URL are taken as endpoints, and of them the path alone is kept: the
    // query is dropped by path() and the leading slash by mid(1).
    for (const QByteArray &name : qApp->dynamicPropertyNames()) {
        const QString value = qApp->property(name).toString();
        if (value.startsWith(base))
            configured.append(QUrl(value).path().mid(1));
    }
    ConfigInfo *info = ConfigureManager::Instance().getConfigJson();
    // These two groups hold bare paths rather than whole URLs, so they go in as they stand. The
    // inner list named paths is the configuration's and hides the service's list of the same name
    // inside this loop.
    for (const char *group : {"serverApi", "Url"}) {
        const QJsonObject paths = info->JsonObject().value(QLatin1String(group)).toObject();
        for (const QJsonValue &path : paths)
            configured.append(path.toString());
    }
    // Keeps the loop below from passing on nothing: with an empty or half-loaded configuration
    // there would be few paths to miss.
    QVERIFY(configured.size() > 40);
    for (const QString &path : configured)
        QVERIFY2(paths.contains(path), qPrintable(QStringLiteral("no endpoint for ") + path));
}

// The one thing in which a request of requestForm() differs from a good one. Each value is applied
// at the step where it belongs: before signing for the timestamp and the token, after signing for
// the signature, the headers and the body.
enum class Mutation { None, WrongSignature, StaleTimestamp, FutureTimestamp, UnknownAppKey, NotSigned, MissingToken,
                      UnknownToken, BodyChangedAfterSigning };
// Qt Test carries column values as meta types, so the enum must be declared as one before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(Mutation)

void TestLocalService::requestForm_data()
{
    // Code 0 stands for an accepted request; the other rows name the refusal's own code beside its
    // HTTP status. Faults of the signed form answer 403, faults of the login 401, so a client can
    // tell a bad request from a lost login.
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::newRow("good signature") << Mutation::None << 200 << 0;
    QTest::newRow("wrong signature") << Mutation::WrongSignature << 403 << 40305;
    QTest::newRow("stale timestamp") << Mutation::StaleTimestamp << 403 << 40303;
    QTest::newRow("timestamp from the future") << Mutation::FutureTimestamp << 403 << 40303;
    QTest::newRow("unknown application key") << Mutation::UnknownAppKey << 403 << 40302;
    QTest::newRow("not signed") << Mutation::NotSigned << 403 << 40301;
    QTest::newRow("missing token") << Mutation::MissingToken << 401 << 40101;
    QTest::newRow("unknown token") << Mutation::UnknownToken << 401 << 40102;
    // Same code as a wrong signature: the signature covers the body, so a body changed later
    // simply no longer matches it.
    QTest::newRow("body changed after signing") << Mutation::BodyChangedAfterSigning << 403 << 40305;
}

// Builds one well-signed request, spoils it in the way the row asks, and sends it through raw(),
// which takes the headers as given. The client's own request layer would sign the request
// correctly and could not produce these cases.
void TestLocalService::requestForm()
{
    QFETCH(Mutation, mutation);
    QFETCH(int, status);
    QFETCH(int, code);
    const QByteArray target = "/edulearn/live/room/student/join";
    QByteArray body = R"({"liveRoomId":"8001"})";
    qint64 timestamp = QDateTime::currentMSecsSinceEpoch();
    // One minute past the edge of the window, in either direction, so that the time the request
    // takes to arrive cannot bring it back inside. The signature is made over the shifted time and
    // is itself correct, which leaves the timestamp as the reason for the refusal.
    if (mutation == Mutation::StaleTimestamp)
        timestamp -= localservice::RequestGuard::kTimestampWindowMs + 60000;
    if (mutation == Mutation::FutureTimestamp)
        timestamp += localservice::RequestGuard::kTimestampWindowMs + 60000;
    // The token is chosen before signing, so in the two token rows the signature is good and the
    // refusal comes from the login check.
    const QString token = mutation == Mutation::MissingToken ? QString()
                          : mutation == Mutation::UnknownToken ? QStringLiteral("not-a-token")
                                                               : m_token;
    // Signing takes the target with its leading slash, as it stands in the request line, while
    // raw() below wants the path without it; hence the mid(1) there.
    auto headers = m_fixture->signedHeaders("POST", target, body, timestamp, nonce(), token);
    for (auto &header : headers) {
        // Changes the first character to one it is sure not to be: an 'a' becomes 'b', anything
        // else becomes 'a'. Writing a fixed character could leave the signature as it was and the
        // request valid.
        if (mutation == Mutation::WrongSignature && header.first == "X-Signature")
            header.second[0] = header.second[0] == 'a' ? 'b' : 'a';
        if (mutation == Mutation::UnknownAppKey && header.first == "X-App-Key")
            header.second = "123456789012345678";
    }
    // Drops the headers that begin with X- and leaves the others, so the request is one that was
    // not signed at all, not one signed badly.
    if (mutation == Mutation::NotSigned) {
        headers.erase(std::remove_if(headers.begin(), headers.end(),
                                     [](const auto &h) { return h.first.startsWith("X-"); }),
                      headers.end());
    }
    // Another room number of the same length, put in after the signature was made: the length of
    // the body gives nothing away, and its content alone differs.
    if (mutation == Mutation::BodyChangedAfterSigning)
        body = R"({"liveRoomId":"8101"})";

    const ServiceFixture::Reply reply = m_fixture->raw("POST", QString::fromLatin1(target.mid(1)), body, headers);
    QCOMPARE(reply.status, status);
    const QJsonObject object = reply.json();
    // An accepted join answers in the rpco form with 200 inside the reply; a refusal answers with
    // code and message instead.
    if (code == 0) {
        QCOMPARE(object.value(QStringLiteral("rpco")).toInt(), 200);
    } else {
        // The documented refusal: the code and a reason, no data.
        QCOMPARE(object.value(QStringLiteral("code")).toInt(), code);
        QVERIFY(!object.value(QStringLiteral("message")).toString().isEmpty());
        // A refused request must not bring the payload along with its refusal.
        QVERIFY(!object.contains(QStringLiteral("rpbd")));
    }
}

// Sends the very same signed headers twice. Signature and timestamp are still good the second
// time, so the nonce is what gets it refused, with 40304.
void TestLocalService::replayedNonceIsRefused()
{
    const QByteArray target = "/version/upgrade/executeVersionUpgrade";
    const auto headers = m_fixture->signedHeaders("GET", target, QByteArray(), QDateTime::currentMSecsSinceEpoch(), nonce());
    QCOMPARE(m_fixture->raw("GET", QString::fromLatin1(target.mid(1)), QByteArray(), headers).status, 200);
    const ServiceFixture::Reply replayed = m_fixture->raw("GET", QString::fromLatin1(target.mid(1)), QByteArray(), headers);
    QCOMPARE(replayed.status, 403);
    QCOMPARE(replayed.json().value(QStringLiteral("code")).toInt(), 40304);
}

// Full of nonces still inside their window, the cache refuses a new one: a
// forgotten nonce could be replayed. Once the old ones are out of the window,
// new nonces are taken again.
void TestLocalService::fullNonceCacheRefusesInsteadOfForgetting()
{
    using Claim = localservice::NonceCache::Claim;
    // Small numbers and explicit times, so the edges can be checked to the millisecond without
    // waiting: a window of 1000 ms and room for three nonces.
    const qint64 windowMs = 1000;
    localservice::NonceCache cache(windowMs, 3);
    QCOMPARE(cache.claim("a", 0), Claim::Accepted);
    QCOMPARE(cache.claim("b", 10), Claim::Accepted);
    QCOMPARE(cache.claim("c", 20), Claim::Accepted);
    // The refused "d" is not stored: the size is still 3 further down, and "d" is accepted as new
    // once there is room.
    QCOMPARE(cache.claim("d", 30), Claim::Full);
    // "a" is still remembered: its request cannot come again.
    QCOMPARE(cache.claim("a", 40), Claim::Replayed);
    QCOMPARE(cache.size(), 3);
    // A request signed at 0 may arrive until 2 windows later; after that "a" may go.
    QCOMPARE(cache.claim("d", 2 * windowMs), Claim::Full);
    // "a" was claimed at 0 and is held through 2000, so at 2001 it makes room for "d". The same
    // holds for "b", claimed at 10: the cache is still full at 2010 and takes "a" again at 2011.
    QCOMPARE(cache.claim("d", 2 * windowMs + 1), Claim::Accepted);
    // Full again ("b", "c", "d") until "b" is out of its window too.
    QCOMPARE(cache.claim("a", 2 * windowMs + 10), Claim::Full);
    QCOMPARE(cache.claim("a", 2 * windowMs + 11), Claim::Accepted);
}

// The same rule seen through the guard, which must turn a full cache into a refusal of its own.
// The test makes its own guard with room for two nonces, and so neither fills the cache of the
// running service nor waits for real time to pass.
void TestLocalService::guardRefusesWhileItsNoncesAreAllInTheirWindow()
{
    localservice::RequestGuard guard(m_fixture->service().secrets(), m_fixture->service().records(), 2);
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The guard reads the time through this function, and the requests are signed with the same
    // variable. Moving now forward therefore moves both, and a later request is not refused for
    // its timestamp.
    guard.setClock([&now] { return now; });
    const QByteArray target = "/version/v1/fetch";
    // Signs a request at the current value of now and hands it straight to the guard, with no HTTP
    // in between. Header names are put in lower case here, since no HTTP layer does anything to
    // them on this path.
    auto request = [&](const QByteArray &nonce) {
        localservice::IncomingRequest in;
        in.method = "GET";
        in.target = target;
        for (const auto &header : m_fixture->signedHeaders("GET", target, QByteArray(), now, nonce))
            in.headers.insert(header.first.toLower(), header.second);
        return guard.check(localservice::Access::Signed, in);
    };
    QVERIFY(request("n1").accepted);
    QVERIFY(request("n2").accepted);
    const localservice::RequestGuard::Verdict full = request("n3");
    QVERIFY(!full.accepted);
    // 429 and not 403: nothing is wrong with the request itself, and the same one with a new nonce
    // can be accepted later.
    QCOMPARE(full.refusal.httpStatus, 429);
    QCOMPARE(full.refusal.code, 42901);
    // A nonce already held is reported as a replay even while the cache is full, so the full cache
    // does not hide the real reason.
    QCOMPARE(request("n1").refusal.code, 40304);
    // One millisecond past two windows, the first moment at which the nonces claimed before may be
    // let go. "n3" was refused and not kept, so it now counts as new.
    now += 2 * localservice::RequestGuard::kTimestampWindowMs + 1;
    QVERIFY(request("n3").accepted);
}

void TestLocalService::onlyLoopbackHostsAreServed_data()
{
    // The service listens on a free port that differs from run to run, so the rows hold a
    // placeholder which the test replaces. Rows without the placeholder test a wrong or a missing
    // port.
    QTest::addColumn<QString>("host");  // "PORT": the service's port
    QTest::addColumn<int>("status");
    QTest::newRow("127.0.0.1") << "127.0.0.1:PORT" << 200;
    QTest::newRow("localhost") << "localhost:PORT" << 200;
    QTest::newRow("LOCALHOST") << "LOCALHOST:PORT" << 200;
    QTest::newRow("[::1]") << "[::1]:PORT" << 200;
    QTest::newRow("a rebound name") << "tutor.example:PORT" << 421;
    // Guards against a check of the ending alone: a name that ends in localhost is still another
    // name.
    QTest::newRow("a name ending in localhost") << "evil.localhost:PORT" << 421;
    QTest::newRow("loopback, another port") << "127.0.0.1:1" << 421;
    QTest::newRow("loopback, no port") << "127.0.0.1" << 421;
    QTest::newRow("another address") << "10.0.0.1:PORT" << 421;
}

// A page of another site whose name was pointed at this machine reaches
// neither the pages nor the API: its requests carry its own name.
void TestLocalService::onlyLoopbackHostsAreServed()
{
    QFETCH(QString, host);
    QFETCH(int, status);
    const QByteArray hostHeader = QString(host).replace(QStringLiteral("PORT"), QString::number(m_fixture->service().port())).toLatin1();
    // One page and one call of the page API: the check of the host has to stand before both.
    // Neither request carries a login or a signature, so the host is what decides.
    for (const char *path : {"page/login.html", "page/api/accounts"}) {
        const ServiceFixture::Reply reply = m_fixture->raw("GET", QString::fromLatin1(path), QByteArray(), {{"Host", hostHeader}});
        QVERIFY2(reply.status == status, path);
        // The refusal has its own code, and the account list, which names mobile numbers, must not
        // be in its body.
        if (status == 421) {
            QCOMPARE(reply.json().value(QStringLiteral("code")).toInt(), 42101);
            QVERIFY(!reply.body.contains("mobile"));
        }
    }
}

// Asks the host check directly, with ports the running service cannot be given, such as 80, and
// with forms that are awkward to send as a real header. The port is the one the service would be
// listening on.
void TestLocalService::loopbackHostTable_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("loopback");
    QTest::newRow("127.0.0.1 with the port") << QByteArray("127.0.0.1:8080") << 8080 << true;
    QTest::newRow("[::1] with the port") << QByteArray("[::1]:8080") << 8080 << true;
    QTest::newRow("padded") << QByteArray(" localhost:8080 ") << 8080 << true;
    QTest::newRow("empty") << QByteArray() << 8080 << false;
    // 80 is the default port of HTTP, and a client may leave it out of the Host header. For
    // another port the missing number means a mismatch, as the row "port left out" shows.
    QTest::newRow("port 80 left out") << QByteArray("localhost") << 80 << true;
    QTest::newRow("port 80 given") << QByteArray("localhost:80") << 80 << true;
    QTest::newRow("port left out") << QByteArray("localhost") << 8080 << false;
    // "80800" begins with "8080": a comparison of the beginning alone would let it through.
    QTest::newRow("longer port") << QByteArray("localhost:80800") << 8080 << false;
    // What comes before the @ is not part of a host, so the whole value is refused although a
    // loopback address follows.
    QTest::newRow("user part") << QByteArray("a@127.0.0.1:8080") << 8080 << false;
    QTest::newRow("[::1] unbracketed") << QByteArray("::1:8080") << 8080 << false;
    QTest::newRow("0.0.0.0") << QByteArray("0.0.0.0:8080") << 8080 << false;
}

void TestLocalService::loopbackHostTable()
{
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(bool, loopback);
    QCOMPARE(localservice::HttpFront::isLoopbackHost(host, quint16(port)), loopback);
}

// Three ways in which the service looks up the student behind a login: a page call that reads, a
// page call that writes, and a signed call of the client. Each must cope with finding nobody.
void TestLocalService::loginOfAStudentNoLongerKnownIsRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedRequest");
    QTest::newRow("course page") << QByteArray("GET") << "page/api/courses" << QByteArray() << false;
    QTest::newRow("chat page") << QByteArray("POST") << "page/api/chat/send"
                               << QByteArray(R"({"liveRoomId":"8001","text":"hi"})") << false;
    QTest::newRow("enter a live room") << QByteArray("POST") << "edulearn/live/room/student/join"
                                       << QByteArray(R"({"liveRoomId":"8001"})") << true;
}

// A login stored in the records while the student was in the data, and the
// student gone from the data since: the service answers 401, it does not fall over.
void TestLocalService::loginOfAStudentNoLongerKnownIsRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, signedRequest);
    const QString token = QStringLiteral("stored-login-of-a-student-gone");
    const qint64 goneTmId = 20239999999LL;
    // Makes sure of the premise: if the demo data ever gained a student with this number, the
    // refusal below would test something else.
    QVERIFY(!m_fixture->service().data().studentById(goneTmId));
    // Writes the session directly into the records, since a login through the service would need a
    // student who exists. The token is thus known to the service while its owner is not.
    m_fixture->service().records().addSession(token, goneTmId);
    // The page calls carry the login as a bearer token and no signature. For the signed row the
    // whole list is replaced, as the token then goes into the signing as well.
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"},
                                                 {"Authorization", "Bearer " + token.toUtf8()}};
    if (signedRequest)
        headers = m_fixture->signedHeaders(method, "/" + path.toUtf8(), body, QDateTime::currentMSecsSinceEpoch(), nonce(), token);

    const ServiceFixture::Reply reply = m_fixture->raw(method, path, body, headers);
    // Removed before the first check: a failed QCOMPARE leaves the method at once, and the session
    // would stay in the records for the cases after it.
    m_fixture->service().records().removeSession(token);
    QCOMPARE(reply.status, 401);
    // The same answer as for an unknown token, so the client handles both in one way, by a new
    // login.
    QCOMPARE(reply.json().value(QStringLiteral("code")).toInt(), 40102);
    // Still serving.
    QCOMPARE(m_fixture->raw("GET", QStringLiteral("page/api/accounts"), QByteArray(), {}).status, 200);
}

// Reads the reply with the client's own parser and checks the members by the names that parser
// gives them. A field the service renamed or left out shows up here as an empty value.
void TestLocalService::enterLiveAsTheOpenerReadsIt()
{
    // The room is passed to enterLive() through this application property; the call itself takes
    // just the address and the reply.
    qApp->setProperty("liveRoomId", QStringLiteral("8001"));
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->enterLive(appUrl("enterLiveUrl"), reply), int(HttpUtil::Ok));
    QMap<QString, QVariant> map;
    QVERIFY(JsonUtil::enterLive(reply, &map));
    QCOMPARE(map.value(QStringLiteral("rpco")).toInt(), 200);
    QCOMPARE(map.value(QStringLiteral("liveMode")).toInt(), 4);
    QCOMPARE(map.value(QStringLiteral("rtcManufacturer")).toString(), QStringLiteral("tencent"));
    QCOMPARE(map.value(QStringLiteral("tencentChannel")).toString(), QStringLiteral("8001"));
    QCOMPARE(map.value(QStringLiteral("liveRoomId")).toString(), QStringLiteral("8001"));
    // The student's number is nowhere in what the test passes in: the service takes it from the
    // login.
    QCOMPARE(map.value(QStringLiteral("tmId")).toString(), QStringLiteral("20230000001"));
    QCOMPARE(map.value(QStringLiteral("tencentTeacherUserid")).toStringList(), QStringList{QStringLiteral("t90001")});
    QVERIFY(!map.value(QStringLiteral("rtcToken")).toString().isEmpty());
    QVERIFY(!map.value(QStringLiteral("tencentSign")).toString().isEmpty());
    QVERIFY(!map.value(QStringLiteral("rpbd")).toString().isEmpty());
    // The parser puts lists into the map as pointers, which the map does not free. The test has to
    // delete them itself: the users after looking at them, the other list without a look.
    VariantMapPtrList *users = JsonUtil::mapList(map.value(QStringLiteral("userList")));
    QVERIFY(users);
    QCOMPARE(users->size(), 1);
    QCOMPARE(users->first()->value(QStringLiteral("hostUserId")).toInt(), 90001);
    JsonUtil::deleteMapList(users);
    JsonUtil::deleteMapList(JsonUtil::mapList(map.value(QStringLiteral("linkVideoUsers"))));

    // A room of a course the student is not in is refused inside the envelope.
    qApp->setProperty("liveRoomId", QStringLiteral("8101"));
    // Ok speaks for the HTTP exchange alone. The refusal is the 403 inside the reply, which the
    // client has to read for itself.
    QCOMPARE(HttpUtil::getInstance()->enterLive(appUrl("enterLiveUrl"), reply), int(HttpUtil::Ok));
    QCOMPARE(JsonUtil::statusCode(replyObject(reply)), 403);
}

// The rest of the request is still signed as usual, so the missing login is the one thing the
// service can object to.
void TestLocalService::clientWithoutLoginTokenIsRefused()
{
    HttpUtil::getInstance()->clearLoginToken();
    QByteArray reply;
    const int result = HttpUtil::getInstance()->get(appUrl("loginStatusUrl"), reply);
    // The client is a singleton shared with the cases that follow, so the token is put back before
    // the checks: a failed one would leave the method first.
    HttpUtil::getInstance()->setLoginToken(m_token);
    QCOMPARE(result, int(HttpUtil::HttpStatusError));
    // get() reports a status error and still hands over the body, from which the caller can learn
    // the service's own code.
    QCOMPARE(replyObject(reply).value(QStringLiteral("code")).toInt(), 40101);
}

// One row per call of the client, with the parameters in the form that call uses. The addresses
// come from the URL table, so this function depends on initTestCase() having run, which Qt Test
// sees to. A payload key is named where the reply has a member worth looking for.
void TestLocalService::replyShapes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("payloadKey"); // a member the client reads from the payload ("" for none)

    auto url = [](const char *name, const char *query = "") { return appUrl(name) + QLatin1String(query); };
    QTest::newRow("version") << url("versionUrlPlus") << QByteArray("GET") << QByteArray() << "isUpgrade";
    QTest::newRow("login status") << url("loginStatusUrl") << QByteArray("GET") << QByteArray() << "status";
    QTest::newRow("user info") << url("userInfoUrl", "?uid=20230000002") << QByteArray("GET") << QByteArray() << "avatar";
    QTest::newRow("user info, the panel's form") << url("userInfoUrl", "?uIds=20230000002&live_room_id=8001")
                                                 << QByteArray("GET") << QByteArray() << "avatar";
    // A list of users: no payload member to look for.
    QTest::newRow("user info, post form") << url("userInfoUrl2") << QByteArray("POST")
                                          << QByteArray(R"({"liveRoomId":"8001","rtcUids":["20230000002"]})") << "";
    // No question with this problem id has been asked, and the reply must still have its usual
    // shape, with the coins in it.
    QTest::newRow("answer") << url("answerUrl") << QByteArray("POST")
                            << QByteArray(R"({"answerScene":"0","duration":7,"problemId":"none","select":"1"})")
                            << "acquireCoin";
    QTest::newRow("sign in") << url("signInUrl") << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("room status") << url("obtainRoomStatusUrl", "?lesson_id=6001") << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("class status") << url("classStatusUrl") << QByteArray("GET") << QByteArray() << "pushStreamStatus";
    QTest::newRow("room of lesson") << url("obtainRoomIdUrl", "?lesson_id=6001") << QByteArray("GET") << QByteArray() << "liveRoomId";
    QTest::newRow("leave live") << url("leaveLiveUrl") << QByteArray("POST") << QByteArray("{}") << "";
    QTest::newRow("hand up") << url("handUpUrl") << QByteArray("POST")
                             << QByteArray(R"({"liveRoomId":"8001","name":"x","portrait":"","responderId":"1"})")
                             << "userResponderId";
    QTest::newRow("multi call") << url("begainMultiMicrophoneUrl", "?id=1") << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("multi end") << url("endMultiMicrophoneUrl", "?responderId=1") << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("single call") << url("begainSingleMicrophoneUrl", "?interaction_id=1&user_join_id=2") << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("single end") << url("endSingleMicrophoneUrl", "?interaction_id=1&finish_user_join_id=2") << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("can assess") << url("canAssessmentUrl", "?csid=6001") << QByteArray("GET") << QByteArray() << "sta";
    QTest::newRow("assess") << url("curriculumAssessmentUrl") << QByteArray("POST") << QByteArray(R"({"score":5})")
                            << "creditRewardPrompt";
    QTest::newRow("data point") << url("liveActionReport") << QByteArray("POST")
                                << QByteArray(R"({"actionType":"join_live_room","classId":7001,"goodsId":5001,"lessonId":6001})")
                                << "";
    QTest::newRow("report token") << url("videoTokenUrl") << QByteArray("GET") << QByteArray() << "reportToken";
    QTest::newRow("live progress") << url("liveProgressUrl") << QByteArray("POST")
                                   << QByteArray(R"({"classId":7001,"goodsId":5001,"lessonId":6001,"liveRoomId":"8001","playSerialNum":0,"reportToken":""})")
                                   << "token";
    QTest::newRow("playback progress") << url("pacelogUrl") << QByteArray("POST")
                                       << QByteArray(R"({"classId":7001,"goodsId":5001,"lessonId":6003,"learnRangeSet":[{"playRangeStart":10,"playRangeEnd":40},{"playRangeStart":40,"playRangeEnd":70}],"playSerialNum":0,"reportToken":""})")
                                       << "token";
    QTest::newRow("record info") << url("recordInfoUrl", "?lesson_id=6003") << QByteArray("GET") << QByteArray() << "videoUrl";
    QTest::newRow("playback marks") << url("playbackMarksUrl", "?lesson_id=6003") << QByteArray("GET") << QByteArray() << "vmList";
    QTest::newRow("screenshot tags") << url("getTagsUrl") << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("screenshot bind") << url("addScreenShotUrl") << QByteArray("POST")
                                     << QByteArray(R"({"goodsId":"5001","playType":"LIVE"})") << "";
    QTest::newRow("theme list") << ConfigureManager::Instance().themeUrl(QStringLiteral("playerSkin")) << QByteArray("GET") << QByteArray() << "";
    QTest::newRow("user theme") << ConfigureManager::Instance().themeUrl(QStringLiteral("userChatPrivilegeInfo"))
                                << QByteArray("GET") << QByteArray() << "userSkin";
    QTest::newRow("set theme") << ConfigureManager::Instance().themeUrl(QStringLiteral("setUserSkin")) + QStringLiteral("?skin_id=102")
                               << QByteArray("GET") << QByteArray() << "";
}

// Sends the row through the client's own request layer, which adds login and signature, and judges
// the reply with the client's own helpers. A row passes when the client itself would take the
// reply for a success.
void TestLocalService::replyShapes()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(QString, payloadKey);
    HttpUtil::Request request;
    request.method = method == "POST" ? HttpUtil::Method::Post : HttpUtil::Method::Get;
    request.url = url;
    request.body = body;
    const HttpUtil::Response response = HttpUtil::getInstance()->execute(request);
    QCOMPARE(response.result, int(HttpUtil::Ok));
    const QJsonObject object = replyObject(response.body);
    // Some endpoints answer with code and data, others with rpco and rpbd. isSuccess() and
    // payload() deal with both, so the rows need not say which form is theirs.
    QVERIFY2(JsonUtil::isSuccess(object), response.body.constData());
    if (!payloadKey.isEmpty())
        QVERIFY2(JsonUtil::payload(object).toObject().contains(payloadKey), response.body.constData());
}

// Runs the credit calls through the class the client uses for them. A call that fails leaves its
// reason in lastError(), which the first two checks print.
void TestLocalService::creditCallsThroughTheClient()
{
    CreditBehavior credits;
    QVERIFY2(credits.reportData(), qPrintable(credits.lastError()));
    CreditBehavior::CreditPointResult points;
    QVERIFY2(credits.getCreditPoint(points), qPrintable(credits.lastError()));
    QVERIFY(points.isShow);
    // The report was sent just above, so the run of days counted must hold at least that one.
    QVERIFY(points.continueReportCount >= 1);
    QVERIFY(!points.title.isEmpty());
    CreditBehavior::CreditInfo info;
    // The same info object serves the calls below; each check reads the members that the call just
    // before it is there to fill.
    QVERIFY(credits.finishLessonCreditAddTip(6001, info));
    QVERIFY(info.rewardResult);
    QVERIFY(info.rewardCreditPoint > 0);
    QVERIFY(credits.multiResponderJoin(QStringLiteral("8001"), QStringLiteral("林小雨"), QString(), QStringLiteral("7"), info));
    QVERIFY(!info.userResponderId.isEmpty());
    QVERIFY(credits.multiResponderCall(QStringLiteral("7")));
    QVERIFY(credits.signalResponderFinish(1, 2));
}

// Goes through a class in the order a student would: enter, sign in, ask for the states, raise a
// hand, speak, assess, send a picture, leave. Some calls return their reply, others deliver it by
// a signal of the shared HttpUtil, and for those the test connects, waits and disconnects around
// each call.
void TestLocalService::liveClassCallsThroughTheClient()
{
    // The live class's calls and parsers, as the driver and its windows use them.
    HttpUtil *http = HttpUtil::getInstance();
    qApp->setProperty("liveRoomId", QStringLiteral("8001"));
    QByteArray enter;
    QCOMPARE(http->enterLive(appUrl("enterLiveUrl"), enter), int(HttpUtil::Ok));

    QList<QByteArray> signIns;
    // The signal carries a pointer to the reply, so the slot copies the bytes: the pointer is not
    // to be relied on after the signal has been handled.
    auto signIn = connect(http, &HttpUtil::finishSignIn, this, [&](const QByteArray *reply) { signIns << *reply; });
    http->signIn(HttpUtil::appendQuery(appUrl("signInUrl"), {{QStringLiteral("live_room_id"), QStringLiteral("8001")},
                                                             {QStringLiteral("user_join_id"), QStringLiteral("80010002")}}));
    // The reply comes while the event loop runs, which the waiting macro sees to; a plain
    // comparison here would look too early.
    QTRY_COMPARE_WITH_TIMEOUT(signIns.size(), 1, 10000);
    // The slot writes to a list on this method's stack, while the client object lives on. The
    // connection must be gone before the list is.
    disconnect(signIn);
    const QJsonObject signedIn = replyObject(signIns.first());
    // The default of -1 keeps a reply without a code from being read as code 0, the sign of
    // success.
    QCOMPARE(signedIn.value("code").toInt(-1), 0);
    QVERIFY(signedIn.value("data").toInt() >= 0);

    QVariantMap room;
    const QByteArray roomReply = http->getRoomStatus(HttpUtil::appendQuery(appUrl("obtainRoomStatusUrl"),
                                                                           {{QStringLiteral("lesson_id"), QStringLiteral("6001")}}));
    QVERIFY(JsonUtil::getRoomStatus(&roomReply, &room));
    QVERIFY(room.contains(QStringLiteral("rpbd")));
    QVariantMap status;
    const QByteArray statusReply = http->getClassStatus(appUrl("classStatusUrl"));
    QVERIFY(JsonUtil::getClassStatus(&statusReply, &status));
    // Before a console action starts the class in this test, the stream is the teacher's and the
    // class is in its first state.
    QCOMPARE(status.value(QStringLiteral("pushStreamStatus")).toString(), QStringLiteral("teacher"));
    QCOMPARE(status.value(QStringLiteral("subClassStatus")).toString(), QStringLiteral("init"));

    QVariantMap hand;
    const QByteArray handReply = http->handUp(appUrl("handUpUrl") + QStringLiteral("?id=1"),
                                              R"({"liveRoomId":"8001","name":"","portrait":"","responderId":"1"})", false);
    // The parser used for a raised hand is hangUp(), whatever its name suggests: it is the one
    // that gives userResponderId and the credit points.
    QVERIFY(JsonUtil::hangUp(&handReply, &hand));
    QVERIFY(!hand.value(QStringLiteral("userResponderId")).toString().isEmpty());
    QCOMPARE(hand.value(QStringLiteral("rewardCreditPoint")).toInt(), 1);

    QVERIFY(!http->begainMultiMicrophone(appUrl("begainMultiMicrophoneUrl") + QStringLiteral("?id=1"), false).isEmpty());
    QList<QByteArray> ends;
    auto end = connect(http, &HttpUtil::finishMicrophoneEnd, this, [&](const QByteArray *reply) { ends << *reply; });
    // No waiting here, unlike the sign-in above: with false as the last argument the signal must
    // have been sent by the time the call returns, which the count right after it proves.
    http->endMultiMicrophone(appUrl("endMultiMicrophoneUrl") + QStringLiteral("?responderId=1"), false);
    disconnect(end);
    QCOMPARE(ends.size(), 1);
    const QJsonObject ended = replyObject(ends.first());
    QCOMPARE(ended.value("message").toString(), QStringLiteral("ok"));
    QVERIFY(ended.value("data").toInt() > 0);

    QList<QByteArray> offers;
    auto offer = connect(http, &HttpUtil::finishCanAssessment, this, [&](const QByteArray *reply) { offers << *reply; });
    http->canAssessment(appUrl("canAssessmentUrl") + QStringLiteral("?csid=6001"));
    QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 1, 10000);
    disconnect(offer);
    // The scores on offer are the keys of this object, as text; "5" is the one sent in the
    // assessment below.
    QVERIFY(replyObject(offers.first()).value("rpbd").toObject().value("sta").toObject().contains("5"));

    QList<QByteArray> assessed;
    auto assess = connect(http, &HttpUtil::finishCurriculumAssessment, this,
                          [&](const QByteArray *reply) { assessed << *reply; });
    http->curriculumAssessment(appUrl("curriculumAssessmentUrl"),
                               {{QStringLiteral("labels"), QStringLiteral("讲得很棒")}, {QStringLiteral("score"), 5},
                                {QStringLiteral("content"), QStringLiteral("好")}});
    QTRY_COMPARE_WITH_TIMEOUT(assessed.size(), 1, 10000);
    disconnect(assess);
    // The score of 5 sent above earns 5 credit points.
    QCOMPARE(replyObject(assessed.first()).value("rpbd").toObject().value("creditRewardPrompt").toObject()
                 .value("creditPoint").toInt(), 5);

    // A real picture of 8 by 8 pixels, saved in the test's own folder, since uploadFile() takes
    // the name of a file and not its bytes.
    const QString shot = m_env->filePath(QStringLiteral("shot.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(shot));
    QList<QPair<QByteArray, int>> uploads;
    // The second argument of the signal is the number given to uploadFile(). It comes back with
    // the reply, so a caller with several uploads can tell which one is done; the 2 is checked
    // below.
    auto upload = connect(http, &HttpUtil::finishUploadFile, this,
                          [&](const QByteArray *reply, int tag) { uploads.append({*reply, tag}); });
    http->uploadFile(appUrl("ossUploadUrl"), shot, 2);
    QTRY_COMPARE_WITH_TIMEOUT(uploads.size(), 1, 10000);
    disconnect(upload);
    QVariantMap uploaded;
    QVERIFY(JsonUtil::uploadFile(&uploads.first().first, &uploaded));
    // The address returned must lead to this service, where the picture can be fetched again.
    QVERIFY(uploaded.value(QStringLiteral("url")).toString().startsWith(m_fixture->service().baseUrl()));
    QCOMPARE(uploads.first().second, 2);
    QVERIFY(!http->addScreenShot(appUrl("addScreenShotUrl"), R"({"goodsId":"5001","playType":"LIVE"})", false).isEmpty());
    QVERIFY(!http->leaveLive(HttpUtil::appendQuery(appUrl("leaveLiveUrl"),
                                                   {{QStringLiteral("user_join_id"), QStringLiteral("80010002")}}))
                 .isEmpty());
}

// A fresh service has no version on offer. The case stands before the console's offers, and each
// of those rows withdraws its own at the end.
void TestLocalService::versionCheckOffersNothing()
{
    QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::NoOffer);
}

void TestLocalService::versionOfferFromTheConsole_data()
{
    QTest::addColumn<QByteArray>("offer");
    // Rows with code 0 replace whatever was offered. Rows with 40012 are refused as a whole, so
    // offered stays true for them: the offer made first is still the one the client sees.
    QTest::addColumn<int>("code"); // 0: taken; else refused, and the offer made before stays
    QTest::addColumn<bool>("offered");
    QTest::newRow("offer") << QByteArray(R"({"maxVersion":"8.1.0","upgradeMode":"forced",
        "downloadUrl":"https://127.0.0.1:9443/pkg/Tamso_8.1.0.zip","upgradeInstruction":"课堂 更流畅"})") << 0 << true;
    // The least that makes an offer is a version and a package address, and the address may be
    // empty but must be there; the row "no package" leaves it out and is refused.
    QTest::newRow("offer, the least") << QByteArray(R"({"maxVersion":"9","downloadUrl":""})") << 0 << true;
    QTest::newRow("withdrawn") << QByteArray(R"({"isUpgrade":false})") << 0 << false;
    QTest::newRow("withdrawn by nothing") << QByteArray("{}") << 0 << false;
    QTest::newRow("version not dotted") << QByteArray(R"({"maxVersion":"8.1.0-beta","downloadUrl":"x"})") << 40012 << true;
    QTest::newRow("no package") << QByteArray(R"({"maxVersion":"8.1.0"})") << 40012 << true;
    // The value must be text: 8.1 as a JSON number is refused, not turned into "8.1".
    QTest::newRow("a number for a text") << QByteArray(R"({"maxVersion":8.1,"downloadUrl":"x"})") << 40012 << true;
    QTest::newRow("a text for a flag") << QByteArray(R"({"isUpgrade":"yes","maxVersion":"8.1","downloadUrl":"x"})")
                                       << 40012 << true;
}

// Makes an offer from the console and then reads the version check as the client does. For
// example, "8.1.0-beta" is refused with 40012, and the client must still see 8.0.5, the offer made
// before it.
void TestLocalService::versionOfferFromTheConsole()
{
    QFETCH(QByteArray, offer);
    QFETCH(int, code);
    QFETCH(bool, offered);
    // The console identifies itself with the service's key in a header; it has neither a student's
    // login nor a signature.
    const auto console = [this](const QByteArray &body) {
        return m_fixture->raw("POST", QStringLiteral("console/api/version"), body,
                              {{"Content-Type", "application/json"}, {"X-Console-Key", m_fixture->service().key()}});
    };
    // The demo offers nothing again whatever this row leaves.
    const auto withdraw = qScopeGuard([&console] { console("{}"); });
    // Placed just for the rows that expect a refusal. It gives them something to lose, so a
    // refused offer that wiped or half changed the standing one would be noticed.
    const QByteArray before = R"({"maxVersion":"8.0.5","downloadUrl":"https://127.0.0.1/pkg/Tamso_8.0.5.zip"})";
    if (code != 0)
        QCOMPARE(console(before).json().value(QStringLiteral("code")).toInt(), 0);

    const ServiceFixture::Reply set = console(offer);
    // A refused offer also answers with HTTP 200; the refusal is in the code.
    QCOMPARE(set.status, 200);
    QCOMPARE(set.json().value(QStringLiteral("code")).toInt(), code);

    // What the client reads of the version check now: every key of a whole reply.
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->get(appUrl("versionUrlPlus"), reply), int(HttpUtil::Ok));
    const QMap<QString, QVariant> keys = VersionsManager::getInstance()->keepReply(reply);
    // The reply is whole whether or not there is an offer: the same eight keys, so the client need
    // not deal with missing ones.
    QCOMPARE(keys.size(), 8);
    QCOMPARE(keys.value(QStringLiteral("isUpgrade")).toBool(), offered);
    if (!offered) {
        // With nothing on offer the highest version is the one the client already runs.
        QCOMPARE(keys.value(QStringLiteral("maxVersion")).toString(), QCoreApplication::applicationVersion());
        return;
    }
    // What the client should see now: this row's offer if it was taken, else the one made before
    // it.
    const QJsonObject asked = QJsonDocument::fromJson(code == 0 ? offer : before).object();
    // Goes by the keys that were sent, so a row that names fewer of them checks fewer. The values
    // in the offers that reach this point are text, which is why comparing as strings is enough.
    for (auto it = asked.begin(); it != asked.end(); ++it)
        QCOMPARE(keys.value(it.key()).toString(), it.value().toString());
    // The console does not send a target version; the service fills it in from the highest one.
    QCOMPARE(keys.value(QStringLiteral("targetVersion")), keys.value(QStringLiteral("maxVersion")));
    // An offer that leaves the mode out gets the normal one. This covers the least offer and the
    // refused rows, where the earlier offer names no mode either.
    if (!asked.contains(QStringLiteral("upgradeMode")))
        QCOMPARE(keys.value(QStringLiteral("upgradeMode")).toString(), QStringLiteral("normal"));
}

// Sends things as the client does and looks them up in the service's records directly. The records
// already hold rows from earlier cases, so counts are compared with the ones taken before, and the
// newest row is the one looked at.
void TestLocalService::recordsKeepWhatStudentsSend()
{
    Records &records = m_fixture->service().records();
    const int answersBefore = records.count(QStringLiteral("answer"));
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->post(appUrl("answerUrl"),
                                           QByteArray(R"({"answerScene":"1","duration":12,"problemId":"p9","select":"3"})"),
                                           reply),
             int(HttpUtil::Ok));
    QCOMPARE(records.count(QStringLiteral("answer")), answersBefore + 1);
    const Records::Row answer = records.rows(QStringLiteral("answer")).last();
    // The body names no student: the record's owner comes from the login the request was made
    // with.
    QCOMPARE(answer.tmId, qint64(20230000001));
    QCOMPARE(answer.body.value(QStringLiteral("problemId")).toString(), QStringLiteral("p9"));
    QCOMPARE(answer.body.value(QStringLiteral("duration")).toInt(), 12);

    // One row per watched range.
    const int rangesBefore = records.count(QStringLiteral("playbackRange"));
    QCOMPARE(HttpUtil::getInstance()->post(appUrl("pacelogUrl"),
                                           QByteArray(R"({"classId":7001,"goodsId":5001,"lessonId":6003,"learnRangeSet":[{"playRangeStart":1,"playRangeEnd":5},{"playRangeStart":5,"playRangeEnd":9}]})"),
                                           reply),
             int(HttpUtil::Ok));
    const QList<Records::Row> ranges = records.rows(QStringLiteral("playbackRange"));
    // One post with two ranges makes two rows. The last is the range from 5 to 9, and it carries
    // the lesson's number, which the post gave once for both.
    QCOMPARE(ranges.size(), rangesBefore + 2);
    QCOMPARE(ranges.last().body.value(QStringLiteral("playRangeEnd")).toInt(), 9);
    QCOMPARE(ranges.last().body.value(QStringLiteral("lessonId")).toInt(), 6003);

    // The log sender's multipart upload, unsigned.
    const QByteArray multipart = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"client.log\"\r\n"
                                 "Content-Type: text/plain\r\n\r\nlog line\r\n--b--\r\n";
    const ServiceFixture::Reply upload = m_fixture->raw("POST", QStringLiteral("edulearn/client/log/upload"), multipart,
                                                        {{"Content-Type", "multipart/form-data; boundary=b"}});
    QCOMPARE(upload.status, 200);
    const Records::Row log = records.rows(QStringLiteral("logUpload")).last();
    QCOMPARE(log.body.value(QStringLiteral("fileName")).toString(), QStringLiteral("client.log"));
    // "log line" is 8 bytes long: the file's content is counted without the multipart headers and
    // the boundary around it.
    QCOMPARE(log.body.value(QStringLiteral("bytes")).toInt(), 8);

    // A signed upload carries the file itself.
    HttpUtil::Request picture;
    picture.method = HttpUtil::Method::Post;
    picture.url = appUrl("ossUploadUrl");
    // The length is given because the bytes are data, not text: 17 of them, the first outside
    // ASCII. They are no real picture, and the service must keep them just as they came.
    picture.body = QByteArray("\x89PNG fake picture", 17);
    picture.contentType = "image/png";
    const HttpUtil::Response uploaded = HttpUtil::getInstance()->execute(picture);
    QCOMPARE(uploaded.result, int(HttpUtil::Ok));
    const QString pictureUrl = JsonUtil::payload(replyObject(uploaded.body)).toObject().value(QStringLiteral("url")).toString();
    QVERIFY(pictureUrl.startsWith(m_fixture->service().baseUrl() + QStringLiteral("files/uploads/")));
    // Fetched with neither login nor signature, as a page showing the picture would do it, and
    // compared byte for byte with what was sent.
    QCOMPARE(m_fixture->raw("GET", QUrl(pictureUrl).path().mid(1), QByteArray(), {}).body, picture.body);
}

// The teacher's question, the student's answers and the records in one case. A wrong answer earns
// nothing, the right one 2 coins, and the record says whether it was right.
void TestLocalService::rightAnswerEarnsCoins()
{
    // The student entered room 8001 above; the teacher asks a single choice (right: B, code 2).
    const QJsonObject started = QJsonDocument::fromJson(m_fixture->consoleAction(
        {{QStringLiteral("action"), QStringLiteral("question")}, {QStringLiteral("liveRoomId"), QStringLiteral("8001")},
         {QStringLiteral("kind"), QStringLiteral("single")}})).object();
    QCOMPARE(started.value(QStringLiteral("code")).toInt(), 0);
    QString problemId;
    // The console's reply lists the roads on which the question went out. Not each of them needs
    // to name the problem, so the list is searched for one that does.
    for (const QJsonValue &road : started.value(QStringLiteral("data")).toObject().value(QStringLiteral("roads")).toArray()) {
        if (road.toObject().contains(QStringLiteral("problemId")))
            problemId = road.toObject().value(QStringLiteral("problemId")).toString();
    }
    QVERIFY(!problemId.isEmpty());

    // Sends an answer to the question and returns the coins it earned. A reply without that member
    // also gives 0, so the case with coins is the one that shows the reply was read.
    auto answer = [&](const char *select) {
        QByteArray reply;
        const QJsonObject body{{QStringLiteral("answerScene"), QStringLiteral("0")}, {QStringLiteral("duration"), 3},
                               {QStringLiteral("problemId"), problemId}, {QStringLiteral("select"), QLatin1String(select)}};
        HttpUtil::getInstance()->post(appUrl("answerUrl"), body, reply);
        return JsonUtil::payload(replyObject(reply)).toObject().value(QStringLiteral("acquireCoin")).toInt();
    };
    QCOMPARE(answer("1"), 0);
    // The wrong answer just before does not lock the question: the student may answer again and is
    // paid for the right one.
    QCOMPARE(answer("2"), 2);
    QVERIFY(m_fixture->service().records().rows(QStringLiteral("answer")).last().body.value(QStringLiteral("right")).toBool());
    // The journal's count before the failing answer below. It must already be above 0, or an
    // unchanged count would prove nothing.
    const int answered = m_fixture->service().classroom().journalOf(QStringLiteral("answered")).size();
    QVERIFY(answered > 0);

    // An answer the records could not keep is no answer: the student hears so.
    localservice::Records unwritable;
    // Puts records that were never opened in the place of the service's own, so that saving the
    // next answer fails. The pointer to the real ones is kept to be put back.
    localservice::Records *records = std::exchange(m_fixture->service().context().records, &unwritable);
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->post(appUrl("answerUrl"),
                                           QJsonObject{{QStringLiteral("problemId"), problemId},
                                                       {QStringLiteral("select"), QStringLiteral("2")}},
                                           reply),
             int(HttpUtil::Ok));
    m_fixture->service().context().records = records;
    // The exchange itself went well; the failure is told in the code. The journal below must not
    // have grown either: an answer that was not kept must not show up as given.
    QCOMPARE(replyObject(reply).value(QStringLiteral("code")).toInt(), 50001);
    QCOMPARE(m_fixture->service().classroom().journalOf(QStringLiteral("answered")).size(), answered);
}

// Draws the same envelope twice as the same student. The first draw wins something, the second is
// told 10002.
void TestLocalService::redEnvelopeDrawnOnce()
{
    const QJsonObject handed = QJsonDocument::fromJson(m_fixture->consoleAction(
        {{QStringLiteral("action"), QStringLiteral("redEnvelope")}, {QStringLiteral("liveRoomId"), QStringLiteral("8001")}})).object();
    QString id;
    for (const QJsonValue &road : handed.value(QStringLiteral("data")).toObject().value(QStringLiteral("roads")).toArray()) {
        if (road.toObject().contains(QStringLiteral("redEnvelopeId")))
            id = road.toObject().value(QStringLiteral("redEnvelopeId")).toString();
    }
    QVERIFY(!id.isEmpty());
    // Both draws send this same body, envelope and room included, so the service can tell them
    // apart just by what it remembers of the first.
    const QJsonObject body{{QStringLiteral("batchRedPacketId"), id}, {QStringLiteral("liveRoomId"), QStringLiteral("8001")},
                           {QStringLiteral("robScene"), 0}};
    QByteArray first;
    QByteArray second;
    QCOMPARE(HttpUtil::getInstance()->post(appUrl("redPacketUrl"), body, first), int(HttpUtil::Ok));
    QCOMPARE(HttpUtil::getInstance()->post(appUrl("redPacketUrl"), body, second), int(HttpUtil::Ok));
    QCOMPARE(replyObject(first).value(QStringLiteral("code")).toInt(), 0);
    QVERIFY(JsonUtil::payload(replyObject(first)).toObject().value(QStringLiteral("cnt")).toInt() > 0);
    QCOMPARE(replyObject(second).value(QStringLiteral("code")).toInt(), 10002);
    QCOMPARE(m_fixture->service().records().rows(QStringLiteral("redEnvelopeDraw")).last().body
                 .value(QStringLiteral("batchRedPacketId")).toString(), id);
}

// The frame's own draw sends neither envelope nor room. The service must find both from the
// student: the room he entered last and the envelope handed out there.
void TestLocalService::framesRedPacketDrawnInTheStudentsRoom()
{
    // The student is in room 8001; the frame's draw names nothing.
    qApp->setProperty("liveRoomId", QStringLiteral("8001"));
    QByteArray entered;
    QCOMPARE(HttpUtil::getInstance()->enterLive(appUrl("enterLiveUrl"), entered), int(HttpUtil::Ok));
    m_fixture->consoleAction(
        {{QStringLiteral("action"), QStringLiteral("redEnvelope")}, {QStringLiteral("liveRoomId"), QStringLiteral("8001")}});
    QList<QByteArray> replies;
    auto connection = connect(HttpUtil::getInstance(), &HttpUtil::finishDrawRedPacket, this,
                              [&](const QByteArray *reply) { replies << *reply; });
    // One draw at a time, each waited for before the next goes out. That fixes the order of the
    // replies: the first in the list is the draw that wins, the second the one that comes too
    // late.
    for (int draw = 0; draw < 2; ++draw) {
        const int before = replies.size();
        HttpUtil::getInstance()->drawRedPacket(appUrl("redPacketUrl"));
        QTRY_COMPARE(replies.size(), before + 1);
    }
    disconnect(connection);
    QCOMPARE(replyObject(replies.at(0)).value(QStringLiteral("code")).toInt(), 0);
    QVERIFY(JsonUtil::payload(replyObject(replies.at(0))).toObject().value(QStringLiteral("cnt")).toInt() > 0);
    QCOMPARE(replyObject(replies.at(1)).value(QStringLiteral("code")).toInt(), 10002);
    const auto draws = m_fixture->service().records().rows(QStringLiteral("redEnvelopeDraw"));
    // The request named no room, so the room in the record is the one the service worked out.
    QCOMPARE(draws.last().liveRoomId, QStringLiteral("8001"));
}

// Requests the service must turn down, each with its status, its code and a piece of the warning
// it should log. None of these rows sends headers, so the keys and tokens they lack are simply
// absent.
void TestLocalService::badInputIsAnsweredAndLogged_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("logged");
    const Headers none;
    QTest::newRow("unknown endpoint") << QByteArray("GET") << QStringLiteral("no/such/thing") << QByteArray() << none
                                      << 404 << 40400 << QStringLiteral("/no/such/thing");
    QTest::newRow("console without key") << QByteArray("POST") << QStringLiteral("console/api/action")
                                         << QByteArray(R"({"action":"startClass","liveRoomId":"8001"})") << none << 403
                                         << 40306 << QStringLiteral("console key required");
    QTest::newRow("version offer without key") << QByteArray("POST") << QStringLiteral("console/api/version")
                                               << QByteArray(R"({"maxVersion":"9.0.0","downloadUrl":"x"})") << none
                                               << 403 << 40306 << QStringLiteral("console key required");
    QTest::newRow("page API without token") << QByteArray("GET") << QStringLiteral("page/api/courses") << QByteArray()
                                            << none << 401 << 40101 << QStringLiteral("missing login token");
}

void TestLocalService::badInputIsAnsweredAndLogged()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // The alias is needed here: QFETCH is a macro, and the comma inside the written-out type would
    // be read as one between its arguments.
    QFETCH(Headers, headers);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, logged);
    const ServiceFixture::Reply reply = m_fixture->raw(method, path, body, headers);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(QStringLiteral("code")).toInt(), code);
    // Tried repeatedly, since the reply may reach the test before the warning has been kept.
    QTRY_VERIFY(warned(logged));
}

void TestLocalService::pagesAreServed()
{
    // Fetched with no headers of the test's own: the login page has to load before there is a
    // login, and the others are served in the same way.
    for (const char *page : {"login.html", "course.html", "chat.html", "game.html", "test.html", "console.html", "common.js"}) {
        const ServiceFixture::Reply reply = m_fixture->raw("GET", QStringLiteral("page/") + QLatin1String(page), QByteArray(), {});
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("Tamso") || QByteArray(page) != "common.js" || reply.body.contains("QCefQuery"));
    }
    // Nothing outside the pages folder.
    QVERIFY(m_fixture->raw("GET", QStringLiteral("page/../data/demo.json"), QByteArray(), {}).status != 200);
    QVERIFY(m_fixture->raw("GET", QStringLiteral("files/uploads/..%2Fsecrets.json"), QByteArray(), {}).status != 200);

    // Malformed and console requests inside a well-formed reply.
    QByteArray reply;
    HttpUtil::Request broken;
    broken.method = HttpUtil::Method::Post;
    broken.url = appUrl("answerUrl");
    broken.body = "{not json";
    const HttpUtil::Response refused = HttpUtil::getInstance()->execute(broken);
    // The request layer signs the broken body as it would a good one, so the request gets past the
    // signature check and is refused for its content.
    QCOMPARE(refused.httpStatus, 400);
    QCOMPARE(replyObject(refused.body).value(QStringLiteral("code")).toInt(), 40001);
    const QJsonObject unknown = QJsonDocument::fromJson(m_fixture->consoleAction(
        {{QStringLiteral("action"), QStringLiteral("dance")}, {QStringLiteral("liveRoomId"), QStringLiteral("8001")}})).object();
    // A console action that does not exist is refused with a code of its own and not passed over
    // in silence.
    QCOMPARE(unknown.value(QStringLiteral("code")).toInt(), 40011);
    // Still serving.
    QCOMPARE(HttpUtil::getInstance()->get(appUrl("versionUrlPlus"), reply), int(HttpUtil::Ok));
}

void TestLocalService::courseDownloadServedWithRanges()
{
    localservice::LessonMedia &media = m_fixture->service().media();
    // The clip is made while the service is already running, so the test waits up to 90 seconds;
    // if it does not come, the media's own error is printed.
    QVERIFY2(media.waitUntilReady(90000), qPrintable(media.error()));
    const qint64 size = QFileInfo(media.clipFile()).size();
    // Makes sure that the clip is long enough for the ranges below to be real parts of it.
    QVERIFY(size > 10000);
    const QString path = QString::fromLatin1(localservice::LessonMedia::kClipPath) + QStringLiteral("?rid=video-6003");

    // The whole file, fetched first: the partial replies below are compared with pieces of it.
    const ServiceFixture::Reply whole = m_fixture->raw("GET", path, QByteArray(), {});
    QCOMPARE(whole.status, 200);
    QCOMPARE(qint64(whole.body.size()), size);
    // Both ends of a range count, so 0-99 is 100 bytes. The total size after the slash in
    // Content-Range tells the client how much is left.
    const ServiceFixture::Reply head = m_fixture->raw("GET", path, QByteArray(), {{"Range", "bytes=0-99"}});
    QCOMPARE(head.status, 206);
    QCOMPARE(head.body, whole.body.left(100));
    QCOMPARE(head.header("Content-Range"), QByteArray("bytes 0-99/") + QByteArray::number(size));
    // A download resumed after a break.
    const ServiceFixture::Reply rest = m_fixture->raw("GET", path, QByteArray(), {{"Range", "bytes=1000-"}});
    QCOMPARE(rest.status, 206);
    // With no end given, the range runs to the last byte, so a download broken off after 1000
    // bytes joins up without a gap or a byte twice.
    QCOMPARE(rest.body, whole.body.mid(1000));
}

// Anyone on the machine can open a link to the relay; the key comes in the first message. So both
// sockets connect, and what differs is what follows the hello.
void TestLocalService::relayAcceptsOnlyTheRunKey()
{
    QWebSocket wrong;
    // The spies are set up before open(), so that no signal can come before something listens for
    // it.
    QSignalSpy wrongClosed(&wrong, &QWebSocket::disconnected);
    QSignalSpy wrongOpened(&wrong, &QWebSocket::connected);
    wrong.open(QUrl(m_fixture->service().relayUrl()));
    QVERIFY(wrongOpened.wait(5000));
    wrong.sendTextMessage(QStringLiteral(R"({"op":"hello","key":"guess","vendor":"trtc","instance":"main"})"));
    QVERIFY(wrongClosed.wait(5000));
    // The relay closes with a code of its own, by which a client can tell a refused key from a
    // lost connection.
    QCOMPARE(int(wrong.closeCode()), localservice::RelayServer::kRefusedCloseCode);

    QWebSocket right;
    QSignalSpy opened(&right, &QWebSocket::connected);
    QSignalSpy received(&right, &QWebSocket::textMessageReceived);
    right.open(QUrl(m_fixture->service().relayUrl()));
    QVERIFY(opened.wait(5000));
    right.sendTextMessage(QStringLiteral(R"({"op":"hello","key":"%1","vendor":"trtc","instance":"main"})")
                              .arg(QString::fromLatin1(m_fixture->service().key())));
    QVERIFY(received.wait(5000));
    // takeFirst() removes the welcome from the spy, so the next message looked at is the answer to
    // the next thing sent.
    QCOMPARE(QJsonDocument::fromJson(received.takeFirst().first().toString().toUtf8()).object()
                 .value(QStringLiteral("op")).toString(), QStringLiteral("welcome"));
    // Garbage after the hello is answered, and the link stays.
    right.sendTextMessage(QStringLiteral("{{{ not json"));
    QVERIFY(received.wait(5000));
    QCOMPARE(QJsonDocument::fromJson(received.takeFirst().first().toString().toUtf8()).object()
                 .value(QStringLiteral("op")).toString(), QStringLiteral("error"));
    QCOMPARE(right.state(), QAbstractSocket::ConnectedState);
    // The refused link must be gone from the list, which may take a moment, and the good one must
    // still be in it.
    QTRY_COMPARE(m_fixture->service().relay().links().size(), 1);
}

void TestLocalService::helloTimerStopsWithItsLink_data()
{
    // The two ways in which a link ends before a good hello: by the peer's closing and by the
    // relay's refusal. They pass through different code in the relay and are watched through
    // different signals.
    QTest::addColumn<bool>("refused");
    QTest::newRow("the peer leaves before its hello") << false;
    QTest::newRow("refused for a wrong key") << true;
}

// A link that closes, or is being closed, has no hello timer left to fire
// on it: the timer's socket goes later than the link.
void TestLocalService::helloTimerStopsWithItsLink()
{
    QFETCH(bool, refused);
    localservice::RelayServer &relay = m_fixture->service().relay();
    QWebSocket peer;
    QSignalSpy opened(&peer, &QWebSocket::connected);
    peer.open(QUrl(m_fixture->service().relayUrl()));
    QVERIFY(opened.wait(5000));
    // The relay's end of this connection: its peer is this socket's port.
    QPointer<QWebSocket> link;
    // The relay may take the connection a little later than the peer sees it open, so the search
    // is repeated until it finds something. The port tells this link from others the relay may
    // have.
    QTRY_VERIFY([&] {
        for (QWebSocket *socket : relay.findChildren<QWebSocket *>()) {
            if (socket->peerPort() == peer.localPort() && socket->state() == QAbstractSocket::ConnectedState)
                link = socket;
        }
        return !link.isNull();
    }());
    // Finds the timer among the link's children by its interval, as the relay does not hand it
    // out. It is true only while the timer is active.
    auto helloTimerRuns = [&] {
        for (QTimer *timer : link->findChildren<QTimer *>()) {
            if (timer->isActive() && timer->interval() == localservice::RelayServer::kHelloTimeoutMs)
                return true;
        }
        return false;
    };
    // The starting point: no hello has been sent yet, so the timer must be running. Without this
    // check the case would also pass if the timer had not been found at all.
    QVERIFY(helloTimerRuns());

    // Looked at right after the relay handled it, before the socket goes.
    QObject scope;
    int looked = 0;
    // Starts as true, so the case cannot pass unless look() has run and found the timer stopped.
    bool stillRunning = true;
    auto look = [&] {
        ++looked;
        // A link already gone has no timer left to run, so a null pointer counts as stopped.
        stillRunning = link && helloTimerRuns();
    };
    // Slots run in the order they were connected, so look() comes after those that were connected
    // to the socket earlier. Looking from inside the signal, not after it, matters: once the
    // socket is deleted its timer is gone too, and nothing would be proved.
    if (refused)
        connect(&relay, &localservice::RelayServer::linkRefused, &scope, look);
    else
        connect(link.data(), &QWebSocket::disconnected, &scope, look);
    if (refused)
        peer.sendTextMessage(QStringLiteral(R"({"op":"hello","key":"guess","vendor":"trtc","instance":"x"})"));
    else
        peer.close();
    // Waits until the signal has come, and also checks that it came once.
    QTRY_COMPARE(looked, 1);
    QVERIFY(!stillRunning);
}

// Creates the application object before the test object, which the cases need: the URL table and
// the room number are kept as properties of the application.
QTEST_MAIN(TestLocalService)
#include "tst_localservice.moc"

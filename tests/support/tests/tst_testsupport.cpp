/*
 * Checks the helpers that other tests lean on: a scripted HTTP server, a temporary application
 * environment, a recorder that answers modal boxes, and a log capture. A fresh server and network
 * manager are made before a test and dropped after it, so scripted replies and request counts do
 * not carry over. Simple exchanges go through one helper that runs the event loop until the reply
 * ends; tests that look at a reply while it is under way hold it themselves. The environment, the
 * recorder and the log handler change process-wide state and give it back when they are destroyed,
 * so inner scopes mark the moment at which that is checked.
 */
#include "keptlogs.h"
#include "logcapture.h"
#include "modalboxrecorder.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include "modalbox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What is left of a finished reply, copied out so that the QNetworkReply can go. The status stays
// 0 when no HTTP status arrived, as with a dropped connection or a failed TLS handshake.
struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
};

// Sends one request and runs the event loop until its reply finishes or waitMs has passed. The
// limit turns a reply that never ends into a failed comparison instead of a stuck test.
Fetched fetch(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &method = "GET",
              const QByteArray &body = QByteArray(), int waitMs = 5000)
{
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    // The spy is in place before the event loop runs again, so the finished signal cannot slip
    // past it.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Aborting ends the reply with OperationCanceledError, so the fields below can be read and a
    // test that expects another outcome fails.
    if (!finished.wait(waitMs))
        reply->abort();
    Fetched result;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentRange = reply->rawHeader("Content-Range");
    reply->deleteLater();
    return result;
}

// Points the kept logs at a folder of the test's own while it lives.
class KeptLogsElsewhere
{
public:
    KeptLogsElsewhere()
    {
        // Only variables that are set get saved, so the destructor can tell an unset variable from
        // an empty one.
        for (const char *name : {"TAMSO_KEPT_LOGS", "TAMSO_TEST_NAME"}) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.insert(name, qgetenv(name));
        }
        qputenv("TAMSO_KEPT_LOGS", QFile::encodeName(m_dir.path()));
        qputenv("TAMSO_TEST_NAME", "kept");
    }
    // A variable that was unset before is removed, not left empty. The folder itself goes after
    // this body, when m_dir is destroyed, so by then the variables no longer name it.
    ~KeptLogsElsewhere()
    {
        for (const char *name : {"TAMSO_KEPT_LOGS", "TAMSO_TEST_NAME"}) {
            if (m_saved.contains(name))
                qputenv(name, m_saved.value(name));
            else
                qunsetenv(name);
        }
    }
    // The last part of the path is the value given to TAMSO_TEST_NAME, so this is where the
    // helpers are expected to put what they keep.
    QString testFolder() const { return m_dir.filePath(QStringLiteral("kept")); }
    // The process id in the name gives each process its own file. A file that cannot be opened
    // gives an empty list, which shows up as a failed comparison in the caller.
    QStringList seededLines() const
    {
        QFile file(testFolder() + QStringLiteral("/seeded-%1.tsv").arg(QCoreApplication::applicationPid()));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, QByteArray> m_saved;
};

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one, and
// again for each row of a _data function.
class TestSupportTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serverAnswersScriptedJson();
    void serverRecordsRequest();
    void serverAnswersUnscriptedWith404();
    void serverServesQueuedRepliesFirst();
    void serverHandlerComputesReply();
    void serverDelaysWithoutBlocking();
    void serverDropsConnection();
    void serverStallsAfterBytes();
    void serverHoldsUntilReleased();
    void serverReleasesAHoldStillSendingItsPart();
    void serverTricklesBody();
    void serverServesRanges_data();
    void serverServesRanges();
    void serverDecodesChunkedRequest();
    void tlsServerIsTrustedThroughItsCa();
    void tlsServerIsRefusedWithoutItsCa();

    void environmentRedirectsPaths();
    void environmentCleansUp();
    void environmentKeepsItsLogFiles();
    void serverWritesDownTheSecretsItHandles();

    void recorderRecordsMessageBox();
    void recorderDismissal_data();
    void recorderDismissal();
    void recorderUsesQueuedAnswers();
    void recorderDescribesCustomDialog();
    void recorderResponderMayClickButton();
    void recorderUninstallsItself();

    void logCaptureTakesLinesFromOtherThreads();

private:
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

void TestSupportTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void TestSupportTest::cleanup()
{
    // The manager goes first: its unfinished replies are its children and end with it, while the
    // server they talk to still exists.
    m_manager.reset();
    m_server.reset();
}

void TestSupportTest::serverAnswersScriptedJson()
{
    m_server->setJsonReply("/api/a", R"({"code":0})");
    // The reply was scripted for the bare path, so this also shows that the query string takes no
    // part in finding it.
    const Fetched got = fetch(*m_manager, QNetworkRequest(m_server->url("/api/a?x=1")));
    QCOMPARE(got.error, QNetworkReply::NoError);
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, QByteArray(R"({"code":0})"));
    QCOMPARE(m_server->baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(m_server->port()));
}

void TestSupportTest::serverRecordsRequest()
{
    m_server->setJsonReply("/post", "{}");
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);
    QNetworkRequest request(m_server->url("/post?name=%E5%AD%A6&n=2"));
    request.setRawHeader("X-Custom-Thing", "value");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // So large a body is unlikely to arrive in one read, so the server has to gather it whole
    // before it records the request.
    const QByteArray body(200000, 'b');
    fetch(*m_manager, request, "POST", body);

    QCOMPARE(received.count(), 1);
    QCOMPARE(m_server->requestCount("/post"), 1);
    const RecordedRequest recorded = m_server->lastRequest("/post");
    QCOMPARE(recorded.method, QByteArray("POST"));
    QCOMPARE(recorded.path, QStringLiteral("/post"));
    // %E5%AD%A6 is the UTF-8 form of this character, so the comparison holds only if the escapes
    // were recorded intact.
    QCOMPARE(recorded.query.queryItemValue("name", QUrl::FullyDecoded), QStringLiteral("学"));
    QCOMPARE(recorded.query.queryItemValue("n"), QStringLiteral("2"));
    // The map is asked with a lower-case name although the header was sent in mixed case; header()
    // below takes the usual spelling.
    QCOMPARE(recorded.headers.value("x-custom-thing"), QByteArray("value"));
    QCOMPARE(recorded.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(recorded.body, body);
    // The signal carries the record itself, with its body already complete, so a listener need not
    // ask the server for it.
    QCOMPARE(received.at(0).at(0).value<RecordedRequest>().body.size(), body.size());

    m_server->clearRequests();
    QVERIFY(m_server->requests().isEmpty());
}

void TestSupportTest::serverAnswersUnscriptedWith404()
{
    // A mistyped path in a test therefore shows up as an error and not as an empty success.
    const Fetched got = fetch(*m_manager, QNetworkRequest(m_server->url("/nothing")));
    QCOMPARE(got.status, 404);
    QCOMPARE(got.error, QNetworkReply::ContentNotFoundError);
}

void TestSupportTest::serverServesQueuedRepliesFirst()
{
    ScriptedReply first;
    first.status = 503;
    // A queued reply is used once and comes before the standing one, even though the standing one
    // is set later: three requests give 503, 200, 200.
    m_server->queueReply("/q", first);
    m_server->setJsonReply("/q", "{\"ok\":true}");
    QCOMPARE(fetch(*m_manager, QNetworkRequest(m_server->url("/q"))).status, 503);
    QCOMPARE(fetch(*m_manager, QNetworkRequest(m_server->url("/q"))).status, 200);
    QCOMPARE(fetch(*m_manager, QNetworkRequest(m_server->url("/q"))).status, 200);
    QCOMPARE(m_server->requestCount("/q"), 3);
}

void TestSupportTest::serverHandlerComputesReply()
{
    // The handler gets the recorded request, so a reply can depend on what was sent: "abc" comes
    // back as "ABC".
    m_server->setHandler("/echo", [](const RecordedRequest &request) {
        ScriptedReply reply;
        reply.body = request.body.toUpper();
        return reply;
    });
    QCOMPARE(fetch(*m_manager, QNetworkRequest(m_server->url("/echo")), "POST", "abc").body, QByteArray("ABC"));
}

void TestSupportTest::serverDelaysWithoutBlocking()
{
    ScriptedReply slow;
    slow.body = "slow";
    slow.delayMs = 300;
    m_server->setReply("/slow", slow);
    m_server->setJsonReply("/fast", "fast");

    QNetworkReply *slowReply = m_manager->get(QNetworkRequest(m_server->url("/slow")));
    QSignalSpy slowDone(slowReply, &QNetworkReply::finished);
    // The fast one completes while the slow one still waits.
    const Fetched fast = fetch(*m_manager, QNetworkRequest(m_server->url("/fast")));
    QCOMPARE(fast.body, QByteArray("fast"));
    // This is the real check: the fast exchange has to fit into the 300 ms delay. A server that
    // slept through the delay would have held it back until the slow reply was done.
    QCOMPARE(slowDone.count(), 0);
    QVERIFY(slowDone.wait(5000));
    QCOMPARE(slowReply->readAll(), QByteArray("slow"));
    slowReply->deleteLater();
}

void TestSupportTest::serverDropsConnection()
{
    ScriptedReply drop;
    drop.dropConnection = true;
    m_server->setReply("/drop", drop);
    const Fetched got = fetch(*m_manager, QNetworkRequest(m_server->url("/drop")));
    QCOMPARE(got.error, QNetworkReply::RemoteHostClosedError);
    // At least one, not exactly one: QNetworkAccessManager may send a request again by itself when
    // the connection closes before an answer.
    QVERIFY(m_server->requestCount("/drop") >= 1);

    // Cut short after some bytes: the client sees the close as an error, not as success.
    ScriptedReply cut;
    cut.body = QByteArray(1000, 'x');
    // The two fields work together here: 100 of the 1000 bytes go out, then the connection closes.
    // Without dropConnection it would stay open, as in serverStallsAfterBytes().
    cut.stallAfterBytes = 100;
    cut.dropConnection = true;
    m_server->setReply("/cut", cut);
    const Fetched partial = fetch(*m_manager, QNetworkRequest(m_server->url("/cut")));
    QCOMPARE(partial.error, QNetworkReply::RemoteHostClosedError);
}

void TestSupportTest::serverStallsAfterBytes()
{
    ScriptedReply stall;
    stall.body = QByteArray(1000, 'x');
    stall.stallAfterBytes = 10;
    m_server->setReply("/stall", stall);
    QNetworkReply *reply = m_manager->get(QNetworkRequest(m_server->url("/stall")));
    QSignalSpy progress(reply, &QNetworkReply::downloadProgress);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // bytesAvailable() counts without reading, so the value climbs to 10 and has to stay there.
    QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() == 10, 5000);
    // The wait is meant to time out: 200 ms without a finish show that the server neither sent the
    // rest nor closed the connection.
    QVERIFY(!finished.wait(200));
    // Nothing else would end this reply, since the server keeps the remaining 990 bytes back.
    reply->abort();
    reply->deleteLater();
}

void TestSupportTest::serverHoldsUntilReleased()
{
    ScriptedReply hold;
    hold.body = QByteArray(1000, 'h');
    hold.stallAfterBytes = 100;
    hold.holdUntilReleased = true;
    m_server->setReply("/hold", hold);
    // releaseHeld() returns how many replies it let go, and none is waiting yet.
    QCOMPARE(m_server->releaseHeld(), 0);

    // A second request after the release holds again.
    for (int round = 0; round < 2; ++round) {
        QNetworkReply *reply = m_manager->get(QNetworkRequest(m_server->url("/hold")));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // All 100 bytes of the first part have arrived before the release, so the reply is truly
        // on hold. A release during that part is tested in
        // serverReleasesAHoldStillSendingItsPart().
        QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() == 100, 5000);
        QVERIFY(!reply->isFinished());
        QCOMPARE(m_server->releaseHeld(), 1);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // Nothing was read during the hold, so this gives the first 100 bytes and the 900 that
        // came after the release.
        QCOMPARE(reply->readAll(), hold.body);
        reply->deleteLater();
        // A reply that was let go must not be counted a second time.
        QCOMPARE(m_server->releaseHeld(), 0);
    }
}

void TestSupportTest::serverReleasesAHoldStillSendingItsPart()
{
    ScriptedReply hold;
    // The letters change with the position, so a lost, repeated or swapped chunk breaks the
    // comparison. A body of one repeated letter would hide a swap.
    for (int i = 0; i < 600; ++i)
        hold.body.append(char('a' + i % 26));
    // The part before the hold is 300 bytes in chunks of 30, so ten chunks 5 ms apart. That leaves
    // about 45 ms in which the release can come while the part is still being sent.
    hold.stallAfterBytes = 300;
    hold.holdUntilReleased = true;
    hold.chunkSize = 30;
    hold.chunkIntervalMs = 5;
    m_server->setReply("/hold", hold);
    // Released right after the first chunk went out: the part goes on, then the rest.
    int released = -1;
    // The queued connection puts the release off until the code that emits the signal has returned
    // to the event loop. A direct call would run inside the emit, before the reply is under way.
    connect(m_server.get(), &TestHttpServer::requestReceived, this,
            [this, &released] { released = m_server->releaseHeld(); }, Qt::QueuedConnection);

    QNetworkReply *reply = m_manager->get(QNetworkRequest(m_server->url("/hold")));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    // The starting value of -1 tells a release that never ran from one that found nothing to let
    // go.
    QCOMPARE(released, 1);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), hold.body);
    reply->deleteLater();
}

void TestSupportTest::serverTricklesBody()
{
    ScriptedReply trickle;
    trickle.body = QByteArray(100, 't');
    trickle.chunkSize = 10;
    trickle.chunkIntervalMs = 5;
    m_server->setReply("/trickle", trickle);
    QNetworkReply *reply = m_manager->get(QNetworkRequest(m_server->url("/trickle")));
    QSignalSpy readyRead(reply, &QNetworkReply::readyRead);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->readAll(), trickle.body);
    // Ten chunks are sent, but the network may join some of them, so the test asks only for more
    // than one arrival.
    QVERIFY(readyRead.count() > 1);
    reply->deleteLater();
}

void TestSupportTest::serverServesRanges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentRange");

    QTest::newRow("none") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
    // Offsets start at 0 and both ends count. The file has ten bytes, so "bytes=4-" means 4 to 9,
    // six bytes, and "bytes=2-3" means two.
    QTest::newRow("open end") << QByteArray("bytes=4-") << 206 << QByteArray("456789") << QByteArray("bytes 4-9/10");
    QTest::newRow("bounded") << QByteArray("bytes=2-3") << 206 << QByteArray("23") << QByteArray("bytes 2-3/10");
    // Offset 10 is the first one past the last byte, so nothing can be served and the answer gives
    // only the total length.
    QTest::newRow("past end") << QByteArray("bytes=10-") << 416 << QByteArray() << QByteArray("bytes */10");
}

void TestSupportTest::serverServesRanges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentRange);

    m_server->setFileReply("/file.bin", "0123456789");
    QNetworkRequest request(m_server->url("/file.bin"));
    // The row without a range sends no header at all, which is not the same as an empty one.
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    const Fetched got = fetch(*m_manager, request);
    QCOMPARE(got.status, status);
    QCOMPARE(got.body, body);
    QCOMPARE(got.contentRange, contentRange);
}

void TestSupportTest::serverDecodesChunkedRequest()
{
    m_server->setJsonReply("/chunked", "{}");
    // A raw socket puts the chunk framing on the wire exactly as written here.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(5000));
    // Each chunk is its size in hex, then that many bytes: 5 for "hello", 6 for " world" with its
    // leading space, and 0 for the end. The decoded body has to be free of sizes and line breaks.
    socket.write("POST /chunked HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    // The spy may come after the write: the socket only buffers the bytes, and they leave once the
    // wait below runs the event loop.
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);
    QVERIFY(received.wait(5000));
    QCOMPARE(m_server->lastRequest().body, QByteArray("hello world"));
    // Either an answer or a close ends the exchange; the test accepts both.
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::UnconnectedState || socket.bytesAvailable() > 0, 5000);
}

void TestSupportTest::tlsServerIsTrustedThroughItsCa()
{
    TestHttpServer tls;
    QVERIFY(tls.listenTls());
    QVERIFY(tls.isTls());
    QCOMPARE(tls.baseUrl(), QStringLiteral("https://127.0.0.1:%1/").arg(tls.port()));
    // A TLS record holds at most 16 KB, so this body needs several of them.
    tls.setFileReply("/pkg.zip", QByteArray(100000, 'z'));

    QNetworkRequest request(tls.url("/pkg.zip"));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the list of authorities instead of adding to it, so the request can succeed
    // only through the server's own CA. It is set on this request alone and leaves the process
    // default as it was.
    configuration.setCaCertificates(QSslCertificate::fromPath(tls.caCertificateFile()));
    // Verification also compares the certificate with the host in the URL, so the certificate has
    // to be valid for 127.0.0.1.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(configuration);
    const Fetched got = fetch(*m_manager, request);
    QCOMPARE(got.error, QNetworkReply::NoError);
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, QByteArray(100000, 'z'));
    QCOMPARE(tls.requestCount("/pkg.zip"), 1);

    // The plain server keeps speaking plain HTTP.
    QVERIFY(!m_server->isTls());
    QVERIFY(m_server->caCertificateFile().isEmpty());
}

void TestSupportTest::tlsServerIsRefusedWithoutItsCa()
{
    TestHttpServer tls;
    QVERIFY(tls.listenTls());
    tls.setFileReply("/pkg.zip", "zip");
    // The request uses the default configuration, which does not know the test CA.
    const Fetched got = fetch(*m_manager, QNetworkRequest(tls.url("/pkg.zip")));
    QCOMPARE(got.error, QNetworkReply::SslHandshakeFailedError);
    // The client gives up during the handshake, before it sends any HTTP, so the server has no
    // request to count.
    QCOMPARE(tls.requestCount("/pkg.zip"), 0);
}

void TestSupportTest::environmentRedirectsPaths()
{
    const QString cwdBefore = QDir::currentPath();
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    QCOMPARE(qEnvironmentVariable("TAMSO_APP_DIR"), env.appDir());
    // currentPath() may come back with symbolic links resolved, as where the temporary folder is
    // reached through one, so the expected path is resolved too.
    QCOMPARE(QDir::currentPath(), QDir(env.appDir()).canonicalPath());
    QVERIFY(QStandardPaths::isTestModeEnabled());
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(env.appDir()));

    {
        // Both settings objects end with this block, so nothing of theirs is left to write when
        // the environment goes away.
        QSettings native(QSettings::NativeFormat, QSettings::UserScope, "Maker", "Product");
        native.setValue("k", 1);
        native.sync();
        QVERIFY(native.fileName().startsWith(env.appDir()));
        QSettings ini(QSettings::IniFormat, QSettings::SystemScope, "Maker", "Product");
        QVERIFY(ini.fileName().startsWith(env.appDir()));
    }

    // Neither folder in this path was made beforehand, so writeFile() has to create them.
    QVERIFY(env.writeFile("config/deep/config.ini", "[AppInfo]\nversion=1.2.3\n"));
    QVERIFY(env.exists("config/deep/config.ini"));
    QCOMPARE(env.readFile("config/deep/config.ini"), QByteArray("[AppInfo]\nversion=1.2.3\n"));
    QCOMPARE(env.filePath("a/b"), env.appDir() + "/a/b");
    QVERIFY(cwdBefore != QDir::currentPath());
}

void TestSupportTest::environmentKeepsItsLogFiles()
{
    KeptLogsElsewhere kept;
    {
        // The copies are looked for only after this scope, since the environment is expected to
        // keep its logs as it is destroyed.
        TempAppEnvironment env;
        // Four of the six files count as logs: those under a folder named log, at whatever depth
        // and even without an extension, and data/sdk.log by its ending. The text file and the
        // configuration must stay out.
        QVERIFY(env.writeFile("log/Tamsodesk_1.log", "run line\n"));
        QVERIFY(env.writeFile("log/engine/rtc-1", "engine line\n"));
        QVERIFY(env.writeFile("tree/9.9/log/cef.log", "cef line\n"));
        QVERIFY(env.writeFile("data/sdk.log", "sdk line\n"));
        QVERIFY(env.writeFile("data/notes.txt", "not a log\n"));
        QVERIFY(env.writeFile("config/configure.json", "{}"));
    }
    const QStringList copies = QDir(kept.testFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // One environment leaves one folder. Its name is not fixed, so it is taken from the listing.
    QCOMPARE(copies.size(), 1);
    const QDir copy(kept.testFolder() + QLatin1Char('/') + copies.first());
    QStringList files;
    QDirIterator it(copy.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << copy.relativeFilePath(it.next());
    // QDirIterator promises no order, so the names are sorted to match the expected list.
    files.sort();
    QCOMPARE(files, QStringList({QStringLiteral("data/sdk.log"), QStringLiteral("log/Tamsodesk_1.log"),
                                 QStringLiteral("log/engine/rtc-1"), QStringLiteral("tree/9.9/log/cef.log")}));
    QFile run(copy.filePath(QStringLiteral("log/Tamsodesk_1.log")));
    QVERIFY(run.open(QIODevice::ReadOnly));
    QCOMPARE(run.readAll(), QByteArray("run line\n"));
}

void TestSupportTest::serverWritesDownTheSecretsItHandles()
{
    KeptLogsElsewhere kept;
    // The room value is a string that itself holds JSON, so userSig is found only if the inner
    // text is parsed as well. The nick and the short token are missing from the expected lines:
    // not every value is written down.
    m_server->setJsonReply("/login", R"({"data":{"lgtk":"Login-token-0001","nick":"Nick-name-0001",)"
                                     R"("room":"{\"userSig\":\"User-sig-0001\"}","tencentSdkAppId":1400000001,)"
                                     R"("token":"short"}})");
    // The expected line has a plain plus sign where the URL has %2B, so values are written in
    // decoded form. lessonId is not expected.
    QNetworkRequest request(m_server->url("/login?rtcToken=Rtc%2Btoken-0001&lessonId=12345678"));
    // The first word is the scheme and is dropped; only the credential after it is expected.
    request.setRawHeader("Authorization", "Bearer Bearer-cred-0001");
    // Cookies are taken one by one: sid is expected, theme is not.
    request.setRawHeader("Cookie", "sid=Cookie-value-01; theme=dark");
    QCOMPARE(fetch(*m_manager, request, "POST", "password=Form-pass-0001&mobile=13800000001").status, 200);

    // Each line holds three fields parted by tabs: a kind, a name and a value. Sorting leaves the
    // order of writing out of the check.
    QStringList lines = kept.seededLines();
    lines.sort();
    QCOMPARE(lines, QStringList({
                        QStringLiteral("observed\tauthorization\tBearer-cred-0001"),
                        QStringLiteral("observed\tlgtk\tLogin-token-0001"),
                        QStringLiteral("observed\tpassword\tForm-pass-0001"),
                        QStringLiteral("observed\trtcToken\tRtc+token-0001"),
                        QStringLiteral("observed\tsid\tCookie-value-01"),
                        QStringLiteral("observed\ttencentSdkAppId\t1400000001"),
                        QStringLiteral("observed\tuserSig\tUser-sig-0001"),
                    }));
}

void TestSupportTest::environmentCleansUp()
{
    const QString cwdBefore = QDir::currentPath();
    const QByteArray homeBefore = qgetenv("HOME");
    const bool appDirSetBefore = qEnvironmentVariableIsSet("TAMSO_APP_DIR");
    QString dir;
    {
        TempAppEnvironment env;
        dir = env.appDir();
        // A file in a subfolder means that the folder has to be removed with all its contents.
        QVERIFY(env.writeFile("x/y.txt", "y"));
    }
    QVERIFY(!QFileInfo::exists(dir));
    QCOMPARE(QDir::currentPath(), cwdBefore);
    QCOMPARE(qgetenv("HOME"), homeBefore);
    QCOMPARE(qEnvironmentVariableIsSet("TAMSO_APP_DIR"), appDirSetBefore);
    QVERIFY(!QStandardPaths::isTestModeEnabled());
}

void TestSupportTest::recorderRecordsMessageBox()
{
    ModalBoxRecorder recorder;
    // The call returns without a click, because the recorder gives the answer.
    const auto answer = ModalBox::information(nullptr, QStringLiteral("错误"), QStringLiteral("启动失败"));
    QCOMPARE(answer, QMessageBox::Ok);
    QCOMPARE(recorder.count(), 1);
    const ShownBox box = recorder.last();
    QCOMPARE(box.title, QStringLiteral("错误"));
    QCOMPARE(box.text, QStringLiteral("启动失败"));
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttons.size(), 1);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.answer, int(QMessageBox::Ok));
}

void TestSupportTest::recorderDismissal_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");
    // With nothing queued, the recorder picks the button that declines: Cancel before Ok, No
    // before Yes. A lone Ok is all that is left in the last row.
    QTest::newRow("ok/cancel") << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel);
    QTest::newRow("yes/no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
    QTest::newRow("ok only") << int(QMessageBox::Ok) << int(QMessageBox::Ok);
}

void TestSupportTest::recorderDismissal()
{
    QFETCH(int, buttons);
    QFETCH(int, expected);
    ModalBoxRecorder recorder;
    const auto answer = ModalBox::question(nullptr, "t", "确定退出程序吗?", QMessageBox::StandardButtons(buttons));
    QCOMPARE(int(answer), expected);
}

void TestSupportTest::recorderUsesQueuedAnswers()
{
    ModalBoxRecorder recorder;
    // The queued Yes serves the first question only. The second falls back to the declining No,
    // until setDefaultAnswer() makes Yes the answer for the third.
    recorder.answerNext(QMessageBox::Yes);
    QCOMPARE(ModalBox::question(nullptr, "a", "first"), QMessageBox::Yes);
    QCOMPARE(ModalBox::question(nullptr, "b", "second"), QMessageBox::No);
    recorder.setDefaultAnswer(QMessageBox::Yes);
    QCOMPARE(ModalBox::warning(nullptr, "c", "third", QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
    QCOMPARE(recorder.count(), 3);
    QCOMPARE(recorder.shown().at(1).text, QStringLiteral("second"));
    QCOMPARE(recorder.shown().at(2).icon, QMessageBox::Warning);
    // Clearing drops the boxes recorded so far.
    recorder.clear();
    QCOMPARE(recorder.count(), 0);
}

void TestSupportTest::recorderDescribesCustomDialog()
{
    ModalBoxRecorder recorder;
    QDialog dialog;
    dialog.setWindowTitle("custom");
    auto *layout = new QVBoxLayout(&dialog);
    // The layout hands the label and the button to the dialog as children. The recorder has to
    // find them there, as a plain QDialog has no text or button list to ask for.
    layout->addWidget(new QLabel("网络异常，进入直播间失败"));
    layout->addWidget(new QPushButton("确定"));
    QSignalSpy finished(&dialog, &QDialog::finished);

    // With no answer queued, a plain dialog is declined too, and it has to finish properly: one
    // finished signal, and no longer visible.
    QCOMPARE(ModalBox::exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(recorder.last().text, QStringLiteral("网络异常，进入直播间失败"));
    QCOMPARE(recorder.last().buttons, QStringList{"确定"});
    QCOMPARE(recorder.last().className, QStringLiteral("QDialog"));

    // The same dialog is run again, this time with a dialog code in the queue instead of a message
    // box button.
    recorder.answerNext(QDialog::Accepted);
    QCOMPARE(ModalBox::exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestSupportTest::recorderResponderMayClickButton()
{
    ModalBoxRecorder recorder;
    QDialog dialog;
    auto *button = new QPushButton("go", &dialog);
    connect(button, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(7); });
    QSignalSpy finished(&dialog, &QDialog::finished);
    // An answer can also be a function that gets the dialog. click() runs the connected slot at
    // once, so done(7) has already ended the dialog when the 7 is returned.
    recorder.answerNext([](QDialog *shown) {
        shown->findChild<QPushButton *>()->click();
        return 7;
    });
    QCOMPARE(ModalBox::exec(&dialog), 7);
    QCOMPARE(finished.count(), 1); // not finished a second time
}

void TestSupportTest::recorderUninstallsItself()
{
    {
        ModalBoxRecorder recorder;
        // The scope matters: a recorder that stayed installed would go on answering boxes in later
        // tests.
        QVERIFY(ModalBox::hasAnswerer());
    }
    QVERIFY(!ModalBox::hasAnswerer());
}

namespace {
// A message handler is a plain function pointer, so its lambda cannot capture a counter and needs
// a global one. It is atomic because three threads add to it at once.
QAtomicInt g_forwarded;
} // namespace

void TestSupportTest::logCaptureTakesLinesFromOtherThreads()
{
    // Threads log all along while the test reads and clears the lines, and while
    // one capture goes and the next comes. Their lines go on to the handler that
    // was in place (here a quiet one that counts them).
    g_forwarded = 0;
    const QtMessageHandler outer =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) { g_forwarded.ref(); });
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 3; ++i) {
        loggers.emplace_back([&stop] {
            while (!stop.load())
                qInfo("from a thread");
        });
    }
    // Fifty rounds put a capture in place and take it away again while the threads keep logging,
    // so many lines fall right into the change of handler.
    for (int round = 0; round < 50; ++round) {
        LogCapture capture;
        // A new capture starts empty, so the test waits until one of the threads has logged again.
        QTRY_VERIFY(capture.lines(QtInfoMsg).contains(QStringLiteral("from a thread")));
        capture.clear();
        // The threads log only info lines, so the warnings must be empty. The info lines cannot be
        // checked after clear(), as new ones may have come in already.
        QVERIFY(capture.lines(QtWarningMsg).isEmpty());
    }
    // The flag has to be set before the joins, or the loops would never end.
    stop = true;
    for (std::thread &logger : loggers)
        logger.join();
    // The earlier handler comes back only after all threads have ended, so none of their lines
    // reach it.
    qInstallMessageHandler(outer);
    QVERIFY(g_forwarded.loadRelaxed() > 0);
}

// With Qt Widgets in use this macro creates a QApplication, which the dialog tests need.
QTEST_MAIN(TestSupportTest)
#include "tst_testsupport.moc"

// The real client program, installed side by side in two versions: one
// instance per version while it runs, a second start of the same version
// says so and ends with 0, another version starts, and a start after a killed
// instance passes.

#include "installedtree.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QtTest>

#include <memory>

namespace {
const int kStartTimeoutMs = 60000;
}

class TestClientProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneInstancePerVersion();
    void startMapsNoEngine();

private:
    QString versionDir(const QString &version) const { return m_root + QLatin1Char('/') + version; }
    QString clientOf(const QString &version) const { return versionDir(version) + QStringLiteral("/Tamsodesk"); }
    std::unique_ptr<QProcess> start(const QString &version, const QString &boxLog);
    bool waitForLoginPage(const QString &version, int count);
    int pageLoads(const QString &version) const;
    QList<QByteArray> boxes(const QString &boxLog) const;

    std::unique_ptr<TempAppEnvironment> m_env;
    TestHttpServer m_server;
    QString m_root;
    QString m_first;
    QString m_other;
};

void TestClientProgram::initTestCase()
{
    m_env.reset(new TempAppEnvironment);
    QVERIFY(m_env->isValid());
    QVERIFY(m_server.listen());
    m_root = m_env->filePath(QStringLiteral("product"));
    m_first = InstalledTree::uniqueVersion(QStringLiteral("8.1"));
    m_other = InstalledTree::uniqueVersion(QStringLiteral("8.2"));
    for (const QString &version : {m_first, m_other}) {
        QString output;
        QVERIFY2(InstalledTree::layOut(m_root, version, &output), qPrintable(output));
        const QString page = QStringLiteral("/%1/login.html").arg(version);
        m_server.setFileReply(page, "<!DOCTYPE html><html><body>login</body></html>", "text/html");
        QVERIFY(InstalledTree::configure(versionDir(version), m_server.baseUrl(), m_server.url(page).toString()));
    }
}

void TestClientProgram::cleanupTestCase()
{
    for (const QString &version : {m_first, m_other}) {
        if (version.isEmpty())
            continue;
        QVERIFY(InstalledTree::killAll(clientOf(version)));
        QVERIFY(InstalledTree::releaseInstanceKey(version));
    }
    m_server.close();
    m_env.reset();
}

std::unique_ptr<QProcess> TestClientProgram::start(const QString &version, const QString &boxLog)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(InstalledTree::programEnvironment(m_env->filePath(boxLog)));
    // As the launcher starts it: in its version's folder.
    process->setWorkingDirectory(versionDir(version));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(clientOf(version), QStringList());
    return process;
}

// The page's GETs: the browser layer also asks for its status with HEAD.
int TestClientProgram::pageLoads(const QString &version) const
{
    int loads = 0;
    for (const RecordedRequest &request : m_server.requests(QStringLiteral("/%1/login.html").arg(version)))
        loads += request.method == "GET" ? 1 : 0;
    return loads;
}

bool TestClientProgram::waitForLoginPage(const QString &version, int count)
{
    return QTest::qWaitFor([&] { return pageLoads(version) >= count; }, kStartTimeoutMs);
}

QList<QByteArray> TestClientProgram::boxes(const QString &boxLog) const
{
    const QByteArray content = m_env->readFile(boxLog).trimmed();
    return content.isEmpty() ? QList<QByteArray>() : content.split('\n');
}

void TestClientProgram::oneInstancePerVersion()
{
    // The first start runs up to its login page.
    std::unique_ptr<QProcess> first = start(m_first, QStringLiteral("boxes-first.jsonl"));
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForLoginPage(m_first, 1));
    QVERIFY(boxes(QStringLiteral("boxes-first.jsonl")).isEmpty());

    // A second start of the same version tells the user and ends with 0.
    std::unique_ptr<QProcess> second = start(m_first, QStringLiteral("boxes-second.jsonl"));
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QList<QByteArray> refused = boxes(QStringLiteral("boxes-second.jsonl"));
    QCOMPARE(refused.size(), 1);
    const QJsonObject box = QJsonDocument::fromJson(refused.first()).object();
    QCOMPARE(box.value(QStringLiteral("title")).toString(), QStringLiteral("Tamso"));
    QCOMPARE(box.value(QStringLiteral("text")).toString(), QStringLiteral("Tamso已经运行，请先退出，再重新启动！"));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(pageLoads(m_first), 1);

    // Another installed version is not blocked.
    std::unique_ptr<QProcess> other = start(m_other, QStringLiteral("boxes-other.jsonl"));
    QVERIFY(waitForLoginPage(m_other, 1));
    QVERIFY(boxes(QStringLiteral("boxes-other.jsonl")).isEmpty());
    QCOMPARE(other->state(), QProcess::Running);
    QCOMPARE(first->state(), QProcess::Running);

    // A killed first instance leaves its segment behind; the next start passes anyway.
    first->kill();
    QVERIFY(first->waitForFinished(kStartTimeoutMs));
    std::unique_ptr<QProcess> again = start(m_first, QStringLiteral("boxes-again.jsonl"));
    QVERIFY(waitForLoginPage(m_first, 2));
    QVERIFY(boxes(QStringLiteral("boxes-again.jsonl")).isEmpty());
    QCOMPARE(again->state(), QProcess::Running);

    for (QProcess *process : {again.get(), other.get()}) {
        process->kill();
        QVERIFY(process->waitForFinished(kStartTimeoutMs));
    }
}

// Up to its login page the client maps no real-time engine (they come with the first
// class), nor the layer they share and its relay's WebSocket library.
void TestClientProgram::startMapsNoEngine()
{
    const int loads = pageLoads(m_other);
    std::unique_ptr<QProcess> client = start(m_other, QStringLiteral("boxes-engines.jsonl"));
    QVERIFY(client->waitForStarted());
    QVERIFY(waitForLoginPage(m_other, loads + 1));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(client->processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("/libMediabridge.so"));
    for (const char *library : {"/libtrtc.so", "/libagora.so", "/libtim.so", "/libsimcore.so", "/libQt5WebSockets.so"})
        QVERIFY2(!mapped.contains(library), library);
    client->kill();
    QVERIFY(client->waitForFinished(kStartTimeoutMs));
}

QTEST_GUILESS_MAIN(TestClientProgram)
#include "tst_clientprogram.moc"

// The start-up steps around the main window: the declined-update argument,
// the environment's key pair as application properties and on service
// requests only, the run's log, the version check and the hidden video folder.

#include "clientstartup.h"
#include "configuremanager.h"
#include "hiddenfolder.h"
#include "httputil.h"
#include "relaylink.h"
#include "systemlog.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// The two key pairs share no value, so a test can tell from the key alone which pair was chosen.
// The production secret is also the text searched for in the log.
const char kProductionKey[] = "111111111111111111";
const char kProductionSecret[] = "0123456789abcdef0123456789abcdef";
const char kOtherKey[] = "222222222222222222";
const char kOtherSecret[] = "zyxwvutsrq9876543210zyxwvutsrq98";
const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
} // namespace

// Each test gets a fresh temporary folder and a newly listening local server. Tests that need a
// configuration call loadConfig() first and ClientStartup::prepareEnvironment() second, then read
// the outcome from qApp properties, the server's recorded requests or the log file. The managers
// behind these steps are singletons that outlive a test, so init() and cleanup() reset the parts
// that would carry over.
class TestClientStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void abandonUpdateArgument_data();
    void abandonUpdateArgument();
    void environmentChoosesTheKeyPair_data();
    void environmentChoosesTheKeyPair();
    void logStartsWithoutSecrets();
    void relayFromTheConfiguration_data();
    void relayFromTheConfiguration();
    void declinedUpdateIsRecordedBeforeTheCheck_data();
    void declinedUpdateIsRecordedBeforeTheCheck();
    void defaultFont();
    void hideFolder_data();
    void hideFolder();

private:
    // Takes a raw piece of JSON, trailing comma included, or an empty string to leave the member
    // out.
    void loadConfig(const QString &environmentMember);

    std::unique_ptr<TempAppEnvironment> m_env;
    TestHttpServer m_server;
};

void TestClientStartup::init()
{
    m_env.reset(new TempAppEnvironment);
    QVERIFY(m_env->isValid());
    QVERIFY(m_server.listen());
    m_server.clearRequests();
    // Answers both host names used in environmentChoosesTheKeyPair(), since they reach this same
    // server.
    m_server.setJsonReply(QStringLiteral("/probe"), "{}");
    // The flag lives in a singleton; left over from a "declined" row it would change the result of
    // the next row.
    VersionsManager::getInstance()->setAbandonUpdate(false);
}

void TestClientStartup::cleanup()
{
    // Credentials and service address would otherwise point later requests at a server that is
    // already closed.
    HttpUtil::getInstance()->clearCredentials();
    HttpUtil::getInstance()->setServiceAddress(QString());
    m_server.close();
    m_env.reset();
}

// The server must be listening already, because its base URL goes into the configuration. The
// member lands between "serverDomain" and "credentials": "environment":1, with its comma keeps the
// object valid, and so does an empty string.
void TestClientStartup::loadConfig(const QString &environmentMember)
{
    // The arg() overload with several strings replaces all places in one pass, so a percent sign
    // inside an inserted value is not taken for another placeholder.
    const QString json = QStringLiteral(R"({"Config":{"serverDomain":"%1",%2
        "credentials":{"production":{"appKey":"%3","appSecret":"%4"},
                       "other":{"appKey":"%5","appSecret":"%6"}}},
        "Login":{"url":"WebResources/login.html"}})")
                             .arg(m_server.baseUrl(), environmentMember, QLatin1String(kProductionKey),
                                  QLatin1String(kProductionSecret), QLatin1String(kOtherKey),
                                  QLatin1String(kOtherSecret));
    QString error;
    QVERIFY2(ConfigureManager::Instance().loadFromJson(json.toUtf8(), &error), qPrintable(error));
}

// The word counts at index 1 alone, right after the program name, and in this exact case. In
// {program, "x", "abandonUpdate"} it sits at index 2 and gives false. The empty list checks that
// index 1 is not read without a length check.
void TestClientStartup::abandonUpdateArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("abandon");
    QTest::newRow("no arguments") << QStringList{"Tamsodesk"} << false;
    QTest::newRow("first argument") << QStringList{"Tamsodesk", "abandonUpdate"} << true;
    QTest::newRow("first of several") << QStringList{"Tamsodesk", "abandonUpdate", "x"} << true;
    QTest::newRow("second argument") << QStringList{"Tamsodesk", "x", "abandonUpdate"} << false;
    QTest::newRow("after an update") << QStringList{"Tamsodesk", "finishUpdate"} << false;
    QTest::newRow("other case") << QStringList{"Tamsodesk", "AbandonUpdate"} << false;
    QTest::newRow("nothing at all") << QStringList{} << false;
}

void TestClientStartup::abandonUpdateArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, abandon);
    QCOMPARE(ClientStartup::isAbandonUpdate(arguments), abandon);
}

// Value 1 selects the production pair; 0 and 2 both select the other one. A missing member reads
// as 0 and so never ends up with the production pair.
void TestClientStartup::environmentChoosesTheKeyPair_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("environment");
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("appSecret");
    QTest::newRow("production") << R"("environment":1,)" << 1 << kProductionKey << kProductionSecret;
    QTest::newRow("0") << R"("environment":0,)" << 0 << kOtherKey << kOtherSecret;
    QTest::newRow("2") << R"("environment":2,)" << 2 << kOtherKey << kOtherSecret;
    QTest::newRow("missing") << "" << 0 << kOtherKey << kOtherSecret;
}

void TestClientStartup::environmentChoosesTheKeyPair()
{
    QFETCH(QString, member);
    QFETCH(int, environment);
    QFETCH(QString, appKey);
    QFETCH(QString, appSecret);
    loadConfig(member);

    ClientStartup::prepareEnvironment();
    QCOMPARE(qApp->property("environment").toInt(), environment);
    QCOMPARE(qApp->property("appKey").toString(), appKey);
    QCOMPARE(qApp->property("appSecret").toString(), appSecret);
    // The endpoint table is there too.
    QCOMPARE(qApp->property("versionUrlPlus").toString(), m_server.url(kVersionPath).toString());

    // The service's own host gets the key; another host never does.
    QByteArray reply;
    // A return value of 0 is the success case here; the header checks below mean nothing unless
    // the request arrived.
    QCOMPARE(HttpUtil::getInstance()->get(m_server.url(QStringLiteral("/probe")).toString(), reply), 0);
    QCOMPARE(m_server.lastRequest(QStringLiteral("/probe")).header("X-App-Key"), appKey.toUtf8());
    QVERIFY(!m_server.lastRequest(QStringLiteral("/probe")).header("X-Signature").isEmpty());
    // Same server and port under another host name, so the request still arrives and its headers
    // can be inspected. It replaces the earlier one as the last request for "/probe".
    const QString otherHost = QStringLiteral("http://localhost:%1/probe").arg(m_server.port());
    QCOMPARE(HttpUtil::getInstance()->get(otherHost, reply), 0);
    QVERIFY(m_server.lastRequest(QStringLiteral("/probe")).header("X-App-Key").isEmpty());
    QVERIFY(m_server.lastRequest(QStringLiteral("/probe")).header("X-Signature").isEmpty());
}

void TestClientStartup::logStartsWithoutSecrets()
{
    loadConfig(QStringLiteral(R"("environment":1,)"));
    // Runs before startLog(), because the secret has to be known before the log can keep it out.
    ClientStartup::prepareEnvironment();
    QVERIFY(ClientStartup::startLog());
    const QString logFile = qApp->property("logFile").toString();
    QVERIFY(logFile.startsWith(m_env->filePath(QStringLiteral("log/"))));
    QVERIFY(QFile::exists(logFile));

    // Writes the secret on purpose: the log itself has to remove it, whatever the caller passes.
    qWarning() << "start-up done with" << qApp->property("appSecret").toString();
    // Without the flush the line could still be buffered when the file is read.
    SystemLog::flush();
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Shows that the line reached the file. Without this check an empty log would also satisfy the
    // next one.
    QVERIFY(content.contains("start-up done with"));
    QVERIFY(!content.contains(kProductionSecret));
}

// An address with another scheme than WebSocket is dropped, so the expected URL is empty and the
// relay counts as not configured.
void TestClientStartup::relayFromTheConfiguration_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("relay");
    QTest::newRow("a relay") << R"("simRelay":{"url":"ws://127.0.0.1:9/relay","key":"run-key-4711"},)"
                             << "ws://127.0.0.1:9/relay";
    QTest::newRow("none") << "" << "";
    QTest::newRow("not a WebSocket address") << R"("simRelay":{"url":"http://127.0.0.1:9/","key":"run-key-4711"},)" << "";
}

void TestClientStartup::relayFromTheConfiguration()
{
    QFETCH(QString, member);
    QFETCH(QString, relay);
    loadConfig(member);
    ClientStartup::prepareEnvironment();
    QCOMPARE(simcore::RelayLink::configuredUrl(), relay);
    QCOMPARE(simcore::RelayLink::isConfigured(), !relay.isEmpty());

    // The run's key is a secret like the others.
    QVERIFY(ClientStartup::startLog());
    qWarning() << "relay key run-key-4711";
    SystemLog::flush();
    QFile file(qApp->property("logFile").toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("relay key"));
    // The row with the rejected address is included: its key is kept out of the log although the
    // relay is not used. In the "none" row the same text was never configured as a key, so nothing
    // is claimed about it.
    if (!member.isEmpty())
        QVERIFY(!content.contains("run-key-4711"));
    // The relay setting is static and cleanup() does not touch it, so it is emptied here for the
    // tests that follow.
    simcore::RelayLink::configure(QString(), QString());
}

// In the second row "finishUpdate" holds index 1, so the later "abandonUpdate" is not recorded and
// the offer is followed up.
void TestClientStartup::declinedUpdateIsRecordedBeforeTheCheck_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<VersionsManager::CheckResult>("result");
    // No updater ships in the test folder: an offer that is not declined fails to start it.
    QTest::newRow("declined") << QStringList{"Tamsodesk", "abandonUpdate"} << true
                              << VersionsManager::CheckResult::Declined;
    QTest::newRow("word in second place") << QStringList{"Tamsodesk", "finishUpdate", "abandonUpdate"} << false
                                          << VersionsManager::CheckResult::UpdaterFailed;
    QTest::newRow("no argument") << QStringList{"Tamsodesk"} << false
                                 << VersionsManager::CheckResult::UpdaterFailed;
}

void TestClientStartup::declinedUpdateIsRecordedBeforeTheCheck()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, recorded);
    QFETCH(VersionsManager::CheckResult, result);
    loadConfig(QStringLiteral(R"("environment":0,)"));
    // Equal to the reply's minVersion and below its maxVersion of 9.0.0.
    QCoreApplication::setApplicationVersion(QStringLiteral("8.0.0"));
    ClientStartup::prepareEnvironment();
    m_server.setJsonReply(kVersionPath, R"({"code":0,"data":{"isUpgrade":true,"upgradeMode":"normal",
        "maxVersion":"9.0.0","minVersion":"8.0.0","targetVersion":"9.0.0","showExpiration":false,
        "upgradeInstruction":"","downloadUrl":"https://127.0.0.1/Tamso_9.0.0.rar"}})");

    // Declined can come out only if the argument was recorded before the reply was judged;
    // recording it afterwards would give UpdaterFailed here.
    QCOMPARE(ClientStartup::checkForUpdate(arguments), result);
    QCOMPARE(VersionsManager::getInstance()->getAbandonUpdate(), recorded);
    // Declining does not skip the request: the service is asked once in every row. init() cleared
    // the count beforehand.
    QCOMPARE(m_server.requestCount(kVersionPath), 1);
}

void TestClientStartup::defaultFont()
{
    ClientStartup::applyDefaultFont();
    // QFont reports the family that was asked for, so the font need not be installed on the test
    // machine.
    QCOMPARE(QApplication::font().family(), QStringLiteral("微软雅黑"));
}

// The second row's list has no final newline: "讲义" must become "讲义\n视频\n", not one joined name. A
// folder already listed leaves the file as it was, order included. For a missing folder nothing is
// written, and the expected list stays empty.
void TestClientStartup::hideFolder_data()
{
    QTest::addColumn<QByteArray>("existingList");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("list");
    QTest::newRow("first entry") << QByteArray() << true << true << QByteArray("视频\n");
    QTest::newRow("added to a list") << QByteArray("讲义") << true << true << QByteArray("讲义\n视频\n");
    QTest::newRow("already listed") << QByteArray("视频\n讲义\n") << true << true << QByteArray("视频\n讲义\n");
    QTest::newRow("missing folder") << QByteArray() << false << false << QByteArray();
}

void TestClientStartup::hideFolder()
{
    QFETCH(QByteArray, existingList);
    QFETCH(bool, folderExists);
    QFETCH(bool, result);
    QFETCH(QByteArray, list);
    const QString root = m_env->filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(root));
    if (folderExists)
        QVERIFY(QDir(root).mkdir(QStringLiteral("视频")));
    if (!existingList.isEmpty())
        QVERIFY(m_env->writeFile(QStringLiteral("cache/.hidden"), existingList));

    // The leading :: is needed, since the test method of the same name hides the free function.
    QCOMPARE(::hideFolder(root + QStringLiteral("/视频")), result);
    QCOMPARE(m_env->readFile(QStringLiteral("cache/.hidden")), list);
}

QTEST_MAIN(TestClientStartup)
#include "tst_clientstartup.moc"

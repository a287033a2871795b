/*
 * Feeds ConfigureManager small JSON texts and checks the addresses, credentials and identity
 * values it returns or puts on the application object as properties. The texts come mainly from
 * configText; a test loads one, calls applyUrlTable or applyEnvironment, and then reads the
 * properties. The manager is a single shared instance, so what one test loads is still there for
 * the next, and each test that uses it loads its own configuration first. The last test goes round
 * the manager and reads the shipped file directly.
 */
#include "configuremanager.h"
#include "deviceinfo.h"
#include "didutil.h"
#include "tempappenvironment.h"
#include "path.h"
#include "secretmatcher.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QtTest>

namespace {
// Builds a configuration with a production and an "other" value for each setting that depends on
// the environment. The two always differ, so a wrong choice shows up in the comparison.
QByteArray configText(const QString &domain, const QJsonValue &environment)
{
    QJsonObject config{
        {"credentials", QJsonObject{
             {"production", QJsonObject{{"appKey", "111111111111111111"}, {"appSecret", "prodsecret0123456789abcdef012345"}}},
             {"other", QJsonObject{{"appKey", "222222222222222222"}, {"appSecret", "testsecret0123456789abcdefghijkl"}}}}},
        {"uploadUrl", QJsonObject{{"production", "http://up.example.test:10666/fs/v1/upload"},
                                  {"other", "http://up-internal.example.test:10666/fs/v1/upload"}}},
        {"tencentUserSig", "sig-value-abcdefgh*-_xyz"},
        {"agoraAppId", QJsonObject{{"production", "0123456789abcdef0123456789abcdef"},
                                   {"other", "fedcba9876543210fedcba9876543210"}}},
        {"stage", "senior"},
    };
    // A null domain leaves the key out altogether, which is what missingDomainGivesBarePaths
    // relies on.
    if (!domain.isNull())
        config.insert("serverDomain", domain);
    // Undefined leaves the key out too, so a missing environment can be tested apart from one with
    // an unexpected value.
    if (!environment.isUndefined())
        config.insert("environment", environment);
    QJsonObject root{
        {"Config", config},
        {"serverApi", QJsonObject{{"signIn", "edulearn/live/room/gold/coin/signIn"}}},
        {"Url", QJsonObject{{"playerSkin", "theme/v1/playerSkin"}}},
        {"Login", QJsonObject{{"url", "WebResources/login.html"}, {"width", 900}, {"height", 600}}},
    };
    return QJsonDocument(root).toJson();
}
} // namespace

class TestConfigureManager : public QObject
{
    Q_OBJECT
private slots:
    void loadsFromApplicationFolder();
    void badFileKeepsPreviousConfiguration();
    void urlTableIsDomainPlusPath_data();
    void urlTableIsDomainPlusPath();
    void configuredPathUrls_data();
    void configuredPathUrls();
    void missingDomainGivesBarePaths();
    void uploadUrlFollowsEnvironment_data();
    void uploadUrlFollowsEnvironment();
    void agoraAppIdFollowsEnvironmentAndIsSecret();
    void identityValues();
    void loginPageAndSize();
    void shippedConfigurationIsComplete();
};

void TestConfigureManager::loadsFromApplicationFolder()
{
    TempAppEnvironment env;
    // Opening a file for writing doesn't create its folder, so the folder has to exist first.
    QDir().mkpath(env.appDir() + "/config");
    QFile f(env.appDir() + "/config/configure.json");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(configText("https://svc.example.test/", 1));
    // Closing writes out the buffered bytes; load opens the file by itself and must find it
    // complete.
    f.close();

    ConfigureManager &config = ConfigureManager::Instance();
    QString error;
    // No path is given, so the manager has to find config/configure.json in the application folder
    // on its own.
    QVERIFY2(config.load(QString(), &error), qPrintable(error));
    QCOMPARE(config.getConfigJson()->JsonObject().value("Config").toObject().value("environment").toInt(), 1);
    QCOMPARE(config.getDoMainUrl(), QStringLiteral("https://svc.example.test/"));
    // The key is looked up in "serverApi" and its path put behind the domain; themeUrl does the
    // same with the "Url" section.
    QCOMPARE(config.serverApiUrl("signIn"), QStringLiteral("https://svc.example.test/edulearn/live/room/gold/coin/signIn"));
    QCOMPARE(config.themeUrl("playerSkin"), QStringLiteral("https://svc.example.test/theme/v1/playerSkin"));
    // Environment 1 selects the production pair, and getEnv names it "prod".
    QCOMPARE(config.getAppKey(), QStringLiteral("111111111111111111"));
    QCOMPARE(config.getEnv(), QStringLiteral("prod"));

    config.applyEnvironment();
    QCOMPARE(qApp->property("environment").toInt(), 1);
    QCOMPARE(qApp->property("appKey").toString(), QStringLiteral("111111111111111111"));
    QCOMPARE(qApp->property("appSecret").toString(), QStringLiteral("prodsecret0123456789abcdef012345"));
}

void TestConfigureManager::badFileKeepsPreviousConfiguration()
{
    TempAppEnvironment env;
    ConfigureManager &config = ConfigureManager::Instance();
    QVERIFY(config.loadFromJson(configText("https://keep.example.test/", 0)));
    QString error;
    // Covers two ways to fail, text that doesn't parse and a file that doesn't exist. Neither may
    // replace the domain loaded before them.
    QVERIFY(!config.loadFromJson("{not json", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!config.load(env.appDir() + "/config/none.json", &error));
    QCOMPARE(config.getDoMainUrl(), QStringLiteral("https://keep.example.test/"));
}

void TestConfigureManager::urlTableIsDomainPlusPath_data()
{
    // None of these paths appears in configText, so they have to come from the manager; the
    // configuration contributes just the domain.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("path");
    QTest::newRow("enterLiveUrl") << "enterLiveUrl" << "edulearn/live/room/student/join";
    QTest::newRow("leaveLiveUrl") << "leaveLiveUrl" << "live/room/student/leave";
    QTest::newRow("answerUrl") << "answerUrl" << "edulearn/interactive/answer/problem";
    QTest::newRow("liveActionReport") << "liveActionReport" << "edulearn/learning/center/watch/report/liveActionReport";
    QTest::newRow("obtainRoomIdUrl") << "obtainRoomIdUrl" << "live/room/infoByLessonId";
    QTest::newRow("begainMultiMicrophoneUrl") << "begainMultiMicrophoneUrl" << "edulearn/live/room/app/responder/call";
    QTest::newRow("endSingleMicrophoneUrl") << "endSingleMicrophoneUrl" << "edulearn/live/room/app/user/interaction/responder/finish";
    QTest::newRow("playbackMarksUrl") << "playbackMarksUrl" << "edulearn/learning/center/course/mark/topic/lesson/baseInfo";
    QTest::newRow("versionUrlPlus") << "versionUrlPlus" << "version/upgrade/executeVersionUpgrade";
}

void TestConfigureManager::urlTableIsDomainPlusPath()
{
    QFETCH(QString, property);
    QFETCH(QString, path);
    TempAppEnvironment env;
    QVERIFY(ConfigureManager::Instance().loadFromJson(configText("https://svc.example.test/", 1)));
    ConfigureManager::Instance().applyUrlTable();
    QCOMPARE(qApp->property(property.toUtf8()).toString(), "https://svc.example.test/" + path);

    // Without the trailing slash domain and path run together: nothing is inserted.
    QVERIFY(ConfigureManager::Instance().loadFromJson(configText("https://svc.example.test", 1)));
    // Overwrites the value published in the first half, so the comparison below sees the new
    // domain.
    ConfigureManager::Instance().applyUrlTable();
    QCOMPARE(qApp->property(property.toUtf8()).toString(), "https://svc.example.test" + path);
}

void TestConfigureManager::configuredPathUrls_data()
{
    // Property and configuration key have different names here: "userInfoUrl2" is filled from
    // "userInfo2". In contrast to the fixed table, these paths are read from "serverApi".
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("apiKey");
    QTest::newRow("red-envelope draw") << "redEnvelopeUrl" << "redEnvelope";
    QTest::newRow("user information, post form") << "userInfoUrl2" << "userInfo2";
    QTest::newRow("playback mark list") << "playbackMarkListUrl" << "playbackMarkList";
    QTest::newRow("playback barrage") << "playbackBarrageUrl" << "playbackBarrage";
}

void TestConfigureManager::configuredPathUrls()
{
    QFETCH(QString, property);
    QFETCH(QString, apiKey);
    TempAppEnvironment env;
    QJsonObject root = QJsonDocument::fromJson(configText("https://svc.example.test/", 1)).object();
    QJsonObject api = root.value("serverApi").toObject();
    api.insert(apiKey, "edulearn/configured/path");
    // QJsonObject hands out values as copies, so the changed section has to be put back into the
    // root.
    root.insert("serverApi", api);
    QVERIFY(ConfigureManager::Instance().loadFromJson(QJsonDocument(root).toJson()));
    ConfigureManager::Instance().applyUrlTable();
    QCOMPARE(qApp->property(property.toUtf8()).toString(), QStringLiteral("https://svc.example.test/edulearn/configured/path"));

    // Not configured: empty, never the bare domain.
    QVERIFY(ConfigureManager::Instance().loadFromJson(configText("https://svc.example.test/", 1)));
    ConfigureManager::Instance().applyUrlTable();
    // An unset property would also read as an empty text. The type check proves that the table
    // stored a string, replacing the address from the first half.
    QCOMPARE(qApp->property(property.toUtf8()).userType(), int(QMetaType::QString));
    QVERIFY(qApp->property(property.toUtf8()).toString().isEmpty());
}

void TestConfigureManager::missingDomainGivesBarePaths()
{
    TempAppEnvironment env;
    QVERIFY(ConfigureManager::Instance().loadFromJson(configText(QString(), 1)));
    ConfigureManager::Instance().applyUrlTable();
    QCOMPARE(qApp->property("enterLiveUrl").toString(), QStringLiteral("edulearn/live/room/student/join"));
    QCOMPARE(qApp->property("handUpUrl").toString(), QStringLiteral("edulearn/live/room/app/responder/join"));
    // The bare path must be stored as a string as well, the same type as with a domain.
    QCOMPARE(qApp->property("enterLiveUrl").userType(), int(QMetaType::QString));
}

void TestConfigureManager::uploadUrlFollowsEnvironment_data()
{
    QTest::addColumn<QJsonValue>("environment");
    QTest::addColumn<QString>("expected");
    const QString prod = "http://up.example.test:10666/fs/v1/upload";
    const QString internal = "http://up-internal.example.test:10666/fs/v1/upload";
    // Only the number 1 means production. 0, 2, a missing value and the text "1" all lead to the
    // internal address.
    QTest::newRow("1") << QJsonValue(1) << prod;
    QTest::newRow("0") << QJsonValue(0) << internal;
    QTest::newRow("2") << QJsonValue(2) << internal;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << internal;
    QTest::newRow("text") << QJsonValue("1") << internal;
}

void TestConfigureManager::uploadUrlFollowsEnvironment()
{
    QFETCH(QJsonValue, environment);
    QFETCH(QString, expected);
    TempAppEnvironment env;
    QVERIFY(ConfigureManager::Instance().loadFromJson(configText("https://svc.example.test/", environment)));
    ConfigureManager::Instance().applyUrlTable();
    QCOMPARE(qApp->property("ossUploadUrl").toString(), expected);
    ConfigureManager::Instance().applyEnvironment();
    // "up.example" does not occur in "up-internal.example", so the expected address itself tells
    // which credentials belong to the row.
    const bool production = expected.contains("up.example");
    // The credentials must follow the same rule as the upload address; a mix of both environments
    // would fail here.
    QCOMPARE(qApp->property("appKey").toString(),
             production ? QStringLiteral("111111111111111111") : QStringLiteral("222222222222222222"));
}

void TestConfigureManager::agoraAppIdFollowsEnvironmentAndIsSecret()
{
    TempAppEnvironment env;
    ConfigureManager &config = ConfigureManager::Instance();
    QVERIFY(config.loadFromJson(configText("https://svc.example.test/", 1)));
    QCOMPARE(config.getAgoraAppId(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    QVERIFY(config.loadFromJson(configText("https://svc.example.test/", 0)));
    QCOMPARE(config.getAgoraAppId(), QStringLiteral("fedcba9876543210fedcba9876543210"));
    // Both environments' ids are masked wherever a log line carries them.
    const QString line = QStringLiteral("ids 0123456789abcdef0123456789abcdef fedcba9876543210fedcba9876543210");
    // Environment 0 is the one loaded last, yet the production id is masked too: masking must not
    // depend on which environment is selected.
    QCOMPARE(SecretMatcher::redact(line), QStringLiteral("ids *** ***"));
    // With an empty "Config" section the id must become empty and not remain from the previous
    // load.
    QVERIFY(config.loadFromJson("{\"Config\": {}}"));
    QCOMPARE(config.getAgoraAppId(), QString());
}

void TestConfigureManager::identityValues()
{
    TempAppEnvironment env;
    QDir().mkpath(env.appDir() + "/config");
    // The temporary QSettings object writes the file when it is destroyed at the end of this
    // statement, so the version is on disk before applyUrlTable needs it.
    QSettings(env.appDir() + "/config/config.ini", QSettings::IniFormat).setValue("AppInfo/version", "3.2.1");
    QVERIFY(ConfigureManager::Instance().loadFromJson(configText("https://svc.example.test/", 1)));
    ConfigureManager::Instance().applyUrlTable();
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("3.2.1"));
    // The id is compared with a second call of createDid, which therefore has to give the same
    // result each time within one environment.
    QCOMPARE(qApp->property("deviceId").toString(), DiDUtil::createDid());
    QCOMPARE(qApp->property("os").toString(), QStringLiteral("pc"));
    QCOMPARE(qApp->property("device").toString(), QStringLiteral("3"));
    QCOMPARE(qApp->property("answerScene").toString(), QStringLiteral("0"));
    QCOMPARE(qApp->property("tencentUserId").toString(), QStringLiteral("student"));
    QCOMPARE(qApp->property("tencentUserSig").toString(), QStringLiteral("sig-value-abcdefgh*-_xyz"));
}

void TestConfigureManager::loginPageAndSize()
{
    TempAppEnvironment env;
    ConfigureManager &config = ConfigureManager::Instance();
    QVERIFY(config.loadFromJson(configText("https://svc.example.test/", 1)));
    // A relative "url" is taken from the application folder and returned as a local file address.
    QCOMPARE(config.getLoginUrl(), QUrl::fromLocalFile(env.appDir() + "/WebResources/login.html").toString());
    QCOMPARE(config.getLoginWidth(), 900);
    QCOMPARE(config.getLoginHeight(), 600);
    QCOMPARE(config.getStage(), QStringLiteral("senior"));
    // A stage set at run time takes precedence over the one in the configuration.
    config.setStage("junior");
    QCOMPARE(config.getStage(), QStringLiteral("junior"));
    // Takes "junior" back out of the shared instance, so it doesn't reach whatever runs next.
    config.setStage(QString());

    QVERIFY(config.loadFromJson("{\"Login\": {\"url\": \"https://login.example.test/page\"}}"));
    // A complete web address is returned unchanged. This configuration has no width, so the
    // default applies instead of the 900 loaded before.
    QCOMPARE(config.getLoginUrl(), QStringLiteral("https://login.example.test/page"));
    QCOMPARE(config.getLoginWidth(), ConfigureManager::kDefaultLoginWidth);

    UserDataUtil::getInstance()->setUserId(qint64(77));
    // The id comes from UserDataUtil and not from the configuration.
    QCOMPARE(config.getTmId(), qint64(77));
    config.setPlayerplayRate(1.5f);
    QCOMPARE(config.getPlayerplayRate(), 1.5f);
    config.setPlayerSpeakerVolume(120);
    // The volume is limited to 100, so 120 comes back as 100.
    QCOMPARE(config.getPlayerSpeakerVolume(), 100);
    // UserDataUtil is shared as well; the user id set above must not outlive this test.
    UserDataUtil::getInstance()->setUserId(QString());
}

// The file the client ships parses and names every endpoint its readers look up.
void TestConfigureManager::shippedConfigurationIsComplete()
{
    QFile f(QStringLiteral(TAMSO_SHIPPED_CONFIG));
    QVERIFY2(f.open(QIODevice::ReadOnly), TAMSO_SHIPPED_CONFIG);
    // A text that doesn't parse gives an empty object. Checking the error first reports the parse
    // failure instead of a missing value further down.
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(f.readAll(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject config = root.value("Config").toObject();
    QVERIFY(config.value("serverDomain").toString().startsWith("https://"));
    // Domain and path are joined with nothing in between, so the slash must be part of the domain.
    QVERIFY(config.value("serverDomain").toString().endsWith("/"));
    // Must be a number: the text "1" would select the non-production values, as
    // uploadUrlFollowsEnvironment shows.
    QVERIFY(config.value("environment").isDouble());
    for (const char *env : {"production", "other"}) {
        // A missing section reads as an empty object and a missing key as an empty text, so gaps
        // fail the size checks below without any special handling.
        const QJsonObject pair = config.value("credentials").toObject().value(env).toObject();
        QCOMPARE(pair.value("appKey").toString().size(), 18);
        QCOMPARE(pair.value("appSecret").toString().size(), 32);
        // Screenshots go over TLS only.
        const QString upload = config.value("uploadUrl").toObject().value(env).toString();
        QVERIFY2(upload.startsWith("https://") && upload.endsWith(":10666/fs/v1/upload"), qPrintable(upload));
    }
    // Only the length is checked, which catches a cut-off or padded value without repeating it
    // here.
    QCOMPARE(config.value("tencentUserSig").toString().size(), 196);
    for (const char *env : {"production", "other"})
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(config.value("agoraAppId").toObject().value(env).toString()).hasMatch());
    // Keys with slashes, such as "multi/responder/join", are plain names within "serverApi", not
    // nested sections. A failure message names the key that has no path.
    for (const char *key : {"getTokenUrl", "pacelog", "liveProgress", "roomStatusByLessonId", "signIn",
                            "finishLessonCreditAddTip", "multi/responder/join", "multi/responder/call",
                            "multi/responder/end/call", "signal/responder/call", "signal/responder/finish",
                            "report/data", "continue_login/credit_point", "redEnvelope", "userInfo2",
                            "playbackMarkList", "playbackBarrage"})
        QVERIFY2(!root.value("serverApi").toObject().value(key).toString().isEmpty(), key);
    // These keys belong to the "Url" section, which themeUrl reads.
    for (const char *key : {"playerSkin", "userChatPrivilegeInfo", "setUserSkin"})
        QVERIFY2(!root.value("Url").toObject().value(key).toString().isEmpty(), key);
}

// The properties checked above live on the application object that this macro creates before the
// tests run.
QTEST_MAIN(TestConfigureManager)
#include "tst_configuremanager.moc"

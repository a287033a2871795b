/*
 * Checks the folder layout reported by the PATH singleton and the per-user settings kept by the
 * UserDataUtil singleton. Each test starts with its own TempAppEnvironment, whose appDir() is the
 * root that the reported paths are compared with. Both singletons outlive a single test, so tests
 * that set a user id clear it again at the end. A folder change through TAMSO_APP_DIR is followed
 * by InitPath() before the first-install state is asked for.
 */
#include "tempappenvironment.h"
#include "path.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

class TestPath : public QObject
{
    Q_OBJECT
private slots:
    void appDirFollowsEnvironment();
    void initPathCreatesFolders();
    void dataFolderCarriesProductName();
    void databaseLivesInDataFolder();
    void firstInstallOnlyOncePerVersion();
    void userSettingsAreSeparatePerUser();
    void oddUserIdNeverLeavesUsersFolder();
    void typedGettersClampAndDefault();
};

void TestPath::appDirFollowsEnvironment()
{
    TempAppEnvironment env;
    QCOMPARE(PATH::Instance().appDir(), env.appDir());
    QCOMPARE(PATH::Instance().logDir(), env.appDir() + "/log");
    QCOMPARE(PATH::Instance().configFile(), env.appDir() + "/config/configure.json");
    // Compares addresses: both accessors must hand out the same object.
    QCOMPARE(PATH::getInstance(), &PATH::Instance());
}

void TestPath::initPathCreatesFolders()
{
    TempAppEnvironment env;
    QVERIFY(PATH::Instance().InitPath());
    for (const QString &dir : {PATH::Instance().logDir(), PATH::Instance().tempDir(),
                               PATH::Instance().chatThemePath(), PATH::Instance().localDataPath(),
                               PATH::Instance().dataDir()}) {
        QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
        // The prefix check catches a folder that exists but lies outside the temporary root.
        QVERIFY2(dir.startsWith(env.appDir()), qPrintable(dir));
    }
    // A second call is a no-op and still succeeds.
    QVERIFY(PATH::Instance().InitPath());
}

void TestPath::dataFolderCarriesProductName()
{
    TempAppEnvironment env;
    const QString oldName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("renamedClient"));
    const QString dataDir = PATH::Instance().dataDir();
    // The name is restored before the checks, because a failing QVERIFY returns at once and would
    // leave the changed name to the tests that follow.
    QCoreApplication::setApplicationName(oldName);
    QVERIFY2(dataDir.endsWith("/Tamsodesk"), qPrintable(dataDir));
    QVERIFY(!dataDir.contains("renamedClient"));
}

void TestPath::databaseLivesInDataFolder()
{
    TempAppEnvironment env;
    QCOMPARE(QFileInfo(PATH::Instance().db()).fileName(), QStringLiteral("clientVN.db"));
    QCOMPARE(QFileInfo(PATH::Instance().db()).absolutePath(), PATH::Instance().dataDir());
}

void TestPath::firstInstallOnlyOncePerVersion()
{
    TempAppEnvironment env;
    QDir().mkpath(PATH::Instance().configDir());
    {
        // The inner scope matters: QSettings writes its changes to disk when destroyed, so the
        // version is in the file before InitPath() runs and before the file is copied.
        QSettings ini(PATH::Instance().configIni(), QSettings::IniFormat);
        ini.setValue("AppInfo/version", "1.0.0");
    }
    QVERIFY(PATH::Instance().InitPath());
    QVERIFY(PATH::Instance().isFirstInstall());
    QVERIFY(PATH::Instance().isFirstInstall());  // decided once per run

    // Another installation folder is a fresh install of its own.
    const QString other = env.appDir() + "/other";
    QDir().mkpath(other + "/config");
    // The copy carries version 1.0.0 too, so the two installations differ in their folder alone.
    // It must come before the variable changes, while configIni() still names the first folder.
    QFile::copy(PATH::Instance().configIni(), other + "/config/config.ini");
    qputenv("TAMSO_APP_DIR", other.toUtf8());
    QVERIFY(PATH::Instance().InitPath());
    QVERIFY(PATH::Instance().isFirstInstall());

    // Back in the first folder with the same version: not first any more.
    qputenv("TAMSO_APP_DIR", env.appDir().toUtf8());
    QVERIFY(PATH::Instance().InitPath());
    QVERIFY(!PATH::Instance().isFirstInstall());

    {
        QSettings ini(PATH::Instance().configIni(), QSettings::IniFormat);
        ini.setValue("AppInfo/version", "1.0.1");
    }
    // Calling InitPath() again in the same folder does nothing, so the test goes to the other
    // folder and back to have the new version 1.0.1 noticed.
    qputenv("TAMSO_APP_DIR", other.toUtf8());
    QVERIFY(PATH::Instance().InitPath());
    qputenv("TAMSO_APP_DIR", env.appDir().toUtf8());
    QVERIFY(PATH::Instance().InitPath());
    QVERIFY(PATH::Instance().isFirstInstall());
}

void TestPath::userSettingsAreSeparatePerUser()
{
    TempAppEnvironment env;
    UserDataUtil *data = UserDataUtil::getInstance();
    data->setUserId(qint64(1001));
    data->setValue("documentCacheDirectory", "/tmp/a");
    QCOMPARE(data->getValue("documentCacheDirectory").toString(), QStringLiteral("/tmp/a"));
    // The path PATH reports has to follow the user id that was set through UserDataUtil.
    QCOMPARE(PATH::Instance().userConfig(), data->settingsFile());
    QVERIFY(QFileInfo::exists(data->settingsFile()));

    data->setUserId(QStringLiteral("1002"));
    QVERIFY(!data->getValue("documentCacheDirectory").isValid());
    QCOMPARE(data->getValue("documentCacheDirectory", "dflt").toString(), QStringLiteral("dflt"));

    // The id was first given as the number 1001 and is now text; both forms must lead to the same
    // file.
    data->setUserId(QStringLiteral("1001"));
    QCOMPARE(data->getValue("documentCacheDirectory").toString(), QStringLiteral("/tmp/a"));

    // Another reader of the same file (the skin cache uses PATH::userConfig) sees the value.
    QSettings other(PATH::Instance().userConfig(), QSettings::IniFormat);
    QCOMPARE(other.value("documentCacheDirectory").toString(), QStringLiteral("/tmp/a"));
    data->setUserId(QString());
}

void TestPath::oddUserIdNeverLeavesUsersFolder()
{
    TempAppEnvironment env;
    UserDataUtil *data = UserDataUtil::getInstance();
    data->setUserId(QStringLiteral("../../etc"));
    const QString file = data->settingsFile();
    // The first absolutePath() gives the user's folder, the second its parent, so the file must
    // sit exactly one folder below usersDir().
    QCOMPARE(QFileInfo(QFileInfo(file).absolutePath()).absolutePath(), PATH::Instance().usersDir());
    QVERIFY(!file.contains(".."));
    // Writing a value shows that the altered id still makes a usable file name.
    data->setValue("k", 1);
    QVERIFY(QFileInfo::exists(file));
    data->setUserId(QString());
}

void TestPath::typedGettersClampAndDefault()
{
    TempAppEnvironment env;
    UserDataUtil *data = UserDataUtil::getInstance();
    data->setUserId(QStringLiteral("42"));
    // Nothing is stored yet for user 42, so these two reads show the defaults.
    QCOMPARE(data->getVlcVolumMute(), 0);
    QCOMPARE(data->getVlcVolum(), UserDataUtil::kDefaultVolume);
    data->setVlcVolum(130);
    // Values are limited to 0..100: 130 reads back as 100, and -4 below reads back as 0.
    QCOMPARE(data->getVlcVolum(), 100);
    data->setSystemMicrophoneVolumValue(-4);
    QCOMPARE(data->getSystemMicrophoneVolumValue(), 0);
    data->setCameraId(QStringLiteral("cam-1"));
    QCOMPARE(data->getCameraId(), QStringLiteral("cam-1"));
    // The typed setter and the generic getter must share one key, or older readers of "cameraId"
    // would miss the value.
    QCOMPARE(data->getValue("cameraId").toString(), QStringLiteral("cam-1"));
    data->setUserId(QString());
}

QTEST_GUILESS_MAIN(TestPath)
#include "tst_path.moc"

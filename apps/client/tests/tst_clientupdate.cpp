// The client's side end to end, in the installed tree of the build's own
// layout: the version check, offered a newer version by the local service,
// starts the real updater from "temp"; it downloads the signed package over
// https, installs the new version beside the old one, moves config.ini to it
// and restarts the product through the launcher with "finishUpdate".

#include "httputil.h"
#include "installedtree.h"
#include "packagesigner.h"
#include "path.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "updatetestpackages.h"
#include "versionsmanager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace UpdateTestPackages;

namespace {

const QString kInstalled = QStringLiteral("8.0.0");
const QString kOffered = QStringLiteral("8.1.0");
const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
const QString kPackagePath = QStringLiteral("/pkg/Tamso_8.1.0.zip");
const int kUpdateTimeoutMs = 90000;

} // namespace

class TestClientUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        m_root = m_env->filePath(QStringLiteral("product"));
        QString output;
        QVERIFY2(InstalledTree::layOut(m_root, kInstalled, &output), qPrintable(output));
        QVERIFY(m_service.listen());
        QVERIFY(m_cdn.listenTls());
        QVERIFY(InstalledTree::configure(versionDir(kInstalled), m_service.baseUrl(), m_service.url().toString()));
        QVERIFY(addUpdateSettings());

        // The test plays the installed client of that version.
        qputenv("TAMSO_APP_DIR", QFile::encodeName(versionDir(kInstalled)));
        QCoreApplication::setApplicationVersion(kInstalled);
        qApp->setProperty("versionUrlPlus", m_service.url(kVersionPath).toString());
        // What the updater and the restarted product inherit.
        m_private = m_env->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_private));
        m_previousTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_private));
        m_probeOutput = m_env->filePath(QStringLiteral("probe.txt"));
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_probeOutput));
        qputenv("TAMSO_TEST_UPDATE_PRESS", "pushButtonUpdateVersion,pushButtonExperience");
    }
    void cleanup()
    {
        // Nothing of the run may outlive the test.
        QTRY_VERIFY_WITH_TIMEOUT(InstalledTree::processesOf(updater()).isEmpty(), 30000);
        InstalledTree::killAll(m_root + QStringLiteral("/Launcher"));
        qunsetenv("TAMSO_TEST_UPDATE_PRESS");
        qunsetenv("PROBE_OUTPUT");
        if (m_previousTmpDir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmpDir);
        m_cdn.close();
        m_cdn.clearRequests();
        m_service.close();
        m_service.clearRequests();
        m_env.reset();
    }

    // Both roads onto the updater: the start-up check, and the settings
    // dialog's "立即升级" on the record of the reply its request brought.
    void offeredVersionIsInstalledAndStarted_data()
    {
        QTest::addColumn<bool>("fromSettings");
        QTest::newRow("start-up check") << false;
        QTest::newRow("settings dialog") << true;
    }
    void offeredVersionIsInstalledAndStarted()
    {
        QFETCH(bool, fromSettings);
        const QByteArray package = PackageBuilder::build(PackageBuilder::Zip, newVersion(kOffered, QStringLiteral(PROBE_PATH)));
        QVERIFY(!package.isEmpty());
        m_cdn.setFileReply(kPackagePath, package);
        m_cdn.setFileReply(kPackagePath + QStringLiteral(".sig"), m_signer.signPackage(package, kOffered));
        serveOffer(m_cdn.url(kPackagePath).toString());

        VersionsManager *versions = VersionsManager::getInstance();
        if (fromSettings) {
            HttpUtil *http = HttpUtil::getInstance();
            // The reply's buffer belongs to the request layer: read, never freed.
            const QMetaObject::Connection keeping = connect(http, &HttpUtil::finishVersion, this,
                                                            [versions](const QByteArray *reply) { versions->keepReply(*reply); });
            QSignalSpy replied(http, &HttpUtil::finishVersion);
            http->getVersion(qApp->property("versionUrlPlus").toString(), true);
            QVERIFY(replied.wait(10000));
            disconnect(keeping);
            QVERIFY(versions->getVersionInfo() && versions->getVersionInfo()->getIsUpgrade());
            QCOMPARE(versions->startOfferedUpdate(), VersionsManager::UpdateStart::Started);
        } else {
            QCOMPARE(versions->checkVersionPlus(), VersionsManager::CheckResult::UpdaterStarted);
        }

        // The product of the new version, started through the launcher.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_probeOutput), kUpdateTimeoutMs);
        QCOMPARE(UpdateTestFiles::probeLines(m_probeOutput),
                 QStringList({QDir(versionDir(kOffered)).canonicalPath(), QStringLiteral("finishUpdate")}));
        QVERIFY(fileBytes(m_root + QStringLiteral("/config.ini")).contains("version=" + kOffered.toUtf8() + '\n'));
        QCOMPARE(fileBytes(versionDir(kOffered) + QStringLiteral("/libcore.so")), noise(300000, 7));
        // The old version stays until the new one has run.
        QVERIFY(QFileInfo(versionDir(kInstalled) + QStringLiteral("/Tamsodesk")).isExecutable());
        QCOMPARE(m_cdn.requestCount(kPackagePath), 1);
        QCOMPARE(m_cdn.requestCount(kPackagePath + QStringLiteral(".sig")), 1);
        QVERIFY(!QFile::exists(versionDir(kInstalled) + QStringLiteral("/temp/Tamso_8.1.0.zip")));
    }

private:
    QString versionDir(const QString &version) const { return m_root + QLatin1Char('/') + version; }
    QString updater() const { return versionDir(kInstalled) + QStringLiteral("/temp/update"); }

    // What only a test tree names: the package host's CA, and the key of the
    // test's own signer in place of the release key.
    bool addUpdateSettings()
    {
        const QString path = versionDir(kInstalled) + QStringLiteral("/config/configure.json");
        QJsonObject document = QJsonDocument::fromJson(fileBytes(path)).object();
        QJsonObject config = document.value(QStringLiteral("Config")).toObject();
        config.insert(QStringLiteral("updatePublicKey"), m_signer.publicKey());
        config.insert(QStringLiteral("updateCaFile"), m_cdn.caCertificateFile());
        document.insert(QStringLiteral("Config"), config);
        return UpdateTestFiles::writeFile(path, QJsonDocument(document).toJson());
    }

    void serveOffer(const QString &downloadUrl)
    {
        const QJsonObject data{
            {QStringLiteral("isUpgrade"), true},
            {QStringLiteral("maxVersion"), kOffered},
            {QStringLiteral("minVersion"), kInstalled},
            {QStringLiteral("showExpiration"), false},
            {QStringLiteral("targetVersion"), kOffered},
            {QStringLiteral("upgradeMode"), QStringLiteral("forced")},
            {QStringLiteral("downloadUrl"), downloadUrl},
            {QStringLiteral("upgradeInstruction"), QStringLiteral("课堂更流畅")},
        };
        m_service.setJsonReply(kVersionPath, QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                                                       {QStringLiteral("data"), data}}).toJson());
    }

    PackageSigner m_signer;
    std::unique_ptr<TempAppEnvironment> m_env;
    TestHttpServer m_service;
    TestHttpServer m_cdn;
    QString m_root;
    QString m_private;
    QByteArray m_previousTmpDir;
    QString m_probeOutput;
};

QTEST_MAIN(TestClientUpdate)
#include "tst_clientupdate.moc"

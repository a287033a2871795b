#include "versionsmanager.h"

#include "path.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
}

class TestVersionsManager : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        QVERIFY(m_server.listen());
        m_server.clearRequests();
        qApp->setProperty("versionUrlPlus", m_server.url(kVersionPath).toString());
        QCoreApplication::setApplicationVersion(QStringLiteral("8.0.0"));
        m_output = m_env->filePath(QStringLiteral("probe.txt"));
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_output));
        // The updater shipped next to the client; a stand-in that reports how it was started.
        QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), VersionsManager::updaterProgram()));
        VersionsManager::getInstance()->setAbandonUpdate(false);
        VersionsManager::getInstance()->setVersionInfo(nullptr);
    }
    void cleanup()
    {
        qunsetenv("PROBE_OUTPUT");
        m_server.close();
        m_env.reset();
    }

    void offerStartsTheUpdaterWithEightArguments_data()
    {
        QTest::addColumn<QString>("upgradeMode");
        QTest::addColumn<bool>("abandoned");
        QTest::addColumn<QString>("mode");
        QTest::newRow("optional") << "normal" << false << "reminder";
        QTest::newRow("forced") << "forced" << false << "update";
        QTest::newRow("forced after a declined update") << "forced" << true << "update";
        QTest::newRow("other mode passes unchanged") << "" << false << "";
    }
    void offerStartsTheUpdaterWithEightArguments()
    {
        QFETCH(QString, upgradeMode);
        QFETCH(bool, abandoned);
        QFETCH(QString, mode);
        serveOffer(true, QStringLiteral("https://cdn.tamso.example/pkg/Tamso_8.1.0.rar"), upgradeMode);
        VersionsManager *manager = VersionsManager::getInstance();
        manager->setAbandonUpdate(abandoned);
        QSignalSpy started(manager, &VersionsManager::updaterStarted);

        QCOMPARE(manager->checkVersionPlus(), VersionsManager::CheckResult::UpdaterStarted);
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_output), 10000);
        const QStringList lines = QString::fromUtf8(m_env->readFile(QStringLiteral("probe.txt"))).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QDir(PATH::Instance().tempDir()).canonicalPath());
        const QStringList expected{QStringLiteral("3"), QStringLiteral("https://cdn.tamso.example/pkg/Tamso_8.1.0.rar"),
                                   mode, QStringLiteral("8.0.0"), QStringLiteral("8.1.0"),
                                   QStringLiteral("vureZiruroDedozoz"), QStringLiteral("Tamso学生端"),
                                   QStringLiteral("修复了已知问题，提升了稳定性")};
        QCOMPARE(lines.mid(1), expected);
        QCOMPARE(manager->getVersionInfo()->getMaxVersion(), QStringLiteral("8.1.0"));
    }

    void declinedOptionalUpdateIsNotOfferedAgain()
    {
        serveOffer(true, QStringLiteral("https://cdn.tamso.example/pkg/Tamso_8.1.0.rar"), QStringLiteral("normal"));
        VersionsManager::getInstance()->setAbandonUpdate(true);
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::Declined);
        QVERIFY(!QFile::exists(VersionsManager::stagedUpdaterProgram()));
    }

    void noOffer_data()
    {
        QTest::addColumn<bool>("isUpgrade");
        QTest::addColumn<QString>("downloadUrl");
        QTest::newRow("newest already") << false << "https://cdn.tamso.example/pkg/x.rar";
        QTest::newRow("no package") << true << "";
        QTest::newRow("not a web address") << true << "file:///etc/passwd";
    }
    void noOffer()
    {
        QFETCH(bool, isUpgrade);
        QFETCH(QString, downloadUrl);
        serveOffer(isUpgrade, downloadUrl, QStringLiteral("forced"));
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::NoOffer);
        QCOMPARE(m_server.requestCount(kVersionPath), 1);
        QVERIFY(!QFile::exists(VersionsManager::stagedUpdaterProgram()));
        QVERIFY(VersionsManager::getInstance()->getVersionInfo());
    }

    void failedRequestLetsTheStartGoOn()
    {
        ScriptedReply failure;
        failure.status = 500;
        m_server.setReply(kVersionPath, failure);
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::NoOffer);
        qApp->setProperty("versionUrlPlus", QVariant());
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::NoOffer);
    }

    void missingUpdaterIsReported()
    {
        QVERIFY(QFile::remove(VersionsManager::updaterProgram()));
        serveOffer(true, QStringLiteral("https://cdn.tamso.example/pkg/Tamso_8.1.0.rar"), QStringLiteral("forced"));
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::UpdaterFailed);
    }

private:
    void serveOffer(bool isUpgrade, const QString &downloadUrl, const QString &upgradeMode)
    {
        const QJsonObject data{
            {QStringLiteral("isUpgrade"), isUpgrade},
            {QStringLiteral("maxVersion"), QStringLiteral("8.1.0")},
            {QStringLiteral("minVersion"), QStringLiteral("7.0.0")},
            {QStringLiteral("showExpiration"), false},
            {QStringLiteral("targetVersion"), QStringLiteral("8.1.0")},
            {QStringLiteral("upgradeMode"), upgradeMode},
            {QStringLiteral("downloadUrl"), downloadUrl},
            {QStringLiteral("upgradeInstruction"), QStringLiteral(" 修复了已知问题， 提升了稳定性 ")},
        };
        m_server.setJsonReply(kVersionPath, QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                                                      {QStringLiteral("data"), data}}).toJson());
    }

    QScopedPointer<TempAppEnvironment> m_env;
    TestHttpServer m_server;
    QString m_output;
};

QTEST_MAIN(TestVersionsManager)
#include "tst_versionsmanager.moc"

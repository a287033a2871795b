/*
 * Plays update offers from a local HTTP server to the version check and watches whether the
 * updater is started, and with what arguments. There are two roads: checkVersionPlus() asks the
 * server and acts on the reply at once, while keepReply() only records a reply and
 * startOfferedUpdate() acts on that record later. A small program is copied to the updater's place
 * and writes down its folder and arguments, which probeArguments() reads back. The manager, the
 * controller and the configuration are singletons, so init() puts the manager's state back before
 * each test.
 */
#include "versionsmanager.h"

#include "configuremanager.h"
#include "path.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "updatecontroller.h"
#include "updateutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
// On another host of the domain in kConfiguration, so that it is accepted as a place for packages.
const QString kPackage = QStringLiteral("https://cdn.tamso.example/pkg/Tamso_8.1.0.rar");
// Has blanks at both ends and after the comma. The record keeps them, while the updater gets
// kNotesAsPassed, without them.
const QString kNotes = QStringLiteral(" 修复了已知问题， 提升了稳定性 ");
const QString kNotesAsPassed = QStringLiteral("修复了已知问题，提升了稳定性");
const QByteArray kConfiguration = "{\"Config\": {\"serverDomain\": \"https://api.tamso.example/\"}}";
} // namespace

class TestVersionsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Packages must lie on the service's domain.
        QVERIFY(ConfigureManager::Instance().loadFromJson(kConfiguration));
    }
    void init()
    {
        // Comes first, since the paths used below are taken from this environment. A new one for
        // each test also means that no probe output or staged updater is left from the last.
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        QVERIFY(m_server.listen());
        m_server.clearRequests();
        // checkVersionPlus() takes the address it asks from this property. Without it there is no
        // offer, as failedRequestLetsTheStartGoOn() shows.
        qApp->setProperty("versionUrlPlus", m_server.url(kVersionPath).toString());
        // Handed to the updater as the version it starts from, see expectedArguments().
        QCoreApplication::setApplicationVersion(QStringLiteral("8.0.0"));
        m_output = m_env->filePath(QStringLiteral("probe.txt"));
        // The updater is a process of its own and inherits these variables, which is how it learns
        // where to write.
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_output));
        qputenv("PROBE_RUNS", QFile::encodeName(m_env->filePath(QStringLiteral("runs.txt"))));
        // The updater shipped next to the client; a stand-in that reports how it was started.
        QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), UpdateUtil::updaterProgram()));
        // The singleton would carry a declined update and the last record into the next test. With
        // the record cleared, a record found later must come from that test.
        VersionsManager::getInstance()->setAbandonUpdate(false);
        VersionsManager::getInstance()->setVersionInfo(nullptr);
    }
    void cleanup()
    {
        qunsetenv("PROBE_OUTPUT");
        qunsetenv("PROBE_RUNS");
        m_server.close();
        m_env.reset();
    }

    // A forced offer starts the updater even after the user declined one. An optional one starts
    // it as a reminder.
    void offerStartsTheUpdaterWithEightArguments_data()
    {
        QTest::addColumn<QString>("upgradeMode");
        QTest::addColumn<bool>("abandoned");
        QTest::addColumn<QString>("mode");
        QTest::newRow("optional") << "normal" << false << "reminder";
        QTest::newRow("forced") << "forced" << false << "update";
        QTest::newRow("forced after a declined update") << "forced" << true << "update";
    }
    void offerStartsTheUpdaterWithEightArguments()
    {
        QFETCH(QString, upgradeMode);
        QFETCH(bool, abandoned);
        QFETCH(QString, mode);
        serveOffer(fullOffer(true, kPackage, upgradeMode));
        VersionsManager *manager = VersionsManager::getInstance();
        manager->setAbandonUpdate(abandoned);
        QSignalSpy started(UpdateController::getInstance(), &UpdateController::updaterStarted);

        QCOMPARE(manager->checkVersionPlus(), VersionsManager::CheckResult::UpdaterStarted);
        QCOMPARE(started.count(), 1);
        QCOMPARE(probeArguments(), expectedArguments(mode));
        // A single line in the file means a single run, and one without raised rights.
        QCOMPARE(m_env->readFile(QStringLiteral("runs.txt")), QByteArray("unelevated\n"));
        QCOMPARE(manager->getVersionInfo()->getMaxVersion(), QStringLiteral("8.1.0"));
    }

    void declinedOptionalUpdateIsNotOfferedAgain()
    {
        serveOffer(fullOffer(true, kPackage, QStringLiteral("normal")));
        VersionsManager::getInstance()->setAbandonUpdate(true);
        // The same offer starts the updater while nothing is declined, so it is the flag that
        // stops it. It gets a result of its own, apart from NoOffer, and the updater is not even
        // copied to its staging place.
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::Declined);
        QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
    }

    // Each row spoils one thing in an offer that would otherwise start the updater. The mode is
    // forced wherever it is not itself the point, so a declined update can't be the cause.
    void noOffer_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::newRow("newest already") << fullOffer(false, kPackage, "forced");
        QTest::newRow("no package") << fullOffer(true, "", "forced");
        QTest::newRow("not a web address") << fullOffer(true, "file:///etc/passwd", "forced");
        QTest::newRow("plain http") << fullOffer(true, "http://cdn.tamso.example/pkg/Tamso_8.1.0.rar", "forced");
        // The service's domain stands at the front of the host here, not at its end, so looking
        // for it anywhere in the name would accept this address.
        QTest::newRow("another host") << fullOffer(true, "https://tamso.example.evil/pkg/Tamso_8.1.0.rar", "forced");
        QTest::newRow("no mode") << fullOffer(true, kPackage, "");
        QTest::newRow("unknown mode") << fullOffer(true, kPackage, "check");
        QJsonObject version = fullOffer(true, kPackage, "forced");
        // The version becomes an argument of the updater, so a value with a blank and an option
        // behind it refuses the whole offer.
        version.insert(QStringLiteral("maxVersion"), QStringLiteral("8.1.0 --rm"));
        QTest::newRow("version with words") << version;
        // This road wants all eight keys. keepReply() is less strict and also records a reply that
        // lacks one.
        QJsonObject partial = fullOffer(true, kPackage, "forced");
        partial.remove(QStringLiteral("showExpiration"));
        QTest::newRow("seven keys") << partial;
    }
    void noOffer()
    {
        QFETCH(QJsonObject, offer);
        serveOffer(offer);
        QSignalSpy started(UpdateController::getInstance(), &UpdateController::updaterStarted);
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::NoOffer);
        // Shows that the server was asked, so the offer was refused for what the reply says and
        // not for a request that never went out.
        QCOMPARE(m_server.requestCount(kVersionPath), 1);
        QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
        QCOMPARE(started.count(), 0);
        // A refused offer still leaves a record. init() had cleared it, so it comes from this
        // check.
        QVERIFY(VersionsManager::getInstance()->getVersionInfo());
    }

    void failedRequestLetsTheStartGoOn()
    {
        ScriptedReply failure;
        failure.status = 500;
        m_server.setReply(kVersionPath, failure);
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::NoOffer);
        // An invalid QVariant removes the property, so this second check has no address to ask.
        // Both failures end as NoOffer and not as an error.
        qApp->setProperty("versionUrlPlus", QVariant());
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::NoOffer);
    }

    void missingUpdaterIsReported()
    {
        // The offer is good but there is nothing to copy, which has to be told apart from having
        // no offer.
        QVERIFY(QFile::remove(UpdateUtil::updaterProgram()));
        serveOffer(fullOffer(true, kPackage, QStringLiteral("forced")));
        QCOMPARE(VersionsManager::getInstance()->checkVersionPlus(), VersionsManager::CheckResult::UpdaterFailed);
    }

    // The settings dialog's road: its replies are kept as records, and
    // "立即升级" starts what the last one offers.
    void replyIsKeptAsTheRecord()
    {
        VersionsManager *manager = VersionsManager::getInstance();
        QJsonObject offer = fullOffer(true, kPackage, QStringLiteral("forced"));
        // Leaves seven of the eight keys. The reply is still kept, and the missing one reads as an
        // empty string.
        offer.remove(QStringLiteral("minVersion"));
        const QMap<QString, QVariant> keys = manager->keepReply(envelope(offer));
        QCOMPARE(keys.size(), 7);
        QVERIFY(keys.value(QStringLiteral("isUpgrade")).toBool());
        const VersionInfo *first = manager->getVersionInfo();
        QVERIFY(first);
        QCOMPARE(first->getDownloadUrl(), kPackage);
        QCOMPARE(first->getMinVersion(), QString());
        // The record holds the notes with their blanks. They are taken out only when the arguments
        // are made.
        QCOMPARE(first->getUpgradeInstruction(), kNotes);

        // A reply that does not parse leaves an empty record in place of the last.
        QVERIFY(manager->keepReply("<html>502</html>").isEmpty());
        QVERIFY(manager->getVersionInfo());
        QVERIFY(!manager->getVersionInfo()->getIsUpgrade());
        QCOMPARE(manager->getVersionInfo()->getDownloadUrl(), QString());
    }

    // The modes differ from the check's: here a normal offer starts as update, and as reminder
    // only if it was declined before, where the check would not start at all.
    void startOfferedUpdate_data()
    {
        QTest::addColumn<QString>("upgradeMode");
        QTest::addColumn<bool>("declined");
        QTest::addColumn<QString>("mode"); // empty: nothing starts
        QTest::newRow("forced") << "forced" << false << "update";
        QTest::newRow("forced, declined before") << "forced" << true << "update";
        QTest::newRow("normal") << "normal" << false << "update";
        QTest::newRow("normal, declined before") << "normal" << true << "reminder";
        QTest::newRow("other mode") << "check" << false << "";
        QTest::newRow("no mode") << "" << true << "";
    }
    void startOfferedUpdate()
    {
        QFETCH(QString, upgradeMode);
        QFETCH(bool, declined);
        QFETCH(QString, mode);
        VersionsManager *manager = VersionsManager::getInstance();
        manager->setAbandonUpdate(declined);
        manager->keepReply(envelope(fullOffer(true, kPackage, upgradeMode)));
        QSignalSpy started(UpdateController::getInstance(), &UpdateController::updaterStarted);

        const VersionsManager::UpdateStart result = manager->startOfferedUpdate();
        if (mode.isEmpty()) {
            QCOMPARE(result, VersionsManager::UpdateStart::Refused);
            QCOMPARE(started.count(), 0);
            // Refusal comes before the updater is copied, so nothing may lie in the staging place.
            QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
            return;
        }
        QCOMPARE(result, VersionsManager::UpdateStart::Started);
        QCOMPARE(started.count(), 1);
        QCOMPARE(probeArguments(), expectedArguments(mode));
        QCOMPARE(m_env->readFile(QStringLiteral("runs.txt")), QByteArray("unelevated\n"));
    }

    void startWithoutAnOfferStartsNothing()
    {
        VersionsManager *manager = VersionsManager::getInstance();
        QSignalSpy started(UpdateController::getInstance(), &UpdateController::updaterStarted);
        QCOMPARE(manager->startOfferedUpdate(), VersionsManager::UpdateStart::Refused); // no reply yet
        manager->keepReply(envelope(fullOffer(true, kPackage, QStringLiteral("forced"))));
        // The later reply replaces the good offer before it, so the start must go by the last one
        // alone.
        manager->keepReply(envelope(fullOffer(false, kPackage, QStringLiteral("forced"))));
        QCOMPARE(manager->startOfferedUpdate(), VersionsManager::UpdateStart::Refused); // the last one offers none
        QCOMPARE(started.count(), 0);
        QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
    }

    // Where a package may lie for each configured service: its host and the
    // hosts of the domain it lies in, never a registry's whole name.
    void packageHosts_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("package");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the service's host") << "https://api.tamso.example/" << "https://api.tamso.example/p.zip" << true;
        QTest::newRow("a host of its domain") << "https://api.tamso.example/" << "https://cdn.tamso.example/p.zip" << true;
        QTest::newRow("the domain itself") << "https://api.tamso.example/" << "https://tamso.example/p.zip" << true;
        // Host names don't depend on case, so the comparison must not either.
        QTest::newRow("in capitals") << "https://api.tamso.example/" << "https://CDN.Tamso.Example/p.zip" << true;
        // Ends with the text tamso.example but not behind a dot. A plain endsWith() on the domain
        // would let it through.
        QTest::newRow("a name ending alike") << "https://api.tamso.example/" << "https://eviltamso.example/p.zip" << false;
        QTest::newRow("the domain inside another") << "https://api.tamso.example/" << "https://tamso.example.evil/p.zip"
                                                   << false;
        // With two labels there is none to drop: the domain is the host itself, and hosts below it
        // count.
        QTest::newRow("two-label service, below it") << "https://tamso.example/" << "https://cdn.tamso.example/p.zip"
                                                     << true;
        QTest::newRow("under a registry: its own host") << "https://tamso.co.uk/" << "https://tamso.co.uk/p.zip" << true;
        QTest::newRow("under a registry: below it") << "https://tamso.co.uk/" << "https://cdn.tamso.co.uk/p.zip" << true;
        // Dropping the first label of tamso.co.uk would leave co.uk and so accept every name
        // registered there. That is why such a service stands for itself and the hosts below it.
        QTest::newRow("under a registry: another name") << "https://tamso.co.uk/" << "https://evil.co.uk/p.zip" << false;
        QTest::newRow("under a registry: the registry") << "https://tamso.com.cn/" << "https://com.cn/p.zip" << false;
        // Here one label can go: api.tamso.co.uk lies in tamso.co.uk, which takes in
        // cdn.tamso.co.uk.
        QTest::newRow("deeper service") << "https://api.tamso.co.uk/" << "https://cdn.tamso.co.uk/p.zip" << true;
        // The port plays no part in the comparison, only the host does.
        QTest::newRow("a numbered service: itself") << "https://10.0.0.7:8443/" << "https://10.0.0.7/p.zip" << true;
        // An address in numbers has no domain above it. Dropping its first part as if it were a
        // label would give 0.0.7 and accept this package.
        QTest::newRow("a numbered service: its neighbour") << "https://10.0.0.7/" << "https://0.0.7/p.zip" << false;
        QTest::newRow("no service configured") << "" << "https://cdn.tamso.example/p.zip" << false;
    }
    void packageHosts()
    {
        QFETCH(QString, service);
        QFETCH(QString, package);
        QFETCH(bool, accepted);
        const QByteArray configuration = QStringLiteral(R"({"Config": {"serverDomain": "%1"}})").arg(service).toUtf8();
        QVERIFY(ConfigureManager::Instance().loadFromJson(configuration));
        // Runs the check on finished arguments, so no updater has to start for these rows.
        const bool taken = UpdateController::checkArguments(
            UpdateController::updaterArguments(package, QStringLiteral("update"), QStringLiteral("8.0.0"),
                                               QStringLiteral("8.1.0"), QString()));
        // Put back before the comparison, since a failing QCOMPARE leaves the function at once and
        // the later tests would then run with this row's service.
        QVERIFY(ConfigureManager::Instance().loadFromJson(kConfiguration));
        QCOMPARE(taken, accepted);
    }

    void failedStartIsReported()
    {
        // A shipped updater that is no program: copied, but it cannot start.
        QVERIFY(QFile::remove(UpdateUtil::updaterProgram()));
        QFile garbage(UpdateUtil::updaterProgram());
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a program");
        garbage.close();
        // Marked as executable, so the start fails because of what the file holds and not for want
        // of permission.
        QVERIFY(QFile::setPermissions(UpdateUtil::updaterProgram(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        VersionsManager *manager = VersionsManager::getInstance();
        manager->keepReply(envelope(fullOffer(true, kPackage, QStringLiteral("forced"))));
        QSignalSpy started(UpdateController::getInstance(), &UpdateController::updaterStarted);
        QCOMPARE(manager->startOfferedUpdate(), VersionsManager::UpdateStart::Failed);
        QCOMPARE(started.count(), 0);

        QVERIFY(QFile::remove(UpdateUtil::updaterProgram()));
        // Failed and not Refused: the recorded offer outlives the first failed start, and this
        // time the copy has nothing to take.
        QCOMPARE(manager->startOfferedUpdate(), VersionsManager::UpdateStart::Failed);
        QCOMPARE(started.count(), 0);
    }

private:
    // A complete offer with all eight keys. The tests change or remove single keys to see what
    // each one does.
    static QJsonObject fullOffer(bool isUpgrade, const QString &downloadUrl, const QString &upgradeMode)
    {
        return QJsonObject{
            {QStringLiteral("isUpgrade"), isUpgrade},
            {QStringLiteral("maxVersion"), QStringLiteral("8.1.0")},
            {QStringLiteral("minVersion"), QStringLiteral("7.0.0")},
            {QStringLiteral("showExpiration"), false},
            {QStringLiteral("targetVersion"), QStringLiteral("8.1.0")},
            {QStringLiteral("upgradeMode"), upgradeMode},
            {QStringLiteral("downloadUrl"), downloadUrl},
            {QStringLiteral("upgradeInstruction"), kNotes},
        };
    }
    // The form in which the service replies: the offer lies under data, beside a code of 0.
    static QByteArray envelope(const QJsonObject &data)
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson();
    }
    void serveOffer(const QJsonObject &data) { m_server.setJsonReply(kVersionPath, envelope(data)); }

    // The eight arguments in the order the updater gets them. Only the mode differs between the
    // tests, and the notes are those without blanks.
    static QStringList expectedArguments(const QString &mode)
    {
        return {QStringLiteral("3"), kPackage, mode, QStringLiteral("8.0.0"), QStringLiteral("8.1.0"),
                QStringLiteral("vureZiruroDedozoz"), QStringLiteral("Tamso学生端"), kNotesAsPassed};
    }
    // The stand-in's record once it has run: its working folder ("temp") first.
    QStringList probeArguments() const
    {
        // The updater runs beside the test, so its file may take a while to appear. QVERIFY can't
        // be used in a function that returns a value, so a failure comes back as a list that
        // matches no expected arguments and shows its reason in the comparison.
        if (!QTest::qWaitFor([this] { return QFile::exists(m_output); }, 10000))
            return {QStringLiteral("the updater did not run")};
        const QStringList lines = QString::fromUtf8(m_env->readFile(QStringLiteral("probe.txt"))).split(QLatin1Char('\n'));
        // The canonical path is compared, because a process may report its folder with symbolic
        // links resolved.
        if (lines.first() != QDir(PATH::Instance().tempDir()).canonicalPath())
            return {QStringLiteral("ran in ") + lines.first()};
        // Leaves out the folder, so that the arguments remain. A line break at the end of the file
        // would add an empty ninth entry and fail the comparison.
        return lines.mid(1);
    }

    // Held by pointer so that init() can set up a new environment for each test and cleanup() can
    // take it down before the next.
    QScopedPointer<TempAppEnvironment> m_env;
    TestHttpServer m_server;
    QString m_output;
};

QTEST_MAIN(TestVersionsManager)
#include "tst_versionsmanager.moc"

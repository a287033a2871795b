// The one start of the updater, from both of its roads: the client's check at
// start and the settings dialog's "立即升级" (the last version reply's record),
// the latter also as the dialog itself runs it: the reply shows the button and
// a click starts the update or leaves the dialog open.
// The tree is the installed layout of the build's own script; its updater is
// a stand-in that records how it was started: its working folder, its
// arguments one per line, and whether it was asked to run elevated.

#include "clientstartup.h"
#include "configuremanager.h"
#include "installedtree.h"
#include "modalbox.h"
#include "path.h"
#include "setttingdialog.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "updatecontroller.h"
#include "updateutil.h"
#include "versionsmanager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The updater is expected to receive these two as the old and the new version, in that order.
const QString kInstalled = QStringLiteral("8.0.0");
const QString kOffered = QStringLiteral("8.1.0");
const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
const QString kNotes = QStringLiteral(" 课堂 更流畅， 修复 已知问题 ");
// kNotes with its spaces removed at the start, at the end and between words; the full-width comma
// stays.
const QString kNotesAsPassed = QStringLiteral("课堂更流畅，修复已知问题");

// Startup goes through ClientStartup::checkForUpdate(), Settings calls keepReply() and
// startOfferedUpdate() directly, and Dialog clicks the button of a real SetttingDialog.
enum class Road { Startup, Settings, Dialog };

} // namespace

// Lets a Road travel through QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(Road)

class TestClientUpdateStart : public QObject
{
    Q_OBJECT

private slots:
    // Lays out the product tree once for all tests, and init() clears only what a run leaves
    // behind. A test that changes the tree therefore has to restore it. The server listens before
    // its address is written to the configuration, and the configuration is loaded after
    // TAMSO_APP_DIR points to the tree.
    void initTestCase()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        m_root = m_env->filePath(QStringLiteral("product"));
        QString output;
        QVERIFY2(InstalledTree::layOut(m_root, kInstalled, &output), qPrintable(output));
        QVERIFY(m_service.listen());
        QVERIFY(InstalledTree::configure(versionDir(), m_service.baseUrl(), m_service.url().toString()));
        // The shipped updater, as the stand-in.
        QVERIFY(QFile::remove(versionDir() + QStringLiteral("/update")));
        // QFile::copy() does not overwrite an existing file, hence the removal just before.
        QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), versionDir() + QStringLiteral("/update")));

        // The test plays the installed client of that version.
        qputenv("TAMSO_APP_DIR", QFile::encodeName(versionDir()));
        // Its configuration names the test's service, whose host packages must lie on.
        QVERIFY(ConfigureManager::Instance().load());
        QCoreApplication::setApplicationVersion(kInstalled);
        qApp->setProperty("versionUrlPlus", m_service.url(kVersionPath).toString());
        m_output = m_env->filePath(QStringLiteral("probe.txt"));
        m_runs = m_env->filePath(QStringLiteral("runs.txt"));
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_output));
        qputenv("PROBE_RUNS", QFile::encodeName(m_runs));
    }
    // Removes the traces of the previous row. An old output file would end the wait for the new
    // run at once, and an updater left in the temp folder would break the checks that nothing was
    // staged. The version record and the declined flag are reset because their manager is a
    // singleton.
    void init()
    {
        QFile::remove(m_output);
        QFile::remove(m_runs);
        QDir(PATH::Instance().tempDir()).removeRecursively();
        ModalBox::clearAnswerer();
        VersionsManager::getInstance()->setAbandonUpdate(false);
        VersionsManager::getInstance()->setVersionInfo(nullptr);
    }
    void cleanupTestCase()
    {
        qunsetenv("PROBE_OUTPUT");
        qunsetenv("PROBE_RUNS");
        m_service.close();
        m_env.reset();
    }

    // Combines every road and upgrade mode with both declined states and all four packages: 12 x 2
    // x 4 = 96 rows. Declining matters for "normal" only: at start-up it turns "reminder" into no
    // start, in the settings and the dialog it turns "update" into "reminder". "forced" ignores
    // it, and an empty mode or "check" starts nothing.
    void startsTheUpdaterOnceUnelevated_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("upgradeMode");
        QTest::addColumn<bool>("declined");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("mode"); // the updater's; empty: nothing starts

        const QString service = QStringLiteral("https://127.0.0.1/pkg/Tamso_8.1.0.zip");
        // A package has to use https and lie on the service's host; the port may differ. The query
        // with %20 shows that the address reaches the updater unchanged, neither decoded nor
        // encoded again.
        const struct {
            const char *name;
            QString address;
            bool accepted;
        } packages[] = {
            {"service host", service, true},
            {"service host, other port", QStringLiteral("https://127.0.0.1:9443/pkg/Tamso_8.1.0.zip?sign=a%20b"), true},
            {"plain http", QStringLiteral("http://127.0.0.1/pkg/Tamso_8.1.0.zip"), false},
            {"another host", QStringLiteral("https://cdn.elsewhere.example/pkg/Tamso_8.1.0.zip"), false},
        };
        // The updater's mode by road, upgrade mode and an update declined before in this run.
        const struct {
            Road road;
            const char *roadName;
            const char *upgradeMode;
            const char *mode;
            const char *modeDeclined;
        } modes[] = {
            {Road::Startup, "start-up", "forced", "update", "update"},
            {Road::Startup, "start-up", "normal", "reminder", ""},
            {Road::Startup, "start-up", "", "", ""},
            {Road::Startup, "start-up", "check", "", ""},
            {Road::Settings, "settings", "forced", "update", "update"},
            {Road::Settings, "settings", "normal", "update", "reminder"},
            {Road::Settings, "settings", "", "", ""},
            {Road::Settings, "settings", "check", "", ""},
            {Road::Dialog, "dialog", "forced", "update", "update"},
            {Road::Dialog, "dialog", "normal", "update", "reminder"},
            {Road::Dialog, "dialog", "", "", ""},
            {Road::Dialog, "dialog", "check", "", ""},
        };
        for (const auto &mode : modes) {
            for (const bool declined : {false, true}) {
                for (const auto &package : packages) {
                    // A refused package overrides the mode. "settings", "normal", declined before
                    // expects "reminder" from the service host and an empty string, so no start,
                    // from another host.
                    const QString expected =
                        package.accepted ? QString::fromUtf8(declined ? mode.modeDeclined : mode.mode) : QString();
                    QTest::addRow("%s, \"%s\"%s, %s", mode.roadName, mode.upgradeMode,
                                  declined ? ", declined before" : "", package.name)
                        << mode.road << QString::fromUtf8(mode.upgradeMode) << declined << package.address << expected;
                }
            }
        }
    }
    void startsTheUpdaterOnceUnelevated()
    {
        QFETCH(Road, road);
        QFETCH(QString, upgradeMode);
        QFETCH(bool, declined);
        QFETCH(QString, package);
        QFETCH(QString, mode);
        const QByteArray reply = offer(upgradeMode, package);
        // Created before the start, since a spy records only signals emitted during its lifetime.
        QSignalSpy started(UpdateController::getInstance(), &UpdateController::updaterStarted);

        bool startReported = false;
        if (road == Road::Startup) {
            m_service.setJsonReply(kVersionPath, reply);
            // This road sets no flag itself: checkForUpdate() has to derive it from the argument.
            QStringList arguments{QStringLiteral("Tamsodesk")};
            if (declined)
                arguments << QStringLiteral("abandonUpdate");
            startReported = ClientStartup::checkForUpdate(arguments) == VersionsManager::CheckResult::UpdaterStarted;
        } else if (road == Road::Settings) {
            VersionsManager *versions = VersionsManager::getInstance();
            // The flag has to be set before startOfferedUpdate(), which chooses between "update"
            // and "reminder" by it.
            versions->setAbandonUpdate(declined);
            versions->keepReply(reply);
            startReported = versions->startOfferedUpdate() == VersionsManager::UpdateStart::Started;
        } else {
            VersionsManager::getInstance()->setAbandonUpdate(declined);
            SetttingDialog dialog;
            dialog.show();
            // Passes a pointer to the local reply, which is declared before the dialog and so
            // outlives it.
            dialog.onVersion(&reply);
            // The button shows for every mode and package, even those that start nothing; the
            // refusal happens on the click.
            QVERIFY(dialog.pushButtonUpgrade->isVisible());
            dialog.pushButtonUpgrade->click();
            // The dialog closes when the updater started, and stays open with its button otherwise.
            startReported = !dialog.isVisible();
            QCOMPARE(dialog.pushButtonUpgrade->isVisible(), !startReported);
        }

        // Nothing may have been prepared either: the updater is not staged, no signal was sent and
        // no run was recorded.
        if (mode.isEmpty()) {
            QVERIFY(!startReported);
            QCOMPARE(started.count(), 0);
            QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
            QVERIFY(!QFile::exists(m_runs));
            return;
        }
        QVERIFY(startReported);
        QCOMPARE(started.count(), 1);
        // The signal says that the process was launched, not that it has written its output, so
        // the file is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_output), 10000);
        // Every start it made has ended: one run, not asked to run elevated.
        QTRY_VERIFY_WITH_TIMEOUT(InstalledTree::processesOf(UpdateUtil::stagedUpdaterProgram()).isEmpty(), 10000);
        // Read after the processes have gone, so a second start would have added its own line and
        // failed the comparison.
        QCOMPARE(fileBytes(m_runs), QByteArray("unelevated\n"));
        const QStringList lines = QString::fromUtf8(fileBytes(m_output)).split(QLatin1Char('\n'));
        // Compared in canonical form, as the temporary folder may be reached through a symbolic
        // link.
        QCOMPARE(lines.first(), QDir(versionDir() + QStringLiteral("/temp")).canonicalPath());
        // Order and number of arguments are both fixed here. The address must match the offer
        // character for character, and the notes arrive without spaces as one argument.
        QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("3"), package, mode, kInstalled, kOffered,
                                            QStringLiteral("vureZiruroDedozoz"), QStringLiteral("Tamso学生端"),
                                            kNotesAsPassed}));
    }

    // The settings dialog's start inside its modal run, inside the client's
    // event loop: a started updater leaves both; anything else leaves the
    // client running, and the dialog open with its button.
    void aStartedUpdaterEndsTheClient_data()
    {
        // Three outcomes by two ways of starting, six rows. "failed" uses an acceptable package
        // but takes the shipped updater away, so the start gets past the address check and breaks
        // at the program itself.
        QTest::addColumn<QString>("package");
        QTest::addColumn<bool>("updaterShipped");
        QTest::addColumn<VersionsManager::UpdateStart>("result");
        QTest::addColumn<bool>("throughDialog");
        const QString service = QStringLiteral("https://127.0.0.1/pkg/Tamso_8.1.0.zip");
        for (const bool dialog : {false, true}) {
            const char *by = dialog ? "the dialog's button" : "the record";
            QTest::addRow("started, %s", by) << service << true << VersionsManager::UpdateStart::Started << dialog;
            QTest::addRow("refused, %s", by) << QStringLiteral("https://cdn.elsewhere.example/pkg/Tamso_8.1.0.zip")
                                             << true << VersionsManager::UpdateStart::Refused << dialog;
            QTest::addRow("failed, %s", by) << service << false << VersionsManager::UpdateStart::Failed << dialog;
        }
    }
    // Rebuilds the client's nesting: an outer application loop with a modal loop inside it, and
    // the start made from within the inner one. If the updater starts, both loops must end and the
    // exit code is 0. Otherwise a queued follow-up ends them with kClientWentOn, which shows that
    // the client was still running.
    void aStartedUpdaterEndsTheClient()
    {
        QFETCH(QString, package);
        QFETCH(bool, updaterShipped);
        QFETCH(VersionsManager::UpdateStart, result);
        QFETCH(bool, throughDialog);
        const QString shipped = versionDir() + QStringLiteral("/update");
        const QString aside = shipped + QStringLiteral(".aside");
        // Moved aside rather than deleted, because later rows use the same tree.
        if (!updaterShipped)
            QVERIFY(QFile::rename(shipped, aside));
        VersionsManager *versions = VersionsManager::getInstance();
        versions->keepReply(offer(QStringLiteral("forced"), package));
        // Connects the updater's start to the end of the client. The handle is kept so that the
        // connection can be removed after this row and does not pile up over the rows.
        const QMetaObject::Connection ending = ClientStartup::endWhenUpdaterStarts();

        // What goes on after the start: nothing when the client ends.
        static constexpr int kClientWentOn = 3;
        VersionsManager::UpdateStart answered = VersionsManager::UpdateStart::Refused;
        bool modalRunLeft = false;
        bool dialogStayed = false;
        // Runs once the outer exec() below is processing events; started directly, there would be
        // no client loop to end.
        QTimer::singleShot(0, qApp, [&] {
            if (throughDialog) {
                SetttingDialog dialog;
                const QByteArray reply = offer(QStringLiteral("forced"), package);
                dialog.onVersion(&reply);
                // Queued so that the click comes when the dialog is already in its modal run.
                QTimer::singleShot(0, &dialog, [&] {
                    dialog.pushButtonUpgrade->click();
                    dialogStayed = dialog.isVisible() && dialog.pushButtonUpgrade->isVisible();
                    // An open dialog does not tell Refused from Failed, so the expected result is
                    // copied here. A dialog that wrongly stays open when Started is expected is
                    // caught by the dialogStayed check after the loop.
                    answered = dialogStayed ? result : VersionsManager::UpdateStart::Started;
                    // Closes a dialog that stayed open, so the test does not hang. With the dialog
                    // as context, the timer is dropped if the dialog is destroyed first.
                    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(kClientWentOn); });
                });
                if (ModalBox::exec(&dialog) == kClientWentOn)
                    QCoreApplication::exit(kClientWentOn);
                modalRunLeft = true;
                return;
            }
            // Stands for the dialog's modal run when the record is used without a dialog.
            QEventLoop modalRun;
            QTimer::singleShot(0, qApp, [&] {
                answered = versions->startOfferedUpdate();
                // Queued behind the start. QCoreApplication::exit() ends nested loops too, so
                // after a successful start the inner loop returns 0 and the outer one is not given
                // kClientWentOn.
                QTimer::singleShot(0, &modalRun, [&modalRun] { modalRun.exit(kClientWentOn); });
            });
            if (modalRun.exec() == kClientWentOn)
                QCoreApplication::exit(kClientWentOn);
            modalRunLeft = true;
        });
        const int exitCode = QCoreApplication::exec();
        if (throughDialog)
            QCOMPARE(dialogStayed, result != VersionsManager::UpdateStart::Started);
        // Undone before the comparisons, which leave the function when they fail; the same goes
        // for putting the updater back.
        QObject::disconnect(ending);
        if (!updaterShipped)
            QVERIFY(QFile::rename(aside, shipped));

        QCOMPARE(answered, result);
        QVERIFY(modalRunLeft);
        // Refused and Failed both have to give 3: the follow-up ran and the client had not quit by
        // itself.
        QCOMPARE(exitCode, result == VersionsManager::UpdateStart::Started ? 0 : kClientWentOn);
        if (result == VersionsManager::UpdateStart::Started) {
            QTRY_VERIFY_WITH_TIMEOUT(InstalledTree::processesOf(UpdateUtil::stagedUpdaterProgram()).isEmpty(), 10000);
            QCOMPARE(fileBytes(m_runs), QByteArray("unelevated\n"));
        }
    }

private:
    QString versionDir() const { return m_root + QLatin1Char('/') + kInstalled; }

    // Builds the service's reply. Its targetVersion of 8.2.0 differs from maxVersion on purpose:
    // the updater is expected to be given 8.1.0, so a mix-up of the two members shows in the
    // argument check.
    static QByteArray offer(const QString &upgradeMode, const QString &package)
    {
        const QJsonObject data{
            {QStringLiteral("isUpgrade"), true},
            {QStringLiteral("maxVersion"), kOffered},
            {QStringLiteral("minVersion"), kInstalled},
            {QStringLiteral("showExpiration"), false},
            {QStringLiteral("targetVersion"), QStringLiteral("8.2.0")},
            {QStringLiteral("upgradeMode"), upgradeMode},
            {QStringLiteral("downloadUrl"), package},
            {QStringLiteral("upgradeInstruction"), kNotes},
        };
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson();
    }
    // A missing or unreadable file gives an empty array, which then fails the comparison with the
    // expected text.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Owns the folder that holds the product tree and the output files, so it is released last,
    // after the server is closed.
    std::unique_ptr<TempAppEnvironment> m_env;
    TestHttpServer m_service;
    QString m_root;
    QString m_output;
    QString m_runs;
};

QTEST_MAIN(TestClientUpdateStart)
#include "tst_clientupdatestart.moc"

// The update killed at each of its steps. This program, started again as a
// child, runs the update (download over https from the test's server, signature,
// install) into an installed product; the test kills it with SIGKILL where it
// stops: after the download, during the unpacking, during the move into place,
// while config.ini is switched. Then the real launcher starts a whole version,
// the old one or the new one, and the next update run ends with the new
// version and nothing left of the killed one.

#include "httputil.h"
#include "killedchild.h"
#include "packageinstaller.h"
#include "packagesigner.h"
#include "producttree.h"
#include "producttreefixture.h"
#include "startarguments.h"
#include "testhttpserver.h"
#include "updatecontroller.h"
#include "updatetestpackages.h"
#include "versionupdatingwidget.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cstdio>

using namespace updater;
using namespace UpdateTestPackages;

namespace {

constexpr char kChildSwitch[] = "--update-child";
constexpr int kChildMs = 60000;
const QString kInstalled = QStringLiteral("8.0.0");
const QString kOffered = QStringLiteral("8.1.0");
const QString kPackagePath = QStringLiteral("/pkg/Tamso_8.1.0.zip");

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Child: the update as the updater runs it, stopping at the kill point chosen.
int runUpdate(const QString &updaterDir, const QString &address)
{
    QApplication::setQuitOnLastWindowClosed(false);
    ProductTree::setUpdaterDir(updaterDir);
    // As the updater starts: what an earlier run left goes first.
    ProductTree().removeOldVersions();
    StartArguments::store({QStringLiteral("update"), QStringLiteral("3"), address, QStringLiteral("update"), kInstalled,
                           kOffered, QStringLiteral("vureZiruroDedozoz"), QStringLiteral("Tamso学生端"),
                           QStringLiteral("修复了已知问题")});
    HttpUtil http;
    // Before the controller's own receiver, which frees the message.
    QObject::connect(&http, &HttpUtil::readyRead, [](const QVariantMap *message) {
        if (message->value(QStringLiteral("type")) == QLatin1String("onFinishedPackage")
            && message->value(QStringLiteral("result")).toInt() == 0)
            KillPoint::reach("downloaded");
    });
    UpdateController controller(&http);
    std::atomic<int> entries{0};
    controller.setStepObserver([&entries](InstallStep step) {
        // Some entries written, some not yet.
        if (step == InstallStep::EntryUnpacked && ++entries == 2)
            KillPoint::reach("unpacking");
        if (step != InstallStep::EntryUnpacked)
            KillPoint::reach(installStepName(step));
    });
    VersionUpdatingWidget *widget = controller.getWidget();
    QObject::connect(widget, &VersionUpdatingWidget::sigStateChanged, [widget] {
        if (widget->state() == VersionUpdatingWidget::StateFinished)
            QCoreApplication::exit(0);
        else if (widget->state() == VersionUpdatingWidget::StateFailed)
            QCoreApplication::exit(1);
    });
    controller.startDownload();
    const int code = QCoreApplication::exec();
    say(code == 0 ? QStringLiteral("update finished") : QStringLiteral("update failed"));
    return code;
}

} // namespace

class TestKillUpdate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void killedAtAStep_data();
    void killedAtAStep();

private:
    // The launcher's start: the folder the product started in, empty when none did.
    QString launchedFolder();
    // The version folder is the offered version, whole.
    void checkOfferedVersion(const QString &folder);

    PackageSigner m_signer;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<ProductTreeFixture> m_tree;
    QString m_probeOutput;
    QByteArray m_package;
};

void TestKillUpdate::init()
{
    QVERIFY(m_signer.isValid());
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listenTls());
    m_tree = std::make_unique<ProductTreeFixture>();
    ProductTreeFixture::Programs programs;
    programs.launcherFiles = QStringList{QStringLiteral(LAUNCHER_PATH), QStringLiteral(SYSTEM_LIBRARY_PATH)};
    programs.product = QStringLiteral(PROBE_PATH);
    QVERIFY(m_tree->create(kInstalled, programs, m_signer.publicKey(), m_server->caCertificateFile()));
    m_probeOutput = m_tree->scratch(QStringLiteral("probe.txt"));

    m_package = PackageBuilder::build(PackageBuilder::Zip, newVersion(kOffered, QStringLiteral(PROBE_PATH), 2500000));
    QVERIFY(!m_package.isEmpty());
    m_server->setFileReply(kPackagePath, m_package);
    m_server->setFileReply(kPackagePath + QStringLiteral(".sig"), m_signer.signPackage(m_package, kOffered));
}

void TestKillUpdate::cleanup()
{
    m_tree.reset();
    m_server.reset();
}

void TestKillUpdate::killedAtAStep_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("earlierFolder"); // a folder of the offered version from an earlier attempt
    QTest::addColumn<QString>("started");    // the version the launcher starts after the kill

    QTest::newRow("after the download") << "downloaded" << false << kInstalled;
    QTest::newRow("during the unpacking") << "unpacking" << false << kInstalled;
    QTest::newRow("unpacked") << "unpacked" << false << kInstalled;
    QTest::newRow("during the move into place") << "moving-into-place" << false << kInstalled;
    QTest::newRow("during the move, an earlier folder aside") << "moving-into-place" << true << kInstalled;
    QTest::newRow("in place, config.ini not yet switched") << "in-place" << false << kInstalled;
    QTest::newRow("during the config.ini switch") << "switching-version" << false << kInstalled;
    QTest::newRow("during the config.ini switch, an earlier folder aside") << "switching-version" << true << kInstalled;
    QTest::newRow("switched") << "switched" << true << kOffered;
}

void TestKillUpdate::killedAtAStep()
{
    QFETCH(QString, point);
    QFETCH(bool, earlierFolder);
    QFETCH(QString, started);
    if (earlierFolder) {
        QVERIFY(m_tree->addVersion(kOffered));
        QVERIFY(UpdateTestFiles::writeFile(m_tree->versionDir(kOffered) + QStringLiteral("/stale.txt"), "stale"));
    }
    auto before = m_tree->snapshot();
    const QStringList updaterArguments{QLatin1String(kChildSwitch), m_tree->updaterDir(),
                                       m_server->url(kPackagePath).toString()};

    KilledChild killed;
    QVERIFY(killed.start(QCoreApplication::applicationFilePath(), updaterArguments, point));
    QVERIFY2(killed.waitForKillPoint(point, kChildMs), killed.tail().constData());
    QVERIFY(killed.kill());

    // The launcher starts a whole version: the old one until config.ini names the new one.
    QCOMPARE(m_tree->launcherVersion(), started);
    const QString folder = launchedFolder();
    QCOMPARE(folder, QDir(m_tree->versionDir(started)).canonicalPath());
    if (started == kInstalled) {
        // The old version as it was, every file.
        const auto now = m_tree->snapshot();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key().startsWith(kInstalled + QLatin1Char('/')))
                QCOMPARE(now.value(it.key()), it.value());
        }
    } else {
        checkOfferedVersion(folder);
    }

    // The next update run ends with the new version and leaves nothing of the killed one.
    KilledChild next;
    QVERIFY(next.start(QCoreApplication::applicationFilePath(), updaterArguments));
    QVERIFY2(next.finish(kChildMs), next.tail().constData());
    QVERIFY(next.output().contains(QLatin1String("update finished")));
    QCOMPARE(m_tree->launcherVersion(), kOffered);
    checkOfferedVersion(m_tree->versionDir(kOffered));
    QCOMPARE(QDir(m_tree->root()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({kInstalled, kOffered}));
    auto after = m_tree->snapshot();
    for (auto *entries : {&before, &after}) {
        for (auto it = entries->begin(); it != entries->end();) {
            it = it.key() == kOffered || it.key().startsWith(kOffered + QLatin1Char('/')) ? entries->erase(it) : it + 1;
        }
    }
    after.insert(QStringLiteral("config.ini"), before.value(QStringLiteral("config.ini")));
    QCOMPARE(after, before); // the old version untouched, nothing else left
    QVERIFY(!QFile::exists(m_tree->updaterDir() + QStringLiteral("/Tamso_8.1.0.zip")));
}

QString TestKillUpdate::launchedFolder()
{
    QFile::remove(m_probeOutput);
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PROBE_OUTPUT"), m_probeOutput);
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(m_tree->root() + QStringLiteral("/Launcher"), QStringList());
    if (!launcher.waitForFinished(kChildMs) || launcher.exitCode() != 0) {
        qWarning().noquote() << "the launcher did not end:" << launcher.readAll();
        return QString();
    }
    // The launcher does not wait for the product it started (which writes its file whole).
    if (!QTest::qWaitFor([this] { return QFile::exists(m_probeOutput); }, kChildMs)) {
        qWarning().noquote() << "nothing started:" << launcher.readAll();
        return QString();
    }
    return UpdateTestFiles::probeLines(m_probeOutput).value(0);
}

void TestKillUpdate::checkOfferedVersion(const QString &folder)
{
    QCOMPARE(UpdateTestFiles::fileBytes(folder + QStringLiteral("/Tamsodesk")),
             UpdateTestFiles::fileBytes(QStringLiteral(PROBE_PATH)));
    QVERIFY(QFileInfo(folder + QStringLiteral("/Tamsodesk")).isExecutable());
    QCOMPARE(UpdateTestFiles::fileBytes(folder + QStringLiteral("/config/config.ini")),
             QByteArray("[AppInfo]\nversion=8.1.0\n"));
    QCOMPARE(UpdateTestFiles::fileBytes(folder + QStringLiteral("/libcore.so")), noise(2500000, 7));
    QCOMPARE(QFileInfo(folder + QStringLiteral("/libcore.so.1")).symLinkTarget(), folder + QStringLiteral("/libcore.so"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({QStringLiteral("Tamsodesk"), QStringLiteral("config"), QStringLiteral("libcore.so"),
                          QStringLiteral("libcore.so.1")}));
}

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QApplication app(argc, argv);
        return runUpdate(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestKillUpdate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kill_update.moc"

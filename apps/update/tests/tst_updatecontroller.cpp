// The update over https against the local test server, into a copy of the
// installed product: a good package is downloaded with progress, verified,
// unpacked into a new version folder that config.ini then names, and the
// product restarts through its launcher; every failure ends in the failure
// page with the product byte for byte as it was.

#include "httputil.h"
#include "packagename.h"
#include "packagesigner.h"
#include "producttree.h"
#include "producttreefixture.h"
#include "startarguments.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "updatecontroller.h"
#include "updatetestpackages.h"
#include "versionupdatingwidget.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace updater;
using namespace UpdateTestPackages;

// Runs the real controller, window and downloader against a local TLS server and a product tree in
// a temporary place. A test creates the tree, serves a package with its signature, calls start()
// and waits until the window shows the finished or the failure page. It then compares snapshots of
// the tree and looks at the probe's output file, which shows whether a program was started. Most
// setups begin as a good update and break one thing, so the failure has one cause. The updater
// folder and PROBE_OUTPUT hold for the whole process, so cleanup() resets them.
Q_DECLARE_METATYPE(PackageBuilder::Format)
Q_DECLARE_METATYPE(PackageEntry)

namespace {

const QString kInstalled = QStringLiteral("8.0.0");
const QString kOffered = QStringLiteral("8.1.0");
// The longest wait for an update to end. A test that provokes a timeout must set a much shorter
// one.
const int kUpdateTimeoutMs = 30000;

} // namespace

class TestUpdateController : public QObject
{
    Q_OBJECT

private slots:
    // Runs once. Closing a window must not quit the application, which the tests after it still
    // need.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_signer.isValid());
    }

    // Only constructs the tree. Each test creates it on its own, because some need another public
    // key or CA file, and the CA file comes from the running server.
    void init()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listenTls());
        m_tree = std::make_unique<ProductTreeFixture>();
        m_probeOutput = m_env->filePath(QStringLiteral("probe.txt"));
        // Started programs inherit this variable, so it reaches the probe even through the
        // launcher in between.
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_probeOutput));
        m_http = std::make_unique<HttpUtil>();
    }
    // The controller goes first because it works on the HttpUtil it was given by pointer.
    void cleanup()
    {
        m_controller.reset();
        m_http.reset();
        ProductTree::setUpdaterDir(QString());
        qunsetenv("PROBE_OUTPUT");
        m_tree.reset();
        m_server.reset();
        m_env.reset();
    }

    // The last row has no execute bit on the program, and the installed file must be executable
    // all the same.
    void goodPackageIsInstalledAndTheProductRestarts_data()
    {
        QTest::addColumn<PackageBuilder::Format>("format");
        QTest::addColumn<int>("programMode");
        QTest::newRow("zip") << PackageBuilder::Zip << 0755;
        QTest::newRow("7z") << PackageBuilder::SevenZip << 0755;
        QTest::newRow("rar") << PackageBuilder::Rar << 0755;
        // As archives made where files have no modes unpack.
        QTest::newRow("zip, program without execute bits") << PackageBuilder::Zip << 0600;
    }
    void goodPackageIsInstalledAndTheProductRestarts()
    {
        QFETCH(PackageBuilder::Format, format);
        QFETCH(int, programMode);
        createTree();
        QList<PackageEntry> entries = newVersion(kOffered, QStringLiteral(PROBE_PATH), 2500000);
        // Relies on newVersion() putting the program first, as the tests below that remove or
        // replace the first entry do.
        entries.first().mode = programMode;
        const QByteArray package = PackageBuilder::build(format, entries);
        QVERIFY(!package.isEmpty());
        const QString name = QStringLiteral("/pkg/Tamso_8.1.0.") + PackageBuilder::extension(format);
        servePackage(name, package, m_signer.signPackage(package, kOffered));
        ScriptedReply trickle;
        trickle.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        trickle.body = package;
        trickle.chunkSize = 64 * 1024;
        trickle.chunkIntervalMs = 20;
        // Takes the place of the plain reply that servePackage has just set and leaves the
        // signature's reply alone. The library's 2500000 bytes alone, if not compressed, make 39
        // chunks of 65536 bytes, about 0.8 seconds at 20 ms each, time enough for progress to
        // show.
        m_server->setReply(name, trickle);
        const auto before = m_tree->snapshot();

        start(m_server->url(name).toString());
        // The window exists only once start() has made the controller, so the spy cannot be
        // attached earlier.
        QSignalSpy progressShown(widget()->progressBar, &QProgressBar::valueChanged);
        // Waits for either end page, so a failing update shows at once and not after the full
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(widget()->state() == VersionUpdatingWidget::StateFinished
                                     || widget()->state() == VersionUpdatingWidget::StateFailed,
                                 kUpdateTimeoutMs);
        // state() returns an int and QCOMPARE wants equal types, hence the cast.
        QCOMPARE(widget()->state(), int(VersionUpdatingWidget::StateFinished));

        // Progress went up in steps to a full bar with the sizes in MB.
        QVERIFY(progressShown.count() >= 3);
        QCOMPARE(widget()->progressBar->value(), 100);
        // The library alone is 2500000 bytes, about 2.4 MB of 1048576 bytes, and the label shows
        // whole numbers.
        QCOMPARE(widget()->label_5->text(), QStringLiteral("2MB/2MB"));
        QVERIFY(widget()->label_3->text().endsWith(QLatin1String("KB/S")));

        // The signature came from the package's own address with ".sig".
        QCOMPARE(m_server->requestCount(name + QStringLiteral(".sig")), 1);

        // The new version stands beside the old one, and config.ini names it.
        QCOMPARE(m_tree->launcherVersion(), kOffered);
        const QString installed = m_tree->versionDir(kOffered);
        QCOMPARE(fileBytes(installed + QStringLiteral("/Tamsodesk")), fileBytes(QStringLiteral(PROBE_PATH)));
        QVERIFY(QFileInfo(installed + QStringLiteral("/Tamsodesk")).isExecutable());
        QCOMPARE(fileBytes(installed + QStringLiteral("/libcore.so")), noise(2500000, 7));
        QCOMPARE(QFileInfo(installed + QStringLiteral("/libcore.so.1")).symLinkTarget(),
                 installed + QStringLiteral("/libcore.so"));
        auto after = m_tree->snapshot();
        for (auto it = after.begin(); it != after.end();) {
            // Takes out the new version's folder and what lies in it. The slash belongs to the
            // prefix: a leftover such as "8.1.0.old" stays in the map and fails the comparison.
            it = it.key().startsWith(kOffered + QLatin1Char('/')) || it.key() == kOffered ? after.erase(it) : it + 1;
        }
        // config.ini is the one old file that has to change, so its former content is put back
        // before comparing.
        after.insert(QStringLiteral("config.ini"), before.value(QStringLiteral("config.ini")));
        QCOMPARE(after, before); // the old version untouched, nothing else new
        // Cuts off "/pkg" and keeps "/Tamso_8.1.0" with its extension: the downloaded file must be
        // gone after the install.
        QVERIFY(!QFile::exists(m_tree->updaterDir() + name.mid(4)));

        // "立即体验": the product restarts through the launcher in its new version.
        QSignalSpy ended(m_controller.get(), &UpdateController::sigEndUpdater);
        widget()->pushButtonExperience->click();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toInt(), 0);
        // The product starts as a process of its own, after the click has returned, so its file
        // has to be waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_probeOutput), 10000);
        // The probe writes the folder it runs in first, then its arguments.
        QCOMPARE(probeLines(), QStringList({QDir(installed).canonicalPath(), QStringLiteral("finishUpdate")}));
    }

    void earlierFolderOfTheOfferedVersionIsReplaced()
    {
        createTree();
        QVERIFY(m_tree->addVersion(kOffered));
        // Opening for writing is enough to create the file; the temporary QFile closes it at the
        // end of the statement.
        QVERIFY(QFile(m_tree->versionDir(kOffered) + QStringLiteral("/stale.txt")).open(QIODevice::WriteOnly));
        const QByteArray package = PackageBuilder::build(PackageBuilder::Zip, newVersion(kOffered, QStringLiteral(PROBE_PATH)));
        servePackage(QStringLiteral("/Tamso.zip"), package, m_signer.signPackage(package, kOffered));
        QVERIFY(runUpdate(m_server->url(QStringLiteral("/Tamso.zip")).toString()));
        // The old folder must be replaced, not merged with the new files: stale.txt is in no
        // package.
        QVERIFY(!QFile::exists(m_tree->versionDir(kOffered) + QStringLiteral("/stale.txt")));
        QVERIFY(QFile::exists(m_tree->versionDir(kOffered) + QStringLiteral("/libcore.so")));
        // Hidden folders are listed too, so a working folder left behind or an old copy set aside
        // would show up here.
        QCOMPARE(QDir(m_tree->root()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({kInstalled, kOffered}));
    }

    // The text is both the row's name and the switch the test compares with. A row without a
    // matching branch would run as a good update and fail at the check for the failure page.
    void failedUpdateLeavesTheProductAsItWas_data()
    {
        QTest::addColumn<QString>("failure");
        for (const char *failure :
             {"bad signature", "signature of another key", "no signature", "signature too long", "http address",
              "package 404", "redirect", "dropped body", "short body", "empty body",
              "stalled body", "untrusted server", "no public key", "no program in the package",
              "offered version is no number", "offered version is the running one",
              "config.ini names another folder", "package name refused", "damaged archive",
              "old package offered as a newer version", "signature over the package alone",
              "offered version is older than the running one", "program cannot run"})
            QTest::newRow(failure) << QString::fromLatin1(failure);
    }
    // Sets up an update that would succeed, lets the row break it, and expects the same end for
    // each row: the failure page, an unchanged tree, no package file and no program started.
    void failedUpdateLeavesTheProductAsItWas()
    {
        QFETCH(QString, failure);
        const QString name = QStringLiteral("/pkg/Tamso_8.1.0.zip");
        QString publicKey = m_signer.publicKey();
        // Key and CA file are handed to the tree when it is created, so these two rows have to
        // change them before that.
        QString caFile = m_server->caCertificateFile();
        if (failure == QLatin1String("no public key"))
            publicKey.clear();
        if (failure == QLatin1String("untrusted server"))
            caFile.clear();
        createTree(publicKey, caFile);
        // Rewritten before the snapshot is taken, so this altered config.ini is the state the
        // failed update has to leave alone.
        if (failure == QLatin1String("config.ini names another folder")) {
            QFile ini(m_tree->root() + QStringLiteral("/config.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(QStringLiteral("[version]\npath=%1/\nversion=%2\nname=Tamsodesk\n")
                          .arg(m_env->appDir(), kInstalled).toUtf8());
        }

        // An earlier release, signed as what it is.
        const QString older = QStringLiteral("7.9.0");
        // Both rows use a 7.9.0 package with a correct signature for 7.9.0. Offered as 8.1.0, the
        // signature does not fit the version; offered as 7.9.0, all of it fits, and only the
        // comparison with the running 8.0.0 can refuse it.
        const bool olderPackage = failure == QLatin1String("old package offered as a newer version")
                                  || failure == QLatin1String("offered version is older than the running one");
        QList<PackageEntry> entries = newVersion(olderPackage ? older : kOffered, QStringLiteral(PROBE_PATH));
        if (failure == QLatin1String("no program in the package"))
            entries.removeFirst();
        // The entry keeps its name and place, so the package looks complete, but its program is
        // plain text that cannot be started.
        if (failure == QLatin1String("program cannot run"))
            entries.first() = PackageEntry::file("Tamsodesk", "no program, and no execute bit\n", 0644);
        QByteArray package = PackageBuilder::build(PackageBuilder::Zip, entries);
        // Cut before it is signed, so the signature fits the damaged bytes and the failure has to
        // come from reading the archive.
        if (failure == QLatin1String("damaged archive"))
            package.truncate(package.size() / 2);
        QByteArray signature = m_signer.signPackage(package, olderPackage ? older : kOffered);
        if (failure == QLatin1String("bad signature"))
            signature = m_signer.signPackage(package + "x", kOffered);
        // A new PackageSigner stands for a foreign key; the signature is well formed, but not by
        // the key the product knows.
        if (failure == QLatin1String("signature of another key"))
            signature = PackageSigner().signPackage(package, kOffered);
        // signPackage takes the version as well. Signing the bare bytes with the right key must
        // not be enough, or the version would be unprotected.
        if (failure == QLatin1String("signature over the package alone"))
            signature = m_signer.sign(package);
        if (failure == QLatin1String("signature too long"))
            signature += QByteArray(8000, 's');
        // Serves the good case first; the branches below then remove or replace single replies.
        servePackage(name, package, signature);

        QString address = m_server->url(name).toString();
        ScriptedReply reply;
        reply.body = package;
        if (failure == QLatin1String("no signature"))
            m_server->removeReply(name + QStringLiteral(".sig"));
        if (failure == QLatin1String("package 404"))
            m_server->removeReply(name);
        if (failure == QLatin1String("redirect")) {
            reply.status = 302;
            reply.body.clear();
            reply.headers.append(qMakePair(QByteArray("Location"), m_server->url(QStringLiteral("/elsewhere.zip")).toEncoded()));
            // The good package really is at the new address, so only the refusal to follow the
            // redirect can make this row fail.
            m_server->setFileReply(QStringLiteral("/elsewhere.zip"), package);
            m_server->setReply(name, reply);
        }
        if (failure == QLatin1String("dropped body")) {
            reply.dropConnection = true;
            // Half of the body goes out before the connection drops, so a partial file has to be
            // cleaned up.
            reply.stallAfterBytes = package.size() / 2;
            m_server->setReply(name, reply);
        }
        if (failure == QLatin1String("short body")) {
            // Announces 1000 bytes more than are sent, so the end of the body does not mean that
            // the download is complete.
            reply.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(package.size() + 1000)));
            m_server->setReply(name, reply);
        }
        if (failure == QLatin1String("empty body")) {
            reply.body.clear();
            m_server->setReply(name, reply);
        }
        if (failure == QLatin1String("stalled body")) {
            // Like the dropped body, but the connection stays open and silent, so only the stall
            // timeout can end it.
            reply.stallAfterBytes = package.size() / 2;
            m_server->setReply(name, reply);
        }
        // Created for each row but listening for one only. It offers both package and signature,
        // so the plain http address is the one thing wrong there.
        TestHttpServer plain;
        if (failure == QLatin1String("http address")) {
            QVERIFY(plain.listen());
            plain.setFileReply(name, package);
            plain.setFileReply(name + QStringLiteral(".sig"), signature);
            address = plain.url(name).toString();
        }
        // A space takes the place of the underscore in the served name. This has to be refused
        // before any request goes out.
        if (failure == QLatin1String("package name refused"))
            address = m_server->url(QStringLiteral("/pkg/Tamso 8.1.0.zip")).toString();

        QString offered = kOffered;
        // The version names the new folder, and this one would step out of the product's folder.
        if (failure == QLatin1String("offered version is no number"))
            offered = QStringLiteral("../8.1.0");
        if (failure == QLatin1String("offered version is the running one"))
            offered = kInstalled;
        if (failure == QLatin1String("offered version is older than the running one"))
            offered = older;

        // A file of the package's name from an earlier run must not survive
        // either (a refused name names no file of ours).
        const QString packageFile = m_tree->updaterDir() + QLatin1Char('/') + PackageName::fromAddress(address);
        if (failure != QLatin1String("package name refused")) {
            QFile stale(packageFile);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(package);
        }
        // The package file exists now and must be gone at the end, so it is checked by itself and
        // not through this snapshot.
        const auto before = m_tree->snapshot();

        // With the normal limit the row could outlast the test's own wait; half a second keeps it
        // far below.
        if (failure == QLatin1String("stalled body"))
            m_http->setStallTimeoutMs(500);
        start(address, offered);
        QTRY_VERIFY_WITH_TIMEOUT(widget()->state() == VersionUpdatingWidget::StateFinished
                                     || widget()->state() == VersionUpdatingWidget::StateFailed,
                                 kUpdateTimeoutMs);
        QCOMPARE(widget()->state(), int(VersionUpdatingWidget::StateFailed));
        QCOMPARE(m_tree->snapshot(), before);
        QVERIFY(failure == QLatin1String("package name refused") || !QFile::exists(packageFile));
        QCOMPARE(plain.requests().size(), 0);
        if (failure == QLatin1String("redirect"))
            QCOMPARE(m_server->requestCount(QStringLiteral("/elsewhere.zip")), 0);
        // These two are decided by the address alone, so the server must not have been contacted
        // at all, not even for a signature.
        if (failure == QLatin1String("package name refused") || failure == QLatin1String("http address"))
            QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(!QFile::exists(m_probeOutput));
    }

    // The unpacking rules are tested on their own elsewhere; these rows show that a refused entry
    // also stops the whole update and leaves no trace in the product.
    void hostileArchiveLeavesTheProductAsItWas_data()
    {
        QTest::addColumn<PackageBuilder::Format>("format");
        QTest::addColumn<PackageEntry>("bad");
        QTest::newRow("empty name") << PackageBuilder::Rar << PackageEntry::file("", "x");
        QTest::newRow("leading slash") << PackageBuilder::Rar << PackageEntry::file("/tmp/tamso-evil", "x");
        QTest::newRow("leading backslash") << PackageBuilder::Rar << PackageEntry::file("\\tamso-evil", "x");
        QTest::newRow("drive letter") << PackageBuilder::Rar << PackageEntry::file("C:tamso-evil", "x");
        QTest::newRow("parent part") << PackageBuilder::Rar << PackageEntry::file("lib/../../tamso-evil", "x");
        QTest::newRow("parent part, zip") << PackageBuilder::Zip << PackageEntry::file("../tamso-evil", "x");
        // From the package root one step up is outside. Once installed beside it, the link would
        // lead into the running version's folder.
        QTest::newRow("link out of the package") << PackageBuilder::Rar << PackageEntry::link("lib", "../8.0.0");
        QTest::newRow("absolute link, 7z") << PackageBuilder::SevenZip << PackageEntry::link("etc", "/etc");
    }
    // The signature is correct, so the update gets past it and the archive's own checks must
    // refuse the package.
    void hostileArchiveLeavesTheProductAsItWas()
    {
        QFETCH(PackageBuilder::Format, format);
        QFETCH(PackageEntry, bad);
        createTree();
        // Good entries first: none of them may be written either.
        const QByteArray package =
            PackageBuilder::build(format, newVersion(kOffered, QStringLiteral(PROBE_PATH)) << bad);
        QVERIFY(!package.isEmpty());
        const QString name = QStringLiteral("/Tamso_8.1.0.") + PackageBuilder::extension(format);
        servePackage(name, package, m_signer.signPackage(package, kOffered)); // signed: the publisher's own mistake
        const auto before = m_tree->snapshot();

        QVERIFY(!runUpdate(m_server->url(name).toString()));
        QCOMPARE(m_tree->snapshot(), before);
        // The name begins with a slash, which serves as the separator here.
        QVERIFY(!QFile::exists(m_tree->updaterDir() + name));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/tamso-evil")));
        QVERIFY(!QFileInfo::exists(m_tree->root() + QStringLiteral("/../tamso-evil")));
    }

    // Calls HttpUtil directly, without a controller, so the test's own receiver has to free the
    // messages.
    void signatureComesOverHttpsOnly()
    {
        createTree();
        QList<QVariantMap> messages;
        connect(m_http.get(), &HttpUtil::readyRead, this, [&messages](const QVariantMap *message) {
            // Copied first, because the map is deleted on the next line.
            messages << *message;
            delete message;
        });
        TestHttpServer plain;
        QVERIFY(plain.listen());
        plain.setFileReply(QStringLiteral("/Tamso.zip.sig"), QByteArray(64, 's'));
        m_http->downloadSignature(plain.url(QStringLiteral("/Tamso.zip.sig")).toString());
        // No event loop has run since the call, so the refusal must be reported during the call
        // itself.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).value(QStringLiteral("type")).toString(), QStringLiteral("onFinishedSignature"));
        QCOMPARE(messages.at(0).value(QStringLiteral("result")).toInt(), 1);
        QCOMPARE(plain.requests().size(), 0);
    }

    // Downloads without a controller, so the file name and the CA file are set by hand.
    void packageFileThatCannotBeWrittenFailsTheDownload()
    {
        // The updater's folder cannot exist: a file stands where it should be.
        const QString blocker = m_env->filePath(QStringLiteral("blocker"));
        QVERIFY(m_env->writeFile(QStringLiteral("blocker"), "file"));
        // No folder can be made below a plain file, whatever rights the test runs with; a folder
        // made read-only would not stop root.
        ProductTree::setUpdaterDir(blocker + QStringLiteral("/temp"));
        m_server->setFileReply(QStringLiteral("/Tamso.zip"), noise(200000, 3));
        qApp->setProperty("packetName", QStringLiteral("Tamso.zip"));
        m_http->setExtraCaFile(m_server->caCertificateFile());
        QList<QVariantMap> finished;
        connect(m_http.get(), &HttpUtil::readyRead, this, [&finished](const QVariantMap *message) {
            // Other messages may arrive as well; they are not counted, but still have to be freed.
            if (message->value(QStringLiteral("type")) == QLatin1String("onFinishedPackage"))
                finished << *message;
            delete message;
        });
        m_http->downloadPackage(m_server->url(QStringLiteral("/Tamso.zip")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kUpdateTimeoutMs);
        QCOMPARE(finished.at(0).value(QStringLiteral("result")).toInt(), 1);
        // The request did reach the server, so the failure comes from writing the file and not
        // from the connection.
        QCOMPARE(m_server->requestCount(QStringLiteral("/Tamso.zip")), 1);
    }

    // A package that is a program is started instead of unpacked. The probe plays the installer
    // and only writes down how it was started.
    void installerPackageStartsWithTheProductFolder()
    {
        createTree();
        const QByteArray installer = fileBytes(QStringLiteral(PROBE_PATH));
        servePackage(QStringLiteral("/pkg/setup.run"), installer, m_signer.signPackage(installer, kOffered));
        const auto before = m_tree->snapshot();

        // The query must not get in the way: the signature is expected at the path with ".sig"
        // added, not behind "channel=1".
        start(m_server->url(QStringLiteral("/pkg/setup.run?channel=1")).toString());
        QSignalSpy ended(m_controller.get(), &UpdateController::sigEndUpdater);
        QVERIFY(ended.wait(kUpdateTimeoutMs));
        QCOMPARE(ended.at(0).at(0).toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_probeOutput), 10000);
        // It runs in the updater's folder and learns where the product is.
        QCOMPARE(probeLines(), QStringList({QDir(m_tree->updaterDir()).canonicalPath(), m_tree->root()}));
        QCOMPARE(m_server->requestCount(QStringLiteral("/pkg/setup.run.sig")), 1);
        // The updater itself changes nothing in the product here; that is left to the installer.
        QCOMPARE(m_tree->snapshot(), before);
    }

    // There is a signature, but by a foreign key. The downloaded program must be deleted as well
    // as not started.
    void unsignedInstallerIsNeverStarted()
    {
        createTree();
        const QByteArray installer = fileBytes(QStringLiteral(PROBE_PATH));
        servePackage(QStringLiteral("/pkg/setup.run"), installer, PackageSigner().signPackage(installer, kOffered));
        QVERIFY(!runUpdate(m_server->url(QStringLiteral("/pkg/setup.run")).toString()));
        QVERIFY(!QFile::exists(m_tree->updaterDir() + QStringLiteral("/setup.run")));
        QVERIFY(!QFile::exists(m_probeOutput));
    }

private:
    // Valid only after start(), which creates the controller.
    VersionUpdatingWidget *widget() const { return m_controller->getWidget(); }

    void createTree() { createTree(m_signer.publicKey(), m_server->caCertificateFile()); }
    // If create() fails, QVERIFY leaves only this helper, so the updater folder is not set, and
    // the test continues marked as failed.
    void createTree(const QString &publicKey, const QString &caFile)
    {
        ProductTreeFixture::Programs programs;
        programs.launcherFiles = QStringList{QStringLiteral(LAUNCHER_PATH), QStringLiteral(SYSTEM_LIBRARY_PATH)};
        programs.product = QStringLiteral(PROBE_PATH);
        QVERIFY(m_tree->create(kInstalled, programs, publicKey, caFile));
        ProductTree::setUpdaterDir(m_tree->updaterDir());
    }

    // The signature always sits at the package's path with ".sig" added, where the updater looks
    // for it.
    void servePackage(const QString &path, const QByteArray &package, const QByteArray &signature)
    {
        m_server->setFileReply(path, package);
        m_server->setFileReply(path + QStringLiteral(".sig"), signature);
    }

    // Sets the properties as the command line would and starts the download.
    void start(const QString &address, const QString &offered = kOffered)
    {
        // The arguments count by position: the address is the third, the installed version the
        // fifth and the offered one the sixth. They are stored before the controller is created
        // and the download begins.
        StartArguments::store({QStringLiteral("update"), QStringLiteral("3"), address, QStringLiteral("update"),
                               kInstalled, offered, QStringLiteral("vureZiruroDedozoz"),
                               QStringLiteral("Tamso学生端"), QStringLiteral("修复了已知问题")});
        m_controller = std::make_unique<UpdateController>(m_http.get());
        // Returns while the download is still to come; the caller has to run the event loop until
        // an end page shows.
        m_controller->startDownload();
    }

    // Returns true only for the finished page. Both the failure page and a timeout give false.
    bool runUpdate(const QString &address)
    {
        start(address);
        const bool done = QTest::qWaitFor([this] {
            return widget()->state() == VersionUpdatingWidget::StateFinished
                   || widget()->state() == VersionUpdatingWidget::StateFailed;
        }, kUpdateTimeoutMs);
        return done && widget()->state() == VersionUpdatingWidget::StateFinished;
    }

    QStringList probeLines() const { return UpdateTestFiles::probeLines(m_probeOutput); }

    // One key for the whole run, unlike the members below, which init() creates anew for each
    // test.
    PackageSigner m_signer;
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<ProductTreeFixture> m_tree;
    // Declared before the controller, so it is destroyed after it even where cleanup() did not
    // run.
    std::unique_ptr<HttpUtil> m_http;
    std::unique_ptr<UpdateController> m_controller;
    QString m_probeOutput;
};

// The updater's window is a widget, so a full QApplication is needed here.
QTEST_MAIN(TestUpdateController)
#include "tst_updatecontroller.moc"

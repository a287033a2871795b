// Version comparison, the package's name and address rules, and its signature.

#include "packagename.h"
#include "productconfiguration.h"
#include "packagesigner.h"
#include "packageverifier.h"
#include "updatecontroller.h"
#include "updatetestfiles.h"
#include "versioncompare.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

// Qt Test runs the private slots as tests, except that a slot ending in _data only supplies rows:
// it runs before its namesake, which is then called once per row. The class has no fields, so a
// test gets its input from its row or builds it in a temporary directory. A failed QVERIFY or
// QCOMPARE returns from the test function at once, so the checks after it do not run for that row.
class TestUpdatePackage : public QObject
{
    Q_OBJECT

private slots:
    // Parts compare as numbers from left to right and the first difference decides; missing parts
    // and parts that are no number count as 0. In "1.x.5" against "1.0.4" the x becomes 0, the
    // second parts tie, and 5 over 4 makes the installed version the latest. An empty installed
    // version is never the latest, not even against an empty offer.
    void isLatestVersion_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("latest");
        QTest::newRow("last part older") << "1.0.0.12" << "1.0.0.13" << false;
        QTest::newRow("first part decides") << "2.0.0.0" << "1.9.9.9" << true;
        QTest::newRow("equal") << "8.1.0" << "8.1.0" << true;
        QTest::newRow("installed has one part more") << "8.1.0.0" << "8.1.0" << true;
        QTest::newRow("installed has one part more, not zero") << "8.1.0.1" << "8.1.0" << true;
        QTest::newRow("installed has fewer parts, missing ones are 0") << "8.1" << "8.1.0.1" << false;
        QTest::newRow("fewer parts, equal with zeros") << "8.1" << "8.1.0.0" << true;
        QTest::newRow("numbers, not text: 10 after 9") << "1.9" << "1.10" << false;
        QTest::newRow("a part that is no number counts as 0") << "1.x.5" << "1.0.4" << true;
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("installed empty") << "" << "1.0" << false;
        QTest::newRow("offered empty") << "1.0" << "" << true;
    }
    // The result is true when the installed version is equal or higher, so true means there is
    // nothing to offer.
    void isLatestVersion()
    {
        QFETCH(QString, installed);
        QFETCH(QString, offered);
        QFETCH(bool, latest);
        QCOMPARE(UpdateController::isLatestVersion(installed, offered), latest);
    }

    // This is the stricter rule: the offer must be strictly higher, and a malformed or empty
    // version on either side gives false. "9.x" is refused against "8.0.0" although 9 is above 8,
    // whereas isLatestVersion would read the x as 0.
    void onlyNewerVersionsAreInstalled_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("newer") << "8.1.0" << "8.0.0" << true;
        QTest::newRow("newer by a part more") << "8.0.0.1" << "8.0.0" << true;
        QTest::newRow("10 after 9") << "1.10" << "1.9" << true;
        QTest::newRow("the same") << "8.0.0" << "8.0.0" << false;
        QTest::newRow("the same with a zero more") << "8.0.0.0" << "8.0.0" << false;
        QTest::newRow("older") << "7.9.9" << "8.0.0" << false;
        QTest::newRow("offered is no version") << "9.x" << "8.0.0" << false;
        QTest::newRow("installed is no version") << "8.1.0" << "" << false;
        QTest::newRow("offered empty") << "" << "8.0.0" << false;
    }
    // The offered version is the first argument here, the reverse of isLatestVersion. Swapping the
    // two would turn upgrades into downgrades.
    void onlyNewerVersionsAreInstalled()
    {
        QFETCH(QString, offered);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(offered, installed), newer);
    }

    // A dotted version is one or more groups of digits with single dots between them. Slashes,
    // empty parts and suffixes such as "-beta" are refused.
    void dottedVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("dotted");
        QTest::newRow("four parts") << "8.1.0.3" << true;
        QTest::newRow("one part") << "8" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("climbs out") << "../8.1" << false;
        QTest::newRow("separator") << "8/1" << false;
        QTest::newRow("empty part") << "8..1" << false;
        QTest::newRow("trailing dot") << "8.1." << false;
        QTest::newRow("letters") << "8.1-beta" << false;
    }
    void dottedVersions()
    {
        QFETCH(QString, version);
        QFETCH(bool, dotted);
        QCOMPARE(isDottedVersion(version), dotted);
    }

    // Name, acceptability and kind are separate results: ".zip" has the kind Archive and yet is
    // not acceptable, because nothing stands before the suffix. A name of unknown kind is not
    // acceptable either.
    void packageNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("acceptable");
        // The kind travels as int, so the column needs no metatype for PackageKind.
        QTest::addColumn<int>("kind");
        const int archive = int(PackageKind::Archive);
        const int installer = int(PackageKind::Installer);
        const int unknown = int(PackageKind::Unknown);
        QTest::newRow("zip") << "https://cdn.example/pkg/Tamso_8.1.0.zip" << "Tamso_8.1.0.zip" << true << archive;
        QTest::newRow("7z") << "https://cdn.example/Tamso-8.1.7z" << "Tamso-8.1.7z" << true << archive;
        QTest::newRow("rar") << "https://cdn.example/a/b/Tamso.rar" << "Tamso.rar" << true << archive;
        QTest::newRow("installer") << "https://cdn.example/setup.run" << "setup.run" << true << installer;
        // The name comes from the path alone; the ".exe" at the end of the query must not affect
        // the kind.
        QTest::newRow("query left out") << "https://cdn.example/setup.run?token=1&x=.exe" << "setup.run" << true
                                        << installer;
        QTest::newRow("fragment left out") << "https://cdn.example/p.zip#part" << "p.zip" << true << archive;
        QTest::newRow("ends with a slash") << "https://cdn.example/pkg/" << "" << false << unknown;
        QTest::newRow("unknown kind") << "https://cdn.example/pkg/setup.exe" << "setup.exe" << false << unknown;
        QTest::newRow("kind is case-sensitive") << "https://cdn.example/P.ZIP" << "P.ZIP" << false << unknown;
        QTest::newRow("no kind") << "https://cdn.example/pkg/Tamso" << "Tamso" << false << unknown;
        QTest::newRow("only a kind") << "https://cdn.example/.zip" << ".zip" << false << archive;
        QTest::newRow("blank") << "https://cdn.example/my%20pkg.zip" << "my pkg.zip" << false << archive;
        // Percent-encoding is decoded before the last part is taken: the path becomes a/../b.zip,
        // which leaves b.zip with no directory in it.
        QTest::newRow("encoded separator") << "https://cdn.example/a%2F..%2Fb.zip" << "b.zip" << true << archive;
        // A backslash does not split the name, so it stays in and makes the name unacceptable.
        QTest::newRow("backslash") << "https://cdn.example/a%5Cb.zip" << "a\\b.zip" << false << archive;
        QTest::newRow("not ascii") << "https://cdn.example/%E5%8C%85.zip" << QString::fromUtf8("包.zip") << false
                                   << archive;
        QTest::newRow("dot dot") << "https://cdn.example/pkg/.." << ".." << false << unknown;
    }
    // The last two checks use the expected name from the row, which equals the extracted one once
    // the first check has passed.
    void packageNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(bool, acceptable);
        QFETCH(int, kind);
        QCOMPARE(PackageName::fromAddress(address), name);
        QCOMPARE(PackageName::isAcceptable(name), acceptable);
        QCOMPARE(int(PackageName::kind(name)), kind);
    }

    // The suffix .sig goes at the end of the path, before any query, since appending it to the
    // whole address would change the query value instead: "?t=1" would become "?t=1.sig".
    void signatureAddress_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("signature");
        QTest::newRow("plain") << "https://cdn.example/pkg/Tamso.zip" << "https://cdn.example/pkg/Tamso.zip.sig";
        QTest::newRow("query stays after the path") << "https://cdn.example/Tamso.zip?t=1"
                                                    << "https://cdn.example/Tamso.zip.sig?t=1";
        // The %20 must stay encoded and the port must survive when the address is put together
        // again.
        QTest::newRow("port and encoded path") << "https://127.0.0.1:8443/a%20b/T.zip"
                                               << "https://127.0.0.1:8443/a%20b/T.zip.sig";
    }
    void signatureAddress()
    {
        QFETCH(QString, package);
        QFETCH(QString, signature);
        QCOMPARE(UpdateController::signatureAddress(package), signature);
    }

    // The change column selects one branch in signatures(). The empty string matches none of them,
    // so that row checks the package exactly as signed.
    void signatures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("verified");
        QTest::newRow("as signed") << "" << true;
        QTest::newRow("key in PEM form") << "pem key" << true;
        QTest::newRow("one byte of the package changed") << "package" << false;
        QTest::newRow("one bit of the signature changed") << "signature" << false;
        QTest::newRow("signature cut short") << "short" << false;
        QTest::newRow("signature with a line feed") << "longer" << false;
        QTest::newRow("another publisher's key") << "other key" << false;
        QTest::newRow("no key configured") << "no key" << false;
        QTest::newRow("key is no key") << "garbage key" << false;
        QTest::newRow("key of another kind") << "rsa key" << false;
        QTest::newRow("empty package") << "empty" << false;
        QTest::newRow("signed as an older version") << "older version" << false;
        QTest::newRow("signed as the version with more parts") << "longer version" << false;
        QTest::newRow("signed over the package alone") << "bytes alone" << false;
        QTest::newRow("no version to check") << "no version" << false;
    }
    // A valid package, version, signature and key are made first, then one of them is altered, and
    // the verifier must accept or refuse the result.
    void signatures()
    {
        QFETCH(QString, change);
        QFETCH(bool, verified);
        PackageSigner signer;
        QVERIFY(signer.isValid());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Tamso.zip"));
        QByteArray package(300000, '\0');
        // The cast keeps the low byte, so the content cycles through the byte values: i = 37 gives
        // 259, stored as 3.
        for (int i = 0; i < package.size(); ++i)
            package[i] = char(i * 7);
        QString version = QStringLiteral("8.1.0");
        QByteArray signature = signer.signPackage(package, version);
        // An Ed25519 signature has a fixed length of 64 bytes, which is why the rows with one byte
        // less and one byte more must both fail.
        QCOMPARE(signature.size(), PackageVerifier::kSignatureBytes);
        QString key = signer.publicKey();

        if (change == QLatin1String("pem key"))
            key = signer.publicKeyPem();
        else if (change == QLatin1String("package"))
            package[123456] = char(package[123456] ^ 1);
        else if (change == QLatin1String("signature"))
            signature[10] = char(signature[10] ^ 0x20);
        else if (change == QLatin1String("short"))
            signature.chop(1);
        else if (change == QLatin1String("longer"))
            signature.append('\n');
        else if (change == QLatin1String("other key"))
            key = PackageSigner().publicKey();
        else if (change == QLatin1String("no key"))
            key.clear();
        else if (change == QLatin1String("garbage key"))
            key = QStringLiteral("bm90IGEga2V5");
        else if (change == QLatin1String("rsa key"))
            key = PackageSigner::otherKindPublicKey();
        else if (change == QLatin1String("empty"))
            package.clear();
        else if (change == QLatin1String("older version"))
            signature = signer.signPackage(package, QStringLiteral("8.0.9"));
        else if (change == QLatin1String("longer version"))
            signature = signer.signPackage(package, QStringLiteral("8.1.0.0"));
        else if (change == QLatin1String("bytes alone"))
            signature = signer.sign(package);
        else if (change == QLatin1String("no version"))
            version.clear();

        // The verifier reads the package from disk, so the file has to be closed first for
        // buffered bytes to reach it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(package);
        out.close();
        QString error;
        // The error text must be empty exactly when verification succeeds, so a refusal without a
        // reason fails the test too.
        QCOMPARE(PackageVerifier::verifyPackage(file, version, signature, key, &error), verified);
        QCOMPARE(error.isEmpty(), verified);
    }

    // This runs the shell commands on a real file and checks their signature against both
    // PackageSigner and PackageVerifier. The signed message is three lines, each ended by a line
    // feed: a fixed tag, the version and the SHA-256 of the package in hex. The cut call drops the
    // file name that sha256sum prints after the digest.
    void releaseCommandsSignWhatTheUpdaterChecks()
    {
        // The commands docs/service-api.md gives for signing a release, word for word.
        const char *commands = R"sh(
printf 'tamso-update-package\n%s\n%s\n' "$VERSION" "$(sha256sum "$PACKAGE" | cut -d' ' -f1)" > "$PACKAGE.signed"
openssl pkeyutl -sign -rawin -inkey release.key -in "$PACKAGE.signed" -out "$PACKAGE.sig"
)sh";
        // QSKIP returns from the test function, so a machine lacking one of the tools reports a
        // skip and not a failure.
        for (const char *tool : {"sh", "openssl", "sha256sum", "cut"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("the release commands need sh, openssl, sha256sum and cut");
        }
        PackageSigner signer;
        QTemporaryDir dir;
        // The name must be release.key, because the openssl command refers to it literally.
        QVERIFY(UpdateTestFiles::writeFile(dir.filePath(QStringLiteral("release.key")), signer.privateKeyPem()));
        QByteArray package(200000, '\0');
        // Adding i >> 8 makes neighbouring blocks of 256 bytes differ: byte 0 is 0, while byte 256
        // is 3328 + 1, stored as 1.
        for (int i = 0; i < package.size(); ++i)
            package[i] = char(i * 13 + (i >> 8));
        const QString file = dir.filePath(QStringLiteral("Tamso_8.1.0.zip"));
        QVERIFY(UpdateTestFiles::writeFile(file, package));

        QProcess shell;
        // Starting from the system environment keeps PATH, which the shell needs to find openssl
        // and the other tools.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VERSION"), QStringLiteral("8.1.0"));
        environment.insert(QStringLiteral("PACKAGE"), QStringLiteral("Tamso_8.1.0.zip"));
        shell.setProcessEnvironment(environment);
        // The script uses relative names for the key, the package and its outputs, so it has to
        // run in the temporary directory.
        shell.setWorkingDirectory(dir.path());
        // With -e the shell stops if the printf line fails; otherwise the exit code would be that
        // of openssl alone.
        shell.start(QStringLiteral("sh"), {QStringLiteral("-e"), QStringLiteral("-c"), QString::fromLatin1(commands)});
        QVERIFY(shell.waitForFinished(30000));
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());

        QFile signatureFile(file + QStringLiteral(".sig"));
        QVERIFY(signatureFile.open(QIODevice::ReadOnly));
        const QByteArray signature = signatureFile.readAll();
        // Equal bytes show that the script and signPackage build the same message; one missing
        // line feed in either would give a different signature.
        QCOMPARE(signature, signer.signPackage(package, QStringLiteral("8.1.0"))); // Ed25519 signs deterministically
        QString error;
        QVERIFY2(PackageVerifier::verifyPackage(file, QStringLiteral("8.1.0"), signature, signer.publicKey(), &error),
                 qPrintable(error));
        // The same file and signature must fail under another version number, so a package cannot
        // be passed off as a newer release.
        QVERIFY(!PackageVerifier::verifyPackage(file, QStringLiteral("8.2.0"), signature, signer.publicKey(), &error));
    }

    // The configuration that ships must hold a key the verifier can use and must set no CA file of
    // its own.
    void shippedConfigurationNamesTheReleaseKeyOnly()
    {
        // SHIPPED_CONFIGURATION has to expand to a string literal, as QStringLiteral accepts
        // nothing else.
        const ProductConfiguration shipped = ProductConfiguration::read(QStringLiteral(SHIPPED_CONFIGURATION));
        QVERIFY(PackageVerifier::isUsableKey(shipped.publicKey));
        QVERIFY(shipped.caFile.isEmpty());
    }

    // A relative updateCaFile is resolved against the directory of the configuration file, not the
    // working directory of the process.
    void caFileIsRelativeToTheConfiguration()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("configure.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"Config": {"updateCaFile": "certs/ca.pem", "updatePublicKey": "x"}})");
        file.close();
        const ProductConfiguration read = ProductConfiguration::read(file.fileName());
        QCOMPARE(read.caFile, dir.filePath(QStringLiteral("certs/ca.pem")));
        QCOMPARE(read.publicKey, QStringLiteral("x"));
        // A configuration that cannot be found yields an empty key, and the "no key" row of
        // signatures_data shows that verification then refuses the package.
        QVERIFY(ProductConfiguration::read(dir.filePath(QStringLiteral("missing.json"))).publicKey.isEmpty());
    }
};

// The tests run under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestUpdatePackage)
#include "tst_updatepackage.moc"

// Archive packages: every entry is checked before anything is written, and a
// good package unpacks whole, in each of the three formats.

#include "archivepackage.h"
#include "packagebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

// Builds packages in memory with PackageBuilder and puts them through the name and link checks of
// ArchivePackage, then checkEntries and extractTo. The tests are driven by rows: a _data slot
// fills the columns and the slot of the same name fetches them, which needs the metatypes declared
// here. Tests that need a file write it through writePackage, or by hand for broken bytes, into a
// temporary folder of their own, so no test depends on another. A good package must pass both
// steps, while a bad entry must be refused by the check and also by unpacking without it.
Q_DECLARE_METATYPE(PackageBuilder::Format)
Q_DECLARE_METATYPE(QList<PackageEntry>)

namespace {

// The base of each package built here. The refused packages append their bad entry to it, so a new
// entry whose name collides with one of those (lib, a, d, x, p and so on) would change what their
// rows test.
QList<PackageEntry> goodEntries()
{
    // The readme is larger than 64 KiB and its name starts with "./", yet it must come out as
    // readme.txt. The link in bin climbs one level from its own folder, so "../config" is the
    // package's config folder.
    return {PackageEntry::folder("bin/"),
            PackageEntry::file("bin/Tamsodesk", "#!/bin/sh\necho new\n", 0755),
            PackageEntry::file("config/config.ini", "[AppInfo]\nversion=8.1.0\n"),
            PackageEntry::file("./readme.txt", QByteArray(70000, 'r')),
            PackageEntry::link("current", "bin/Tamsodesk"),
            PackageEntry::link("bin/config", "../config")};
}

// The column name and type must match the QFETCH in the slot that uses these rows.
void addFormats()
{
    QTest::addColumn<PackageBuilder::Format>("format");
    QTest::newRow("zip") << PackageBuilder::Zip;
    QTest::newRow("7z") << PackageBuilder::SevenZip;
    QTest::newRow("rar") << PackageBuilder::Rar;
}

} // namespace

class TestArchivePackage : public QObject
{
    Q_OBJECT

private slots:
    // A name is judged part by part, with the backslash as a separator too, and any ".." part
    // refuses it even where the path would stay inside.
    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "Tamsodesk" << true;
        QTest::newRow("nested") << "lib/plugins/libx.so" << true;
        QTest::newRow("this folder") << "./lib/x" << true;
        // No part here equals "..", so a plain search for two dots would refuse this name wrongly.
        QTest::newRow("dots inside a name") << "a..b/..c" << true;
        QTest::newRow("folder") << "lib/" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading slash") << "/etc/cron.d/x" << false;
        QTest::newRow("leading backslash") << "\\Windows\\x" << false;
        // Without a slash this is still no plain relative name on Windows: it means x in the
        // current folder of drive C.
        QTest::newRow("drive letter") << "C:x" << false;
        QTest::newRow("drive letter and folder") << "d:/x" << false;
        // One level down and two up ends one above the package: 1 - 2 = -1.
        QTest::newRow("parent part") << "lib/../../x" << false;
        QTest::newRow("parent part alone") << ".." << false;
        QTest::newRow("parent part with backslashes") << "lib\\..\\..\\x" << false;
        // This resolves to the package's own root and never leaves it, but a name may hold no ".."
        // at all.
        QTest::newRow("parent part at the end") << "lib/.." << false;
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(ArchivePackage::isSafeName(name), safe);
    }

    // Unlike a name, a link target may climb. It is resolved from the folder the link stands in,
    // so what counts is the depth of that folder and that the path never drops below zero on its
    // way.
    void linkTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("safe");
        QTest::newRow("beside") << "current" << "bin/Tamsodesk" << true;
        QTest::newRow("up to a sibling") << "bin/config" << "../config" << true;
        // The link stands at depth 2, and two steps up reach depth 0, the package root, which is
        // still inside.
        QTest::newRow("up twice from two deep") << "a/b/link" << "../../x" << true;
        QTest::newRow("this folder") << "link" << "./x" << true;
        QTest::newRow("out of the package") << "link" << "../outside" << false;
        // Depth 1 with two steps up gives -1, outside.
        QTest::newRow("out from one deep") << "a/link" << "../../x" << false;
        // The depth runs 0, 1, 0, -1. Counting only the leading ".." parts would miss it.
        QTest::newRow("down and out") << "link" << "sub/../../x" << false;
        QTest::newRow("absolute") << "link" << "/etc/passwd" << false;
        QTest::newRow("drive") << "link" << "C:\\Windows" << false;
        QTest::newRow("backslash root") << "link" << "\\x" << false;
        QTest::newRow("empty") << "link" << "" << false;
    }
    void linkTargets()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(bool, safe);
        QCOMPARE(ArchivePackage::isSafeLinkTarget(name, target), safe);
    }

    void goodPackageUnpacksWhole_data() { addFormats(); }
    // Runs the two steps in their normal order, the check first and then unpacking into a folder
    // that exists already, and compares what arrived with goodEntries.
    void goodPackageUnpacksWhole()
    {
        QFETCH(PackageBuilder::Format, format);
        QTemporaryDir dir;
        const QString file = writePackage(dir, format, goodEntries());
        const ArchivePackage package(file);
        QString error;
        QVERIFY2(package.checkEntries(&error), qPrintable(error));

        const QString target = dir.filePath(QStringLiteral("staging"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY2(package.extractTo(target, &error), qPrintable(error));
        QCOMPARE(read(target + QStringLiteral("/bin/Tamsodesk")), QByteArray("#!/bin/sh\necho new\n"));
        QVERIFY(QFileInfo(target + QStringLiteral("/bin/Tamsodesk")).isExecutable());
        QCOMPARE(read(target + QStringLiteral("/config/config.ini")), QByteArray("[AppInfo]\nversion=8.1.0\n"));
        QCOMPARE(read(target + QStringLiteral("/readme.txt")), QByteArray(70000, 'r'));
        // symLinkTarget gives an absolute path although the package stores a relative target, so
        // the expected side is made absolute too.
        QCOMPARE(QFile::symLinkTarget(target + QStringLiteral("/current")),
                 QFileInfo(target + QStringLiteral("/bin/Tamsodesk")).absoluteFilePath());
        QCOMPARE(QFileInfo(target + QStringLiteral("/bin/config")).symLinkTarget(),
                 QFileInfo(target + QStringLiteral("/config")).canonicalFilePath());
        // Nothing may be left beside the package and the target folder. The capital T sorts before
        // the small s, which fixes the order of the expected list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({QStringLiteral("Tamso.") + PackageBuilder::extension(format), QStringLiteral("staging")}));
    }

    // Nine rows for each of the three formats and five more for RAR alone, each a good package
    // with one bad entry or one bad group of entries added.
    void hostileEntryRefusesThePackage_data()
    {
        QTest::addColumn<PackageBuilder::Format>("format");
        QTest::addColumn<QList<PackageEntry>>("bad");
        const QList<PackageBuilder::Format> all{PackageBuilder::Zip, PackageBuilder::SevenZip, PackageBuilder::Rar};
        for (PackageBuilder::Format format : all) {
            const QByteArray kind = PackageBuilder::extension(format).toLatin1();
            QTest::newRow(kind + ": parent part") << format << QList<PackageEntry>{PackageEntry::file("a/../../evil", "x")};
            // The link stands in lib at depth 1, so two steps up leave the package.
            QTest::newRow(kind + ": link out of the package")
                << format << QList<PackageEntry>{PackageEntry::link("lib/up", "../../outside")};
            QTest::newRow(kind + ": absolute link")
                << format << QList<PackageEntry>{PackageEntry::link("etc", "/etc")};
            // Each target stays inside on its own; followed through the other link, one leaves.
            QTest::newRow(kind + ": chain of links")
                << format << QList<PackageEntry>{PackageEntry::link("a/up", ".."), PackageEntry::link("escape", "a/up/../..")};
            // When the first link is read the second is not known yet, and a/up still looks like a
            // plain folder: 2 - 2 = 0. Once a/up is the package root, the two steps up end at -2.
            // Links therefore have to be judged against the whole list, not just against the
            // entries before them.
            QTest::newRow(kind + ": chain of links, the later one turning the earlier")
                << format << QList<PackageEntry>{PackageEntry::link("escape", "a/up/../.."), PackageEntry::link("a/up", "..")};
            // x/here is x itself, and x/y/up leads to x/here, so it is x as well. Going up twice
            // from there passes the root and leaves the package, while the text alone counts 3 - 2
            // = 1.
            QTest::newRow(kind + ": chain of three links")
                << format
                << QList<PackageEntry>{PackageEntry::link("x/here", "."), PackageEntry::link("x/y/up", "../here"),
                                       PackageEntry::link("out", "x/y/up/../..")};
            // Both targets are harmless as text, but following them never reaches an end, so the
            // check has to notice the loop or limit its steps.
            QTest::newRow(kind + ": links in a loop")
                << format << QList<PackageEntry>{PackageEntry::link("p", "q"), PackageEntry::link("q", "p")};
            // With lib pointing at the package root, lib/evil would be written as evil, a path
            // that no entry names.
            QTest::newRow(kind + ": entry behind an earlier link")
                << format << QList<PackageEntry>{PackageEntry::link("lib", "."), PackageEntry::file("lib/evil", "x")};
            // The folder d has no entry of its own here and exists only through d/kept, yet a link
            // may not take its place.
            QTest::newRow(kind + ": link where a folder of the package is")
                << format << QList<PackageEntry>{PackageEntry::file("d/kept", "x"), PackageEntry::link("d", "x")};
        }
        // The RAR writer takes any bytes as a name.
        QTest::newRow("rar: empty name") << PackageBuilder::Rar << QList<PackageEntry>{PackageEntry::file("", "x")};
        QTest::newRow("rar: leading slash")
            << PackageBuilder::Rar << QList<PackageEntry>{PackageEntry::file("/tmp/evil", "x")};
        QTest::newRow("rar: leading backslash")
            << PackageBuilder::Rar << QList<PackageEntry>{PackageEntry::file("\\evil", "x")};
        QTest::newRow("rar: drive letter")
            << PackageBuilder::Rar << QList<PackageEntry>{PackageEntry::file("C:evil", "x")};
        QTest::newRow("rar: backslash parent part")
            << PackageBuilder::Rar << QList<PackageEntry>{PackageEntry::file("a\\..\\..\\evil", "x")};
    }
    // Each step gets a fresh ArchivePackage, so unpacking cannot lean on the result of the check
    // before it.
    void hostileEntryRefusesThePackage()
    {
        QFETCH(PackageBuilder::Format, format);
        QFETCH(QList<PackageEntry>, bad);
        QTemporaryDir dir;
        // The bad entry comes last: the good ones before it must not be written either.
        const QString file = writePackage(dir, format, goodEntries() + bad);
        QString error;
        QVERIFY(!ArchivePackage(file).checkEntries(&error));
        QVERIFY(!error.isEmpty());

        // Unpacking on its own checks each entry again and stops at the bad one.
        const QString target = dir.filePath(QStringLiteral("a/b/staging"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(!ArchivePackage(file).extractTo(target, &error));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("evil"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a/evil"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil")));
    }

    void writingThroughALinkIsRefused()
    {
        // Each entry passes on its own, but the second would land behind the link.
        QTemporaryDir dir;
        // Here lib is the target folder itself, so lib/x would appear as x directly in it, the
        // path looked for at the end.
        const QString file = writePackage(dir, PackageBuilder::Rar,
                                          {PackageEntry::link("lib", "."), PackageEntry::file("lib/x", "x")});
        QString error;
        QVERIFY(!ArchivePackage(file).checkEntries(&error));
        // Pins the reason as well as the refusal, so a package turned down for something else does
        // not pass this test.
        QVERIFY(error.contains(QStringLiteral("behind the link")));
        const QString target = dir.filePath(QStringLiteral("staging"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(!ArchivePackage(file).extractTo(target, &error));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/x")));
    }

    void unreadablePackages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray zip = PackageBuilder::build(PackageBuilder::Zip, goodEntries());
        const QByteArray rar = PackageBuilder::build(PackageBuilder::Rar, goodEntries());
        QTest::newRow("not an archive") << QByteArray("MZ this is no archive at all");
        // A zip keeps its central directory at the end, so the first half has lost it.
        QTest::newRow("cut short zip") << zip.left(zip.size() / 2);
        QTest::newRow("cut short rar") << rar.left(rar.size() / 2);
        // A package without a single entry counts as a failure, not as an update with nothing to
        // do.
        QTest::newRow("empty zip") << PackageBuilder::build(PackageBuilder::Zip, {});
        QTest::newRow("tar is not a package format") << tarOf("Tamsodesk");
    }
    void unreadablePackages()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The file is called a zip in every row, so the RAR bytes stand under a name that does not
        // fit them.
        const QString file = dir.filePath(QStringLiteral("Tamso.zip"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closing flushes what QFile still buffers; before that, ArchivePackage could find a file
        // shorter than the row intends.
        out.close();
        QString error;
        QVERIFY(!ArchivePackage(file).checkEntries(&error));
        QVERIFY(!error.isEmpty());
    }

private:
    // Returns an empty path when the package cannot be built or not fully written. The file is
    // closed, and so complete on disk, by the time the caller has its path.
    static QString writePackage(QTemporaryDir &dir, PackageBuilder::Format format, const QList<PackageEntry> &entries)
    {
        const QByteArray bytes = PackageBuilder::build(format, entries);
        if (bytes.isEmpty())
            return QString();
        const QString file = dir.filePath(QStringLiteral("Tamso.") + PackageBuilder::extension(format));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return QString();
        return file;
    }
    // A file that cannot be opened reads as empty. The contents compared here are not empty, so a
    // missing file still fails its comparison.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A one-file ustar archive.
    static QByteArray tarOf(const QByteArray &name)
    {
        QByteArray header(512, '\0');
        header.replace(0, name.size(), name);
        header.replace(100, 8, "0000644\0");
        header.replace(108, 8, "0000000\0");
        header.replace(116, 8, "0000000\0");
        header.replace(124, 12, "00000000001\0");
        header.replace(136, 12, "14000000000\0");
        header[156] = '0';
        header.replace(257, 6, "ustar\0");
        header.replace(263, 2, "00");
        header.replace(148, 8, "        ");
        int sum = 0;
        for (char c : header)
            sum += quint8(c);
        header.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
        return header + QByteArray("x").leftJustified(512, '\0') + QByteArray(1024, '\0');
    }
};

// Needs no GUI application object, so the test runs without a display.
QTEST_GUILESS_MAIN(TestArchivePackage)
#include "tst_archivepackage.moc"

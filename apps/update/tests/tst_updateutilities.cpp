// The updater's helpers: the installed product's folders and config.ini, the
// folder utilities, the settings file, and the blocking requests.

#include "dirutil.h"
#include "httputil.h"
#include "producttree.h"
#include "settingutil.h"
#include "testhttpserver.h"
#include "updatetestfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

using UpdateTestFiles::writeFile;
using UpdateTestFiles::fileBytes;

class TestUpdateUtilities : public QObject
{
    Q_OBJECT

private slots:
    void foldersAroundTheUpdater()
    {
        const ProductTree tree(QStringLiteral("/opt/tamso/8.0.0/temp"));
        QCOMPARE(tree.versionDir(), QStringLiteral("/opt/tamso/8.0.0"));
        QCOMPARE(tree.productDir(), QStringLiteral("/opt/tamso"));
        QCOMPARE(tree.launcherConfig(), QStringLiteral("/opt/tamso/config.ini"));
        QCOMPARE(tree.launcherProgram(), QStringLiteral("/opt/tamso/Launcher"));
        QCOMPARE(tree.productConfiguration(), QStringLiteral("/opt/tamso/8.0.0/config/configure.json"));
        QCOMPARE(tree.versionFolder(QStringLiteral("8.1.0")), QStringLiteral("/opt/tamso/8.1.0"));
    }

    void launcherVersionIsTheOnlyChange_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("plain") << QByteArray("[version]\npath=/p/\nversion=8.0.0\nname=Tamsodesk\n")
                               << QByteArray("[version]\npath=/p/\nversion=8.1.0\nname=Tamsodesk\n");
        QTest::newRow("other sections, comments, blanks and line ends stay")
            << QByteArray("; product\r\n[other]\r\nversion=1\r\n[ Version ]\r\nPATH = /p/\r\n Version = 8.0.0 \r\nname=T\r\n")
            << QByteArray("; product\r\n[other]\r\nversion=1\r\n[ Version ]\r\nPATH = /p/\r\nversion=8.1.0\r\nname=T\r\n");
        QTest::newRow("missing key is added")
            << QByteArray("[version]\npath=/p/\nname=T\n") << QByteArray("[version]\nversion=8.1.0\npath=/p/\nname=T\n");
        QTest::newRow("only the first key counts")
            << QByteArray("[version]\nversion=8.0.0\nversion=7\n") << QByteArray("[version]\nversion=8.1.0\nversion=7\n");
    }
    void launcherVersionIsTheOnlyChange()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const ProductTree tree(dir.filePath(QStringLiteral("8.0.0/temp")));
        QVERIFY(writeFile(tree.launcherConfig(), before));
        QString error;
        QVERIFY2(tree.setLauncherVersion(QStringLiteral("8.1.0"), &error), qPrintable(error));
        QCOMPARE(fileBytes(tree.launcherConfig()), after);
        QCOMPARE(tree.launcherEntry().version, QStringLiteral("8.1.0"));
    }

    void launcherWithoutItsSectionIsLeftAlone()
    {
        QTemporaryDir dir;
        const ProductTree tree(dir.filePath(QStringLiteral("8.0.0/temp")));
        QString error;
        QVERIFY(!tree.setLauncherVersion(QStringLiteral("8.1.0"), &error));
        QVERIFY(writeFile(tree.launcherConfig(), "[other]\nversion=1\n"));
        QVERIFY(!tree.setLauncherVersion(QStringLiteral("8.1.0"), &error));
        QCOMPARE(fileBytes(tree.launcherConfig()), QByteArray("[other]\nversion=1\n"));
        QVERIFY(!tree.launcherNamesThisTree(&error));
    }

    void launcherMustNameThisTree_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("named");
        QTest::newRow("this folder") << "%1/" << true;
        QTest::newRow("without the separator") << "%1" << true;
        QTest::newRow("another folder") << "%1/8.0.0/" << false;
        QTest::newRow("missing folder") << "/nowhere/" << false;
    }
    void launcherMustNameThisTree()
    {
        QFETCH(QString, path);
        QFETCH(bool, named);
        QTemporaryDir dir;
        const ProductTree tree(dir.filePath(QStringLiteral("8.0.0/temp")));
        QVERIFY(QDir().mkpath(tree.updaterFolder()));
        QVERIFY(writeFile(tree.launcherConfig(),
                          QStringLiteral("[version]\npath=%1\nversion=8.0.0\nname=Tamsodesk\n").arg(path.arg(dir.path())).toUtf8()));
        QString error;
        QCOMPARE(tree.launcherNamesThisTree(&error), named);
    }

    void olderVersionsGo_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("the one before the current stays")
            << QStringList{"7.0.0", "7.5.0", "7.10.0", "8.0.0"} << "8.0.0" << QStringList{"7.10.0", "8.0.0"};
        QTest::newRow("newer folders are not ours to judge")
            << QStringList{"7.0.0", "7.5.0", "8.0.0", "9.0"} << "8.0.0" << QStringList{"7.5.0", "8.0.0", "9.0"};
        QTest::newRow("only the current") << QStringList{"8.0.0"} << "8.0.0" << QStringList{"8.0.0"};
        QTest::newRow("other folders stay") << QStringList{"7.0", "7.1", "8.0", "data", "8.0-old"} << "8.0"
                                            << QStringList{"7.1", "8.0", "8.0-old", "data"};
        QTest::newRow("a current that is no version removes nothing")
            << QStringList{"7.0", "7.1", "8.0"} << "latest" << QStringList{"7.0", "7.1", "8.0"};
        QTest::newRow("staging left by a broken update goes")
            << QStringList{"8.0", ".update-staging-8.1", ".update-staging-8.1-replaced"} << "8.0" << QStringList{"8.0"};
    }
    void olderVersionsGo()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, current);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        for (const QString &folder : folders)
            QVERIFY(writeFile(dir.filePath(folder + QStringLiteral("/lib/libx.so")), "x"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config.ini")),
                          QStringLiteral("[version]\npath=%1/\nversion=%2\nname=T\n").arg(dir.path(), current).toUtf8()));
        ProductTree(dir.filePath(current + QStringLiteral("/temp"))).removeOldVersions();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), kept);
    }

    void theRunningVersionIsNeverRemoved()
    {
        QTemporaryDir dir;
        for (const char *folder : {"6.0", "7.0", "8.0"})
            QVERIFY(writeFile(dir.filePath(QString::fromLatin1(folder) + QStringLiteral("/Tamsodesk")), "x"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config.ini")),
                          QStringLiteral("[version]\npath=%1/\nversion=8.0\nname=T\n").arg(dir.path()).toUtf8()));
        ProductTree(dir.filePath(QStringLiteral("6.0/temp"))).removeOldVersions();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({QStringLiteral("6.0"), QStringLiteral("7.0"), QStringLiteral("8.0")}));
    }

    void removeDir()
    {
        QTemporaryDir dir;
        QVERIFY(!DirUtil::removeDir(QString()));
        QVERIFY(DirUtil::removeDir(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("outside/keep.txt")), "keep"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("gone/a/b/c.txt")), "c"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("gone/.hidden")), "h"));
        // A link inside goes as a link; what it points at stays.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("gone/a/link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("gone/dangling"))));
        QVERIFY(DirUtil::removeDir(dir.filePath(QStringLiteral("gone"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("outside/keep.txt"))), QByteArray("keep"));
    }

    void listFiles()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a.txt")), "a"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("sub/b.txt")), "b"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("sub/deeper/c.txt")), "c"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("empty"))));
        QStringList names;
        for (const QFileInfo &file : DirUtil::listFiles(dir.path()))
            names << QDir(dir.path()).relativeFilePath(file.absoluteFilePath());
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("a.txt"), QStringLiteral("sub/b.txt"),
                                     QStringLiteral("sub/deeper/c.txt")}));
        QVERIFY(DirUtil::listFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    void syncTree()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("tree/a.txt")), "a"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("tree/sub/.hidden")), "h"));
        // Links are not followed, a dangling one included.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("tree/dangling"))));
        QVERIFY(DirUtil::syncTree(dir.filePath(QStringLiteral("tree"))));
        QVERIFY(DirUtil::syncFolder(dir.path()));
        QVERIFY(!DirUtil::syncTree(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!DirUtil::syncFolder(dir.filePath(QStringLiteral("tree/a.txt"))));
    }

    void settingsLiveBesideTheUpdater()
    {
        QTemporaryDir dir;
        ProductTree::setUpdaterDir(dir.path());
        qApp->setProperty("serverName", QStringLiteral("vureZiruroDedozoz"));
        SettingUtil *settings = SettingUtil::getInstance();
        QCOMPARE(settings->fileName(), dir.filePath(QStringLiteral("vureZiruroDedozoz.config")));
        settings->beginGroup(QStringLiteral("update"));
        settings->setValue(QStringLiteral("last"), QStringLiteral("8.1.0"));
        settings->endGroup();
        QCOMPARE(settings->value(QStringLiteral("update/last")).toString(), QStringLiteral("8.1.0"));
        settings->sync();
        QVERIFY(fileBytes(settings->fileName()).contains("last=8.1.0"));
        ProductTree::setUpdaterDir(QString());
    }

    void blockingRequests()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setFileReply(QStringLiteral("/notes"), "notes");
        server.setJsonReply(QStringLiteral("/form"), "{}");
        HttpUtil http;
        QList<QVariantMap> messages;
        connect(&http, &HttpUtil::readyRead, this, [&messages](const QVariantMap *message) {
            messages << *message;
            delete message;
        });

        QCOMPARE(http.fetchData(QStringLiteral("notes"), QNetworkRequest(server.url(QStringLiteral("/notes")))),
                 QByteArray("notes"));
        QCOMPARE(http.fetchData(QStringLiteral("missing"), QNetworkRequest(server.url(QStringLiteral("/missing")))),
                 QByteArray());
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"a\""));
        part.setBody("1");
        form->append(part);
        QCOMPARE(http.getData(QNetworkRequest(server.url(QStringLiteral("/form"))), form), QByteArray("{}"));
        QVERIFY(server.lastRequest(QStringLiteral("/form")).body.contains("name=\"a\""));

        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.at(0).value(QStringLiteral("type")).toString(), QStringLiteral("notes"));
        QCOMPARE(messages.at(0).value(QStringLiteral("result")).toInt(), 0);
        QCOMPARE(messages.at(1).value(QStringLiteral("type")).toString(), QStringLiteral("missing"));
        QCOMPARE(messages.at(1).value(QStringLiteral("result")).toInt(), 1);
        QCOMPARE(messages.at(1).value(QStringLiteral("data")).toString(), QStringLiteral("QNetworkReply::NetworkError"));
        QCOMPARE(messages.at(2).value(QStringLiteral("result")).toInt(), 0);
    }
};

QTEST_MAIN(TestUpdateUtilities)
#include "tst_updateutilities.moc"

/*
 * Drives the FileManager singleton through plain files, relative paths and INI keys, and looks at
 * the disk with QFileInfo where the manager's own answer would prove too little. Each slot first
 * builds its own TempAppEnvironment and keeps its files under appDir, so the tests do not depend
 * on each other's files. Failures are checked through two channels, the returned result and the
 * error text filled in by reference.
 */
#include "filemanager.h"
#include "tempappenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

class TestFileManager : public QObject
{
    Q_OBJECT
private slots:
    void writeReadAppend();
    void emptyWriteStillCountsAsSuccess();
    void relativePathsResolveInAppFolder();
    void missingFilesFailWithText_data();
    void missingFilesFailWithText();
    void openCreatesFile();
    void deleteRefusesFolder();
    void iniRoundTrip();
};

void TestFileManager::writeReadAppend()
{
    TempAppEnvironment env;
    FileManager &files = FileManager::Instance();
    const QString path = env.appDir() + "/deep/er/notes.txt";
    QString error;
    // Neither deep nor er exists yet, so writeFile has to create the missing folders itself.
    QVERIFY(files.writeFile(path, QStringLiteral("第一行\n"), error) > 0);
    QVERIFY(files.appendFile(path, QStringLiteral("second"), error) > 0);
    QString content;
    QVERIFY(files.readFile(path, content, error));
    // The text after the append holds both parts, and the Chinese characters show that writing and
    // reading agree on the encoding.
    QCOMPARE(content, QStringLiteral("第一行\nsecond"));
    QVERIFY(files.existFile(path));

    // Writing to an existing file replaces its content; nothing of the two earlier lines may
    // remain.
    QVERIFY(files.writeFile(path, QStringLiteral("replaced"), error) > 0);
    QVERIFY(files.readFile(path, content, error));
    QCOMPARE(content, QStringLiteral("replaced"));
    QVERIFY(files.deleteFile(path, error));
    QVERIFY(!files.existFile(path));
}

void TestFileManager::emptyWriteStillCountsAsSuccess()
{
    TempAppEnvironment env;
    QString error;
    // Zero bytes of content must not give a zero result, because callers take zero for failure.
    // Compare with != 0 here and not with > 0.
    QVERIFY(FileManager::Instance().writeFile(env.appDir() + "/empty.txt", QString(), error) != 0);
    QCOMPARE(QFileInfo(env.appDir() + "/empty.txt").size(), 0);
}

void TestFileManager::relativePathsResolveInAppFolder()
{
    TempAppEnvironment env;
    QString error;
    QVERIFY(FileManager::Instance().writeFile("data/rel.txt", "x", error) > 0);
    // The absolute path is checked on disk, since existFile would agree with writeFile even if
    // both resolved against the wrong folder.
    QVERIFY(QFileInfo::exists(env.appDir() + "/data/rel.txt"));
    QVERIFY(FileManager::Instance().existFile("data/rel.txt"));
}

void TestFileManager::missingFilesFailWithText_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("read") << "read";
    QTest::newRow("delete") << "delete";
    QTest::newRow("readINI") << "readINI";
}

void TestFileManager::missingFilesFailWithText()
{
    QFETCH(QString, operation);
    TempAppEnvironment env;
    const QString path = env.appDir() + "/missing.txt";
    QString error;
    QString out;
    // It starts as true, so a call that fails to report its failure cannot pass unnoticed.
    bool ok = true;
    if (operation == "read")
        ok = FileManager::Instance().readFile(path, out, error);
    else if (operation == "delete")
        ok = FileManager::Instance().deleteFile(path, error);
    else
        ok = FileManager::Instance().readINI(path, "a/b", out, error);
    // In the readINI row the whole file is absent; a missing key in an existing file is covered by
    // iniRoundTrip.
    QVERIFY(!ok);
    QVERIFY(error.contains("not found"));
    QVERIFY(!FileManager::Instance().existFile(path));
}

void TestFileManager::openCreatesFile()
{
    TempAppEnvironment env;
    QString error;
    const QString path = env.appDir() + "/new/open.txt";
    QVERIFY2(FileManager::Instance().openFile(path, error), qPrintable(error));
    QVERIFY(QFileInfo(path).isFile());
    // An empty path has no file to create, so the call must fail and say why.
    QVERIFY(!FileManager::Instance().openFile(QString(), error));
    QVERIFY(!error.isEmpty());
}

void TestFileManager::deleteRefusesFolder()
{
    TempAppEnvironment env;
    QString error;
    QVERIFY(!FileManager::Instance().deleteFile(env.appDir(), error));
    QVERIFY(QFileInfo(env.appDir()).isDir());
    // The folder is still there, yet existFile answers false: it speaks for files and not for
    // directories.
    QVERIFY(!FileManager::Instance().existFile(env.appDir()));
}

void TestFileManager::iniRoundTrip()
{
    TempAppEnvironment env;
    const QString ini = env.appDir() + "/cfg/settings.ini";
    QString error;
    QString value;
    QVERIFY(FileManager::Instance().writeINI(ini, "AppInfo/version", "2.3.4", error));
    // The second write goes to the same file under another section, and the version read
    // afterwards shows that it kept the first entry.
    QVERIFY(FileManager::Instance().writeINI(ini, "Page/title", QStringLiteral("课程"), error));
    QVERIFY(FileManager::Instance().readINI(ini, "AppInfo/version", value, error));
    QCOMPARE(value, QStringLiteral("2.3.4"));
    QVERIFY(FileManager::Instance().readINI(ini, "Page/title", value, error));
    QCOMPARE(value, QStringLiteral("课程"));
    QVERIFY(!FileManager::Instance().readINI(ini, "AppInfo/missing", value, error));
    QVERIFY(error.contains("key not found"));
    // A value without a key has nowhere to go, so an empty key is refused.
    QVERIFY(!FileManager::Instance().writeINI(ini, QString(), "v", error));
}

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"

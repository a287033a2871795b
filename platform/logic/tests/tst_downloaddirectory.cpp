#include "downloaddirectorymanager.h"
#include "path.h"
#include "tempappenvironment.h"
#include "userdatautil.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestDownloadDirectory : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TempAppEnvironment>(); QVERIFY(m_env->isValid()); }
    void cleanup() { m_env.reset(); }

    void emptySettingUsesAndStoresTheLocalDataFolder()
    {
        DownloadDirectoryManager manager;
        QVERIFY(manager.initDownloadDirectory());
        const QString root = PATH::Instance().localDataPath();
        QCOMPARE(UserDataUtil::getInstance()->getValue("documentCacheDirectory").toString(), root);
        QCOMPARE(manager.downloadDirectory(), root);
        QVERIFY(QFileInfo(root + "/视频").isDir());
        QVERIFY(QFileInfo(root + "/讲义").isDir());
        QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 0);  // the write probe is gone
    }

    void chosenFolderIsPrepared()
    {
        const QString chosen = m_env->filePath("downloads/课程");
        UserDataUtil::getInstance()->setValue("documentCacheDirectory", chosen);
        DownloadDirectoryManager manager;
        QVERIFY(manager.initDownloadDirectory());
        QCOMPARE(manager.downloadDirectory(), chosen);
        QVERIFY(QFileInfo(chosen + "/视频").isDir());
    }

    void unusableChosenFolderFallsBackToTheLocalDataFolder()
    {
        QVERIFY(m_env->writeFile("blocker", "a file, not a folder"));
        UserDataUtil::getInstance()->setValue("documentCacheDirectory", m_env->filePath("blocker/sub"));
        DownloadDirectoryManager manager;
        QSignalSpy changed(&manager, &DownloadDirectoryManager::downloadDirectoryChanged);
        QVERIFY(manager.initDownloadDirectory());
        const QString root = PATH::Instance().localDataPath();
        QCOMPARE(manager.downloadDirectory(), root);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), root);
    }

    void changingTheFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("new folder") << "mine" << true << true;
        QTest::newRow("relative") << "mine" << false << false;
        QTest::newRow("under a file") << "blocker/x" << true << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void changingTheFolder()
    {
        QFETCH(QString, relative);
        QFETCH(bool, absolute);
        QFETCH(bool, accepted);
        QVERIFY(m_env->writeFile("blocker", "x"));
        DownloadDirectoryManager manager;
        QVERIFY(manager.initDownloadDirectory());
        const QString before = manager.downloadDirectory();
        const QString path = absolute ? m_env->filePath(relative) : relative;
        QString error;
        QCOMPARE(manager.setDownloadDirectory(path, error), accepted);
        QCOMPARE(manager.downloadDirectory(), accepted ? QDir::cleanPath(path) : before);
        QCOMPARE(error.isEmpty(), accepted);
    }

private:
    std::unique_ptr<TempAppEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestDownloadDirectory)
#include "tst_downloaddirectory.moc"

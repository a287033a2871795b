/*
 * Tests how DownloadDirectoryManager picks, prepares, stores and changes the download folder. Each
 * test gets a new temporary environment and so starts with no folder stored. The tests set
 * documentCacheDirectory through UserDataUtil or call the manager, then check the stored value,
 * the folders on disk and the change signal. They cover the fallback to the local data folder as
 * well as refusals that must leave the earlier choice intact.
 */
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
        // Initialising writes the fallback into the setting, not only into the manager.
        QCOMPARE(UserDataUtil::getInstance()->getValue("documentCacheDirectory").toString(), root);
        QCOMPARE(manager.downloadDirectory(), root);
        QVERIFY(QFileInfo(root + "/视频").isDir());
        QVERIFY(QFileInfo(root + "/讲义").isDir());
        // Hidden files are counted too, so a leftover probe with a dotted name would show. Folders
        // are not part of the filter, so the two subfolders do not disturb the zero.
        QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 0);  // the write probe is gone
    }

    void chosenFolderIsPrepared()
    {
        // Neither level of this path exists yet, so the manager has to create the whole chain and
        // its subfolders.
        const QString chosen = m_env->filePath("downloads/课程");
        UserDataUtil::getInstance()->setValue("documentCacheDirectory", chosen);
        DownloadDirectoryManager manager;
        QVERIFY(manager.initDownloadDirectory());
        QCOMPARE(manager.downloadDirectory(), chosen);
        QVERIFY(QFileInfo(chosen + "/视频").isDir());
    }

    void unusableChosenFolderFallsBackToTheLocalDataFolder()
    {
        // A plain file in the way makes creating blocker/sub fail whatever rights the test runs
        // with.
        QVERIFY(m_env->writeFile("blocker", "a file, not a folder"));
        UserDataUtil::getInstance()->setValue("documentCacheDirectory", m_env->filePath("blocker/sub"));
        DownloadDirectoryManager manager;
        // The spy must exist before initialisation, because the signal is sent during that call.
        QSignalSpy changed(&manager, &DownloadDirectoryManager::downloadDirectoryChanged);
        QVERIFY(manager.initDownloadDirectory());
        const QString root = PATH::Instance().localDataPath();
        QCOMPARE(manager.downloadDirectory(), root);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), root);
    }

    void fallbackIsShownWhileNoneIsStored()
    {
        const QString fallback = PATH::Instance().localDataPath();
        QCOMPARE(DownloadDirectoryManager::fallbackDirectory(), fallback);
        QCOMPARE(DownloadDirectoryManager::storedDirectory(), QString());
        QCOMPARE(DownloadDirectoryManager::downloadDirectory(), fallback);
        // Reading stores nothing: the dialog shows the fallback as it is.
        QVERIFY(!UserDataUtil::getInstance()->getValue("documentCacheDirectory").isValid());
        // settledDirectory() stores what it returns, so it must come after the checks that plain
        // reading leaves the setting unset.
        QCOMPARE(DownloadDirectoryManager::settledDirectory(), fallback);
        QCOMPARE(DownloadDirectoryManager::storedDirectory(), fallback);
    }

    // Each row gives a path, whether it is accepted and the exact message of a refusal. Relative
    // and empty paths are turned down with the same text. The row with /proc/self relies on Linux.
    void changingTheFolder_data()
    {
        QTest::addColumn<QString>("path"); // relative to the test folder when it starts with "@"
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message"); // "@" for the test folder
        QTest::newRow("new folder") << "@/mine" << true << "";
        // The stored value is compared in its cleaned form, so "@/mine/" must end up as "@/mine".
        QTest::newRow("with a trailing slash") << "@/mine/" << true << "";
        QTest::newRow("relative") << "mine" << false << "请选择一个完整的文件夹路径";
        QTest::newRow("empty") << "" << false << "请选择一个完整的文件夹路径";
        QTest::newRow("under a file") << "@/blocker/x" << false << "无法创建文件夹：@/blocker/x";
        // A folder that exists and takes no new files, even for root.
        QTest::newRow("not writable") << "/proc/self" << false << "文件夹无法写入：/proc/self";
    }
    void changingTheFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QVERIFY(m_env->writeFile("blocker", "x"));
        // absolutePath() removes the trailing dot, so the folder reads the same in the path and in
        // the expected message.
        const QString here = QDir(m_env->filePath(".")).absolutePath();
        path.replace('@', here);
        message.replace('@', here);
        DownloadDirectoryManager manager;
        QVERIFY(manager.initDownloadDirectory());
        const QString before = m_env->filePath("before");
        QString error;
        // Stores a good folder first, so the refused cases have a setting to preserve.
        QVERIFY(manager.setDownloadDirectory(before, error));
        // Attached after that first change, so it counts only signals of the call under test.
        QSignalSpy changed(&manager, &DownloadDirectoryManager::downloadDirectoryChanged);

        // Filled beforehand to prove that a refusal replaces the old text with its own message.
        error = "stale";
        QCOMPARE(manager.setDownloadDirectory(path, error), accepted);
        if (accepted) {
            QCOMPARE(DownloadDirectoryManager::storedDirectory(), QDir::cleanPath(path));
            QCOMPARE(changed.size(), 1);
            QVERIFY(QFileInfo(QDir::cleanPath(path) + "/讲义").isDir());
        } else {
            // Refused with its message; the setting keeps the folder it had.
            QCOMPARE(error, message);
            QCOMPARE(DownloadDirectoryManager::storedDirectory(), before);
            QCOMPARE(manager.downloadDirectory(), before);
            QCOMPARE(changed.size(), 0);
        }
    }

private:
    // Rebuilt for each test, so a folder stored by one test is gone in the next.
    std::unique_ptr<TempAppEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestDownloadDirectory)
#include "tst_downloaddirectory.moc"

/*
 * Runs DBManager against a real database file in a temporary application folder. Each test gets a
 * new environment from init() and loses it in cleanup(), so the tables one test creates are not
 * there for the next. The helpers above the test class go straight to the shared SqliteDB, which
 * lets the tests check what DBManager did without relying on its own queries. The cases cover
 * creating the tables, running the set-up again, extending an older table, a broken file and the
 * stored login.
 */
#include "dbmanager.h"
#include "managerlibs.h"
#include "path.h"
#include "sqlitedb.h"
#include "tempappenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

// These are the columns insertCacheRow() fills; the tests require each of them but allow the table
// to have more.
const QStringList kDataCacheColumns{
    "tmId", "type", "productId", "lessonId", "classId", "progress", "filePath", "data",
    "goodsType", "resourceId", "resourceName", "resourceType", "fileSize", "downloadUrl", "expireTime"};

QStringList columnsOf(const QString &table)
{
    QList<QVariantMap> rows;
    QString error;
    ManagerLibs::Instance().getSqliteDB()->queryRows(
        PATH::Instance().db(), QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, rows, error);
    QStringList names;
    for (const QVariantMap &row : rows)
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

QList<QVariantMap> select(const QString &sql)
{
    QList<QVariantMap> rows;
    QString error;
    const bool ok = ManagerLibs::Instance().getSqliteDB()->queryRows(PATH::Instance().db(), sql, {}, rows, error);
    // A failure only warns and returns the rows as they are, so the caller's row count is what
    // fails the test.
    if (!ok)
        qWarning() << "select failed:" << error;
    return rows;
}

// A download-cache row as the download handler writes it.
bool insertCacheRow(qint64 tmId, const QString &resourceId, QString &error)
{
    // The values are bound by position, so their order must match the column list: the 1 goes to
    // type, 1001 to productId and so on up to expireTime.
    return ManagerLibs::Instance().getSqliteDB()->exec(
        PATH::Instance().db(),
        QStringLiteral("INSERT INTO datacache (tmId, type, productId, lessonId, classId, progress, filePath, "
                       "data, goodsType, resourceId, resourceName, resourceType, fileSize, downloadUrl, "
                       "expireTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {tmId, 1, 1001, 2002, 3003, 0, QStringLiteral("/cache/视频/a.mp4"), QStringLiteral(R"({"a":1})"),
         QStringLiteral("multi_lesson"), resourceId, QStringLiteral("第一讲"), 2, qint64(5) << 32,
         QStringLiteral("https://cdn.example/a.mp4"), 1700000000},
        error);
}

} // namespace

class TestDBManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        // Checked before each test, so that a path outside the temporary folder stops the test
        // before it touches a real database.
        QVERIFY(PATH::Instance().db().startsWith(m_env->appDir()));
    }
    void cleanup() { m_env.reset(); }

    void sharedServices()
    {
        QVERIFY(ManagerLibs::Instance().getSqliteDB() != nullptr);
        QCOMPARE(ManagerLibs::Instance().getSqliteDB(), ManagerLibs::Instance().getSqliteDB());
        QCOMPARE(ManagerLibs::Instance().getFileManager(), &FileManager::Instance());
    }

    void createsTheTables()
    {
        // The folder need not exist yet.
        QVERIFY(!QFileInfo::exists(PATH::Instance().db()));
        QString error;
        QVERIFY2(DBManager::initDB(error), qPrintable(error));
        QVERIFY(QFileInfo::exists(PATH::Instance().db()));

        const QStringList cacheColumns = columnsOf(QStringLiteral("datacache"));
        // Looks for each name on its own, so the order of the columns does not matter; the login
        // table below is compared exactly, order included.
        for (const QString &column : kDataCacheColumns)
            QVERIFY2(cacheColumns.contains(column), qPrintable(column));
        QCOMPARE(columnsOf(QStringLiteral("login")), QStringList({"id", "data"}));

        // 123456789012 does not fit in 32 bits, so reading it back shows that the id is kept at
        // full width.
        QVERIFY2(insertCacheRow(123456789012LL, QStringLiteral("r1"), error), qPrintable(error));
        const QList<QVariantMap> rows = select(QStringLiteral("SELECT * FROM datacache"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("tmId").toLongLong(), 123456789012LL);
        // 5 << 32 is 21474836480 bytes, or 20 GiB, again beyond 32 bits.
        QCOMPARE(rows.first().value("fileSize").toLongLong(), qint64(5) << 32);
        QCOMPARE(rows.first().value("resourceName").toString(), QStringLiteral("第一讲"));
        QCOMPARE(rows.first().value("progress").toInt(), 0);
    }

    void runningAgainKeepsEverything()
    {
        QString error;
        QVERIFY(DBManager::initDB());
        QVERIFY(insertCacheRow(1, QStringLiteral("r1"), error));
        QVERIFY(DBManager::updataLoginTable(QStringLiteral(R"({"isAutoLogin":true})"), error));

        // Tables and rows now exist, so both runs must leave them alone rather than recreate them.
        QVERIFY(DBManager::initDB());
        QVERIFY(DBManager::initDB());
        QCOMPARE(select(QStringLiteral("SELECT * FROM datacache")).size(), 1);
        QString data;
        QVERIFY(DBManager::queryLoginTable(data, error));
        QCOMPARE(data, QStringLiteral(R"({"isAutoLogin":true})"));
    }

    void olderCacheTableGetsItsMissingColumns()
    {
        QString error;
        SqliteDB &db = *ManagerLibs::Instance().getSqliteDB();
        // SQLite creates a missing file but not its folder, and this test writes before initDB()
        // has run.
        QDir().mkpath(QFileInfo(PATH::Instance().db()).absolutePath());
        // The older layout has five of the fifteen columns; initDB() has to add the other ten
        // without losing the row inserted below.
        QVERIFY2(db.exec(PATH::Instance().db(),
                         QStringLiteral("CREATE TABLE datacache (tmId INTEGER, type INTEGER, lessonId INTEGER, "
                                        "filePath TEXT, progress INTEGER)"), error), qPrintable(error));
        QVERIFY(db.exec(PATH::Instance().db(),
                        QStringLiteral("INSERT INTO datacache (tmId, type, lessonId, filePath, progress) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {7, 2, 9, QStringLiteral("/old.pdf"), 100}, error));

        QVERIFY2(DBManager::initDB(error), qPrintable(error));
        const QStringList columns = columnsOf(QStringLiteral("datacache"));
        for (const QString &column : kDataCacheColumns)
            QVERIFY2(columns.contains(column), qPrintable(column));
        const QList<QVariantMap> rows = select(QStringLiteral("SELECT * FROM datacache"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("filePath").toString(), QStringLiteral("/old.pdf"));
        // The old row has no value for an added column, and that reads back as an empty string.
        QCOMPARE(rows.first().value("resourceId").toString(), QString());
        // A second row with tmId 7 is accepted, so tmId is not a unique key in the extended table.
        QVERIFY(insertCacheRow(7, QStringLiteral("r2"), error));
    }

    void aFileThatIsNoDatabaseFails()
    {
        // Cuts the application folder and its separator off the path: with /tmp/a as the folder,
        // /tmp/a/db/x.db becomes db/x.db. A file of 4096 x characters lacks the header SQLite
        // expects.
        QVERIFY(m_env->writeFile(QFileInfo(PATH::Instance().db()).absoluteFilePath().mid(m_env->appDir().size() + 1),
                                 QByteArray(4096, 'x')));
        QString error;
        QVERIFY(!DBManager::initDB(error));
        QVERIFY(!error.isEmpty());
        // The form without an error text has to report the failure as well.
        QVERIFY(!DBManager::initDB());
    }

    void storedLogin_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("login json") << R"({"lgtk":"t","tmid":"1","isAutoLogin":true})";
        // Pasted into a statement, this text would end the quoted literal early, so it only comes
        // back unchanged if it is passed as a value.
        QTest::newRow("quotes and statement text") << R"(x'); DROP TABLE login; --)";
        QTest::newRow("empty") << "";
        QTest::newRow("non-ascii") << "{\"nick\":\"小明\"}";
    }

    void storedLogin()
    {
        QFETCH(QString, data);
        QVERIFY(DBManager::initDB());
        QString error;
        // A first login is stored so that the second call has something to replace.
        QVERIFY2(DBManager::updataLoginTable(QStringLiteral("first"), error), qPrintable(error));
        QVERIFY2(DBManager::updataLoginTable(data, error), qPrintable(error));
        QString stored;
        QVERIFY2(DBManager::queryLoginTable(stored, error), qPrintable(error));
        QCOMPARE(stored, data);
        // One stored login, replaced in place.
        QCOMPARE(select(QStringLiteral("SELECT * FROM login")).size(), 1);
    }

    void noStoredLogin()
    {
        QVERIFY(DBManager::initDB());
        // The preset text shows that a failed query leaves the caller's string as it was.
        QString data = QStringLiteral("unchanged");
        QString error;
        QVERIFY(!DBManager::queryLoginTable(data, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(data, QStringLiteral("unchanged"));
    }

private:
    std::unique_ptr<TempAppEnvironment> m_env;
};

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDBManager)
#include "tst_dbmanager.moc"

/*
 * Runs SqliteDB against real database files in a temporary folder. Each test gets a fresh folder
 * and a fresh SqliteDB from init(), opens test.db there or passes its path, and reads the result
 * back through query() as JSON or queryRows() as maps. Most calls come in two forms, by integer
 * handle and by file path, and several tests run both over the same file. The _data functions feed
 * rows to the test of the same name, and each row again passes through init() and cleanup(), so no
 * row sees what another wrote.
 */
#include "sqlitedb.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestSqliteDB : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roundTripThroughHandle();
    void queryReportsEveryColumnType();
    void hostileValueIsStoredAsData_data();
    void hostileValueIsStoredAsData();
    void secondStatementInTextIsRefused_data();
    void secondStatementInTextIsRefused();
    void trailingBlanksAndCommentsPass();
    void valueCountMustMatch();
    void transactionIsAllOrNothing_data();
    void transactionIsAllOrNothing();
    void transactionWithBoundValues();
    void openRefusesWhatIsNoDatabase_data();
    void openRefusesWhatIsNoDatabase();
    void closeByHandleAndByPath();
    void ownFileOnly_data();
    void ownFileOnly();

private:
    QString dbPath() const { return m_dir->filePath("test.db"); }
    // Returns an open handle with table x in place, or 0 on failure. The error text stays inside,
    // so callers learn only that it failed.
    int openWithTable();

    // Declared before m_db, so that even without cleanup() the database object is destroyed before
    // its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqliteDB> m_db;
};

void TestSqliteDB::init()
{
    // Qt Test runs this before each test function and each data row, and skips the test if a check
    // here fails.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<SqliteDB>();
}

void TestSqliteDB::cleanup()
{
    // The order matters: QTemporaryDir deletes its files when destroyed, and a platform such as
    // Windows will not delete a file that is still open.
    m_db.reset();
    m_dir.reset();
}

int TestSqliteDB::openWithTable()
{
    QString error;
    const int handle = m_db->open(dbPath(), error);
    if (handle == 0)
        return 0;
    // IF NOT EXISTS lets the helper run again on a file that already has the table.
    if (!m_db->exec(handle, "CREATE TABLE IF NOT EXISTS x (id INTEGER PRIMARY KEY, name TEXT)", error))
        return 0;
    return handle;
}

void TestSqliteDB::roundTripThroughHandle()
{
    const int handle = openWithTable();
    QVERIFY(handle > 0);
    QString error;
    int rowId = 0;
    QVERIFY2(m_db->insert(handle, "INSERT INTO x (name) VALUES ('a')", rowId, error), qPrintable(error));
    // INTEGER PRIMARY KEY is SQLite's own row id, which starts at 1 in an empty table, so the two
    // inserts must report 1 and then 2.
    QCOMPARE(rowId, 1);
    QVERIFY(m_db->insert(handle, "INSERT INTO x (name) VALUES (?)", {"b"}, rowId, error));
    QCOMPARE(rowId, 2);

    QString result;
    QVERIFY(m_db->query(handle, "SELECT id, name FROM x ORDER BY id", result, error));
    // query() hands back text holding a JSON array with one object per row, keyed by column name.
    const QJsonArray rows = QJsonDocument::fromJson(result.toUtf8()).array();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toObject().value("name").toString(), QStringLiteral("a"));
    QCOMPARE(rows.at(1).toObject().value("id").toInt(), 2);

    // The path form sees what the handle wrote.
    QList<QVariantMap> mapped;
    QVERIFY(m_db->queryRows(dbPath(), "SELECT name FROM x WHERE id = ?", {2}, mapped, error));
    QCOMPARE(mapped.size(), 1);
    QCOMPARE(mapped.first().value("name").toString(), QStringLiteral("b"));
}

void TestSqliteDB::queryReportsEveryColumnType()
{
    QString error;
    QString result;
    // No handle is open and the SELECT needs no table, so the path form must open the file by
    // itself. Each column has a different SQLite type; the blob comes in as a bound value.
    QVERIFY2(m_db->query(dbPath(), "SELECT 7 AS i, 1.5 AS r, 'té' AS t, NULL AS n, ? AS b",
                         {QByteArray("\x01\x02", 2)}, result, error),
             qPrintable(error));
    const QJsonObject row = QJsonDocument::fromJson(result.toUtf8()).array().first().toObject();
    QCOMPARE(row.value("i").toInt(), 7);
    QCOMPARE(row.value("r").toDouble(), 1.5);
    QCOMPARE(row.value("t").toString(), QStringLiteral("té"));
    // isNull() is false for a key that is absent, so this also proves that a NULL column still
    // appears in the row.
    QVERIFY(row.value("n").isNull());
    // JSON has no binary type, so a blob arrives as Base64 text: bytes 01 02 become "AQI=".
    QCOMPARE(row.value("b").toString(), QString::fromLatin1(QByteArray("\x01\x02", 2).toBase64()));
}

void TestSqliteDB::hostileValueIsStoredAsData_data()
{
    QTest::addColumn<bool>("byPath");
    QTest::newRow("handle") << false;
    QTest::newRow("path") << true;
}

void TestSqliteDB::hostileValueIsStoredAsData()
{
    QFETCH(bool, byPath);
    const int handle = openWithTable();
    QVERIFY(handle > 0);
    // Holds an apostrophe, double quotes, a statement end and a comment start. Pasted into the SQL
    // text it would end the literal early; bound to the placeholder it must stay one plain value.
    const QString hostile = QStringLiteral("O'Brien \"quoted\" '; DROP TABLE x; --");
    QString error;
    const bool ok = byPath
        ? m_db->exec(dbPath(), "INSERT INTO x (name) VALUES (?)", {hostile}, error)
        : m_db->exec(handle, "INSERT INTO x (name) VALUES (?)", {hostile}, error);
    QVERIFY2(ok, qPrintable(error));

    QList<QVariantMap> rows;
    // Binds the same text for the comparison. Finding one row shows both that the value was stored
    // unchanged and that table x still exists.
    QVERIFY2(m_db->queryRows(handle, "SELECT name FROM x WHERE name = ?", {hostile}, rows, error),
             qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("name").toString(), hostile);
}

void TestSqliteDB::secondStatementInTextIsRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("drop after insert") << "INSERT INTO x (name) VALUES ('a'); DROP TABLE x; --";
    QTest::newRow("drop after select") << "SELECT * FROM x; DROP TABLE x";
    // Both halves are valid and harmless, so only the row count can tell whether one of them ran.
    QTest::newRow("two inserts") << "INSERT INTO x (name) VALUES ('a');INSERT INTO x (name) VALUES ('b')";
}

void TestSqliteDB::secondStatementInTextIsRefused()
{
    QFETCH(QString, sql);
    const int handle = openWithTable();
    QVERIFY(handle > 0);
    QString error;
    QVERIFY(!m_db->exec(handle, sql, error));
    QVERIFY(!error.isEmpty());

    // Neither statement ran: the table is there and empty.
    QString result;
    // This query itself fails if the DROP ran, and the count is above 0 if an INSERT did.
    QVERIFY2(m_db->query(handle, "SELECT count(*) AS c FROM x", result, error), qPrintable(error));
    QCOMPARE(QJsonDocument::fromJson(result.toUtf8()).array().first().toObject().value("c").toInt(), 0);
}

void TestSqliteDB::trailingBlanksAndCommentsPass()
{
    const int handle = openWithTable();
    QString error;
    // A semicolon followed only by blanks and comments does not count as a second statement, while
    // text that holds no statement, as below, is an error.
    QVERIFY2(m_db->exec(handle, "INSERT INTO x (name) VALUES ('a');  -- done\n  /* c */ ", error),
             qPrintable(error));
    QVERIFY(!m_db->exec(handle, "   ", error));
    QVERIFY(!m_db->exec(handle, "SELEC nonsense", error));
    QVERIFY(error.contains("syntax"));
}

void TestSqliteDB::valueCountMustMatch()
{
    const int handle = openWithTable();
    QString error;
    // SQLite would treat an unbound placeholder as NULL and insert the row, so the count has to be
    // compared before the statement runs. Too many values are refused as well.
    QVERIFY(!m_db->exec(handle, "INSERT INTO x (name) VALUES (?)", error));
    QVERIFY(!m_db->exec(handle, "INSERT INTO x (name) VALUES (?)", {"a", "b"}, error));
    // Named placeholders are filled by position in the list: 5 goes to :id and "a" to :name.
    QVERIFY(m_db->exec(handle, "INSERT INTO x (id, name) VALUES (:id, :name)", {5, "a"}, error));
    QList<QVariantMap> rows;
    QVERIFY(m_db->queryRows(handle, "SELECT name FROM x WHERE id = 5", {}, rows, error));
    QCOMPARE(rows.size(), 1);
}

void TestSqliteDB::transactionIsAllOrNothing_data()
{
    QTest::addColumn<bool>("byPath");
    QTest::newRow("handle") << false;
    QTest::newRow("path") << true;
}

void TestSqliteDB::transactionIsAllOrNothing()
{
    QFETCH(bool, byPath);
    const int handle = openWithTable();
    QVERIFY(handle > 0);
    // The third statement names a table that does not exist. The two inserts before it must be
    // undone and the one after it must not remain either.
    const QStringList statements{
        "INSERT INTO x (name) VALUES ('one')",
        "INSERT INTO x (name) VALUES ('two')",
        "INSERT INTO missing_table (name) VALUES ('three')",
        "INSERT INTO x (name) VALUES ('four')",
    };
    QString error;
    const bool ok = byPath ? m_db->tanscation(dbPath(), statements, error)
                           : m_db->tanscation(handle, statements, error);
    QVERIFY(!ok);
    // Statements are counted from 1 in the message, so list index 2 is reported as "statement 3:".
    QVERIFY2(error.startsWith("statement 3:"), qPrintable(error));

    QString result;
    QVERIFY(m_db->query(handle, "SELECT count(*) AS c FROM x", result, error));
    QCOMPARE(QJsonDocument::fromJson(result.toUtf8()).array().first().toObject().value("c").toInt(), 0);

    // The connection is usable afterwards and a good list lands whole.
    QVERIFY2(m_db->tanscation(handle, QStringList{statements.at(0), statements.at(1)}, error),
             qPrintable(error));
    // Had the failed list left its transaction open on this handle, a new one could not have
    // started, as SQLite does not nest BEGIN. The count is 2, not more, since nothing of the first
    // list stayed.
    QVERIFY(m_db->query(handle, "SELECT count(*) AS c FROM x", result, error));
    QCOMPARE(QJsonDocument::fromJson(result.toUtf8()).array().first().toObject().value("c").toInt(), 2);
}

void TestSqliteDB::transactionWithBoundValues()
{
    const int handle = openWithTable();
    QString error;
    // The order decides the result. The DELETE finds an empty table, which is no error, and the
    // INSERT then adds one row; the other way round, the LIKE pattern would match that row and
    // leave none.
    const QList<SqlStatement> statements{
        SqlStatement("DELETE FROM x WHERE name LIKE ?", {"%'; DROP TABLE x; --%"}),
        SqlStatement("INSERT INTO x (name) VALUES (?)", {"'; DROP TABLE x; --"}),
    };
    QVERIFY2(m_db->tanscation(dbPath(), statements, error), qPrintable(error));
    QList<QVariantMap> rows;
    QVERIFY(m_db->queryRows(handle, "SELECT name FROM x", {}, rows, error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("name").toString(), QStringLiteral("'; DROP TABLE x; --"));
}

void TestSqliteDB::openRefusesWhatIsNoDatabase_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("content");
    // SQLite opens files lazily, so plain text is noticed only once the header is read. The
    // 35-byte line repeated 40 times gives 1400 bytes, well past the 100-byte header.
    QTest::newRow("text file") << "notes.txt" << QByteArray("this is not a database, it is text\n").repeated(40);
    // SQLite creates a missing file but not a missing folder.
    QTest::newRow("missing folder") << "no/such/folder/a.db" << QByteArray();
    // For an empty name SQLite would open a private temporary database, so the refusal has to come
    // from open() itself.
    QTest::newRow("empty path") << "" << QByteArray();
}

void TestSqliteDB::openRefusesWhatIsNoDatabase()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, content);
    QString path;
    if (!relative.isEmpty()) {
        path = m_dir->filePath(relative);
        if (!content.isEmpty()) {
            // The file closes at the end of this block, so the text is on disk before open() looks
            // at it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
    }
    QString error;
    QCOMPARE(m_db->open(path, error), 0);
    QVERIFY(!error.isEmpty());
}

void TestSqliteDB::closeByHandleAndByPath()
{
    QString error;
    // Opening the same file twice yields two separate handles, each to be closed on its own.
    const int a = m_db->open(dbPath(), error);
    const int b = m_db->open(dbPath(), error);
    const int other = m_db->open(m_dir->filePath("other.db"), error);
    QVERIFY(a > 0 && b > 0 && other > 0);
    QVERIFY(a != b);

    QVERIFY(m_db->close(a));
    QVERIFY(!m_db->close(a));
    QVERIFY(!m_db->close(0));
    // A closed handle is refused by number, and the message names that number.
    QVERIFY(!m_db->exec(a, "SELECT 1", error));
    QVERIFY(error.contains(QString::number(a)));

    // The path is spelled differently from the one opened, yet must match the same file. It closes
    // b, the handle still open there, and leaves the one on other.db alone.
    QVERIFY(m_db->close(m_dir->path() + "/./test.db"));
    QVERIFY(!m_db->isOpen(b));
    QVERIFY(m_db->isOpen(other));
    QVERIFY(!m_db->close(dbPath()));
}

// A connection that may reach only its own file still compacts it, and keeps the
// journal that a kill in a write needs.
void TestSqliteDB::ownFileOnly_data()
{
    QTest::addColumn<QString>("statement"); // %1: another file
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("allowed");
    // SQLite runs a plain VACUUM through a temporary database that it attaches internally, so
    // refusing every attach would break this row.
    QTest::newRow("vacuum") << "VACUUM" << QVariantList() << true;
    QTest::newRow("vacuum main") << "VACUUM main" << QVariantList() << true;
    QTest::newRow("vacuum into") << "VACUUM INTO '%1'" << QVariantList() << false;
    // The file name sits in a bound value, so looking at the SQL text alone cannot find it.
    QTest::newRow("vacuum into a bound name") << "VACUUM INTO ?" << QVariantList{QStringLiteral("%1")} << false;
    QTest::newRow("attach") << "ATTACH DATABASE '%1' AS other" << QVariantList() << false;
    QTest::newRow("attach a bound name") << "ATTACH ? AS other" << QVariantList{QStringLiteral("%1")} << false;
    // The name is an expression that SQLite works out only when the statement runs.
    QTest::newRow("attach a made-up name") << "ATTACH '%1' || '' AS other" << QVariantList() << false;
    // Settings under which a kill in a write leaves half a transaction in the file.
    QTest::newRow("journal in memory") << "PRAGMA journal_mode = MEMORY" << QVariantList() << false;
    // The schema prefix, the quotes and the lower case still select the same setting as a bare
    // OFF.
    QTest::newRow("journal off, quoted, of main") << "PRAGMA main.journal_mode = 'off'" << QVariantList() << false;
    QTest::newRow("no syncing") << "PRAGMA synchronous = OFF" << QVariantList() << false;
    QTest::newRow("no syncing as a number") << "PRAGMA synchronous = 0" << QVariantList() << false;
    QTest::newRow("writable schema") << "PRAGMA writable_schema = ON" << QVariantList() << false;
    // The value decides, not the name of the setting: WAL and TRUNCATE keep a journal on disk,
    // while MEMORY and OFF do not.
    QTest::newRow("write-ahead log") << "PRAGMA journal_mode = WAL" << QVariantList() << true;
    QTest::newRow("truncated journal") << "PRAGMA journal_mode = TRUNCATE" << QVariantList() << true;
    QTest::newRow("reading the journal mode") << "PRAGMA journal_mode" << QVariantList() << true;
    QTest::newRow("normal syncing") << "PRAGMA synchronous = NORMAL" << QVariantList() << true;
    QTest::newRow("schema kept read-only") << "PRAGMA writable_schema = OFF" << QVariantList() << true;
}

void TestSqliteDB::ownFileOnly()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(bool, allowed);
    const QString other = m_dir->filePath("other.db");
    // Bound values get the real path here; the statement text gets it below, where arg() leaves a
    // text without %1 as it is.
    for (QVariant &value : values)
        value = value.toString().arg(other);

    QString error;
    const int handle = m_db->open(dbPath(), error, SqliteDB::Reach::OwnFileOnly);
    QVERIFY2(handle > 0, qPrintable(error));
    QVERIFY2(m_db->exec(handle, QStringLiteral("CREATE TABLE t (v TEXT)"), error), qPrintable(error));
    QVERIFY2(m_db->exec(handle, QStringLiteral("INSERT INTO t VALUES ('kept')"), error), qPrintable(error));

    // Cleared so that the emptiness checked below speaks only of the statement under test.
    error.clear();
    QCOMPARE(m_db->exec(handle, statement.arg(other), values, error), allowed);
    QCOMPARE(error.isEmpty(), allowed);
    // Holds for allowed rows too: no statement here may create the second file.
    QVERIFY(!QFile::exists(other));
    QString rows;
    // Whether the statement was allowed or refused, the handle must still work and the earlier row
    // must still be there.
    QVERIFY2(m_db->query(handle, QStringLiteral("SELECT v FROM t"), rows, error), qPrintable(error));
    QCOMPARE(QJsonDocument::fromJson(rows.toUtf8()).array(), QJsonArray({QJsonObject{{"v", "kept"}}}));
}

// Starts with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestSqliteDB)
#include "tst_sqlitedb.moc"

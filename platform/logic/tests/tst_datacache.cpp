/*
 * Tests VideoDataCache and PdfDataCache against a real SQLite database inside a temporary
 * environment. Before each test the environment is built anew, the tables are created and student
 * 1001 becomes the current user. Tests insert rows by SQL, past the cache classes, then call a
 * cache and check either the list it returns or the rows read straight from the database. In the
 * type column, 1 marks videos and 2 marks handouts.
 */
#include "dbmanager.h"
#include "managerlibs.h"
#include "path.h"
#include "pdfdatacache.h"
#include "sqlitedb.h"
#include "tempappenvironment.h"
#include "userdatautil.h"
#include "videodatacache.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

SqliteDB &db()
{
    return *ManagerLibs::Instance().getSqliteDB();
}

// Inserts one row directly, so a test can also add rows for other students. The values are bound
// in column order, with resourceId last, which differs from the order of the parameters. The other
// columns are constants that tests rely on, such as lessonId 11 and expireTime 1700000000.
// QVERIFY2 returns only from this helper: a failed insert marks the test as failed, but the caller
// runs on.
void addRow(qint64 tmId, int type, int productId, const QString &resourceId, const QString &filePath,
            const QString &data = QStringLiteral(R"({"goodsId":1,"prnme":"物理"})"))
{
    QString error;
    QVERIFY2(db().exec(PATH::Instance().db(),
                       QStringLiteral("INSERT INTO datacache (tmId, type, productId, lessonId, classId, progress, "
                                      "filePath, data, goodsType, resourceId, resourceName, resourceType, fileSize, "
                                      "downloadUrl, expireTime) VALUES (?, ?, ?, 11, 12, 100, ?, ?, 'multi_lesson', "
                                      "?, '第一讲', 2, 4096, 'https://cdn.example/f', 1700000000)"),
                       {tmId, type, productId, filePath, data, resourceId}, error),
             qPrintable(error));
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList resourceIds(const QJsonArray &list)
{
    QStringList ids;
    for (const QJsonValue &entry : list)
        ids << entry.toObject().value("resourceId").toString();
    return ids;
}

} // namespace

class TestDataCache : public QObject
{
    Q_OBJECT
private slots:
    // The environment comes first because initDB needs a place for its database. The user id is
    // set to 1001 because the caches list only the current student's rows.
    void init()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        QVERIFY(DBManager::initDB());
        UserDataUtil::getInstance()->setUserId(qint64(1001));
    }
    // The user id lives in a singleton that outlasts the test, so it is put back by hand.
    void cleanup()
    {
        UserDataUtil::getInstance()->setUserId(QStringLiteral("default"));
        m_env.reset();
    }

    // The expected ids refer to the four rows the test inserts. Product 0 and product -1 both mean
    // no filter, so v1 and v2 appear; product 5 leaves v2 alone; product 99 gives an empty list,
    // which is still a success.
    void listsTheStudentsFilesOfOneType_data()
    {
        QTest::addColumn<bool>("videos");
        QTest::addColumn<int>("productId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("videos, all products") << true << 0 << QStringList{"v1", "v2"};
        QTest::newRow("videos, product 5") << true << 5 << QStringList{"v2"};
        QTest::newRow("videos, negative = all") << true << -1 << QStringList{"v1", "v2"};
        QTest::newRow("handouts") << false << 0 << QStringList{"p1"};
        QTest::newRow("no such product") << false << 99 << QStringList{};
    }
    void listsTheStudentsFilesOfOneType()
    {
        QFETCH(bool, videos);
        QFETCH(int, productId);
        QFETCH(QStringList, expected);
        addRow(1001, 1, 4, "v1", m_env->filePath("c/v1.mp4"));
        addRow(1001, 1, 5, "v2", m_env->filePath("c/v2.mp4"));
        addRow(1001, 2, 4, "p1", m_env->filePath("c/p1.pdf"));
        // Shares type and product with v1, so only the student id can keep it out of the result.
        addRow(2002, 1, 4, "other-student", m_env->filePath("c/o.mp4"));

        QJsonArray list;
        QString error;
        const bool ok = videos ? VideoDataCache::Instance().getVideoData(productId, list, error)
                               : PdfDataCache::Instance().getPdfData(productId, list, error);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(resourceIds(list), expected);
    }

    // Two rows show both outcomes: the first has its file on disk and valid JSON, the second has
    // neither.
    void entryCarriesTheRowAndTheTaskDataAsObject()
    {
        // Only v1 gets a real file, which is what sets its fileExists apart from that of v2.
        QVERIFY(m_env->writeFile("c/v1.mp4", "video"));
        addRow(1001, 1, 4, "v1", m_env->filePath("c/v1.mp4"));
        addRow(1001, 1, 4, "v2", m_env->filePath("c/missing.mp4"), QStringLiteral("not json"));
        QJsonArray list;
        QString error;
        QVERIFY(VideoDataCache::Instance().getVideoData(0, list, error));
        QCOMPARE(list.size(), 2);
        const QJsonObject first = list.at(0).toObject();
        // JSON numbers are doubles in Qt, hence the comparison with 1001.0.
        QCOMPARE(first.value("tmId").toDouble(), 1001.0);
        QCOMPARE(first.value("type").toInt(), 1);
        QCOMPARE(first.value("lessonId").toInt(), 11);
        QCOMPARE(first.value("progress").toInt(), 100);
        QCOMPARE(first.value("resourceName").toString(), QStringLiteral("第一讲"));
        QCOMPARE(first.value("fileSize").toDouble(), 4096.0);
        QCOMPARE(first.value("data").toObject().value("prnme").toString(), QStringLiteral("物理"));
        QCOMPARE(first.value("fileExists").toBool(), true);
        const QJsonObject second = list.at(1).toObject();
        QCOMPARE(second.value("fileExists").toBool(), false);
        // Data that does not parse turns into an empty object; the row itself is still listed.
        QCOMPARE(second.value("data").toObject(), QJsonObject());
    }

    // Dropping the table makes the next query fail for certain. The table's name in the error
    // shows that the database's own message reaches the caller.
    void listFailsWithTheDatabasesError()
    {
        QString error;
        QVERIFY(db().exec(PATH::Instance().db(), QStringLiteral("DROP TABLE datacache"), error));
        QJsonArray list;
        QVERIFY(!VideoDataCache::Instance().getVideoData(0, list, error));
        QVERIFY(error.contains(QStringLiteral("datacache")));
    }

    // The id v1 exists for two students, so the update has to match both the student and the
    // resource.
    void expiryChangesOnlyTheStudentsRowsOfThatResource()
    {
        addRow(1001, 1, 4, "v1", "/a");
        addRow(1001, 1, 4, "v2", "/b");
        addRow(2002, 1, 4, "v1", "/c");
        QVERIFY(VideoDataCache::Instance().updateCacheExpireTime(QStringLiteral("v1"), 1800000000));
        // An id without a row changes nothing, and that is reported as false.
        QVERIFY(!VideoDataCache::Instance().updateCacheExpireTime(QStringLiteral("nope"), 1));
        // A resource id that looks like a pattern matches nothing.
        QVERIFY(!VideoDataCache::Instance().updateCacheExpireTime(QStringLiteral("%"), 1));

        // Read by SQL because the cache's list would leave out student 2002. Ordering by id gives
        // the order of insertion: the changed v1, then v2, then the other student's v1.
        QList<QVariantMap> rows;
        QString error;
        QVERIFY(db().queryRows(PATH::Instance().db(),
                               QStringLiteral("SELECT tmId, resourceId, expireTime FROM datacache ORDER BY id"), {},
                               rows, error));
        QCOMPARE(rows.at(0).value("expireTime").toLongLong(), 1800000000);
        QCOMPARE(rows.at(1).value("expireTime").toLongLong(), 1700000000);
        QCOMPARE(rows.at(2).value("expireTime").toLongLong(), 1700000000);
    }

    void olderClientsTablesAreTakenOver_data()
    {
        QTest::addColumn<bool>("videos");
        QTest::newRow("videos") << true;
        QTest::newRow("handouts") << false;
    }
    // One body covers both caches; the videos flag picks the old table's name, the type number and
    // the class to call.
    void olderClientsTablesAreTakenOver()
    {
        QFETCH(bool, videos);
        const QString table = videos ? "videocache" : "pdfcache";
        const int type = videos ? 1 : 2;
        QString error;
        // The old table lacks many of the columns of datacache and has one of its own, legacyOnly,
        // so the takeover must cope with differing column sets.
        QVERIFY(db().exec(PATH::Instance().db(),
                          QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, tmId INTEGER, productId INTEGER, "
                                         "lessonId INTEGER, filePath TEXT, data TEXT, resourceId TEXT, "
                                         "legacyOnly TEXT)").arg(table), error));
        for (const QString &path : {QStringLiteral("/old/a"), QStringLiteral("/old/b")}) {
            // The last character of the path serves as resource id, so /old/a becomes "a".
            QVERIFY(db().exec(PATH::Instance().db(),
                              QStringLiteral("INSERT INTO %1 (tmId, productId, lessonId, filePath, data, resourceId, "
                                             "legacyOnly) VALUES (1001, 3, 30, ?, '{}', ?, 'x')").arg(table),
                              {path, path.right(1)}, error));
        }
        // Already taken over once: not doubled.
        addRow(1001, type, 3, "b", "/old/b");

        const bool ok = videos ? VideoDataCache::Instance().importOldVideoData(error)
                               : PdfDataCache::Instance().importOldPdfData(error);
        QVERIFY2(ok, qPrintable(error));
        QJsonArray list;
        QVERIFY(videos ? VideoDataCache::Instance().getVideoData(0, list, error)
                       : PdfDataCache::Instance().getPdfData(0, list, error));
        // Two old rows and one present row would make three, but /old/b is already there and
        // counts once.
        QCOMPARE(list.size(), 2);
        // The row for b was in the new table first, so the imported a follows it.
        QCOMPARE(resourceIds(list), (QStringList{"b", "a"}));
        // Lesson 30 comes from the old table; a row made by addRow would show 11.
        QCOMPARE(list.at(1).toObject().value("lessonId").toInt(), 30);

        QList<QVariantMap> rows;
        QVERIFY(db().queryRows(PATH::Instance().db(),
                               QStringLiteral("SELECT name FROM sqlite_master WHERE name = ?"), {table}, rows, error));
        // A successful takeover removes the old table, and a further call without one still
        // succeeds.
        QVERIFY(rows.isEmpty());
        // Nothing left to take over.
        QVERIFY(videos ? VideoDataCache::Instance().importOldVideoData(error)
                       : PdfDataCache::Instance().importOldPdfData(error));
    }

    // Without a filePath column the rows cannot be taken over. The call must report failure and
    // keep the table, so its content is not lost.
    void oldTableWithoutFilePathsIsLeftAlone()
    {
        QString error;
        QVERIFY(db().exec(PATH::Instance().db(), QStringLiteral("CREATE TABLE videocache (x TEXT)"), error));
        QVERIFY(!VideoDataCache::Instance().importOldVideoData(error));
        QList<QVariantMap> rows;
        QVERIFY(db().queryRows(PATH::Instance().db(),
                               QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'videocache'"), {}, rows,
                               error));
        QCOMPARE(rows.size(), 1);
    }

private:
    // Held by pointer so that init and cleanup can build and destroy it around each test.
    std::unique_ptr<TempAppEnvironment> m_env;
};

// No widgets are involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestDataCache)
#include "tst_datacache.moc"

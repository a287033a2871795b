// COMMON. cache and file commands: the cache lists, the desktop handlers for
// handouts and addresses, deleting a cached file with exactly the signed-in
// student's rows, the cache expiry and the known name without an answer.

#include "commandtest.h"
#include "dbmanager.h"
#include "desktopcatcher.h"
#include "managerlibs.h"
#include "path.h"
#include "sqlitedb.h"
#include "tempappenvironment.h"
#include "toast.h"
#include "userdatautil.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandTest;

namespace {


// The same database object the commands' results are checked against; the tests use it to plant
// rows and read them back.
SqliteDB &db()
{
    return *ManagerLibs::Instance().getSqliteDB();
}

// Plants one cache row; type 1 is a video and type 2 a handout. The default tmId 501 is the
// student init() signs in, so another value makes the row someone else's. The fixed goodsId 1 is
// what cacheLists() looks for. A failing QVERIFY2 here leaves only this helper, not the calling
// test.
void addRow(int type, int productId, const QString &resourceId, const QString &filePath, qint64 tmId = 501)
{
    QString error;
    QVERIFY2(db().exec(PATH::Instance().db(),
                       QStringLiteral("INSERT INTO datacache (tmId, type, productId, lessonId, filePath, data, "
                                      "resourceId) VALUES (?, ?, ?, 9, ?, '{\"goodsId\":1}', ?)"),
                       {tmId, type, productId, filePath, resourceId}, error),
             qPrintable(error));
}

// Paths of all students' rows, ordered by id, so that tests can compare the whole list with the
// rows they expect to remain.
QStringList filePaths()
{
    QList<QVariantMap> rows;
    QString error;
    db().queryRows(PATH::Instance().db(), QStringLiteral("SELECT filePath FROM datacache ORDER BY id"), {}, rows,
                   error);
    QStringList paths;
    for (const QVariantMap &row : rows)
        paths << row.value("filePath").toString();
    return paths;
}

} // namespace

// Sends each command through both stages and checks the reply together with its effects on the
// database, the disk, the desktop and the toasts. The desktop catcher lives for the whole run,
// while the environment, the database and the signed-in student are set up again for every test.
class TestCacheCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The list includes schemes that openUrl must refuse, such as ftp and javascript, beside
        // the ones it may open.
        m_desktop = std::make_unique<DesktopCatcher>(
            QStringList{"file", "http", "https", "ftp", "javascript"});
    }
    void cleanupTestCase() { m_desktop.reset(); }
    void init()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        // Needed before every test, not once: cacheListFailure() drops the datacache table, and
        // the later tests insert into it again.
        QVERIFY(DBManager::initDB());
        UserDataUtil::getInstance()->setUserId(qint64(501));
        // The catcher is shared by all tests, so addresses opened by an earlier one would spoil
        // the size checks.
        m_desktop->opened.clear();
    }
    void cleanup()
    {
        // Puts back the signed-out id, the same one nobodySignedInHasNoCache() works with.
        UserDataUtil::getInstance()->setUserId(QStringLiteral("default"));
        m_env.reset();
    }

    void refusals_data();
    void refusals();
    void cacheLists_data();
    void cacheLists();
    void cacheListFailure();
    void openPdf_data();
    void openPdf();
    void openUrl_data();
    void openUrl();
    void deleteFileRemovesExactlyItsOwnRow();
    void deleteFileActsOnTheStudentsRowsOnly_data();
    void deleteFileActsOnTheStudentsRowsOnly();
    void nobodySignedInHasNoCache();
    void deleteFileKeepsRowsWhenTheFileStays();
    void deleteFileOfAFileAlreadyGone();
    void deleteFileRefusesFilesTheCacheDoesNotKnow();
    void expiry();
    void getSkinIsKnownAndUnanswered();
    void unknownNameShowsTheUpgradeToast_data();
    void unknownNameShowsTheUpgradeToast();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<DesktopCatcher> m_desktop;
};

// Covers two kinds of refusal: too few parameters, and a null where a number or text is needed. In
// the expiry rows the count is checked with one parameter of two, then each position in turn with
// the other one valid.
void TestCacheCommands::refusals_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("message");
    QTest::newRow("getVideoData none") << "COMMON.getVideoData" << QJsonArray() << kCountMismatch;
    QTest::newRow("getVideoData null") << "COMMON.getVideoData" << array("[null]") << "param1 is not int";
    QTest::newRow("getPdfData null") << "COMMON.getPdfData" << array("[null]") << "param1 is not int";
    QTest::newRow("openPdf none") << "COMMON.openPdf" << QJsonArray() << kCountMismatch;
    QTest::newRow("openPdf null") << "COMMON.openPdf" << array("[null]") << "param1 is not string";
    QTest::newRow("openUrl null") << "COMMON.openUrl" << array("[null]") << "param1 is not string";
    QTest::newRow("deleteFile none") << "COMMON.deleteFile" << QJsonArray() << kCountMismatch;
    QTest::newRow("deleteFile null") << "COMMON.deleteFile" << array("[null]") << "param1 is not string";
    QTest::newRow("expiry one") << "COMMON.updateCacheExpireTime" << array(R"(["r"])") << kCountMismatch;
    QTest::newRow("expiry null text") << "COMMON.updateCacheExpireTime" << array("[null,1]")
                                      << "param1 is not string";
    QTest::newRow("expiry null int") << "COMMON.updateCacheExpireTime" << array(R"(["r",null])")
                                     << "param2 is not int";
}

void TestCacheCommands::refusals()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    QFETCH(QString, message);
    const Answer answer = send(funcName, params);
    // A refusal still counts as handled. secondResult can only be true when the first stage
    // declined the name, so this also shows that the second stage runs these commands.
    QVERIFY(answer.secondResult);
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), message);
    QVERIFY(m_desktop->opened.isEmpty());
}

void TestCacheCommands::cacheLists_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonValue>("product");
    QTest::addColumn<QStringList>("resources");
    // Product 0 asks for all products. With the rows planted in cacheLists(), that gives v3 and
    // v4, while product 3 gives v3 alone.
    QTest::newRow("videos, all") << "COMMON.getVideoData" << QJsonValue(0) << QStringList{"v3", "v4"};
    // A number sent as text is accepted: "3" selects the same rows as 3 would.
    QTest::newRow("videos, product as text") << "COMMON.getVideoData" << QJsonValue("3") << QStringList{"v3"};
    QTest::newRow("handouts, all") << "COMMON.getPdfData" << QJsonValue(0) << QStringList{"p3"};
    // The one handout belongs to product 3, so product 4 matches nothing; the answer is still a
    // success with an empty list.
    QTest::newRow("handouts, none of product 4") << "COMMON.getPdfData" << QJsonValue(4) << QStringList{};
}

void TestCacheCommands::cacheLists()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonValue, product);
    QFETCH(QStringList, resources);
    addRow(1, 3, "v3", "/c/v3.mp4");
    addRow(1, 4, "v4", "/c/v4.mp4");
    addRow(2, 3, "p3", "/c/p3.pdf");
    // A video of product 3 owned by student 999. Without the filter on the student it would show
    // up in both video cases.
    addRow(1, 3, "someone else", "/c/x.mp4", 999);

    const Answer answer = send(funcName, QJsonArray{product});
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    QCOMPARE(answer.reply.value("message").toString(), QString());
    // The list travels as JSON text.
    QVERIFY(answer.reply.value("data").isString());
    const QJsonArray list = QJsonDocument::fromJson(answer.reply.value("data").toString().toUtf8()).array();
    QStringList found;
    for (const QJsonValue &entry : list)
        found << entry.toObject().value("resourceId").toString();
    QCOMPARE(found, resources);
    // The row stores its data as text, yet the list entry must carry it as a nested object, from
    // which goodsId can be read directly.
    if (!list.isEmpty())
        QCOMPARE(list.first().toObject().value("data").toObject().value("goodsId").toInt(), 1);
}

void TestCacheCommands::cacheListFailure()
{
    QString error;
    // Without the table the query fails, and the SQLite error names the missing table, which the
    // message check below relies on.
    QVERIFY(db().exec(PATH::Instance().db(), QStringLiteral("DROP TABLE datacache"), error));
    const Answer answer = send("COMMON.getPdfData", array("[0]"));
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QVERIFY(answer.reply.value("message").toString().contains("datacache"));
    // A failed query must not look like an empty cache, so the reply carries no list at all.
    QVERIFY(!answer.reply.contains("data"));
}

void TestCacheCommands::openPdf_data()
{
    QTest::addColumn<QString>("file");      // written when not empty
    QTest::addColumn<QString>("link");      // "c/link.pdf" made a link to file when not empty
    QTest::addColumn<QString>("asked");     // relative to the temp folder unless absolute
    QTest::addColumn<bool>("opened");
    // The course cache root is "c".
    QTest::newRow("handout") << "c/讲义/第一讲.pdf" << "" << "c/讲义/第一讲.pdf" << true;
    QTest::newRow("upper-case suffix") << "c/A.PDF" << "" << "c/A.PDF" << true;
    // Backslashes in the asked path must lead to the same file that was written with forward
    // slashes.
    QTest::newRow("Windows separators") << "c/讲义/B.pdf" << "" << "c\\讲义\\B.pdf" << true;
    QTest::newRow("missing handout") << "" << "" << "c/none.pdf" << false;
    // The file exists inside the cache, so its suffix is the reason for the refusal.
    QTest::newRow("a program") << "c/run.sh" << "" << "c/run.sh" << false;
    // The asked path is the cache root itself, which exists but is a folder.
    QTest::newRow("a folder named .pdf") << "" << "" << "c" << false;
    QTest::newRow("relative path") << "" << "" << "relative.pdf" << false;
    QTest::newRow("a PDF outside the cache") << "elsewhere/x.pdf" << "" << "elsewhere/x.pdf" << false;
    // The text of the path begins inside the cache, but c/../elsewhere/x.pdf resolves to
    // elsewhere/x.pdf. A plain prefix comparison would let it through.
    QTest::newRow("up and out of the cache") << "elsewhere/x.pdf" << "" << "c/../elsewhere/x.pdf" << false;
    // Here the link has a .pdf name and lies in the cache, but its target lies outside; the target
    // decides.
    QTest::newRow("a link leaving the cache") << "elsewhere/x.pdf" << "elsewhere/x.pdf" << "c/link.pdf" << false;
    QTest::newRow("a link inside the cache") << "c/讲义/C.pdf" << "c/讲义/C.pdf" << "c/link.pdf" << true;
}

void TestCacheCommands::openPdf()
{
    QFETCH(QString, file);
    QFETCH(QString, link);
    QFETCH(QString, asked);
    QFETCH(bool, opened);
    // Makes the folder "c" of the temporary environment the course cache root, the boundary the
    // cases are built around.
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_env->filePath("c"));
    if (!file.isEmpty())
        QVERIFY(m_env->writeFile(file, "%PDF-1.4"));
    // The case of a link leaving the cache writes its file under "elsewhere" only, so "c" has to
    // be created before a link can be placed in it.
    QVERIFY(QDir().mkpath(m_env->filePath("c")));
    if (!link.isEmpty())
        QVERIFY(QFile::link(m_env->filePath(link), m_env->filePath("c/link.pdf")));
    // The relative case goes out as it stands; joining it to the temporary folder would make it
    // absolute and lose the point of the case.
    const QString path = asked == QLatin1String("relative.pdf") ? asked : m_env->filePath(asked);
    const Answer answer = send("COMMON.openPdf", QJsonArray{path});
    QCOMPARE(answer.reply.value("return"), QJsonValue(opened));
    QCOMPARE(answer.reply.value("message").toString(), QString());
    QCOMPARE(m_desktop->opened.size(), opened ? 1 : 0);
    // The desktop gets the handout itself, never a link to it.
    if (opened)
        QCOMPARE(m_desktop->opened.first(), QUrl::fromLocalFile(QFileInfo(m_env->filePath(file)).canonicalFilePath()));
}

void TestCacheCommands::openUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://www.example.com/course?id=1" << true;
    QTest::newRow("http") << "http://example.com" << true;
    // The scheme is matched whatever its letter case, and an unescaped blank in the path does not
    // make the address invalid.
    QTest::newRow("upper-case scheme, blank") << "HTTPS://example.com/a b" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://example.com/x" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    // An accepted scheme is not enough: the address must also name a host.
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("plain path") << "/usr/bin/env" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCacheCommands::openUrl()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    const Answer answer = send("COMMON.openUrl", QJsonArray{address});
    QCOMPARE(answer.reply.value("return"), QJsonValue(opened));
    // Holds for refused addresses too: the page learns of the refusal from "return" alone, with no
    // error text.
    QCOMPARE(answer.reply.value("message").toString(), QString());
    QCOMPARE(m_desktop->opened.size(), opened ? 1 : 0);
}

// Guards against deleting by partial match. Three files and rows have paths that contain the
// target's text, and only the exact one may go, from the disk as well as from the table.
void TestCacheCommands::deleteFileRemovesExactlyItsOwnRow()
{
    const QString target = m_env->filePath("cache/视频/a.mp4");
    const QString longer = m_env->filePath("cache/视频/a.mp4.bak");
    // With a temporary folder /t this is /t/x/t/cache/视频/a.mp4, which ends in the whole target
    // path; "longer" begins with it instead.
    const QString deeper = m_env->filePath("x") + target;   // holds the target path inside it
    for (const QString &path : {target, longer, deeper}) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        addRow(1, 3, "r", path);
    }

    const Answer answer = send("COMMON.deleteFile", QJsonArray{target});
    // Compares the whole reply, so an extra key would fail the test as well.
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QVERIFY(!QFile::exists(target));
    QVERIFY(QFile::exists(longer));
    QVERIFY(QFile::exists(deeper));
    QCOMPARE(filePaths(), (QStringList{longer, deeper}));

    // Pattern characters in a path are only characters.
    addRow(1, 3, "w", m_env->filePath("cache/%"));
    // Read as a LIKE pattern, "cache/%" would also match the row of "longer", which lies below
    // cache. No file of this name was created, so the success comes from removing its row alone.
    QCOMPARE(send("COMMON.deleteFile", QJsonArray{m_env->filePath("cache/%")}).reply.value("return"),
             QJsonValue(true));
    QCOMPARE(filePaths(), (QStringList{longer, deeper}));
}

void TestCacheCommands::deleteFileActsOnTheStudentsRowsOnly_data()
{
    QTest::addColumn<QList<qint64>>("students"); // whose rows name the file
    QTest::addColumn<bool>("deleted");           // the answer
    QTest::addColumn<bool>("fileKept");
    QTest::addColumn<QList<qint64>>("rowsLeft");
    // The signed-in student 501 has no row for the file, so the request is refused and both file
    // and row stay.
    QTest::newRow("another student's file") << QList<qint64>{777} << false << true << QList<qint64>{777};
    // Student 501's row goes and the answer is true, but the file stays because 777's row still
    // names it.
    QTest::newRow("shared with another student") << QList<qint64>{501, 777} << true << true << QList<qint64>{777};
    // Two rows of the same student for one file: both must go, and with no row left the file goes
    // too.
    QTest::newRow("the student's own") << QList<qint64>{501, 501} << true << false << QList<qint64>{};
    // A tmId of 0 belongs to nobody, so it gives student 501 no claim to the file.
    QTest::newRow("a row without a student") << QList<qint64>{0} << false << true << QList<qint64>{0};
}

void TestCacheCommands::deleteFileActsOnTheStudentsRowsOnly()
{
    QFETCH(QList<qint64>, students);
    QFETCH(bool, deleted);
    QFETCH(bool, fileKept);
    QFETCH(QList<qint64>, rowsLeft);
    QVERIFY(m_env->writeFile("cache/视频/b.mp4", "video"));
    const QString path = m_env->filePath("cache/视频/b.mp4");
    for (qint64 student : students)
        addRow(1, 3, "b", path, student);

    const Answer answer = send("COMMON.deleteFile", QJsonArray{path});
    QCOMPARE(answer.reply.value("return"), QJsonValue(deleted));
    if (!deleted)
        QVERIFY(answer.reply.value("message").toString().startsWith("not a cached file"));
    QCOMPARE(QFile::exists(path), fileKept);
    QList<QVariantMap> rows;
    QString error;
    QVERIFY(db().queryRows(PATH::Instance().db(), QStringLiteral("SELECT tmId FROM datacache ORDER BY id"), {}, rows,
                           error));
    QList<qint64> left;
    for (const QVariantMap &row : rows)
        left << row.value("tmId").toLongLong();
    QCOMPARE(left, rowsLeft);
}

void TestCacheCommands::nobodySignedInHasNoCache()
{
    // Signs the student out. The rows planted below have tmId 0, the value a non-numeric id such
    // as "default" gives when converted to a number, so they would match if the signed-out state
    // were not handled separately.
    UserDataUtil::getInstance()->setUserId(QStringLiteral("default"));
    QVERIFY(m_env->writeFile("cache/c.mp4", "video"));
    addRow(1, 3, "v0", m_env->filePath("cache/c.mp4"), 0);
    addRow(2, 3, "p0", "/c/p0.pdf", 0);
    for (const char *name : {"COMMON.getVideoData", "COMMON.getPdfData"}) {
        const Answer answer = send(name, QJsonArray{0});
        QCOMPARE(answer.reply.value("return"), QJsonValue(true));
        const QJsonDocument list = QJsonDocument::fromJson(answer.reply.value("data").toString().toUtf8());
        // Needed beside the emptiness check: text that fails to parse gives a null document, whose
        // array() is empty as well.
        QVERIFY(list.isArray());
        QVERIFY(list.array().isEmpty());
    }
    QCOMPARE(send("COMMON.deleteFile", QJsonArray{m_env->filePath("cache/c.mp4")}).reply.value("return"),
             QJsonValue(false));
    QVERIFY(m_env->exists("cache/c.mp4"));
    // The row v0 exists, but with nobody signed in its expiry may not be changed.
    QVERIFY(!send("COMMON.updateCacheExpireTime", array(R"(["v0",1800000000])")).success());
}

void TestCacheCommands::deleteFileKeepsRowsWhenTheFileStays()
{
    // A folder where the file should be cannot be deleted as a file.
    const QString path = m_env->filePath("cache/讲义/held.pdf");
    // Creates a folder under the very path the row names, so removing it as a file fails.
    QVERIFY(QDir().mkpath(path));
    addRow(2, 3, "h", path);
    const Answer answer = send("COMMON.deleteFile", QJsonArray{path});
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QVERIFY(!answer.reply.value("message").toString().isEmpty());
    // The row must survive a failed deletion, or the cache would lose track of something still on
    // the disk.
    QCOMPARE(filePaths(), QStringList{path});
    QVERIFY(QFileInfo(path).isDir());
}

void TestCacheCommands::deleteFileOfAFileAlreadyGone()
{
    const QString path = m_env->filePath("cache/视频/gone.mp4");
    // The path is never created on the disk. A file that is already missing counts as deleted, so
    // the stale row is cleaned up and the page gets a plain success.
    addRow(1, 3, "g", path);
    QCOMPARE(send("COMMON.deleteFile", QJsonArray{path}).reply, object(R"({"return":true,"message":""})"));
    QVERIFY(filePaths().isEmpty());
}

void TestCacheCommands::deleteFileRefusesFilesTheCacheDoesNotKnow()
{
    // The file exists but no row names it, so the command must not be usable to delete files
    // outside the cache's records.
    QVERIFY(m_env->writeFile("notes/keep.txt", "mine"));
    const Answer answer = send("COMMON.deleteFile", QJsonArray{m_env->filePath("notes/keep.txt")});
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QVERIFY(answer.reply.value("message").toString().startsWith("not a cached file"));
    QVERIFY(m_env->exists("notes/keep.txt"));
}

void TestCacheCommands::expiry()
{
    addRow(1, 3, "r1", "/c/r1.mp4");
    // The time is sent as text and must arrive in the row as the number 1800000000.
    QCOMPARE(send("COMMON.updateCacheExpireTime", array(R"(["r1","1800000000"])")).reply,
             object(R"({"return":true,"message":""})"));
    QList<QVariantMap> rows;
    QString error;
    QVERIFY(db().queryRows(PATH::Instance().db(), QStringLiteral("SELECT expireTime FROM datacache"), {}, rows,
                           error));
    QCOMPARE(rows.first().value("expireTime").toLongLong(), 1800000000);
    // A refusal of the store leaves the message empty.
    QCOMPARE(send("COMMON.updateCacheExpireTime", array(R"(["none",1])")).reply,
             object(R"({"return":false,"message":""})"));
}

// A known name whose reply gets no "return". The second stage counts it as handled, so neither the
// unknown-name text nor the upgrade toast appears, yet success() is false because a missing
// "return" reads as false.
void TestCacheCommands::getSkinIsKnownAndUnanswered()
{
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    const Answer answer = send("COMMON.getSkin", array("[1,2]"));
    QVERIFY(answer.secondResult);
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    QVERIFY(!answer.success());
    QCOMPARE(toasts.size(), 0);
}

void TestCacheCommands::unknownNameShowsTheUpgradeToast_data()
{
    QTest::addColumn<QString>("request");
    // One letter longer than the known COMMON.getSkin, so a match on the beginning of the name
    // would be noticed.
    QTest::newRow("unknown name") << R"({"funcName":"COMMON.getSkins","param":[]})";
    // The command table compares names exactly, so lower-case "common" is a different, unknown
    // name.
    QTest::newRow("letter case differs") << R"({"funcName":"common.getSkin"})";
    // The request is still a JSON object, so it passes the prologue and gets the unknown-name
    // answer rather than "request not jsonobject".
    QTest::newRow("no funcName") << R"({"param":[1]})";
}

void TestCacheCommands::unknownNameShowsTheUpgradeToast()
{
    QFETCH(QString, request);
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    const Answer answer = sendText(request);
    // Both stages return false for an unknown name, but the second one has filled in the reply by
    // then.
    QVERIFY(!answer.firstHandled);
    QVERIFY(!answer.secondResult);
    QCOMPARE(answer.reply, object(R"({"return":false,"message":"未找到对应的funcName"})"));
    // Exactly one toast: the first stage declines silently and only the second shows it.
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().at(0).toInt(), 20);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("请升级至最新版本体验"));
}

QTEST_MAIN(TestCacheCommands)
#include "tst_cachecommands.moc"

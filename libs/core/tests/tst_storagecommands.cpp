// The first stage's own commands: the pages' databases (DB.), files and INI
// files (FILE.) and the main window (APP.), each with its reply table. The
// pages' files and databases stay inside the folder the client keeps for
// them: a path that leaves it is refused and touches nothing.

#include "commandtest.h"
#include "managerwindow.h"
#include "mycefdownloadhandler.h"
#include "path.h"
#include "tempappenvironment.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandTest;

namespace {
// Where the pages' relative paths land.
QString pageData(const QString &relative = QString())
{
    // Without an argument this is the folder itself, with no slash at the end;
    // pageData("notes.db") adds "/notes.db" to it. The tests use it to look on the disk for what a
    // command was asked to do, independently of the command's reply.
    const QString folder = PATH::Instance().dataDir() + QStringLiteral("/PageData");
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}
} // namespace

// Each test sends a command directly, without a web view, and examines the Answer: whether the
// first stage took the command, and the reply. One environment serves the whole run, so files and
// databases stay from one test to the next. Tests that share a database, such as own.db, must
// allow for a table that already exists.
class TestStorageCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
    }
    void cleanupTestCase() { m_env.reset(); }

    void refusals_data();
    void refusals();
    void databaseEndToEnd();
    void databaseHandleAsText();
    void databaseOpenFailure();
    void files();
    void fileFailures_data();
    void fileFailures();
    void pathsLeavingThePagesFolder_data();
    void pathsLeavingThePagesFolder();
    void databaseReachesNoOtherFile_data();
    void databaseReachesNoOtherFile();
    void databaseCanBeCompacted();
    void windowCommands();
    void downloadControl_data();
    void downloadControl();
    void windowDragAnswersWithoutReturn();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
};

// Each row breaks one rule and expects the message for it. Parameters are numbered from 1 in the
// messages.
void TestStorageCommands::refusals_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("message");

    QTest::newRow("DB.open none") << "DB.open" << QJsonArray() << kCountMismatch;
    QTest::newRow("DB.exec one") << "DB.exec" << array("[1]") << kCountMismatch;
    // null is used for a wrong type because text is not refused everywhere an int is expected:
    // DB.exec takes a handle as text, and APP.setWindowSize takes "1024".
    QTest::newRow("DB.exec null handle") << "DB.exec" << array(R"([null,"SELECT 1"])") << "param1 is not int";
    QTest::newRow("DB.exec null statement") << "DB.exec" << array("[1,null]") << "param2 is not string";
    QTest::newRow("DB.insert null statement") << "DB.insert" << array("[1,null]") << "param2 is not string";
    QTest::newRow("DB.query one") << "DB.query" << array("[1]") << kCountMismatch;
    QTest::newRow("DB.query null handle") << "DB.query" << array(R"([null,"x"])") << "param1 is not int";
    QTest::newRow("DB.tanscation text") << "DB.tanscation" << array(R"([1,"INSERT"])") << "param2 is not array";
    QTest::newRow("DB.tanscation null handle") << "DB.tanscation" << array(R"([null,[]])") << "param1 is not int";
    QTest::newRow("DB.close none") << "DB.close" << QJsonArray() << kCountMismatch;
    // No test opens a handle with this number, so the parameter has the right type and only the
    // lookup fails.
    QTest::newRow("DB.close unknown handle") << "DB.close" << array("[987654]") << "未找到对应数据库句柄索引";
    // Text in place of the handle gives the message of an unknown handle, not one about the type;
    // databaseHandleAsText shows the same for a handle that is open.
    QTest::newRow("DB.close numeric text") << "DB.close" << array(R"(["1"])") << "未找到对应数据库句柄索引";
    QTest::newRow("FILE.open null") << "FILE.open" << array("[null]") << "param1 is not string";
    QTest::newRow("FILE.readFile none") << "FILE.readFile" << QJsonArray() << kCountMismatch;
    QTest::newRow("FILE.writeFile null content") << "FILE.writeFile" << array(R"(["a",null])")
                                                 << "param2 is not string";
    QTest::newRow("FILE.appendFile null path") << "FILE.appendFile" << array(R"([null,"x"])")
                                               << "param1 is not string";
    QTest::newRow("FILE.deleteFile null") << "FILE.deleteFile" << array("[null]") << "param1 is not string";
    QTest::newRow("FILE.existFile none") << "FILE.existFile" << QJsonArray() << kCountMismatch;
    QTest::newRow("FILE.readINI one") << "FILE.readINI" << array(R"(["a"])") << kCountMismatch;
    QTest::newRow("FILE.readINI null key") << "FILE.readINI" << array(R"(["a",null])") << "param2 is not string";
    QTest::newRow("FILE.writeINI two") << "FILE.writeINI" << array(R"(["a","b"])") << kCountMismatch;
    QTest::newRow("FILE.writeINI null value") << "FILE.writeINI" << array(R"(["a","b",null])")
                                              << "param3 is not string";
    QTest::newRow("APP.setWindowSize one") << "APP.setWindowSize" << array("[800]") << kCountMismatch;
    QTest::newRow("APP.setWindowSize null width") << "APP.setWindowSize" << array("[null,600]")
                                                  << "param1 is not int";
    QTest::newRow("APP.setWindowSize null height") << "APP.setWindowSize" << array("[800,null]")
                                                   << "param2 is not int";
}

void TestStorageCommands::refusals()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    QFETCH(QString, message);
    const Answer answer = send(funcName, params);
    // A refused command still belongs to the first stage: it has to be claimed there and not
    // passed on as unknown.
    QVERIFY(answer.firstHandled);
    // Compared as a JSON value, because toBool() would give false for a missing "return" as well.
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), message);
    QVERIFY(!answer.reply.contains("data"));
}

void TestStorageCommands::databaseEndToEnd()
{
    const QString path = pageData("notes.db");
    // Only the bare name is sent. That the file then exists under pageData() shows where relative
    // names are resolved.
    Answer answer = send("DB.open", QJsonArray{"notes.db"});
    QVERIFY(answer.firstHandled);
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    const int handle = answer.reply.value("data").toInt();
    QVERIFY(handle > 0);
    QVERIFY(QFile::exists(path));

    answer = send("DB.exec", QJsonArray{handle, "CREATE TABLE notes (id INTEGER PRIMARY KEY, title TEXT UNIQUE)"});
    QCOMPARE(answer.reply, object(R"({"return":true,"message":"","data":true})"));

    answer = send("DB.insert", QJsonArray{handle, "INSERT INTO notes (title) VALUES ('第一课')"});
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    QCOMPARE(answer.reply.value("data").toInt(), 1);

    // A transaction that fails part-way leaves nothing behind.
    answer = send("DB.tanscation",
                  QJsonArray{handle, QJsonArray{"INSERT INTO notes (title) VALUES ('第二课')",
                                                "INSERT INTO notes (title) VALUES ('第一课')"}});
    // The second insert repeats a title that the UNIQUE column already holds, so the statement
    // fails after the first insert has succeeded. That first insert has to be undone too.
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QVERIFY(answer.reply.value("message").toString().contains("UNIQUE"));

    answer = send("DB.tanscation",
                  QJsonArray{handle, QJsonArray{"INSERT INTO notes (title) VALUES ('第三课')",
                                                "UPDATE notes SET title = '第一讲' WHERE id = 1"}});
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));

    answer = send("DB.query", QJsonArray{handle, "SELECT id, title FROM notes ORDER BY id"});
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    const QJsonArray rows = QJsonDocument::fromJson(answer.reply.value("data").toString().toUtf8()).array();
    // The ids prove the rollback. Without AUTOINCREMENT, SQLite gives a new row the highest id
    // plus one: with only row 1 left, the third title gets id 2. Had the second title stayed, it
    // would hold id 2 and the third would get 3.
    QCOMPARE(rows, array(R"([{"id":1,"title":"第一讲"},{"id":2,"title":"第三课"}])"));

    answer = send("DB.exec", QJsonArray{handle, "INSERT INTO missing VALUES (1)"});
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    // The database's own error text is passed on to the page, and it names the table that does not
    // exist.
    QVERIFY(answer.reply.value("message").toString().contains("missing"));

    answer = send("DB.close", QJsonArray{handle});
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    // The first close forgets the handle, so a repeated close is an unknown handle and not a
    // second success.
    answer = send("DB.close", QJsonArray{handle});
    QCOMPARE(answer.reply, object(R"({"return":false,"message":"未找到对应数据库句柄索引"})"));
    answer = send("DB.exec", QJsonArray{handle, "SELECT 1"});
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
}

void TestStorageCommands::databaseHandleAsText()
{
    const int handle = send("DB.open", QJsonArray{"text.db"}).reply.value("data").toInt();
    QVERIFY(handle > 0);
    // A text handle works for DB.exec, not for DB.close.
    Answer answer = send("DB.exec", QJsonArray{QString::number(handle), "CREATE TABLE t (x)"});
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    // The very text that DB.exec has just accepted is not found by DB.close, so the database is
    // still open after this call.
    answer = send("DB.close", QJsonArray{QString::number(handle)});
    QCOMPARE(answer.reply.value("message").toString(), QStringLiteral("未找到对应数据库句柄索引"));
    // Closes the database that the text handle left open. The surplus parameter is ignored: the
    // count is a minimum, not an exact number.
    QCOMPARE(send("DB.close", QJsonArray{handle, "extra"}).reply.value("return"), QJsonValue(true));
}

void TestStorageCommands::databaseOpenFailure()
{
    // QFile creates a file but not the folders above it, and this test may be the first to need
    // the folder.
    QVERIFY(QDir().mkpath(pageData()));
    QFile junk(pageData("notadb.db"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // The file must have content: SQLite takes an empty file for a new database and would open it
    // without complaint.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Two ways to fail: a permitted path whose file is no database, and a parameter that is no
    // text. Only the presence of a message is required, not its wording.
    for (const QJsonValue &path : {QJsonValue(pageData("notadb.db")), QJsonValue(42)}) {
        const Answer answer = send("DB.open", QJsonArray{path});
        QCOMPARE(answer.reply.value("return"), QJsonValue(false));
        QVERIFY(!answer.reply.value("message").toString().isEmpty());
        QVERIFY(!answer.reply.contains("data"));
    }
}

void TestStorageCommands::files()
{
    // Absolute inside the folder, and relative to it, name the same file.
    const QString path = pageData("data/notes.txt");
    // The answer of FILE.existFile is "return" itself, so false with an empty message means "not
    // there" and not a failure. The calls that follow build on each other and have to keep their
    // order.
    QCOMPARE(send("FILE.existFile", QJsonArray{path}).reply, object(R"({"return":false,"message":""})"));
    QCOMPARE(send("FILE.open", QJsonArray{path}).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(send("FILE.writeFile", QJsonArray{path, "第一行"}).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(send("FILE.appendFile", QJsonArray{path, "\nsecond"}).reply,
             object(R"({"return":true,"message":""})"));
    // The content comes back under "message".
    QCOMPARE(send("FILE.readFile", QJsonArray{"data/notes.txt"}).reply,
             object(R"({"return":true,"message":"第一行\nsecond"})"));
    // A backslash counts as a separator, so this names the same file as the call before it.
    QCOMPARE(send("FILE.readFile", QJsonArray{"data\\notes.txt"}).reply,
             object(R"({"return":true,"message":"第一行\nsecond"})"));
    QCOMPARE(send("FILE.existFile", QJsonArray{path}).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(send("FILE.deleteFile", QJsonArray{path}).reply, object(R"({"return":true,"message":""})"));
    // Looked up on the disk directly, so the deletion does not rest on the command's own word.
    QVERIFY(!QFile::exists(path));

    const QString ini = QStringLiteral("page.ini");
    QCOMPARE(send("FILE.writeINI", QJsonArray{ini, "course/last", "物理"}).reply,
             object(R"({"return":true,"message":""})"));
    // Finding the value again under the same key shows that both commands resolve the relative
    // name to the same file.
    QCOMPARE(send("FILE.readINI", QJsonArray{ini, "course/last"}).reply,
             object(R"({"return":true,"message":"物理"})"));
}

void TestStorageCommands::fileFailures_data()
{
    QTest::addColumn<QString>("funcName");
    // Parameters needed after the path: FILE.readINI also wants a key.
    QTest::addColumn<int>("extraParams");
    QTest::newRow("readFile missing") << "FILE.readFile" << 0;
    QTest::newRow("deleteFile missing") << "FILE.deleteFile" << 0;
    QTest::newRow("readINI missing") << "FILE.readINI" << 1;
}

void TestStorageCommands::fileFailures()
{
    QFETCH(QString, funcName);
    QFETCH(int, extraParams);
    QJsonArray params{"nothing/here.txt"};
    // Without the key FILE.readINI would be refused for its parameter count, and the missing file
    // would never be tested.
    for (int i = 0; i < extraParams; ++i)
        params.append("key");
    const Answer answer = send(funcName, params);
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QVERIFY(!answer.reply.value("message").toString().isEmpty());
}

// Nine commands and ten paths give 90 rows. The commands that only read are included, because a
// page must not even learn whether a file outside exists.
void TestStorageCommands::pathsLeavingThePagesFolder_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QString>("path"); // "<outside>/" and "<db>" stand for the temp folder and the client database
    QTest::addColumn<QString>("message");
    const QString up = QStringLiteral("a path may not go up a folder");
    const QString outside = QStringLiteral("the path leads outside the folder the pages may use");
    for (const char *name : {"FILE.writeFile", "FILE.appendFile", "FILE.open", "FILE.readFile", "FILE.deleteFile",
                             "FILE.existFile", "FILE.writeINI", "FILE.readINI", "DB.open"}) {
        const QString f = QLatin1String(name);
        // This path leads outside too, yet it gets the message about going up: a ".." is refused
        // for itself, before the place it leads to matters.
        QTest::newRow(qPrintable(f + " up and out")) << f << "../escape.txt" << up;
        // Starts with a folder inside but goes up twice, once out of "sub" and once out of the
        // pages' folder, so a check of the beginning alone would miss it.
        QTest::newRow(qPrintable(f + " up inside the path")) << f << "sub/../../escape.txt" << up;
        QTest::newRow(qPrintable(f + " up with Windows separators")) << f << "sub\\..\\..\\escape.txt" << up;
        QTest::newRow(qPrintable(f + " absolute outside")) << f << "<outside>/escape.txt" << outside;
        QTest::newRow(qPrintable(f + " through a link leaving")) << f << "away/escape.txt" << outside;
        // The name lies inside the folder and only the link's target is outside, so the check has
        // to follow links instead of comparing names.
        QTest::newRow(qPrintable(f + " a link leaving")) << f << "link.txt" << outside;
        // Writing through a link whose target does not exist would create that target. The link
        // must therefore be refused although there is no file behind it yet.
        QTest::newRow(qPrintable(f + " a link to nowhere")) << f << "dangling.txt" << outside;
        // The folder is not a file within itself and gets the same message as a path outside.
        QTest::newRow(qPrintable(f + " the folder itself")) << f << "." << outside;
        QTest::newRow(qPrintable(f + " the client database")) << f << "<db>" << outside;
        QTest::newRow(qPrintable(f + " empty")) << f << "" << QStringLiteral("no file given");
    }
}

void TestStorageCommands::pathsLeavingThePagesFolder()
{
    QFETCH(QString, funcName);
    QFETCH(QString, path);
    QFETCH(QString, message);

    // Links inside the pages' folder that lead out of it.
    const QString outside = m_env->filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().mkpath(pageData()));
    // QFile::link does not replace an existing name, and the row before left its links behind.
    // Only the links are removed, not what they point to. The results are ignored because on the
    // first row there is nothing to remove.
    QFile::remove(pageData("away"));
    QFile::remove(pageData("link.txt"));
    QFile::remove(pageData("dangling.txt"));
    QVERIFY(QFile::link(outside, pageData("away")));
    QVERIFY(m_env->writeFile("outside/target.txt", "outside"));
    QVERIFY(QFile::link(outside + "/target.txt", pageData("link.txt")));
    // Nothing ever creates gone.txt, which keeps this link pointing nowhere; the check further
    // down relies on that.
    QVERIFY(QFile::link(outside + "/gone.txt", pageData("dangling.txt")));

    QVERIFY(QDir().mkpath(QFileInfo(PATH::Instance().db()).absolutePath()));
    QFile clientDb(PATH::Instance().db());
    // Written anew for each row with a known content, so that a change made by the command shows
    // up at the end.
    QVERIFY(clientDb.open(QIODevice::WriteOnly | QIODevice::Truncate));
    clientDb.write("client");
    clientDb.close();

    // Only the fetched copy of the path is changed. "<outside>/escape.txt" becomes the path of
    // escape.txt in the outside folder; paths without a placeholder stay as they are.
    path.replace("<outside>", outside);
    path.replace("<db>", PATH::Instance().db());
    QJsonArray params{path};
    // FILE.writeINI needs three parameters, so all FILE commands get that many. Too few would
    // bring the message about the count and hide the one about the path.
    if (funcName != QLatin1String("DB.open"))
        params << "x" << "y";
    const Answer answer = send(funcName, params);
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    // Only the beginning is compared, so the message may go on with details after it.
    QVERIFY2(answer.reply.value("message").toString().startsWith(message),
             qPrintable(answer.reply.value("message").toString()));
    // For DB.open this means that no handle was given out.
    QVERIFY(!answer.reply.contains("data"));
    // Nothing was made, changed or removed out there.
    QVERIFY(!QFile::exists(m_env->filePath("escape.txt")));
    QVERIFY(!QFile::exists(outside + "/escape.txt"));
    // Would exist if a command had written through dangling.txt.
    QVERIFY(!QFile::exists(outside + "/gone.txt"));
    QCOMPARE(m_env->readFile("outside/target.txt"), QByteArray("outside"));
    // The same QFile object is opened again, now for reading; it was closed after the content was
    // written.
    QVERIFY(clientDb.open(QIODevice::ReadOnly));
    QCOMPARE(clientDb.readAll(), QByteArray("client"));
}

void TestStorageCommands::databaseReachesNoOtherFile_data()
{
    // %1 is filled with the path of the other database when the test runs.
    QTest::addColumn<QString>("statement");
    QTest::newRow("attach") << "ATTACH DATABASE '%1' AS other";
    QTest::newRow("vacuum into") << "VACUUM INTO '%1'";
}

void TestStorageCommands::databaseReachesNoOtherFile()
{
    QFETCH(QString, statement);
    const int handle = send("DB.open", QJsonArray{"own.db"}).reply.value("data").toInt();
    QVERIFY(handle > 0);
    // own.db is also used by databaseCanBeCompacted and stays on the disk between tests, so the
    // table may be there already.
    QVERIFY(send("DB.exec", QJsonArray{handle, "CREATE TABLE IF NOT EXISTS t (x)"}).success());
    const QString other = m_env->filePath("other.db");
    const Answer answer = send("DB.exec", QJsonArray{handle, statement.arg(other)});
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    // The path must not exist before the test. Both the reply and the disk are checked, since a
    // statement could report an error after it had created the file.
    QVERIFY(!QFile::exists(other));
    // The refused statement must leave the connection usable: the handle is still known and closes
    // normally.
    QVERIFY(send("DB.close", QJsonArray{handle}).success());
}

// The counterpart of databaseReachesNoOtherFile: keeping a page away from other files must not
// take VACUUM of its own database away.
void TestStorageCommands::databaseCanBeCompacted()
{
    const int handle = send("DB.open", QJsonArray{"own.db"}).reply.value("data").toInt();
    QVERIFY(handle > 0);
    QVERIFY(send("DB.exec", QJsonArray{handle, "CREATE TABLE IF NOT EXISTS t (x)"}).success());
    QVERIFY(send("DB.exec", QJsonArray{handle, "INSERT INTO t VALUES ('kept')"}).success());
    QVERIFY(send("DB.exec", QJsonArray{handle, "DELETE FROM t WHERE x <> 'kept'"}).success());
    // SQLite attaches a temporary database of its own while a VACUUM runs, so a rule that refused
    // every ATTACH would break this statement.
    const Answer answer = send("DB.exec", QJsonArray{handle, "VACUUM"});
    QVERIFY2(answer.success(), qPrintable(answer.reply.value("message").toString()));
    const Answer rows = send("DB.query", QJsonArray{handle, "SELECT x FROM t"});
    // Exactly one row is expected, so other tests that use own.db must not insert into its table
    // t.
    QCOMPARE(QJsonDocument::fromJson(rows.reply.value("data").toString().toUtf8()).array(), array(R"([{"x":"kept"}])"));
    QVERIFY(send("DB.close", QJsonArray{handle}).success());
}

void TestStorageCommands::windowCommands()
{
    // Starts without a main window: the commands then have nothing to act on and answer false with
    // an empty message.
    ManagerWindow::Instance().setMainWindow(nullptr);
    for (const char *name : {"APP.setFullScreen", "APP.setMinWindow", "APP.quit"})
        QCOMPARE(send(name).reply, object(R"({"return":false,"message":""})"));
    QCOMPARE(send("APP.setWindowSize", array("[800,600]")).reply, object(R"({"return":false,"message":""})"));

    QMainWindow window;
    window.show();
    ManagerWindow::Instance().setMainWindow(&window);
    // The width comes as text and the height as a number; both are accepted.
    QCOMPARE(send("APP.setWindowSize", array(R"(["1024",700])")).reply, object(R"({"return":true,"message":""})"));
    // Checked before the window goes to full screen, which would change its size.
    QCOMPARE(window.size(), QSize(1024, 700));
    QCOMPARE(send("APP.setFullScreen").reply, object(R"({"return":true,"message":""})"));
    // windowState() is a set of flags, so the one bit is tested and others may be set beside it.
    QVERIFY(window.windowState() & Qt::WindowFullScreen);
    QCOMPARE(send("APP.setMinWindow").reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(send("APP.quit").reply, object(R"({"return":true,"message":""})"));
    // The reply may come before the window is gone, so the check repeats while events are
    // processed.
    QTRY_VERIFY(!window.isVisible());
    // The window is a local variable, so the manager must drop its pointer before the function
    // ends.
    ManagerWindow::Instance().setMainWindow(nullptr);
}

void TestStorageCommands::downloadControl_data()
{
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no handler, full params") << false << array(R"([1,1,1,"{}"])")
                                             << R"({"return":false,"message":"not find Available downloadhandler"})";
    // Without a handler even an empty parameter list gets the message about the handler, so that
    // check comes before the count.
    QTest::newRow("no handler, no params") << false << QJsonArray()
                                           << R"({"return":false,"message":"not find Available downloadhandler"})";
    // Four parameters are required, so three of the right type still fail.
    QTest::newRow("three params") << true << array("[1,1,1]")
                                  << R"({"return":false,"message":"Too few parameters"})";
    QTest::newRow("null task") << true << array(R"([null,1,1,"{}"])")
                               << R"({"return":false,"message":"param1 is not int"})";
    QTest::newRow("null control") << true << array(R"([1,null,1,"{}"])")
                                  << R"({"return":false,"message":"param2 is not int"})";
    QTest::newRow("null file type") << true << array(R"([1,1,null,"{}"])")
                                    << R"({"return":false,"message":"param2 is not int"})";
    QTest::newRow("null task data") << true << array("[1,1,1,null]")
                                    << R"({"return":false,"message":"param3 is not string"})";
    // true here means that the command was accepted, not that the task exists; the test adds that
    // no report was sent.
    QTest::newRow("unknown task, answered true") << true << array(R"([77,2,1,"{}"])")
                                                 << R"({"return":true,"message":""})";
    QTest::newRow("start of a task never announced") << true << array(R"([78,1,1,"{}"])")
                                                     << R"({"return":true,"message":""})";
}

void TestStorageCommands::downloadControl()
{
    QFETCH(bool, handler);
    QFETCH(QJsonArray, params);
    QFETCH(QString, expected);
    std::unique_ptr<MyCefDownloadHandler> downloads;
    // Declared after the handler and therefore destroyed before it, so the spy never outlives the
    // object it watches.
    std::unique_ptr<QSignalSpy> reports;
    if (handler) {
        downloads = std::make_unique<MyCefDownloadHandler>();
        reports = std::make_unique<QSignalSpy>(downloads.get(), &MyCefDownloadHandler::sigDownloadInfo);
    }
    // In the rows without a handler this passes null, which also removes a handler left from
    // elsewhere.
    ManagerInvoke::Instance().setDownloadHandler(downloads.get());
    const Answer answer = send("APP.DownloadControl", params);
    QVERIFY(answer.firstHandled);
    QCOMPARE(answer.reply, object(expected.toUtf8().constData()));
    // Control of a task the browser never announced does nothing.
    if (reports)
        QCOMPARE(reports->size(), 0);
    // The handler is destroyed when the function returns, so ManagerInvoke must not keep its
    // address.
    ManagerInvoke::Instance().setDownloadHandler(nullptr);
}

void TestStorageCommands::windowDragAnswersWithoutReturn()
{
    QMainWindow window;
    window.show();
    // With a main window set, the missing "return" cannot be put down to there being no window.
    ManagerWindow::Instance().setMainWindow(&window);
    const Answer answer = send("APP.setWindowDrag", array("[1,2]"));
    QVERIFY(answer.firstHandled);
    // The whole reply is compared: there is no "return" at all, neither true nor false.
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    // success() is false for a reply without "return", so a caller cannot use it to tell whether
    // this command worked.
    QVERIFY(!answer.success());
    ManagerWindow::Instance().setMainWindow(nullptr);
}

// No page is loaded here, so the application that QTEST_MAIN creates is enough; the QMainWindow
// objects need one to exist.
QTEST_MAIN(TestStorageCommands)
#include "tst_storagecommands.moc"

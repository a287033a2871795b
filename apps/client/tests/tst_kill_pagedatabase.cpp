// A page's database and the client's own killed during a write transaction. This
// program, started again as a child, keeps a page's data through the DB. commands
// (the road a page's queries take) and writes the client database through the
// shared database layer: three committed batches, then a transaction large enough
// that SQLite writes into the files before it commits, where the test kills it
// with SIGKILL. Started again, it opens both: the page's database holds every
// committed row and nothing of the killed transaction, and the start-up check of
// the client database finds it intact, with no repair.

#include "databaserepair.h"
#include "dbmanager.h"
#include "killedchild.h"
#include "managerinvoke.h"
#include "managerlibs.h"
#include "path.h"
#include "sqlitedb.h"
#include "tempappenvironment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

namespace {

constexpr char kChildSwitch[] = "--page-database-child";
constexpr int kChildMs = 120000;
constexpr int kBatches = 3;
constexpr int kRowsPerBatch = 100;
// Far more than SQLite's page cache: the killed transaction has written into the file.
constexpr int kKilledRows = 20000;

QJsonObject ask(const QString &funcName, const QJsonArray &params)
{
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"funcName", funcName}, {"param", params}}).toJson(QJsonDocument::Compact));
    QJsonObject reply;
    ManagerInvoke &invoke = ManagerInvoke::Instance();
    if (!invoke.parseRequest(text, reply))
        invoke.parseRequestInvokeC(text, reply);
    return reply;
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool check(const QJsonObject &reply, const char *what)
{
    if (reply.value(QStringLiteral("return")).toBool())
        return true;
    say(QStringLiteral("failed %1: %2").arg(QLatin1String(what), reply.value(QStringLiteral("message")).toString()));
    return false;
}

int writeAndStop(const QString &journalMode)
{
    // The client's database, made as the client makes it at start.
    if (!DBManager::initDB())
        return 3;
    SqliteDB &layer = *ManagerLibs::Instance().getSqliteDB();
    QString error;
    const int client = layer.open(PATH::Instance().db(), error);
    if (client == 0)
        return 3;

    QJsonObject reply = ask(QStringLiteral("DB.open"), {QStringLiteral("kill.db")});
    if (!check(reply, "open"))
        return 3;
    const int page = reply.value(QStringLiteral("data")).toInt();
    if (!check(ask(QStringLiteral("DB.exec"), {page, QStringLiteral("CREATE TABLE IF NOT EXISTS lines ("
                                                                    "id INTEGER PRIMARY KEY, batch INTEGER NOT NULL, "
                                                                    "filler BLOB NOT NULL)")}),
               "create"))
        return 3;
    if (!journalMode.isEmpty()) {
        // What the page asks of its database's journal, and what it was told.
        reply = ask(QStringLiteral("DB.exec"), {page, QStringLiteral("PRAGMA journal_mode = %1").arg(journalMode)});
        say(QStringLiteral("journal %1 %2").arg(reply.value(QStringLiteral("return")).toBool() ? QStringLiteral("taken")
                                                                                              : QStringLiteral("refused"),
                                                reply.value(QStringLiteral("message")).toString()));
    }
    for (int batch = 1; batch <= kBatches; ++batch) {
        QJsonArray statements;
        for (int i = 0; i < kRowsPerBatch; ++i)
            statements.append(QStringLiteral("INSERT INTO lines (batch, filler) VALUES (%1, randomblob(1000))").arg(batch));
        if (!check(ask(QStringLiteral("DB.tanscation"), {page, statements}), "batch"))
            return 3;
        say(QStringLiteral("committed %1").arg(batch));
    }

    // The killed transactions: the page's, and the client's on its cache table.
    const QString many = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                             .arg(kKilledRows);
    if (!check(ask(QStringLiteral("DB.exec"), {page, QStringLiteral("BEGIN")}), "begin")
        || !check(ask(QStringLiteral("DB.exec"), {page, QStringLiteral("UPDATE lines SET batch = batch + 100 WHERE batch = 1")}),
                  "update")
        || !check(ask(QStringLiteral("DB.exec"), {page, many + QStringLiteral("INSERT INTO lines (batch, filler) "
                                                                              "SELECT 99, randomblob(1000) FROM n")}),
                  "insert"))
        return 3;
    if (!layer.exec(client, QStringLiteral("BEGIN"), error)
        || !layer.exec(client, many + QStringLiteral("INSERT INTO datacache (tmId, type, productId, lessonId, classId, "
                                                    "progress, filePath, data) SELECT 7, 1, 1, i, 1, 0, '/f', "
                                                    "hex(randomblob(500)) FROM n"),
                       error)) {
        say(QStringLiteral("failed client: ") + error);
        return 3;
    }
    KillPoint::reach("in-transaction");
    return 4; // not reached when chosen
}

int reopen()
{
    DatabaseRepair repair;
    repair.checkClientDatabase();
    say(QStringLiteral("repair %1").arg(int(repair.lastOutcome())));

    SqliteDB &layer = *ManagerLibs::Instance().getSqliteDB();
    QString error;
    QList<QVariantMap> rows;
    if (layer.queryRows(PATH::Instance().db(), QStringLiteral("SELECT COUNT(*) AS n FROM datacache WHERE tmId = 7"), {},
                        rows, error))
        say(QStringLiteral("client rows %1").arg(rows.value(0).value(QStringLiteral("n")).toLongLong()));

    QJsonObject reply = ask(QStringLiteral("DB.open"), {QStringLiteral("kill.db")});
    if (!check(reply, "open"))
        return 3;
    const int page = reply.value(QStringLiteral("data")).toInt();
    reply = ask(QStringLiteral("DB.query"), {page, QStringLiteral("PRAGMA integrity_check")});
    say(QStringLiteral("integrity ") + reply.value(QStringLiteral("data")).toString()
        + reply.value(QStringLiteral("message")).toString());
    reply = ask(QStringLiteral("DB.query"), {page, QStringLiteral("SELECT batch, COUNT(*) AS n FROM lines GROUP BY batch ORDER BY batch")});
    say(QStringLiteral("batches ") + reply.value(QStringLiteral("data")).toString()
        + reply.value(QStringLiteral("message")).toString());
    return 0;
}

QString lineAfter(KilledChild &child, const QString &prefix)
{
    QString line;
    if (!child.waitForLine(prefix, kChildMs, &line))
        return QStringLiteral("(none)");
    return line.mid(prefix.size());
}

} // namespace

class TestKillPageDatabase : public QObject
{
    Q_OBJECT
private slots:
    void killedInAWriteTransaction_data();
    void killedInAWriteTransaction();
};

void TestKillPageDatabase::killedInAWriteTransaction_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<QString>("answer"); // to the page's journal pragma
    QTest::newRow("the journal as opened") << "" << "";
    QTest::newRow("page keeps the journal in memory") << "MEMORY" << "refused";
    QTest::newRow("page turns the journal off") << "OFF" << "refused";
    QTest::newRow("page asks for the write-ahead log") << "WAL" << "taken";
    QTest::newRow("page asks for a truncated journal") << "TRUNCATE" << "taken";
}

void TestKillPageDatabase::killedInAWriteTransaction()
{
    QFETCH(QString, journalMode);
    QFETCH(QString, answer);
    TempAppEnvironment env;
    QVERIFY(env.isValid());

    KilledChild child;
    QStringList arguments{QLatin1String(kChildSwitch), QStringLiteral("write")};
    if (!journalMode.isEmpty())
        arguments << journalMode;
    QVERIFY(child.start(QCoreApplication::applicationFilePath(), arguments, QStringLiteral("in-transaction")));
    if (!answer.isEmpty())
        QVERIFY2(lineAfter(child, QStringLiteral("journal ")).startsWith(answer), child.tail().constData());
    QVERIFY2(child.waitForKillPoint(QStringLiteral("in-transaction"), kChildMs), child.tail().constData());
    QVERIFY(child.kill());

    KilledChild again;
    QVERIFY(again.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildSwitch), QStringLiteral("reopen")}));
    // A clean kill leaves a journal to roll back, never a database to repair.
    QCOMPARE(lineAfter(again, QStringLiteral("repair ")), QString::number(int(DatabaseRepair::Outcome::Intact)));
    QCOMPARE(lineAfter(again, QStringLiteral("client rows ")), QStringLiteral("0"));
    QCOMPARE(lineAfter(again, QStringLiteral("integrity ")), QStringLiteral(R"([{"integrity_check":"ok"}])"));
    QCOMPARE(lineAfter(again, QStringLiteral("batches ")),
             QStringLiteral(R"([{"batch":1,"n":%1},{"batch":2,"n":%1},{"batch":3,"n":%1}])").arg(kRowsPerBatch));
    QVERIFY2(again.finish(kChildMs), again.tail().constData());
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        // The parent's application folder (its environment) in the same test mode.
        QStandardPaths::setTestModeEnabled(true);
        if (qstrcmp(argv[2], "write") == 0)
            return writeAndStop(argc >= 4 ? QString::fromLatin1(argv[3]) : QString());
        return reopen();
    }
    QCoreApplication app(argc, argv);
    TestKillPageDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kill_pagedatabase.moc"

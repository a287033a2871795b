/*
 * Exercises DataPointReport, which posts a user action with the class ids as JSON on a thread of
 * its own, against a local HTTP server. Before a test function or data row runs, init supplies a
 * new server, the report address, a login token and known class ids. Tests then either call the
 * post directly on their own thread or start a point and wait for it to delete itself. Address,
 * token and ids are process-wide state, so cleanup waits for counted points to end before it takes
 * the token and the server away.
 */
#include "datapointreport.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "httputil.h"
#include "logcapture.h"
#include "testhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Replies are scripted and requests looked up under this path; the full address has to be built at
// run time from the current server.
const QString kPath = QStringLiteral("/edulearn/learning/center/watch/report/liveActionReport");
const QString kToken = QStringLiteral("lgtk-datapoint-31f0");
// Upper limit for a wait, not a delay: the waits return as soon as their condition holds, so only
// a failing test takes this long.
constexpr int kWaitMs = 5000;

// Replaces the whole ClassInfo, so fields not set here fall back to their defaults. The productId
// is what the posted body carries as goodsId.
void setClass(qint64 classId, qint64 lessonId, qint64 productId)
{
    ClassInfo info;
    info.classId = classId;
    info.lessonId = lessonId;
    info.productId = productId;
    AppDataManager::getInstance()->setClassInfo(info);
}

} // namespace

// QtTest calls the private slots in the order of declaration, runs a slot once per row of its
// _data partner, and puts init and cleanup around each of those runs.
class DataPointReportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void actionTypes_data();
    void actionTypes();
    void postsOnItsThreadAndDeletesItself();
    void idsAreCopiedAtConstruction();
    void configuredIdsTakeTheirPlace_data();
    void configuredIdsTakeTheirPlace();
    void twoPointsRunInParallelAndEachDeletesItself();
    void lineForAJsonReplyOnly_data();
    void lineForAJsonReplyOnly();
    void emptyAddressEndsQuietly();
    void noUsableAddressStartsNothing_data();
    void noUsableAddressStartsNothing();
    void underWayUntilPosted();

private:
    // Starts point the callers' way and waits until it has deleted itself.
    bool runToDeletion(DataPointReport *point);

    // Lives for the whole run and is emptied by init, so the line counts in a test start from
    // zero.
    std::unique_ptr<LogCapture> m_log;
    // Replaced for each run, so request counts start from zero too.
    std::unique_ptr<TestHttpServer> m_server;
};

void DataPointReportTest::initTestCase()
{
    m_log = std::make_unique<LogCapture>("tamso.metricpost");
}

void DataPointReportTest::cleanupTestCase()
{
    AppDataManager::freeSingleton();
    m_log.reset();
}

// If a check fails in here, QtTest skips the test function. The log is emptied last so that lines
// written during the set-up are not counted.
void DataPointReportTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kPath, R"({"code":0,"message":"ok"})");
    qApp->setProperty("liveActionReport", m_server->url(kPath).toString());
    HttpUtil::getInstance()->setServiceAddress(m_server->baseUrl());
    HttpUtil::getInstance()->setLoginToken(kToken);
    // Ids above 32 bits show up any narrowing: cut to 32 bits, 8589934593 and 4294967297 would
    // both become 1 and 12884901890 would become 2.
    setClass(8589934593LL, 4294967297LL, 12884901890LL);
    m_log->clear();
}

void DataPointReportTest::cleanup()
{
    // The points' threads log: they end before the test function does.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, kWaitMs);
    // Only after the wait above, so that a counted point still posting keeps its token and its
    // server.
    HttpUtil::getInstance()->clearCredentials();
    m_server.reset();
}

bool DataPointReportTest::runToDeletion(DataPointReport *point)
{
    // QPointer turns null when the object is destroyed, which makes the deletion observable
    // without touching a dangling pointer. On a timeout the result is false and the point may
    // still be running.
    QPointer<DataPointReport> guard(point);
    // Connected before the start, since a short thread could otherwise finish unnoticed and the
    // point would stay. The point belongs to the test's thread, so the deletion needs the event
    // loop that qWaitFor turns.
    connect(point, &QThread::finished, point, &QObject::deleteLater);
    point->start(QThread::InheritPriority);
    return QTest::qWaitFor([&] { return guard.isNull(); }, kWaitMs);
}

// Types 0 to 6 have a text; a number outside them gives an empty actionType and the point is still
// posted.
void DataPointReportTest::actionTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("actionType");
    QTest::newRow("0") << 0 << "join_live_room";
    QTest::newRow("1") << 1 << "quit_live_room";
    QTest::newRow("2") << 2 << "lianmai_start";
    QTest::newRow("3") << 3 << "lianmai_end";
    QTest::newRow("4") << 4 << "answer";
    QTest::newRow("5") << 5 << "switch_backstage";
    QTest::newRow("6") << 6 << "back_frontdesk";
    QTest::newRow("7 unknown") << 7 << "";
    QTest::newRow("-1 unknown") << -1 << "";
}

void DataPointReportTest::actionTypes()
{
    QFETCH(int, type);
    QFETCH(QString, actionType);
    // The first argument must not become the QObject parent, which the next check confirms.
    DataPointReport point(this, DataPointReport::ReportType(type), m_server->url(kPath).toString());
    QVERIFY(!point.parent());
    QCOMPARE(point.getPostData(),
             QStringLiteral(R"({"actionType":"%1","classId":8589934593,"goodsId":12884901890,"lessonId":4294967297})")
                 .arg(actionType));
    // Called without starting the thread, so the post runs here and its result and the recorded
    // request can be checked at once.
    QVERIFY(point.postDataPointReport());
    QCOMPARE(m_server->lastRequest(kPath).body, point.getPostData().toUtf8());
}

void DataPointReportTest::postsOnItsThreadAndDeletesItself()
{
    // The spy exists before the start so that it cannot miss the request.
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);
    DataPointReport::startReport(this, DataPointReport::JoinLiveRoom);
    QVERIFY(received.wait(kWaitMs));
    // The request reaches the server before the reply is back and logged, so the line needs a wait
    // of its own.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines(QtInfoMsg).filter(QStringLiteral("数据打点")).size(), 1, kWaitMs);
    QCOMPARE(m_log->lines(QtInfoMsg).filter(QStringLiteral("数据打点")).first(), QStringLiteral(R"(数据打点： {"code":0,"message":"ok"})"));
    // A success is no alarm.
    QVERIFY(m_log->lines(QtCriticalMsg).isEmpty());

    const RecordedRequest request = m_server->lastRequest(kPath);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body,
             QByteArray(R"({"actionType":"join_live_room","classId":8589934593,"goodsId":12884901890,"lessonId":4294967297})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("Authorization"), ("Bearer " + kToken).toUtf8());

    // The thread ends and the point is gone: nothing of it stays as a child.
    auto *direct = new DataPointReport(this, DataPointReport::Answer, m_server->url(kPath).toString());
    // The spy stores copies of the arguments, so they can still be read once the point is gone.
    // One signal with an empty text is expected.
    QSignalSpy results(direct, &DataPointReport::resultReady);
    QVERIFY(runToDeletion(direct));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().first().toString(), QString());
    QVERIFY(findChildren<DataPointReport *>().isEmpty());
}

void DataPointReportTest::idsAreCopiedAtConstruction()
{
    // The constructor reads the ids. Were they read when the thread runs, the body would carry
    // classId 1, lessonId 2 and goodsId 3.
    auto *point = new DataPointReport(this, DataPointReport::QuitLiveRoom, m_server->url(kPath).toString());
    // The student enters the next class before the point's thread runs.
    setClass(1, 2, 3);
    QVERIFY(runToDeletion(point));
    QCOMPARE(m_server->lastRequest(kPath).body,
             QByteArray(R"({"actionType":"quit_live_room","classId":8589934593,"goodsId":12884901890,"lessonId":4294967297})"));
}

// Numbers pass through, texts are trimmed and converted (" 9 " becomes 9), and a missing or
// unreadable id becomes 0 rather than falling back to the signed-in user's class.
void DataPointReportTest::configuredIdsTakeTheirPlace_data()
{
    QTest::addColumn<QJsonObject>("configure");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("numbers") << QJsonObject{{"classId", 601}, {"lessonId", 4294967297LL}, {"goodsId", 31}}
                             << QByteArray(R"({"actionType":"join_live_room","classId":601,"goodsId":31,"lessonId":4294967297})");
    QTest::newRow("texts of digits") << QJsonObject{{"classId", "7"}, {"lessonId", "8"}, {"goodsId", " 9 "}}
                                     << QByteArray(R"({"actionType":"join_live_room","classId":7,"goodsId":9,"lessonId":8})");
    QTest::newRow("missing and unreadable") << QJsonObject{{"lessonId", "x"}, {"goodsId", QJsonArray{1}}}
                                            << QByteArray(R"({"actionType":"join_live_room","classId":0,"goodsId":0,"lessonId":0})");
}

void DataPointReportTest::configuredIdsTakeTheirPlace()
{
    QFETCH(QJsonObject, configure);
    QFETCH(QByteArray, body);
    // The signed-in user's class is another: the configuration decides.
    setClass(1, 2, 3);
    AppProperties::liveActionReport.set(m_server->url(kPath).toString());
    DataPointReport::startReport(this, DataPointReport::JoinLiveRoom, configure);
    // startReport counts the point before it returns, so a count of 0 here means the post is over
    // and the body can be read.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, kWaitMs);
    QCOMPARE(m_server->lastRequest(kPath).body, body);
}

void DataPointReportTest::twoPointsRunInParallelAndEachDeletesItself()
{
    // Each reply waits: the second request can only arrive meanwhile if the points run side by side.
    m_server->setReply(kPath, scriptedReply(200, R"({"code":0})", 600));
    std::atomic<int> finished{0};
    QPointer<DataPointReport> points[2];
    // Stays -1 until the first point finishes. If the points ran one after the other, only 1
    // request would have arrived by then instead of 2.
    int requestsWhenFirstFinished = -1;
    for (auto type : {DataPointReport::LianmaiStart, DataPointReport::LianmaiEnd}) {
        auto *point = new DataPointReport(this, type, m_server->url(kPath).toString());
        connect(point, &QThread::finished, point, &QObject::deleteLater);
        // With the test object as context the lambda runs on the test's thread, while the wait
        // below turns the event loop.
        connect(point, &QThread::finished, this, [&] {
            if (finished.fetch_add(1) == 0)
                requestsWhenFirstFinished = m_server->requestCount(kPath);
        });
        points[type == DataPointReport::LianmaiStart ? 0 : 1] = point;
        point->start(QThread::InheritPriority);
    }
    QTRY_VERIFY_WITH_TIMEOUT(points[0].isNull() && points[1].isNull(), kWaitMs);
    QCOMPARE(requestsWhenFirstFinished, 2);
    QStringList bodies;
    for (const RecordedRequest &request : m_server->requests(kPath))
        bodies << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("actionType")).toString();
    // Two threads may reach the server in either order, so the texts are sorted before they are
    // compared.
    bodies.sort();
    QCOMPARE(bodies, (QStringList{QStringLiteral("lianmai_end"), QStringLiteral("lianmai_start")}));
}

// The result tells whether a JSON reply came back with success, not whether the service accepted
// the point: code 1 still gives true, but its line is a warning. A lineType of -1 means that no
// line is expected.
void DataPointReportTest::lineForAJsonReplyOnly_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("lineType");
    QTest::newRow("taken") << scriptedReply(200, R"({"code":0,"message":"ok"})") << true << int(QtInfoMsg);
    QTest::newRow("json object, refused") << scriptedReply(200, R"({"code":1,"message":"refused"})") << true << int(QtWarningMsg);
    QTest::newRow("json array") << scriptedReply(200, "[1,2]") << true << int(QtWarningMsg);
    QTest::newRow("not json") << scriptedReply(200, "ok") << false << -1;
    QTest::newRow("server error") << scriptedReply(500, R"({"code":500})") << false << -1;
}

void DataPointReportTest::lineForAJsonReplyOnly()
{
    QFETCH(ScriptedReply, scripted);
    QFETCH(bool, result);
    QFETCH(int, lineType);
    m_server->setReply(kPath, scripted);
    const auto pointLines = [this](int type) {
        return type < 0 ? QStringList() : m_log->lines(QtMsgType(type)).filter(QStringLiteral("数据打点"));
    };

    // The scripted reply serves both ways of posting: first the direct call, then the thread. The
    // log is not emptied in between, so the count goes from 1 to 2.
    DataPointReport direct(this, DataPointReport::BackFrontdesk, m_server->url(kPath).toString());
    QCOMPARE(direct.postDataPointReport(), result);
    QCOMPARE(pointLines(lineType).size(), result ? 1 : 0);

    auto *point = new DataPointReport(this, DataPointReport::SwitchBackstage, m_server->url(kPath).toString());
    QVERIFY(runToDeletion(point));
    QCOMPARE(pointLines(lineType).size(), result ? 2 : 0);
    if (result)
        QCOMPARE(pointLines(lineType).last(), QStringLiteral("数据打点： ") + QString::fromUtf8(scripted.body));
    // No data point is ever a critical line.
    QVERIFY(m_log->lines(QtCriticalMsg).filter(QStringLiteral("数据打点")).isEmpty());
}

void DataPointReportTest::emptyAddressEndsQuietly()
{
    // An invalid QVariant removes the dynamic property, so the address read back is an empty text.
    // A point started by hand still runs its thread to the end, but sends nothing.
    qApp->setProperty("liveActionReport", QVariant());
    auto *point = new DataPointReport(this, DataPointReport::JoinLiveRoom,
                                      qApp->property("liveActionReport").toString());
    QVERIFY(runToDeletion(point));
    QVERIFY(m_log->lines(QtCriticalMsg).isEmpty());
    QCOMPARE(m_server->requests().size(), 0);
}

// Each row fails in a different way: no text, no scheme, a scheme other than HTTP, and an HTTP
// address without a host.
void DataPointReportTest::noUsableAddressStartsNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QStringLiteral("edulearn/report");
    QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1/report");
    QTest::newRow("no host") << QStringLiteral("http:///report");
}

void DataPointReportTest::noUsableAddressStartsNothing()
{
    QFETCH(QString, address);
    AppProperties::liveActionReport.set(address);
    DataPointReport::startReport(this, DataPointReport::QuitLiveRoom);
    // Checked without waiting: a started point would already be counted when startReport returns.
    QCOMPARE(DataPointReport::underWay(), 0);
    QVERIFY(m_log->lines(QtCriticalMsg).isEmpty());
}

void DataPointReportTest::underWayUntilPosted()
{
    // Counted from the start on: a wait right after the call already sees them.
    m_server->setReply(kPath, scriptedReply(200, R"({"code":0})", 300));
    QCOMPARE(DataPointReport::underWay(), 0);
    DataPointReport::startReport(this, DataPointReport::LianmaiStart);
    DataPointReport::startReport(this, DataPointReport::LianmaiEnd);
    // The delayed replies keep both points busy, so the count is still 2 when it is read.
    QCOMPARE(DataPointReport::underWay(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, kWaitMs);
    QCOMPARE(m_server->requestCount(kPath), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines(QtInfoMsg).filter(QStringLiteral("数据打点")).size(), 2, kWaitMs);
    QVERIFY(m_log->lines(QtCriticalMsg).isEmpty());

    // A point started by hand is its starter's to wait for.
    auto *point = new DataPointReport(this, DataPointReport::Answer, m_server->url(kPath).toString());
    QPointer<DataPointReport> guard(point);
    connect(point, &QThread::finished, point, &QObject::deleteLater);
    point->start(QThread::InheritPriority);
    // Only startReport counts its points. The wait in cleanup would not cover this one, so the
    // test has to wait for the deletion itself before the server goes.
    QCOMPARE(DataPointReport::underWay(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
}

QTEST_MAIN(DataPointReportTest)
#include "tst_datapointreport.moc"

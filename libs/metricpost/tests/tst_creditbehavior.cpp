/*
 * Runs CreditBehavior against a local HTTP server with scripted replies. init starts the server
 * and loads a configuration that points to it, so each test builds its CreditBehavior afterwards,
 * when the addresses are there to be read. The tests check both sides: the method, query and body
 * that reached the server, and the values or error text handed to the caller.
 */
#include "creditbehavior.h"

#include "configuremanager.h"
#include "path.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Written as the server sees them, with a leading slash. The configuration gets them without it,
// hence the mid(1) in init.
const QString kReportData = QStringLiteral("/edulearn/credit/point/report/data");
const QString kCreditPoint = QStringLiteral("/edulearn/credit/point/continue_login/credit_point");
const QString kJoin = QStringLiteral("/edulearn/live/room/app/responder/join");
const QString kCall = QStringLiteral("/edulearn/live/room/app/responder/call");
const QString kFinishTip = QStringLiteral("/edulearn/credit/point/finishLessonCreditAddTip");
const QString kSingleCall = QStringLiteral("/edulearn/live/room/app/user/interaction/responder/call");
} // namespace

class TestCreditBehavior : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no scripted configuration or temporary
    // directory carries over.
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        QVERIFY(m_server.listen());
        // The server object lives as long as the test class, so requests recorded by an earlier
        // test are dropped here.
        m_server.clearRequests();
        // The keys must match those looked up in initUrl; a missing one would leave an address of
        // the bare domain.
        const QJsonObject api{
            {QStringLiteral("finishLessonCreditAddTip"), kFinishTip.mid(1)},
            {QStringLiteral("multi/responder/join"), kJoin.mid(1)},
            {QStringLiteral("multi/responder/call"), kCall.mid(1)},
            {QStringLiteral("multi/responder/end/call"), QStringLiteral("edulearn/live/room/app/responder/end/call")},
            {QStringLiteral("signal/responder/call"), kSingleCall.mid(1)},
            {QStringLiteral("signal/responder/finish"), QStringLiteral("edulearn/live/room/app/user/interaction/responder/finish")},
            {QStringLiteral("report/data"), kReportData.mid(1)},
            {QStringLiteral("continue_login/credit_point"), kCreditPoint.mid(1)},
        };
        // Loaded after listen, since baseUrl has to name the running server. The domain and the
        // paths are joined as they stand, so the slash between them comes from baseUrl.
        const QJsonObject config{
            {QStringLiteral("Config"), QJsonObject{{QStringLiteral("serverDomain"), m_server.baseUrl()},
                                                   {QStringLiteral("environment"), 0}}},
            {QStringLiteral("serverApi"), api}};
        QVERIFY(ConfigureManager::Instance().loadFromJson(QJsonDocument(config).toJson()));
    }
    void cleanup()
    {
        m_server.close();
        m_env.reset();
    }

    void reportDataSaysInstallOnTheFirstRunOnly()
    {
        m_server.setJsonReply(kReportData, R"({"code":0,"message":"ok"})");
        const QString appDir = m_env->filePath(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(appDir));

        // Set before InitPath, so that the fresh directory is the one examined for a first run.
        qputenv("TAMSO_APP_DIR", QFile::encodeName(appDir));
        PATH::Instance().InitPath();
        CreditBehavior first;
        QVERIFY(first.reportData());
        // Checked before the second post, because bodyOf looks only at the latest request.
        QCOMPARE(bodyOf(kReportData).value(QStringLiteral("reportType")).toString(), QStringLiteral("app_install"));

        // A later run of the same installation.
        qputenv("TAMSO_APP_DIR", QFile::encodeName(m_env->filePath(QStringLiteral("elsewhere"))));
        // Moving PATH to another directory and back stands in for a restart: the second visit to
        // appDir must no longer count as a first install.
        PATH::Instance().InitPath();
        qputenv("TAMSO_APP_DIR", QFile::encodeName(appDir));
        PATH::Instance().InitPath();
        CreditBehavior later;
        QVERIFY(later.reportData());
        QCOMPARE(bodyOf(kReportData).value(QStringLiteral("reportType")).toString(), QStringLiteral("app_start"));
        QCOMPARE(m_server.lastRequest(kReportData).method, QByteArray("POST"));
    }

    void creditPointWithAndWithoutOtherUser_data()
    {
        QTest::addColumn<int>("otherUser");
        QTest::addColumn<QString>("query");
        // -1 is meant as "no other user", so the request must carry no query at all.
        QTest::newRow("signed-in user") << -1 << QString();
        QTest::newRow("other user") << 42 << QStringLiteral("other_user_id=42");
    }
    void creditPointWithAndWithoutOtherUser()
    {
        QFETCH(int, otherUser);
        QFETCH(QString, query);
        // The fields stand beside "code", which is where getCreditPoint reads them.
        m_server.setJsonReply(kCreditPoint,
                              R"({"code":0,"continueReportCount":3,"creditPoint":15,"isShow":true,"title":"连续登录3天"})");
        CreditBehavior credit;
        CreditBehavior::CreditPointResult result;
        QVERIFY(credit.getCreditPoint(result, otherUser));
        QCOMPARE(m_server.lastRequest(kCreditPoint).method, QByteArray("GET"));
        QCOMPARE(m_server.lastRequest(kCreditPoint).query.toString(), query);
        QCOMPARE(result.continueReportCount, 3);
        QCOMPARE(result.creditPoint, 15);
        QVERIFY(result.isShow);
        QCOMPARE(result.title, QStringLiteral("连续登录3天"));
    }

    void bareSuccessFillsDefaults()
    {
        m_server.setJsonReply(kCreditPoint, R"({"code":0})");
        CreditBehavior credit;
        CreditBehavior::CreditPointResult result;
        // Starts at -1, so the 0 after the call proves that a bare success overwrites the field
        // and does not leave it alone.
        QCOMPARE(result.continueReportCount, -1);
        QVERIFY(credit.getCreditPoint(result));
        QCOMPARE(result.continueReportCount, 0);
        QCOMPARE(result.creditPoint, 0);
        QVERIFY(!result.isShow);
        QVERIFY(result.title.isEmpty());
    }

    void failuresLeaveTheResultAndSayWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The three rows fail at the three checks of handleReply: the service code, the JSON parse
        // and the transport.
        QTest::newRow("service refusal") << 200 << QByteArray(R"({"code":1001,"message":"x"})") << QStringLiteral("x");
        // The text comes from the JSON handler, so an empty expectation means that any non-empty
        // error will do.
        QTest::newRow("not json") << 200 << QByteArray("<html>oops</html>") << QString();
        QTest::newRow("http error") << 502 << QByteArray("bad gateway") << QStringLiteral("bad gateway");
    }
    void failuresLeaveTheResultAndSayWhy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        m_server.setReply(kCreditPoint, reply);
        CreditBehavior credit;
        CreditBehavior::CreditPointResult result;
        QVERIFY(!credit.getCreditPoint(result));
        // Still the starting value: a failed call must not write into the result.
        QCOMPARE(result.continueReportCount, -1);
        QVERIFY(!credit.lastError().isEmpty());
        if (!error.isEmpty())
            QCOMPARE(credit.lastError(), error);
    }

    void unreachableServiceFails()
    {
        // Closed after init, so the configuration names an address where nobody listens any more
        // and no reply body can supply the error text.
        m_server.close();
        CreditBehavior credit;
        CreditBehavior::CreditPointResult result;
        QVERIFY(!credit.getCreditPoint(result));
        QVERIFY(!credit.lastError().isEmpty());
    }

    void responderJoinWithAndWithoutReward()
    {
        // Queued replies are used in order. The first has a reward and a numeric id, the second no
        // reward and a text id, so both branches and both id types are covered.
        m_server.queueReply(kJoin, json(R"({"code":0,"errorMessage":"late","data":{"userResponderId":77,
            "creditReward":{"rewardCreditPoint":5,"rewardPromptTitle":"抢答成功","rewardResult":true}}})"));
        m_server.queueReply(kJoin, json(R"({"code":0,"errorMessage":"","data":{"userResponderId":"78"}})"));
        CreditBehavior credit;
        CreditBehavior::CreditInfo info;
        QVERIFY(credit.multiResponderJoin(QStringLiteral("room-1"), QStringLiteral("小明"), QStringLiteral("p.png"),
                                          QStringLiteral("9"), info));
        const QJsonObject body = bodyOf(kJoin);
        QCOMPARE(body.value(QStringLiteral("liveRoomId")).toString(), QStringLiteral("room-1"));
        QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("小明"));
        QCOMPARE(body.value(QStringLiteral("responderId")).toString(), QStringLiteral("9"));
        QCOMPARE(info.rewardCreditPoint, 5);
        QCOMPARE(info.rewardPromptTitle, QStringLiteral("抢答成功"));
        QVERIFY(info.rewardResult);
        QCOMPARE(info.userResponderId, QStringLiteral("77"));
        // Comes from "errorMessage" at the top level, although the join succeeded.
        QCOMPARE(info.rewardFailDesc, QStringLiteral("late"));

        // The same info is passed again on purpose: only a reused struct can show which fields a
        // reply without a reward leaves alone.
        QVERIFY(credit.multiResponderJoin(QStringLiteral("room-1"), QString(), QString(), QStringLiteral("9"), info));
        QCOMPARE(info.rewardCreditPoint, 5); // no reward in this reply: unchanged
        QCOMPARE(info.userResponderId, QStringLiteral("78"));
        QVERIFY(info.rewardFailDesc.isEmpty());
    }

    void lessonRewardReadsData()
    {
        // Here the fields are nested under "data", unlike those of the credit point reply.
        m_server.setJsonReply(kFinishTip, R"({"code":0,"data":{"rewardCreditPoint":8,"rewardFailDesc":"",
            "rewardPromptTitle":"完课奖励","rewardResult":true}})");
        CreditBehavior credit;
        CreditBehavior::CreditInfo info;
        QVERIFY(credit.finishLessonCreditAddTip(314, info));
        QCOMPARE(m_server.lastRequest(kFinishTip).query.toString(), QStringLiteral("lesson_id=314"));
        QCOMPARE(info.rewardCreditPoint, 8);
        QCOMPARE(info.rewardPromptTitle, QStringLiteral("完课奖励"));
    }

    void idsStayOneQueryValue()
    {
        m_server.setJsonReply(kCall, R"({"code":0})");
        m_server.setJsonReply(kSingleCall, R"({"code":0})");
        CreditBehavior credit;
        // Sent as it is, this id would split at the "&" into id=5 and a separate admin=1.
        QVERIFY(credit.multiResponderCall(QStringLiteral("5&admin=1")));
        const QUrlQuery query = m_server.lastRequest(kCall).query;
        // FullyDecoded is needed because the default form may leave an escaped "&" as "%26", and
        // the comparison would then fail.
        QCOMPARE(query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), QStringLiteral("5&admin=1"));
        QVERIFY(!query.hasQueryItem(QStringLiteral("admin")));
        QVERIFY(credit.signalResponderCall(11, 22));
        // Also fixes the order of the two ids, which a swapped pair of arguments would break.
        QCOMPARE(m_server.lastRequest(kSingleCall).query.toString(), QStringLiteral("interaction_id=11&user_join_id=22"));
    }

private:
    // Sets only the body and the content type; the status stays at the default of ScriptedReply.
    static ScriptedReply json(const QByteArray &body)
    {
        ScriptedReply reply;
        reply.body = body;
        reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
        return reply;
    }
    // Gives an empty object if the latest request to the path had no JSON object as its body, so
    // comparisons with expected text fail instead of crashing.
    QJsonObject bodyOf(const QString &path) const
    {
        return QJsonDocument::fromJson(m_server.lastRequest(path).body).object();
    }

    // Held by pointer so that each test gets a new environment and cleanup can end it at a known
    // point.
    QScopedPointer<TempAppEnvironment> m_env;
    TestHttpServer m_server;
};

// Creates a QCoreApplication, which is enough for networking and needs no display.
QTEST_GUILESS_MAIN(TestCreditBehavior)
#include "tst_creditbehavior.moc"

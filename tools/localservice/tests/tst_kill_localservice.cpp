// The local service killed while it records students' answers. The real
// program runs as a child on a data folder of the test's; the client's request
// layer signs a student in and sends answers, several at a time, and the test
// kills the service with SIGKILL while they come in. Started again on the same
// folder and port, the service has a whole records database with every answer
// it had confirmed, and the client's next request with its token is answered.

#include "demodata.h"
#include "demosecrets.h"
#include "httputil.h"
#include "killedchild.h"
#include "localservice.h"
#include "seededsecrets.h"
#include "tempappenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

constexpr int kChildMs = 120000;
constexpr int kRounds = 3;
constexpr int kInFlight = 8;
// Answers confirmed before the kill: the service is busy recording when it comes.
constexpr int kConfirmedBeforeKill = 150;
const QString kAnswerPath = QStringLiteral("edulearn/interactive/answer/problem");

struct RecordsCheck {
    QString integrity;
    QSet<QString> answered; // the problem ids of the answer rows
    bool opened = false;
};

RecordsCheck readRecords(const QString &path)
{
    RecordsCheck check;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return check;
    }
    check.opened = true;
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            check.integrity += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db, "SELECT body FROM records WHERE kind = 'answer'", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QByteArray body(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            check.answered << QJsonDocument::fromJson(body).object().value(QStringLiteral("problemId")).toString();
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return check;
}

} // namespace

class TestKillLocalService : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileRecordingAnswers();

private:
    // Starts the service on the folder; its address once it is ready.
    QString startService(KilledChild &child, const QString &dataDir, quint16 port, quint16 relayPort);
    QByteArray post(const QString &path, const QJsonObject &body, int *result);
};

QString TestKillLocalService::startService(KilledChild &child, const QString &dataDir, quint16 port, quint16 relayPort)
{
    const bool started = child.start(QStringLiteral(LOCALSERVICE_PATH),
                                     {QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QString::number(port),
                                      QStringLiteral("--relay-port"), QString::number(relayPort),
                                      QStringLiteral("--key"), QStringLiteral("kill-test-key")});
    QString line;
    if (!started || !child.waitForLine(QStringLiteral("localservice: service "), kChildMs, &line)
        || !child.waitForLine(QStringLiteral("localservice: ready"), kChildMs))
        return QString();
    return line.section(QLatin1Char(' '), -1);
}

QByteArray TestKillLocalService::post(const QString &path, const QJsonObject &body, int *result)
{
    QByteArray reply;
    *result = HttpUtil::getInstance()->post(path, body, reply);
    return reply;
}

void TestKillLocalService::killedWhileRecordingAnswers()
{
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    localservice::DemoData demo;
    QString error;
    QVERIFY2(demo.load(localservice::LocalService::defaultAssetsDir() + QStringLiteral("/data/demo.json"), &error),
             qPrintable(error));
    const QString mobile = demo.students().first().mobile;

    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString dataDir = folder.filePath(QStringLiteral("data"));

        KilledChild service;
        const QString address = startService(service, dataDir, 0, 0);
        QVERIFY2(!address.isEmpty(), service.tail().constData());
        const quint16 port = quint16(QUrl(address).port());
        const QRegularExpressionMatch relay =
            QRegularExpression(QStringLiteral("localservice: relay +ws://127.0.0.1:(\\d+)")).match(service.output());
        QVERIFY2(relay.hasMatch(), service.tail().constData());
        const quint16 relayPort = quint16(relay.captured(1).toUInt());

        // The client as the run command configures it: the folder's credentials, a student signed in.
        localservice::DemoSecrets secrets;
        QVERIFY2(secrets.loadOrCreate(dataDir, {mobile}, &error), qPrintable(error));
        SeededSecrets::seed(QStringLiteral("appSecret"), secrets.appSecret());
        SeededSecrets::seed(QStringLiteral("password"), secrets.password(mobile));
        SeededSecrets::seed(QStringLiteral("relay key"), QStringLiteral("kill-test-key"));
        HttpUtil &http = *HttpUtil::getInstance();
        QVERIFY(http.setServiceAddress(address));
        http.setAppCredentials(secrets.appKey(), secrets.appSecret());
        int result = -1;
        const QByteArray login = post(address + QStringLiteral("student/user/user/login"),
                                      {{QStringLiteral("mobile"), mobile},
                                       {QStringLiteral("password"), secrets.password(mobile)}},
                                      &result);
        QCOMPARE(result, int(HttpUtil::Ok));
        const QString token = QJsonDocument::fromJson(login).object().value(QStringLiteral("data")).toObject()
                                  .value(QStringLiteral("lgtk")).toString();
        QVERIFY(!token.isEmpty());
        SeededSecrets::seed(QStringLiteral("lgtk"), token);
        http.setLoginToken(token);

        // Answers, several in flight, until the kill.
        QSet<QString> confirmed;
        int sent = 0;
        int inFlight = 0;
        bool killed = false;
        std::function<void()> sendNext = [&] {
            const QString problem = QStringLiteral("p-%1-%2").arg(round).arg(sent++);
            const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("problemId"), problem},
                                                              {QStringLiteral("select"), QStringLiteral("A")}})
                                        .toJson(QJsonDocument::Compact);
            ++inFlight;
            http.postAsync(address + kAnswerPath, body, this, [&, problem](const HttpUtil::Response &response) {
                --inFlight;
                if (response.ok() && QJsonDocument::fromJson(response.body).object().value(QStringLiteral("code")).toInt(-1) == 0)
                    confirmed << problem;
                if (!killed)
                    sendNext();
            });
        };
        for (int i = 0; i < kInFlight; ++i)
            sendNext();
        QTRY_VERIFY_WITH_TIMEOUT(confirmed.size() >= kConfirmedBeforeKill, kChildMs);
        killed = true;
        // Answers are on their way as it dies.
        QVERIFY(inFlight > 0);
        const QSet<QString> confirmedBeforeKill = confirmed;
        QVERIFY(service.kill());
        QTRY_COMPARE_WITH_TIMEOUT(inFlight, 0, kChildMs);

        // Again on the same folder and port, as the client knows it.
        KilledChild again;
        QCOMPARE(startService(again, dataDir, port, relayPort), address);
        const RecordsCheck records = readRecords(dataDir + QStringLiteral("/records.sqlite"));
        QVERIFY(records.opened);
        QCOMPARE(records.integrity, QStringLiteral("ok"));
        // Every answer it confirmed, those whose reply was on its way at the kill too.
        for (const QString &problem : confirmed)
            QVERIFY2(records.answered.contains(problem), qPrintable(QStringLiteral("round %1: %2 lost").arg(round).arg(problem)));
        QVERIFY(confirmed.size() >= confirmedBeforeKill.size());

        // The client's next request, with the token it had, is answered.
        const QByteArray reply = post(address + kAnswerPath,
                                      {{QStringLiteral("problemId"), QStringLiteral("after-%1").arg(round)},
                                       {QStringLiteral("select"), QStringLiteral("B")}},
                                      &result);
        QCOMPARE(result, int(HttpUtil::Ok));
        QCOMPARE(QJsonDocument::fromJson(reply).object().value(QStringLiteral("code")).toInt(-1), 0);
        QVERIFY(readRecords(dataDir + QStringLiteral("/records.sqlite")).answered.contains(QStringLiteral("after-%1").arg(round)));
        QVERIFY(again.kill());
        http.clearCredentials();
    }
}

QTEST_GUILESS_MAIN(TestKillLocalService)
#include "tst_kill_localservice.moc"

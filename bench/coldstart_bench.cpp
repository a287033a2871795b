// The client's cold start against a bare web view loading the same page, paired in
// each iteration (the order alternates): process start -> the page's load event (the
// page's script asks the local server for /loaded), then the process's resident memory
// after kIdleMs without input. The client runs with its shipped configuration, every
// address turned to the local server, in a temporary application folder; the baseline
// is a QWebEngineView alone in a program of its own.
//
// Counters: first page in ms and resident MB of each, their ratios (client over bare),
// and the shared objects each process maps.

#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

constexpr int kIdleMs = 5000;
constexpr int kStartTimeoutMs = 60000;
constexpr int kEndTimeoutMs = 10000;

const QString kPagePath = QStringLiteral("/coldstart/login.html");
const QString kLoadedPath = QStringLiteral("/loaded");
const QByteArray kPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>login</title></head>"
                         "<body><p>login</p><script>addEventListener('load', function () {"
                         " fetch('/loaded' + location.search); });</script></body></html>";

struct Sample
{
    qint64 firstPageNs = 0;
    qint64 residentKb = 0;
    int sharedObjects = 0;
};

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

int sharedObjects(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int path = line.indexOf('/');
        if (path >= 0 && line.indexOf(".so", path) >= 0)
            files.insert(line.mid(path));
    }
    return files.size();
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class ColdStart
{
public:
    bool setUp(QString *error)
    {
        if (!m_env.isValid() || !m_server.listen()) {
            *error = QStringLiteral("no temporary folder or local server");
            return false;
        }
        m_server.setFileReply(kPagePath, kPage, "text/html");
        m_server.setFileReply(kLoadedPath, "", "text/plain");
        // The shipped configuration with the service, its reports and the login page on
        // the local server; a version of its own, so no other client's instance key is met.
        QFile shipped(QStringLiteral(TAMSO_SHIPPED_CONFIG));
        if (!shipped.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the shipped configuration cannot be read");
            return false;
        }
        QJsonObject root = QJsonDocument::fromJson(shipped.readAll()).object();
        QString origin = m_server.baseUrl();
        origin.chop(1);
        QJsonObject config = root.value(QStringLiteral("Config")).toObject();
        config.insert(QStringLiteral("serverDomain"), m_server.baseUrl());
        for (const char *report : {"crashReportServer", "analyticsServer"})
            config.insert(QLatin1String(report), origin);
        root.insert(QStringLiteral("Config"), config);
        QJsonObject login = root.value(QStringLiteral("Login")).toObject();
        login.insert(QStringLiteral("url"), m_server.url(kPagePath).toString() + QStringLiteral("?who=client"));
        root.insert(QStringLiteral("Login"), login);
        const QByteArray version = "coldstart." + QUuid::createUuid().toByteArray(QUuid::Id128).left(10);
        if (!m_env.writeFile(QStringLiteral("config/configure.json"), QJsonDocument(root).toJson())
            || !m_env.writeFile(QStringLiteral("config/config.ini"), "[AppInfo]\nversion=" + version + "\n")) {
            *error = QStringLiteral("the client was not configured");
            return false;
        }
        return true;
    }

    enum class Program { Client, Bare };

    // Starts the program, waits for its first page and, with `idleMs`, that long more;
    // then ends it. False (with *error) when the page never came.
    bool run(Program program, int idleMs, Sample *sample, QString *error)
    {
        const QString who = program == Program::Client ? QStringLiteral("client") : QStringLiteral("bare");
        QProcess process;
        // The application folder (TAMSO_APP_DIR) and home are the temporary ones.
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setWorkingDirectory(m_env.appDir()); // config/config.ini: the client's version

        bool loaded = false;
        QEventLoop loop;
        const auto connection = QObject::connect(&m_server, &TestHttpServer::requestReceived, &loop,
                                        [&](const RecordedRequest &request) {
                                            if (request.path == kLoadedPath
                                                && request.query.queryItemValue(QStringLiteral("who")) == who) {
                                                loaded = true;
                                                loop.quit();
                                            }
                                        });
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);

        QElapsedTimer timer;
        timer.start();
        if (program == Program::Client)
            process.start(QStringLiteral(TAMSODESK_PATH), QStringList());
        else
            process.start(QStringLiteral(BAREVIEW_PATH), {m_server.url(kPagePath).toString() + QStringLiteral("?who=bare")});
        timeout.start(kStartTimeoutMs);
        loop.exec();
        sample->firstPageNs = timer.nsecsElapsed();
        QObject::disconnect(connection);

        if (loaded && idleMs > 0) {
            spin(idleMs);
            sample->residentKb = residentKb(process.processId());
            sample->sharedObjects = sharedObjects(process.processId());
        }
        process.terminate();
        if (!process.waitForFinished(kEndTimeoutMs)) {
            process.kill();
            process.waitForFinished(kEndTimeoutMs);
        }
        if (!loaded)
            *error = who + QStringLiteral(": no first page within the time allowed");
        return loaded;
    }

private:
    TempAppEnvironment m_env;
    TestHttpServer m_server;
};

ColdStart *g_coldStart = nullptr;

void BM_ColdStartAgainstBareView(benchmark::State &state)
{
    qint64 clientNs = 0, bareNs = 0, clientKb = 0, bareKb = 0;
    int clientObjects = 0, bareObjects = 0;
    bool clientFirst = false;
    for (auto _ : state) {
        Sample client, bare;
        QString error;
        clientFirst = !clientFirst;
        const bool ran = clientFirst
            ? g_coldStart->run(ColdStart::Program::Client, kIdleMs, &client, &error)
                && g_coldStart->run(ColdStart::Program::Bare, kIdleMs, &bare, &error)
            : g_coldStart->run(ColdStart::Program::Bare, kIdleMs, &bare, &error)
                && g_coldStart->run(ColdStart::Program::Client, kIdleMs, &client, &error);
        if (!ran) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(client.firstPageNs / 1e9);
        clientNs += client.firstPageNs;
        bareNs += bare.firstPageNs;
        clientKb += client.residentKb;
        bareKb += bare.residentKb;
        clientObjects = client.sharedObjects;
        bareObjects = bare.sharedObjects;
    }
    const double n = double(state.iterations());
    state.counters["client_ms"] = clientNs / n / 1e6;
    state.counters["bare_ms"] = bareNs / n / 1e6;
    state.counters["start_ratio"] = double(clientNs) / double(bareNs);
    state.counters["client_rss_MB"] = clientKb / n / 1024.0;
    state.counters["bare_rss_MB"] = bareKb / n / 1024.0;
    state.counters["rss_ratio"] = double(clientKb) / double(bareKb);
    state.counters["client_so"] = clientObjects;
    state.counters["bare_so"] = bareObjects;
}

} // namespace

BENCHMARK(BM_ColdStartAgainstBareView)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    auto coldStart = std::make_unique<ColdStart>();
    QString error;
    if (!coldStart->setUp(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // One start of each first, untimed: the files both map are in the page cache.
    Sample warm;
    if (!coldStart->run(ColdStart::Program::Bare, 0, &warm, &error)
        || !coldStart->run(ColdStart::Program::Client, 0, &warm, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    g_coldStart = coldStart.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The client's cold start against a bare web view loading the same page. Each iteration
// is one pair: both programs started one after the other, the order alternating from
// pair to pair, each measured from process start to the page's load event (the page's
// script asks the local server for /loaded). The client runs with its shipped
// configuration, every address turned to the local server, in a temporary application
// folder; the baseline is a QWebEngineView alone in a program of its own.
//
// The machine may be shared, so one slow start must not decide the figure: many short
// pairs after untimed warm-up pairs (the files both map are then in the page cache),
// and the median of the per-pair ratios next to the ratio of the sums. Each pair also
// records CPU time at the first page, less sensitive to other load than wall time (a
// waiting program costs none): the main thread's (from the scheduler, in nanoseconds)
// and the whole process tree's (the browser engine's helper processes included).
// Counters: client_ms, bare_ms and the CPU figures are medians; <figure>_ratio is the
// ratio of the sums, <figure>_ratio_median the median of the pairs' ratios. Every pair
// is printed on stderr.
//
// The second benchmark measures the resident memory of each after kIdleMs without input
// and the shared objects each maps.
//
// The third benchmark is the real road: the installed tree (laid out from this build
// into a temporary folder) started against the local service's own login page, on a
// virtual display (Xvfb) of its own, against the bare web view loading the same page
// there; kRealPairs pairs in alternating order after untimed warm-up pairs, each side
// measured from process start until the service answered the login page's own first
// request. Counters: each side's median and 90th percentile, the ratios of those, the
// median of the per-pair ratios and the CPU figures as above (goal: at most 1.15 at
// the median, 1.25 at the 90th percentile).
//
// For profiling: COLDSTART_WRAP (a command line such as "perf record -g -o out --")
// starts both programs under that command (the CPU figures are then the wrapper's), and
// COLDSTART_TRACE prints every request the local server receives, with its time.

#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWarmUpPairs = 2;
constexpr int kStartPairs = 16;
constexpr int kIdlePairs = 3;
constexpr int kIdleMs = 5000;
constexpr int kStartTimeoutMs = 60000;
constexpr int kEndTimeoutMs = 10000;
constexpr int kRealWarmUpPairs = 2;
constexpr int kRealPairs = 30;
constexpr int kDisplayTimeoutMs = 10000;
// The login page asks the service for the demo accounts as its script starts.
const QByteArray kLoginPageRequest = "GET /page/api/accounts";

const QString kPagePath = QStringLiteral("/coldstart/login.html");
const QString kLoadedPath = QStringLiteral("/loaded");
const QByteArray kPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>login</title></head>"
                         "<body><p>login</p><script>addEventListener('load', function () {"
                         " fetch('/loaded' + location.search); });</script></body></html>";

struct Sample
{
    double firstPageMs = 0;
    double mainThreadCpuMs = 0; // at the first page
    double treeCpuMs = 0;       // at the first page: the process and its descendants
    qint64 residentKb = 0;      // after the idle time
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

// The first field of the thread's schedstat: nanoseconds it has run on a CPU.
double mainThreadCpuMs(qint64 pid)
{
    QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().split(' ').value(0).toLongLong() / 1e6;
}

// User and system time of every process below `root` and of `root` itself (threads
// that ended included), in milliseconds.
double treeCpuMs(qint64 root)
{
    struct Process
    {
        qint64 parent = 0;
        qint64 ticks = 0;
    };
    QHash<qint64, Process> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The fields after the command name, which may hold blanks and parentheses:
        // state, parent, ... utime is field 14 of the line, stime 15.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        processes.insert(pid, {fields.at(1).toLongLong(), fields.at(11).toLongLong() + fields.at(12).toLongLong()});
    }
    qint64 ticks = 0;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        for (qint64 pid = it.key(); pid > 1; pid = processes.value(pid).parent) {
            if (pid == root) {
                ticks += it->ticks;
                break;
            }
        }
    }
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

bool traceRequests()
{
    static const bool trace = qEnvironmentVariableIsSet("COLDSTART_TRACE");
    return trace;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = fraction * double(values.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(values.size() - 1, below + 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

// Runs the event loop until `done` holds or `timeoutMs` passed.
template <typename Done>
bool waitUntil(Done &&done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class ColdStart
{
public:
    enum class Program { Client, Bare };
    enum class Order { ClientFirst, BareFirst };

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

    // Both programs, in `order`, each waited for until its first page and, with
    // `idleMs`, that long more.
    bool runPair(Order order, int idleMs, Sample *client, Sample *bare, QString *error)
    {
        return order == Order::ClientFirst
            ? run(Program::Client, idleMs, client, error) && run(Program::Bare, idleMs, bare, error)
            : run(Program::Bare, idleMs, bare, error) && run(Program::Client, idleMs, client, error);
    }

private:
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
        QElapsedTimer timer;
        QEventLoop loop;
        const auto connection = QObject::connect(&m_server, &TestHttpServer::requestReceived, &loop,
                                        [&](const RecordedRequest &request) {
                                            if (traceRequests())
                                                fprintf(stderr, "%s %6.1f ms %s %s\n", qPrintable(who), timer.nsecsElapsed() / 1e6,
                                                        request.method.constData(), qPrintable(request.path));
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

        QStringList command = qEnvironmentVariable("COLDSTART_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (program == Program::Client)
            command << QStringLiteral(TAMSODESK_PATH);
        else
            command << QStringLiteral(BAREVIEW_PATH) << m_server.url(kPagePath).toString() + QStringLiteral("?who=bare");

        timer.start();
        process.start(command.first(), command.mid(1));
        timeout.start(kStartTimeoutMs);
        loop.exec();
        sample->firstPageMs = timer.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);
        const qint64 pid = process.processId();
        if (loaded) {
            sample->mainThreadCpuMs = mainThreadCpuMs(pid);
            sample->treeCpuMs = treeCpuMs(pid);
        }

        if (loaded && idleMs > 0) {
            QEventLoop idle;
            QTimer::singleShot(idleMs, &idle, &QEventLoop::quit);
            idle.exec();
            sample->residentKb = residentKb(pid);
            sample->sharedObjects = sharedObjects(pid);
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

    TempAppEnvironment m_env;
    TestHttpServer m_server;
};

// The installed tree, the local service and a virtual display, all of this run's own.
class RealRoad
{
public:
    enum class Program { Client, Bare };

    ~RealRoad()
    {
        for (QProcess *process : {&m_service, &m_display}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(kEndTimeoutMs)) {
                process->kill();
                process->waitForFinished(kEndTimeoutMs);
            }
        }
    }

    bool setUp(QString *error)
    {
        if (!m_env.isValid() || !m_tree.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        return layOutTree(error) && startDisplay(error) && startService(error);
    }

    bool run(Program program, Sample *sample, QString *error)
    {
        const QString who = program == Program::Client ? QStringLiteral("client") : QStringLiteral("bare");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_displayName);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        QStringList command = qEnvironmentVariable("COLDSTART_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (program == Program::Client) {
            // As the launcher starts it: from its own folder, which is its application
            // folder (home and the XDG folders stay the temporary ones).
            environment.remove(QStringLiteral("TAMSO_APP_DIR"));
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(m_versionDir);
            command << m_versionDir + QStringLiteral("/Tamsodesk");
        } else {
            command << QStringLiteral(BAREVIEW_PATH) << m_loginUrl;
        }
        m_served = false;
        QElapsedTimer timer;
        timer.start();
        process.start(command.first(), command.mid(1));
        const bool served = waitUntil([&] { return m_served || process.state() == QProcess::NotRunning; },
                                      kStartTimeoutMs) && m_served;
        sample->firstPageMs = timer.nsecsElapsed() / 1e6;
        const qint64 pid = process.processId();
        if (served) {
            sample->mainThreadCpuMs = mainThreadCpuMs(pid);
            sample->treeCpuMs = treeCpuMs(pid);
        }
        process.terminate();
        if (!process.waitForFinished(kEndTimeoutMs)) {
            process.kill();
            process.waitForFinished(kEndTimeoutMs);
        }
        if (!served)
            *error = who + QStringLiteral(": the login page did not ask the service within the time allowed");
        return served;
    }

private:
    bool layOutTree(QString *error)
    {
        QProcess layout;
        layout.setProcessChannelMode(QProcess::ForwardedChannels);
        layout.start(QStringLiteral(CMAKE_COMMAND),
                     {QStringLiteral("-DBIN_DIR=" TAMSO_BIN_DIR), QStringLiteral("-DOUT_DIR=") + m_tree.path(),
                      QStringLiteral("-DVERSION=" TAMSO_VERSION), QStringLiteral("-DCONFIG_DIR=" TAMSO_CONFIG_DIR),
                      QStringLiteral("-DVARIANT=product"), QStringLiteral("-P"), QStringLiteral(TAMSO_INSTALLTREE_SCRIPT)});
        if (!layout.waitForFinished(5 * kStartTimeoutMs) || layout.exitCode() != 0) {
            *error = QStringLiteral("the installed tree was not laid out");
            return false;
        }
        m_versionDir = m_tree.path() + QStringLiteral("/" TAMSO_VERSION);
        return true;
    }

    bool startDisplay(QString *error)
    {
        for (int number = 90; number < 190; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_display.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_display.setStandardOutputFile(QProcess::nullDevice());
            m_display.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                                     QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_display.waitForStarted()) {
                *error = QStringLiteral("Xvfb cannot be started (package xvfb)");
                return false;
            }
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (waitUntil([&] { return QFile::exists(socket) || m_display.state() == QProcess::NotRunning; },
                          kDisplayTimeoutMs)
                && m_display.state() == QProcess::Running) {
                m_displayName = QStringLiteral(":%1").arg(number);
                return true;
            }
            m_display.kill();
            m_display.waitForFinished(kEndTimeoutMs);
        }
        *error = QStringLiteral("no virtual display could be started");
        return false;
    }

    bool startService(QString *error)
    {
        const QString config = m_versionDir + QStringLiteral("/config/configure.json");
        QObject::connect(&m_service, &QProcess::readyReadStandardOutput, [this] {
            while (m_service.canReadLine()) {
                const QByteArray line = m_service.readLine();
                if (line.startsWith("localservice: ready"))
                    m_ready = true;
                else if (line.startsWith("localservice: served " + kLoginPageRequest))
                    m_served = true;
            }
        });
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start(QStringLiteral(LOCALSERVICE_PATH),
                        {QStringLiteral("--data"), m_env.appDir() + QStringLiteral("/service-data"),
                         QStringLiteral("--client-config-from"), QStringLiteral(TAMSO_SHIPPED_CONFIG),
                         QStringLiteral("--client-config-to"), config, QStringLiteral("--trace-requests")});
        if (!waitUntil([&] { return m_ready || m_service.state() == QProcess::NotRunning; }, 5 * kStartTimeoutMs)
            || !m_ready) {
            *error = QStringLiteral("the local service did not start");
            return false;
        }
        QFile written(config);
        if (!written.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the local service wrote no client configuration");
            return false;
        }
        m_loginUrl = QJsonDocument::fromJson(written.readAll())
                         .object()
                         .value(QStringLiteral("Login"))
                         .toObject()
                         .value(QStringLiteral("url"))
                         .toString();
        if (m_loginUrl.isEmpty()) {
            *error = QStringLiteral("the client configuration names no login page");
            return false;
        }
        return true;
    }

    TempAppEnvironment m_env;
    QTemporaryDir m_tree;
    QString m_versionDir;
    QString m_displayName;
    QString m_loginUrl;
    QProcess m_display;
    QProcess m_service;
    bool m_ready = false;
    bool m_served = false;
};

ColdStart *g_coldStart = nullptr;

ColdStart::Order orderOfPair(int pair)
{
    return pair % 2 == 0 ? ColdStart::Order::ClientFirst : ColdStart::Order::BareFirst;
}

void BM_ColdStartAgainstBareView(benchmark::State &state)
{
    std::vector<Sample> clients, bares;
    for (auto _ : state) {
        Sample client, bare;
        QString error;
        const int pair = int(clients.size());
        if (!g_coldStart->runPair(orderOfPair(pair), 0, &client, &bare, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(client.firstPageMs / 1e3);
        clients.push_back(client);
        bares.push_back(bare);
        fprintf(stderr, "pair %2d %-12s client %7.1f ms  bare %7.1f ms  ratio %.3f | main thread cpu %6.1f / %6.1f ms"
                        "  %.3f | process tree cpu %6.0f / %6.0f ms  %.3f\n",
                pair + 1, orderOfPair(pair) == ColdStart::Order::ClientFirst ? "client first" : "bare first",
                client.firstPageMs, bare.firstPageMs, client.firstPageMs / bare.firstPageMs,
                client.mainThreadCpuMs, bare.mainThreadCpuMs, client.mainThreadCpuMs / bare.mainThreadCpuMs,
                client.treeCpuMs, bare.treeCpuMs, client.treeCpuMs / bare.treeCpuMs);
    }

    // Medians of each side and of the per-pair ratios, and the ratio of the sums.
    const auto report = [&](double Sample::*field, const std::string &side, const std::string &ratioName) {
        std::vector<double> client, bare, ratio;
        double clientSum = 0, bareSum = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            client.push_back(clients[i].*field);
            bare.push_back(bares[i].*field);
            ratio.push_back(clients[i].*field / bares[i].*field);
            clientSum += clients[i].*field;
            bareSum += bares[i].*field;
        }
        state.counters["client_" + side] = median(client);
        state.counters["bare_" + side] = median(bare);
        state.counters[ratioName + "_ratio"] = clientSum / bareSum;
        state.counters[ratioName + "_ratio_median"] = median(ratio);
    };
    report(&Sample::firstPageMs, "ms", "start");
    report(&Sample::mainThreadCpuMs, "main_cpu_ms", "main_cpu");
    report(&Sample::treeCpuMs, "tree_cpu_ms", "tree_cpu");
}

void BM_IdleMemoryAgainstBareView(benchmark::State &state)
{
    qint64 clientKb = 0, bareKb = 0;
    int clientObjects = 0, bareObjects = 0, pair = 0;
    for (auto _ : state) {
        Sample client, bare;
        QString error;
        if (!g_coldStart->runPair(orderOfPair(pair++), kIdleMs, &client, &bare, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(client.firstPageMs / 1e3);
        clientKb += client.residentKb;
        bareKb += bare.residentKb;
        clientObjects = client.sharedObjects;
        bareObjects = bare.sharedObjects;
    }
    const double n = double(state.iterations());
    state.counters["client_rss_MB"] = clientKb / n / 1024.0;
    state.counters["bare_rss_MB"] = bareKb / n / 1024.0;
    state.counters["rss_ratio"] = double(clientKb) / double(bareKb);
    state.counters["client_so"] = clientObjects;
    state.counters["bare_so"] = bareObjects;
}


void BM_RealRoadColdStart(benchmark::State &state)
{
    for (auto _ : state) {
        RealRoad road;
        QString error;
        if (!road.setUp(&error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        std::vector<Sample> clients, bares;
        for (int pair = 0; pair < kRealWarmUpPairs + kRealPairs; ++pair) {
            Sample client, bare;
            const bool clientFirst = pair % 2 == 0;
            const bool ran = clientFirst
                ? road.run(RealRoad::Program::Client, &client, &error) && road.run(RealRoad::Program::Bare, &bare, &error)
                : road.run(RealRoad::Program::Bare, &bare, &error) && road.run(RealRoad::Program::Client, &client, &error);
            if (!ran) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            if (pair < kRealWarmUpPairs)
                continue;
            clients.push_back(client);
            bares.push_back(bare);
            fprintf(stderr, "real pair %2d %-12s client %7.1f ms  bare %7.1f ms  ratio %.3f | main thread cpu %6.1f / "
                            "%6.1f ms | process tree cpu %6.0f / %6.0f ms\n",
                    pair - kRealWarmUpPairs + 1, clientFirst ? "client first" : "bare first", client.firstPageMs,
                    bare.firstPageMs, client.firstPageMs / bare.firstPageMs, client.mainThreadCpuMs,
                    bare.mainThreadCpuMs, client.treeCpuMs, bare.treeCpuMs);
        }
        const auto figures = [&](double Sample::*field, const std::string &name) {
            std::vector<double> client, bare, ratio;
            for (size_t i = 0; i < clients.size(); ++i) {
                client.push_back(clients[i].*field);
                bare.push_back(bares[i].*field);
                ratio.push_back(clients[i].*field / bares[i].*field);
            }
            state.counters["client_" + name + "_median"] = median(client);
            state.counters["bare_" + name + "_median"] = median(bare);
            state.counters["client_" + name + "_p90"] = percentile(client, 0.9);
            state.counters["bare_" + name + "_p90"] = percentile(bare, 0.9);
            state.counters[name + "_ratio_median"] = median(client) / median(bare);
            state.counters[name + "_ratio_p90"] = percentile(client, 0.9) / percentile(bare, 0.9);
            state.counters[name + "_pair_ratio_median"] = median(ratio);
        };
        figures(&Sample::firstPageMs, "ms");
        figures(&Sample::mainThreadCpuMs, "main_cpu_ms");
        figures(&Sample::treeCpuMs, "tree_cpu_ms");
        state.SetLabel("baseline: bare web view, same login page of the local service, Xvfb; order: alternating, "
                       "client first in even pairs; " + std::to_string(kRealPairs) + " pairs");
    }
}

} // namespace

BENCHMARK(BM_ColdStartAgainstBareView)->Iterations(kStartPairs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleMemoryAgainstBareView)->Iterations(kIdlePairs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealRoadColdStart)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    // Untimed pairs first: the files both programs map are then in the page cache.
    for (int pair = 0; pair < kWarmUpPairs; ++pair) {
        Sample client, bare;
        if (!coldStart->runPair(orderOfPair(pair), 0, &client, &bare, &error)) {
            fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    g_coldStart = coldStart.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One query's round trip page -> QCefQuery -> dispatcher -> page callback
// through the browser layer, against a bare QWebChannel echo between a page
// and a native object in the same run. Each iteration is a chain of round
// trips started by one script call, with 1 or 100 queries in flight at a time;
// items_per_second is queries per second. The interleaved benchmark runs many
// short pairs of chains and reports wall and CPU time ratios per pair.
//
// As shipped: the product's log handler writes the run's log in a temporary
// folder at the level of the shipped configuration, so each query is logged
// as the client logs it.

#include "maincefview.h"
#include "managerinvoke.h"
#include "querycommands.h"
#include "systemlog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

constexpr int kChainLength = 200;
constexpr int kPairChain = 50;
constexpr int kWarmupPairs = 5;
const QString kRequest = QStringLiteral(R"({"funcName":"BENCH.echo","param":["ping"]})");

// Runs the event loop until done() is called or the timeout passes.
class Waiter : public QObject
{
    Q_OBJECT
public:
    bool wait(int timeoutMs = 60000)
    {
        QEventLoop loop;
        connect(this, &Waiter::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        m_done = false;
        loop.exec();
        return m_done;
    }
    Q_INVOKABLE void done()
    {
        m_done = true;
        emit finished();
    }
signals:
    void finished();

private:
    bool m_done = false;
};

// The native side of the bare echo.
class EchoObject : public QObject
{
    Q_OBJECT
public:
    explicit EchoObject(Waiter *waiter) : m_waiter(waiter) {}
    Q_INVOKABLE QString echo(const QString &request) { return request; }
    Q_INVOKABLE void done() { m_waiter->done(); }

private:
    Waiter *m_waiter;
};

QString jsString(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool waitForScript(QWebEnginePage *page, const QString &condition)
{
    for (int i = 0; i < 3000; ++i) {
        bool ready = false;
        bool answered = false;
        page->runJavaScript(condition, [&](const QVariant &value) {
            ready = value.toBool();
            answered = true;
        });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (ready)
            return true;
        QEventLoop pause;
        QTimer::singleShot(10, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

Waiter *g_layerWaiter = nullptr;

// The page through the browser layer and the dispatcher.
struct LayerSetup
{
    MainCefView *view = nullptr;

    bool start()
    {
        QueryCommands::instance().registerCommand(QueryCommands::Stage::Second, QStringLiteral("BENCH.echo"), QueryTrust::anyPage(),
                               [](QueryCommands::CommandCall &call) {
                                   call.reply.insert(QStringLiteral("return"), true);
                                   call.reply.insert(QStringLiteral("data"), call.params.at(0));
                                   return true;
                               });
        QueryCommands::instance().registerCommand(QueryCommands::Stage::Second, QStringLiteral("BENCH.done"), QueryTrust::anyPage(),
                               [](QueryCommands::CommandCall &call) {
                                   call.reply.insert(QStringLiteral("return"), true);
                                   g_layerWaiter->done();
                                   return true;
                               });
        view = new MainCefView(QString(), nullptr, false);
        view->resize(400, 300);
        view->navigateToString(QStringLiteral(R"(<html><body><script>
window.chain = function (n, request, parallel) {
  var left = n;
  var running = parallel;
  var next = function () {
    if (left-- <= 0) {
      if (--running === 0)
        window.QCefQuery({request: '{"funcName":"BENCH.done"}', onSuccess: function () {}, onFailure: function () {}});
      return;
    }
    window.QCefQuery({request: request, onSuccess: next, onFailure: function (c, m) { window.failed = m; }});
  };
  for (var i = 0; i < parallel; ++i)
    next();
};
</script></body></html>)"),
                               QStringLiteral("file:///bench/"));
        return waitForScript(view->page(), QStringLiteral("typeof window.chain === 'function' && !!window.QCefQuery"));
    }
};

// The same chain over a bare web channel.
struct BareSetup
{
    QWebEngineView *view = nullptr;
    QWebChannel *channel = nullptr;
    EchoObject *echo = nullptr;

    bool start(Waiter *waiter)
    {
        QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!channelScript.open(QIODevice::ReadOnly))
            return false;
        view = new QWebEngineView;
        view->resize(400, 300);
        // The profile must outlive its page.
        auto *page = new QWebEnginePage(new QWebEngineProfile(qApp), view);
        view->setPage(page);
        echo = new EchoObject(waiter);
        channel = new QWebChannel(page);
        channel->registerObject(QStringLiteral("echo"), echo);
        page->setWebChannel(channel);

        QWebEngineScript script;
        script.setName(QStringLiteral("bare-channel"));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setSourceCode(QString::fromUtf8(channelScript.readAll()) + QStringLiteral(R"(
new QWebChannel(qt.webChannelTransport, function (ch) { window.echoObject = ch.objects.echo; });
window.chain = function (n, request, parallel) {
  var left = n;
  var running = parallel;
  var next = function () {
    if (left-- <= 0) {
      if (--running === 0)
        window.echoObject.done();
      return;
    }
    window.echoObject.echo(request, next);
  };
  for (var i = 0; i < parallel; ++i)
    next();
};
)"));
        page->scripts().insert(script);
        page->setHtml(QStringLiteral("<html><body>bare</body></html>"), QUrl(QStringLiteral("file:///bench/")));
        return waitForScript(page, QStringLiteral("!!window.echoObject"));
    }
};

LayerSetup *g_layer = nullptr;
BareSetup *g_bare = nullptr;
Waiter *g_bareWaiter = nullptr;

QString chainCall(int length, int pending)
{
    return QStringLiteral("window.chain(%1, %2, %3)").arg(length).arg(jsString(kRequest)).arg(pending);
}

void runChain(benchmark::State &state, QWebEnginePage *page, Waiter *waiter)
{
    const QString call = chainCall(kChainLength, int(state.range(0)));
    for (auto _ : state) {
        page->runJavaScript(call);
        if (!waiter->wait()) {
            state.SkipWithError("the chain did not finish");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kChainLength);
}

void BM_QueryRoundTripThroughLayer(benchmark::State &state)
{
    runChain(state, g_layer->view->page(), g_layerWaiter);
}

void BM_BareWebChannelEcho(benchmark::State &state)
{
    runChain(state, g_bare->view->page(), g_bareWaiter);
}

// CPU time of one process (the browser's or a page's renderer) or of the
// calling thread, in nanoseconds; -1 when it cannot be read.
qint64 cpuNs(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The CPU clock of the page's renderer process; false when there is none
// to read (then only the browser process is counted).
bool rendererClock(QWebEnginePage *page, clockid_t *clock)
{
    const qint64 pid = page->renderProcessPid();
    return pid > 0 && clock_getcpuclockid(pid_t(pid), clock) == 0;
}

// What one side of a pair took: wall time, CPU time of the browser process
// and of the side's renderer, and of the GUI thread alone.
struct SideCost
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    qint64 guiNs = 0;
    qint64 rendererNs = 0;
};

struct Side
{
    QWebEnginePage *page;
    Waiter *waiter;
    clockid_t renderer{};
    bool hasRenderer = false;

    qint64 rendererNs() const { return hasRenderer ? cpuNs(renderer) : 0; }

    bool run(const QString &call, SideCost *cost) const
    {
        QElapsedTimer timer;
        const qint64 gui = cpuNs(CLOCK_THREAD_CPUTIME_ID);
        const qint64 browser = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
        const qint64 rendered = rendererNs();
        timer.start();
        page->runJavaScript(call);
        const bool finished = waiter->wait();
        if (cost) {
            cost->wallNs = timer.nsecsElapsed();
            cost->rendererNs = rendererNs() - rendered;
            cost->cpuNs = cpuNs(CLOCK_PROCESS_CPUTIME_ID) - browser + cost->rendererNs;
            cost->guiNs = cpuNs(CLOCK_THREAD_CPUTIME_ID) - gui;
        }
        return finished;
    }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// Queries per chain of one pair: short chains, many pairs, so that a burst
// of load on the shared machine spoils few pairs; with many pending, long
// enough that every query slot is refilled once.
int pairChainLength(int pending)
{
    return std::max(kPairChain, 2 * pending);
}

// Both in turn within each iteration, the order alternating from one pair to
// the next, so that both see the same load on the machine and neither always
// runs second. Counters: each one's rate; ratio, the layer's time over the
// bare echo's summed over all pairs, and ratio_median, the median of the
// pairs' own ratios (robust against a burst of load in a few pairs); the same
// two for CPU time (browser process plus the side's renderer) and for the
// GUI thread's CPU time.
void BM_LayerAgainstBareInterleaved(benchmark::State &state)
{
    const int pending = int(state.range(0));
    const int chain = pairChainLength(pending);
    const QString call = chainCall(chain, pending);
    Side bare{g_bare->view->page(), g_bareWaiter};
    Side layer{g_layer->view->page(), g_layerWaiter};
    // Each page has a renderer of its own (their profiles differ); were it
    // shared, its time could not be told apart and neither is counted.
    if (bare.page->renderProcessPid() != layer.page->renderProcessPid()) {
        bare.hasRenderer = rendererClock(bare.page, &bare.renderer);
        layer.hasRenderer = rendererClock(layer.page, &layer.renderer);
    }

    // Warm-up: the JIT, the caches and the allocators of both sides.
    for (int i = 0; i < kWarmupPairs; ++i) {
        if (!bare.run(call, nullptr) || !layer.run(call, nullptr)) {
            state.SkipWithError("a warm-up chain did not finish");
            return;
        }
    }

    SideCost bareSum;
    SideCost layerSum;
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    std::vector<double> guiRatios;
    bool layerFirst = false;
    for (auto _ : state) {
        SideCost b;
        SideCost l;
        const bool finished = layerFirst ? layer.run(call, &l) && bare.run(call, &b)
                                         : bare.run(call, &b) && layer.run(call, &l);
        if (!finished) {
            state.SkipWithError("a chain did not finish");
            return;
        }
        layerFirst = !layerFirst;
        bareSum.wallNs += b.wallNs;
        bareSum.cpuNs += b.cpuNs;
        bareSum.guiNs += b.guiNs;
        bareSum.rendererNs += b.rendererNs;
        layerSum.wallNs += l.wallNs;
        layerSum.cpuNs += l.cpuNs;
        layerSum.guiNs += l.guiNs;
        layerSum.rendererNs += l.rendererNs;
        wallRatios.push_back(double(l.wallNs) / double(b.wallNs));
        if (b.cpuNs > 0)
            cpuRatios.push_back(double(l.cpuNs) / double(b.cpuNs));
        if (b.guiNs > 0)
            guiRatios.push_back(double(l.guiNs) / double(b.guiNs));
    }
    const double queries = double(state.iterations()) * chain;
    state.SetLabel("baseline: bare QWebChannel echo; order: alternating, bare first in even pairs");
    state.counters["bare_qps"] = queries / (bareSum.wallNs / 1e9);
    state.counters["layer_qps"] = queries / (layerSum.wallNs / 1e9);
    state.counters["ratio"] = double(layerSum.wallNs) / double(bareSum.wallNs);
    state.counters["ratio_median"] = median(wallRatios);
    state.counters["cpu_ratio"] = double(layerSum.cpuNs) / double(bareSum.cpuNs);
    state.counters["cpu_ratio_median"] = median(cpuRatios);
    state.counters["gui_cpu_ratio"] = double(layerSum.guiNs) / double(bareSum.guiNs);
    state.counters["gui_cpu_ratio_median"] = median(guiRatios);
    state.counters["bare_cpu_us_per_query"] = bareSum.cpuNs / 1e3 / queries;
    state.counters["layer_cpu_us_per_query"] = layerSum.cpuNs / 1e3 / queries;
    state.counters["bare_gui_us_per_query"] = bareSum.guiNs / 1e3 / queries;
    state.counters["layer_gui_us_per_query"] = layerSum.guiNs / 1e3 / queries;
    state.counters["bare_renderer_us_per_query"] = bareSum.rendererNs / 1e3 / queries;
    state.counters["layer_renderer_us_per_query"] = layerSum.rendererNs / 1e3 / queries;
}

// The log level the client ships with ("Config"/"logLevel").
QString shippedLogLevel()
{
    QFile file(QStringLiteral(TAMSO_SHIPPED_CONFIG));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("Config")).toObject()
        .value(QStringLiteral("logLevel")).toString();
}

} // namespace

BENCHMARK(BM_BareWebChannelEcho)->ArgName("pending")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_QueryRoundTripThroughLayer)->ArgName("pending")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_LayerAgainstBareInterleaved)->ArgName("pending")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(6.0)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The product's log: its handler, its level, a file of its own.
    QTemporaryDir logFolder;
    const QString level = shippedLogLevel();
    if (!logFolder.isValid() || level.isEmpty() || !SystemLog::setLevel(level)
        || !SystemLog::Instance().InitLog(logFolder.path())) {
        fprintf(stderr, "the product's log did not start\n");
        return 1;
    }

    Waiter layerWaiter;
    Waiter bareWaiter;
    g_layerWaiter = &layerWaiter;
    g_bareWaiter = &bareWaiter;
    LayerSetup layer;
    BareSetup bare;
    g_layer = &layer;
    g_bare = &bare;
    if (!layer.start() || !bare.start(&bareWaiter)) {
        fprintf(stderr, "the bench pages did not load\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete layer.view;
    delete bare.view;
    SystemLog::flush();
    QFile log(SystemLog::Instance().logFilePath());
    int lines = 0;
    if (log.open(QIODevice::ReadOnly)) {
        while (!log.atEnd())
            lines += log.readLine().contains("onQCefQueryRequest=>") ? 1 : 0;
    }
    printf("log level %s: %d query lines in the run's log\n", qPrintable(level), lines);
    SystemLog::Instance().shutdown();
    return 0;
}

#include "webview_roundtrip.moc"

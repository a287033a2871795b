// Native dispatch of one simple command without a page: both stages, as a
// web view runs them, and the reply's JSON text; then the whole native road of
// a page query (read once, routed, dispatched, answered) with the product's
// log off and as shipped (its handler writing every query at debug level).

#include "jsonhandler.h"
#include "managerinvoke.h"
#include "querycommands.h"
#include "queryrouter.h"
#include "systemlog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

namespace {

void registerEcho()
{
    QueryCommands::instance().registerCommand(QueryCommands::Stage::Second, QStringLiteral("BENCH.echo"), QueryTrust::anyPage(),
                                              [](QueryCommands::CommandCall &call) {
                                                  call.reply.insert(QStringLiteral("return"), true);
                                                  call.reply.insert(QStringLiteral("data"), call.params.at(0));
                                                  return true;
                                              });
}

void BM_DispatchSecondStageCommand(benchmark::State &state)
{
    const QString request = QStringLiteral(R"({"funcName":"BENCH.echo","param":["ping"]})");
    ManagerInvoke &invoke = ManagerInvoke::Instance();
    for (auto _ : state) {
        QJsonObject reply;
        if (!invoke.parseRequest(request, reply))
            invoke.parseRequestInvokeC(request, reply);
        benchmark::DoNotOptimize(JsonHandler::Instance()->objectToString(reply));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DispatchNotJson(benchmark::State &state)
{
    const QString request = QStringLiteral("abc");
    ManagerInvoke &invoke = ManagerInvoke::Instance();
    for (auto _ : state) {
        QJsonObject reply;
        benchmark::DoNotOptimize(invoke.parseRequest(request, reply));
    }
    state.SetItemsProcessed(state.iterations());
}

// Arg 1: the run's log at debug level, as shipped; arg 0: debug lines filtered.
void BM_NativeQueryRoad(benchmark::State &state)
{
    const bool logged = state.range(0) != 0;
    QTemporaryDir folder;
    SystemLog::setLevel(logged ? QStringLiteral("debug") : QStringLiteral("info"));
    SystemLog::Instance().InitLog(folder.path());
    ManagerInvoke::Instance();
    const QString request = QStringLiteral(R"({"funcName":"BENCH.echo","param":["ping"]})");
    const QUrl origin(QStringLiteral("file:///bench/"));
    for (auto _ : state) {
        const QueryRouter::Answer answer = QueryRouter::dispatch(WebQuery::parse(request, origin));
        benchmark::DoNotOptimize(answer.response);
    }
    SystemLog::Instance().shutdown();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_DispatchSecondStageCommand);
BENCHMARK(BM_DispatchNotJson);
BENCHMARK(BM_NativeQueryRoad)->ArgName("logged")->Arg(0)->Arg(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    registerEcho();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

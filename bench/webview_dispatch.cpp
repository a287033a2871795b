// Native dispatch of one simple command without a page: both stages, as a
// web view runs them, and the reply's JSON text.

#include "jsonhandler.h"
#include "managerinvoke.h"
#include "querycommands.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLoggingCategory>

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

} // namespace

BENCHMARK(BM_DispatchSecondStageCommand);
BENCHMARK(BM_DispatchNotJson);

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

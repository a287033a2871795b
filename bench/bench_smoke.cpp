#include <benchmark/benchmark.h>
#include <QString>

// Keeps the harness honest: a trivial baseline every run reports.
static void BM_QStringNumber(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::number(state.iterations()));
}
BENCHMARK(BM_QStringNumber);

BENCHMARK_MAIN();

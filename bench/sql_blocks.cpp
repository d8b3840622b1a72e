// Switching the optional blocks of a statement's text on and off, by number of blocks: the
// time per block stays flat (the reported complexity is linear).

#include "db/u_vorda.h"

#include <benchmark/benchmark.h>

namespace {

void switchBlocks(benchmark::State &state)
{
    const int n = int(state.range(0));
    QString sql = QStringLiteral("select * from t where 1 = 1");
    QStringList names;
    for (int i = 0; i < n; ++i) {
        names << QStringLiteral("B%1").arg(i);
        sql += QStringLiteral("\n/*B%1(R) and c%1 = ::p%1 B%1(R)*/").arg(i);
    }
    for (auto _ : state) {
        QString on = station::AtivaBlocosSQL(sql, names, true);
        benchmark::DoNotOptimize(on);
        QString off = station::AtivaBlocosSQL(on, names, false);
        benchmark::DoNotOptimize(off);
    }
    state.SetComplexityN(n);
    state.counters["blocks/s"] = benchmark::Counter(double(n) * 2, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(switchBlocks)->RangeMultiplier(4)->Range(16, 20000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();

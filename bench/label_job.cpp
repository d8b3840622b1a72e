// One label job from its start to the label bytes at a file port: checks, box number, box
// row, shelf slot and a record-and-field layout, on the job's own connection, without the
// confirmation pause (and once more refreshing a station window through the UI thread).
// Reports the median and 99th percentile of a job of one box and the database round trips
// per box, against a durable server (bench_database.h).
//
// Needs the test cluster: started here when it is not running (bench_database.h).

#include "bench_database.h"
#include "label_plant.h"
#include "labels/label_job.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace labels;

namespace {

// The plant with one product shelf of 2,000 slots.
const std::string kFixture = std::string(benchplant::kLabelPlant) + R"(
            insert into vorda_pcp.prateleira values (1, 1, 1, 501);
            insert into vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)
              select o, 1, o from generate_series(1, 2000) o;
            analyze;
        )";

struct Environment : BenchDatabase {
    Environment() : BenchDatabase(kFixture.c_str()) {}
    ~Environment() { TGeraEtiquetaTesteira::liberaConexao(); }
};

Environment *env = nullptr;

TEtiqueta request(const QString &port)
{
    return benchplant::labelRequest(QStringLiteral("TERMINALBENCH"), port);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// A station window whose panels do nothing: the job's calls into the UI thread, served by
// the waiting benchmark thread.
class IdleWindow : public LabelJobWindow {};

// A job of one box per iteration (the box number is drawn by the job). Argument 0: the whole
// road; 1: without the label (checks and recording only); 2: without the shelf either; 3: the
// whole road refreshing a station window; 4: the common box, printed on a line without shelves.
void BM_LabelJobOneBox(benchmark::State &state)
{
    setConfirmacaoMs(0);
    TEtiqueta e = request(env->dir.filePath("printer.out"));
    e.imprimeTesteira = state.range(0) < 1 || state.range(0) >= 3;
    e.atualizaPrateleira = state.range(0) < 2 || state.range(0) == 3;
    if (state.range(0) == 3)
        e.janela = std::make_shared<IdleWindow>();
    TGeraEtiquetaTesteira::CriarEtq(e).Aguardar();   // opens the job connection, prepares
    const quint64 before = TGeraEtiquetaTesteira::roundTrips();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TGeraEtiquetaTesteira::CriarEtq(e).Aguardar();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(d.count());
        ms.push_back(d.count() * 1000);
    }
    const quint64 after = TGeraEtiquetaTesteira::roundTrips();
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["round_trips/box"] = double(after - before) / double(state.iterations());
}
BENCHMARK(BM_LabelJobOneBox)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// A job of ten boxes, per box. boxes/s is over the wall-clock time of the jobs (the job's
// thread and the server work while the benchmark's thread only waits).
void BM_LabelJobTenBoxes(benchmark::State &state)
{
    setConfirmacaoMs(0);
    TEtiqueta e = request(env->dir.filePath("printer.out"));
    e.qtdEtiquetas = 10;
    const quint64 before = TGeraEtiquetaTesteira::roundTrips();
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TGeraEtiquetaTesteira::CriarEtq(e).Aguardar();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(d.count());
        wall += d.count();
    }
    const quint64 after = TGeraEtiquetaTesteira::roundTrips();
    state.counters["round_trips/box"] = double(after - before) / double(state.iterations() * 10);
    state.counters["boxes/s"] = wall > 0 ? double(state.iterations() * 10) / wall : 0;
}
BENCHMARK(BM_LabelJobTenBoxes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, env);
}

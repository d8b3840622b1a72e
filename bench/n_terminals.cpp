// N terminals on one server: N station processes (tools/label-station; processes, because
// the label job lock is per process) issue label jobs of one box each at the same time
// against one database, for N = 1, 3, 10 and 20. Reports boxes per second over the run, the
// 99th percentile of a job, and the four counts that must stay 0: box numbers held by more
// than one box, slots holding more than one box (or a box in two slots), deadlocks the server
// detected, and boxes left without a slot while slots were free.
//
// The shelves: 600 product slots and 3,000 general ones, so that the product's shelves fill
// during the larger runs and the placements move on to the general shelves.
//
// Needs the test cluster: started here when it is not running (bench_database.h). That
// cluster runs with fsync off; the station processes run with synchronous_commit on
// (PGOPTIONS), and the report says what the server had.

#include "bench_database.h"
#include "label_plant.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

// The plant with two product shelves of 300 slots and three general ones of 1,000.
const std::string kFixture = std::string(benchplant::kLabelPlant) + R"(
            insert into vorda_pcp.prateleira values (1, 1, 1, 501), (2, 2, 1, 501), (3, 1, 2, NULL), (4, 2, 2, NULL), (5, 3, 2, NULL);
            insert into vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)
              select p * 10000 + o, p, o from generate_series(1, 2) p, generate_series(1, 300) o;
            insert into vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)
              select p * 10000 + o, p, o from generate_series(3, 5) p, generate_series(1, 1000) o;
            analyze;
        )";

// Boxes each terminal issues per run.
constexpr int kBoxesPerTerminal = 100;

struct Environment : BenchDatabase {
    Environment() : BenchDatabase(kFixture.c_str()) {}
};

Environment *env = nullptr;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

qint64 count(const QString &sql)
{
    return station::TDataModule_Library::instance()->Database1().exec(sql).value(0, 0).toLongLong();
}

void BM_NTerminals(benchmark::State &state)
{
    const int n = int(state.range(0));
    db::Connection &c = station::TDataModule_Library::instance()->Database1();
    for (auto _ : state) {
        // A fresh start: no boxes, every slot free.
        c.exec(QStringLiteral("UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada IS NOT NULL"));
        c.exec(QStringLiteral("DELETE FROM vorda_pcp.lote_entrada"));
        const QString undone = QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada_exclusao WHERE cancelando_impressao = 1");
        const QString withoutLabel = QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada_sem_etiqueta");
        const qint64 undoneBefore = count(undone);
        const qint64 withoutLabelBefore = count(withoutLabel);
        const qint64 deadlocksBefore = count(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c synchronous_commit=on"));
        std::vector<std::unique_ptr<QProcess>> terminals;
        const auto t0 = std::chrono::steady_clock::now();
        for (int t = 0; t < n; ++t) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(environment);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QStringLiteral(LABEL_STATION_PATH),
                     {QStringLiteral("--conninfo"), env->db->conninfoAs(QStringLiteral("bench_etiqueta"), QStringLiteral("segredo")),
                      QStringLiteral("--terminal"), QStringLiteral("TERMINAL%1").arg(t + 1, 2, 10, QLatin1Char('0')),
                      QStringLiteral("--port"), env->dir.filePath(QStringLiteral("printer-%1.out").arg(t)),
                      QStringLiteral("--boxes"), QString::number(kBoxesPerTerminal)});
            terminals.push_back(std::move(p));
        }
        std::vector<double> ms;
        int failedProcesses = 0;
        for (auto &p : terminals) {
            if (!p->waitForFinished(600000) || p->exitCode() != 0) {
                ++failedProcesses;
                std::fprintf(stderr, "%s", p->readAllStandardError().constData());
            }
            for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
                if (line.startsWith("ms "))
                    ms.push_back(line.mid(3).toDouble());
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(elapsed.count());

        const qint64 boxes = count(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada"));
        state.counters["terminals"] = n;
        state.counters["boxes"] = double(boxes);
        state.counters["boxes/s"] = double(boxes) / elapsed.count();
        state.counters["p99_ms"] = percentile(ms, 0.99);
        state.counters["median_ms"] = percentile(ms, 0.5);
        state.counters["failed_jobs"] = double(qint64(n) * kBoxesPerTerminal - boxes) + failedProcesses;
        // Labels undone (a failed check, placement or print) and boxes left without a label.
        state.counters["undone"] = double(count(undone) - undoneBefore);
        state.counters["without_label"] = double(count(withoutLabel) - withoutLabelBefore);
        state.counters["duplicates"] = double(count(QStringLiteral(
            "SELECT count(*) FROM (SELECT numero_caixa FROM vorda_pcp.lote_entrada GROUP BY numero_caixa HAVING count(*) > 1) d")));
        state.counters["shared_slots"] = double(count(QStringLiteral(
            "SELECT count(*) - count(DISTINCT id_lote_entrada) FROM vorda_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL")));
        state.counters["deadlocks"] = double(
            count(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()")) - deadlocksBefore);
        state.counters["unshelved_while_free"] = double(count(QStringLiteral(
            "SELECT CASE WHEN EXISTS (SELECT 1 FROM vorda_pcp.item_prateleira WHERE id_lote_entrada IS NULL) "
            "       THEN (SELECT count(*) FROM vorda_pcp.lote_entrada l WHERE NOT EXISTS "
            "               (SELECT 1 FROM vorda_pcp.item_prateleira i WHERE i.id_lote_entrada = l.id_lote_entrada)) "
            "       ELSE 0 END")));
        state.counters["general_slots_used"] = double(count(QStringLiteral(
            "SELECT count(*) FROM vorda_pcp.item_prateleira i JOIN vorda_pcp.prateleira p USING (id_prateleira) "
            "WHERE p.sequencial_produto IS NULL AND i.id_lote_entrada IS NOT NULL")));
    }
    const QString fsync = c.exec(QStringLiteral("SHOW fsync")).value(0, 0).toString();
    state.SetLabel(QStringLiteral("server fsync=%1, jobs synchronous_commit=on").arg(fsync).toStdString());
}
BENCHMARK(BM_NTerminals)->Arg(1)->Arg(3)->Arg(10)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, env);
}

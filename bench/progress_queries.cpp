// The production-progress reads on an order with 10,000 boxes, each as the station runs it on
// its connection ("Data_Base"):
//
//   BM_ItemsGrid         the items to produce of the order's process (Q_SaldoProducao), 20 items
//   BM_BalanceWindow     the balance window's 2-second tick (one order and product)
//   BM_LastBoxes         the last boxes of the terminal (Q_Resumo, 26 rows)
//   BM_PalletRefresh     the label job's per-box pallet refresh (Q_BuscaPallet with the previous
//                        pallet) on a pallet of 40 boxes among 250 pallets of the item
//   BM_ItemCheck         VerificaQuantidadeProduzida (item closing and the server's order check)
//
// Each reports median and 99th percentile (ms) and round trips per run.
// Needs the test cluster: started here when it is not running (bench_database.h).

#include "bench_database.h"
#include "db/connection.h"
#include "db/query.h"
#include "rules/pallet_rules.h"
#include "rules/progress_rules.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace {

// One order (1001) of 20 items on process 2 with 10,000 boxes of this terminal: item 1 (product
// 1001) holds 9,999 of them on 250 pallets of 40 (the last one open, 39 boxes), item 2 one box;
// another order of the line holds 5,000 boxes of another terminal.
const char *kFixture = R"SQL(
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Bench');
INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa, possui_etapas_producao)
VALUES (1, 1, 'DESOSSA', 'D', 1, 1);
INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES (2, 'EMBALAGEM');
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, data_programacao)
VALUES (1001, 1, 'OP BENCH', 'A', LOCALTIMESTAMP(0)), (1002, 1, 'OP OUTRA', 'A', LOCALTIMESTAMP(0));
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1001, 'A'), (1002, 'A');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, peso_liquido, tipo_unidade_medida)
SELECT s, 1000 + s, 'PRODUTO ' || s, 25, 24, CASE WHEN s % 2 = 0 THEN 'U' ELSE 'P' END FROM generate_series(1, 20) s;
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir, id_processo,
       imprime_etiqueta_pallet, quantidade_produzida_pallet, unidade_produzida_pallet, pallet_distinto)
SELECT s, 1001, s, 1000000, 2, 1, 40, 'C', 0 FROM generate_series(1, 20) s;
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir, id_processo)
SELECT 100 + s, 1002, s, 1000, 2 FROM generate_series(1, 20) s;
INSERT INTO vorda_pcp.pallet (id_pallet, situacao, origem, id_item_tabela_pcp, nome_terminal, sequencial_produto)
SELECT s, 'C', 'P', 1, 'TERMINALBENCH', 1 FROM generate_series(1, 250) s;
SELECT setval('vorda_pcp.sq_pallet', 250);
INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, producao, id_tabela_pcp,
       id_item_tabela_pcp, id_pallet, nome_terminal, id_processo, data_etiqueta)
SELECT lpad(s::text, 9, '0'), LOCALTIMESTAMP(0), 1, 20 + (s % 10), 1, 1001, 1, (s - 1) / 40 + 1, 'TERMINALBENCH', 2,
       LOCALTIMESTAMP(0) - (10000 - s) * interval '1 second'
  FROM generate_series(1, 9999) s;
INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, producao, id_tabela_pcp,
       id_item_tabela_pcp, id_pallet, nome_terminal, id_processo)
SELECT lpad((20000 + s)::text, 9, '0'), LOCALTIMESTAMP(0), 2, 20, 1, 1002, 102, NULL, 'OUTRO', 2 FROM generate_series(1, 5000) s;
INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, producao, id_tabela_pcp,
       id_item_tabela_pcp, nome_terminal, id_processo)
VALUES ('000099999', LOCALTIMESTAMP(0), 2, 20, 1, 1001, 2, 'TERMINALBENCH', 2);
UPDATE vorda_pcp.pallet SET situacao = 'I' WHERE id_pallet = 250;
ANALYZE;
)SQL";

struct Env : BenchDatabase {
    Env() : BenchDatabase(kFixture) {}
};
Env *g_env = nullptr;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

db::Connection &station() { return db::Connection::named(QStringLiteral("Data_Base")); }

template <class F>
void measure(benchmark::State &state, F run)
{
    std::vector<double> ms;
    const quint64 before = station().roundTrips();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["round_trips"] = ms.empty() ? 0 : double(station().roundTrips() - before) / double(ms.size());
}

void BM_ItemsGrid(benchmark::State &state)
{
    db::Query q;
    q.setSql(station::sqlSaldoProducao(station::TOrdemProdutosProcesso::MAIS_PRODUZIDO));
    q.setPrepared(true);
    measure(state, [&] {
        q.close();
        q.setParam(QStringLiteral("id_tabela_pcp"), 1001);
        q.setParam(QStringLiteral("id_processo"), 2);
        q.setParam(QStringLiteral("filtro_minha_estacao"), 0);
        q.setParam(QStringLiteral("nome_computador"), QStringLiteral("TERMINALBENCH"));
        q.open();
        if (q.recordCount() != 20)
            state.SkipWithError("the items grid does not list the 20 items");
    });
}

void BM_BalanceWindow(benchmark::State &state)
{
    db::Query q;
    q.setSql(station::progress_sql::Q_SaldoProducaoJanela);
    q.setPrepared(true);
    measure(state, [&] {
        q.close();
        q.setParam(QStringLiteral("id_tabela_pcp"), 1001);
        q.setParam(QStringLiteral("sequencial_produto"), 1);
        q.open();
        // product 1 is weighed: its 9,999 boxes of 20 to 29 kg
        if (q.isEmpty() || q.field(QStringLiteral("QUANTIDADE_PRODUZIDA")).toDouble() < 9999 * 20)
            state.SkipWithError("the balance does not sum the order's 9,999 boxes");
    });
}

void BM_LastBoxes(benchmark::State &state)
{
    db::Query q;
    q.setSql(station::progress_sql::Q_Resumo);
    q.setPrepared(true);
    measure(state, [&] {
        q.close();
        q.setParam(QStringLiteral("id_tabela_pcp"), 1001);
        q.setParam(QStringLiteral("nome_terminal"), QStringLiteral("TERMINALBENCH"));
        q.setParam(QStringLiteral("filtra_processo"), 1);
        q.setParam(QStringLiteral("id_processo"), 2);
        q.open();
        if (q.recordCount() != station::kLinhasResumo)
            state.SkipWithError("the last boxes are not 26 rows");
    });
}

void BM_PalletRefresh(benchmark::State &state)
{
    measure(state, [&] {
        const station::EstadoPallet e = station::buscaPallet(QStringLiteral("Data_Base"), 1, QStringLiteral("TERMINALBENCH"));
        if (e.idPallet != 250 || e.idAnterior != 249 || e.produzido != 39)
            state.SkipWithError("the open pallet is not as built");
    });
}

void BM_ItemCheck(benchmark::State &state)
{
    db::Query q;
    q.setSql(station::progress_sql::VerificaQuantidadeProduzida);
    q.setPrepared(true);
    measure(state, [&] {
        q.close();
        q.setParam(QStringLiteral("id_item_tabela_pcp"), 1);
        q.setParam(QStringLiteral("codigo_produto"), 1001);
        q.setParam(QStringLiteral("tipo_unidade_medida"), QStringLiteral("P"));
        q.setParam(QStringLiteral("id_tabela_pcp"), 1001);
        q.open();
    });
}

} // namespace

BENCHMARK(BM_ItemsGrid)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_BalanceWindow)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_LastBoxes)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PalletRefresh)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ItemCheck)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, g_env);
}

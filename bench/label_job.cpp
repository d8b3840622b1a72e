// One label job from its start to the label bytes at a file port: checks, box number, box
// row, shelf slot and a record-and-field layout, on the job's own connection, without the
// confirmation pause (and once more refreshing a station window through the UI thread).
// Reports the median and 99th percentile of a job of one box and the database round trips
// per box, against a durable server (bench_database.h).
//
// Needs the test cluster: started here when it is not running (bench_database.h).

#include "bench_database.h"
#include "labels/label_job.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

using namespace labels;

namespace {

const char *const kFixture = R"(
            insert into vorda_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Modelo Ltda', '4567')
              on conflict do nothing;
            insert into vorda_ven.produto (sequencial_produto, codigo_produto, descricao) values (501, 1001, 'Picanha');
            insert into vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica)
              values (1, 1, 'Desossa', 'D', 7);
            insert into vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao) values (1, 1, 1, 'Lote');
            insert into vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, data_programacao)
              values (41, 1, 'OP', LOCALTIMESTAMP(0));
            insert into vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir)
              values (42, 41, 501, 1000000);
            insert into vorda_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, formato_numero_caixa,
              imprime_empresa) values (1, 1, '0000000000', 1);
            insert into vorda_pcp.prateleira values (1, 1, 1, 501);
            insert into vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)
              select o, 1, o from generate_series(1, 2000) o;
            insert into vorda_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql) values
             (1, 'Registros e campos', 1, 0,
              'SELECT e.razao_social, CAST(:NUMERO_CAIXA AS varchar) AS numero_caixa, CAST(:PESO AS numeric) AS peso
                 FROM vorda_fis.empresa e WHERE e.codigo_empresa = 1');
            insert into vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) values
              (11, 1, 1, 0), (12, 1, 2, 0), (13, 1, 3, 0);
            insert into vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato,
                   tamanho, elimina_espaco_vazio) values
              (101, 11, 1, 'C', '^XA', NULL, NULL, 1),
              (102, 12, 1, 'C', '^FO20,25^FD', NULL, NULL, 1), (103, 12, 2, 'V', 'RAZAO_SOCIAL', NULL, 60, 1),
              (104, 12, 3, 'V', 'NUMERO_CAIXA', NULL, 12, 0), (105, 12, 4, 'V', 'PESO', 'FM99990D000', 10, 1),
              (106, 13, 1, 'C', '^XZ', NULL, NULL, 1);
            analyze;
        )";

struct Environment : BenchDatabase {
    Environment() : BenchDatabase(kFixture) {}
    ~Environment() { TGeraEtiquetaTesteira::liberaConexao(); }
};

Environment *env = nullptr;

TEtiqueta request(const QString &port)
{
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.qtdEtiquetas = 1;
    e.origemProcessoLinha = QStringLiteral("P");
    e.sequencialProduto = 501;
    e.codigoProduto = QStringLiteral("1001");
    e.portaImpressora = port;
    e.qtdPC = 5;
    e.validaTara = true;
    e.tara = 0.5;
    e.validaPeso = true;
    e.pesoLiquido = 10.25;
    e.dataProducao = QDateTime::currentDateTime();
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(30);
    e.numeroLote = 1;
    e.idParametroLote = 1;
    e.idTabelaPcp = 41;
    e.idItemTabelaPcp = 42;
    e.idLinhaProducao = 1;
    e.codigoEmpresa = 1;
    e.nomeTerminal = QStringLiteral("TERMINALBENCH");
    e.idLayoutImpressao = 1;
    return e;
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

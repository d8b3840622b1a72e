// Label printing per label: a template layout filled and delivered to a file port, and a
// record-and-field layout (which costs its queries) delivered the same way; plus the station's
// own work of a template label without the database (filling the text and writing the port).
// The database benchmarks report the statements (round trips) per label.
//
// Needs the test cluster: started here when it is not running (bench_database.h).

#include "bench_database.h"
#include "db/result.h"
#include "labels/layout_printer.h"
#include "labels/printer_output.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace labels;

namespace {

struct NoSteps : LabelJobSteps {
    void MostraMensagem(const QString &t, int) override { throw std::runtime_error(t.toStdString()); }
    void DesfazEtiqueta(const QString &m) override { throw std::runtime_error(m.toStdString()); }
};

const char *const kFixture = R"(
            insert into vorda_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Modelo Ltda', '4567')
              on conflict do nothing;
            insert into vorda_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta) values
             (1, 'Registros e campos', 1, 0,
              'SELECT e.razao_social, e.sif, CAST(:NUMERO_CAIXA AS varchar) AS numero_caixa, CAST(:PESO AS numeric) AS peso,
                      CAST(:DATA_PRODUCAO AS timestamp) AS data_producao FROM vorda_fis.empresa e WHERE e.codigo_empresa = 1', NULL),
             (2, 'Modelo', 1, 1,
              'SELECT e.razao_social, e.sif, CAST(:NUMERO_CAIXA AS varchar) AS numero_caixa,
                      to_char(CAST(:PESO AS numeric), ''FM999990D000'', ''NLS_NUMERIC_CHARACTERS='''',.'''''') AS peso,
                      to_char(CAST(:DATA_PRODUCAO AS timestamp), ''DD/MM/YYYY'') AS data_producao
                 FROM vorda_fis.empresa e WHERE e.codigo_empresa = 1',
              E'^XA^CI28^PW812^LL609\n^FO20,25^A0N,30,30^FD<<RAZAO_SOCIAL>>^FS\n^FO20,150^A0N,70,70^FDPeso Liq.: <<PESO>> kg^FS\n'
              '^FO20,280^A0N,30,30^FDProd.: <<DATA_PRODUCAO>>  SIF <<SIF>>^FS\n^FO20,370^BY3^BCN,150,Y,N,N^FD<<NUMERO_CAIXA>>^FS\n^XZ');
            insert into vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) values
              (11, 1, 1, 0), (12, 1, 2, 0), (13, 1, 3, 0), (14, 1, 4, 1), (15, 1, 5, 0);
            insert into vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato,
                   tamanho, elimina_espaco_vazio) values
              (101, 11, 1, 'C', '^XA^CI27^PW812^LL609', NULL, NULL, 1),
              (102, 12, 1, 'C', '^FO20,25^A0N,30,30^FD', NULL, NULL, 1), (103, 12, 2, 'V', 'RAZAO_SOCIAL', NULL, 60, 1),
              (104, 12, 3, 'C', '^FS', NULL, NULL, 1),
              (105, 13, 1, 'C', '^FO20,150^A0N,70,70^FDPeso Liq.: ', NULL, NULL, 0), (106, 13, 2, 'V', 'PESO', 'FM99990D000', 10, 1),
              (107, 13, 3, 'C', ' kg^FS', NULL, NULL, 0),
              (108, 14, 1, 'C', '^FO20,370^BY3^BCN,150,Y,N,N^FD', NULL, 30, 1), (109, 14, 2, 'V', 'NUMERO_CAIXA', NULL, 12, 0),
              (110, 14, 3, 'V', 'DATA_PRODUCAO', 'DD/MM/YYYY', 10, 0), (111, 14, 4, 'C', '^FS', NULL, 3, 1),
              (112, 15, 1, 'C', '^XZ', NULL, NULL, 1);
        )";

struct Environment : BenchDatabase {
    Environment() : BenchDatabase(kFixture) {}

    // Transactions committed by the benchmark's session (each statement outside an explicit
    // transaction is one, and one round trip).
    qint64 statements()
    {
        db::Connection &c = dm->Database1();
        c.exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
        c.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return c.exec(QStringLiteral("SELECT xact_commit FROM pg_stat_database WHERE datname = current_database()"))
            .value(0, 0).toLongLong();
    }
};

Environment *env = nullptr;

LabelValues request(const QString &port)
{
    LabelValues v;
    v.numeroCaixa = QStringLiteral("000123001");
    v.pesoLiquido = 12.345;
    v.dataProducao = QDateTime(QDate(2026, 5, 4), QTime(8, 30));
    v.portaImpressora = port;
    return v;
}

void printLayout(benchmark::State &state, double id)
{
    LabelValues v = request(env->dir.filePath("printer.out"));
    v.idLayoutImpressao = id;
    NoSteps steps;
    LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
    printer.ImprimeLayout(false);   // prepares the statements
    const qint64 before = env->statements();
    for (auto _ : state)
        benchmark::DoNotOptimize(printer.ImprimeLayout(false));
    const qint64 after = env->statements();
    // The three statements of the count itself are not the label's.
    state.counters["statements/label"] = double(after - before - 3) / double(state.iterations());
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TemplateLabel(benchmark::State &state)
{
    printLayout(state, 2);
}
BENCHMARK(BM_TemplateLabel)->Unit(benchmark::kMicrosecond);

void BM_RecordFieldLabel(benchmark::State &state)
{
    printLayout(state, 1);
}
BENCHMARK(BM_RecordFieldLabel)->Unit(benchmark::kMicrosecond);

// The station's own work of a template label: filling the text from the fetched row and
// writing it to the file port.
void BM_TemplateFillAndDeliver(benchmark::State &state)
{
    db::Connection &c = env->dm->Database1();
    const db::Result layout = c.exec(QStringLiteral("SELECT layout_etiqueta FROM vorda_ven.layout_exp WHERE id_layout_exp = 2"));
    const db::Result data = c.exec(QStringLiteral(
        "SELECT 'Frigorífico Modelo Ltda' AS razao_social, '4567' AS sif, '000123001' AS numero_caixa, "
        "'12,345' AS peso, '04/05/2026' AS data_producao FROM dual"));
    const QString templ = layout.value(0, 0).toString();
    const QString port = env->dir.filePath("printer.out");
    for (auto _ : state)
        EnviarImpressora(fillTemplateRow(templ, data, 0), port);
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TemplateFillAndDeliver)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, env);
}

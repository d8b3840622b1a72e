// Frames per second through the station's scale reading routines: each model routine with
// its frame shape (stable weights alternating so the pair and ring logic runs), the generic
// routine over the frame parser, and a scale-file line. No database: a frame costs no query.

#include "scale/frame_parser.h"
#include "scale/scale_routines.h"

#include <benchmark/benchmark.h>

using namespace station;

namespace {

const QString STX = QString(QChar(2));
const QString ETX = QString(QChar(3));
const QString CR = QString(QChar(13));

// Fills a reading input with the parameters each routine expects. Only the end character and the
// weight start position depend on the routine; every validation and display flag is on, so the
// routines take their full path.
EntradaLeitura entrada(RotinaBalanca rotina)
{
    EntradaLeitura in;
    in.parametros.Parametrizado = true;
    in.parametros.CaracterInicio = 2;
    // Lider frames from frameFor close with ETX (3); the others close with CR (13).
    in.parametros.CaracterFim = rotina == RotinaBalanca::Lider ? 3 : 13;
    in.parametros.CaracterEstab = QStringLiteral("E");
    in.parametros.CaracterOsc = QStringLiteral("O");
    in.parametros.NumeroDecimais = 3;
    in.parametros.TamanhoString = 6;
    in.parametros.PosicoesInicioEstab = 2;
    in.parametros.PosicoesInicioPeso = rotina == RotinaBalanca::Digitron ? 4 : 3;
    in.detalhesAbertos = true;
    in.limite_peso = 0.5;
    in.produtoMostrado = true;
    in.pesagemAtiva = true;
    in.validaPesoMinimoMaximo = true;
    in.parametrizado = true;
    return in;
}

// Builds one frame in the routine's shape. For example, 12005 grams gives six = "012005" and
// pointed = "012.005" (width 7, 3 decimals, zero-padded).
QString frameFor(RotinaBalanca rotina, int grams)
{
    const QString six = QStringLiteral("%1").arg(grams, 6, 10, QLatin1Char('0'));
    const QString pointed = QStringLiteral("%1").arg(grams / 1000.0, 7, 'f', 3, QLatin1Char('0'));
    switch (rotina) {
    case RotinaBalanca::Toledo: return STX + QStringLiteral("0E ") + six + CR;
    case RotinaBalanca::Lider: return STX + pointed + QStringLiteral("E") + ETX;
    // The LibraTek text is padded with spaces to 18 characters, so the pointed weight always
    // starts at the same offset.
    case RotinaBalanca::LibraTek: return STX + QStringLiteral("E 0001").leftJustified(18, QLatin1Char(' ')) + pointed + CR;
    case RotinaBalanca::Digitron: return STX + QStringLiteral("E ") + six + CR;
    case RotinaBalanca::Generica: return STX + QStringLiteral("E") + six + CR;
    // Nenhuma falls through to an empty frame; no benchmark uses it.
    case RotinaBalanca::Nenhuma: break;
    }
    return QString();
}

// Times one LeituraBalanca call per iteration. The scale settings are the same for every routine;
// only the input and the frames differ.
void readFrames(benchmark::State &state, RotinaBalanca rotina)
{
    const EntradaLeitura in = entrada(rotina);
    TBalanca balanca;
    balanca.setPosicaoCaracterEstabilizacao(2);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(3);
    balanca.setTamanhoPeso(6);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    QStringList frames;
    for (int i = 0; i < 16; ++i)
        frames << frameFor(rotina, 12000 + (i / 4) * 5);   // four equal readings, then the next
    EstadoPesagem e;
    // The weighing state starts as a new weighing and is carried across calls. This lets the pair
    // and ring logic see repeated and changing readings.
    e.Nova_Pesagem = true;
    qsizetype i = 0;
    for (auto _ : state) {
        // Cycles through the 16 frames. Weights go 12000 ×4, 12005 ×4, 12010 ×4, 12015 ×4, then
        // wrap back to 12000.
        const ResultadoLeitura r = LeituraBalanca(rotina, frames.at(i++ % frames.size()), balanca, in, e);
        benchmark::DoNotOptimize(r.confirmacao);
    }
    // kIsRate divides the iteration count by elapsed time, which gives frames per second.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LeituraToledo(benchmark::State &state) { readFrames(state, RotinaBalanca::Toledo); }
void BM_LeituraLider(benchmark::State &state) { readFrames(state, RotinaBalanca::Lider); }
void BM_LeituraLibraTek(benchmark::State &state) { readFrames(state, RotinaBalanca::LibraTek); }
void BM_LeituraDigitron(benchmark::State &state) { readFrames(state, RotinaBalanca::Digitron); }
void BM_LeituraGenerica(benchmark::State &state) { readFrames(state, RotinaBalanca::Generica); }
BENCHMARK(BM_LeituraToledo);
BENCHMARK(BM_LeituraLider);
BENCHMARK(BM_LeituraLibraTek);
BENCHMARK(BM_LeituraDigitron);
BENCHMARK(BM_LeituraGenerica);

// Parses one fixed scale-file line as TOLEDO, then passes the weight to the file reading routine,
// once per iteration.
void BM_scaleFileLine(benchmark::State &state)
{
    const EntradaLeitura in = entrada(RotinaBalanca::Toledo);
    const QString line = QStringLiteral("ABC001500");
    EstadoPesagem e;
    for (auto _ : state) {
        const std::optional<double> peso = PesoArquivoBalanca(line, QStringLiteral("TOLEDO"), QStringLiteral("P"), e.nPeso);
        benchmark::DoNotOptimize(LeituraArquivoBalanca(*peso, in, e).estavel);
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_scaleFileLine);

} // namespace

BENCHMARK_MAIN();

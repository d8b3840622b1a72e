// Frames per second of the scale frame parser: the positional frame of a serial scale in
// its two stability modes, the bracketed protocol, and a TCP stream cut into frames.

#include "scale/frame_parser.h"

#include <benchmark/benchmark.h>

using station::TBalanca;

namespace {

const QString STX = QString(QChar(2));
const QString CR = QString(QChar(13));

void configureSerial(TBalanca &b)
{
    b.setPosicaoCaracterEstabilizacao(2);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    b.setPosicaoInicioPeso(3);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(1);
}

// Feeds the parser frame after frame (cycling through `frames`) and reports frames per second.
template <typename Frame>
void parseFrames(benchmark::State &state, TBalanca &b, const QList<Frame> &frames)
{
    qsizetype i = 0;
    for (auto _ : state) {
        b.processarString(frames.at(i++ % frames.size()));
        benchmark::DoNotOptimize(b.Peso());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

QStringList serialFrames()
{
    QStringList frames;
    for (int i = 0; i < 64; ++i)
        frames << STX + (i % 4 ? "E" : "I") + QStringLiteral("%1").arg(12000 + i % 8, 6, 10, QLatin1Char('0')) + CR;
    return frames;
}

void BM_processarString_stabilityCharacter(benchmark::State &state)
{
    TBalanca b;
    configureSerial(b);
    parseFrames(state, b, serialFrames());
}
BENCHMARK(BM_processarString_stabilityCharacter);

void BM_processarString_counting(benchmark::State &state)
{
    TBalanca b;
    configureSerial(b);
    b.setUtilizaEstabilizacaoBalanca(0);
    b.setQuantidadeVerificacoesPeso(3);
    b.setTamanhoBuffer(9);
    parseFrames(state, b, serialFrames());
}
BENCHMARK(BM_processarString_counting);

void BM_processarString_variant(benchmark::State &state)
{
    TBalanca b;
    configureSerial(b);
    parseFrames(state, b, QList<QVariant>{QVariant(STX + QStringLiteral("E012345") + CR)});
}
BENCHMARK(BM_processarString_variant);

void BM_processarString_bracketed(benchmark::State &state)
{
    TBalanca b;
    b.setProtocoloCapturaPeso(2);
    b.setUtilizaEstabilizacaoBalanca(1);
    parseFrames(state, b, QStringList{QStringLiteral("[12.345]\r\n")});
}
BENCHMARK(BM_processarString_bracketed);

// A TCP receive of one frame: cut from the stream, then parsed (frame positions count
// without the start character).
void BM_tcpReceiveAndParse(benchmark::State &state)
{
    TBalanca b;
    configureSerial(b);
    b.setPosicaoCaracterEstabilizacao(1);
    b.setPosicaoInicioPeso(2);
    b.setTamanhoBuffer(8);
    b.setCaracterInicioString(2);
    const QString received = STX + QStringLiteral("E012345") + CR;
    for (auto _ : state) {
        const QString f = b.geraStringLeitura(received);
        if (!f.trimmed().isEmpty())
            b.processarString(f);
        benchmark::DoNotOptimize(b.Peso());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_tcpReceiveAndParse);

} // namespace

BENCHMARK_MAIN();

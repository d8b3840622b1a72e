// Fuzz target: the scale file's reading (the first line, by model) and its ring of three, and
// the model routines on the same text as a frame. Properties: no crash; a weight read from the
// file is finite and within the indicator's six digits; an empty or negative scale is never
// stable; nothing confirmable is ever a weight of 0 or less.

#include "fuzz_input.h"
#include "scale/frame_parser.h"
#include "scale/scale_routines.h"

#include <cmath>

using namespace station;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    static const char *const models[] = {"TOLEDO", "LIDER", "DIGITRON", "LIBRATEK", "FILIZOLA"};
    const QString model = QLatin1String(models[in.byte() % 5]);
    const QString origin = (in.byte() & 1) ? QStringLiteral("T") : QStringLiteral("P");
    EntradaLeitura entrada;
    entrada.detalhesAbertos = in.byte() & 1;
    entrada.limite_peso = in.small() / 10.0;
    entrada.validaPesoMinimoMaximo = in.byte() & 1;
    entrada.produtoMostrado = true;
    entrada.pesagemAtiva = true;
    entrada.parametrizado = in.byte() & 1;
    entrada.parametros.CaracterInicio = in.byte();
    entrada.parametros.CaracterFim = in.byte();
    entrada.parametros.CaracterEstab = QString(QChar(char16_t(in.byte())));
    entrada.parametros.CaracterOsc = QString(QChar(char16_t(in.byte())));
    entrada.parametros.NumeroDecimais = in.small() % 10;
    entrada.parametros.TamanhoString = in.small();
    entrada.parametros.PosicoesInicioPeso = in.small();
    entrada.parametros.PosicoesInicioEstab = in.small();
    EstadoPesagem e;
    e.ligou = in.byte() & 1;
    e.reiniciaSlots(true);

    const QString text = in.latin1Rest();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const std::optional<double> peso = PesoArquivoBalanca(line.left(256), model, origin, e.nPeso);
        if (!peso)
            continue;
        fuzz::check(std::isfinite(*peso) && std::fabs(*peso) < 1e6, "a file weight is within the indicator's digits");
        const ResultadoArquivo r = LeituraArquivoBalanca(*peso, entrada, e);
        if (r.estavel)
            fuzz::check(e.nPeso > 0, "an empty or negative scale is never stable");
    }
    // The same text as frames of every model routine.
    TBalanca balanca;
    for (auto rotina : {RotinaBalanca::Toledo, RotinaBalanca::Lider, RotinaBalanca::LibraTek, RotinaBalanca::Digitron,
                        RotinaBalanca::Generica}) {
        EstadoPesagem estado;
        estado.Nova_Pesagem = true;
        estado.reiniciaSlots(true);
        for (const QString &frame : text.split(QChar(13))) {
            const ResultadoLeitura r = LeituraBalanca(rotina, frame.left(tamanhoMaximoQuadro), balanca, entrada, estado);
            if (r.confirmacao == Confirmacao::Confirmavel)
                fuzz::check(estado.Peso_Gravar + entrada.p_tara > 0, "a confirmable weight is above 0");
        }
    }
    numeroIndicador(text.left(32));
    return 0;
}

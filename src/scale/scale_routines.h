#pragma once
// The station's scale reading rules: the model routines (Toledo, Lider, LibraTek, Digitron
// and the generic routine over TBalanca), the scale-file reading, the choice of routine, and
// the stability, arming and zero-return rules they share. Plain functions over plain values:
// a frame and what the station knows go in, the weighing state (EstadoPesagem) is updated,
// and out comes what to show and whether the weight may be confirmed. No window, no port,
// no database; nothing here throws on a malformed frame (the generic routine reports the
// parser's errors in the result).

#include "scale/terminal_parameters.h"
#include "scale/weighing.h"

#include <QString>
#include <optional>

namespace station {

class TBalanca;

// The reading routine of a scale.
enum class RotinaBalanca { Nenhuma, Generica, Lider, Toledo, LibraTek, Digitron };

// "G" selects the generic routine; anything else selects by the model name (trimmed,
// upper-cased): "LIDER", "TOLEDO", "LIBRATEK", "DIGITRON"; any other model reads nothing.
RotinaBalanca escolheRotina(const QString &tipoRotinaBalanca, const QString &nomeModelo);

// What the station knows when a frame arrives.
struct EntradaLeitura {
    TParametrizacaoPeriferico parametros;   // the chosen scale item
    double p_tara = 0;                      // the tare
    double taraAgregada = 0;                // external packaging added back to the gross
    int vUtilizaEmbalagemPlastica = 0;      // 1 = plastic packaging
    bool detalhesAbertos = false;           // product details open and not empty
    double limite_peso = 0;                 // the product's lower limit (details open)
    bool produtoMostrado = false;           // a product is shown (Label5 not empty nor "-")
    bool pesagemAtiva = false;              // frames are evaluated
    bool validaPesoMinimoMaximo = false;    // the lot in force checks weight limits
    bool parametrizado = false;             // the terminal has a serial port
    bool pesagemAutomatica = false;         // "&Pesagem Automática" is ticked
    QString v_origem;                       // origin letter of the line ("T": bone-in)
};

enum class Confirmacao { Inalterada, Confirmavel, NaoConfirmavel };

// What a reading asks of the window.
struct ResultadoLeitura {
    std::optional<QString> bruto;           // gross text to show (unset: unchanged)
    std::optional<QString> liquido;         // net text to show (unset: unchanged)
    Confirmacao confirmacao = Confirmacao::Inalterada;
    bool ativaPesagemAutomatica = false;    // run AtivaPesagemAutomatica
    QString erro;                           // message for an error box (generic routine)
};

// A weight as an indicator sends it: blanks and control characters around it, an optional
// sign ('-' or '+') first, digits with at most one decimal point ('.'), at least one digit.
// No exponent, no blank or thousands separator inside. At most digitosIndicador significant
// digits (leading zeros do not count): no indicator the station reads shows more (the
// published frames carry six). Empty for anything else: "1E5", "1.2.3", "- 5", "9999999".
constexpr int digitosIndicador = 6;
std::optional<double> numeroIndicador(const QString &texto);

// The longest frame the routines look at; a longer one is dropped unread.
constexpr int tamanhoMaximoQuadro = 1024;
// The generic routine's TempoEspera is capped at this wait (milliseconds).
constexpr int tempoEsperaMaximoMs = 100;

// The content of the last complete c1...c2 pair of `frame` (empty when there is none).
QString RetornaValor(const QString &c1, const QString &c2, QString frame);

ResultadoLeitura LeituraToledo(const QString &frame, const EntradaLeitura &in, EstadoPesagem &e);
ResultadoLeitura LeituraLibraTek(const QString &frame, const EntradaLeitura &in, EstadoPesagem &e);
ResultadoLeitura LeituraDigitron(const QString &frame, const EntradaLeitura &in, EstadoPesagem &e);
ResultadoLeitura LeituraLider(const QString &frame, const EntradaLeitura &in, EstadoPesagem &e);
// Evaluates the frame with `balanca` (configured by the caller); the TempoEspera wait is the
// caller's.
ResultadoLeitura LeituraGenerica(const QString &frame, TBalanca &balanca, const EntradaLeitura &in,
                                 EstadoPesagem &e);
// The routine of the choice, or nothing for RotinaBalanca::Nenhuma.
ResultadoLeitura LeituraBalanca(RotinaBalanca rotina, const QString &frame, TBalanca &balanca,
                                const EntradaLeitura &in, EstadoPesagem &e);

// --- the scale file ---------------------------------------------------------------------------

// The weight in the first line of the scale file for a model: "TOLEDO" characters 4 to 9 / 100
// (/ 10 on origin "T"); "LIDER" and "DIGITRON" characters 1 to 8 as written; any other model
// keeps `anterior`. Empty when the field is not a weight as an indicator writes it
// (numeroIndicador): "1E5" is not 100,000 kg. A negative weight reads negative.
std::optional<double> PesoArquivoBalanca(const QString &linha, const QString &nomeModelo,
                                         const QString &v_origem, double anterior);

struct ResultadoArquivo {
    bool estavel = false;                   // nPeso1 = nPeso3: confirmable
};
// One poll of the scale file with the product details open: the switch-on rule, the ring of
// three and the stability test on `e.nPeso`. The caller shows the gross and the net.
ResultadoArquivo LeituraArquivoBalanca(double nPeso, const EntradaLeitura &in, EstadoPesagem &e);
// The net of a scale-file reading: gross - tare, or 0 - tare when the gross is 0 or less.
double LiquidoArquivoBalanca(double nPeso, double tara);

// The shown weight format.
inline QString mascaraPeso() { return QStringLiteral("###0.000"); }
// The net shown for a reading without weight.
inline QString mascaraZero() { return QStringLiteral("0.000"); }

// The meaning of a polled answer that carries letters where the weight stands: "IIIII"
// "Em movimento", "NNNNN" "Negativo", "SSSSS" "Sobrecarga"; empty for anything else.
QString respostaSemPeso(const QString &campo);

// The status word B of a Toledo-type continuous frame (STX, SWA, SWB, SWC, weight, tare, CR,
// checksum): bit 0 net, bit 1 negative, bit 2 out of range, bit 3 in motion; bit 5 always set.
struct PalavraStatusToledo {
    bool valida = false;
    bool liquido = false;
    bool negativo = false;
    bool foraDeFaixa = false;
    bool emMovimento = false;
};
PalavraStatusToledo palavraStatusToledo(QChar c);

} // namespace station

#include "scale/scale_routines.h"

#include "core/text.h"
#include "scale/frame_parser.h"
#include "scale/routine_helpers.h"

#include <cmath>
#include <exception>

namespace station {

namespace {

using txt::copy;
using txt::pos;

QString caracter(int code)
{
    return QString(QChar(char16_t(code)));
}

// TestaReal: true when the text converts to a number.
bool testaReal(const QString &texto, double &valor)
{
    return txt::tryStrToFloat(texto, valor);
}

// A weight field W scaled by the item's decimals (by 100 on a terminal without serial port).
double escalado(double w, const EntradaLeitura &in)
{
    const double divisor = in.parametrizado ? std::pow(10.0, in.parametros.NumeroDecimais) : 100.0;
    return w / divisor;
}

// Shows a reading: the net (stored to record) and the gross, or with plastic packaging the
// gross less the tare plus the external packaging.
void mostra(ResultadoLeitura &r, double v, const EntradaLeitura &in, EstadoPesagem &e,
            const QString &mascara = mascaraPeso())
{
    const double liquido = v - in.p_tara;
    e.Peso_Gravar = liquido;
    r.liquido = txt::formatFloat(mascara, liquido);
    const double bruto = in.vUtilizaEmbalagemPlastica == 1 ? v - in.p_tara + in.taraAgregada : v;
    r.bruto = txt::formatFloat(mascara, bruto);
}

// Under the product's lower limit while weight limits are in force. Closed product details
// count as under the limit, as the generic routine treats them: the reading arms a new
// weighing and never becomes confirmable.
bool abaixoDoLimite(double v, const EntradaLeitura &in)
{
    if (!in.detalhesAbertos)
        return true;
    return in.limite_peso > v && in.validaPesoMinimoMaximo;
}

// Arming on an unstable reading of the two-slot routines and the Lider routine.
void armaSeVazia(double v, const EntradaLeitura &in, EstadoPesagem &e)
{
    if (!e.Nova_Pesagem && (v == 0 || abaixoDoLimite(v, in)))
        e.Nova_Pesagem = true;
}

// A confirmable weight with "&Pesagem Automática" ticked starts the automatic print.
void confirma(ResultadoLeitura &r, bool confirmavel, const EntradaLeitura &in, EstadoPesagem &e)
{
    r.confirmacao = confirmavel ? Confirmacao::Confirmavel : Confirmacao::NaoConfirmavel;
    if (confirmavel && in.pesagemAutomatica) {
        e.Nova_Pesagem = false;
        r.ativaPesagemAutomatica = true;
    }
}

// The stable part shared by the two-slot routines. `w` is the weight field; `completo`
// whether it has the routine's full length; `v` the value found so far in this frame.
void estavelDoisSlots(ResultadoLeitura &r, const QString &w, bool completo, double v, bool escala,
                      bool zeroNaoConfirmavel, const EntradaLeitura &in, EstadoPesagem &e)
{
    double lido = 0;
    if (testaReal(txt::trim(w), lido)) {
        v = escala ? escalado(lido, in) : (in.parametrizado ? lido : 0);
        if (v == 0 || abaixoDoLimite(v, in)) {
            e.Nova_Pesagem = true;
            e.contador2 = 0;
            e.reiniciaSlots();
        }
    } else if (!escala) {
        v = 0;
    }
    if (!completo)
        return;
    mostra(r, v, in, e);
    if (v <= 0) {
        // An empty scale is never confirmable (the lamp does not stay lit for a box taken off).
        if (zeroNaoConfirmavel)
            r.confirmacao = Confirmacao::NaoConfirmavel;
        return;
    }
    ++e.contador2;
    if (e.contador2 <= 1) {
        e.contador2 = 1;
        e.nPeso1 = v;
    } else {
        e.nPeso2 = v;
        e.contador2 = 0;
    }
    const double liquido = v - in.p_tara;
    const bool confirmavel = e.Nova_Pesagem && !(liquido <= 1 && in.validaPesoMinimoMaximo) && e.nPeso1 > 0
                             && e.nPeso1 == e.nPeso2;
    confirma(r, confirmavel, in, e);
}

} // namespace

RotinaBalanca escolheRotina(const QString &tipoRotinaBalanca, const QString &nomeModelo)
{
    if (tipoRotinaBalanca == QLatin1String("G"))
        return RotinaBalanca::Generica;
    const QString modelo = txt::trim(nomeModelo).toUpper();
    if (modelo == QLatin1String("LIDER"))
        return RotinaBalanca::Lider;
    if (modelo == QLatin1String("TOLEDO"))
        return RotinaBalanca::Toledo;
    if (modelo == QLatin1String("LIBRATEK"))
        return RotinaBalanca::LibraTek;
    if (modelo == QLatin1String("DIGITRON"))
        return RotinaBalanca::Digitron;
    return RotinaBalanca::Nenhuma;
}

QString RetornaValor(const QString &c1, const QString &c2, QString frame)
{
    QString r;
    for (;;) {
        const int b = pos(c1, frame);
        const int a = pos(c2, frame);
        if (b > 0 && a > b) {
            r = copy(frame, b + int(c1.size()), a - b - int(c1.size()));
            frame.remove(0, a + int(c2.size()) - 1);
        } else if (a > 0 && a <= b) {
            frame.remove(0, a + int(c2.size()) - 1);
        } else {
            return r;
        }
    }
}

// The two-slot routines evaluate a frame only while weighing is on and a product is shown;
// without a product the slots are cleared.
static bool avaliaComProduto(const EntradaLeitura &in, EstadoPesagem &e)
{
    if (!in.pesagemAtiva)
        return false;
    if (!in.produtoMostrado) {
        e.limpaSlots();
        return false;
    }
    return true;
}

ResultadoLeitura LeituraToledo(const QString &s, const EntradaLeitura &in, EstadoPesagem &e)
{
    ResultadoLeitura r;
    // 1.
    if (!avaliaComProduto(in, e))
        return r;
    const TParametrizacaoPeriferico &p = in.parametros;
    // 2.
    const int a = pos(caracter(p.CaracterInicio), s);
    const int b = pos(caracter(p.CaracterFim), s);
    e.Linha = a < b ? copy(s, a + 2, b - a - 2) : QString();
    double v = 0;
    // 3. Oscillation.
    if (const int k = pos(p.CaracterOsc, e.Linha); k > 0) {
        r.confirmacao = Confirmacao::NaoConfirmavel;
        double w = 0;
        if (testaReal(txt::trim(copy(e.Linha, k + 2, 6)), w)) {
            v = escalado(w, in);
            mostra(r, v, in, e);
            armaSeVazia(v, in, e);
        }
    }
    // 4.-5. Stability.
    if (!e.Linha.isEmpty()) {
        if (const int k = pos(p.CaracterEstab, e.Linha); k > 0) {
            const QString w = copy(e.Linha, k + 2, 6);
            estavelDoisSlots(r, w, w.size() == 6, v, true, true, in, e);
        }
    }
    // 6.
    e.Linha.clear();
    return r;
}

ResultadoLeitura LeituraLibraTek(const QString &s, const EntradaLeitura &in, EstadoPesagem &e)
{
    ResultadoLeitura r;
    if (!avaliaComProduto(in, e))
        return r;
    const TParametrizacaoPeriferico &p = in.parametros;
    const int a = pos(caracter(p.CaracterInicio), s);
    const int b = pos(caracter(p.CaracterFim), s);
    e.Linha = a < b ? copy(s, a + 1, b - 2) : QString();
    if (e.Linha.size() == 25 && pos(p.CaracterEstab, e.Linha) > 0) {
        const QString w = copy(e.Linha, 19, 7);
        estavelDoisSlots(r, w, w.size() == 7, 0, false, true, in, e);
    }
    e.Linha.clear();
    return r;
}

ResultadoLeitura LeituraDigitron(const QString &s, const EntradaLeitura &in, EstadoPesagem &e)
{
    ResultadoLeitura r;
    if (!avaliaComProduto(in, e))
        return r;
    const TParametrizacaoPeriferico &p = in.parametros;
    const int a = pos(caracter(p.CaracterInicio), s);
    const int b = pos(caracter(p.CaracterFim), s);
    if (a < b)
        e.Linha = copy(s, a, b - 1);   // positions count from the start character itself
    const QString campo = copy(e.Linha, p.PosicoesInicioPeso, p.TamanhoString);
    const QString w = SomenteNumeros(campo);
    double v = 0;
    // Unstable: the status position does not hold the stability character.
    if (copy(e.Linha, p.PosicoesInicioEstab, 1) != p.CaracterEstab) {
        r.confirmacao = Confirmacao::NaoConfirmavel;
        double lido = 0;
        if (testaReal(w, lido)) {
            v = escalado(lido, in);
            mostra(r, v, in, e);
            armaSeVazia(v, in, e);
        }
    }
    // Stable: the stability character anywhere in the frame.
    if (pos(p.CaracterEstab, e.Linha) > 0)
        estavelDoisSlots(r, w, !w.isEmpty() && campo.size() == p.TamanhoString, v, true, true, in, e);
    return r;
}

ResultadoLeitura LeituraLider(const QString &s, const EntradaLeitura &in, EstadoPesagem &e)
{
    ResultadoLeitura r;
    if (!in.pesagemAtiva)
        return r;
    const TParametrizacaoPeriferico &p = in.parametros;
    // 1.
    e.Linha = s;
    QString f;
    QString m;
    if (in.parametrizado) {
        f = RetornaValor(caracter(p.CaracterInicio), caracter(p.CaracterFim), s);
        m = p.CaracterOsc;
    } else {
        f = RetornaValor(caracter(2), caracter(3), s);
        m = QStringLiteral("I");
    }
    // 2.
    const QString status = f.right(1);
    const QString n = f.left(f.size() - 1);
    if (n.isEmpty())
        return r;
    // 3.
    double v = 0;
    if (testaReal(txt::trim(n), v)) {
        mostra(r, v, in, e, QStringLiteral("#000.000"));
        armaSeVazia(v, in, e);
        if (in.detalhesAbertos && status != m) {
            if (e.ligou == 1) {
                if (in.limite_peso >= v)
                    e.ligou = 0;
                else
                    v = 0;   // a box already on the scale when weighing was switched on
            }
            if (in.limite_peso > v && in.validaPesoMinimoMaximo) {
                r.confirmacao = Confirmacao::NaoConfirmavel;
                e.contador1 = 0;
                e.reiniciaSlots(true);
            } else {
                e.contador1 = e.contador1 >= 4 || e.contador1 < 0 ? 1 : e.contador1 + 1;
                switch (e.contador1) {
                case 1: e.nPeso1 = v; break;
                case 2: e.nPeso2 = v; break;
                case 3: e.nPeso3 = v; break;
                default:
                    e.npeso4 = v;
                    e.contador1 = 0;
                    break;
                }
                const bool confirmavel = e.Nova_Pesagem && e.nPeso1 > 0 && e.nPeso1 == e.nPeso2
                                         && e.nPeso2 == e.nPeso3 && e.nPeso3 == e.npeso4;
                confirma(r, confirmavel, in, e);
            }
        } else {
            r.confirmacao = Confirmacao::NaoConfirmavel;
        }
    }
    // 4.
    e.Linha.clear();
    return r;
}

ResultadoLeitura LeituraGenerica(const QString &s, TBalanca &balanca, const EntradaLeitura &in,
                                 EstadoPesagem &e)
{
    ResultadoLeitura r;
    if (!in.pesagemAtiva)
        return r;
    try {
        balanca.processarString(s);
        const double v = double(balanca.Peso());
        if (balanca.PesoEstavel()) {
            mostra(r, v, in, e);
            if (v > 0) {
                const double liquido = v - in.p_tara;
                confirma(r, e.Nova_Pesagem && !(liquido <= 0 && in.validaPesoMinimoMaximo), in, e);
            } else {
                // A stable empty scale: never confirmable, and it is the reading that arms
                // the next weighing.
                r.confirmacao = Confirmacao::NaoConfirmavel;
                if (!e.Nova_Pesagem)
                    e.Nova_Pesagem = true;
            }
        } else {
            r.confirmacao = Confirmacao::NaoConfirmavel;
            mostra(r, v, in, e);
            if (!e.Nova_Pesagem && (v == 0 || !in.detalhesAbertos || in.limite_peso >= v))
                e.Nova_Pesagem = true;
        }
    } catch (const std::exception &ex) {
        r = ResultadoLeitura();
        r.erro = QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + QString::fromUtf8(ex.what());
    }
    return r;
}

ResultadoLeitura LeituraBalanca(RotinaBalanca rotina, const QString &frame, TBalanca &balanca,
                                const EntradaLeitura &in, EstadoPesagem &e)
{
    switch (rotina) {
    case RotinaBalanca::Generica: return LeituraGenerica(frame, balanca, in, e);
    case RotinaBalanca::Lider: return LeituraLider(frame, in, e);
    case RotinaBalanca::Toledo: return LeituraToledo(frame, in, e);
    case RotinaBalanca::LibraTek: return LeituraLibraTek(frame, in, e);
    case RotinaBalanca::Digitron: return LeituraDigitron(frame, in, e);
    case RotinaBalanca::Nenhuma: break;
    }
    return ResultadoLeitura();
}

// --- the scale file ---------------------------------------------------------------------------

std::optional<double> PesoArquivoBalanca(const QString &linha, const QString &nomeModelo,
                                         const QString &v_origem, double anterior)
{
    const QString modelo = txt::trim(nomeModelo).toUpper();
    double w = 0;
    if (modelo == QLatin1String("TOLEDO")) {
        if (!txt::tryStrToFloat(copy(linha, 4, 6), w))
            return std::nullopt;
        return w / (v_origem == QLatin1String("T") ? 10.0 : 100.0);
    }
    if (modelo == QLatin1String("LIDER") || modelo == QLatin1String("DIGITRON")) {
        if (!txt::tryStrToFloat(copy(linha, 1, 8), w))
            return std::nullopt;
        return w;
    }
    return anterior;
}

ResultadoArquivo LeituraArquivoBalanca(double nPeso, const EntradaLeitura &in, EstadoPesagem &e)
{
    e.nPeso = nPeso;
    // 1. A box already on the scale when the switch was turned on counts as 0.
    if (e.ligou == 1) {
        if (in.limite_peso >= e.nPeso)
            e.ligou = 0;
        else
            e.nPeso = 0;
    }
    // 2.
    if (in.limite_peso > e.nPeso && in.validaPesoMinimoMaximo) {
        e.contador = 0;
        e.reiniciaSlots();
        return ResultadoArquivo{false};
    }
    switch (e.contador) {
    case 0: e.nPeso1 = e.nPeso; break;
    case 1: e.nPeso2 = e.nPeso; break;
    default: e.nPeso3 = e.nPeso; break;
    }
    e.contador = e.contador >= 2 || e.contador < 0 ? 0 : e.contador + 1;
    // 4. Equal first and third slots, exactly (no tolerance).
    return ResultadoArquivo{e.nPeso1 == e.nPeso3};
}

double LiquidoArquivoBalanca(double nPeso, double tara)
{
    return nPeso <= 0 ? 0 - tara : nPeso - tara;
}

} // namespace station

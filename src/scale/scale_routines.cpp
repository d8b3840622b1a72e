#include "scale/scale_routines.h"

#include "core/text.h"
#include "scale/frame_parser.h"
#include "scale/routine_helpers.h"

#include <QRegularExpression>
#include <QScopeGuard>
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

// TestaReal for a weight field: true when the text is a weight as the indicator sends it
// (numeroIndicador), never an exponent or a number beyond the indicator's digits.
bool testaReal(const QString &texto, double &valor)
{
    const std::optional<double> v = numeroIndicador(texto);
    if (!v)
        return false;
    valor = *v;
    return true;
}

// A weight field W scaled by the item's decimals (by 100 on a terminal without serial port).
double escalado(double w, const EntradaLeitura &in)
{
    // The indicator's six digits with any plausible decimals; an absurd configured number of
    // decimals is bounded so that the weight stays a number.
    const double divisor = in.parametrizado ? std::pow(10.0, qBound(-18, in.parametros.NumeroDecimais, 18)) : 100.0;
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
    if (!e.Nova_Pesagem && (v <= 0 || abaixoDoLimite(v, in)))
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

// The stable part shared by the two-slot routines, for a reading v: an empty (or negative)
// scale or a reading under the lower limit arms and resets the pair; v is shown; a positive v
// goes into the pair and is confirmable when both are equal and a new weighing is armed.
void estavelPar(ResultadoLeitura &r, double v, const EntradaLeitura &in, EstadoPesagem &e)
{
    if (v <= 0 || abaixoDoLimite(v, in)) {
        e.Nova_Pesagem = true;
        e.contador2 = 0;
        e.reiniciaSlots();
    }
    mostra(r, v, in, e);
    if (v <= 0) {
        // An empty scale is never confirmable (the lamp does not stay lit for a box taken off).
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

// A reading in motion: never confirmable; shown; an empty scale or one under the lower limit
// arms the next weighing.
void emMovimento(ResultadoLeitura &r, double v, const EntradaLeitura &in, EstadoPesagem &e)
{
    r.confirmacao = Confirmacao::NaoConfirmavel;
    mostra(r, v, in, e);
    armaSeVazia(v, in, e);
}

// A reading that carries no weight (overload, an answer of letters): its meaning is shown in
// place of the gross, nothing is kept to record, never confirmable, and no earlier weight is
// reused. A negative scale arms the next weighing as an empty one does.
void semPeso(ResultadoLeitura &r, const QString &texto, bool arma, EstadoPesagem &e)
{
    r.bruto = texto;
    r.liquido = mascaraZero();
    e.Peso_Gravar = 0;
    r.confirmacao = Confirmacao::NaoConfirmavel;
    if (arma)
        e.Nova_Pesagem = true;
}

// The indicator's net plus the part of its tare that the station's tare covers: the station
// subtracts its own tare from what it reads, so an indicator tare is never subtracted twice
// (gross less the larger of the two tares).
double semTaraDupla(double liquidoIndicador, double taraIndicador, const EntradaLeitura &in)
{
    if (taraIndicador <= 0)
        return liquidoIndicador;
    return liquidoIndicador + qMin(taraIndicador, qMax(0.0, in.p_tara));
}

// A number with its decimal point, as the indicator sends it.
bool numeroComPonto(const QString &texto, double &v)
{
    return testaReal(texto, v);
}

} // namespace

std::optional<double> numeroIndicador(const QString &texto)
{
    const QString t = txt::trim(texto);
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negativo = t.at(i) == QLatin1Char('-');
        ++i;
    }
    QByteArray numero;
    bool ponto = false;
    int digitos = 0;
    int significativos = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digitos;
            if (significativos > 0 || c != QLatin1Char('0'))
                ++significativos;
            numero.append(char(c.unicode()));
        } else if (c == QLatin1Char('.') && !ponto) {
            ponto = true;
            numero.append('.');
        } else {
            return std::nullopt;
        }
    }
    if (digitos == 0 || significativos > digitosIndicador)
        return std::nullopt;
    bool ok = false;
    const double v = numero.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negativo ? -v : v;
}

QString respostaSemPeso(const QString &campo)
{
    const QString t = txt::trim(campo);
    if (t.isEmpty())
        return QString();
    const QChar c = t.at(0);
    for (QChar x : t)
        if (x != c)
            return QString();
    if (c == QLatin1Char('I'))
        return QStringLiteral("Em movimento");
    if (c == QLatin1Char('N'))
        return QStringLiteral("Negativo");
    if (c == QLatin1Char('S'))
        return QStringLiteral("Sobrecarga");
    return QString();
}

PalavraStatusToledo palavraStatusToledo(QChar c)
{
    PalavraStatusToledo p;
    const char16_t u = c.unicode();
    // Bit 5 always set, bits 6 and 7 clear: 0x20 to 0x3F.
    p.valida = u >= 0x20 && u <= 0x3F;
    p.liquido = u & 0x01;
    p.negativo = u & 0x02;
    p.foraDeFaixa = u & 0x04;
    p.emMovimento = u & 0x08;
    return p;
}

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
    const auto limpa = qScopeGuard([&] { e.Linha.clear(); });
    // The status stands first in the line, the six weight digits from its third character
    // (the tare digits after them): a mark is looked for there only, never among the digits.
    const QString status = copy(e.Linha, 1, 1);
    const QString campo = copy(e.Linha, 3, 6);
    if (status.isEmpty())
        return r;
    double w = 0;
    const bool numero = campo.size() == 6 && testaReal(txt::trim(campo), w);
    // 3. The configured oscillation mark.
    if (!p.CaracterOsc.isEmpty() && status == p.CaracterOsc) {
        if (numero)
            emMovimento(r, escalado(w, in), in, e);
        else
            r.confirmacao = Confirmacao::NaoConfirmavel;
        return r;
    }
    // 4.-5. The configured stability mark: a stable gross weight.
    if (!p.CaracterEstab.isEmpty() && status == p.CaracterEstab) {
        if (numero)
            estavelPar(r, escalado(w, in), in, e);
        else
            r.confirmacao = Confirmacao::NaoConfirmavel;   // no weight: never the last one
        return r;
    }
    // Otherwise the status word of the frame (STX, SWA, SWB, SWC, weight, tare, CR): net,
    // negative, out of range and motion from its bits.
    const PalavraStatusToledo sw = palavraStatusToledo(status.at(0));
    const bool formato = sw.valida && (e.Linha.size() == 8 || e.Linha.size() == 14)
                         && txt::digitsOnly(campo) == campo && campo.size() == 6;
    if (!formato) {
        // Neither mark nor status word where the status stands: nothing to confirm.
        r.confirmacao = Confirmacao::NaoConfirmavel;
        return r;
    }
    if (sw.foraDeFaixa) {
        semPeso(r, QStringLiteral("Sobrecarga"), false, e);
        return r;
    }
    double v = escalado(w, in);
    if (sw.negativo)
        v = -v;
    if (sw.liquido && e.Linha.size() == 14) {
        double t = 0;
        const QString tara = copy(e.Linha, 9, 6);
        if (txt::digitsOnly(tara) == tara && testaReal(tara, t))
            v = semTaraDupla(v, escalado(t, in), in);
    }
    if (sw.emMovimento)
        emMovimento(r, v, in, e);
    else
        estavelPar(r, v, in, e);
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
    const auto limpa = qScopeGuard([&] { e.Linha.clear(); });
    if (e.Linha.size() == 25) {
        // WT1000 style: status, gross, tare and net, comma separated. The stability mark is
        // the status character, the first of the line, never a digit of the weights.
        const QString w = copy(e.Linha, 19, 7);
        double liquido = 0;
        if (!in.parametrizado || !numeroComPonto(w, liquido)) {
            if (copy(e.Linha, 1, 1) == p.CaracterEstab && !p.CaracterEstab.isEmpty())
                estavelPar(r, 0, in, e);
            else
                r.confirmacao = Confirmacao::NaoConfirmavel;
            return r;
        }
        double tara = 0;
        if (!numeroComPonto(copy(e.Linha, 11, 7), tara))
            tara = 0;
        const double v = semTaraDupla(liquido, tara, in);
        if (!p.CaracterEstab.isEmpty() && copy(e.Linha, 1, 1) == p.CaracterEstab) {
            estavelPar(r, v, in, e);
        } else {
            // Unstable: never confirmable (nothing is shown for an unstable frame).
            r.confirmacao = Confirmacao::NaoConfirmavel;
            armaSeVazia(v, in, e);
        }
        return r;
    }
    // WT3000 style: "ST,GS,+   0.298  kg": ST stable, US unstable, OL overload; GS gross, NT
    // net; the sign; the weight with its point; the unit.
    static const QRegularExpression wt3000(
        QStringLiteral("^(ST|US|OL),(GS|NT),([+-]?)\\s*(\\d+(?:\\.\\d*)?)?\\s*([A-Za-z]*)\\s*$"));
    QString linha;
    for (QChar c : s)
        if (c.unicode() >= 0x20 && c.unicode() != char16_t(p.CaracterInicio) && c.unicode() != char16_t(p.CaracterFim))
            linha += c;
    const QRegularExpressionMatch m = wt3000.match(txt::trim(linha));
    if (!in.parametrizado || !m.hasMatch())
        return r;
    if (m.captured(1) == QLatin1String("OL")) {
        semPeso(r, QStringLiteral("Sobrecarga"), false, e);
        return r;
    }
    double v = 0;
    if (!numeroComPonto(m.captured(4), v)) {
        r.confirmacao = Confirmacao::NaoConfirmavel;
        return r;
    }
    if (m.captured(3) == QLatin1String("-"))
        v = -v;
    if (m.captured(1) == QLatin1String("ST"))
        estavelPar(r, v, in, e);
    else
        emMovimento(r, v, in, e);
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
    // The weight: with the decimal point the indicator sends (its position gives the
    // decimals), else the digits scaled by the configured decimals.
    double v = 0;
    bool lido = false;
    if (campo.contains(QLatin1Char('.')) && in.parametrizado) {
        lido = numeroComPonto(campo, v);
    } else {
        const QString w = SomenteNumeros(campo);
        double n = 0;
        lido = !w.isEmpty() && testaReal(w, n);
        if (lido) {
            v = escalado(n, in);
            if (txt::trim(campo).startsWith(QLatin1Char('-')))
                v = -v;
        }
    }
    // The status is the character at its configured position, never one of the digits.
    const bool estavel = !p.CaracterEstab.isEmpty() && copy(e.Linha, p.PosicoesInicioEstab, 1) == p.CaracterEstab;
    if (!lido) {
        r.confirmacao = Confirmacao::NaoConfirmavel;
        return r;
    }
    if (!estavel)
        emMovimento(r, v, in, e);
    else if (campo.size() == p.TamanhoString)
        estavelPar(r, v, in, e);
    else
        r.confirmacao = Confirmacao::NaoConfirmavel;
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
    } else {
        // A weight field that is not a number: no weight, never the last one.
        r.confirmacao = Confirmacao::NaoConfirmavel;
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
        // An answer of letters where the weight stands ("IIIII" in motion, "NNNNN" negative,
        // "SSSSS" overload) carries no weight: shown, never confirmable.
        {
            QString t = s;
            t.remove(QLatin1Char('\r'));
            t.remove(QLatin1Char('\n'));
            const QString texto = respostaSemPeso(copy(t, in.parametros.PosicoesInicioPeso, in.parametros.TamanhoString));
            if (!texto.isEmpty()) {
                semPeso(r, texto, texto == QLatin1String("Negativo"), e);
                return r;
            }
        }
        balanca.processarString(s);
        // A frame without a weight of its own never stands for the last one read.
        if (!balanca.PesoLido()) {
            r.confirmacao = Confirmacao::NaoConfirmavel;
            return r;
        }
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
    if (modelo == QLatin1String("TOLEDO")) {
        const std::optional<double> w = numeroIndicador(copy(linha, 4, 6));
        if (!w)
            return std::nullopt;
        return *w / (v_origem == QLatin1String("T") ? 10.0 : 100.0);
    }
    if (modelo == QLatin1String("LIDER") || modelo == QLatin1String("DIGITRON"))
        return numeroIndicador(copy(linha, 1, 8));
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
    // An empty (or negative) scale is never stable and arms the next weighing.
    if (e.nPeso <= 0) {
        e.Nova_Pesagem = true;
        e.contador = 0;
        e.reiniciaSlots();
        return ResultadoArquivo{false};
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

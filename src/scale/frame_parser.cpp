#include "scale/frame_parser.h"

#include "core/text.h"
#include "scale/routine_helpers.h"

#include <cmath>

namespace station {

namespace {

const QChar CR(13);
const QChar LF(10);

QString withoutLineBreaks(const QString &s)
{
    if (!s.contains(CR) && !s.contains(LF))
        return s;
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c != CR && c != LF)
            out += c;
    return out;
}

void removeFirst(QString &s, QChar c)
{
    const qsizetype i = s.indexOf(c);
    if (i >= 0)
        s.remove(i, 1);
}

// Number conversion of the parser: the current decimal separator, blanks around the number
// accepted; false on failure (the caller then falls back).
bool toNumber(const QString &s, long double &out)
{
    double v = 0;
    if (!txt::tryStrToFloat(s, v))
        return false;
    out = v;
    return true;
}

// Steps 3 to 6 of the weight reading, shared with the weighing sequence: drop the first ","
// and the first "."; accept only digits, blanks and at most one more "."; convert.
bool fieldValue(QString w, long double &out)
{
    removeFirst(w, QLatin1Char(','));
    removeFirst(w, QLatin1Char('.'));
    QString c = w;
    removeFirst(c, QLatin1Char('.'));
    c.remove(QLatin1Char(' '));
    if (SomenteNumeros(w) != c)
        return false;
    return toNumber(w, out);
}

} // namespace

TBalanca::TBalanca()
{
    FProtocoloCapturaPeso = 0;
    FPesoAnterior = 0;
    FPesoAnteriorChecagem = 0;
    FTamanhoBuffer = 0;
    vSeqPesagemAnterior = 0;
    FStringProcessada = false;
}

void TBalanca::restore()
{
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

QString TBalanca::retornaCaracterEstabilizacao(const QString &frame) const
{
    return txt::copy(frame, FPosicaoCaracterEstabilizacao, 1);
}

long double TBalanca::fatorDecimais() const
{
    return std::pow(10.0L, static_cast<long double>(FCasasDecimaisPeso));
}

long double TBalanca::retornaPeso(const QString &frame)
{
    const QString t = withoutLineBreaks(frame);
    const QString w = txt::copy(t, FPosicaoInicioPeso, FTamanhoPeso);
    long double v = 0;
    if (!fieldValue(w, v))
        return FPesoAnterior;
    return v / fatorDecimais();
}

long double TBalanca::retornaSequenciaPesagem(const QString &frame)
{
    const QString t = withoutLineBreaks(frame);
    const QString rest = txt::copy(t, FPosicaoInicioIndicadorPesagem, int(t.size()) + 1);
    FTamanhoIndicadorPesagem = qint16(txt::pos(QStringLiteral(" "), rest));
    FPosicaoInicioPeso = qint16(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    const QString w = txt::copy(t, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem);
    long double v = 0;
    if (!fieldValue(w, v))
        return vSeqPesagemAnterior;
    return v;
}

long double TBalanca::retornaPesoProtocoloColchetes(const QString &frame)
{
    QString t = withoutLineBreaks(frame);
    removeFirst(t, QLatin1Char('['));
    removeFirst(t, QLatin1Char(']'));
    t.replace(QLatin1Char('.'), txt::formatSettings().decimalSeparator);

    FPesoEstavel = !t.isEmpty() && (t.at(0) == QLatin1Char('-') || t.at(0).isDigit());
    if (!t.isEmpty() && t.at(0) == QLatin1Char('U'))
        t.remove(0, 1);

    long double v = 0;
    if (!toNumber(t, v))
        return FPesoAnterior;

    if (v == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;

    if (FUtilizaEstabilizacaoBalanca == 0) {
        if (QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
            FPesoEstavel = false;
        if (FQuantidadeVerificacoesPeso == 0)
            FPesoEstavel = false;
    }
    FPesoAnterior = FPeso;
    return v;
}

void TBalanca::processarString(const QVariant &frame)
{
    processarString(frame.isNull() ? QString() : frame.toString());
}

void TBalanca::processarString(const QString &frame)
{
    FStringProcessada = false;
    QString s = frame;

    // Length rule.
    if (FTamanhoBuffer > 0) {
        if (s.size() > FTamanhoBuffer) {
            s.truncate(FTamanhoBuffer);
        } else if (s.size() < FTamanhoBuffer) {
            restore();
            return;
        }
    }

    // Weighing sequence: a new number announces a new weighing.
    if (FFormaEnvioPeso == 1) {
        const long double n = retornaSequenciaPesagem(s);
        if (n != vSeqPesagemAnterior) {
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = n;
            return;
        }
    }

    const bool bracketed = FProtocoloCapturaPeso == 2;
    if (bracketed) {
        QString t = s;
        removeFirst(t, QLatin1Char('['));
        removeFirst(t, QLatin1Char(']'));
        bool rejected = t.contains(QLatin1Char('[')) || t.contains(QLatin1Char(']'));
        if (!rejected) {
            removeFirst(t, QLatin1Char('.'));
            rejected = t.contains(QLatin1Char('.'));
        }
        if (!rejected) {
            const int u = txt::pos(QStringLiteral("U"), t);
            rejected = u >= 2;
            if (!rejected) {
                removeFirst(t, QLatin1Char('U'));
                rejected = t.contains(QLatin1Char('U'));
            }
        }
        if (rejected) {
            restore();
            return;
        }
        FStringProcessada = true;
    }

    try {
        if (bracketed) {
            FPeso = retornaPesoProtocoloColchetes(s);
        } else {
            FPeso = retornaPeso(s);
            if (FPeso == FPesoAnterior)
                ++QuantidadeVezesPesoVerificado;
            else
                QuantidadeVezesPesoVerificado = 0;

            if (FFormaEnvioPeso == 1)
                FPesoEstavel = true;
            else if (FUtilizaEstabilizacaoBalanca == 1
                     && retornaCaracterEstabilizacao(s) == FCaracterPesoEstavel)
                FPesoEstavel = true;
            else if (FUtilizaEstabilizacaoBalanca != 0)
                FPesoEstavel = false;
            else
                FPesoEstavel = QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;

            if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
                FPesoEstavel = false;
            if (FUtilizaProtocoloPrt1)
                FPesoEstavel = true;
            FPesoAnterior = FPeso;
            FPesoEstavelAnterior = FPesoEstavel;
        }
    } catch (...) {
        restore();
        return;
    }

    if (bracketed) {
        if (FPeso == FPesoAnteriorChecagem)
            ++QuantidadeChecagemPeso;
        else
            QuantidadeChecagemPeso = 0;
        FPesoAnteriorChecagem = FPeso;
        if (QuantidadeChecagemPeso >= 2) {
            FStringProcessada = true;
        } else {
            FPeso = FPesoAnterior;
            FPesoEstavelAnterior = FPesoEstavel;
            FStringProcessada = false;
        }
    } else {
        FStringProcessada = true;
    }
}

QString TBalanca::geraStringLeitura(const QString &received)
{
    // Text kept when no start character has come yet: it can never begin a frame, so only
    // the same tail as after a search is kept (a stream without start characters must not
    // grow without bound).
    constexpr int keep = 200;
    try {
        const int n = FTamanhoBuffer > 0 ? FTamanhoBuffer : 25;
        FStringSerial += received;
        if (FStringSerial.size() < n)
            return QString();

        const qsizetype at = FCaracterInicioString == 0
            ? -1
            : FStringSerial.indexOf(QChar(char16_t(FCaracterInicioString)));
        if (at < 0) {
            if (FStringSerial.size() > keep)
                FStringSerial = FStringSerial.right(keep);
            return QString();
        }
        const int i = int(at) + 1;   // 1-based position of the start character
        QString result;
        const QString f = txt::copy(FStringSerial, i + 1, n);
        if (f.size() == n) {
            result = f;
            FStringSerial.remove(0, i + n);
        } else {
            FStringSerial.remove(0, i - 1);
        }
        if (FStringSerial.size() > keep)
            FStringSerial = FStringSerial.right(keep);
        return result;
    } catch (...) {
        FStringSerial.clear();
        return QString();
    }
}

} // namespace station

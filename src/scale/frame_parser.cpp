#include "scale/frame_parser.h"

#include "core/text.h"

#include <QVarLengthArray>
#include <charconv>
#include <cmath>

namespace station {

namespace {

// Frames are read through views; text that has to be rebuilt (line breaks in the middle of a
// frame, a number handed to the conversion) goes to stack buffers of this size, beyond which
// they grow on the heap.
constexpr qsizetype kInline = 128;

bool isLineBreak(QChar c)
{
    return c.unicode() == 13 || c.unicode() == 10;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The frame without its CR and LF characters. Line breaks at the end only (the usual case)
// cost nothing: the view is cut; others are left out of a copy.
class WithoutLineBreaks {
public:
    explicit WithoutLineBreaks(QStringView s)
    {
        qsizetype i = 0;
        while (i < s.size() && !isLineBreak(s[i]))
            ++i;
        qsizetype j = i;
        while (j < s.size() && isLineBreak(s[j]))
            ++j;
        if (j == s.size()) {
            m_view = s.left(i);
            return;
        }
        m_copy.reserve(s.size());
        for (QChar c : s)
            if (!isLineBreak(c))
                m_copy.append(c);
        m_view = QStringView(m_copy.constData(), m_copy.size());
    }
    WithoutLineBreaks(const WithoutLineBreaks &) = delete;
    WithoutLineBreaks &operator=(const WithoutLineBreaks &) = delete;

    QStringView view() const { return m_view; }

private:
    QVarLengthArray<QChar, kInline> m_copy;
    QStringView m_view;
};

// txt::copy on a view: up to `count` characters from 1-based `index` (index < 1 counts from 1).
QStringView copyView(QStringView s, int index, int count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return {};
    return s.mid(index - 1, qMin<qsizetype>(count, s.size() - (index - 1)));
}

// Converts ASCII text that holds only a sign, digits, one '.' and an exponent (the grammar
// of txt::tryStrToFloat once blanks are trimmed and the separator is a '.'). A leading '+'
// is accepted as the text conversion does; overflow and underflow fail.
bool convert(const char *first, const char *last, long double &out)
{
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+'))
            return false;
    }
    if (first == last)
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Blanks (only ' ') trimmed from both ends of buf[0, n); false when nothing is left.
bool trimBlanks(const char *buf, qsizetype n, const char *&first, const char *&last)
{
    first = buf;
    last = buf + n;
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    return first != last;
}

// buf[0, n) converted when it is one number with blanks (only ' ') around it and none inside.
bool convertBlankTrimmed(const char *buf, qsizetype n, long double &out)
{
    const char *first = nullptr;
    const char *last = nullptr;
    if (!trimBlanks(buf, n, first, last))
        return false;
    for (const char *p = first; p != last; ++p)
        if (*p == ' ')
            return false;
    return convert(first, last, out);
}

// The weight field rule, shared with the weighing sequence: drop the first ',' and the first
// '.'; what remains may hold only digits, blanks and one more '.'; blanks only around the
// number; with another decimal separator configured a remaining '.' does not convert. A sign
// ('-' or '+') may stand before the number, blanks between them allowed: a negative weight
// reads negative. `pontoDecimais` (when given) receives the digits after the point when the
// field carries exactly one '.' and no ',' (the indicator sends its decimal point), else -1.
bool fieldValue(QStringView w, long double &out, int *pontoDecimais = nullptr)
{
    const qsizetype comma = w.indexOf(QLatin1Char(','));
    const qsizetype dot = w.indexOf(QLatin1Char('.'));
    QVarLengthArray<char, kInline> buf;
    buf.reserve(w.size());
    bool hasDot = false;
    bool seenDigit = false;
    char sign = 0;
    int afterPoint = 0;
    for (qsizetype k = 0; k < w.size(); ++k) {
        const QChar c = w[k];
        if (k == comma)
            continue;
        if (k == dot) {
            afterPoint = 0;
            continue;
        }
        if (isAsciiDigit(c) || c.unicode() == ' ') {
            buf.append(char(c.unicode()));
            if (isAsciiDigit(c)) {
                seenDigit = true;
                ++afterPoint;
            }
        } else if (c.unicode() == '.' && !hasDot) {
            hasDot = true;
            buf.append('.');
        } else if ((c.unicode() == '-' || c.unicode() == '+') && sign == 0 && !seenDigit && !hasDot
                   && (dot < 0 || k < dot)) {
            sign = char(c.unicode());
        } else {
            return false;
        }
    }
    if (hasDot && txt::formatSettings().decimalSeparator != QLatin1Char('.'))
        return false;
    if (!convertBlankTrimmed(buf.constData(), buf.size(), out))
        return false;
    if (sign == '-')
        out = -out;
    if (pontoDecimais)
        *pontoDecimais = (dot >= 0 && comma < 0 && !hasDot) ? afterPoint : -1;
    return true;
}

// The bracketed number after its brackets and the unstable mark are gone: the decimal
// separator and '.' both stand for the decimal point; blanks around the number only. Digits
// and a sign as the indicator sends them: no exponent ("[1E5]" is not 100,000 kg).
bool bracketedValue(QStringView t, long double &out)
{
    const QChar dec = txt::formatSettings().decimalSeparator;
    QVarLengthArray<char, kInline> buf;
    buf.reserve(t.size());
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u == '.' || c == dec)
            buf.append('.');
        else if (isAsciiDigit(c) || u == '-' || u == '+' || u == ' ')
            buf.append(char(u));
        else
            return false;
    }
    return convertBlankTrimmed(buf.constData(), buf.size(), out);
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

void TBalanca::reinicia()
{
    FPeso = 0;
    FPesoAnterior = 0;
    FPesoAnteriorChecagem = 0;
    FPesoEstavel = false;
    FPesoEstavelAnterior = false;
    FPesoLido = false;
    FStringProcessada = false;
    QuantidadeVezesPesoVerificado = 0;
    QuantidadeChecagemPeso = 0;
    FStringSerial.clear();
}

void TBalanca::restore()
{
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

bool TBalanca::caracterEstabilizacaoConfere(QStringView frame) const
{
    // The character at the stability position (none when the frame is shorter) against the
    // configured one.
    return copyView(frame, FPosicaoCaracterEstabilizacao, 1) == QStringView(FCaracterPesoEstavel);
}

long double TBalanca::fatorDecimais() const
{
    if (FCasasDoFator != FCasasDecimaisPeso || FFator == 0) {
        FFator = std::pow(10.0L, static_cast<long double>(FCasasDecimaisPeso));
        FCasasDoFator = FCasasDecimaisPeso;
    }
    return FFator;
}

long double TBalanca::retornaPeso(QStringView frame)
{
    const WithoutLineBreaks t(frame);
    long double v = 0;
    int casasDoPonto = -1;
    if (!fieldValue(copyView(t.view(), FPosicaoInicioPeso, FTamanhoPeso), v, &casasDoPonto))
        return FPesoAnterior;
    // A point the indicator sends gives the decimals; without one the configured decimals do.
    const long double peso = casasDoPonto >= 0 ? v / std::pow(10.0L, static_cast<long double>(casasDoPonto))
                                               : v / fatorDecimais();
    // A weight no double holds (a field of hundreds of digits, absurd decimals) is no reading.
    if (!std::isfinite(static_cast<double>(peso)))
        return FPesoAnterior;
    FPesoLido = true;
    return peso;
}

long double TBalanca::retornaSequenciaPesagem(QStringView frame)
{
    const WithoutLineBreaks t(frame);
    const QStringView rest = copyView(t.view(), FPosicaoInicioIndicadorPesagem, int(t.view().size()) + 1);
    FTamanhoIndicadorPesagem = qint16(rest.indexOf(QLatin1Char(' ')) + 1);
    FPosicaoInicioPeso = qint16(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    long double v = 0;
    if (!fieldValue(copyView(t.view(), FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem), v))
        return vSeqPesagemAnterior;
    return v;
}

long double TBalanca::retornaPesoProtocoloColchetes(QStringView frame)
{
    const WithoutLineBreaks unbroken(frame);
    const QStringView s = unbroken.view();
    const qsizetype open = s.indexOf(QLatin1Char('['));
    const qsizetype close = s.indexOf(QLatin1Char(']'));
    QVarLengthArray<QChar, kInline> t;
    t.reserve(s.size());
    for (qsizetype k = 0; k < s.size(); ++k)
        if (k != open && k != close)
            t.append(s[k]);

    QStringView number(t.constData(), t.size());
    FPesoEstavel = !number.isEmpty() && (number[0] == QLatin1Char('-') || number[0].isDigit());
    if (!number.isEmpty() && number[0] == QLatin1Char('U'))
        number = number.mid(1);

    long double v = 0;
    if (!bracketedValue(number, v))
        return FPesoAnterior;
    FPesoLido = true;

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
    if (frame.isNull() || frame.userType() != QMetaType::QString) {
        processarString(frame.isNull() ? QString() : frame.toString());
        return;
    }
    processarFrame(QStringView(*static_cast<const QString *>(frame.constData())));
}

void TBalanca::processarString(const QString &frame)
{
    processarFrame(QStringView(frame));
}

namespace {

// The bracketed protocol takes a frame with at most one '[', one ']', one '.' and one 'U',
// the 'U' only as the first character once the brackets and the point are left out.
bool bracketedFrameAccepted(QStringView s)
{
    qsizetype open = -1, close = -1, dot = -1, unstable = -1;
    int opens = 0, closes = 0, dots = 0, marks = 0;
    for (qsizetype k = 0; k < s.size(); ++k) {
        switch (s[k].unicode()) {
        case '[':
            if (opens++ == 0)
                open = k;
            break;
        case ']':
            if (closes++ == 0)
                close = k;
            break;
        case '.':
            if (dots++ == 0)
                dot = k;
            break;
        case 'U':
            if (marks++ == 0)
                unstable = k;
            break;
        default:
            break;
        }
    }
    if (opens > 1 || closes > 1 || dots > 1 || marks > 1)
        return false;
    if (unstable >= 0) {
        const qsizetype before = unstable - (open >= 0 && open < unstable) - (close >= 0 && close < unstable)
            - (dot >= 0 && dot < unstable);
        if (before >= 1)
            return false;
    }
    return true;
}

} // namespace

void TBalanca::processarFrame(QStringView s)
{
    FStringProcessada = false;
    FPesoLido = false;

    // Length rule.
    if (FTamanhoBuffer > 0) {
        if (s.size() > FTamanhoBuffer) {
            s = s.left(FTamanhoBuffer);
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
            FPesoLido = true;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = n;
            return;
        }
    }

    const bool bracketed = FProtocoloCapturaPeso == 2;
    if (bracketed) {
        if (!bracketedFrameAccepted(s)) {
            restore();
            return;
        }
        FStringProcessada = true;
        FPeso = retornaPesoProtocoloColchetes(s);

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
        return;
    }

    FPeso = retornaPeso(s);
    if (FPeso == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;

    if (FFormaEnvioPeso == 1)
        FPesoEstavel = true;
    else if (FUtilizaEstabilizacaoBalanca == 1 && caracterEstabilizacaoConfere(s))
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
    FStringProcessada = true;
}

QString TBalanca::geraStringLeitura(const QString &received)
{
    // Text kept when no start character has come yet: it can never begin a frame, so only
    // the same tail as after a search is kept (a stream without start characters must not
    // grow without bound).
    constexpr int keep = 200;
    const int n = FTamanhoBuffer > 0 ? FTamanhoBuffer : 25;
    FStringSerial += received;
    if (FStringSerial.size() < n)
        return QString();

    const QChar inicio = QChar(char16_t(FCaracterInicioString));
    qsizetype at = FCaracterInicioString == 0 ? -1 : FStringSerial.indexOf(inicio);
    // Resynchronising on the frame's structure: a start character followed by another one
    // before the frame's end character (a checksum byte equal to the start code, the rest of a
    // broken frame) does not start a frame; the later start character does.
    if (FCaracterFimString != 0 && at >= 0) {
        const QChar fim = QChar(char16_t(FCaracterFimString));
        for (;;) {
            const qsizetype limite = qMin<qsizetype>(FStringSerial.size(), at + 1 + n);
            qsizetype proximo = -1;
            for (qsizetype k = at + 1; k < limite; ++k) {
                if (FStringSerial.at(k) == fim)
                    break;
                if (FStringSerial.at(k) == inicio) {
                    proximo = k;
                    break;
                }
            }
            if (proximo < 0)
                break;
            at = proximo;
        }
    }
    if (at < 0) {
        if (FStringSerial.size() > keep)
            FStringSerial.remove(0, FStringSerial.size() - keep);
        return QString();
    }
    bool cut = false;
    if (FStringSerial.size() - (at + 1) >= n) {
        // The frame after the start character. The buffer of the previous frame is reused
        // when no caller holds it any more.
        FQuadro.resize(n);
        std::copy_n(FStringSerial.constData() + at + 1, n, FQuadro.data());
        FStringSerial.remove(0, at + 1 + n);
        cut = true;
    } else {
        FStringSerial.remove(0, at);
    }
    if (FStringSerial.size() > keep)
        FStringSerial.remove(0, FStringSerial.size() - keep);
    return cut ? FQuadro : QString();
}

} // namespace station

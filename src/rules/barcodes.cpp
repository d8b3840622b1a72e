// Decoding of the product and order codes; see barcodes.h.

#include "rules/barcodes.h"

#include "core/text.h"

namespace station {

namespace {

// Only ASCII 0 to 9 count, so other Unicode digits are refused, and so is an empty string.
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A field of digits only; -1 when it holds anything else (or nothing). Fields here are at
// most nine digits, which an int64 always holds.
qint64 digitField(const QString &s)
{
    // More than 18 digits is refused, so toLongLong cannot overflow.
    if (!allDigits(s) || s.size() > 18)
        return -1;
    return s.toLongLong();
}

} // namespace

// --- EAN-13 ---------------------------------------------------------------------------------

int ean13CheckDigit(const QString &first12)
{
    // The digits are weighted 1, 3, 1, 3 from the left: "400638133393" sums to 89, and (10 - 9) %
    // 10 gives check digit 1. The outer % 10 turns a sum that is a multiple of ten into 0 instead
    // of 10.
    if (first12.size() != 12 || !allDigits(first12))
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int digit = first12.at(i).digitValue();
        sum += (i % 2 == 0) ? digit : 3 * digit;   // weights 1, 3, 1, 3, ... from the left
    }
    return (10 - sum % 10) % 10;
}

bool isValidEan13(const QString &code)
{
    if (code.size() != 13 || !allDigits(code))
        return false;
    return ean13CheckDigit(code.left(12)) == code.at(12).digitValue();
}

QString ean13NotFoundMessage()
{
    return QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.");
}

// The trimmed text is kept as the code even when invalid, together with the not-found message.
Ean13Reading readEan13(const QString &text)
{
    Ean13Reading r;
    r.code = txt::trim(text);
    r.ok = isValidEan13(r.code);
    if (!r.ok)
        r.message = ean13NotFoundMessage();
    return r;
}

// --- portioned-product bar code ----------------------------------------------------------

bool isPortionedCode(const QString &text)
{
    return txt::copy(text, 1, 1) == QLatin1String("F");
}

// Field lengths 1 + 8 + 6 + 6 + 3 + 2 + 2 + 4 make 32, the minimum size, and anything after them
// is ignored. Weights are grams: a gross field of "012345" becomes 12.345 kg. The message starts
// as the invalid-code text and is cleared only on success.
PortionedReading decodePortioned(const QString &text, const QDate &today)
{
    PortionedReading r;
    r.message = QStringLiteral("Código de Barras de Porcionados inválido!");
    const QString t = txt::trim(text);
    if (t.size() < 32 || !isPortionedCode(t))
        return r;

    const qint64 produto = digitField(txt::copy(t, 2, 8));
    const qint64 bruto = digitField(txt::copy(t, 10, 6));
    const qint64 liquido = digitField(txt::copy(t, 16, 6));
    const qint64 pecas = digitField(txt::copy(t, 22, 3));
    const qint64 dia = digitField(txt::copy(t, 25, 2));
    const qint64 mes = digitField(txt::copy(t, 27, 2));
    const qint64 ano = digitField(txt::copy(t, 29, 4));
    // digitField gives -1 for a field that is not all digits; the product must also be above zero.
    if (produto <= 0 || bruto < 0 || liquido < 0 || pecas < 0 || dia < 0 || mes < 0 || ano < 0)
        return r;
    // A day or month that does not exist, such as 31 in month 02, makes the date invalid.
    const QDate data{int(ano), int(mes), int(dia)};
    if (!data.isValid())
        return r;
    // A code that lies: a production date no plant could have printed, a net above the gross.
    const QDate desde = today.addYears(-portionedDateYears);
    const QDate ate = today.addYears(portionedDateYears);
    // With an invalid today the window check is skipped and any valid date passes.
    if (today.isValid() && (data < desde || data > ate)) {
        r.message += QStringLiteral("\nData de produção ") + data.toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(" fora do período aceito (") + desde.toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(" a ") + ate.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(").");
        return r;
    }
    // The weights are shown in kilograms, so a net of 2500 is reported as 2.5 kg.
    if (liquido > bruto) {
        r.message += QStringLiteral("\nPeso líquido (") + txt::formatFloat(QStringLiteral("0.000"), double(liquido) / 1000.0)
                     + QStringLiteral(" kg) maior que o peso bruto (")
                     + txt::formatFloat(QStringLiteral("0.000"), double(bruto) / 1000.0) + QStringLiteral(" kg).");
        return r;
    }

    r.etiqueta.codigoProduto = int(produto);
    r.etiqueta.pesoBruto = double(bruto) / 1000.0;
    r.etiqueta.pesoLiquido = double(liquido) / 1000.0;
    r.etiqueta.quantidadePeca = int(pecas);
    r.etiqueta.dataProducao = QDateTime(data, QTime(0, 0));
    r.ok = true;
    r.message.clear();
    return r;
}

// --- internal label -----------------------------------------------------------------------

InternalLabelReading decodeInternalLabel(const QString &digits)
{
    InternalLabelReading r;
    r.code = digits;
    const qint64 produto = digitField(txt::copy(digits, 11, 8));
    if (digits.size() != internalLabelLength || !allDigits(digits) || produto <= 0) {
        r.message = QStringLiteral("Etiqueta interna inválida!");
        return r;
    }
    r.codigoProduto = produto;
    r.ok = true;
    return r;
}

QString internalLabelOfOtherProduct(const InternalLabelReading &label, qint64 firstReadProduct)
{
    // An empty text means no conflict: an invalid label, no first product yet, or the same
    // product.
    if (!label.ok || firstReadProduct <= 0 || label.codigoProduto == firstReadProduct)
        return {};
    return QStringLiteral("Etiqueta pertence ao produto (") + QString::number(label.codigoProduto)
           + QStringLiteral("), diferente do produto da produção!");
}

// --- production-order label ----------------------------------------------------------------

QString orderLabelNotFoundMessage()
{
    return QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!");
}

// An "OP" label takes its order number from the nine characters after the prefix and its product
// part from what follows; any other text is a bare order number. For example "OP000001234"
// followed by "5678" gives order 1234 and product 5678; without the product part the outcome is
// NotFound.
OrderLabel decodeOrderLabel(const QString &text)
{
    OrderLabel r;
    r.text = txt::trim(text);
    if (r.text.isEmpty())
        return r;
    r.prefix = txt::copy(r.text, 1, 2);
    r.opLabel = r.prefix == QLatin1String("OP");
    const QString idText = r.opLabel ? txt::copy(r.text, 3, 9) : r.text;
    r.productPart = txt::copy(r.text, 12, r.text.size());

    // The order number is digits only (an "OP" label's nine may carry blanks around them).
    const qint64 id = digitField(txt::trim(idText));
    // Letters or an empty field make the number invalid, which is reported apart from a number
    // that simply matches nothing.
    if (id < 0) {
        r.outcome = OrderLabel::Invalid;
        r.message = QStringLiteral("Número da Ordem de Produção inválido na Etiqueta Lida!");
        return r;
    }
    r.orderId = id;
    if (r.opLabel && !r.productPart.isEmpty()) {
        // The product part of an "OP" label is compared with product codes: a part that is
        // not a number can match none.
        r.productCode = digitField(r.productPart);
        if (r.productCode <= 0) {
            r.outcome = OrderLabel::NotFound;
            r.message = orderLabelNotFoundMessage();
            return r;
        }
    }
    // An order number of zero, or an "OP" label with no product part, is well formed but matches
    // no order.
    if (id == 0 || (r.opLabel && r.productPart.isEmpty())) {
        r.outcome = OrderLabel::NotFound;
        r.message = orderLabelNotFoundMessage();
        return r;
    }
    r.outcome = OrderLabel::Ok;
    return r;
}

// --- serial bar-code reader --------------------------------------------------------------

ReaderFrame routeReaderFrame(const QByteArray &frame, bool productEntryEnabled,
                             bool productOnlyByBarcode)
{
    // A frame that is empty after the NULs are removed and the text trimmed, or that arrives while
    // product entry is off, keeps the default route.
    ReaderFrame r;
    QString code = QString::fromLatin1(frame);
    code.remove(QChar(0));
    r.code = txt::trim(code);
    if (r.code.isEmpty() || !productEntryEnabled)
        return r;
    r.route = productOnlyByBarcode ? ReaderFrame::EanLookup : ReaderFrame::ProductEntry;
    return r;
}

// --- the product field's key collection -------------------------------------------------------

ProductKeyCollector::Action ProductKeyCollector::keyPress(QChar key, bool productOnlyByBarcode)
{
    // In barcode-only mode every non-digit, Enter included, is discarded before any other check.
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    const bool enter = key == QLatin1Char('\r') || key == QLatin1Char('\n');
    if (productOnlyByBarcode) {
        if (!digit)
            return Discard;
        m_ean13.append(key);
    }
    // '=' opens a QR reading only before any digit has been collected, and '&' closes it; after a
    // closed QR, later digits are no longer collected.
    if (key == QLatin1Char('=') && m_internal.isEmpty()) {
        m_readingQr = true;
        m_usedQr = true;
    } else if (key == QLatin1Char('&')) {
        m_readingQr = false;
    }
    // The keys "=12&34" collect "12": 1 and 2 arrive inside the QR, while 3 and 4 come after it
    // closed.
    if (digit && (m_readingQr || !m_usedQr))
        m_internal.append(key);
    // Enter reports a complete internal label only when exactly internalLabelLength digits were
    // collected; the collected digits are not cleared here.
    if (enter)
        return m_internal.size() == internalLabelLength ? InternalLabelDone : EnterPressed;
    return Accept;
}

} // namespace station

#pragma once
// The codes an operator or a reader hands to product entry and to the order-label field:
// EAN-13 (GTIN-13), the 32-character portioned-product bar code, the 22-digit internal
// label, the production-order label and the serial reader's frames. Plain functions over
// texts: each returns the decoded fields or the message that refuses the code. None of them
// throws, whatever the text; none touches the database (but the portioned code's reading
// without a date, portioned_date.cpp, which asks the server for its date).

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace station {

// --- EAN-13 ---------------------------------------------------------------------------------

// The check digit (0-9) of the first twelve digits of an EAN-13; -1 when `first12` is not
// exactly twelve digits.
int ean13CheckDigit(const QString &first12);
// True for exactly thirteen digits whose last one is the check digit of the other twelve.
bool isValidEan13(const QString &code);

// An EAN-13 read for a product lookup. A code that is not a valid EAN-13 (length, a
// non-digit, the check digit) is refused with the message of an unregistered code: it can
// never be registered, and it never reaches the database.
struct Ean13Reading {
    bool ok = false;
    QString code;          // the thirteen digits (blanks and control characters trimmed)
    QString message;       // the refusal, empty when ok
    int fontSize = 15;     // of the station message window
};
Ean13Reading readEan13(const QString &text);

// "Produto não localizado. Verifique o código GTIN-13 informado."
QString ean13NotFoundMessage();

// --- portioned-product bar code ----------------------------------------------------------

// The contents of a portioned-product bar code.
struct TEtiquetaPorcionado {
    int codigoProduto = 0;
    double pesoBruto = 0;      // kg
    double pesoLiquido = 0;    // kg
    int quantidadePeca = 0;
    QDateTime dataProducao;    // the production day at midnight
};

struct PortionedReading {
    bool ok = false;
    TEtiquetaPorcionado etiqueta;
    QString message;           // "Código de Barras de Porcionados inválido!" when refused
    int fontSize = 15;
};
// True when the text of the product field is a portioned-product bar code (it begins with "F").
bool isPortionedCode(const QString &text);
// Decodes the trimmed text: "F", product code (8), gross grams (6), net grams (6), pieces
// (3), day (2), month (2), year (4); characters after the 32nd are ignored. Refused with
// "Código de Barras de Porcionados inválido!" when it is shorter, a field holds anything but
// digits, the product code is 0 or the date does not exist; refused with that text and the
// reason when the net weight exceeds the gross, or the production date lies outside
// `portionedDateYears` years before or after `today` (a code of year 0001 or 9999 lies).
constexpr int portionedDateYears = 2;
PortionedReading decodePortioned(const QString &text, const QDate &today);
// The same with the server's date (Data_Base, one query; the computer's date when the
// connection is not open).
PortionedReading decodePortioned(const QString &text);

// --- internal label -----------------------------------------------------------------------

// Number of digits of an internal label.
constexpr int internalLabelLength = 22;

struct InternalLabelReading {
    bool ok = false;
    QString code;              // the 22 digits
    qint64 codigoProduto = 0;  // characters 11 to 18
    QString message;           // refusal, empty when ok
};
// Decodes the collected digits of an internal label: exactly 22 digits with a product code
// above 0 in characters 11 to 18.
InternalLabelReading decodeInternalLabel(const QString &digits);
// When internal labels were already read for the box (`firstReadProduct` > 0) and this one
// belongs to another product: the message (standard message window, size 20); else empty.
QString internalLabelOfOtherProduct(const InternalLabelReading &label, qint64 firstReadProduct);

// --- production-order label ----------------------------------------------------------------

// What a read order label asks for.
struct OrderLabel {
    enum Outcome {
        Empty,       // nothing typed: do nothing
        Ok,          // search the order (Q_BuscaOP)
        NotFound,    // no order can match: "Ordem de Produção não Localizada..." as for no row
        Invalid,     // the order number is not a number: message, the field keeps its text
    };
    Outcome outcome = Empty;
    QString text;              // the trimmed text
    QString prefix;            // the first two characters (bound as TIPO_ETIQUETA)
    bool opLabel = false;      // prefix "OP"
    qint64 orderId = 0;        // characters 3 to 11 of an "OP" label, else the whole text
    QString productPart;       // the text from character 12 on (bound as CODIGO_PRODUTO)
    qint64 productCode = 0;    // the product part as a number; 0 when it has none
    QString message;
};
OrderLabel decodeOrderLabel(const QString &text);
// "Ordem de Produção não Localizada para a Etiqueta Lida!" (standard message window, size 15)
QString orderLabelNotFoundMessage();

// --- serial bar-code reader --------------------------------------------------------------

// What to do with one frame of the serial bar-code reader.
struct ReaderFrame {
    enum Route {
        Nothing,        // empty frame (or product entry closed): only the clean-up
        EanLookup,      // bar-code-only line: look the code up as an EAN-13
        ProductEntry,   // put the code into the product field and take it up
    };
    Route route = Nothing;
    QString code;       // the frame without NUL characters, trimmed
};
// The frame is read as Latin-1 (readers send ASCII); NUL characters are dropped and blanks
// and control characters trimmed from both ends.
ReaderFrame routeReaderFrame(const QByteArray &frame, bool productEntryEnabled,
                             bool productOnlyByBarcode);

// --- the product field's key collection -------------------------------------------------------

// The characters a reader types into the product field, collected as the field's key-press
// handler does: on bar-code-only lines only digits count (towards the EAN-13); "=" with no
// internal-label digits starts a QR code and "&" ends it; digits are collected towards an
// internal label when no QR code is being read or while one is.
class ProductKeyCollector {
public:
    enum Action {
        Discard,            // the key goes nowhere (bar-code-only line, not a digit)
        Accept,             // the key goes into the field
        InternalLabelDone,  // Enter with 22 collected digits: decode them (internalLabel())
        EnterPressed,       // any other Enter
    };
    Action keyPress(QChar key, bool productOnlyByBarcode);

    QString ean13() const { return m_ean13; }                 // codigoEAN13Lido
    QString internalLabel() const { return m_internal; }      // codigoProtudoEtiquetaInterna
    bool readingQrCode() const { return m_readingQr; }        // v_lerQRCODE
    bool usedQrCode() const { return m_usedQr; }              // v_utilizaQRCODE
    void clearEan13() { m_ean13.clear(); }
    void clearInternalLabel() { m_internal.clear(); }
    void clearQrCodeUse() { m_usedQr = false; }

private:
    QString m_ean13;
    QString m_internal;
    bool m_readingQr = false;
    bool m_usedQr = false;
};

} // namespace station

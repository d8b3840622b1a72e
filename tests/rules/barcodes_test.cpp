// Decoding the codes product entry and the order-label field receive: EAN-13 with its check
// digit, the portioned-product bar code, the internal label, the order label forms, the
// reader's frames and the field's key collection; and a run of random codes through all of
// them that must never throw.

#include "rules/barcodes.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace station;

// Qt Test runs each private slot below as a test function, in declaration order; a slot ending in
// _data fills the table that the slot of the same name without the suffix reads row by row through
// QFETCH.
class BarcodesTest : public QObject {
    Q_OBJECT

private slots:
    void ean13CheckDigit_data();
    void ean13CheckDigit();
    void readEan13_data();
    void readEan13();
    void portioned_data();
    void portioned();
    void portionedThatLies_data();
    void portionedThatLies();
    void internalLabel_data();
    void internalLabel();
    void internalLabelOfAnotherProduct();
    void orderLabel_data();
    void orderLabel();
    void readerFrame_data();
    void readerFrame();
    void keyCollectorInternalLabel();
    void keyCollectorQrCode();
    void keyCollectorBarcodeOnlyLine();
    void randomCodesNeverThrow();
};

// The expected digits follow the EAN-13 rule: for 400638133393, the digits in odd positions sum to
// 20 and those in even positions to 23, times 3 is 69, total 89, and (10 - 89 % 10) % 10 gives 1.
// Any input that is not exactly twelve decimal digits, empty included, is expected to give -1
// rather than a digit.
void BarcodesTest::ean13CheckDigit_data()
{
    QTest::addColumn<QString>("first12");
    QTest::addColumn<int>("digit");
    QTest::newRow("400638133393") << "400638133393" << 1;
    QTest::newRow("590123412345") << "590123412345" << 7;
    QTest::newRow("978030640615") << "978030640615" << 7;
    QTest::newRow("all zeros") << "000000000000" << 0;
    QTest::newRow("eleven digits") << "40063813339" << -1;
    QTest::newRow("thirteen digits") << "4006381333931" << -1;
    QTest::newRow("a letter") << "40063813339a" << -1;
    QTest::newRow("empty") << "" << -1;
}

void BarcodesTest::ean13CheckDigit()
{
    QFETCH(QString, first12);
    QFETCH(int, digit);
    QCOMPARE(station::ean13CheckDigit(first12), digit);
}

// Each row also gives the code the reading must carry back. A refused text is still returned as
// given, while an accepted one comes back trimmed of the reader's blanks and CR LF.
void BarcodesTest::readEan13_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("code");
    QTest::newRow("valid") << "4006381333931" << true << "4006381333931";
    QTest::newRow("valid, reader's blanks and CR LF trimmed") << "  5901234123457\r\n" << true
                                                               << "5901234123457";
    QTest::newRow("wrong check digit") << "4006381333932" << false << "4006381333932";
    QTest::newRow("twelve digits") << "400638133393" << false << "400638133393";
    QTest::newRow("fourteen digits") << "40063813339310" << false << "40063813339310";
    QTest::newRow("letter inside") << "40063813a3931" << false << "40063813a3931";
    QTest::newRow("blank inside") << "4006381 333931" << false << "4006381 333931";
    QTest::newRow("SQL text") << "1' OR '1'='1" << false << "1' OR '1'='1";
    QTest::newRow("empty") << "" << false << "";
}

void BarcodesTest::readEan13()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, code);
    // Whatever the outcome, the reading is expected to carry a font size of 15, and an error text
    // only when it is refused.
    const Ean13Reading r = station::readEan13(text);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, ok ? QString() : QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."));
    QCOMPARE(r.fontSize, 15);
}

// Expected fields for a valid code: 12.345 and 10.0 are weights in kg, from the six gram digits
// divided by 1000. Rows that must be refused still carry zero values and an invalid date only to
// fill the columns; the test function reads them only for accepted rows.
void BarcodesTest::portioned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("produto");
    QTest::addColumn<double>("bruto");
    QTest::addColumn<double>("liquido");
    QTest::addColumn<int>("pecas");
    QTest::addColumn<QDate>("data");
    // F | product 8 | gross g 6 | net g 6 | pieces 3 | dd mm yyyy
    const QString valid = QStringLiteral("F00001234012345010000012150320" "26");
    // The two halves of the literal must join into exactly 32 characters: 1 for F, 8 for the
    // product, 6 and 6 for the weights, 3 for the pieces and 8 for the date. A failing compare
    // here stops the data function, so every row that builds on it is skipped rather than run on a
    // wrong layout.
    QCOMPARE(valid.size(), 32);
    // Traced through the layout: F, 00001234 gives product 1234, 012345 gives 12.345 kg gross,
    // 010000 gives 10.0 kg net, 012 gives 12 pieces, and 15032026 gives 15 March 2026.
    QTest::newRow("32 characters") << valid << true << 1234 << 12.345 << 10.0 << 12 << QDate(2026, 3, 15);
    QTest::newRow("trailing characters ignored") << valid + "99" << true << 1234 << 12.345 << 10.0 << 12
                                                 << QDate(2026, 3, 15);
    QTest::newRow("blanks around trimmed") << " " + valid + "\r" << true << 1234 << 12.345 << 10.0 << 12
                                           << QDate(2026, 3, 15);
    // The all-nines fields set the upper bounds the random run later checks: 99999999 for the
    // product and 999999 g, which is 999.999 kg, for each weight.
    QTest::newRow("largest weights, 29 February of a leap year")
        << "F99999999999999999999999290220" "24" << true << 99999999 << 999.999 << 999.999 << 999
        << QDate(2024, 2, 29);
    QTest::newRow("no pieces") << "F00000007000500000400000010120" "25" << true << 7 << 0.5 << 0.4 << 0
                               << QDate(2025, 1, 1);
    // A short code is refused even when blanks pad it back to 32 or more, so the length counts
    // only after trimming.
    QTest::newRow("31 characters") << valid.left(31) << false << 0 << 0.0 << 0.0 << 0 << QDate();
    QTest::newRow("31 characters and blanks") << valid.left(31) + "   " << false << 0 << 0.0 << 0.0 << 0
                                              << QDate();
    QTest::newRow("letter in the gross weight") << "F0000123401234X010000012150320" "26" << false << 0
                                                << 0.0 << 0.0 << 0 << QDate();
    QTest::newRow("sign in the product code") << "F-0001234012345010000012150320" "26" << false << 0
                                              << 0.0 << 0.0 << 0 << QDate();
    // A code that is well formed but has product 00000000 is still refused, so the product code
    // must be positive.
    QTest::newRow("product code 0") << "F00000000012345010000012150320" "26" << false << 0 << 0.0
                                    << 0.0 << 0 << QDate();
    // 31 February and month 13 are refused although both are eight digits, so the date must be a
    // real calendar day.
    QTest::newRow("31 February") << "F00001234012345010000012310220" "26" << false << 0 << 0.0 << 0.0
                                 << 0 << QDate();
    QTest::newRow("month 13") << "F00001234012345010000012151320" "26" << false << 0 << 0.0 << 0.0 << 0
                              << QDate();
    QTest::newRow("lower-case f") << "f00001234012345010000012150320" "26" << false << 0 << 0.0 << 0.0
                                  << 0 << QDate();
}

void BarcodesTest::portioned()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // The codes' dates lie within two years of this day.
    const PortionedReading r = decodePortioned(text, QDate(2026, 2, 1));
    QCOMPARE(r.ok, ok);
    // Refused rows stop here, after the fixed error text and font size, because their other
    // columns hold no meaningful values.
    if (!ok) {
        QCOMPARE(r.message, QStringLiteral("Código de Barras de Porcionados inválido!"));
        QCOMPARE(r.fontSize, 15);
        return;
    }
    QFETCH(int, produto);
    QFETCH(double, bruto);
    QFETCH(double, liquido);
    QFETCH(int, pecas);
    QFETCH(QDate, data);
    QVERIFY(r.message.isEmpty());
    QCOMPARE(r.etiqueta.codigoProduto, produto);
    QCOMPARE(r.etiqueta.pesoBruto, bruto);
    QCOMPARE(r.etiqueta.pesoLiquido, liquido);
    QCOMPARE(r.etiqueta.quantidadePeca, pecas);
    QCOMPARE(r.etiqueta.dataProducao, QDateTime(data, QTime(0, 0)));
    // Each accepted code, once trimmed, must also be recognised by isPortionedCode, and that
    // includes the row with trailing characters.
    QVERIFY(isPortionedCode(text.trimmed()));
}

// Codes that decode but cannot be true: refused with the general text and the reason.
void BarcodesTest::portionedThatLies_data()
{
    // These rows each pass their own current day, because the accepted date window is measured
    // from it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("reason");   // empty: accepted
    // F | product 8 | gross g 6 | net g 6 | pieces 3 | dd mm yyyy
    QTest::newRow("year 0001") << "F00001234012345010000012010100" "01" << QDate(2026, 12, 17)
                               << "Data de produção 01/01/0001 fora do período aceito (17/12/2024 a 17/12/2028).";
    QTest::newRow("year 9999") << "F00001234012345010000012311299" "99" << QDate(2026, 12, 17)
                               << "Data de produção 31/12/9999 fora do período aceito (17/12/2024 a 17/12/2028).";
    QTest::newRow("a day more than two years back") << "F00001234012345010000012161220" "24" << QDate(2026, 12, 17)
                                                    << "Data de produção 16/12/2024 fora do período aceito (17/12/2024 a 17/12/2028).";
    QTest::newRow("exactly two years back") << "F00001234012345010000012171220" "24" << QDate(2026, 12, 17) << "";
    QTest::newRow("exactly two years ahead") << "F00001234012345010000012171220" "28" << QDate(2026, 12, 17) << "";
    QTest::newRow("a day more than two years ahead") << "F00001234012345010000012181220" "28" << QDate(2026, 12, 17)
                                                     << "Data de produção 18/12/2028 fora do período aceito (17/12/2024 a 17/12/2028).";
    // Gross 010000 against net 010001 gives 10.000 and 10.001 kg, so this one is refused. The
    // reason prints the weights with three decimals, and the equal-weight row after it shows that
    // net equal to gross passes.
    QTest::newRow("net above gross") << "F00001234010000010001012150320" "26" << QDate(2026, 2, 1)
                                     << "Peso líquido (10.001 kg) maior que o peso bruto (10.000 kg).";
    QTest::newRow("net equal to gross") << "F00001234010000010000012150320" "26" << QDate(2026, 2, 1) << "";
    QTest::newRow("no gross, some net") << "F00001234000000000001012150320" "26" << QDate(2026, 2, 1)
                                        << "Peso líquido (0.001 kg) maior que o peso bruto (0.000 kg).";
}

void BarcodesTest::portionedThatLies()
{
    QFETCH(QString, text);
    QFETCH(QDate, today);
    QFETCH(QString, reason);
    const PortionedReading r = decodePortioned(text, today);
    QCOMPARE(r.ok, reason.isEmpty());
    if (reason.isEmpty()) {
        QVERIFY(r.message.isEmpty());
        return;
    }
    // The refusal text is the general portioned-code message, then a newline, then the specific
    // reason.
    QCOMPARE(r.message, QStringLiteral("Código de Barras de Porcionados inválido!\n") + reason);
    QCOMPARE(r.fontSize, 15);
    // A refused reading must not keep the production date it parsed, even though the digits
    // themselves were a valid date.
    QVERIFY(!r.etiqueta.dataProducao.isValid());
}

void BarcodesTest::internalLabel_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("produto");
    // The 22 digits split as 10, 8 and 4. The product code comes from the middle eight, so
    // 00004321 gives 4321. A length other than 22, a letter, or a product of zero is refused.
    QTest::newRow("22 digits") << "1234567890" "00004321" "0001" << true << qint64(4321);
    QTest::newRow("largest product code") << "0000000000" "99999999" "0000" << true << qint64(99999999);
    QTest::newRow("21 digits") << "1234567890" "00004321" "001" << false << qint64(0);
    QTest::newRow("23 digits") << "1234567890" "00004321" "00011" << false << qint64(0);
    QTest::newRow("letter") << "1234567890" "0000432A" "0001" << false << qint64(0);
    QTest::newRow("product code 0") << "1234567890" "00000000" "0001" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void BarcodesTest::internalLabel()
{
    QFETCH(QString, digits);
    QFETCH(bool, ok);
    QFETCH(qint64, produto);
    const InternalLabelReading r = decodeInternalLabel(digits);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.codigoProduto, produto);
    // The message is empty on success and set on refusal, so callers can rely on either field.
    QCOMPARE(r.message.isEmpty(), ok);
}

void BarcodesTest::internalLabelOfAnotherProduct()
{
    const InternalLabelReading label = decodeInternalLabel(QStringLiteral("1234567890" "00004321" "0001"));
    // A current product of 0 stands for a box with no product yet. Like a matching product, it
    // yields an empty string, and only a different non-zero product yields the text naming the
    // label's product.
    QCOMPARE(internalLabelOfOtherProduct(label, 0), QString());       // first label of the box
    QCOMPARE(internalLabelOfOtherProduct(label, 4321), QString());    // same product
    QCOMPARE(internalLabelOfOtherProduct(label, 55),
             QStringLiteral("Etiqueta pertence ao produto (4321), diferente do produto da produção!"));
}

void BarcodesTest::orderLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("orderId");
    QTest::addColumn<QString>("productPart");
    QTest::addColumn<qint64>("productCode");
    // The enum values are held as int because the table column is int. The test function converts
    // r.outcome the same way before it compares.
    const int ok = OrderLabel::Ok, notFound = OrderLabel::NotFound, invalid = OrderLabel::Invalid,
              empty = OrderLabel::Empty;
    // For OP labels, the nine characters after OP are the order id, so 000012345 gives 12345 and
    // the rest, 777, is the product. productPart is expected to be the trimmed text from the
    // twelfth character on whatever the prefix, as in the 15-character row, where 5777 is kept
    // while the product code stays 0.
    QTest::newRow("OP + nine-digit order + product") << "OP000012345777" << ok << "OP" << qint64(12345)
                                                     << "777" << qint64(777);
    QTest::newRow("OP label read with CR") << "OP000012345777\r" << ok << "OP" << qint64(12345) << "777"
                                           << qint64(777);
    // Blanks inside the nine order characters are tolerated: "   12345 " is still read as order
    // 12345.
    QTest::newRow("OP order with blanks in its nine") << "OP   12345 1001" << ok << "OP" << qint64(12345)
                                                      << "1001" << qint64(1001);
    // Without OP, a short text is taken whole as the order id and there is no product. The prefix
    // is just the first two characters, or fewer when the text is shorter, as in the "0" and "-5"
    // rows.
    QTest::newRow("order id only") << "12345" << ok << "12" << qint64(12345) << "" << qint64(0);
    QTest::newRow("order id of 12+ characters: whole text, product part ignored")
        << "000000012345777" << ok << "00" << qint64(12345777) << "5777" << qint64(0);
    // A valid order with a missing or non-numeric product gives NotFound rather than Invalid, and
    // the order id is still reported.
    QTest::newRow("OP label without product") << "OP000012345" << notFound << "OP" << qint64(12345) << ""
                                              << qint64(0);
    QTest::newRow("OP label, product not a number") << "OP000012345ABC" << notFound << "OP"
                                                    << qint64(12345) << "ABC" << qint64(0);
    QTest::newRow("order 0") << "0" << notFound << "0" << qint64(0) << "" << qint64(0);
    QTest::newRow("OP label, letter in the order") << "OP00001234X777" << invalid << "OP" << qint64(0)
                                                   << "777" << qint64(0);
    QTest::newRow("letters") << "ABC" << invalid << "AB" << qint64(0) << "" << qint64(0);
    QTest::newRow("negative order") << "-5" << invalid << "-5" << qint64(0) << "" << qint64(0);
    QTest::newRow("SQL text") << "1; DROP TABLE x" << invalid << "1;" << qint64(0) << "LE x"
                              << qint64(0);
    // Twenty-three nines do not fit a qint64, so the order is Invalid instead of wrapping to some
    // other number.
    QTest::newRow("order beyond 64 bits") << "99999999999999999999999" << invalid << "99" << qint64(0)
                                          << "999999999999" << qint64(0);
    // Blank-only text counts as Empty, the same as no text at all, and Empty carries no message.
    QTest::newRow("empty") << "" << empty << "" << qint64(0) << "" << qint64(0);
    QTest::newRow("blanks") << "   \t" << empty << "" << qint64(0) << "" << qint64(0);
}

void BarcodesTest::orderLabel()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(QString, prefix);
    QFETCH(qint64, orderId);
    QFETCH(QString, productPart);
    QFETCH(qint64, productCode);
    const OrderLabel r = decodeOrderLabel(text);
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.prefix, prefix);
    QCOMPARE(r.productPart, productPart);
    // opLabel must be true exactly when the first two characters are OP.
    QCOMPARE(r.opLabel, prefix == QLatin1String("OP"));
    // Order id and product code are checked only for the outcomes where the decoder reports them.
    // On Invalid rows those columns are not compared.
    if (outcome == OrderLabel::Ok || outcome == OrderLabel::NotFound)
        QCOMPARE(r.orderId, orderId);
    if (outcome == OrderLabel::Ok)
        QCOMPARE(r.productCode, productCode);
    if (outcome == OrderLabel::NotFound)
        QCOMPARE(r.message, QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!"));
    QCOMPARE(r.message.isEmpty(), outcome == OrderLabel::Ok || outcome == OrderLabel::Empty);
}

void BarcodesTest::readerFrame_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("entryEnabled");
    QTest::addColumn<bool>("barcodeOnly");
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("code");
    // The bar-code-only flag changes the route from ProductEntry to EanLookup. Either way the code
    // is expected trimmed of blanks and line ends.
    QTest::newRow("code, typed entry") << QByteArray("4006381333931\r\n") << true << false
                                       << int(ReaderFrame::ProductEntry) << "4006381333931";
    QTest::newRow("code, bar-code-only line") << QByteArray(" 4006381333931 ") << true << true
                                              << int(ReaderFrame::EanLookup) << "4006381333931";
    // The explicit length of 16 keeps the embedded NUL bytes in the QByteArray; without it the
    // array would end at the first NUL. The route still yields the thirteen digits.
    QTest::newRow("NUL characters dropped") << QByteArray("\0" "40063\0" "81333931\0", 16) << true << false
                                            << int(ReaderFrame::ProductEntry) << "4006381333931";
    // With entry closed the route is Nothing, but the cleaned code is still returned. Only frames
    // with no printable content give an empty code.
    QTest::newRow("entry closed") << QByteArray("4006381333931") << false << false
                                  << int(ReaderFrame::Nothing) << "4006381333931";
    QTest::newRow("only control characters") << QByteArray("\r\n\x02\x03") << true << true
                                              << int(ReaderFrame::Nothing) << "";
    QTest::newRow("empty") << QByteArray() << true << false << int(ReaderFrame::Nothing) << "";
}

void BarcodesTest::readerFrame()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, entryEnabled);
    QFETCH(bool, barcodeOnly);
    QFETCH(int, route);
    QFETCH(QString, code);
    const ReaderFrame r = routeReaderFrame(frame, entryEnabled, barcodeOnly);
    QCOMPARE(int(r.route), route);
    QCOMPARE(r.code, code);
}

namespace {

// Feeds every character of keys to the collector in order and returns one action per key, so index
// i of the result belongs to key i.
QVector<ProductKeyCollector::Action> type(ProductKeyCollector &c, const QString &keys, bool barcodeOnly)
{
    QVector<ProductKeyCollector::Action> actions;
    for (QChar k : keys)
        actions.append(c.keyPress(k, barcodeOnly));
    return actions;
}

} // namespace

void BarcodesTest::keyCollectorInternalLabel()
{
    ProductKeyCollector c;
    const QString label = QStringLiteral("1234567890" "00004321" "0001");
    type(c, label, false);
    QCOMPARE(c.internalLabel(), label);
    // After exactly the internal-label length of digits, Enter reports InternalLabelDone instead
    // of an ordinary Enter.
    QCOMPARE(c.keyPress(QLatin1Char('\r'), false), ProductKeyCollector::InternalLabelDone);

    // A typed code of another length: Enter is an ordinary Enter.
    ProductKeyCollector typed;
    type(typed, QStringLiteral("1234"), false);
    QCOMPARE(typed.keyPress(QLatin1Char('\r'), false), ProductKeyCollector::EnterPressed);
    // Typed digits in plain entry do not collect into the EAN-13 buffer.
    QVERIFY(typed.ean13().isEmpty());
}

void BarcodesTest::keyCollectorQrCode()
{
    ProductKeyCollector c;
    // "=" opens a QR code and "&" closes it. The 22 digits between them become the internal label,
    // and the markers are not kept.
    type(c, QStringLiteral("=1234567890" "00004321" "0001&"), false);
    QVERIFY(c.usedQrCode());
    QVERIFY(!c.readingQrCode());
    QCOMPARE(c.internalLabel(), QStringLiteral("1234567890" "00004321" "0001"));
    // Digits after the end of the QR code are not collected.
    type(c, QStringLiteral("99"), false);
    // The label stays at internalLabelLength after the QR code ends, so digits typed later do not
    // extend it.
    QCOMPARE(c.internalLabel().size(), internalLabelLength);
    QCOMPARE(c.keyPress(QLatin1Char('\r'), false), ProductKeyCollector::InternalLabelDone);

    // "=" after digits does not start a QR code.
    ProductKeyCollector late;
    // "=" opens a QR code only as the first key; after digits it has no such effect.
    type(late, QStringLiteral("12="), false);
    QVERIFY(!late.usedQrCode());
}

void BarcodesTest::keyCollectorBarcodeOnlyLine()
{
    ProductKeyCollector c;
    // On a bar-code-only line, non-digits are answered with Discard and left out of the collected
    // code. That includes the letter at index 2 and the blank at index 8.
    const auto actions = type(c, QStringLiteral("40a06381 333931\r"), true);
    QCOMPARE(actions.at(2), ProductKeyCollector::Discard);   // "a"
    QCOMPARE(actions.at(8), ProductKeyCollector::Discard);   // blank
    // In this mode, Enter on key press returns Discard as well, so a caller must not expect it to
    // finish the code here.
    QCOMPARE(actions.last(), ProductKeyCollector::Discard);  // Enter is handled on key down
    QCOMPARE(c.ean13(), QStringLiteral("4006381333931"));
    c.clearEan13();
    QVERIFY(c.ean13().isEmpty());
}

void BarcodesTest::randomCodesNeverThrow()
{
    // Random texts shaped like the codes (an "F" or "OP" start, digits, lengths around 13,
    // 22 and 32) and plain garbage, with a fixed seed so that a failure can be replayed.
    QRandomGenerator rng(20260315);
    const QString pieces[] = {QStringLiteral("0123456789"), QStringLiteral("FOP"),
                              QStringLiteral(" \t\r\n"), QStringLiteral("abcXYZ=&;'-.,"),
                              QString::fromUtf8("çãé€\u0000\u0001\u007f\uffff")};
    const int lengths[] = {0, 1, 2, 11, 12, 13, 14, 21, 22, 23, 31, 32, 33, 40};
    const QString shapes[] = {QString(), QStringLiteral("F"), QStringLiteral("OP")};
    int decodedEan = 0, decodedPortioned = 0, decodedOrder = 0;
    // Each code starts with one of the three shapes and is then filled up to a length drawn from
    // the list. A prefix longer than the drawn length is left as is.
    for (int i = 0; i < 20000; ++i) {
        QString code = shapes[rng.bounded(3)];
        const int length = lengths[rng.bounded(int(std::size(lengths)))];
        // In about three codes out of four, each added character is a digit 19 times in 20. The
        // other codes draw each character from any of the five sets.
        const bool mostlyDigits = rng.bounded(4) != 0;
        while (code.size() < length) {
            const QString &set = mostlyDigits && rng.bounded(20) != 0 ? pieces[0]
                                                                      : pieces[rng.bounded(5)];
            code.append(set.at(rng.bounded(int(set.size()))));
        }
        // For twelve digits this appends the true check digit. When the twelve include a
        // non-digit, ean13CheckDigit returns -1 as the first table shows, so "-1" is appended and
        // the code is just refused.
        if (rng.bounded(10) == 0 && code.size() == 12)   // now and then a valid EAN-13
            code.append(QString::number(station::ean13CheckDigit(code)));
        try {
            const Ean13Reading e = station::readEan13(code);
            // Every code goes through all decoders. These checks hold the invariants stated in the
            // earlier tables: ok matches the validity of the returned code, and a message appears
            // only on refusal.
            QVERIFY2(e.ok == isValidEan13(e.code), qPrintable(code));
            QVERIFY2(e.ok == e.message.isEmpty(), qPrintable(code));
            decodedEan += e.ok;

            // Random dates: judged against their own day, so that the accepting path is reached
            // (the date window has its own table).
            QDate hoje = QDate::fromString(code.mid(24, 8), QStringLiteral("ddMMyyyy"));
            // Characters 24 to 31 are the date field of the 32-character layout. When they form no
            // date, a fixed day is used instead, and such a code is refused anyway.
            if (!hoje.isValid())
                hoje = QDate(2026, 2, 1);
            const PortionedReading p = decodePortioned(code, hoje);
            QVERIFY2(p.ok == p.message.isEmpty(), qPrintable(code));
            if (p.ok) {
                ++decodedPortioned;
                // Accepted portioned codes must keep the bounds shown by the largest-weights row.
                QVERIFY(p.etiqueta.codigoProduto > 0);
                QVERIFY(p.etiqueta.pesoBruto >= 0 && p.etiqueta.pesoBruto <= 999.999);
                QVERIFY(p.etiqueta.pesoLiquido >= 0 && p.etiqueta.pesoLiquido <= 999.999);
                QVERIFY(p.etiqueta.dataProducao.isValid());
            }

            const InternalLabelReading l = decodeInternalLabel(code);
            QVERIFY2(l.ok == l.message.isEmpty(), qPrintable(code));
            QVERIFY(!l.ok || l.codigoProduto > 0);

            const OrderLabel o = decodeOrderLabel(code);
            if (o.outcome == OrderLabel::Ok) {
                ++decodedOrder;
                QVERIFY(o.orderId > 0);
            } else if (o.outcome != OrderLabel::Empty) {
                QVERIFY2(!o.message.isEmpty(), qPrintable(code));
            }

            // Entry is always enabled here, so an empty code must coincide exactly with the
            // Nothing route. With entry closed, a code can be returned with Nothing, as the frame
            // table shows.
            const ReaderFrame f = routeReaderFrame(code.toLatin1(), true, rng.bounded(2) == 0);
            QVERIFY(f.code.isEmpty() == (f.route == ReaderFrame::Nothing));

            // The collector is only fed keys, with the mode drawn again for each key. Its results
            // are not checked, so this part tests only that it never throws.
            ProductKeyCollector c;
            for (QChar k : code)
                c.keyPress(k, rng.bounded(2) == 0);
        } catch (...) {
            // QFAIL records the failure and returns from the test function, so the first throwing
            // code ends the run.
            QFAIL(qPrintable(QStringLiteral("a decoder threw on \"%1\"").arg(code)));
        }
    }
    // The run reached the accepting paths too, not only refusals.
    QVERIFY(decodedEan > 0);
    QVERIFY(decodedPortioned > 0);
    QVERIFY(decodedOrder > 0);
}

// Runs the tests with a QCoreApplication, which needs no display. Because the class with Q_OBJECT
// is declared in this .cpp file, the moc output must be included after it.
QTEST_GUILESS_MAIN(BarcodesTest)
#include "barcodes_test.moc"

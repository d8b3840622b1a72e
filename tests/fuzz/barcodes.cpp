// Fuzz target: the bar-code decoders of product entry and the order-label field: EAN-13, the
// portioned-product code (judged on a day from the input), the internal label, the order
// label, the serial reader's frame and the product field's key collection. Properties: no
// decoder throws or crashes; an accepted code is consistent (check digit, product above 0,
// net not above gross, date within the window).

#include "fuzz_input.h"
#include "rules/barcodes.h"

using namespace station;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QDate today = QDate(2000, 1, 1).addDays(in.byte() * 97 + in.byte());
    const bool onlyBarcode = in.byte() & 1;
    const QString code = in.latin1Rest();
    try {
        const Ean13Reading e = readEan13(code);
        fuzz::check(e.ok == isValidEan13(e.code) && e.ok == e.message.isEmpty(), "EAN-13 reading is consistent");
        ean13CheckDigit(code.left(12));

        const PortionedReading p = decodePortioned(code, today);
        fuzz::check(p.ok == p.message.isEmpty(), "a portioned code is accepted without a message");
        if (p.ok) {
            fuzz::check(p.etiqueta.codigoProduto > 0, "a portioned product above 0");
            fuzz::check(p.etiqueta.pesoLiquido <= p.etiqueta.pesoBruto, "net not above gross");
            const QDate d = p.etiqueta.dataProducao.date();
            fuzz::check(d >= today.addYears(-portionedDateYears) && d <= today.addYears(portionedDateYears),
                        "production date within the window");
        }

        const InternalLabelReading l = decodeInternalLabel(code);
        fuzz::check(!l.ok || l.codigoProduto > 0, "an internal label names a product");
        internalLabelOfOtherProduct(l, l.codigoProduto + 1);

        const OrderLabel o = decodeOrderLabel(code);
        if (o.outcome == OrderLabel::Ok)
            fuzz::check(o.orderId > 0, "an order label names an order");

        routeReaderFrame(code.toLatin1(), true, onlyBarcode);
        ProductKeyCollector k;
        for (QChar c : code) {
            if (k.keyPress(c, onlyBarcode) == ProductKeyCollector::InternalLabelDone)
                decodeInternalLabel(k.internalLabel());
        }
    } catch (...) {
        fuzz::fail("a decoder threw");
    }
    return 0;
}

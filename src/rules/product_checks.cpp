// Product checks of product entry; see product_checks.h.

#include "rules/product_checks.h"

#include <QStringList>

namespace station {

namespace {

// Both registration refusals share these flags: scale switched off, entry reset including the
// order choice, and entry stopped after the message.
EntryMessage refusal(const QString &text, int size)
{
    EntryMessage m;
    m.text = text;
    m.fontSize = size;
    m.switchScaleOff = true;
    m.reset = true;
    m.clearOrderChoice = true;
    m.stops = true;
    return m;
}

// Null, invalid or all-blank values count as empty, so a packaging id or a lot description made
// only of spaces is treated as missing.
bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

} // namespace

EntryMessage registrationRefusal(const ProductRegistration &reg)
{
    // The EAN check comes first, so a product that lacks an EAN and is also blocked reports only
    // the missing EAN.
    if (!reg.possuiEan)
        return refusal(QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"), 15);
    if (reg.materialBloqueado)
        return refusal(QStringLiteral("O Produto informado está bloqueado. Verifique!"), 15);
    return {};
}

QVector<EntryMessage> detailChecks(const ProductDetailFacts &f)
{
    QVector<EntryMessage> out;
    // Reported without stopping: reset is set but stops stays false, so the checks below still run
    // and may append further messages.
    if (f.terminalSemPortaSerial && f.permitePesoPadrao == 0) {
        EntryMessage m;
        m.text = QStringLiteral("Este terminal está configurado para não usar porta serial. É "
                                "necessário informar um produto que permita peso padrão!!!");
        m.fontSize = 10;
        m.switchScaleOff = true;
        m.reset = true;
        out.append(m);   // entry continues
    }
    // Without a details row none of the later checks can run, so the replace-order question is
    // always the last message of such a product.
    if (!f.hasDetails) {
        EntryMessage m;
        m.window = EntryMessage::ReplaceOrderQuestion;
        m.text = QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?");
        m.fontSize = 13;
        m.switchScaleOff = f.scaleFileAndSerialScale;
        out.append(m);
        return out;
    }
    static const QStringList packagedOrigins = {QStringLiteral("D"), QStringLiteral("E"),
                                                QStringLiteral("M"), QStringLiteral("I")};
    if (packagedOrigins.contains(f.loginOrigin) && isEmptyValue(f.idEmbalagem)) {
        EntryMessage m;
        m.text = QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!");
        m.fontSize = 13;
        m.switchScaleOff = f.scaleFileAndSerialScale;
        m.reset = true;
        out.append(m);   // entry continues
    }
    // On login origin "T" the lot check is skipped altogether, whether or not the product's line
    // matches; a mismatch only adds a message.
    if (f.loginOrigin == QLatin1String("T")) {
        if (f.produtoOrigem != QLatin1String("T")) {
            EntryMessage m;
            m.text = QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!");
            m.fontSize = 11;
            out.append(m);   // focus the product field; entry continues
        }
        return out;
    }
    // Only a lot the item fixes is checked, and only when the user did not pick the lot; a lot
    // whose description is null or blank then stops entry.
    if (f.itemHasLot && !f.userChoseLot && isEmptyValue(f.lotDescription)) {
        EntryMessage m;
        m.window = EntryMessage::StandardMessage;
        m.text = QStringLiteral("Parametro Lote Inválido!\rVerifique se a Descrição esta informada no Lote: ")
                 + f.numeroLote;
        m.fontSize = 18;
        m.stops = true;
        out.append(m);
    }
    return out;
}

// The length counts QString characters: a 35-character description gets 21, a 41-character one 18.
int descriptionFontSize(const QString &descricao)
{
    if (descricao.size() <= 30)
        return 24;
    if (descricao.size() <= 40)
        return 21;
    return 18;
}

} // namespace station

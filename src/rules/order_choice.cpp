// Order choice rules; see order_choice.h.

#include "rules/order_choice.h"

namespace station {

namespace {

// The conversion flag makes null or non-numeric values read as not 1, while both the text "1" and
// the number 1 count.
bool isOne(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1;
}

} // namespace

QString defaultOrderProduct(const QString &edit2Text, const QString &codigoProduto)
{
    // The code is returned as given, untrimmed; a blank product field gives "0" even when a code
    // is passed.
    if (!edit2Text.trimmed().isEmpty() && !codigoProduto.trimmed().isEmpty())
        return codigoProduto;
    return QStringLiteral("0");
}

bool usesDefaultOrder(bool defaultHasOrder, const QString &lineLetter)
{
    return defaultHasOrder && lineLetter != QLatin1String("I");
}

bool rebuildsCandidates(const QString &codigoProdutoNew, const QString &codigoProdutoOld,
                        const QString &idItemNew, const QString &idItemOld)
{
    // For example, the same product "10" with the item changed from "5" to "6" rebuilds, but no
    // change rebuilds when the new product is empty.
    const bool changed = codigoProdutoNew != codigoProdutoOld || idItemNew != idItemOld;
    return changed && !codigoProdutoNew.isEmpty();
}

bool orderListEnabled(const QVariant &permiteSelecionarOp)
{
    return isOne(permiteSelecionarOp);
}

int currentOrderRow(const QVector<qint64> &orderIds, qint64 previousOrder, bool listEnabled)
{
    if (orderIds.isEmpty())
        return -1;
    if (listEnabled) {
        // indexOf gives the first row that holds the previous order; a disabled list always lands
        // on row 0.
        const int at = int(orderIds.indexOf(previousOrder));
        if (at >= 0)
            return at;
    }
    return 0;
}

int linhaOrdemAtual(const QVector<OrdemEscolhida> &linhas, qint64 ordemAnterior, bool listaHabilitada,
                    const OrdemEscolhida &padrao)
{
    if (linhas.isEmpty())
        return -1;
    // Order 0 never matches, so an unset previous or default order falls through to the next
    // choice.
    auto primeiraDa = [&](qint64 ordem) {
        for (int i = 0; i < linhas.size(); ++i)
            if (ordem != 0 && linhas.at(i).idTabelaPcp == ordem)
                return i;
        return -1;
    };
    // Rows are preferred in this order: the previous order (enabled list only), the exact default
    // order and item, the first row of the default order, then row 0.
    if (listaHabilitada && primeiraDa(ordemAnterior) >= 0)
        return primeiraDa(ordemAnterior);
    const int exata = linhaOrdemEscolhida(linhas, padrao);
    if (exata >= 0)
        return exata;
    if (primeiraDa(padrao.idTabelaPcp) >= 0)
        return primeiraDa(padrao.idTabelaPcp);
    return 0;
}

int linhaOrdemEscolhida(const QVector<OrdemEscolhida> &linhas, const OrdemEscolhida &escolhida)
{
    // Either id being 0 means nothing was chosen, so no row can match.
    if (escolhida.idTabelaPcp == 0 || escolhida.idItemTabelaPcp == 0)
        return -1;
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas.at(i).idTabelaPcp == escolhida.idTabelaPcp && linhas.at(i).idItemTabelaPcp == escolhida.idItemTabelaPcp)
            return i;
    return -1;
}

QString mensagemOrdemEscolhidaInvalida(const QString &textoOrdem, const OrdemEscolhida &escolhida)
{
    // The numeric order id is used when the order text is blank; "\r" splits the message into two
    // lines.
    const QString ordem = textoOrdem.trimmed().isEmpty() ? QString::number(escolhida.idTabelaPcp) : textoOrdem.trimmed();
    return QStringLiteral("A Ordem de Produção escolhida (") + ordem
           + QStringLiteral(") não está mais ativa para este produto!\rItem ")
           + QString::number(escolhida.idItemTabelaPcp)
           + QStringLiteral(" encerrado ou removido. Escolha a Ordem de Produção novamente.");
}

OrderLabelProduct orderLabelProduct(bool opLabel, const QVariant &possuiProcessoAgrupado)
{
    // A null count reads as 0.
    if (opLabel && possuiProcessoAgrupado.toDouble() != 0)
        return OrderLabelProduct::GroupedMaterial;
    return OrderLabelProduct::RowProduct;
}

QString noActiveOrderMessage(const QString &codigoProduto)
{
    return QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + codigoProduto
           + QStringLiteral("!");
}

QString inactiveDefaultOrderMessage(const QString &orderListText)
{
    return QStringLiteral("A Ordem de Produção escolhida como padrão (") + orderListText
           + QStringLiteral(") está Inativa! ");
}

QString noOrderForEntryMessage()
{
    return QStringLiteral("Não existe OP ativa ou usuário não tem permissão no turno da linha de "
                          "produção ! Por Favor verifique!");
}

QString productClosedMessage()
{
    return QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!");
}

} // namespace station

// Order choice rules; see order_choice.h.

#include "rules/order_choice.h"

namespace station {

namespace {

bool isOne(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1;
}

} // namespace

QString defaultOrderProduct(const QString &edit2Text, const QString &codigoProduto)
{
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
        const int at = int(orderIds.indexOf(previousOrder));
        if (at >= 0)
            return at;
    }
    return 0;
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

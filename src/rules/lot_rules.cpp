// Production-lot and slaughter-lot rules; see lot_rules.h.

#include "rules/lot_rules.h"

#include "core/text.h"

#include <algorithm>

namespace station {

namespace {

// A right column read as a number; null and text that is not a number read as 0.
double rightValue(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Both refusal paths, lotChangeDecision and afterReleaseLogin, share this message, so the quoted
// name is whatever user name the caller passes to either.
QString noPermissionMessage(const QString &userName)
{
    return QStringLiteral("O usuário \"") + userName
           + QStringLiteral("\" não possui permissão para alterar o lote!");
}

} // namespace

LotChangeDecision lotChangeDecision(const LotChangeRights &rights, const QString &userName)
{
    // The checks run in order, so a missing row wins over any right value. For example, PERMITE
    // "2" with SOLICITA null gives Allowed, PERMITE "2" with SOLICITA "1" gives AskRelease, and
    // PERMITE null gives Refused.
    if (!rights.found)
        return {LotChangeDecision::Silent, {}};
    if (rightValue(rights.permiteAlterarLote) == 0)
        return {LotChangeDecision::Refused, noPermissionMessage(userName)};
    if (rightValue(rights.solicitaSenhaAlteraLote) != 1)
        return {LotChangeDecision::Allowed, {}};
    return {LotChangeDecision::AskRelease, {}};
}

LotChangeDecision afterReleaseLogin(bool connected, const LotChangeRights &rights,
                                    const QString &userName)
{
    if (!connected)
        return {LotChangeDecision::Silent, {}};
    // This checks the session user's rights again, not the releasing user's; the release login
    // only has to connect. So a PERMITE value of 2, which passed lotChangeDecision, is refused
    // here because only exactly 1 allows the change.
    if (rights.found && rightValue(rights.permiteAlterarLote) == 1)
        return {LotChangeDecision::Allowed, {}};
    return {LotChangeDecision::Refused, noPermissionMessage(userName)};
}

bool usesItemLot(bool orderHasProgrammingDate, bool productLoaded, const QString &edit2Text)
{
    return orderHasProgrammingDate && productLoaded && !edit2Text.trimmed().isEmpty();
}

LotNumber lotNumberOf(const QString &label22)
{
    LotNumber n;
    const QString text = label22.trimmed();
    // The text is trimmed first, so " 0 " also means there is nothing to look up.
    if (text.isEmpty() || text == QLatin1String("0"))
        return n;
    // On a failed parse numero is reset to 0, so an Invalid result never carries a partial value.
    if (!txt::tryStrToInt(text, n.numero)) {
        n.outcome = LotNumber::Invalid;
        n.numero = 0;
        return n;
    }
    n.outcome = LotNumber::Number;
    return n;
}

bool reclassificaAfterLot(bool, const QString &operacaoLote)
{
    return operacaoLote == QLatin1String("RC");
}

QString lotNotRegisteredMessage()
{
    return QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou "
                          "usuário sem permissão para o mesmo!");
}

QString lotNotAllowedMessage()
{
    return QStringLiteral("Lote inexistente ou não permitido para o usuário! Verifique se está "
                          "cadastrado nos lotes de produção ou se o usuário possui permissão para o mesmo!");
}

QString lotCannotBeDefinitiveMessage()
{
    return QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!");
}

QString invalidLotMessage()
{
    return QStringLiteral("Lote inválido!");
}

SlaughterLotRowCheck checkSlaughterLotRow(const QString &numeroLote, const QString &pecas,
                                          const QVector<OrderSlaughterLot> &orderLots)
{
    SlaughterLotRowCheck c;
    const QString pecasText = pecas.trimmed();
    // The lot lookup runs only when the pieces text is neither empty nor "0"; otherwise
    // idLoteAbate stays 0 and the pieces check below rejects the row as NoPieces. A lot number
    // that is not numeric leaves found at the end, so it reports LotNotInOrder just like an
    // unlisted sequence.
    if (!pecasText.isEmpty() && pecasText != QLatin1String("0")) {
        qint64 sequencia = 0;
        const bool numeric = txt::tryStrToInt(numeroLote, sequencia);
        auto found = orderLots.cend();
        if (numeric)
            found = std::find_if(orderLots.cbegin(), orderLots.cend(),
                                 [&](const OrderSlaughterLot &l) { return l.sequencia == sequencia; });
        if (found == orderLots.cend()) {
            c.outcome = SlaughterLotRowCheck::LotNotInOrder;
            c.message = QStringLiteral("Lote de Abate ") + numeroLote.trimmed()
                        + QStringLiteral(" não informado na Matéria-Prima da OP!");
            return c;
        }
        c.idLoteAbate = found->idLoteAbate;
    }
    qint64 n = 0;
    // This is also reached after a successful lookup: pieces "abc" with a listed lot still ends as
    // NoPieces, and idLoteAbate is cleared so that only an Ok result carries an id.
    if (!txt::tryStrToInt(pecasText, n) || n <= 0) {
        c.outcome = SlaughterLotRowCheck::NoPieces;
        c.idLoteAbate = 0;
        c.message = QStringLiteral("É necessário Informar a Quantidade de Peças!");
        return c;
    }
    return c;
}

int piecesAfterRowStored(int piecesField, int rowPieces, int qtdePecaLoteOld, bool editedExistingRow)
{
    // For example, field 10, old share 4 and an edited row now at 6 gives max(10 - 4, 0) + 6 = 12,
    // while a new row of 6 gives 16. The max keeps the base at 0 when the field holds less than
    // the old share.
    if (editedExistingRow && rowPieces != qtdePecaLoteOld)
        return std::max(piecesField - qtdePecaLoteOld, 0) + rowPieces;
    return piecesField + rowPieces;
}

int sumOfPieces(const QVector<int> &rowPieces)
{
    // This is a plain int sum, so an empty list gives 0.
    int sum = 0;
    for (int p : rowPieces)
        sum += p;
    return sum;
}

QString confirmEmptyLotsMessage()
{
    return QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!");
}

} // namespace station

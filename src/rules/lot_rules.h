#pragma once
// Rules of the production lot and of the slaughter lots of a box: who may change the lot,
// whether the slaughter-lot panel is wanted, and the slaughter-lot list's checks and piece
// arithmetic. Plain functions; the window reads the user's rights, the lists and its fields.

#include <QString>
#include <QVariant>
#include <QVector>

namespace station {

// --- lot change rights ------------------------------------------------------------------------

// The session user's row of Q_Funcionario.
struct LotChangeRights {
    bool found = false;                 // the user has a row
    QVariant permiteAlterarLote;        // PERMITE_ALTERAR_LOTE_IMP_EQTA (null reads as 0)
    QVariant solicitaSenhaAlteraLote;   // SOLICITA_SENHA_ALTERA_LOTE
};
struct LotChangeDecision {
    enum Outcome {
        Silent,         // stop without a message
        Refused,        // show message (station message window, size 13) and stop
        AskRelease,     // open the release login, then call afterReleaseLogin
        Allowed,        // open the lot dialog
    };
    Outcome outcome = Silent;
    QString message;
};
// Before the release login: a user without a row stops silently; a right of 0 is refused;
// without the password request the change is allowed, with it the release login decides.
LotChangeDecision lotChangeDecision(const LotChangeRights &rights, const QString &userName);
// After the release login: not connected stops silently; connected allows the change only
// when the session user's right is exactly 1.
LotChangeDecision afterReleaseLogin(bool connected, const LotChangeRights &rights,
                                    const QString &userName);

// The automatic lot comes from the order item's lot (Q_BuscaLoteOP) when the order has a
// programming date, a product is loaded and the product field holds a code; otherwise from
// the lots of the operation (Q_BuscaLote).
bool usesItemLot(bool orderHasProgrammingDate, bool productLoaded, const QString &edit2Text);
// The lot number shown, converted for the lot lookup (ValidaLote): nothing to look up for an
// empty text or "0"; a text that is not a whole number is refused with invalidLotMessage().
struct LotNumber {
    enum Outcome { Nothing, Number, Invalid };
    Outcome outcome = Nothing;
    qint64 numero = 0;
};
LotNumber lotNumberOf(const QString &label22);
// The reclassification mark follows the lot in force: set exactly when the lot's operation is
// "RC", cleared by any other lot (the previous mark never carries over to another lot).
bool reclassificaAfterLot(bool reclassifica, const QString &operacaoLote);

// "Lote não cadastrado nos lotes de produção ..." (no lot for the operation or the user)
QString lotNotRegisteredMessage();
// "Lote inexistente ou não permitido para o usuário! ..." (the chosen lot is not the user's)
QString lotNotAllowedMessage();
// "O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!"
QString lotCannotBeDefinitiveMessage();
// "Lote inválido!"
QString invalidLotMessage();

// --- slaughter-lot panel --------------------------------------------------------------------

// The panel is wanted for a loaded product whose LOTE_ABATE_ETIQUETA is 1; on a line whose
// lote_abate_etiqueta_op_destino is 1 the sales order's destination must also ask for it
// (`loteAbateTesteira`, read only then: pass a function that runs LoteAbateTesteira).
template <typename DestinationRule>
bool slaughterLotPanelWanted(bool productLoaded, const QVariant &loteAbateEtiqueta,
                             const QVariant &lineOpDestino, DestinationRule loteAbateTesteira);

// --- slaughter-lot list ---------------------------------------------------------------------

// One of the order's slaughter lots (Q_LoteAbateOrdemProducao).
struct OrderSlaughterLot {
    qint64 sequencia = 0;
    qint64 idLoteAbate = 0;
    QString numeroLote;
};
// A row being stored (ValidaLoteOP).
struct SlaughterLotRowCheck {
    enum Outcome {
        Ok,             // idLoteAbate found
        LotNotInOrder,  // message; focus "Número Lote"
        NoPieces,       // message; focus "Qtd de peças"
    };
    Outcome outcome = Ok;
    qint64 idLoteAbate = 0;
    QString message;    // standard message window, size 15, no sound
};
// The typed lot number is looked up as the `sequencia` among the order's lots when the
// pieces text is neither empty nor "0"; the pieces must then be a number above 0.
SlaughterLotRowCheck checkSlaughterLotRow(const QString &numeroLote, const QString &pecas,
                                          const QVector<OrderSlaughterLot> &orderLots);

// The pieces field after a row is stored (Q_LoteAbateBeforePost): an existing row whose pieces
// changed replaces its old share (never below 0), otherwise the row's pieces are added.
int piecesAfterRowStored(int piecesField, int rowPieces, int qtdePecaLoteOld, bool editedExistingRow);
// SomaPecasLotes.
int sumOfPieces(const QVector<int> &rowPieces);

// "Confirma (F5)" with an empty list (standard message window, size 15, no sound).
QString confirmEmptyLotsMessage();

// --- bodies -----------------------------------------------------------------------------------

template <typename DestinationRule>
bool slaughterLotPanelWanted(bool productLoaded, const QVariant &loteAbateEtiqueta,
                             const QVariant &lineOpDestino, DestinationRule loteAbateTesteira)
{
    if (!productLoaded || loteAbateEtiqueta.toDouble() != 1)
        return false;
    if (lineOpDestino.toDouble() == 1)
        return loteAbateTesteira();
    return true;
}

} // namespace station

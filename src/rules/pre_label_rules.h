#pragma once
// The pre-label reading's rules that need no window: the parts of a pre-label code, the
// confirm button's state, the reader's messages and its statements. Plain functions over
// plain values.
//
// A pre-label code as read: characters 1 to 9 the product code, 10 to 19 the pre-label
// number; on lines with alphanumeric ids, characters 3 to 9 of the pre-label number
// (trimmed) are the id translated through VORDA_PCP.PRE_ETIQUETA.

#include <QString>

namespace station {

struct CodigoPreEtiqueta {
    QString produto;        // FProduto: characters 1 to 9
    QString numeroCaixa;    // FNumeroCaixa: characters 10 to 19
    QString idAlfa;         // characters 3 to 9 of the pre-label number, trimmed
};
CodigoPreEtiqueta decodificaPreEtiqueta(const QString &codigo);

// A text as a number; 0 when it is not one (leading zeros and blanks allowed).
qint64 numeroOuZero(const QString &texto);

// "&Confirmar" is enabled when the pre-label number is not empty and the product and the
// piece count are numbers greater than 0.
bool confirmaPreEtiquetaHabilitado(const QString &produto, const QString &numeroCaixa,
                                   const QString &qtdePecas);

// The order a pre-label was made for refuses the reading when it is neither 0 (null) nor
// the station's order.
bool preEtiquetaDeOutraOrdem(qint64 ordemPreEtiqueta, qint64 ordemEstacao);

namespace prelabel_msg {
extern const QString PesagemInativa;       // "Atenção! Pesagem não esta ativa! "
extern const QString CaixaNaoExiste;       // ERROR_0004
extern const QString AmostraNaoColetada;
extern const QString CaixaUtilizada;       // ERROR_0005
extern const QString QuantidadeZero;
extern const QString LeituraNaoRealizada;
extern const QString QuantidadeNaoLida;
// "Operação não permitida! Pré Etiqueta pertente a OP " + order.
QString outraOrdem(qint64 ordem);
} // namespace prelabel_msg

namespace prelabel_sql {
// codigo_produto and id_pre_etiqueta of the pre-label with an alphanumeric id: :id_alfa.
extern const QString PorIdAlfa;
// The pre-label of a number and product code, with the product's utiliza_pre_pesagem:
// :id_pre_etiqueta, :codigo_produto.
extern const QString PreEtiqueta;
// One row when the pre-label is tied to a live box: :id_pre_etiqueta.
extern const QString PreEtiquetaUtilizada;
} // namespace prelabel_sql

} // namespace station

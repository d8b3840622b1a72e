#pragma once
// Every statement the login, the station window and its small dialogs run, in one place.
// Texts use :named parameters (db::Query); each carries the station's mark /*PRG# 4902*/.
// Callers never build SQL from what an operator typed: typed values are bound.

#include <QString>

namespace station::sql {

// --- login --------------------------------------------------------------------------------
extern const QString Q_Direitos;               // the user's five process-type rights
extern const QString Q_Linha;                  // :codigo_empresa
extern const QString Q_LinhaPadrao;            // :codigo_empresa
extern const QString Q_Processo;               // :id_linha_producao
extern const QString Q_DireitosUsuarioEstorno; // :codigo_empresa
extern const QString ProducaoPorLocal;         // :codigo_empresa
extern const QString BuscaLocalProducao;       // :codigo_empresa
extern const QString GravaPortaImpressora;     // :porta, :id_parametro_balanca
extern const QString CodigoUsuario;            // :username -> user_id
extern const QString VerificaOrdemAtiva;       // :id_linha_producao
extern const QString Dual;                     // one row from dual

// --- station window -----------------------------------------------------------------------
extern const QString Q_Parametros;             // :codigo_empresa
extern const QString DireitosFuncionario;      // :usuario (upper case)
extern const QString qryBalanca;               // :codigo_empresa, :nome_estacao
extern const QString Q_ListaBalanca;           // :codigo_empresa, :nome_estacao
extern const QString Q_ParametroNumeroEtiqueta;// :codigo_empresa
extern const QString TerminalPossuiProdutos;   // :estacao

// --- small dialogs ------------------------------------------------------------------------
extern const QString QuantidadeMaximaEtiquetas;// :codigo_empresa
extern const QString Q_ParametroLote;          // :codigo_empresa, :numero_lote, :origem, :operacao
// The search dialog's text for the lots of a company, origin and operation that the user
// may use. The search dialog takes no bound values: the three are written as literals (an
// integer and two quoted texts).
QString PesquisaLote(int codigoEmpresa, const QString &origem, const QString &operacao);
// A text as an SQL string literal ('' for each quote).
QString textoLiteral(const QString &text);

} // namespace station::sql

#pragma once
// The statements of product entry, of the production order choice and of the production and
// slaughter lots (a product's EAN, its material's latest block, its tare, the candidate and
// default orders, a sales order's slaughter destination, the order's slaughter lots, the
// lots a user may use), with small functions that run some of them on a named connection.
// Texts use :named parameters; each carries the station's mark /*PRG# 4902*/. Whatever an
// operator or a reader typed is only ever bound, never part of the text; product and order
// codes are bound as numbers after their decoder accepted them. The functions raise
// db::DbError as the database layer does.

#include "rules/lot_rules.h"
#include "rules/product_checks.h"
#include "rules/tare.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace db {
class Query;
}

namespace station::entry_sql {

// Product code of an EAN-13 of the line's company: :codigo_empresa, :codigo_ean (text).
extern const QString LocalizaProdutoEAN;
// Product code of any registered EAN (Q_CodigoBarra): :codigo_barra (text).
extern const QString Q_CodigoBarra;
// utiliza_pre_pesagem, possui_ean, material_bloqueado of a product: :codigo_produto.
extern const QString ProdutoVerificacoes;
// lote_abate_testeira of a sales order's destination, else of the first home-market
// destination of type 'D': :id_ordem_venda (may be null).
extern const QString LoteAbateTesteira;
// Slaughter lots consumed by an order (Q_LoteAbateOrdemProducao): numero_lote,
// id_lote_abate, sequencia; :id_tabela_pcp, :sequencia (0 = any); descending lot number.
extern const QString Q_LoteAbateOrdemProducao;
// PESO_LIQUIDO of a product: :codigo_produto.
extern const QString PesoLiquidoProduto;
// utiliza_recipiente_industrial, tara_vara of a product: :codigo_produto.
extern const QString ConfiguraTaraRecipiente;


// The tare of a product for a piece count and an order item (Q_Tara): utiliza_embalagem_plastica,
// peso_embalagem_plastica, peso_embalagem (the item's order tare when not 0, else the
// packaging's weight), quantidade_embalagem, embalagem_individual, embalagem_coletiva,
// tara_embalagem_prg (item packaging tare + item order tare), tara_embalagem, tara_total (the
// packaging total for the pieces, vorda_ven.peso_bruto_produto); nulls as 0.
// :p_qtd_pc, :id_item_tabela_pcp, :codigo_produto.
extern const QString Q_Tara;

// --- production lots ----------------------------------------------------------------------

// The lots of the company for the station's origin and an operation that the user may use
// (sqlBuscaLote): "Número do Lote", "Descrição", "Operação", id_parametro_lote.
// :codigo_empresa, :origem, :operacao, :username. The user is matched exactly (upper case).
extern const QString Q_BuscaLote;
// The lot fixed on the order item, when the user may use it (sqlBuscaLoteOP): the same
// columns. :codigo_empresa, :origem, :username, :id_tabela_pcp, :id_item_tabela_pcp.
extern const QString Q_BuscaLoteOP;
// The lot row of the company with a lot number (ValidaLote): id_parametro_lote, numero_lote,
// descricao, operacao, valida_peso, valida_qtde_peca, sobra_producao, retorno_materia_prima.
// :codigo_empresa, :numero_lote (a number).
extern const QString ParametroLoteDoNumero;
// The lot id when the user may use it (Q_ValidaLote). :id_parametro_lote, :usuario.
extern const QString Q_ValidaLote;

// --- production orders ----------------------------------------------------------------------
// Product codes are bound as numbers (0 = any product where the statement allows it).

// The order list (Q_OrdemProducao): the orders of key 9 of vorda.clausula_in that have a
// programming date not after today and show in the current shift, the order in force
// (:id_tabela_pcp_padrao, the production day's order when there is one) first, then by order
// priority; for each, its items of the product that are not completed ('C') and belong to the
// station's process (:id_processo, 0 or null = any), by item priority: only the first such item when
// the order's line has PERMITE_SELECIONAR_OP 0 (or null), all of them with 1. Columns id_tabela_pcp, descricao (order id, " - ", description), operacao,
// id_item_tabela_pcp, situacao, codigo_produto, prioridade_producao, codigo_almoxarifado,
// imprime_etiqueta_pallet, id_layout_etiqueta_pallet, quantidade_produzida_pallet,
// unidade_produzida_pallet ("Cx" / "Kg"), enderecar_automaticamente, id_endereco_almoxarifado,
// pallet_distinto, exige_etiqueta_interna. :codigo_produto, :id_processo,
// :id_tabela_pcp_padrao (0 or null = none).
extern const QString Q_OrdemProducao;
// The default orders (Q_OrdemProducaoDefault): orders programmed for the production day
// (ordem 1) and every eligible order of the line (ordem 2), active order and item, under
// production control only started orders in working or supplementary hours. Columns
// id_tabela_pcp (nine digits), id_item_tabela_pcp, generica, id_linha_producao,
// data_etiqueta, prioridade, prioridade_producao, ordem. :codigo_empresa, :codigo_produto
// (0 any), :data, :id_linha_producao, :id_processo (0 any).
extern const QString Q_OrdemProducaoDefault;
// The active orders of the line for the product and process, shown in the current shift,
// by order priority, item priority and label date (Q_Prioridade_OP): the columns of the
// default orders plus descricao. :codigo_empresa, :codigo_produto, :id_linha_producao,
// :id_processo (0 any).
extern const QString Q_Prioridade_OP;

} // namespace station::entry_sql

namespace station {

// The tare row of an open Q_Tara (its current row); an empty query gives zeros.
TareRow tareRowOf(const db::Query &q);

// The product of a valid EAN-13 for the company; nothing when it is not registered. The
// code must have passed readEan13.
std::optional<qint64> findProductByEan13(const QString &connection, int codigoEmpresa,
                                         const QString &ean13);
// The registration facts of a product (no product: no EAN, not blocked) and its
// UTILIZA_PRE_PESAGEM.
struct ProductRegistrationRow {
    ProductRegistration registration;
    bool utilizaPrePesagem = false;
};
ProductRegistrationRow readProductRegistration(const QString &connection, qint64 codigoProduto);
// LoteAbateTesteira: true when the destination asks for slaughter lots on the label.
bool loteAbateTesteira(const QString &connection, const QVariant &idOrdemVenda);
// The slaughter lots of an order (sequence 0: all).
QVector<OrderSlaughterLot> orderSlaughterLots(const QString &connection, qint64 idTabelaPcp,
                                              qint64 sequencia = 0);
// PesoLiquidoProduto: 0 when the product has no row or its weight is null. Database errors
// pass up.
double productNetWeight(const QString &connection, qint64 codigoProduto);

} // namespace station

namespace station::entry_sql {

// --- the product taken up ------------------------------------------------------------------

// The product details (Q_DetalhesProduto): the product of the code whose line has the
// origin, outer-joined with the order item of the order and item (its lot, sales order and
// slaughter destination) and the material's default layout. :ordem_producao,
// :id_item_tabela_pcp, :codigo_produto, :origem. Columns codigo_produto, sequencial_produto,
// descricao, id_embalagem, permite_peso_padrao, tipo_peso_padrao, quantidade_embalagem,
// qtd_minima_pecas, qtd_maxima_pecas, peso_bruto, peso_liquido, limite_minimo_peso,
// limite_maximo_peso, tipo_classificacao, utiliza_gancheira, tara_gancheira, tara_carretilha,
// exige_etiqueta_interna, lote_abate_etiqueta, id_parametro_lote, operacao_lote, numero_lote,
// id_idioma, origem, operacao, id_ordem_venda, sequencial_pedido, limite_peso,
// id_tabela_pcp, id_item_tabela_pcp, data_etiqueta, data_producao, data_validade,
// dias_validade, dias_congelamento, data_abate, sexo, id_layout_exp, codigo_material,
// variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tipo_unidade_medida,
// retorno_mp_etiqueta_por_peca, utiliza_pre_pesagem.
extern const QString Q_DetalhesProduto;
// The order's situation and operation, the item's slaughter date and reprocessing-date flag
// for a product (first item by production priority). :id_tabela_pcp, :codigo_produto.
extern const QString SituacaoOrdemProduto;
// UTILIZA_CONTROLE_PECA, DATA_PRODUCAO_DATA_ABATE of the slaughter destination: of the sales
// order when one is given, else the first home-market destination of type 'D'.
// :id_ordem_venda (may be null).
extern const QString DestinoAbateProduto;
// DESCRICAO of the company's lot with a number. :codigo_empresa, :numero_lote.
extern const QString DescricaoLote;
// The product search: "Código", "Descrição", "Código de Barra", "Prioridade Produção" of the
// products of active items of the line's active orders that have an EAN of the company and
// whose material is not blocked (TF_PesquisaGlobal5 takes no bound values: the company, line
// and process are written in as integers read from the database, never typed text).
QString PesquisaProduto(int codigoEmpresa, qint64 idLinhaProducao, qint64 idProcesso,
                        bool utilizaControleProducao);

// --- order labels ---------------------------------------------------------------------------

// The product to produce for a read order label (Q_BuscaOP): codigo_produto, id_processo,
// possui_processo_agrupado, id_tabela_pcp. :id_tabela_pcp, :id_processo, :tipo_etiqueta
// ("OP" or anything else), :codigo_produto (the label's product part as a number, 0 none).
extern const QString Q_BuscaOP;
// The product made from a product's material (an item of species 'M' of its technical
// sheet). :codigo_produto.
extern const QString ProdutoDoMaterialAgrupado;

// --- containers and slaughter lots -----------------------------------------------------------

// Q_RecipienteIndustrial: codigo, descricao, peso, id_recipiente_industrial by code.
extern const QString Q_RecipienteIndustrial;
// The container and rods of the product's most recent box of the day on the line.
// :codigo_produto, :id_linha_producao.
extern const QString RecipienteAnterior;
// Q_UltimoLoteInformado: the slaughter lots of the product's last box of the order:
// numero_lote, id_lote_abate, sequencia, quantidade_peca. :codigo_produto, :id_tabela_pcp.
extern const QString Q_UltimoLoteInformado;
// Stores the lot on the order item for the product. :id_parametro_lote, :id_tabela_pcp,
// :codigo_produto.
extern const QString GravaLoteItem;

} // namespace station::entry_sql

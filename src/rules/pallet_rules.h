#pragma once
// Pallets of an order item, without a window: the statements (the open pallet with its
// previous one, the previous pallet alone, the company's pallet layout, a layout's state),
// the server steps that open, close and reopen a pallet (serialised per item on the server,
// see sql/schema/610_vorda_pcp_pallet_routines.sql), the numbers the pallet panel shows and
// the pallet label request. Every function that runs SQL takes the connection's name, so two
// terminals can be played by two connections; a connection is used by one thread at a time.

#include "labels/label_job.h"

#include <QString>
#include <QVariant>

namespace db {
class Query;
}

namespace station {

namespace pallet_sql {
// The open pallet(s) of an item, origin 'P' (for a distinct item only this terminal's), lowest
// id first: id_pallet, situacao, quantidade_programada, unidade_produzida_pallet (raw 'C' or
// other), quantidade_produzida, saldo, and the previous pallet (id_pallet_anterior,
// quantidade_anterior; null when none). :id_item_tabela_pcp, :nome_terminal.
extern const QString Q_BuscaPallet;
// The highest pallet below :id_pallet among the item's pallets of origin 'P' not discarded
// (for :distinto 1 only :nome_terminal's): id_pallet, quantidade_produzida (boxes for :unidade
// 'C', else their weight). :unidade, :id_pallet, :id_item_tabela_pcp, :distinto, :nome_terminal.
extern const QString Q_BuscaPalletAnterior;
// The company's homogeneous pallet layout and whether it is active. :codigo_empresa.
extern const QString Q_LayoutPallet;
// A layout's row (Q_Arquivos): id_layout_exp, ativo. :id_layout_exp.
extern const QString Q_Arquivos;
} // namespace pallet_sql

// The current row of Q_BuscaPallet (or nothing open).
struct EstadoPallet {
    bool aberto = false;
    qint64 idPallet = 0;
    QString situacao;
    double programado = 0;
    QString unidade;            // raw: "C" boxes, anything else kg
    double produzido = 0;
    double saldo = 0;
    qint64 idAnterior = 0;      // 0: no previous pallet
    double produzidoAnterior = 0;

    // The pallet holds its programmed quantity (or more): it is closed before the next box.
    bool cheio() const { return aberto && saldo <= 0; }
};
// Reads the current row of an open Q_BuscaPallet.
EstadoPallet lePallet(const db::Query &q);
// Opens Q_BuscaPallet on `conexao` for an item and terminal.
EstadoPallet buscaPallet(const QString &conexao, qint64 idItem, const QString &terminal);

// The previous pallet of `idPallet` (Q_BuscaPalletAnterior): its id (0 when none) and quantity.
struct PalletAnterior {
    qint64 idPallet = 0;
    double produzido = 0;
};
PalletAnterior buscaPalletAnterior(const QString &conexao, const QString &unidade, qint64 idPallet, qint64 idItem,
                                   int distinto, const QString &terminal);

// What opening a pallet needs.
struct NovoPallet {
    qint64 idItem = 0;
    QString terminal;
    QVariant codigoProduto;     // the product code (its SEQUENCIAL_PRODUTO is looked up; 0 when not found)
    QVariant almoxarifado;
    int desmontarAutomatico = 0;   // the company's DESMONTAR_PALLET_LER_ETQ_EXP
};
// CriaPallet: the item's open pallet, opened when there is none (also when another terminal
// opened one meanwhile: that one is returned). One statement, committed.
qint64 abrePallet(const QString &conexao, const NovoPallet &p);
// ConcluirPallet: stores the pallet at `endereco` when that is not null (the chamber is the
// address's), then closes it. True when this call closed it; false when it was no longer open
// (another terminal closed it first): then no label is due from this caller.
bool concluiPallet(const QString &conexao, qint64 idPallet, const QVariant &endereco);
// "<F6> Reabrir": discards the empty current pallet (when given) and opens the previous one
// again. Raises the server's refusal when the current pallet holds boxes, the previous one is
// not closed, or the item has another open pallet.
void reabrePallet(const QString &conexao, qint64 idAtual, qint64 idAnterior, const QString &terminal);

// The warehouse of a new pallet: the process's when the station works by process and it is
// above 0; else the line's production warehouse when set; else the item's.
QVariant almoxarifadoPallet(bool porProcesso, const QVariant &processo, const QVariant &linha, const QVariant &item);

// A pallet quantity as the panel shows it: "0" for "Cx", ",0.000" for "Kg".
QString formataQuantidadePallet(double valor, const QString &unidade);
// "<F6> Reabrir " + the pallet's number.
QString legendaReabrir(qint64 idPallet);

// The pallet layout: the item's own, else the company's homogeneous layout (0 when none).
double layoutPallet(const QVariant &layoutItem, const QVariant &layoutEmpresa);
// Whether an order item printing pallet labels has a usable layout: its own, or the company's
// homogeneous one when that is set and active.
bool layoutPalletDisponivel(const QVariant &layoutItem, const QVariant &layoutEmpresa, const QVariant &ativoEmpresa);

// The pallet label request: a label job that records no box ("ISENTO" draws no box number),
// runs no checks and prints the layout once with ID_PALLET.
labels::TEtiqueta etiquetaPallet(qint64 idPallet, double idLayout, const QString &portaImpressora,
                                 double idLinhaProducao, const QVariant &codigoEmpresa);

} // namespace station

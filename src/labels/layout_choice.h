#pragma once
// Which layouts a box uses, decided by the station on the main thread while it fills the
// label request: whether the product is labelled at all, the primary layout (the order
// item's, else the product material's default) and the secondary layout.

#include <QString>
#include <QVariant>

namespace db {
class HeldLookups;
}

namespace labels {

// The box's look-ups below take `held` (the print confirmation's, checked once per box):
// their results are then held between boxes while the rows they read stay unchanged.

// The station's current line and process (the process panel is shown when it works by process).
struct ProcessContext {
    bool porProcesso = false;
    QVariant idLinhaProducao;
    QVariant idProcesso;
};

// Whether boxes of the product get a printed label (the request's imprimeTesteira).
bool ImprimirEtiqueta(const QString &codigoProduto, const ProcessContext &processo,
                      const QString &connection = QStringLiteral("Data_Base"), db::HeldLookups *held = nullptr);

// Id of the primary layout for the product and order loaded in the station (null product or
// order: nulls). `layoutReprocesso`: the company reprocesses with the item's reprocessing
// layout and the operation is "RP". The material's default layout that is inactive (or
// missing) is announced in the station message window; its id is returned all the same (0
// when there is none).
double buscaLayoutImpressao(const QVariant &codigoProduto, const QVariant &idTabelaPcp, bool layoutReprocesso,
                            const QString &connection = QStringLiteral("Data_Base"), db::HeldLookups *held = nullptr);

// Id of the order item's secondary layout; 0 when there is none or it is inactive.
double buscaLayoutImpressaoSecundario(const QVariant &codigoProduto, const QVariant &idTabelaPcp,
                                      const QString &connection = QStringLiteral("Data_Base"),
                                      db::HeldLookups *held = nullptr);

// The label language of the product details: the order item's, else the product's default
// layout's (null when neither has one).
QVariant idiomaPadrao(const QVariant &codigoProduto, const QVariant &idTabelaPcp,
                      const QString &connection = QStringLiteral("Data_Base"));

} // namespace labels

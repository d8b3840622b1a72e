#pragma once
// The weight range of a box, the piece count proposed for a product with its limits, and the
// standard (fixed) weight of a box weighed without the scale. Plain functions over the values
// the window reads from the product details, the order item and its controls.

#include "rules/tare.h"

#include <QString>

namespace station {

// --- weight range -------------------------------------------------------------------------

struct WeightRange {
    double peso_minimo = 0;
    double peso_maximo = 0;
};
// Lines other than "T": the item's limits when above 0, else peso_bruto x 0.7 and x 1.7.
// Bone-in lines ("T"): peso_bruto x 0.9 and x 1.9 (the item's limits do not apply).
WeightRange weightRange(bool boneInLine, double pesoBruto, double limiteMinimoPeso,
                        double limiteMaximoPeso);

// --- piece count ---------------------------------------------------------------------------

struct PieceCountInputs {
    bool boneInLine = false;            // origin "T"
    bool exigeEtiquetaInterna = false;  // EXIGE_ETIQUETA_INTERNA = 1
    bool portionedRead = false;         // a portioned-product bar code was read
    int portionedPieces = 0;            // its quantidadePeca
    bool lotsPerBoxWithPanel = false;   // LOTE_ABATE_ETIQUETA = 1 and the lot panel visible
    bool informarQtdePecas = false;     // the line's INFORMAR_QTDE_PECAS = 1
    int qtdMinimaPecas = 0, qtdMaximaPecas = 0;   // the item's range, nulls as 0
    int quantidadeEmbalagem = 0;        // QUANTIDADE_EMBALAGEM, null as 0
};
struct PieceCountProposal {
    int count = 0;
    bool editable = false;              // window background and black text; else read-only
};
// The piece count set when the product changed.
PieceCountProposal proposePieceCount(const PieceCountInputs &in);

// The piece count leaving its field (AdrockSpinEdit1Exit).
struct PieceCheck {
    enum Outcome {
        InRange,            // 0, or between the item's minimum and maximum
        OutOfRangeAccepted, // out of range, and the lot does not validate piece counts
        Refused,            // out of range under validation: show message, then resetToZero
                            // (lots per box) or keep the focus in the field; stop
    };
    Outcome outcome = InRange;
    QString message;        // station message window, size 13, in its label
    bool resetToZero = false;
};
// `validaQtdePeca`: the lot's VALIDA_QTDE_PECA = 1. Note that an item without a range (0 to
// 0) refuses every count but 0 under validation.
PieceCheck checkPieceCount(int pieces, int qtdMinimaPecas, int qtdMaximaPecas, bool validaQtdePeca,
                           bool lotsPerBox);

// --- standard weight ------------------------------------------------------------------------

// The standard gross proposed (AtualizaPesoPadrao): the product's net weight + p_tara.
double standardGross(double pesoLiquidoProduto, const TareResult &t);

// The standard weight field left (ndtPesoPadraoExit).
struct StandardWeightExit {
    bool confirmable = false;   // LedConfirma on and BitBtn3 enabled: the value is not 0
    bool apply = false;         // "Peso Padrão" ticked and the value above 0: the three below
    double pesoGravar = 0;      // Peso_Gravar: value - p_tara (the net of the box)
    double shownGross = 0;      // lblPesoBruto: the value; with plastic packaging
                                // value - peso_embalagem_agregado + taraAgregada
    double shownNet = 0;        // lblPesoLiq
};
StandardWeightExit standardWeightExit(double value, bool pesoPadraoTicked, const TareResult &t);

// A portioned bar code weighed by standard weight: its gross is its net + p_tara.
double portionedGross(double pesoLiquido, const TareResult &t);

} // namespace station

// Weight range, piece count and standard weight; see weight_range.h.

#include "rules/weight_range.h"

namespace station {

// With peso_bruto 20, a bone-in line gets 18 to 38. Other lines get 14 to 34, and each item limit
// above 0 replaces its own bound independently.
WeightRange weightRange(bool boneInLine, double pesoBruto, double limiteMinimoPeso,
                        double limiteMaximoPeso)
{
    WeightRange r;
    if (boneInLine) {
        r.peso_maximo = pesoBruto * 1.9;
        r.peso_minimo = pesoBruto * 0.9;
        return r;
    }
    r.peso_maximo = limiteMaximoPeso > 0 ? limiteMaximoPeso : pesoBruto * 1.7;
    r.peso_minimo = limiteMinimoPeso > 0 ? limiteMinimoPeso : pesoBruto * 0.7;
    return r;
}

PieceCountProposal proposePieceCount(const PieceCountInputs &in)
{
    // For bone-in lines the portioned, lots-per-box and range inputs are never consulted.
    if (in.boneInLine) {
        if (!in.informarQtdePecas)
            return {1, false};
        if (in.exigeEtiquetaInterna)
            return {1, false};
        return {in.quantidadeEmbalagem, true};
    }
    if (in.exigeEtiquetaInterna)
        return {1, false};
    // A portioned read wins over the lots panel and the line's setting, and its count is
    // read-only.
    if (in.portionedRead)
        return {in.portionedPieces, false};
    if (in.lotsPerBoxWithPanel)
        return {0, false};
    if (!in.informarQtdePecas)
        return {1, false};
    // A range of 6 to 6 proposes 6. A range of 4 to 6, or one with a 0 end, proposes
    // QUANTIDADE_EMBALAGEM. Both are editable.
    const bool fixedCount = in.qtdMinimaPecas > 0 && in.qtdMaximaPecas > 0
                            && in.qtdMinimaPecas == in.qtdMaximaPecas;
    return {fixedCount ? in.qtdMaximaPecas : in.quantidadeEmbalagem, true};
}

PieceCheck checkPieceCount(int pieces, int qtdMinimaPecas, int qtdMaximaPecas, bool validaQtdePeca,
                           bool lotsPerBox)
{
    PieceCheck c;
    // Both ends are inclusive: with 4 to 6, a count of 5 or 0 passes and a count of 7 is checked.
    if (pieces == 0 || (qtdMinimaPecas <= pieces && pieces <= qtdMaximaPecas))
        return c;
    if (!validaQtdePeca) {
        c.outcome = PieceCheck::OutOfRangeAccepted;
        return c;
    }
    c.outcome = PieceCheck::Refused;
    c.message = QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em "
                               "Programação de Produção - Detalhes Programação de Produção - Aba - "
                               "Produtos a Produzir (")
                + QString::number(qtdMinimaPecas) + QStringLiteral(" a ")
                + QString::number(qtdMaximaPecas) + QStringLiteral(") !");
    // Only a refusal can ask for the reset. The other outcomes leave it false.
    c.resetToZero = lotsPerBox;
    return c;
}

double standardGross(double pesoLiquidoProduto, const TareResult &t)
{
    return pesoLiquidoProduto + t.p_tara;
}

// Any non-zero value, negative included, can be confirmed, but only a positive ticked value is
// applied.
StandardWeightExit standardWeightExit(double value, bool pesoPadraoTicked, const TareResult &t)
{
    StandardWeightExit e;
    e.confirmable = value != 0;
    e.apply = pesoPadraoTicked && value > 0;
    if (!e.apply)
        return e;
    // With value 25 and p_tara 0.8, 24.2 is stored. With plastic 0.1 and taraAgregada 0.5, the
    // shown gross is 25.4.
    e.pesoGravar = value - t.p_tara;
    e.shownGross = t.vUtilizaEmbalagemPlastica ? value - t.peso_embalagem_agregado + t.taraAgregada
                                               : value;
    e.shownNet = e.pesoGravar;
    return e;
}

// This is the same sum as standardGross, taken on the bar code's net weight.
double portionedGross(double pesoLiquido, const TareResult &t)
{
    return pesoLiquido + t.p_tara;
}

} // namespace station

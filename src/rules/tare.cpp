// The tare arithmetic; see tare.h.

#include "rules/tare.h"

namespace station {

// Worked case: no programmed tare, TARA_TOTAL 1.2, plastic packaging with packaging 0.5 and
// plastic 0.1 gives 1.2 - 0.4 = 0.8; a CCO product with product trolley 2.0 and no hook adds 2.0;
// a container of 3.0 adds 3.0, so p_tara is 5.8.
TareResult computeTare(const TareInputs &in)
{
    TareResult r;
    double plasticAdjustment = 0;
    // Without a row, p_tara starts at 0 and only trolley, hook and container make it up.
    if (in.hasTareRow) {
        const TareRow &t = in.tara;
        r.vUtilizaEmbalagemPlastica = t.utilizaEmbalagemPlastica == 1;
        r.peso_embalagem_externa = t.pesoEmbalagem;
        r.tara_embalagem = t.taraEmbalagem;
        if (r.vUtilizaEmbalagemPlastica) {
            r.peso_embalagem_agregado = t.pesoEmbalagemPlastica;
            r.taraAgregada = r.peso_embalagem_externa;
            plasticAdjustment = r.peso_embalagem_externa - r.peso_embalagem_agregado;
        }
        // A programmed tare of 0 or below falls back to the piece-count total.
        const double base = t.taraEmbalagemPrg > 0 ? t.taraEmbalagemPrg : t.taraTotal;
        r.p_tara = base - plasticAdjustment;
    }
    // The comparison is exact and case-sensitive, so "cco" gets no trolley or hook.
    if (in.tipoClassificacao == QLatin1String("CCO")) {
        r.p_pesoCarretilha = in.produtoTaraCarretilha > 0 ? in.produtoTaraCarretilha
                                                          : in.parametroTaraCarretilha;
        if (in.utilizaGancheira == 1)
            r.p_pesoGancheira = in.produtoTaraGancheira > 0 ? in.produtoTaraGancheira
                                                            : in.parametroTaraGancheira;
    }
    r.p_tara += r.p_pesoCarretilha + r.p_pesoGancheira + in.vTaraTotalRecipiente;
    // Checked after every component is added, so a container can offset a large plastic
    // adjustment.
    r.negative = r.p_tara < 0;
    return r;
}

QString negativeTareMessage()
{
    return QStringLiteral("O valor da tara não pode ser menor que zero! Verifique no cadastro do "
                          "produto os pesos das embalagens e taras cadastradas!");
}

ContainerSetup containerSetup(int utilizaRecipienteIndustrial, double taraVara)
{
    ContainerSetup s;
    if (utilizaRecipienteIndustrial == 1) {
        s.panelVisible = true;
        s.vtaraVara = taraVara;
        s.taresGroupHeight = 174;
    }
    return s;
}

ContainerTare containerTare(bool active, double containerWeight, int rods, double vtaraVara)
{
    ContainerTare c;
    if (!active)
        return c;
    c.rods = rods;
    c.containerWeight = containerWeight;
    // With 3 rods of 0.25 and a container of 10, the rods give 0.75 and the total is 10.75.
    c.vTaraTotalVara = rods * vtaraVara;
    c.vTaraTotalRecipiente = c.vTaraTotalVara + containerWeight;
    return c;
}

double netWeight(double gross, const TareResult &t)
{
    return gross - t.p_tara;
}

double shownScaleGross(double scaleWeight, const TareResult &t)
{
    // With scale 10, p_tara 0.8 and taraAgregada 0.5, the shown gross is 9.7.
    return t.vUtilizaEmbalagemPlastica ? scaleWeight - t.p_tara + t.taraAgregada : scaleWeight;
}

} // namespace station

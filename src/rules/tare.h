#pragma once
// The tare of a box and its components: packaging (or the programmed tare of the order
// item), plastic packaging, trolley and hook of "CCO" products, the industrial container and
// its rods; and the net and shown gross weights it leaves. Plain arithmetic in kilograms:
// the window reads Q_Tara, the product details, the parameters and the container list,
// calls these and writes the labels back.

#include <QString>

namespace station {

// The row of Q_Tara for the product, the order item and the piece count (nulls as 0).
struct TareRow {
    int utilizaEmbalagemPlastica = 0;   // utiliza_embalagem_plastica
    double pesoEmbalagemPlastica = 0;   // peso_embalagem_plastica
    double pesoEmbalagem = 0;           // PESO_EMBALAGEM
    double taraEmbalagemPrg = 0;        // tara_embalagem_prg: the programmed tare of the item
    double taraEmbalagem = 0;           // tara_embalagem
    double taraTotal = 0;               // TARA_TOTAL: packaging total for the piece count
};

// Everything the tare is made of.
struct TareInputs {
    bool hasTareRow = false;            // Q_Tara has a row
    TareRow tara;
    // Product details (Q_DetalhesProduto) and the company's parameters (Q_Parametros).
    QString tipoClassificacao;          // "CCO" products carry trolley and hook
    int utilizaGancheira = 0;
    double produtoTaraCarretilha = 0, produtoTaraGancheira = 0;
    double parametroTaraCarretilha = 0, parametroTaraGancheira = 0;
    double vTaraTotalRecipiente = 0;    // container + rods (containerTare)
};

// The tare and its components, as the station's fields of the same names.
struct TareResult {
    double p_tara = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    double peso_embalagem_externa = 0;
    double tara_embalagem = 0;
    double taraAgregada = 0;            // added back to the shown gross with plastic packaging
    double peso_embalagem_agregado = 0;
    bool vUtilizaEmbalagemPlastica = false;
    bool negative = false;              // refused: show negativeTareMessage() and stop
};
// p_tara = (programmed tare when above 0, else the packaging total for the piece count)
//        - (packaging - plastic packaging, with plastic packaging only)
//        + trolley + hook (CCO products) + container and rods.
TareResult computeTare(const TareInputs &in);
// "O valor da tara não pode ser menor que zero! ..." (warning, the command ends).
QString negativeTareMessage();

// Industrial container and rods of a product (ConfiguraTaraRecipiente).
struct ContainerSetup {
    bool panelVisible = false;          // pnlTaraRecipienteIndustrial; enables "<Alt+F6>Tara"
    double vtaraVara = 0;               // tare of one rod
    int taresGroupHeight = 144;         // "Taras": 174 with the container panel
};
ContainerSetup containerSetup(int utilizaRecipienteIndustrial, double taraVara);

// The container and rods tare (CalculaTaraRecipiente). `active`: the container list is open
// and the container panel visible; otherwise everything, the rods included, is 0.
struct ContainerTare {
    double containerWeight = 0;         // lblTaraRecipiente
    double vTaraTotalRecipiente = 0;
    double vTaraTotalVara = 0;          // lblTaraVara
    int rods = 0;                       // edtVaras
};
ContainerTare containerTare(bool active, double containerWeight, int rods, double vtaraVara);

// Weighing on the scale: the net weight and the gross shown (with plastic packaging the
// shown gross is scale - p_tara + taraAgregada).
double netWeight(double gross, const TareResult &t);
double shownScaleGross(double scaleWeight, const TareResult &t);

} // namespace station

// The arithmetic of product entry: the tare and its components, the container and rods,
// the net and shown weights, the weight range, the piece count with its limits and the
// standard weight.

#include "rules/tare.h"
#include "rules/weight_range.h"

#include <QtTest>

using namespace station;

// Registers TareInputs with Qt's meta-type system, so the tare rows can hold it in a QTest column
// and QFETCH can read it back.
Q_DECLARE_METATYPE(station::TareInputs)

class EntryArithmeticTest : public QObject {
    Q_OBJECT

private slots:
    void tare_data();
    void tare();
    void plasticPackagingShowsGrossWithPackaging();
    void rodsRecomputeTheWholeTare();
    void containerSetup();
    void weightRange_data();
    void weightRange();
    void pieceCountProposal_data();
    void pieceCountProposal();
    void pieceCountCheck_data();
    void pieceCountCheck();
    void standardWeight_data();
    void standardWeight();
};

namespace {

// Builds tare inputs that always have a tare row: packaging weight, programmed packaging tare,
// packaging total, plastic flag and plastic weight. The plastic flag and weight default to 0, so a
// call with three values describes packaging without plastic.
TareInputs packaging(double peso, double prg, double total, int plastic = 0, double plasticWeight = 0)
{
    TareInputs in;
    in.hasTareRow = true;
    in.tara.pesoEmbalagem = peso;
    in.tara.taraEmbalagemPrg = prg;
    in.tara.taraTotal = total;
    in.tara.utilizaEmbalagemPlastica = plastic;
    in.tara.pesoEmbalagemPlastica = plasticWeight;
    return in;
}

// Takes the inputs by value and returns the changed copy, so it can wrap a packaging(...) call. It
// sets the type to "CCO", the hook flag, and the trolley and hook weights from both the product
// and the parameters.
TareInputs cco(TareInputs in, double prodCarretilha, double paramCarretilha, int gancheira,
               double prodGancheira, double paramGancheira)
{
    in.tipoClassificacao = QStringLiteral("CCO");
    in.produtoTaraCarretilha = prodCarretilha;
    in.parametroTaraCarretilha = paramCarretilha;
    in.utilizaGancheira = gancheira;
    in.produtoTaraGancheira = prodGancheira;
    in.parametroTaraGancheira = paramGancheira;
    return in;
}

// Returns a copy of the inputs with only the container total changed; that total is the container
// plus its rods.
TareInputs withContainer(TareInputs in, double total)
{
    in.vTaraTotalRecipiente = total;
    return in;
}

} // namespace

// Each row gives the inputs and the expected tare, trolley, hook and negative flag. A programmed
// 0.6 beats the total 0.9, and with a programmed 0 the total 0.9 is used. CCO rows add the trolley
// and hook to the packaging total 0.5, and a nonzero product value is taken over the parameter:
// 0.5 + 2.5 + 0.7 = 3.7 and 0.5 + 3.0 + 0.9 = 4.4.
void EntryArithmeticTest::tare_data()
{
    QTest::addColumn<TareInputs>("in");
    QTest::addColumn<double>("tara");
    QTest::addColumn<double>("carretilha");
    QTest::addColumn<double>("gancheira");
    QTest::addColumn<bool>("negative");

    QTest::newRow("programmed tare wins over the packaging total")
        << packaging(0.4, 0.6, 0.9) << 0.6 << 0.0 << 0.0 << false;
    QTest::newRow("no programmed tare: packaging total for the pieces")
        << packaging(0.4, 0, 0.9) << 0.9 << 0.0 << 0.0 << false;
    QTest::newRow("plastic 0.05 in packaging 0.40, programmed 0.40")
        << packaging(0.4, 0.4, 0.9, 1, 0.05) << 0.05 << 0.0 << 0.0 << false;
    // With the plastic flag at 0, the same weights give the programmed 0.4, so the 0.05 counts
    // only when the flag is 1.
    QTest::newRow("plastic flag 0 ignores the plastic weight")
        << packaging(0.4, 0.4, 0.9, 0, 0.05) << 0.4 << 0.0 << 0.0 << false;
    QTest::newRow("CCO: product trolley, hook from the parameters")
        << cco(packaging(0.4, 0, 0.5), 2.5, 3.0, 1, 0, 0.7) << 3.7 << 2.5 << 0.7 << false;
    QTest::newRow("CCO: parameters' trolley, product hook")
        << cco(packaging(0.4, 0, 0.5), 0, 3.0, 1, 0.9, 0.7) << 4.4 << 3.0 << 0.9 << false;
    // Hook flag 0 drops the hook although both hook values are nonzero: 0.5 + 2.5 = 3.0, with hook
    // 0.
    QTest::newRow("CCO without hook") << cco(packaging(0.4, 0, 0.5), 2.5, 3.0, 0, 0.9, 0.7) << 3.0
                                      << 2.5 << 0.0 << false;
    // The lambda builds a full CCO input and then switches the type to "CSO". Every trolley and
    // hook value is present, yet the result stays the packaging total 0.5 with zero trolley and
    // hook.
    QTest::newRow("not CCO: no trolley or hook")
        << [] { TareInputs in = cco(packaging(0.4, 0, 0.5), 2.5, 3.0, 1, 0.9, 0.7);
                in.tipoClassificacao = QStringLiteral("CSO"); return in; }()
        << 0.5 << 0.0 << 0.0 << false;
    // The container total is added to the packaging total: 0.5 + 1.95 = 2.45.
    QTest::newRow("container and rods added") << withContainer(packaging(0.4, 0, 0.5), 1.95) << 2.45
                                              << 0.0 << 0.0 << false;
    // A default TareInputs has no tare row, so the container's 1.2 alone makes up the tare.
    QTest::newRow("no tare row: container only") << withContainer(TareInputs(), 1.2) << 1.2 << 0.0
                                                 << 0.0 << false;
    // Both plastic rows fit this rule: chosen tare minus packaging weight plus plastic weight.
    // Above it gives 0.4 - 0.4 + 0.05 = 0.05, and here 0.2 - 0.5 + 0.05 = -0.25; a result below
    // zero sets the negative flag.
    QTest::newRow("plastic heavier adjustment than the tare: negative")
        << packaging(0.5, 0, 0.2, 1, 0.05) << -0.25 << 0.0 << 0.0 << true;
}

// The tare is compared within 1e-9, because sums such as 0.5 + 2.5 + 0.7 need not come out exact
// in double arithmetic. Trolley, hook and flag are compared directly.
void EntryArithmeticTest::tare()
{
    QFETCH(TareInputs, in);
    QFETCH(double, tara);
    QFETCH(double, carretilha);
    QFETCH(double, gancheira);
    QFETCH(bool, negative);
    const TareResult r = computeTare(in);
    // On failure, the message prints the computed tare to six decimals.
    QVERIFY2(qAbs(r.p_tara - tara) < 1e-9, qPrintable(QString::number(r.p_tara, 'f', 6)));
    QCOMPARE(r.p_pesoCarretilha, carretilha);
    QCOMPARE(r.p_pesoGancheira, gancheira);
    QCOMPARE(r.negative, negative);
    // The outer packaging weight must equal the input packaging weight when a tare row exists, and
    // 0 when it does not. This is checked on every row.
    QCOMPARE(r.peso_embalagem_externa, in.hasTareRow ? in.tara.pesoEmbalagem : 0.0);
}

void EntryArithmeticTest::plasticPackagingShowsGrossWithPackaging()
{
    // These are the inputs of the plastic row in tare_data, whose tare is 0.05. The aggregated
    // tare keeps the programmed 0.4, and the aggregated packaging holds the plastic 0.05.
    const TareResult t = computeTare(packaging(0.4, 0.4, 0.9, 1, 0.05));
    QVERIFY(t.vUtilizaEmbalagemPlastica);
    QCOMPARE(t.taraAgregada, 0.4);
    QCOMPARE(t.peso_embalagem_agregado, 0.05);
    // Scale weighing: net = scale - 0.05, the shown gross adds the packaging back.
    QVERIFY(qAbs(netWeight(10.0, t) - 9.95) < 1e-9);
    // 10.35 is the net 9.95 plus the aggregated tare 0.4.
    QVERIFY(qAbs(shownScaleGross(10.0, t) - 10.35) < 1e-9);
    // Without plastic packaging the shown gross is the scale's weight.
    QCOMPARE(shownScaleGross(10.0, computeTare(packaging(0.4, 0.4, 0.9))), 10.0);
}

void EntryArithmeticTest::rodsRecomputeTheWholeTare()
{
    // Six pieces give a packaging total of 0.9; the container weighs 1.2 and a rod 0.25.
    TareInputs in = packaging(0.4, 0, 0.9);
    // containerTare takes the panel state, container weight, rod count and rod weight. Two rods of
    // 0.25 give 0.5, and the container total is 1.2 + 0.5 = 1.7.
    const ContainerTare two = containerTare(true, 1.2, 2, 0.25);
    QCOMPARE(two.vTaraTotalVara, 0.5);
    QCOMPARE(two.vTaraTotalRecipiente, 1.7);
    in.vTaraTotalRecipiente = two.vTaraTotalRecipiente;
    // The tare is the packaging total plus the container total: 0.9 + 1.7 = 2.6.
    QVERIFY(qAbs(computeTare(in).p_tara - 2.6) < 1e-9);

    // Only the rods change: the whole tare follows, packaging total for the pieces included.
    const ContainerTare five = containerTare(true, 1.2, 5, 0.25);
    in.vTaraTotalRecipiente = five.vTaraTotalRecipiente;
    // Five rods give 1.25, so the tare becomes 0.9 + 1.2 + 1.25 = 3.35.
    QVERIFY(qAbs(computeTare(in).p_tara - (0.9 + 1.2 + 1.25)) < 1e-9);

    // A hidden panel or a closed list counts neither container nor rods.
    const ContainerTare off = containerTare(false, 1.2, 5, 0.25);
    // With the panel off, the rod count is zeroed as well as the weights, and the tare falls back
    // to the packaging total 0.9.
    QCOMPARE(off.rods, 0);
    QCOMPARE(off.vTaraTotalRecipiente, 0.0);
    in.vTaraTotalRecipiente = off.vTaraTotalRecipiente;
    QCOMPARE(computeTare(in).p_tara, 0.9);
}

// Flag 1 shows the panel, keeps the rod weight and gives a tares group height of 174. Flags 0 and
// 2 hide the panel, zero the rod weight and give 144, 30 less. Only flags 0, 1 and 2 are checked.
void EntryArithmeticTest::containerSetup()
{
    const ContainerSetup with = station::containerSetup(1, 0.25);
    QVERIFY(with.panelVisible);
    QCOMPARE(with.vtaraVara, 0.25);
    QCOMPARE(with.taresGroupHeight, 174);
    for (int flag : {0, 2}) {
        const ContainerSetup without = station::containerSetup(flag, 0.25);
        QVERIFY(!without.panelVisible);
        QCOMPARE(without.vtaraVara, 0.0);
        QCOMPARE(without.taresGroupHeight, 144);
    }
}

// Without item limits, gross 10 gives a range of 7 to 17, or 9 to 19 on a bone-in line. A nonzero
// item limit replaces only its own side, so either side can be replaced alone. A bone-in line
// ignores item limits, and gross 0 without limits gives 0 to 0.
void EntryArithmeticTest::weightRange_data()
{
    QTest::addColumn<bool>("boneIn");
    QTest::addColumn<double>("bruto");
    QTest::addColumn<double>("limiteMinimo");
    QTest::addColumn<double>("limiteMaximo");
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::newRow("gross 10, no item limits: 7 to 17") << false << 10.0 << 0.0 << 0.0 << 7.0 << 17.0;
    QTest::newRow("bone-in line, gross 10: 9 to 19") << true << 10.0 << 0.0 << 0.0 << 9.0 << 19.0;
    QTest::newRow("item limits win") << false << 10.0 << 8.0 << 12.0 << 8.0 << 12.0;
    QTest::newRow("only the item's maximum") << false << 10.0 << 0.0 << 12.0 << 7.0 << 12.0;
    QTest::newRow("only the item's minimum") << false << 10.0 << 9.5 << 0.0 << 9.5 << 17.0;
    QTest::newRow("bone-in line ignores item limits") << true << 10.0 << 8.0 << 12.0 << 9.0 << 19.0;
    QTest::newRow("no gross weight, no limits") << false << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

// Both bounds are derived from the gross, so they are compared within 1e-9 rather than exactly.
void EntryArithmeticTest::weightRange()
{
    QFETCH(bool, boneIn);
    QFETCH(double, bruto);
    QFETCH(double, limiteMinimo);
    QFETCH(double, limiteMaximo);
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    const WeightRange r = station::weightRange(boneIn, bruto, limiteMinimo, limiteMaximo);
    QVERIFY(qAbs(r.peso_minimo - minimo) < 1e-9);
    QVERIFY(qAbs(r.peso_maximo - maximo) < 1e-9);
}

// The internal-labels row also sets portioned and lots per box, yet gives 1, so that check takes
// precedence. The portioned row also sets lots per box and gives 5. A range with minimum equal to
// maximum proposes that number (12); any other range proposes the packaging quantity 8. A bone-in
// line with piece entry proposes 8 even for 12 to 12.
void EntryArithmeticTest::pieceCountProposal_data()
{
    QTest::addColumn<bool>("boneIn");
    QTest::addColumn<bool>("exige");
    QTest::addColumn<bool>("portioned");
    QTest::addColumn<bool>("lotsPerBox");
    QTest::addColumn<bool>("informar");
    QTest::addColumn<int>("minimo");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("editable");
    // Packaging quantity 8; portioned bar code of 5 pieces.
    QTest::newRow("item range 12 to 12 proposes 12") << false << false << false << false << true << 12 << 12 << 12 << true;
    QTest::newRow("item range 10 to 12 proposes the packaging") << false << false << false << false << true << 10 << 12 << 8 << true;
    QTest::newRow("only a maximum: packaging") << false << false << false << false << true << 0 << 12 << 8 << true;
    QTest::newRow("internal labels: 1, read-only") << false << true << true << true << true << 12 << 12 << 1 << false;
    QTest::newRow("portioned: its pieces, read-only") << false << false << true << true << true << 12 << 12 << 5 << false;
    QTest::newRow("lots per box: 0, read-only") << false << false << false << true << true << 12 << 12 << 0 << false;
    QTest::newRow("line without piece entry: 1, read-only") << false << false << false << false << false << 12 << 12 << 1 << false;
    QTest::newRow("bone-in with piece entry: packaging") << true << false << false << false << true << 12 << 12 << 8 << true;
    QTest::newRow("bone-in with internal labels: 1") << true << true << false << false << true << 0 << 0 << 1 << false;
    QTest::newRow("bone-in without piece entry: 1, read-only") << true << false << false << false << false << 0 << 0 << 1 << false;
}

void EntryArithmeticTest::pieceCountProposal()
{
    // Portioned pieces are fixed at 5 and the packaging quantity at 8 for every row, so the
    // expected count shows which source was chosen.
    PieceCountInputs in;
    QFETCH(bool, boneIn);
    QFETCH(bool, exige);
    QFETCH(bool, portioned);
    QFETCH(bool, lotsPerBox);
    QFETCH(bool, informar);
    QFETCH(int, minimo);
    QFETCH(int, maximo);
    QFETCH(int, count);
    QFETCH(bool, editable);
    in.boneInLine = boneIn;
    in.exigeEtiquetaInterna = exige;
    in.portionedRead = portioned;
    in.portionedPieces = 5;
    in.lotsPerBoxWithPanel = lotsPerBox;
    in.informarQtdePecas = informar;
    in.qtdMinimaPecas = minimo;
    in.qtdMaximaPecas = maximo;
    in.quantidadeEmbalagem = 8;
    const PieceCountProposal p = proposePieceCount(in);
    QCOMPARE(p.count, count);
    QCOMPARE(p.editable, editable);
}

// Both bounds are inclusive, since 10 and 12 are in range. A count of 0 is in range even below the
// minimum. Out of range is refused with validation and accepted without it. Only the lots-per-box
// row resets to 0, and a range of 0 to 0 under validation refuses 5.
void EntryArithmeticTest::pieceCountCheck_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("minimo");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<bool>("valida");
    QTest::addColumn<bool>("lotsPerBox");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("reset");
    // The outcome constants are copied into ints, so they fit the int column and compare with
    // int(c.outcome).
    const int in = PieceCheck::InRange, accepted = PieceCheck::OutOfRangeAccepted, refused = PieceCheck::Refused;
    QTest::newRow("0 is always accepted") << 0 << 10 << 12 << true << false << in << false;
    QTest::newRow("minimum") << 10 << 10 << 12 << true << false << in << false;
    QTest::newRow("maximum") << 12 << 10 << 12 << true << false << in << false;
    QTest::newRow("below, validated: refused, focus stays") << 9 << 10 << 12 << true << false << refused << false;
    QTest::newRow("above, validated, lots per box: back to 0") << 13 << 10 << 12 << true << true << refused << true;
    QTest::newRow("above, not validated: accepted") << 13 << 10 << 12 << false << false << accepted << false;
    QTest::newRow("no item range, validated: refused") << 5 << 0 << 0 << true << false << refused << false;
}

void EntryArithmeticTest::pieceCountCheck()
{
    QFETCH(int, pieces);
    QFETCH(int, minimo);
    QFETCH(int, maximo);
    QFETCH(bool, valida);
    QFETCH(bool, lotsPerBox);
    QFETCH(int, outcome);
    QFETCH(bool, reset);
    const PieceCheck c = checkPieceCount(pieces, minimo, maximo, valida, lotsPerBox);
    QCOMPARE(int(c.outcome), outcome);
    QCOMPARE(c.resetToZero, reset);
    // A refusal fills the row's bounds into %1 and %2, giving "(10 a 12)" for these rows; every
    // other outcome must carry an empty message.
    if (outcome == PieceCheck::Refused) {
        QCOMPARE(c.message,
                 QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em "
                                "Programação de Produção - Detalhes Programação de Produção - Aba - "
                                "Produtos a Produzir (%1 a %2) !").arg(minimo).arg(maximo));
    } else {
        QVERIFY(c.message.isEmpty());
    }
}

// With packaging 0.5 and programmed 0.5 the tare is 0.5, so value 10 records 9.5 and shows a gross
// of 10. With plastic packaging it records 10 - 0.05 = 9.95 and shows 10.35. Zero is not
// confirmable, and a negative value is confirmable but not applied. Every row that is not applied
// expects 0 for both the recorded weight and the shown gross.
void EntryArithmeticTest::standardWeight_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("plastic");
    QTest::addColumn<bool>("confirmable");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<double>("gravar");
    QTest::addColumn<double>("shownGross");
    QTest::newRow("standard weight 10, tare 0.5") << 10.0 << true << false << true << true << 9.5 << 10.0;
    QTest::newRow("plastic packaging: gross shows the packaging") << 10.0 << true << true << true << true << 9.95 << 10.35;
    QTest::newRow("0: not confirmable") << 0.0 << true << false << false << false << 0.0 << 0.0;
    QTest::newRow("negative: confirmable, nothing applied") << -1.0 << true << false << true << false << 0.0 << 0.0;
    QTest::newRow("not ticked: nothing applied") << 10.0 << false << false << true << false << 0.0 << 0.0;
}

void EntryArithmeticTest::standardWeight()
{
    QFETCH(double, value);
    QFETCH(bool, ticked);
    QFETCH(bool, plastic);
    QFETCH(bool, confirmable);
    QFETCH(bool, apply);
    QFETCH(double, gravar);
    QFETCH(double, shownGross);
    // The plastic inputs are those of the plastic tare row. The plain inputs have a programmed
    // tare of 0.5, which becomes the tare.
    const TareResult t = plastic ? computeTare(packaging(0.4, 0.4, 0.9, 1, 0.05))
                                 : computeTare(packaging(0.5, 0.5, 0.9));
    const StandardWeightExit e = standardWeightExit(value, ticked, t);
    QCOMPARE(e.confirmable, confirmable);
    QCOMPARE(e.apply, apply);
    QVERIFY(qAbs(e.pesoGravar - gravar) < 1e-9);
    QVERIFY(qAbs(e.shownGross - shownGross) < 1e-9);
    // The shown net must equal the recorded weight in every row, including the zeros of rows that
    // are not applied.
    QVERIFY(qAbs(e.shownNet - gravar) < 1e-9);
    // The proposed standard gross is the product's net + the tare.
    QVERIFY(qAbs(standardGross(9.5, t) - (9.5 + t.p_tara)) < 1e-9);
    // A portioned gross follows the same rule as the standard gross: 2.0 plus the tare.
    QVERIFY(qAbs(portionedGross(2.0, t) - (2.0 + t.p_tara)) < 1e-9);
}

// QTEST_GUILESS_MAIN runs every private slot under a QCoreApplication, and each *_data slot feeds
// the slot of the same name. The .moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(EntryArithmeticTest)
#include "entry_arithmetic_test.moc"

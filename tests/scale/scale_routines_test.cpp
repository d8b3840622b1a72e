// The scale-model routines and the weighing rules: which frames show a weight, when a weight
// becomes confirmable, the zero return after an issued box, the Lider switch-on rule, the
// frame shapes each model accepts, polled answers, and the scale file's reading and ring.

#include "scale/frame_parser.h"
#include "scale/scale_routines.h"

#include <QtTest>

using namespace station;

// RotinaBalanca is a data column in frames_data and routineChoice_data, so QTest needs it as a
// meta-type.
Q_DECLARE_METATYPE(station::RotinaBalanca)

namespace {

const QString STX = QStringLiteral("\x02");
const QString ETX = QStringLiteral("\x03");
const QString CR = QStringLiteral("\r");

// Toledo: STX, any character, status, any character, six digits, CR.
QString toledo(const QString &digits, QChar status = QLatin1Char('E'))
{
    // The default status 'E' is the stable character of parametrosDe and 'O' is the oscillation
    // one; the character before the status is always '0'.
    return STX + QLatin1Char('0') + status + QLatin1Char(' ') + digits + CR;
}
// Lider: a broken frame before, the weight with its point and status, a broken frame after.
QString lider(const QString &weight, QChar status = QLatin1Char('E'))
{
    // Only the STX…ETX pair in the middle is whole. The retornaValor rows show that only the
    // content of that pair is kept, here weight plus status, and the "A" before it and "002."
    // after it are dropped.
    return QStringLiteral("A") + ETX + STX + weight + status + ETX + STX + QStringLiteral("002.");
}
// LibraTek: a body of `length` characters with the weight in its last seven.
QString libratek(const QString &weight7, int length = 25, QChar status = QLatin1Char('E'))
{
    // Example for length 25: "E 0001" (6 characters) is padded with blanks to 18, and the
    // seven-character weight brings the body between STX and CR to 25. With 24 or 26 the body is
    // one shorter or longer.
    return STX + (QString(status) + QStringLiteral(" 0001")).leftJustified(length - 7, QLatin1Char(' ')) + weight7 + CR;
}
// Digitron: STX, status, blank, six digits, CR.
QString digitron(const QString &digits, QChar status = QLatin1Char('E'))
{
    // If STX counts as position 1, the status is at 2 and the digits start at 4, which is where
    // parametrosDe puts the Digitron weight.
    return STX + status + QLatin1Char(' ') + digits + CR;
}

TParametrizacaoPeriferico parametrosDe(RotinaBalanca rotina)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.CaracterInicio = 2;
    // The Lider frames here end on ETX (3) and all the others on CR (13).
    p.CaracterFim = rotina == RotinaBalanca::Lider ? 3 : 13;
    p.CaracterEstab = QStringLiteral("E");
    p.CaracterOsc = QStringLiteral("O");
    p.NumeroDecimais = 3;
    p.TamanhoString = 6;
    p.PosicoesInicioEstab = 2;
    p.PosicoesInicioPeso = rotina == RotinaBalanca::Digitron ? 4 : 3;
    p.UtilizaEstabilizacaoBalanca = 1;
    // Only the generic routine gets type "G"; the others have an empty type.
    p.TipoRotinaBalanca = rotina == RotinaBalanca::Generica ? QStringLiteral("G") : QString();
    return p;
}

// The window's side of a reading: the shown texts, the lamp and the automatic prints.
struct Janela {
    QString bruto, liquido;
    bool confirmavel = false;
    int impressoesAutomaticas = 0;
    void aplica(const ResultadoLeitura &r)
    {
        // The optional texts replace the shown ones only when present, and Inalterada leaves the
        // lamp as it was, the same way the window applies a result.
        if (r.bruto)
            bruto = *r.bruto;
        if (r.liquido)
            liquido = *r.liquido;
        if (r.confirmacao != Confirmacao::Inalterada)
            confirmavel = r.confirmacao == Confirmacao::Confirmavel;
        if (r.ativaPesagemAutomatica)
            ++impressoesAutomaticas;
    }
};

} // namespace

class ScaleRoutinesTest : public QObject {
    Q_OBJECT

    EntradaLeitura entrada(RotinaBalanca rotina) const
    {
        EntradaLeitura in;
        in.parametros = parametrosDe(rotina);
        in.detalhesAbertos = true;
        // The defaults are a limit of 0.5 with weight limits on. frames() overrides both from its
        // columns, and the other tests change only what they examine.
        in.limite_peso = 0.5;
        in.produtoMostrado = true;
        in.pesagemAtiva = true;
        in.validaPesoMinimoMaximo = true;
        in.parametrizado = true;
        return in;
    }

private slots:
    void frames_data()
    {
        QTest::addColumn<RotinaBalanca>("rotina");
        QTest::addColumn<QStringList>("quadros");
        QTest::addColumn<bool>("novaPesagem");     // armed at the start
        QTest::addColumn<bool>("validaPeso");      // weight limits in force
        QTest::addColumn<double>("limite");
        QTest::addColumn<bool>("confirmavel");     // the lamp after the last frame
        QTest::addColumn<QString>("bruto");        // the gross shown after the last frame

        const auto T = RotinaBalanca::Toledo;
        const QString t1234 = toledo(QStringLiteral("001234"));
        // A single stable Toledo frame shows 1.234 but does not turn the lamp on; the next row
        // shows that a second equal frame does.
        QTest::newRow("toledo: one stable frame shows the weight") << T << QStringList{t1234} << true << true << 0.5 << false << "1.234";
        QTest::newRow("toledo: the second equal frame is confirmable") << T << QStringList{t1234, t1234} << true << true << 0.5 << true << "1.234";
        QTest::newRow("toledo: further equal frames stay confirmable") << T << QStringList{t1234, t1234, t1234, t1234} << true << true << 0.5 << true << "1.234";
        // A different weight shows at once and turns the lamp off, and two frames of it are needed
        // again.
        QTest::newRow("toledo: another weight switches the lamp off")
            << T << QStringList{t1234, t1234, toledo("001300")} << true << true << 0.5 << false << "1.300";
        QTest::newRow("toledo: the other weight twice is confirmable")
            << T << QStringList{t1234, t1234, toledo("001300"), toledo("001300")} << true << true << 0.5 << true << "1.300";
        QTest::newRow("toledo: an unstable frame switches the lamp off")
            << T << QStringList{t1234, t1234, toledo("001250", QLatin1Char('O'))} << true << true << 0.5 << false << "1.250";
        // With weight limits on and a limit of 0.5, 0.950 never becomes confirmable, even after
        // three frames. Without limits two frames are enough.
        QTest::newRow("toledo: 0.950 kg never with weight limits")
            << T << QStringList{toledo("000950"), toledo("000950"), toledo("000950")} << true << true << 0.5 << false << "0.950";
        QTest::newRow("toledo: 0.950 kg without weight limits")
            << T << QStringList{toledo("000950"), toledo("000950")} << true << false << 0.5 << true << "0.950";
        // Starting disarmed (an issued box), the same 1.234 never turns the lamp on.
        QTest::newRow("toledo: after an issued box the same box does not count")
            << T << QStringList{t1234, t1234, t1234} << false << true << 0.5 << false << "1.234";
        // A zero between the frames arms the reading again, so the next two equal 1.234 frames are
        // confirmable.
        QTest::newRow("toledo: after an issued box a zero arms the next one")
            << T << QStringList{t1234, t1234, toledo("000000"), t1234, t1234} << false << true << 0.5 << true << "1.234";
        QTest::newRow("toledo: a stable zero is not confirmable")
            << T << QStringList{t1234, t1234, toledo("000000")} << true << true << 0.5 << false << "0.000";
        // A weight under the limit (0.300 < 0.5) also re-arms, but only when weight limits are in
        // force, as the next row shows.
        QTest::newRow("toledo: under the lower limit arms the next box")
            << T << QStringList{toledo("000300"), t1234, t1234} << false << true << 0.5 << true << "1.234";
        QTest::newRow("toledo: under the lower limit does not arm without weight limits")
            << T << QStringList{toledo("000300"), t1234, t1234} << false << false << 0.5 << false << "1.234";
        // The box stays on the scale after a product change: disarmed and without limits, four
        // equal frames leave the lamp off.
        QTest::newRow("toledo: product change with the box on the scale")
            << T << QStringList{t1234, t1234, t1234, t1234} << false << false << 0.5 << false << "1.234";
        QTest::newRow("toledo: a frame without its end character changes nothing")
            << T << QStringList{t1234, t1234, STX + QStringLiteral("0E 001300")} << true << true << 0.5 << true << "1.234";

        const auto L = RotinaBalanca::Lider;
        const QString l15 = lider(QStringLiteral("001.500"));
        // Lider needs four equal frames where Toledo needs two.
        QTest::newRow("lider: three equal frames are not enough") << L << QStringList{l15, l15, l15} << true << false << 0.5 << false << "001.500";
        QTest::newRow("lider: four equal frames are confirmable") << L << QStringList{l15, l15, l15, l15} << true << false << 0.5 << true << "001.500";
        QTest::newRow("lider: an oscillating frame is not confirmable")
            << L << QStringList{l15, l15, l15, l15, lider("001.500", QLatin1Char('O'))} << true << false << 0.5 << false << "001.500";
        // With limits, 0.400 stays unconfirmable even after four stable frames, because it is
        // under 0.5.
        QTest::newRow("lider: under the lower limit with weight limits")
            << L << QStringList{lider("000.400"), lider("000.400"), lider("000.400"), lider("000.400")} << true << true << 0.5 << false << "000.400";

        const auto B = RotinaBalanca::LibraTek;
        const QString b15 = libratek(QStringLiteral("001.500"));
        QTest::newRow("libratek: two equal frames are confirmable") << B << QStringList{b15, b15} << true << false << 0.5 << true << "1.500";
        // A body one character shorter or longer than 25 is not read: the 2.500 in it is not
        // shown, and the lamp stays on from the 1.500 frames.
        QTest::newRow("libratek: a body of 24 characters changes nothing")
            << B << QStringList{b15, b15, libratek(QStringLiteral("002.500"), 24)} << true << false << 0.5 << true << "1.500";
        QTest::newRow("libratek: a body of 26 characters changes nothing")
            << B << QStringList{b15, b15, libratek(QStringLiteral("002.500"), 26)} << true << false << 0.5 << true << "1.500";
        // An unstable LibraTek frame shows no weight at all, unlike Toledo and Digitron.
        QTest::newRow("libratek: unstable frames show nothing")
            << B << QStringList{libratek(QStringLiteral("001.500"), 25, QLatin1Char('O'))} << true << false << 0.5 << false << "";

        const auto D = RotinaBalanca::Digitron;
        const QString d15 = digitron(QStringLiteral("001500"));
        QTest::newRow("digitron: positions count from the start character")
            << D << QStringList{d15, d15} << true << false << 0.5 << true << "1.500";
        // The 'O' status still shows 1.600 but turns the lamp off.
        QTest::newRow("digitron: an unstable status shows the weight, not confirmable")
            << D << QStringList{d15, d15, digitron(QStringLiteral("001600"), QLatin1Char('O'))} << true << false << 0.5 << false << "1.600";

        const auto G = RotinaBalanca::Generica;
        const QString g15 = STX + QStringLiteral("E001500") + CR;
        // For the generic routine one stable frame is enough, with no second equal frame needed.
        QTest::newRow("generic: a stable weight is confirmable") << G << QStringList{g15} << true << false << 0.5 << true << "1.500";
        QTest::newRow("generic: after an issued box the stable weight does not count")
            << G << QStringList{g15, g15} << false << false << 0.5 << false << "1.500";
        // Starting disarmed, a zero re-arms whether its status is stable or not, and the next
        // stable 1.500 is confirmable at once.
        QTest::newRow("generic: an unstable zero arms the next box")
            << G << QStringList{STX + QStringLiteral("O000000") + CR, g15} << false << false << 0.5 << true << "1.500";
        QTest::newRow("generic: a stable zero arms the next box")
            << G << QStringList{STX + QStringLiteral("E000000") + CR, g15} << false << false << 0.5 << true << "1.500";
        // Frames that lie: an exponent is no weight, a negative weight is never confirmable.
        QTest::newRow("toledo: an exponent in the weight field")
            << T << QStringList{toledo("1E5000"), toledo("1E5000")} << true << false << 0.5 << false << "";
        // A field that is no number shows nothing new: 1.234 stays, but the lamp goes off.
        QTest::newRow("toledo: an exponent after a weight keeps it unconfirmable")
            << T << QStringList{t1234, t1234, toledo("1E5000")} << true << false << 0.5 << false << "1.234";
        QTest::newRow("toledo: a negative field shown, never confirmable")
            << T << QStringList{toledo("-01234"), toledo("-01234"), toledo("-01234")} << true << false << 0.5 << false << "-1.234";
        QTest::newRow("lider: an exponent") << L << QStringList{lider("1E5"), lider("1E5"), lider("1E5"), lider("1E5")}
                                            << true << false << 0.5 << false << "";
        // "-0000012" has no point, so it is shown as "-012.000", but it is never confirmable.
        QTest::newRow("lider: negative, never confirmable")
            << L << QStringList{lider("-0000012"), lider("-0000012"), lider("-0000012"), lider("-0000012")} << true << false
            << 0.5 << false << "-012.000";
        // Seven digits exceed what the indicator writes, so nothing is shown.
        QTest::newRow("lider: beyond the indicator's digits")
            << L << QStringList{lider("1234567."), lider("1234567."), lider("1234567."), lider("1234567.")} << true << false
            << 0.5 << false << "";
        // Here the exponent field is shown as "0.000", unlike the empty text of the other
        // routines, and it is not confirmable.
        QTest::newRow("libratek: an exponent") << B << QStringList{libratek(QStringLiteral("1.0E+05")), libratek(QStringLiteral("1.0E+05"))}
                                               << true << false << 0.5 << false << "0.000";
        QTest::newRow("digitron: an exponent with its point")
            << D << QStringList{digitron(QStringLiteral("1.E+05")), digitron(QStringLiteral("1.E+05"))} << true << false << 0.5 << false << "";
        QTest::newRow("generic: an exponent") << G << QStringList{STX + QStringLiteral("E1E500") + CR, STX + QStringLiteral("E1E500") + CR}
                                              << true << false << 0.5 << false << "";
        QTest::newRow("generic: a negative weight shown, never confirmable")
            << G << QStringList{STX + QStringLiteral("E-01500") + CR, STX + QStringLiteral("E-01500") + CR} << true << false << 0.5
            << false << "-1.500";
        // A stable zero after a confirmable weight shows "0.000" and turns the lamp off.
        QTest::newRow("generic: a stable zero switches the lamp off")
            << G << QStringList{g15, STX + QStringLiteral("E000000") + CR} << true << false << 0.5 << false << "0.000";
    }

    void frames()
    {
        QFETCH(RotinaBalanca, rotina);
        QFETCH(QStringList, quadros);
        QFETCH(bool, novaPesagem);
        QFETCH(bool, validaPeso);
        QFETCH(double, limite);
        QFETCH(bool, confirmavel);
        QFETCH(QString, bruto);

        EntradaLeitura in = entrada(rotina);
        // These two columns override the defaults of entrada; the TBalanca positions below are the
        // same for every row.
        in.validaPesoMinimoMaximo = validaPeso;
        in.limite_peso = limite;
        TBalanca balanca;
        balanca.setPosicaoCaracterEstabilizacao(2);
        balanca.setCaracterPesoEstavel(QStringLiteral("E"));
        balanca.setPosicaoInicioPeso(3);
        balanca.setTamanhoPeso(6);
        balanca.setCasasDecimaisPeso(3);
        balanca.setUtilizaEstabilizacaoBalanca(1);
        EstadoPesagem e;
        e.Nova_Pesagem = novaPesagem;
        // Nova_Pesagem comes from the row, and the slots start fresh for every row, so the rows do
        // not share readings.
        e.reiniciaSlots(true);
        Janela w;
        for (const QString &q : quadros)
            w.aplica(LeituraBalanca(rotina, q, balanca, in, e));
        QCOMPARE(w.confirmavel, confirmavel);
        QCOMPARE(w.bruto, bruto);
    }

    void netAndPlasticPackaging()
    {
        EntradaLeitura in = entrada(RotinaBalanca::Toledo);
        in.p_tara = 0.234;
        EstadoPesagem e;
        e.Nova_Pesagem = true;
        Janela w;
        // A gross of 12.345 less the station tare 0.234 gives the net 12.111. QCOMPARE on doubles
        // compares fuzzily, so the Peso_Gravar check can be written as the same subtraction.
        w.aplica(LeituraToledo(toledo("012345"), in, e));
        QCOMPARE(w.bruto, QStringLiteral("12.345"));
        QCOMPARE(w.liquido, QStringLiteral("12.111"));
        QCOMPARE(e.Peso_Gravar, 12.345 - 0.234);
        in.vUtilizaEmbalagemPlastica = 1;
        in.taraAgregada = 0.1;
        w.aplica(LeituraToledo(toledo("012345"), in, e));
        // With plastic packaging and an aggregated tare of 0.1, the gross shown becomes net plus
        // 0.1 (12.111 + 0.1 = 12.211), and the net stays 12.111.
        QCOMPARE(w.bruto, QStringLiteral("12.211"));
        QCOMPARE(w.liquido, QStringLiteral("12.111"));
    }

    void automaticWeighingTakesTheArmingAway()
    {
        EntradaLeitura in = entrada(RotinaBalanca::Toledo);
        in.pesagemAutomatica = true;
        EstadoPesagem e;
        e.Nova_Pesagem = true;
        Janela w;
        // The same stable frame four times: the first confirmable reading prints, and later frames
        // find the reading disarmed.
        for (int i = 0; i < 4; ++i)
            w.aplica(LeituraToledo(toledo("001234"), in, e));
        // One print for the box, however long it stays on the scale.
        QCOMPARE(w.impressoesAutomaticas, 1);
        QVERIFY(!e.Nova_Pesagem);
        QVERIFY(!w.confirmavel);
    }

    void noProductAndInactiveWeighing()
    {
        EntradaLeitura in = entrada(RotinaBalanca::Toledo);
        EstadoPesagem e;
        e.Nova_Pesagem = true;
        // The slots are filled beforehand, so the check after the reading shows that a hidden
        // product zeroes them.
        e.nPeso1 = e.nPeso2 = e.nPeso3 = 5;
        in.produtoMostrado = false;
        // With no product shown the result carries no gross and leaves the lamp alone.
        const ResultadoLeitura r = LeituraToledo(toledo("001234"), in, e);
        QVERIFY(!r.bruto && r.confirmacao == Confirmacao::Inalterada);
        QCOMPARE(e.nPeso1 + e.nPeso2 + e.nPeso3, 0.0);
        in.produtoMostrado = true;
        in.pesagemAtiva = false;
        // With weighing inactive, every routine returns neither a text nor a lamp change, even for
        // a well-formed Toledo frame. The slots from the first part stay in e.
        for (auto rotina : {RotinaBalanca::Toledo, RotinaBalanca::Lider, RotinaBalanca::LibraTek,
                            RotinaBalanca::Digitron, RotinaBalanca::Generica}) {
            TBalanca balanca;
            const ResultadoLeitura s = LeituraBalanca(rotina, toledo("001234"), balanca, in, e);
            QVERIFY(!s.bruto && s.confirmacao == Confirmacao::Inalterada);
        }
    }

    void closedDetailsAreNeverConfirmable()
    {
        // Reading the lower limit from closed product details: the reading arms and nothing
        // becomes confirmable, in every model routine.
        for (auto rotina : {RotinaBalanca::Toledo, RotinaBalanca::LibraTek, RotinaBalanca::Digitron,
                            RotinaBalanca::Lider}) {
            EntradaLeitura in = entrada(rotina);
            in.detalhesAbertos = false;
            // With a limit of 0 and details closed, five readings of the same weight leave every
            // routine still armed and the lamp off.
            in.limite_peso = 0;
            EstadoPesagem e;
            Janela w;
            const QString q = rotina == RotinaBalanca::Toledo ? toledo("001500")
                : rotina == RotinaBalanca::LibraTek            ? libratek(QStringLiteral("001.500"))
                : rotina == RotinaBalanca::Digitron            ? digitron(QStringLiteral("001500"))
                                                               : lider(QStringLiteral("001.500"));
            for (int i = 0; i < 5; ++i)
                w.aplica(LeituraBalanca(rotina, q, *std::make_unique<TBalanca>(), in, e));
            QVERIFY2(!w.confirmavel, qPrintable(q));
            QVERIFY(e.Nova_Pesagem);
        }
    }

    void liderSwitchOnRule()
    {
        // Switched on with a 12 kg box on the scale and a lower limit of 2 kg: readings count as
        // 0 until the scale has come down to 2 kg or less.
        EntradaLeitura in = entrada(RotinaBalanca::Lider);
        in.validaPesoMinimoMaximo = false;
        in.limite_peso = 2;
        EstadoPesagem e;
        e.Nova_Pesagem = true;
        // The terminal has just been switched on (ligou 1), and the slots start fresh.
        e.ligou = 1;
        e.reiniciaSlots(true);
        Janela w;
        for (int i = 0; i < 6; ++i)
            w.aplica(LeituraLider(lider(QStringLiteral("012.000")), in, e));
        QVERIFY(!w.confirmavel);
        // While ligou is 1, 12 kg counts as 0: six frames still show "012.000", the lamp stays off
        // and ligou is still 1.
        QCOMPARE(e.ligou, 1.0);
        QCOMPARE(w.bruto, QStringLiteral("012.000"));
        // 2.000 is exactly the limit, and that clears ligou; "2 kg or less" includes 2.
        w.aplica(LeituraLider(lider(QStringLiteral("002.000")), in, e));
        QCOMPARE(e.ligou, 0.0);
        // From then on the Lider rule applies: four equal 12 kg frames turn the lamp on.
        for (int i = 0; i < 4; ++i)
            w.aplica(LeituraLider(lider(QStringLiteral("012.000")), in, e));
        QVERIFY(w.confirmavel);
    }

    void liderOnATerminalWithoutSerialPort()
    {
        // STX/ETX and the oscillation mark "I" whatever the item says.
        EntradaLeitura in = entrada(RotinaBalanca::Lider);
        // When unparametrized, the Lider routine ignores the item's start character (64 here) and
        // its oscillation "O".
        in.parametrizado = false;
        in.parametros.CaracterInicio = 64;
        in.validaPesoMinimoMaximo = false;
        EstadoPesagem e;
        e.Nova_Pesagem = true;
        Janela w;
        for (int i = 0; i < 4; ++i)
            w.aplica(LeituraLider(lider(QStringLiteral("001.500")), in, e));
        QVERIFY(w.confirmavel);
        // 'I' turns the lamp off, although the item's oscillation character is "O".
        w.aplica(LeituraLider(lider(QStringLiteral("001.500"), QLatin1Char('I')), in, e));
        QVERIFY(!w.confirmavel);
    }

    void retornaValor_data()
    {
        QTest::addColumn<QString>("quadro");
        QTest::addColumn<QString>("conteudo");
        QTest::newRow("leftovers of broken frames dropped")
            << QString(QStringLiteral("A") + ETX + STX + "001.500E" + ETX + STX + "002.") << "001.500E";
        // Of two complete pairs the later one is returned, without its STX and ETX.
        QTest::newRow("the last complete pair wins") << QString(STX + "1" + ETX + STX + "2" + ETX) << "2";
        // A start without an end, or an end without a start, gives an empty string, as does an
        // empty frame.
        QTest::newRow("no end") << QString(STX + "001.500E") << "";
        QTest::newRow("no start") << QString("001.500E" + ETX) << "";
        QTest::newRow("empty") << QString() << "";
    }
    void retornaValor()
    {
        QFETCH(QString, quadro);
        QFETCH(QString, conteudo);
        QCOMPARE(RetornaValor(STX, ETX, quadro), conteudo);
    }

    void polledAnswerIsConfirmableAtOnce()
    {
        EntradaLeitura in = entrada(RotinaBalanca::Generica);
        in.parametros.protocoloBalancaPrix = 1;
        in.validaPesoMinimoMaximo = true;
        TBalanca balanca;
        balanca.setPosicaoCaracterEstabilizacao(2);
        balanca.setCaracterPesoEstavel(QStringLiteral("E"));
        balanca.setPosicaoInicioPeso(3);
        balanca.setTamanhoPeso(6);
        balanca.setCasasDecimaisPeso(3);
        balanca.setUtilizaProtocoloPrt1(true);
        // The item's 'E' is not its oscillation 'O', yet the answer below carries 'O' and is still
        // confirmable.
        EstadoPesagem e;
        e.Nova_Pesagem = true;   // the print confirmation arms before it asks
        Janela w;
        // Even an unstable status: a polled answer is the weight asked for.
        w.aplica(LeituraGenerica(STX + QStringLiteral("O012345") + CR, balanca, in, e));
        QVERIFY(w.confirmavel);
        QCOMPARE(w.bruto, QStringLiteral("12.345"));
        // A net weight of 0 with weight limits is not.
        in.p_tara = 12.345;
        w.aplica(LeituraGenerica(STX + QStringLiteral("E012345") + CR, balanca, in, e));
        QVERIFY(!w.confirmavel);
    }

    void routineChoice_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<RotinaBalanca>("rotina");
        // Type "G" wins over any model, even TOLEDO.
        QTest::newRow("G is generic whatever the model") << "G" << "TOLEDO" << RotinaBalanca::Generica;
        // The model is trimmed and compared without regard to case; a type other than "G", such as
        // "M", does not change the choice.
        QTest::newRow("toledo, blanks and case") << "" << " toledo " << RotinaBalanca::Toledo;
        QTest::newRow("lider") << "M" << "LIDER" << RotinaBalanca::Lider;
        QTest::newRow("libratek") << "" << "LibraTek" << RotinaBalanca::LibraTek;
        QTest::newRow("digitron") << "" << "DIGITRON" << RotinaBalanca::Digitron;
        // A model outside the table gives Nenhuma, and the routines then read nothing.
        QTest::newRow("a model outside the table reads nothing") << "" << "FILIZOLA" << RotinaBalanca::Nenhuma;
    }
    void routineChoice()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, modelo);
        QFETCH(RotinaBalanca, rotina);
        QCOMPARE(escolheRotina(tipo, modelo), rotina);
    }

    void scaleFileLine_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("origem");
        QTest::addColumn<bool>("converte");
        QTest::addColumn<double>("peso");
        // Toledo takes the field after three characters with two decimals on origin "P" (1500
        // becomes 15.00) and one decimal on origin "T" (150.0).
        QTest::newRow("toledo: 15.00 kg") << "ABC001500" << "TOLEDO" << "P" << true << 15.0;
        QTest::newRow("toledo on origin T: 150.0 kg") << "ABC001500" << "TOLEDO" << "T" << true << 150.0;
        QTest::newRow("lider carries its point") << "0012.500 kg" << "LIDER" << "P" << true << 12.5;
        QTest::newRow("digitron carries its point") << "0012.500" << "digitron" << "P" << true << 12.5;
        // Models that are not in the table return the last weight passed in, which is 7.0 in
        // scaleFileLine.
        QTest::newRow("another model keeps the last weight") << "0012.500" << "FILIZOLA" << "P" << true << 7.0;
        // The "xx" inside the digits makes the line fail, and no value comes back.
        QTest::newRow("a damaged line") << "ABCxx1500" << "TOLEDO" << "P" << false << 0.0;
        // Lines that lie: only digits, a sign and one point, as an indicator writes them.
        QTest::newRow("lider: an exponent is not 100,000 kg") << "1E5" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: an exponent with its point") << "1.5e+02" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("toledo: an exponent in the field") << "ABC1E0005" << "TOLEDO" << "P" << false << 0.0;
        QTest::newRow("lider: a negative weight reads negative") << "-0000012" << "LIDER" << "P" << true << -12.0;
        // A negative Toledo field keeps its two decimals: "-00012" gives -0.12.
        QTest::newRow("toledo: a negative field") << "ABC-00012" << "TOLEDO" << "P" << true << -0.12;
        QTest::newRow("toledo: a plus sign") << "ABC+01500" << "TOLEDO" << "P" << true << 15.0;
        // Eight significant digits are too many. "09999.99" passes because its leading zero does
        // not count, giving six significant digits.
        QTest::newRow("lider: beyond the indicator's six digits") << "12345678" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: six digits and the point") << "99999.99" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: six digits with the point") << "09999.99" << "LIDER" << "P" << true << 9999.99;
        QTest::newRow("lider: two points") << "12.3.456" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: a sign after the digits") << "0012.50-" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: two signs") << "--0012.5" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: a blank inside") << "0012 500" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: infinity") << "inf" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: not a number") << "nan" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("digitron: hexadecimal") << "0x10" << "DIGITRON" << "P" << false << 0.0;
        QTest::newRow("lider: a thousands separator") << "1,234.5" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: a sign alone") << "-" << "LIDER" << "P" << false << 0.0;
        QTest::newRow("lider: a point alone") << "." << "LIDER" << "P" << false << 0.0;
        QTest::newRow("an empty line") << "" << "LIDER" << "P" << false << 0.0;
    }
    void scaleFileLine()
    {
        QFETCH(QString, linha);
        QFETCH(QString, modelo);
        QFETCH(QString, origem);
        QFETCH(bool, converte);
        QFETCH(double, peso);
        // The fourth argument is the last weight and is returned only for a model outside the
        // table. A line that is not a number gives no value at all.
        const std::optional<double> lido = PesoArquivoBalanca(linha, modelo, origem, 7.0);
        QCOMPARE(lido.has_value(), converte);
        if (converte)
            QCOMPARE(*lido, peso);
    }

    void scaleFileNegativeIsNeverStable()
    {
        // "-0000012": shown as -12 kg, never confirmable however often it comes.
        EntradaLeitura in = entrada(RotinaBalanca::Lider);
        in.limite_peso = 2;
        in.validaPesoMinimoMaximo = false;
        EstadoPesagem e;
        e.ligou = 0;
        // ligou 0 means this test starts after the switch-on, and the slots are empty.
        e.reiniciaSlots();
        const std::optional<double> lido = PesoArquivoBalanca(QStringLiteral("-0000012"), QStringLiteral("LIDER"),
                                                              QStringLiteral("P"), 0.0);
        QVERIFY(lido);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!LeituraArquivoBalanca(*lido, in, e).estavel);
        QCOMPARE(e.nPeso, -12.0);
        // The net of a negative gross is the negative tare. Here -12 gives -0.5, as does -0.2 in
        // the test below, so a negative gross counts as 0 before the tare comes off.
        QCOMPARE(LiquidoArquivoBalanca(e.nPeso, 0.5), -0.5);
    }

    void indicatorNumber_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("numero");
        QTest::addColumn<double>("valor");
        QTest::newRow("six digits") << "001234" << true << 1234.0;
        // Blanks and control characters around the number are dropped before it is read, but a
        // blank after the sign makes it fail.
        QTest::newRow("blanks and control characters around") << " \r 12.5\n" << true << 12.5;
        QTest::newRow("point last") << "00012." << true << 12.0;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("negative with leading zeros") << "-0000012" << true << -12.0;
        QTest::newRow("plus") << "+1.5" << true << 1.5;
        QTest::newRow("zero") << "000000" << true << 0.0;
        // Leading zeros are not counted, so "0000999999" still has only six significant digits and
        // reads as 999999.
        QTest::newRow("leading zeros do not count as digits") << "0000999999" << true << 999999.0;
        QTest::newRow("six significant digits with decimals") << "9999.99" << true << 9999.99;
        // Seven significant digits fail, with or without a point.
        QTest::newRow("seven significant digits") << "1234567" << false << 0.0;
        QTest::newRow("seven with a point") << "123.4567" << false << 0.0;
        QTest::newRow("exponent") << "1E5" << false << 0.0;
        QTest::newRow("lower-case exponent") << "1e5" << false << 0.0;
        QTest::newRow("negative exponent") << "5E-3" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("blank after the sign") << "- 5" << false << 0.0;
        QTest::newRow("sign only") << "+" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("comma") << "12,5" << false << 0.0;
        QTest::newRow("letters") << "IIIII" << false << 0.0;
        // Only ASCII digits count, so Arabic-Indic digits are no number.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢٣") << false << 0.0;
    }
    void indicatorNumber()
    {
        QFETCH(QString, texto);
        QFETCH(bool, numero);
        QFETCH(double, valor);
        const std::optional<double> v = numeroIndicador(texto);
        QCOMPARE(v.has_value(), numero);
        if (numero)
            QCOMPARE(*v, valor);
    }

    void scaleFileRing()
    {
        EntradaLeitura in = entrada(RotinaBalanca::Toledo);
        in.limite_peso = 2;
        EstadoPesagem e;
        // With no switch-on and the counter at 0, the ring starts empty.
        e.ligou = 0;
        e.contador = 0;
        e.reiniciaSlots();
        // The first two readings are never stable.
        QVERIFY(!LeituraArquivoBalanca(10.0, in, e).estavel);
        QVERIFY(!LeituraArquivoBalanca(10.2, in, e).estavel);
        // 10.0 matches the reading two before it, even with 10.2 between them.
        QVERIFY(LeituraArquivoBalanca(10.0, in, e).estavel);   // first and third equal
        // No tolerance: a third reading 0.1 away is not stable.
        QVERIFY(!LeituraArquivoBalanca(10.1, in, e).estavel);
    }

    void scaleFileSwitchOnAndLimit()
    {
        EntradaLeitura in = entrada(RotinaBalanca::Toledo);
        in.limite_peso = 2;
        in.validaPesoMinimoMaximo = true;
        EstadoPesagem e;
        e.ligou = 1;
        e.reiniciaSlots();
        // A box on the scale before the switch: read as 0, under the limit, the ring resets.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!LeituraArquivoBalanca(12.0, in, e).estavel);
        QCOMPARE(e.nPeso, 0.0);
        // 1.0 is under the limit of 2 and clears ligou; it is not stable itself.
        QVERIFY(!LeituraArquivoBalanca(1.0, in, e).estavel);
        QCOMPARE(e.ligou, 0.0);
        QVERIFY(!LeituraArquivoBalanca(12.0, in, e).estavel);
        QVERIFY(!LeituraArquivoBalanca(12.0, in, e).estavel);
        // After the switch-on rule is cleared, three equal readings of 12.0 are needed before the
        // third one is stable.
        QVERIFY(LeituraArquivoBalanca(12.0, in, e).estavel);
        // The net is gross minus tare, 12.0 - 0.5 = 11.5.
        QCOMPARE(LiquidoArquivoBalanca(12.0, 0.5), 11.5);
        QCOMPARE(LiquidoArquivoBalanca(-0.2, 0.5), -0.5);
    }

    void garbageNeverConfirms()
    {
        // Noise of every length through every routine: nothing becomes confirmable.
        QString ruido;
        for (int i = 0; i < 2000; ++i)
            ruido += QChar(char16_t((i * 37 + 11) % 256));
        for (auto rotina : {RotinaBalanca::Toledo, RotinaBalanca::Lider, RotinaBalanca::LibraTek,
                            RotinaBalanca::Digitron, RotinaBalanca::Generica}) {
            EntradaLeitura in = entrada(rotina);
            in.parametros.CaracterEstab = QStringLiteral("@");   // not in the noise's weight fields
            EstadoPesagem e;
            e.Nova_Pesagem = true;
            e.reiniciaSlots(true);
            TBalanca balanca;
            Janela w;
            // The prefixes have lengths 1, 98, 195 and so on up to 1941, which makes 21 frames of
            // growing length for each routine. The slots and the TBalanca carry over between them.
            for (int n = 1; n < ruido.size(); n += 97)
                w.aplica(LeituraBalanca(rotina, ruido.left(n), balanca, in, e));
            QVERIFY(!w.confirmavel);
        }
    }
};

QTEST_GUILESS_MAIN(ScaleRoutinesTest)
#include "scale_routines_test.moc"

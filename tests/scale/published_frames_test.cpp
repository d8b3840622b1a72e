// What real indicators send, byte for byte as their makers publish it, read with the terminal
// parameters a plant engineer sets for each kind: the stream goes through the packet splitter
// and the model routine, and each case says the weight shown, whether it is confirmable and
// how many boxes automatic weighing (or a polled scale's answers) issue.

#include "platform/com_data_packet.h"
#include "scale/frame_parser.h"
#include "scale/scale_routines.h"

#include <QtTest>

using namespace station;

// RotinaBalanca has to be known to Qt's meta-type system for QTest to carry it. Tipo, declared
// further down, needs the same for the data columns here.
Q_DECLARE_METATYPE(station::RotinaBalanca)

namespace {

// Each delimiter is a one-character string. STX has code 2 and CR code 13, the same codes the
// parameters below give as CaracterInicio and CaracterFim.
const QString STX = QStringLiteral("\x02");
const QString ETX = QStringLiteral("\x03");
const QString SOH = QStringLiteral("\x01");
const QString CR = QStringLiteral("\r");
const QString LF = QStringLiteral("\n");

// Toledo-type continuous output: STX, SWA, SWB, SWC, six weight digits, six tare digits, CR
// and the checksum (two's complement of the 7-bit sum of the bytes before it).
QString p03(char swb, const char *peso, const char *tara = "000000", char swa = '-')
{
    // The frame is 17 characters before its checksum: STX, three status characters, six weight
    // digits, six tare digits and CR.
    QString f = STX + QChar(swa) + QChar(swb) + QLatin1Char(' ') + QLatin1String(peso) + QLatin1String(tara) + CR;
    int soma = 0;
    for (QChar c : f)
        soma += c.unicode();
    // Worked example for p03('0', "599999"). STX 2, '-' 45, '0' 48 and ' ' 32 add up to 127. The
    // digits 5,9,9,9,9,9 give 338, six '0' tare digits give 288 and CR gives 13, so the sum is
    // 766. Since 766 = 5*128 + 126, (-766) & 0x7F is 2, which is STX itself. The splitter tests
    // below depend on exactly this case.
    return f + QChar(char16_t((-soma) & 0x7F));
}
QString vezes(const QString &quadro, int n)
{
    // A whole run of equal frames goes out as one chunk, so the splitter has to cut several frames
    // from a single handleText call.
    return quadro.repeated(n);
}
QString prix(const char *resposta)
{
    // The polled answer has no status character and no checksum; the letters or digits between STX
    // and ETX are the whole answer.
    return STX + QLatin1String(resposta) + ETX;
}
QString lider(const char *peso, char status)
{
    // The frame opens with SOH and closes with STX, which fits the Lider parameters below (start
    // 1, stop 2), so the trailing STX is the stop character and not a start.
    return SOH + QLatin1String(peso) + QLatin1Char(' ') + QChar(status) + STX;
}
QString wt1000(const char *corpo)
{
    // The body is followed by CR LF. The splitter for this kind stops on LF (10) and has no start
    // character, so each line becomes a packet.
    return QLatin1String(corpo) + CR + LF;
}
QString digitron(char status, const char *peso)
{
    // There is no start character, only the status, the six-character weight field and CR; the
    // Digitron parameters read the status at 1 and the weight from 2.
    return QChar(status) + QLatin1String(peso) + CR;
}

// The parameters a plant engineer sets for each kind of indicator.
enum class Tipo { Toledo, Toledo2Casas, Prix, Lider, WT, Digitron };

TParametrizacaoPeriferico parametros(Tipo t)
{
    TParametrizacaoPeriferico p;
    // Every kind starts out parametrized with stabilization on, and each case adds only the
    // characters and positions that kind needs.
    p.Parametrizado = true;
    p.UtilizaEstabilizacaoBalanca = 1;
    switch (t) {
    case Tipo::Toledo:
    case Tipo::Toledo2Casas:
        // STX .. CR; "0" a stable gross weight, "8" the same in motion.
        p.CaracterInicio = 2;
        p.CaracterFim = 13;
        p.CaracterEstab = QStringLiteral("0");
        p.CaracterOsc = QStringLiteral("8");
        // The two Toledo kinds differ only in decimals. "012345" read with 2 decimals gives
        // 123.45, which the expected text shows as "123.450".
        p.NumeroDecimais = t == Tipo::Toledo ? 3 : 2;
        break;
    case Tipo::Prix:
        // The answer STX ddddd ETX, read by the configurable parser; weight at 2, 5 digits.
        p.TipoRotinaBalanca = QStringLiteral("G");
        p.CaracterInicio = 2;
        p.CaracterFim = 3;
        p.PosicoesInicioPeso = 2;
        p.TamanhoString = 5;
        p.NumeroDecimais = 3;
        // When protocoloBalancaPrix is 1, le also switches on the Prt1 protocol of the TBalanca,
        // through setUtilizaProtocoloPrt1.
        p.protocoloBalancaPrix = 1;
        p.ComandoLeituraPrix = 5;
        break;
    case Tipo::Lider:
        // Start is SOH and stop is STX, matching what lider() builds; "E" marks stable and "I"
        // oscillating. No decimals are set here.
        p.CaracterInicio = 1;
        p.CaracterFim = 2;
        p.CaracterEstab = QStringLiteral("E");
        p.CaracterOsc = QStringLiteral("I");
        break;
    case Tipo::WT:
        // No start character; the frame ends with LF; "0" the stable flag of the WT1000 style.
        p.CaracterInicio = 0;
        p.CaracterFim = 10;
        p.CaracterEstab = QStringLiteral("0");
        break;
    case Tipo::Digitron:
        p.CaracterInicio = 0;
        p.CaracterFim = 13;
        p.CaracterEstab = QStringLiteral("E");
        p.CaracterOsc = QStringLiteral("I");
        // Example: for digitron('E', "01.234") the status 'E' is at 1 and "01.234" fills the six
        // characters from 2, point included.
        p.PosicoesInicioEstab = 1;
        p.PosicoesInicioPeso = 2;
        p.TamanhoString = 6;
        p.NumeroDecimais = 3;
        break;
    }
    return p;
}

RotinaBalanca rotinaDe(Tipo t)
{
    // Both Toledo kinds share one routine, and the WT1000 and WT3000 frames both go through the
    // LibraTek routine. The final return is reached only for a value outside the enumerators.
    switch (t) {
    case Tipo::Toledo:
    case Tipo::Toledo2Casas: return RotinaBalanca::Toledo;
    case Tipo::Prix: return RotinaBalanca::Generica;
    case Tipo::Lider: return RotinaBalanca::Lider;
    case Tipo::WT: return RotinaBalanca::LibraTek;
    case Tipo::Digitron: return RotinaBalanca::Digitron;
    }
    return RotinaBalanca::Nenhuma;
}

QString caracter(int code)
{
    // A code of 0 gives an empty string, which is how the WT and Digitron kinds (CaracterInicio 0)
    // set no start delimiter. Any other code gives the one character, for example 13 gives CR.
    return code ? QString(QChar(char16_t(code))) : QString();
}

} // namespace

Q_DECLARE_METATYPE(Tipo)

class PublishedFramesTest : public QObject {
    Q_OBJECT

    struct Leitura {
        // These hold the last gross and net texts a result carried; a result with no text leaves
        // them unchanged.
        QString bruto, liquido;
        bool confirmavel = false;
        // Boxes counted across the whole stream, from automatic prints or from polled answers that
        // leave the lamp on.
        int caixas = 0;
    };

    // The stream through the packet splitter and the routine. Continuous scales run with
    // automatic weighing: each automatic print is a box (the switch restarts the readings and
    // the print clears the slots). A polled scale is asked for each answer (armed, waiting
    // confirmable) and an answer that leaves the weight confirmable issues its box.
    static Leitura le(Tipo tipo, const QStringList &fluxo, double tara, bool automatica)
    {
        EntradaLeitura in;
        // The detail, product, weighing and parametrized flags are all on so that no routine
        // returns early; only the tare and the automatic flag change between calls.
        in.parametros = parametros(tipo);
        in.detalhesAbertos = true;
        in.produtoMostrado = true;
        in.pesagemAtiva = true;
        in.parametrizado = true;
        in.p_tara = tara;
        // Automatic weighing never applies to the polled kind; its boxes are counted in the
        // handler instead, from the lamp after each answer.
        in.pesagemAutomatica = automatica && tipo != Tipo::Prix;
        const RotinaBalanca rotina = rotinaDe(tipo);
        TBalanca balanca;
        const TParametrizacaoPeriferico &p = in.parametros;
        // The same parameters are copied into the TBalanca setters, narrowed to qint16, so the
        // routines that read positions from the TBalanca and those that read them from
        // in.parametros agree.
        balanca.setPosicaoCaracterEstabilizacao(qint16(p.PosicoesInicioEstab));
        balanca.setCaracterPesoEstavel(p.CaracterEstab);
        balanca.setPosicaoInicioPeso(qint16(p.PosicoesInicioPeso));
        balanca.setTamanhoPeso(qint16(p.TamanhoString));
        balanca.setCasasDecimaisPeso(qint16(p.NumeroDecimais));
        balanca.setUtilizaEstabilizacaoBalanca(qint16(p.UtilizaEstabilizacaoBalanca));
        balanca.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
        EstadoPesagem e;
        // Each stream starts armed and with fresh reading slots, so the first equal frames of a
        // stream can make a weight confirmable.
        e.Nova_Pesagem = true;
        e.reiniciaSlots(true);
        Leitura w;
        TComDataPacket divisor;
        divisor.setStartString(caracter(p.CaracterInicio));
        divisor.setStopString(caracter(p.CaracterFim));
        // The handler captures w, e, in and balanca by reference, so the state carries over from
        // packet to packet for as long as the stream lasts. It runs once for each packet the
        // splitter cuts.
        divisor.OnPacket = [&](QObject *, const QString &pacote) {
            if (tipo == Tipo::Prix) {
                // The polled kind is armed and its lamp is set before every answer, and the
                // routine's confirmation then overwrites the lamp. For example, a letter answer
                // ("IIIII") turns it off.
                e.Nova_Pesagem = true;   // the read command arms
                w.confirmavel = true;    // "Aguardando pesagem..."
            }
            const ResultadoLeitura r = LeituraBalanca(rotina, pacote, balanca, in, e);
            if (r.bruto)
                w.bruto = *r.bruto;
            if (r.liquido)
                w.liquido = *r.liquido;
            // Inalterada keeps the lamp from the previous packet; only Confirmavel or its opposite
            // changes it.
            if (r.confirmacao != Confirmacao::Inalterada)
                w.confirmavel = r.confirmacao == Confirmacao::Confirmavel;
            // A polled answer that leaves the lamp on issues one box and then disarms and clears
            // the slots. That is why two different answers give two boxes, while letter answers
            // after a weight do not add one.
            if (tipo == Tipo::Prix && w.confirmavel) {
                ++w.caixas;
                e.Nova_Pesagem = false;
                e.limpaSlots();
            } else if (r.ativaPesagemAutomatica) {
                ++w.caixas;
                e.reiniciaSlots();
                e.limpaSlots();
                w.confirmavel = false;
            }
        };
        for (const QString &parte : fluxo)
            divisor.handleText(parte);
        return w;
    }

private slots:
    void frames_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QStringList>("fluxo");
        QTest::addColumn<double>("tara");          // the station's tare
        QTest::addColumn<QString>("bruto");        // gross shown after the stream
        QTest::addColumn<QString>("liquido");      // net shown after the stream
        QTest::addColumn<bool>("confirmavel");     // the lamp after the last frame (F5 weighing)
        QTest::addColumn<int>("caixas");           // boxes issued (automatic weighing, polled answers)

        const auto T = Tipo::Toledo;
        // Two equal stable frames are enough: the lamp comes on in the manual run and one box is
        // issued in the automatic run.
        QTest::newRow("toledo: stable gross 1.234") << T << QStringList{vezes(p03('0', "001234"), 2)} << 0.0
                                                    << "1.234" << "1.234" << true << 1;
        // Status '8' in SWB is the oscillation character. The weight is still shown, but there is
        // no lamp and no box, although the digit field itself contains '0'.
        QTest::newRow("toledo: in motion (SWB 8), never the 8 or 0 of the digits")
            << T << QStringList{vezes(p03('8', "001234"), 4)} << 0.0 << "1.234" << "1.234" << false << 0;
        QTest::newRow("toledo: negative (SWB 2)") << T << QStringList{vezes(p03('2', "001234"), 3)} << 0.0
                                                  << "-1.234" << "-1.234" << false << 0;
        // Only the indicator reports a tare (0.500). The station tare is 0, so gross and net both
        // show the 1.234 the indicator sent.
        QTest::newRow("toledo: net (SWB 1) with the indicator's tare 0.500, no station tare")
            << T << QStringList{vezes(p03('1', "001234", "000500"), 2)} << 0.0 << "1.234" << "1.234" << true << 1;
        // With the station tare equal to the indicator's 0.5, gross becomes 1.234 + 0.5 = 1.734
        // and net stays 1.234, so the tare is taken off once and not twice.
        QTest::newRow("toledo: net with the same tare in the station: subtracted once")
            << T << QStringList{vezes(p03('1', "001234", "000500"), 2)} << 0.5 << "1.734" << "1.234" << true << 1;
        // Status '4' shows the overload text as gross and "0.000" as net, with no lamp and no box.
        QTest::newRow("toledo: out of range (SWB 4)") << T << QStringList{vezes(p03('4', "000000"), 3)} << 0.0
                                                      << "Sobrecarga" << "0.000" << false << 0;
        // A stable zero is shown but is never confirmable, and it issues no box.
        QTest::newRow("toledo: stable empty scale") << T << QStringList{vezes(p03('0', "000000"), 3)} << 0.0
                                                    << "0.000" << "0.000" << false << 0;
        QTest::newRow("toledo: two decimals (SWA ,)")
            << Tipo::Toledo2Casas << QStringList{vezes(p03('0', "012345", "000000", ','), 2)} << 0.0 << "123.450"
            << "123.450" << true << 1;
        // The checksum of every frame here is STX (traced above p03). Four frames still give
        // 599.999, confirmable, as one box, so the stray STX never shifts the weight field.
        QTest::newRow("toledo: a checksum equal to STX (599.999) does not shift the stream")
            << T << QStringList{vezes(p03('0', "599999"), 4)} << 0.0 << "599.999" << "599.999" << true << 1;
        // The sequence is two empty frames, two in motion and then eight stable 23.485 frames.
        // That gives one box, however many stable frames follow.
        QTest::newRow("toledo: a box left on the scale under automatic weighing is one box")
            << T
            << QStringList{vezes(p03('0', "000000"), 2), vezes(p03('8', "023485"), 2), vezes(p03('0', "023485"), 8)}
            << 0.0 << "23.485" << "23.485" << true << 1;
        // A zero between two weights re-arms the reading, so 23.485 and then 18.880 give two
        // boxes, and the last weight is the one shown.
        QTest::newRow("toledo: taken off and the next box: two boxes")
            << T
            << QStringList{vezes(p03('0', "023485"), 3), vezes(p03('0', "000000"), 2), vezes(p03('0', "018880"), 3)}
            << 0.0 << "18.880" << "18.880" << true << 2;

        const auto P = Tipo::Prix;
        // "01234" read with 3 decimals from position 2 is 1.234. The answer alone makes it
        // confirmable and issues a box.
        QTest::newRow("polled: a weight") << P << QStringList{prix("01234")} << 0.0 << "1.234" << "1.234" << true << 1;
        QTest::newRow("polled: in motion") << P << QStringList{prix("IIIII")} << 0.0 << "Em movimento" << "0.000"
                                           << false << 0;
        QTest::newRow("polled: negative") << P << QStringList{prix("NNNNN")} << 0.0 << "Negativo" << "0.000" << false
                                          << 0;
        QTest::newRow("polled: overload") << P << QStringList{prix("SSSSS")} << 0.0 << "Sobrecarga" << "0.000"
                                          << false << 0;
        // After the 1.234 answer (one box) each letter answer replaces the text and keeps net at
        // "0.000". The last one leaves the overload text with the lamp off.
        QTest::newRow("polled: a letter answer never reuses the last weight")
            << P << QStringList{prix("01234"), prix("IIIII"), prix("NNNNN"), prix("SSSSS")} << 0.0 << "Sobrecarga"
            << "0.000" << false << 1;
        QTest::newRow("polled: two answers, two boxes") << P << QStringList{prix("01234"), prix("02000")} << 0.0
                                                        << "2.000" << "2.000" << true << 2;

        const auto L = Tipo::Lider;
        // The "01.234" field is shown padded to "001.234". Four stable frames are sent, which is
        // enough for Lider.
        QTest::newRow("lider: stable") << L << QStringList{vezes(lider("01.234", 'E'), 4)} << 0.0 << "001.234"
                                       << "001.234" << true << 1;
        QTest::newRow("lider: unstable") << L << QStringList{vezes(lider("01.234", 'I'), 4)} << 0.0 << "001.234"
                                         << "001.234" << false << 0;
        // A point at the end means no decimals, so "00012." is shown as "012.000".
        QTest::newRow("lider: no decimals (00012.)") << L << QStringList{vezes(lider("00012.", 'E'), 4)} << 0.0
                                                     << "012.000" << "012.000" << true << 1;

        const auto W = Tipo::WT;
        // In the WT1000 style the first field ('0') is the stable flag, and the gross and net
        // texts come out as "1.234".
        QTest::newRow("wt1000: stable") << W << QStringList{vezes(wt1000("0,001.234,000.000,001.234"), 2)} << 0.0
                                        << "1.234" << "1.234" << true << 1;
        // A flag of '1' shows nothing at all, and the gross and net stay empty even though the
        // digits contain zeros.
        QTest::newRow("wt1000: unstable flag, never the 0 of the digits")
            << W << QStringList{vezes(wt1000("1,012.400,000.000,012.400"), 4)} << 0.0 << "" << "" << false << 0;
        // The body reports gross 1.734, tare 0.500 and net 1.234. With a station tare of 0.5 the
        // net shown is still 1.234.
        QTest::newRow("wt1000: the indicator's tare is not subtracted twice")
            << W << QStringList{vezes(wt1000("0,001.734,000.500,001.234"), 2)} << 0.5 << "1.734" << "1.234" << true
            << 1;
        QTest::newRow("wt1000: negative") << W << QStringList{vezes(wt1000("0,-01.234,000.000,-01.234"), 2)} << 0.0
                                          << "-1.234" << "-1.234" << false << 0;
        // In the WT3000 style "ST" marks stable, the sign is a separate character and the weight
        // is read across the blanks before "kg".
        QTest::newRow("wt3000: stable gross") << W << QStringList{vezes(wt1000("ST,GS,+   1.298  kg"), 2)} << 0.0
                                              << "1.298" << "1.298" << true << 1;
        // Unlike an unstable WT1000 frame, an unstable WT3000 frame still shows its weight.
        QTest::newRow("wt3000: unstable") << W << QStringList{vezes(wt1000("US,GS,+   1.298  kg"), 3)} << 0.0
                                          << "1.298" << "1.298" << false << 0;
        QTest::newRow("wt3000: negative") << W << QStringList{vezes(wt1000("ST,GS,-   1.298  kg"), 3)} << 0.0
                                          << "-1.298" << "-1.298" << false << 0;
        // "OL" shows the overload text, whatever weight the frame carries.
        QTest::newRow("wt3000: overload") << W << QStringList{vezes(wt1000("OL,GS,+   0.000  kg"), 3)} << 0.0
                                          << "Sobrecarga" << "0.000" << false << 0;

        const auto D = Tipo::Digitron;
        QTest::newRow("digitron: three decimals, point in the field")
            << D << QStringList{vezes(digitron('E', "01.234"), 2)} << 0.0 << "1.234" << "1.234" << true << 1;
        // The point inside the field sets the decimals: "123.45" is shown as "123.450", even with
        // NumeroDecimais 3.
        QTest::newRow("digitron: two decimals, point in the field")
            << D << QStringList{vezes(digitron('E', "123.45"), 2)} << 0.0 << "123.450" << "123.450" << true << 1;
        QTest::newRow("digitron: unstable") << D << QStringList{vezes(digitron('I', "01.234"), 3)} << 0.0 << "1.234"
                                            << "1.234" << false << 0;
        // The 'E' inside the weight field does not count as stable; only position 1 is read for
        // the status, and nothing is shown.
        QTest::newRow("digitron: the stable mark only at its position")
            << D << QStringList{vezes(digitron('I', "1E.234"), 3)} << 0.0 << "" << "" << false << 0;
    }

    void frames()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QStringList, fluxo);
        QFETCH(double, tara);
        QFETCH(QString, bruto);
        QFETCH(QString, liquido);
        QFETCH(bool, confirmavel);
        QFETCH(int, caixas);
        // Each stream runs twice. The manual run (automatic off) gives the texts and the lamp, and
        // a second run with automatic weighing on gives the box count, so a print never clears the
        // lamp being compared.
        const Leitura w = le(tipo, fluxo, tara, false);
        QCOMPARE(w.bruto, bruto);
        QCOMPARE(w.liquido, liquido);
        QCOMPARE(w.confirmavel, confirmavel);
        QCOMPARE(le(tipo, fluxo, tara, true).caixas, caixas);
    }

    void splitterResynchronisesOnTheStartBeforeTheStop()
    {
        TComDataPacket divisor;
        // This uses STX as start and CR as stop, as the Toledo parameters do.
        divisor.setStartString(STX);
        divisor.setStopString(CR);
        QStringList pacotes;
        divisor.OnPacket = [&](QObject *, const QString &p) { pacotes << p; };
        const QString f = p03('0', "599999");
        QCOMPARE(f.right(1), STX);   // the published example: its checksum is STX
        // Each frame's final STX sits right before the next frame's STX, so the splitter has to
        // start again at the second one and not deliver a packet that begins with the checksum.
        divisor.handleText(f + f + f);
        QCOMPARE(pacotes.size(), 3);
        for (const QString &p : std::as_const(pacotes))
            QCOMPARE(p, f.left(f.size() - 1));
    }

    void tcpCutterResynchronisesOnTheEndCharacter()
    {
        // Over TCP the frame is cut after STX with the frame's length (here without the
        // checksum, 16 characters); a checksum equal to STX must not start the next frame.
        TBalanca b;
        b.setCaracterInicioString(2);
        b.setCaracterFimString(13);
        b.setTamanhoBuffer(16);
        const QString f = p03('0', "599999");
        QStringList quadros;
        // The first call feeds all three frames, and each later call with an empty string takes
        // the next frame from what is held. The loop ends on the first empty result.
        for (QString q = b.geraStringLeitura(f + f + f); !q.isEmpty(); q = b.geraStringLeitura(QString()))
            quadros << q;
        QCOMPARE(quadros.size(), 3);
        for (const QString &q : std::as_const(quadros))
            QCOMPARE(q, f.mid(1, 16));
    }

    void newestPacketOnly()
    {
        TComDataPacket divisor;
        divisor.setStartString(STX);
        divisor.setStopString(CR);
        // With newestOnly set, only the last complete packet of one handleText call is expected to
        // reach OnPacket.
        divisor.setNewestOnly(true);
        QStringList pacotes;
        divisor.OnPacket = [&](QObject *, const QString &p) { pacotes << p; };
        QString fluxo;
        for (int i = 0; i < 50; ++i)
            fluxo += STX + QStringLiteral("E%1").arg(i, 6, 10, QLatin1Char('0')) + CR;
        // The trailing STX "E0" has no CR, so it is no packet. The delivered packet is frame 49,
        // delimiters included.
        divisor.handleText(fluxo + STX + QStringLiteral("E0"));
        QCOMPARE(pacotes, QStringList{STX + QStringLiteral("E000049") + CR});
    }
};

QTEST_GUILESS_MAIN(PublishedFramesTest)
#include "published_frames_test.moc"

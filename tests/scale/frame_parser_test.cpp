// The scale frame parser: weight, stability and "processed" after each frame, for the
// positional protocol in its stability modes, the length rule, the polled-scale flag, the
// bracketed protocol and the weighing sequence; the stream cutter; and a robustness run.

#include "scale/frame_parser.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

using station::TBalanca;

namespace {

// STX (character 2) is the start character that the cutter looks for when ini=2. CR and LF are the
// terminators whose handling the rows test.
const QString STX = QString(QChar(2));
const QString CR = QString(QChar(13));
const QString LF = QString(QChar(10));

// "pe=2 cp=3 tp=6 cd=3 ue=1 qv=0 ce=E tb=0 prt1=0 pcp=0 fep=0 pip=0"
void configure(TBalanca &b, const QString &config)
{
    // Each space-separated token is key=value. The value is also converted with toInt, which gives
    // 0 for text such as "E", so ce takes the raw string instead. Any unknown key fails the test.
    for (const QString &item : config.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        // section(…, 1) keeps everything after the first '=', so a value that itself contains '='
        // stays whole.
        const QString value = item.section(QLatin1Char('='), 1);
        const qint16 n = qint16(value.toInt());
        if (key == QLatin1String("pe")) b.setPosicaoCaracterEstabilizacao(n);
        else if (key == QLatin1String("ce")) b.setCaracterPesoEstavel(value);
        else if (key == QLatin1String("pp")) b.setPosicaoInicioPeso(n);
        else if (key == QLatin1String("tp")) b.setTamanhoPeso(n);
        else if (key == QLatin1String("cd")) b.setCasasDecimaisPeso(n);
        else if (key == QLatin1String("ue")) b.setUtilizaEstabilizacaoBalanca(n);
        else if (key == QLatin1String("qv")) b.setQuantidadeVerificacoesPeso(n);
        else if (key == QLatin1String("tb")) b.setTamanhoBuffer(n);
        else if (key == QLatin1String("prt1")) b.setUtilizaProtocoloPrt1(n != 0);
        else if (key == QLatin1String("pcp")) b.setProtocoloCapturaPeso(n);
        else if (key == QLatin1String("fep")) b.setFormaEnvioPeso(n);
        else if (key == QLatin1String("pip")) b.setPosicaoInicioIndicadorPesagem(n);
        else if (key == QLatin1String("ini")) b.setCaracterInicioString(n);
        else QFAIL(qPrintable(QStringLiteral("unknown key ") + key));
    }
}

// The usual serial frame: STX, stability character, six digits (three implied decimals), CR.
const QString kGeneric = QStringLiteral("pe=2 ce=E pp=3 tp=6 cd=3 ue=1 qv=0");

// With kGeneric the positions count from 1: STX is position 1, the status is position 2 (pe=2) and
// the six digits fill positions 3 to 8 (pp=3, tp=6). For example, "E" and "001234" give 1234 with
// three decimals, so 1.234.
QString frame(const QString &status, const QString &digits)
{
    return STX + status + digits + CR;
}

} // namespace

class FrameParserTest : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void weighingSequenceReadsPositionAfterNumber();
    void stream_data();
    void stream();
    void streamWithoutStartCharacterStaysBounded();
    void variantFrame();
    void randomAndTruncatedFramesNeverThrow();
};

// Each row gives a configuration, a run of frames, and the expected reading after each frame. The
// parser's state carries from one frame to the next.
void FrameParserTest::frames_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("input");
    // After each frame: "<weight> <S|U> <P|N>" (stable or not, processed or not).
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("STX, six digits and CR with three decimals")
        << kGeneric << QStringList{frame("E", "001234")} << QStringList{"1.234 S P"};
    // The frame has eight characters, so stability position 9 falls outside it and no stability
    // character is found. The weight is therefore unstable.
    QTest::newRow("weight only, no stability position")
        << QStringLiteral("pp=2 tp=6 cd=3 ue=1 ce=E pe=9")
        << QStringList{STX + "001234" + CR} << QStringList{"1.234 U P"};
    // Once both line feeds are removed, the text "E012345" yields digits from position 2 with two
    // decimals, giving 123.45. The expected U shows that the E at position 1 was not taken as the
    // stability character.
    QTest::newRow("line feed removed before cutting the weight")
        << QStringLiteral("pe=1 ce=E pp=2 tp=6 cd=2 ue=1")
        << QStringList{LF + "E" + LF + "012345"} << QStringList{"123.45 U P"};
    QTest::newRow("stability character differs: unstable even when repeated")
        << kGeneric
        << QStringList{frame("E", "001234"), frame("I", "001234"), frame("I", "001234"), frame("E", "001234")}
        << QStringList{"1.234 S P", "1.234 U P", "1.234 U P", "1.234 S P"};
    // "0012,3" loses its comma and becomes 00123. Three decimals then give 0.123.
    QTest::newRow("one comma between digits is dropped and the digits scaled")
        << kGeneric << QStringList{frame("E", "0012,3")} << QStringList{"0.123 S P"};
    // With one point, the digits are read as written and cd is ignored. "001.23" gives 1.23 and
    // "12345." gives 12345.
    QTest::newRow("one point in the field is the indicator's decimal point")
        << kGeneric << QStringList{frame("E", "001.23"), frame("E", "01.234"), frame("E", "12345.")}
        << QStringList{"1.23 S P", "1.234 S P", "12345 S P"};
    QTest::newRow("blanks around the digits are accepted")
        << kGeneric << QStringList{frame("E", "  1234")} << QStringList{"1.234 S P"};
    // The rejected frame is still reported as processed, and the weight stays at 2.
    QTest::newRow("space between digits keeps the previous weight")
        << kGeneric << QStringList{frame("E", "002000"), frame("E", "001 34")}
        << QStringList{"2 S P", "2 S P"};
    QTest::newRow("letters in the weight keep the previous weight")
        << kGeneric << QStringList{frame("E", "002000"), frame("I", "00A234")}
        << QStringList{"2 S P", "2 U P"};
    // A blank between the sign and the digits is accepted, so "- 1234" reads like "-01234".
    QTest::newRow("a sign before the number: a negative weight reads negative")
        << kGeneric << QStringList{frame("E", "002000"), frame("E", "-01234"), frame("E", "- 1234"), frame("E", "+01234")}
        << QStringList{"2 S P", "-1.234 S P", "-1.234 S P", "1.234 S P"};
    QTest::newRow("a sign after a digit is no weight: previous weight")
        << kGeneric << QStringList{frame("E", "002000"), frame("E", "01-234")}
        << QStringList{"2 S P", "2 S P"};
    // "E12" has only two digits after the status. Those are read as the field, giving 12 and, with
    // three decimals, 0.012.
    QTest::newRow("frame shorter than the weight field")
        << kGeneric << QStringList{frame("E", "002000"), STX + "E12"}
        << QStringList{"2 S P", "0.012 S P"};
    QTest::newRow("zero decimals")
        << QStringLiteral("pe=2 ce=E pp=3 tp=6 cd=0 ue=1") << QStringList{frame("E", "001234")}
        << QStringList{"1234 S P"};

    // Length rule.
    const QString twenty = QStringLiteral("pe=2 ce=E pp=3 tp=6 cd=3 ue=1 tb=20");
    // The length is 1 (STX) + 7 + 11 = 19. Adding one space gives 20, an exact frame; adding two
    // gives 21, which is cut.
    const QString body19 = STX + "E001500" + QString(11, QLatin1Char(' '));   // 19 characters
    QTest::newRow("length 20: a 19-character frame keeps the previous reading, not processed")
        << twenty << QStringList{body19 + " ", body19, body19 + "  "}
        << QStringList{"1.5 S P", "1.5 S N", "1.5 S P"};
    // Positions 15 to 21 hold "0025009". The cut to 20 characters drops the final 9, leaving
    // "002500", which gives 2.5. Without the cut the same digits would give 25.009.
    QTest::newRow("length 20: a longer frame is cut to 20 and parsed")
        << QStringLiteral("pe=2 ce=E pp=15 tp=7 cd=3 ue=1 tb=20")
        << QStringList{STX + "E" + QString(12, QLatin1Char(' ')) + "0025009"}   // 21 characters
        << QStringList{"2.5 S P"};
    // tb=9 matches frame(), which has nine characters. The four-character frame is too short:
    // weight 2 and the unstable state of the frame before it come back, marked not processed.
    QTest::newRow("short frame restores the previous stability too")
        << QStringLiteral("pe=2 ce=E pp=3 tp=6 cd=3 ue=1 tb=9")
        << QStringList{frame("E", "001000"), frame("I", "002000"), STX + "E00"}
        << QStringList{"1 S P", "2 U P", "2 U N"};

    // Counting stability.
    const QString counting = QStringLiteral("pp=3 tp=6 cd=3 ue=0 qv=2 pe=2 ce=E");
    // With qv=2 a weight becomes stable on its third equal frame in a row. A changed weight starts
    // the count again, and the E is ignored in this mode.
    QTest::newRow("counting: stable on the third equal frame, lost on a change")
        << counting
        << QStringList{frame("E", "001000"), frame("E", "001000"), frame("E", "001000"),
                       frame("E", "001000"), frame("E", "001001"), frame("E", "001001"),
                       frame("E", "001001")}
        << QStringList{"1 U P", "1 U P", "1 S P", "1 S P", "1.001 U P", "1.001 U P", "1.001 S P"};
    QTest::newRow("counting with zero checks: never stable")
        << QStringLiteral("pp=3 tp=6 cd=3 ue=0 qv=0 pe=2 ce=E")
        << QStringList{frame("E", "001000"), frame("E", "001000"), frame("E", "001000")}
        << QStringList{"1 U P", "1 U P", "1 U P"};
    QTest::newRow("counting with zero checks and the polled-scale flag: stable")
        << QStringLiteral("pp=3 tp=6 cd=3 ue=0 qv=0 pe=2 ce=E prt1=1")
        << QStringList{frame("I", "001000"), frame("I", "002000")}
        << QStringList{"1 S P", "2 S P"};
    QTest::newRow("polled-scale flag: every parsed weight is stable")
        << kGeneric + " prt1=1" << QStringList{frame("I", "003210")} << QStringList{"3.21 S P"};
    QTest::newRow("stability mode 2 behaves as an unmatched character")
        << QStringLiteral("pe=2 ce=E pp=3 tp=6 cd=3 ue=2") << QStringList{frame("E", "001000")}
        << QStringList{"1 U P"};

    // Bracketed protocol: a weight is reported on the third equal frame in a row.
    const QString brackets = QStringLiteral("pcp=2 ue=1");
    // The first two equal frames report 0 and are not processed. A trailing CR on the fourth frame
    // is accepted.
    QTest::newRow("bracketed: third equal frame reports the weight")
        << brackets << QStringList{"[12.5]", "[12.5]", "[12.5]", "[12.5]" + CR}
        << QStringList{"0 S N", "0 S N", "12.5 S P", "12.5 S P"};
    QTest::newRow("bracketed: unstable mark")
        << brackets << QStringList{"[U3.5]", "[U3.5]", "[U3.5]"}
        << QStringList{"0 U N", "0 U N", "3.5 U P"};
    // While 2.5 is waiting for confirmation, the last confirmed 2 is reported, marked not
    // processed.
    QTest::newRow("bracketed: new weight is held back until confirmed")
        << brackets << QStringList{"[2.0]", "[2.0]", "[2.0]", "[2.5]", "[2.5]", "[2.5]"}
        << QStringList{"0 S N", "0 S N", "2 S P", "2 S N", "2 S N", "2.5 S P"};
    QTest::newRow("bracketed: negative weight is stable")
        << brackets << QStringList{"[-1.0]", "[-1.0]", "[-1.0]"}
        << QStringList{"0 S N", "0 S N", "-1 S P"};
    // A rejected frame restores the previous weight of the protocol, which lags one frame
    // behind the reported one (here the 0 before the confirmed 2), and is not processed.
    QTest::newRow("bracketed: two closing brackets rejected")
        << brackets << QStringList{"[2.0]", "[2.0]", "[2.0]", "[2.0]]"}
        << QStringList{"0 S N", "0 S N", "2 S P", "0 S N"};
    QTest::newRow("bracketed: two points rejected")
        << brackets << QStringList{"[2.0]", "[2.0]", "[2.0]", "[2.0.0]"}
        << QStringList{"0 S N", "0 S N", "2 S P", "0 S N"};
    // U is accepted only as the first character inside the brackets.
    QTest::newRow("bracketed: U after the first character rejected")
        << brackets << QStringList{"[2.0]", "[2.0]", "[2.0]", "[2U.0]"}
        << QStringList{"0 S N", "0 S N", "2 S P", "0 S N"};
    // Only the first frame is marked not processed. The following ones are marked processed, but
    // the weight stays at 0 and unstable.
    QTest::newRow("bracketed: a control character around the number fails the conversion")
        << brackets << QStringList{"[\t12.5]", "[\t12.5]", "[\t12.5]"}
        << QStringList{"0 U N", "0 U P", "0 U P"};
    QTest::newRow("bracketed: blanks around the number are accepted (a leading blank is no sign: unstable)")
        << brackets << QStringList{"[ 12.5 ]", "[ 12.5 ]", "[ 12.5 ]"}
        << QStringList{"0 U N", "0 U N", "12.5 U P"};
    // The weight is reported from the third frame onward but stays unstable until the seventh
    // equal frame.
    QTest::newRow("bracketed: counting stability needs the repeats")
        << QStringLiteral("pcp=2 ue=0 qv=3")
        << QStringList{"[1.0]", "[1.0]", "[1.0]", "[1.0]", "[1.0]", "[1.0]", "[1.0]"}
        << QStringList{"0 U N", "0 U N", "1 U P", "1 U P", "1 U P", "1 U P", "1 S P"};

    // Weighing sequence: "<number> <weight>".
    const QString sequence = QStringLiteral("fep=1 pip=1 tp=6 cd=3 ue=1 ce=E pe=1");
    // The sequence number starts at position 1 and the weight follows the blank. The first frame
    // with a number gives 0, and later frames with the same number report their weight, including
    // a change from 1.234 to 1.5.
    QTest::newRow("sequence: a new number announces a new weighing with weight 0")
        << sequence << QStringList{"12 001234", "12 001234", "12 001500", "13 001500", "13 002000"}
        << QStringList{"0 S P", "1.234 S P", "1.5 S P", "0 S P", "2 S P"};
    // "1x" does not convert, so it is taken as 12 again. Its weight is reported at once, with no
    // new weighing.
    QTest::newRow("sequence: a number that does not convert counts as the previous one")
        << sequence << QStringList{"12 001234", "1x 001300", "12 001400"}
        << QStringList{"0 S P", "1.3 S P", "1.4 S P"};
}

void FrameParserTest::frames()
{
    QFETCH(QString, config);
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    // This guard catches a data row whose frames and expectations do not match one to one.
    QCOMPARE(input.size(), expected.size());

    TBalanca b;
    configure(b, config);
    for (int i = 0; i < input.size(); ++i) {
        b.processarString(input.at(i));
        const QStringList e = expected.at(i).split(QLatin1Char(' '));
        const QString where = QStringLiteral("after frame %1").arg(i + 1);
        // The weight is compared within 1e-9 after converting it to double. On failure, the
        // message prints it with 12 significant digits.
        QVERIFY2(std::fabs(double(b.Peso()) - e.at(0).toDouble()) < 1e-9,
                 qPrintable(where + QStringLiteral(": weight %1").arg(double(b.Peso()), 0, 'g', 12)));
        QVERIFY2(b.PesoEstavel() == (e.at(1) == QLatin1String("S")), qPrintable(where + ": stability"));
        QVERIFY2(b.StringProcessada() == (e.at(2) == QLatin1String("P")), qPrintable(where + ": processed"));
    }
}

// In "AB1234 000700" the number starts at position 3. The indicator length comes out as 5,
// covering "1234" and the blank, so the weight starts at 3 + 5 = 8.
void FrameParserTest::weighingSequenceReadsPositionAfterNumber()
{
    TBalanca b;
    configure(b, QStringLiteral("fep=1 pip=3 tp=6 cd=3 ue=1"));
    b.processarString(QStringLiteral("AB1234 000700"));
    QCOMPARE(b.TamanhoIndicadorPesagem(), qint16(5));
    QCOMPARE(b.PosicaoInicioPeso(), qint16(8));
    // After the first frame, 1234 is kept as the previous sequence number. That is why the
    // identical second frame reports its weight of 0.7.
    QCOMPARE(double(b.vSeqPesagemAnterior), 1234.0);
    b.processarString(QStringLiteral("AB1234 000700"));
    QCOMPARE(double(b.Peso()), 0.7);
}

// geraStringLeitura is called once per chunk. Its return value and the leftover StringSerial are
// compared after each call.
void FrameParserTest::stream_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("frames");     // returned after each chunk
    QTest::addColumn<QString>("pending");        // text kept at the end

    // With no start character configured, no frame is ever cut and every chunk piles up in the
    // pending text.
    QTest::newRow("no start character configured never returns a frame")
        << QStringLiteral("tb=5 ini=0")
        << QStringList{STX + "E1234" + STX + "E1234", STX + "E1234"}
        << QStringList{"", ""} << STX + "E1234" + STX + "E1234" + STX + "E1234";
    QTest::newRow("shorter than one frame: wait")
        << QStringLiteral("tb=5 ini=2") << QStringList{"ab", STX + "E"}
        << QStringList{"", ""} << "ab" + STX + "E";
    // The frame is returned without its STX. The "abc" seen before the start is discarded, not
    // kept as pending text.
    QTest::newRow("garbage before the start is dropped once the start is seen")
        << QStringLiteral("tb=5 ini=2") << QStringList{"ab", "c" + STX + "E1", "234"}
        << QStringList{"", "", "E1234"} << "";
    // Five characters after STX make a frame, so "E1234" comes back and the trailing CR is left
    // waiting.
    QTest::newRow("frame split over three receives")
        << QStringLiteral("tb=5 ini=2") << QStringList{STX + "E", "12", "34" + CR}
        << QStringList{"", "", "E1234"} << CR;
    // Only one frame is returned per call. The second call passes an empty chunk and gets the
    // frame already buffered.
    QTest::newRow("two frames in one receive: one per call")
        << QStringLiteral("tb=5 ini=2") << QStringList{STX + "E1234" + STX + "I5678", ""}
        << QStringList{"E1234", "I5678"} << "";
    // A length of 0 means 25 characters after STX. 24 x's are not enough; after "yz" arrives, 24
    // x's plus y are returned and z stays pending.
    QTest::newRow("length 0 cuts 25 characters")
        << QStringLiteral("tb=0 ini=2")
        << QStringList{STX + QString(24, QLatin1Char('x')), "yz"}
        << QStringList{"", QString(24, QLatin1Char('x')) + "y"} << "z";
}

void FrameParserTest::stream()
{
    QFETCH(QString, config);
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, frames);
    QFETCH(QString, pending);

    TBalanca b;
    configure(b, config);
    for (int i = 0; i < chunks.size(); ++i)
        QCOMPARE(b.geraStringLeitura(chunks.at(i)), frames.at(i));
    QCOMPARE(b.StringSerial(), pending);
}

// The bound of 200 characters is this test's limit on what may stay pending.
void FrameParserTest::streamWithoutStartCharacterStaysBounded()
{
    // A scale that never sends the configured start character must not make the station's
    // memory grow for the whole shift; a start character arriving later still gives frames.
    TBalanca b;
    configure(b, QStringLiteral("tb=8 ini=2"));
    for (int i = 0; i < 10000; ++i)
        QCOMPARE(b.geraStringLeitura(QStringLiteral("E001234\r")), QString());
    QVERIFY(b.StringSerial().size() <= 200);
    QCOMPARE(b.geraStringLeitura(STX + "E001500\r"), QStringLiteral("E001500\r"));

    // The same bound must hold when no start character is configured, because no frame is ever cut
    // in that case.
    TBalanca none;
    configure(none, QStringLiteral("tb=8 ini=0"));
    for (int i = 0; i < 10000; ++i)
        none.geraStringLeitura(STX + "E001234\r");
    QVERIFY(none.StringSerial().size() <= 200);
}

// The QVariant overload reads the frame text the same way as the QString overload.
void FrameParserTest::variantFrame()
{
    TBalanca b;
    configure(b, kGeneric);
    b.processarString(QVariant(frame("E", "004321")));
    QCOMPARE(double(b.Peso()), 4.321);
    b.processarString(QVariant());   // a null frame: empty text, previous weight
    QCOMPARE(double(b.Peso()), 4.321);
}

void FrameParserTest::randomAndTruncatedFramesNeverThrow()
{
    // A fixed seed makes each run feed the same frames, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    const QStringList configs{
        kGeneric,
        QStringLiteral("pe=2 ce=E pp=3 tp=6 cd=3 ue=0 qv=3 tb=9"),
        QStringLiteral("pcp=2 ue=0 qv=2"),
        QStringLiteral("fep=1 pip=1 tp=6 cd=2 ue=1"),
        QStringLiteral("pe=0 pp=-3 tp=40 cd=9 ue=1 prt1=1"),
        QStringLiteral("pe=30 pp=30 tp=0 cd=0 ue=0 qv=1 tb=1"),
    };
    // Besides digits, signs and separators, the alphabet includes brackets, status letters, STX,
    // character 3 and NUL.
    const QString alphabet = QStringLiteral("0123456789.,-+ []UEIeM\r\n") + STX + QChar(3) + QChar(0);
    for (const QString &config : configs) {
        TBalanca b;
        configure(b, config);
        // The start character is forced to STX so that the cutter also cuts frames under every
        // configuration.
        b.setCaracterInicioString(2);
        for (int i = 0; i < 20000; ++i) {
            QString s;
            // One input in three is a well-formed frame truncated at a random length, from empty
            // up to the full frame.
            if (i % 3 == 0) {
                s = frame("E", QStringLiteral("%1").arg(rng.bounded(1000000), 6, 10, QLatin1Char('0')));
                s.truncate(rng.bounded(s.size() + 1));   // cut anywhere
            } else {
                const int n = rng.bounded(40);
                for (int k = 0; k < n; ++k)
                    s += alphabet.at(rng.bounded(alphabet.size()));
            }
            // Any exception is turned into a test failure that names the HTML-escaped frame and
            // the configuration.
            try {
                b.processarString(s);
                b.geraStringLeitura(s);
            } catch (...) {
                QFAIL(qPrintable(QStringLiteral("threw on frame %1 with %2").arg(s.toHtmlEscaped(), config)));
            }
            // However bad the input, the weight must stay a finite number after every frame.
            QVERIFY(std::isfinite(double(b.Peso())));
        }
        QVERIFY(b.StringSerial().size() <= 200);
    }
}

QTEST_GUILESS_MAIN(FrameParserTest)
#include "frame_parser_test.moc"

// The frame parser after a lost scale connection and on numbers that lie: reinicia() forgets
// the stability history and a half frame waiting in the cutter, so that the first frame of a
// new connection never completes a repetition begun on the old one; a bracketed "[1E5]" is
// never 100,000 kg.

#include "scale/frame_parser.h"

#include <QtTest>

using namespace station;

namespace {

// Stability by repetition: the second equal weight in a row is stable. Frames "STX E dddddd
// CR" of eight characters after the start character; no end character configured, so the
// cutter counts characters only.
void repeticao(TBalanca &b)
{
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(0);
    b.setQuantidadeVerificacoesPeso(1);
    b.setTamanhoBuffer(8);
    b.setCaracterInicioString(2);
}

QString quadro(const char *digits)
{
    return QStringLiteral("\x02" "E") + QLatin1String(digits) + QStringLiteral("\r");
}

} // namespace

class FrameParserResetTest : public QObject {
    Q_OBJECT

private slots:
    void repetitionStartsAgainAfterReinicia()
    {
        TBalanca b;
        repeticao(b);
        b.processarString(QStringLiteral("E012345\r"));
        QVERIFY(!b.PesoEstavel());
        // Without reinicia the next equal weight would be stable; after it, it is the first.
        b.reinicia();
        b.processarString(QStringLiteral("E012345\r"));
        QVERIFY(b.PesoLido());
        QCOMPARE(double(b.Peso()), 12.345);
        QVERIFY(!b.PesoEstavel());
        b.processarString(QStringLiteral("E012345\r"));
        QVERIFY(b.PesoEstavel());
    }

    void halfFrameIsDropped()
    {
        TBalanca b;
        repeticao(b);
        QCOMPARE(b.geraStringLeitura(quadro("012345")), QStringLiteral("E012345\r"));
        // The line drops mid-frame: half a frame waits in the cutter.
        QVERIFY(b.geraStringLeitura(QStringLiteral("\x02" "E01")).isEmpty());
        QVERIFY(!b.StringSerial().isEmpty());
        b.reinicia();
        QVERIFY(b.StringSerial().isEmpty());
        // The frames of the new connection are cut whole, the first one included.
        QCOMPARE(b.geraStringLeitura(quadro("004200")), QStringLiteral("E004200\r"));
        QCOMPARE(b.geraStringLeitura(quadro("004200")), QStringLiteral("E004200\r"));
    }

    void sequenceNumberSurvivesReinicia()
    {
        // The weighing sequence: the same number after a reconnect is the same weighing (a
        // reset number would announce a new one and arm the box still on the scale again).
        TBalanca b;
        b.setFormaEnvioPeso(1);
        b.setPosicaoInicioIndicadorPesagem(1);
        b.setCasasDecimaisPeso(3);
        b.setTamanhoPeso(6);
        b.processarString(QStringLiteral("7 012345"));
        QCOMPARE(double(b.Peso()), 0.0);   // a new number announces a new weighing
        b.processarString(QStringLiteral("7 012345"));
        QCOMPARE(double(b.Peso()), 12.345);
        b.reinicia();
        b.processarString(QStringLiteral("7 012345"));
        QCOMPARE(double(b.Peso()), 12.345);
    }

    void bracketedExponentIsNoWeight_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("upper-case exponent") << "[1E5]";
        QTest::newRow("lower-case exponent") << "[1e5]";
        QTest::newRow("signed exponent") << "[1E+5]";
        QTest::newRow("unstable with exponent") << "[U1E5]";
    }
    void bracketedExponentIsNoWeight()
    {
        QFETCH(QString, frame);
        TBalanca b;
        b.setProtocoloCapturaPeso(2);
        b.setUtilizaEstabilizacaoBalanca(1);
        for (int i = 0; i < 4; ++i) {
            b.processarString(frame);
            QVERIFY(!b.PesoLido());
            QVERIFY(double(b.Peso()) < 1.0);
        }
    }
};

QTEST_GUILESS_MAIN(FrameParserResetTest)
#include "frame_parser_reset_test.moc"

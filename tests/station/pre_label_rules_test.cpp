// The widget-free rules of pre-labels, internal labels and stops: the parts of a pre-label
// code, the confirm button, the checks of an internal label, the keyboard reader's QR capture,
// the idle interval and the chronometer, and the idle watch on a simulated clock.

#include "core/error.h"
#include "rules/internal_label_rules.h"
#include "rules/pre_label_rules.h"
#include "rules/stop_rules.h"
#include "stops/idle_watch.h"

#include <QSignalSpy>
#include <QTest>

using namespace station;

// Calls the station's rule functions directly, with no window or database. Data-driven slots feed
// one row per case into the matching test slot.
class PreLabelRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The rows show how a 19-character code splits: the first 9 characters are the product and the
    // next 10 are the number. idAlfa is characters 3 to 9 of the number, so "0000000045" gives
    // "0000004". Trailing blanks are dropped, so "XXA0047  9" gives "A0047". A part that is not a
    // number reads as 0. The short 11-character code leaves a number "00", which is 0, and an
    // empty id.
    void preLabelCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("produto");
        QTest::addColumn<qint64>("numero");
        QTest::addColumn<QString>("idAlfa");
        QTest::newRow("leading zeros") << "0000001230000000045" << qint64(123) << qint64(45) << "0000004";
        QTest::newRow("alphanumeric id") << "000000000XXA0047  9" << qint64(0) << qint64(0) << "A0047";
        QTest::newRow("short code") << "00000012300" << qint64(123) << qint64(0) << "";
    }
    void preLabelCode()
    {
        QFETCH(QString, code);
        QFETCH(qint64, produto);
        QFETCH(qint64, numero);
        QFETCH(QString, idAlfa);
        const CodigoPreEtiqueta c = decodificaPreEtiqueta(code);
        QCOMPARE(numeroOuZero(c.produto), produto);
        QCOMPARE(numeroOuZero(c.numeroCaixa), numero);
        QCOMPARE(c.idAlfa, idAlfa);
    }

    // The button needs a numeric product, a non-blank number and a piece count that is neither
    // empty nor zero. An order of 0 on the pre-label never counts as another order; only a
    // different non-zero order does.
    void confirmButtonAndOrder()
    {
        QVERIFY(confirmaPreEtiquetaHabilitado("000000123", "0000000045", "6"));
        QVERIFY(!confirmaPreEtiquetaHabilitado("000000123", "0000000045", ""));
        QVERIFY(!confirmaPreEtiquetaHabilitado("000000123", "0000000045", "0"));
        QVERIFY(!confirmaPreEtiquetaHabilitado("ABC", "0000000045", "6"));
        QVERIFY(!confirmaPreEtiquetaHabilitado("000000123", " ", "6"));
        QVERIFY(!preEtiquetaDeOutraOrdem(0, 1001));
        QVERIFY(!preEtiquetaDeOutraOrdem(1001, 1001));
        QVERIFY(preEtiquetaDeOutraOrdem(1003, 1001));
    }

    // As the rows read, a 22-digit label holds 10 digits of order item, 8 of product and 4 of
    // sequence. Checked against one label already read (901, product 789, order item 3): a repeat
    // is refused, as is a wrong length, another product or another order item. A new label of item
    // 3 and product 789 asks for a lookup (Consultar); an empty code gives Vazio.
    void internalLabelChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("empty") << "" << int(VerificacaoEtiqueta::Vazio) << "";
        QTest::newRow("read twice") << "0000000003000007890001" << int(VerificacaoEtiqueta::Recusada) << "Etiqueta já Lida!";
        QTest::newRow("21 characters") << "000000000300000789000" << int(VerificacaoEtiqueta::Recusada)
                                       << "Código de Barras Inválido, deverá possuir 22 posições!";
        QTest::newRow("product 456 after 789") << "0000000003000004560002" << int(VerificacaoEtiqueta::Recusada)
                                               << "Etiqueta pertence ao produto (00000456), diferente do produto da produção!";
        QTest::newRow("another order item") << "0000000002000007890002" << int(VerificacaoEtiqueta::Recusada)
                                            << "Etiqueta Lida não pertence a ordem de Produção Selecionada !";
        QTest::newRow("next label") << "0000000003000007890002" << int(VerificacaoEtiqueta::Consultar) << "";
    }
    void internalLabelChecks()
    {
        QFETCH(QString, code);
        QFETCH(int, resultado);
        QFETCH(QString, mensagem);
        const QVector<TEtiquetaInterna> lista{{901, 789, QStringLiteral("0000000003000007890001")}};
        // The third argument is the order item the labels must belong to; it is 3 here, matching
        // the item digits of the accepted codes.
        const VerificacaoEtiqueta v = verificaEtiquetaInterna(code, lista, 3);
        QCOMPARE(int(v.resultado), resultado);
        QCOMPARE(v.mensagem, mensagem);
    }

    // A letter in the numeric parts throws Error rather than returning a refusal. A default (not
    // found) record is refused. A found label already tied to box 7003 is refused with that box's
    // number. A found label with box id 0 yields an empty message, meaning accepted.
    void internalLabelWithLettersIsAConversionError()
    {
        QVERIFY_THROWS_EXCEPTION(Error, verificaEtiquetaInterna(QStringLiteral("00000000A3000007890001"), {}, 3));
        QCOMPARE(recusaEtiquetaCadastrada({}), QStringLiteral("Etiqueta Interna não encontrada!"));
        QCOMPARE(recusaEtiquetaCadastrada({true, 904, 7003, QStringLiteral("000123")}),
                 QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( 000123)!"));
        QVERIFY(recusaEtiquetaCadastrada({true, 901, 0, QString()}).isEmpty());
    }

    // Before '=' characters are accepted as typed. '=' starts the capture and asks for the field
    // to be cleared. From then on characters are discarded, '-' included, until the 22nd code
    // character completes the code. After that '&' and digits are still discarded until a call
    // with the second argument true, which is accepted.
    void qrCapture()
    {
        CapturaQrCode qr;
        QCOMPARE(qr.tecla(QLatin1Char('X'), false), CapturaQrCode::Aceita);
        QCOMPARE(qr.tecla(QLatin1Char('='), false), CapturaQrCode::LimpaCampo);
        QVERIFY(qr.capturando());
        QCOMPARE(qr.tecla(QLatin1Char('-'), false), CapturaQrCode::Descarta);
        const QString code = QStringLiteral("0000000003000007890001");
        for (int i = 0; i < code.size() - 1; ++i)
            QCOMPARE(qr.tecla(code.at(i), false), CapturaQrCode::Descarta);
        QCOMPARE(qr.tecla(code.back(), false), CapturaQrCode::Completa);
        QCOMPARE(qr.codigo(), code);
        QCOMPARE(qr.tecla(QLatin1Char('&'), false), CapturaQrCode::Descarta);
        QCOMPARE(qr.tecla(QLatin1Char('9'), false), CapturaQrCode::Descarta);
        QCOMPARE(qr.tecla(QChar(), true), CapturaQrCode::Aceita);
    }

    // A null, zero or negative setting falls back to 30000 ms; otherwise the value is taken as
    // minutes, so 10 gives 600000 ms. The chronometer text is hh:mm:ss with hours allowed past 24,
    // as 26 hours gives "26:00:00", and negative seconds show as zero.
    void idleIntervalAndChronometer()
    {
        QCOMPARE(intervaloOciosoMs(QVariant()), 30000);
        QCOMPARE(intervaloOciosoMs(0), 30000);
        QCOMPARE(intervaloOciosoMs(-1), 30000);
        QCOMPARE(intervaloOciosoMs(10), 600000);
        QCOMPARE(textoCronometro(600), QStringLiteral("00:10:00"));
        QCOMPARE(textoCronometro(3 * 3600 + 61), QStringLiteral("03:01:01"));
        QCOMPARE(textoCronometro(26 * 3600), QStringLiteral("26:00:00"));
        QCOMPARE(textoCronometro(-5), QStringLiteral("00:00:00"));
    }

    // The clock starts at 5000 and the count starts at the first idle(). At 299999 ms past the
    // second idle() the total elapsed is 599999, below the 600000 interval, so nothing fires. One
    // more millisecond fires idleReached once with 600000 and stops counting. After activity() the
    // second idle() restarts from zero, so 500000 more ms stays below the interval.
    void idleWatchOnASimulatedClock()
    {
        IdleWatch watch;
        qint64 agora = 5000;
        watch.setClock([&] { return agora; });
        watch.setInterval(600000);
        QSignalSpy reached(&watch, &IdleWatch::idleReached);
        watch.idle();
        agora += 300000;
        watch.idle();   // already counting: the count is not restarted
        agora += 299999;
        watch.check();
        QCOMPARE(reached.count(), 0);
        agora += 1;
        watch.check();
        QCOMPARE(reached.count(), 1);
        QCOMPARE(reached.first().first().toLongLong(), qint64(600000));
        QVERIFY(!watch.counting());
        // Activity stops the count; the next idle moment starts from zero.
        watch.idle();
        agora += 500000;
        watch.activity();
        watch.idle();
        agora += 500000;
        watch.check();
        QCOMPARE(reached.count(), 1);
    }
};

QTEST_MAIN(PreLabelRulesTest)
#include "pre_label_rules_test.moc"

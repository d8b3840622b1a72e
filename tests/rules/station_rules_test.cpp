// The station's widget-free rules: letters and rights, the reversal rule, the production day,
// the print date and the standard-weight boxes.

#include "rules/station_rules.h"

#include <QTest>

using namespace station;

// Registering DatasProduto as a metatype lets printDate_data use it as a column type and lets
// printDate read it back with QFETCH.
Q_DECLARE_METATYPE(station::DatasProduto)

class StationRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each value is read by position as the right to one letter, in the order D, M, T, E, I. Only
    // a value equal to 1 grants that letter, whether it is an int, a double or the text "1". A
    // missing or shorter row grants nothing for the absent positions.
    void rights_data()
    {
        QTest::addColumn<QVector<QVariant>>("values");
        QTest::addColumn<QStringList>("letters");
        // Worked case: 1 grants D, 2 does not grant M, null does not grant T, 0 does not grant E,
        // and 1.0 grants I, which leaves D and I.
        QTest::newRow("only 1 grants") << QVector<QVariant>{1, 2, QVariant(), 0, 1.0} << QStringList{"D", "I"};
        QTest::newRow("all") << QVector<QVariant>{1, 1, 1, 1, 1} << QStringList{"D", "M", "T", "E", "I"};
        QTest::newRow("no row") << QVector<QVariant>{} << QStringList{};
        QTest::newRow("text 1") << QVector<QVariant>{QString("1"), QString("x")} << QStringList{"D"};
    }
    void rights()
    {
        QFETCH(QVector<QVariant>, values);
        QFETCH(QStringList, letters);
        QCOMPARE(letrasComDireito(values), letters);
    }

    void origin_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("name");
        // D is the only letter whose origin code differs from the letter itself.
        QTest::newRow("D") << "D" << "P" << "Desossa";
        QTest::newRow("E") << "E" << "E" << "Embutidos";
        QTest::newRow("M") << "M" << "M" << "Miúdos";
        QTest::newRow("I") << "I" << "I" << "Industrializados";
        QTest::newRow("T") << "T" << "T" << "Tendal";
        // An unknown letter and an empty letter both give an empty origin and an empty name.
        QTest::newRow("X: nothing") << "X" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void origin()
    {
        QFETCH(QString, letter);
        QFETCH(QString, origem);
        QFETCH(QString, name);
        QCOMPARE(origemDaLetra(letter), origem);
        QCOMPARE(nomeDaOrigem(letter), name);
    }

    // Only T allows both a reversal and reversing the last item. U allows only the last item, and
    // any other type, including an empty one, allows neither.
    void reversal_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("any");
        QTest::addColumn<bool>("last");
        QTest::newRow("T") << "T" << true << true;
        QTest::newRow("U") << "U" << false << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("other") << "X" << false << false;
    }
    void reversal()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, any);
        QFETCH(bool, last);
        QCOMPARE(regraEstorno(tipo).estorno, any);
        QCOMPARE(regraEstorno(tipo).estornaUltima, last);
    }

    // The start hour and the current time are passed as "hh:mm" text. A time before the start
    // belongs to the previous day, a time equal to the start does not, and an empty start hour
    // never moves the day.
    void productionDay_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QDate>("day");
        const QDate d(2024, 3, 1);
        QTest::newRow("before the start: previous day") << "05:00" << "04:59" << d.addDays(-1);
        QTest::newRow("at the start") << "05:00" << "05:00" << d;
        QTest::newRow("after") << "05:00" << "23:10" << d;
        QTest::newRow("no start hour") << "" << "00:10" << d;
    }
    void productionDay()
    {
        QFETCH(QString, start);
        QFETCH(QString, now);
        QFETCH(QDate, day);
        // The date-time is fixed at 01:00, yet the "after" row still gets 1 March. The day is
        // therefore chosen by the `now` text, not by this time.
        QCOMPARE(diaProducao(QDateTime(QDate(2024, 3, 1), QTime(1, 0)), start, now), day);
    }

    // The tests fill DatasProduto in the order production, label, slaughter. They show this
    // priority: the label date, then the production date, then the slaughter date only when the
    // flag says it is the production date, and otherwise the production day passed in. Letter T
    // always takes the production day.
    void printDate_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<DatasProduto>("product");
        QTest::addColumn<bool>("slaughterDate");
        QTest::addColumn<QDate>("expected");
        // Three different days (10, 11 and 12 February) make it clear which field won in each row.
        const QDateTime label(QDate(2024, 2, 10), QTime()), prod(QDate(2024, 2, 11), QTime()),
            slaughter(QDate(2024, 2, 12), QTime());
        QTest::newRow("label date first") << "D" << DatasProduto{prod, label, slaughter} << true << label.date();
        QTest::newRow("then production date") << "D" << DatasProduto{prod, {}, slaughter} << true << prod.date();
        QTest::newRow("then slaughter date when it is the production date")
            << "D" << DatasProduto{{}, {}, slaughter} << true << slaughter.date();
        QTest::newRow("slaughter date ignored otherwise") << "D" << DatasProduto{{}, {}, slaughter} << false << QDate(2024, 3, 1);
        QTest::newRow("nothing: the production day") << "M" << DatasProduto{} << false << QDate(2024, 3, 1);
        QTest::newRow("T line: always the production day") << "T" << DatasProduto{prod, label, slaughter} << true
                                                           << QDate(2024, 3, 1);
    }
    void printDate()
    {
        QFETCH(QString, letter);
        QFETCH(DatasProduto, product);
        QFETCH(bool, slaughterDate);
        QFETCH(QDate, expected);
        // 1 March is the production day given to dataImpressao, and it is the fallback every row
        // expects when no product date applies.
        QCOMPARE(dataImpressao(letter, QDate(2024, 3, 1), product, slaughterDate), expected);
    }

    // The date is locked when the line's value is 0 or null, unless the letter is T. Releasing it
    // also needs an unlocked line and a user who may change it.
    void printDateLock_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QVariant>("allowed");
        QTest::addColumn<bool>("userMay");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("released");
        QTest::newRow("D, line forbids") << "D" << QVariant(0) << true << true << false;
        // A null QVariant is treated like 0, so it locks.
        QTest::newRow("D, null reads as 0") << "D" << QVariant() << true << true << false;
        QTest::newRow("T ignores the line") << "T" << QVariant(0) << true << false << true;
        QTest::newRow("line allows, user may") << "M" << QVariant(1) << true << false << true;
        // The line is unlocked here, but the user's lack of permission alone keeps the date
        // closed.
        QTest::newRow("line allows, user may not") << "M" << QVariant(1) << false << false << false;
    }
    void printDateLock()
    {
        QFETCH(QString, letter);
        QFETCH(QVariant, allowed);
        QFETCH(bool, userMay);
        QFETCH(bool, locked);
        QFETCH(bool, released);
        QCOMPARE(dataImpressaoTravada(letter, allowed), locked);
        // All three extra conditions are passed as false here, so `released` depends only on the
        // lock and on userMay.
        QCOMPARE(dataImpressaoLiberada(letter, allowed, false, userMay, false, false), released);
        // An order item that fixes the date, a slaughter date or a portioned label keep it closed.
        QVERIFY(!dataImpressaoLiberada(letter, allowed, true, userMay, false, false));
        QVERIFY(!dataImpressaoLiberada(letter, allowed, false, userMay, true, false));
        QVERIFY(!dataImpressaoLiberada(letter, allowed, false, userMay, false, true));
    }

    // Only a calendar day after the server's date counts. The same day at 23:59 is not later.
    void futureDate()
    {
        const QDateTime server(QDate(2024, 3, 1), QTime(23, 59));
        QVERIFY(dataPosteriorAoServidor(QDate(2024, 3, 2), server));
        QVERIFY(!dataPosteriorAoServidor(QDate(2024, 3, 1), server));
    }

    // The test fixes only two points: 330 gives five rows and 99 gives none.
    void productRows()
    {
        QCOMPARE(linhasListaProdutos(330), 5);
        QCOMPARE(linhasListaProdutos(99), 0);
    }

    // ajustaPesoPadrao turns the entry and the production parameters into a state for each box.
    // `marcado` is an optional, where an empty value means the box is left as it is; `habilitado`
    // and `visivel` are flags.
    void standardWeight()
    {
        // Automatic printing stays on for every case below.
        ParametrosProducao p;
        p.impressaoAutomaticaProducao = 1;
        EntradaPesoPadrao e;
        e.usuarioUsaPesoPadrao = true;
        e.produtoCarregado = true;
        e.permitePesoPadrao = 1;
        e.letra = QStringLiteral("D");
        e.tipoPesoPadrao = QStringLiteral("A");
        SaidaPesoPadrao s = ajustaPesoPadrao(e, p);
        // Comparing with optional(true), not plain true, separates "check the box" from "leave it
        // unchanged".
        QCOMPARE(s.pesoPadrao.marcado, std::optional<bool>(true));
        QVERIFY(s.pesoPadrao.habilitado);
        QCOMPARE(s.pesagemAutomatica.marcado, std::optional<bool>(false));
        QVERIFY(s.multiplasEtiquetas.habilitado);
        // A fixed weight on a leftover lot is no standard weight.
        e.loteSobra = 1;
        s = ajustaPesoPadrao(e, p);
        QVERIFY(!s.pesoPadrao.habilitado && s.pesoPadrao.visivel);
        // Variable: automatic weighing by the process type, the variable box checked.
        e.loteSobra = 0;
        e.tipoPesoPadrao = QStringLiteral("V");
        s = ajustaPesoPadrao(e, p);
        // The variable type hides the standard-weight box altogether, rather than disabling it.
        QVERIFY(!s.pesoPadrao.visivel);
        QCOMPARE(s.pesagemAutomatica.marcado, std::optional<bool>(true));
        QCOMPARE(s.pesoPadraoVariavel.marcado, std::optional<bool>(true));
        // With protocoloPrix set, a variable weight no longer turns automatic weighing on.
        e.protocoloPrix = true;
        QCOMPARE(ajustaPesoPadrao(e, p).pesagemAutomatica.marcado, std::optional<bool>(false));
        // No product: automatic weighing left alone unless the product changed.
        EntradaPesoPadrao none;
        none.letra = QStringLiteral("D");
        s = ajustaPesoPadrao(none, p);
        QVERIFY(!s.pesagemAutomatica.marcado.has_value());
        QVERIFY(s.pesagemAutomatica.habilitado);
        QCOMPARE(s.multiplasEtiquetas.marcado, std::optional<bool>(false));
    }

    // Every field is first set away from its default, so each check after reiniciaNaExibicao shows
    // that the reset happened.
    void showResetsTheState()
    {
        EstadoEstacao s;
        s.producao = s.Estorno = s.multiplas_etiquetas = s.pesagemAtiva = true;
        s.generica = 0;
        s.replicar = 3;
        s.p_tara = 1.5;
        s.codigoEAN13Lido = QStringLiteral("789");
        s.layout_padrao = false;
        s.reiniciaNaExibicao();
        QVERIFY(!s.producao && !s.Estorno && !s.multiplas_etiquetas && !s.pesagemAtiva);
        QCOMPARE(s.generica, 1);
        QCOMPARE(s.replicar, 0);
        QCOMPARE(s.p_tara, 0.0);
        QVERIFY(s.codigoEAN13Lido.isEmpty());
        QVERIFY(s.layout_padrao);
        // Operacao is not set before the call, so this checks the value the reset gives it.
        QCOMPARE(s.Operacao, QStringLiteral("PR"));
    }
};

// The test runs under a QCoreApplication with no widgets, which matches rules that do not need a
// GUI.
QTEST_GUILESS_MAIN(StationRulesTest)
#include "station_rules_test.moc"

// The label issue's widget-free rules: box numbers, the print-date window, the variable
// standard weight, the weights of a request (default, plastic packaging, raw-material return
// per piece), the movement species, the dates and the request builder.

#include "rules/label_issue.h"

#include <QTest>

using namespace station;

// Test suite that calls the label-issue functions directly, with fixed inputs and no database.
// Each slot checks the values returned by one function, or the request that montaEtiqueta builds.
class LabelIssueRulesTest : public QObject {
    Q_OBJECT

    static EntradaEtiqueta entrada()
    {
        // Baseline station input that the request tests copy and then change. Its box number is
        // already formatted, and its 10 March date with 30 validity days leads to 9 April.
        EntradaEtiqueta e;
        e.sequencialProduto = 501;
        e.codigoProduto = QStringLiteral("1001");
        e.tipoUnidadeMedida = QStringLiteral("P");
        e.idTabelaPcp = 41;
        e.idItemTabelaPcp = 42;
        e.datas.pData = QDate(2026, 3, 10);
        e.datas.diasValidade = 30;
        e.dataProducao = QDate(2026, 3, 9);
        e.origem = QStringLiteral("P");
        e.operacao = QStringLiteral("PR");
        e.numeroLote = 1;
        e.idParametroLote = 7;
        e.idLinhaProducao = 1;
        e.numeroCaixa = QStringLiteral("000000123");
        e.nomeTerminal = QStringLiteral("TERMINAL01");
        e.movimento.especieMovimento = QStringLiteral("PRD");
        e.movimento.tipoMovimento = 101;
        e.pesos.pesoGravar = 10.25;
        e.pesos.pecas = 5;
        return e;
    }

private slots:
    void boxNumber_data()
    {
        QTest::addColumn<qint64>("sequencia");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QVariant>("imprimeEmpresa");
        QTest::addColumn<QString>("fabrica");
        QTest::addColumn<QString>("numero");
        // With an empty format the sequence is padded to nine digits. A factory code, when
        // imprimeEmpresa is 1, is appended padded to three digits: "7" gives "007". A null or 2
        // flag appends nothing.
        QTest::newRow("empty format: nine digits") << qint64(123) << "" << QVariant(0) << "101" << "000000123";
        QTest::newRow("empty format, factory code: twelve digits")
            << qint64(123) << "" << QVariant(1) << "7" << "000000123007";
        QTest::newRow("company format") << qint64(45) << "00000000" << QVariant() << "101" << "00000045";
        QTest::newRow("company format, factory code") << qint64(45) << "000000" << QVariant(1) << "101" << "000045101";
        QTest::newRow("imprime_empresa 2 appends nothing") << qint64(45) << "000000" << QVariant(2) << "101" << "000045";
        // A sequence longer than the format is kept whole, not cut.
        QTest::newRow("sequence wider than the format") << qint64(1234567) << "00000" << QVariant(0) << "" << "1234567";
    }
    void boxNumber()
    {
        QFETCH(qint64, sequencia);
        QFETCH(QString, formato);
        QFETCH(QVariant, imprimeEmpresa);
        QFETCH(QString, fabrica);
        QFETCH(QString, numero);
        QCOMPARE(numeroCaixa(sequencia, formato, imprimeEmpresa, fabrica), numero);
    }

    void printDateWindow_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("permitida");
        // With today at 1 March 2026 and a limit of 2 days, offsets −2 to +2 are allowed, both
        // ends included.
        for (int d = -4; d <= 4; ++d)
            QTest::addRow("today %+d", d) << d << (d >= -2 && d <= 2);
    }
    void printDateWindow()
    {
        QFETCH(int, offset);
        QFETCH(bool, permitida);
        const QDate hoje(2026, 3, 1);
        const JanelaImpressao j = janelaDataImpressao(hoje.addDays(offset), hoje, 2);
        QCOMPARE(j.permitida, permitida);
        // The window bounds depend only on today and the limit, never on the date being checked;
        // 2026 is not a leap year, so 1 March − 2 days is 27 February.
        QCOMPARE(j.inicio, QDate(2026, 2, 27));
        QCOMPARE(j.fim, QDate(2026, 3, 3));
    }
    void printDateMessage()
    {
        const JanelaImpressao j = janelaDataImpressao(QDate(2026, 3, 9), QDate(2026, 3, 1), 2);
        // The message gives both bounds as dd/MM/yyyy and the configured number of days, and
        // separates its parts with "\r\n".
        QCOMPARE(mensagemDataImpressao(j, 2),
                 QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre 27/02/2026 e "
                                "03/03/2026 conforme limite de 2 dias configurado nos parametros de produção, aba "
                                "Pesagem Desossa!"));
        QCOMPARE(msg::DiasLimiteNaoParametrizado,
                 QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de "
                                "produção, aba Pesagem Desossa"));
    }

    void variableStandardWeight_data()
    {
        QTest::addColumn<double>("peso");
        QTest::addColumn<bool>("dentro");
        QTest::newRow("9.799 below") << 9.799 << false;
        QTest::newRow("9.800 lower end") << 9.8 << true;
        QTest::newRow("10.000 nominal") << 10.0 << true;
        QTest::newRow("10.300 upper end") << 10.3 << true;
        // Guards against a floating-point sum landing just beside 10.3 and being rejected.
        QTest::newRow("10.300 from a sum") << (10.2 + 0.1) << true;
        QTest::newRow("10.301 above") << 10.301 << false;
    }
    void variableStandardWeight()
    {
        QFETCH(double, peso);
        QFETCH(bool, dentro);
        // A nominal 10.0 with 0.2 below and 0.3 above gives the range 9.800 to 10.300, both ends
        // included.
        const FaixaPesoPadrao f = faixaPesoPadraoVariavel(peso, 10.0, 0.2, 0.3);
        QCOMPARE(f.dentro, dentro);
        // The message always shows both ends with three decimals, whether or not the weight is
        // inside.
        QCOMPARE(mensagemPesoPadraoVariavel(f),
                 QStringLiteral("Peso Líquido Inválido\rDeve estar entre 9.800 Kg e 10.300 Kg !"));
    }
    void variableStandardWeightRecordsNominal()
    {
        // Accepted: the request carries the nominal weight, the real one goes to peso_padrao_real.
        EntradaEtiqueta e = entrada();
        e.pesos.pesoGravar = 10.0;
        e.pesoPadraoReal = 10.27;
        const labels::TEtiqueta t = montaEtiqueta(e);
        QCOMPARE(t.pesoLiquido, 10.0);
        QCOMPARE(t.pesoPadraoReal, 10.27);
        e.pesoPadraoReal = 0;
        // A real weight of 0 stays 0.0 on the request.
        QCOMPARE(montaEtiqueta(e).pesoPadraoReal, 0.0);
    }

    void rounding_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("r");
        QTest::newRow("half up") << 0.8335 << 0.834;
        QTest::newRow("half away from zero, negative") << -0.0125 << -0.013;
        QTest::newRow("below half") << 0.83349 << 0.833;
        // The double nearest 1.0005 may fall just short of the half, yet it is still expected to
        // round up.
        QTest::newRow("binary 1.0005") << 1.0005 << 1.001;
    }
    void rounding()
    {
        QFETCH(double, x);
        QFETCH(double, r);
        // Rounds half away from zero to three decimals.
        QCOMPARE(arredonda3(x), r);
    }

    void defaultWeightsAndTare()
    {
        EntradaPesos p;
        p.pesoGravar = 20.1234;
        p.pTara = 1.2346;
        p.pesoCarretilha = 0.1004;
        p.pesoGancheira = 0.0506;
        p.pesoEmbalagemAgregado = 0.02;
        p.taraAgregada = 0.5;
        p.taraEmbalagem = 0.75;
        p.pesoEmbalagemExterna = 0.5;
        p.pecas = 12.9;
        const PesosEtiqueta w = pesosEtiqueta(p);
        // R(R(R(R(1.2346) - R(0.1004)) - R(0.0506)) - R(0.02)) + R(0.5) = 1.235 - 0.1 - 0.051 - 0.02 + 0.5
        QCOMPARE(taraPadrao(p), 1.564);
        QCOMPARE(w.tara, 1.564);
        QCOMPARE(w.pesoLiquido, 20.123);
        // The rounded net 20.123 plus 0.5 gives 20.623.
        QCOMPARE(w.pesoBruto, 20.623);
        QCOMPARE(w.taraEmbalagem, 0.75);
        QCOMPARE(w.taraCaixa, 0.5);
        // 12.9 pieces become 12, not 13.
        QCOMPARE(w.qtdPC, 12);   // truncated
        QVERIFY(!w.retornoMateriaPrima);
    }
    void plasticPackagingGross()
    {
        // With plastic packaging taraAgregada is the external packaging weight: gross = net + it.
        EntradaPesos p;
        p.pesoGravar = 15.0;
        p.pTara = 0.9;
        p.pesoEmbalagemAgregado = 0.05;
        p.pesoEmbalagemExterna = 0.8;
        p.taraAgregada = 0.8;
        p.pecas = 1;
        const PesosEtiqueta w = pesosEtiqueta(p);
        QCOMPARE(w.pesoBruto, 15.8);
        QCOMPARE(w.tara, 1.65);   // 0.9 - 0.05 + 0.8
    }

    void rawMaterialReturn_data()
    {
        QTest::addColumn<bool>("produto");
        QTest::addColumn<bool>("lote");
        QTest::addColumn<double>("pecas");
        QTest::addColumn<bool>("dividido");
        // The weights are split per piece only when the product and the lot both return raw
        // material and there is more than one piece. Otherwise the net weight stays whole.
        QTest::newRow("product and lot return, 12 pieces") << true << true << 12.0 << true;
        QTest::newRow("one piece: not split") << true << true << 1.0 << false;
        QTest::newRow("lot does not return") << true << false << 12.0 << false;
        QTest::newRow("product does not return") << false << true << 12.0 << false;
    }
    void rawMaterialReturn()
    {
        QFETCH(bool, produto);
        QFETCH(bool, lote);
        QFETCH(double, pecas);
        QFETCH(bool, dividido);
        EntradaPesos p;
        p.pesoGravar = 10.0;
        p.taraAgregada = 0.5;
        p.pTara = 1.3;
        p.taraEmbalagem = 0.7;
        p.pesoEmbalagemExterna = 0.5;
        p.pecas = pecas;
        p.retornoPorPeca = produto;
        p.loteRetorno = lote;
        p.qtdEtiquetas = int(pecas);
        const PesosEtiqueta w = pesosEtiqueta(p);
        QCOMPARE(w.retornoMateriaPrima, dividido);
        if (!dividido) {
            QCOMPARE(w.pesoLiquido, 10.0);
            return;
        }
        // A twelfth of each, to the gram.
        QCOMPARE(w.pesoLiquido, 0.833);
        QCOMPARE(w.pesoBruto, 0.875);      // 10.5 / 12
        QCOMPARE(w.tara, 0.15);            // 1.8 / 12
        QCOMPARE(w.taraEmbalagem, 0.058);  // 0.7 / 12
        QCOMPARE(w.taraCaixa, 0.042);      // 0.5 / 12
        QCOMPARE(w.qtdPC, 1);
        QCOMPARE(w.pesoRetornoMateriaPrima, 10.0);
        // The undivided weight and the label count travel with the split labels.
        QCOMPARE(w.qtdeEtiquetaRetorno, 12.0);
    }
    void rawMaterialReturnRequest()
    {
        EntradaEtiqueta e = entrada();
        e.qtdEtiquetas = 12;
        e.pesos.pesoGravar = 10.0;
        e.pesos.pecas = 12;
        e.pesos.retornoPorPeca = true;
        e.pesos.loteRetorno = true;
        const labels::TEtiqueta t = montaEtiqueta(e);
        QCOMPARE(t.qtdEtiquetas, 12);
        // Twelve labels of one piece each, each carrying 10 / 12 rounded to 0.833.
        QCOMPARE(t.qtdPC, 1);
        QCOMPARE(t.pesoLiquido, 0.833);
        QVERIFY(t.etiquetaRetornoMateriaPrima);
        QCOMPARE(t.qtdeEtiquetaRetorno, 12.0);
    }

    void movement_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<bool>("reclassifica");
        QTest::addColumn<QString>("especieRep");
        QTest::addColumn<QVariant>("tipoRep");
        QTest::addColumn<QString>("especie");
        QTest::addColumn<QVariant>("tipo");
        // Production keeps the base species and type (PRD, 101). Reprocessing uses its own species
        // and type when given, and otherwise falls back to "REP" with the base type. An RC lot or
        // the reclassification flag gives RCL with the reclassification type.
        QTest::newRow("production") << "PR" << false << "REPX" << QVariant(102) << "PRD" << QVariant(101);
        QTest::newRow("reprocessing") << "RP" << false << "REPX" << QVariant(102) << "REPX" << QVariant(102);
        QTest::newRow("reprocessing, defaults") << "RP" << false << "" << QVariant() << "REP" << QVariant(101);
        QTest::newRow("reclassification lot") << "RC" << false << "" << QVariant() << "RCL" << QVariant(103);
        QTest::newRow("reclassification flag") << "PR" << true << "" << QVariant() << "RCL" << QVariant(103);
    }
    void movement()
    {
        QFETCH(QString, operacao);
        QFETCH(bool, reclassifica);
        QFETCH(QString, especieRep);
        QFETCH(QVariant, tipoRep);
        QFETCH(QString, especie);
        QFETCH(QVariant, tipo);
        EntradaMovimento e;
        e.operacaoLote = operacao;
        e.reclassifica = reclassifica;
        e.especieMovimento = QStringLiteral("PRD");
        e.especieReprocessamento = especieRep;
        e.tipoMovimento = 101;
        e.tipoReprocessamento = tipoRep;
        e.tipoReclassificacao = 103;
        const Movimento m = movimento(e);
        QCOMPARE(m.especie, especie);
        // The types are compared as ints, so a QVariant holding the same number in another type
        // still matches.
        QCOMPARE(m.tipo.toInt(), tipo.toInt());
    }

    void dates_data()
    {
        QTest::addColumn<bool>("tendal");
        QTest::addColumn<QVariant>("dataValidade");
        QTest::addColumn<int>("diasValidade");
        QTest::addColumn<int>("diasCongelamento");
        QTest::addColumn<QDate>("validade");
        QTest::addColumn<QVariant>("congelamento");
        QTest::addColumn<bool>("sexo");
        const QDate p(2026, 3, 10);
        // The item's expiry date wins over any day count, and its 13:00 time is dropped to
        // midnight. Freezing is set only when the item has freezing days: 10 March + 5 gives 15
        // March at midnight. Zero item days fall back to the product's 90.
        QTest::newRow("item date wins") << false << QVariant(QDateTime(QDate(2026, 5, 1), QTime(13, 0))) << 30 << 0
                                        << QDate(2026, 5, 1) << QVariant() << true;
        QTest::newRow("item days") << false << QVariant() << 30 << 5 << p.addDays(30)
                                   << QVariant(QDateTime(p.addDays(5), QTime(0, 0))) << true;
        QTest::newRow("product days") << false << QVariant() << 0 << 0 << p.addDays(90) << QVariant() << true;
        // On a T line only the item's days count: the item date is ignored, and freezing and sex
        // are left null.
        QTest::newRow("T line: item days only, no freezing or sex")
            << true << QVariant(QDateTime(QDate(2026, 5, 1), QTime())) << 10 << 5 << p.addDays(10) << QVariant() << false;
    }
    void dates()
    {
        QFETCH(bool, tendal);
        QFETCH(QVariant, dataValidade);
        QFETCH(int, diasValidade);
        QFETCH(int, diasCongelamento);
        QFETCH(QDate, validade);
        QFETCH(QVariant, congelamento);
        QFETCH(bool, sexo);
        EntradaDatas e;
        e.linhaTendal = tendal;
        e.pData = QDate(2026, 3, 10);
        e.dataValidade = dataValidade;
        e.diasValidade = diasValidade;
        e.diasValidadeProduto = 90;
        e.diasCongelamento = diasCongelamento;
        e.sexo = QStringLiteral("M");
        const DatasEtiqueta d = datasEtiqueta(e);
        QCOMPARE(d.dataValidade, QDateTime(validade, QTime(0, 0)));
        QCOMPARE(d.dataCongelamento, congelamento);
        QCOMPARE(d.sexo.isNull(), !sexo);
        // The slaughter date is null in every row.
        QVERIFY(d.dataAbate.isNull());
    }

    void requestFromTheStation()
    {
        EntradaEtiqueta e = entrada();
        // The printer port is expected back without its surrounding spaces.
        e.portaImpressora = QStringLiteral("  /tmp/printer.out ");
        // Language 0 falls back to the default language id 3, while language 2 is kept.
        e.idioma = 0;
        e.idIdiomaPadrao = 3;
        e.imprimeEmpresa = true;
        e.codigoFabrica = QStringLiteral("101");
        e.codigoSif = QStringLiteral("1234");
        e.validaPeso = true;
        e.validaQtdePeca = true;
        e.qtdMinimaPecas = 2;
        e.qtdMaximaPecas = 8;
        const labels::TEtiqueta t = montaEtiqueta(e);
        QVERIFY(t.geraLoteEntrada && t.validaTesteira && t.validaPeso && t.validaTara);
        QVERIFY(!t.geraProducaoAutomatica);
        QCOMPARE(t.producao, 1);
        QCOMPARE(t.reimpressao, 0);
        QCOMPARE(t.reprocessamento, 0);
        QCOMPARE(t.tipoEmbalagem.toInt(), 1);
        QVERIFY(t.idLoteAnteriorRep.isNull());
        QCOMPARE(t.numeroCaixa, QStringLiteral("000000123"));
        QCOMPARE(t.portaImpressora, QStringLiteral("/tmp/printer.out"));
        QCOMPARE(t.idIdioma.toInt(), 3);
        QCOMPARE(t.especieMovimento, QStringLiteral("PRD"));
        QCOMPARE(t.tipoMovimento, 101.0);
        QCOMPARE(t.idParametroLote, 7.0);
        QCOMPARE(t.idTabelaPcp.toInt(), 41);
        QCOMPARE(t.idItemTabelaPcp.toInt(), 42);
        QCOMPARE(t.dataImpressa, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        QCOMPARE(t.dataProducao, QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
        // 10 March plus the baseline's 30 validity days gives 9 April.
        QCOMPARE(t.dataValidade, QDateTime(QDate(2026, 4, 9), QTime(0, 0)));
        QVERIFY(t.validaPesoMinimoMaximo && t.validaQtdMinima && t.validaQtdMaxima);
        QCOMPARE(t.qtdPcMinima, 2);
        QCOMPARE(t.qtdPcMaxima, 8);
        QVERIFY(t.imprimeCodigoFabricaCodBar);
        QCOMPARE(t.codigoFabricaCodBar, QStringLiteral("101"));
        QCOMPARE(t.codigoSif, QStringLiteral("1234"));
        QCOMPARE(t.pesoLiquido, 10.25);
        QCOMPARE(t.qtdPC, 5);
        e.idioma = 2;
        QCOMPARE(montaEtiqueta(e).idIdioma.toInt(), 2);
    }

    void noneIdsBecomeNull()
    {
        // A Tendal box with no lot in force, no order item language, no sales order, pallet,
        // process or container: every such id is null (or 0 where the job maps 0 to null).
        EntradaEtiqueta e = entrada();
        e.origem = QStringLiteral("T");
        e.datas.linhaTendal = true;
        e.idParametroLote = 0;
        e.idOrdemVenda = 0;
        e.sequencialPedido = QString();
        e.idPallet = 0;
        e.idLocalProducao = QVariant();
        e.idRecepcaoOrigem = 0;
        e.idRastreioOrigem = 0;
        e.idIdiomaPadrao = 0;
        const labels::TEtiqueta t = montaEtiqueta(e);
        QCOMPARE(t.idParametroLote, 0.0);   // the job records 0 as null
        QVERIFY(t.idOrdemVenda.isNull());
        QVERIFY(t.sequencialPedido.isNull());
        QVERIFY(t.idPallet.isNull());
        QVERIFY(t.idLocalProducao.isNull());
        QVERIFY(t.idRecepcaoOrigem.isNull());
        QVERIFY(t.idRastreioOrigem.isNull());
        QVERIFY(t.idIdioma.isNull());
        // The process and container ids come back as 0, not null.
        QCOMPARE(t.idProcesso, 0.0);
        QCOMPARE(t.idRecipienteIndustrial, 0.0);
        QVERIFY(t.dataCongelamento.isNull() && t.sexo.isNull());
    }

    void preLabelAndProcess()
    {
        EntradaEtiqueta e = entrada();
        // A pre-label read alone turns on automatic production.
        e.preEtiquetaId = 77;
        e.preEtiquetaLeitura = QStringLiteral("1234567890123456789");
        e.preEtiquetaQtdePecas = 4;
        e.porProcesso = true;
        e.idProcesso = 2;
        e.agruparProcesso = QStringLiteral("G1");
        // With per-process entry, process use is expected with 2 sibling processes and not with 1.
        e.processosIrmaos = 2;
        labels::TEtiqueta t = montaEtiqueta(e);
        QVERIFY(t.geraProducaoAutomatica);
        QCOMPARE(t.PreEtiquetaID, 77.0);
        QCOMPARE(t.PreEtiquetaQtdePecas, 4.0);
        QCOMPARE(t.PreEtiquetasLeitura, e.preEtiquetaLeitura);
        QVERIFY(t.utilizaProcessoProducao);
        QCOMPARE(t.idProcesso, 2.0);
        QCOMPARE(t.agruparProcesso, QStringLiteral("G1"));
        e.processosIrmaos = 1;
        QVERIFY(!montaEtiqueta(e).utilizaProcessoProducao);
    }
};

// Expands to a main() without a GUI that runs the slots in declaration order.
QTEST_GUILESS_MAIN(LabelIssueRulesTest)
#include "label_issue_rules_test.moc"

// What the print confirmation holds between boxes (the order list, the product details, the
// tare, the production parameters, the box-number format, the lot, the line's processes, the
// product's print flag, the order item's layouts) is checked against the server at every box:
// a change made on the server between two boxes shows in the next box, with the same messages
// and records as when everything is read again. With nothing changed, the confirmation of a
// box is one statement, which also draws the box's number when the box will be issued.

#include "core/prompts.h"
#include "core/settings.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "rules/label_issue.h"
#include "rules/tare.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace station;

namespace {
const QString kRole = QStringLiteral("estacao_caixas");
const QString kPassword = QStringLiteral("balanca7");

// Product 123 of the deboning order 1001 (item 1), entered as the operator does, with the
// station's own order list and product details; a shift of the line that holds the server's
// time now, which order 1001 is produced in.
const char *const kEntrada = R"SQL(
INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES (1, 'DESOSSA', 'P');
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'CAIXA', 0.4, 0, 0);
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES (10, 'PICANHA');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, lote_abate_etiqueta, imprimir_etiqueta_producao)
VALUES (1, 123, 'PICANHA BOVINA', 1, 10, 1, 10, 9, 5, 0, 1);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES (1, 1, '13', '7891000001233');
INSERT INTO vorda_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, descricao, hora_inicio, hora_fim)
VALUES (1, 1, 'TURNO EM CURSO', to_char(LOCALTIMESTAMP(0) - interval '3 hours', 'HH24:MI'),
        to_char(LOCALTIMESTAMP(0) + interval '3 hours', 'HH24:MI'));
UPDATE vorda_pcp.tabela_pcp SET data_programacao = CAST(LOCALTIMESTAMP(0) AS date), prioridade = 1, id_turno_linha_producao = 1
 WHERE id_tabela_pcp = 1001;
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote, limite_minimo_peso, limite_maximo_peso, id_layout_exp,
       dias_validade, dias_congelamento)
VALUES (1, 1001, 1, 'A', 1, 1, 100000000, 1, 0, 0, 20, 30, 10);
)SQL";

} // namespace

class BoxChangesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    QTemporaryDir m_dir;
    std::unique_ptr<QTcpServer> m_scale;

    QString port() const { return m_dir.filePath("printer.out"); }
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    int boxes() { return scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")).toInt(); }
    QString label()
    {
        QFile f(port());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    }

    void openStation(const std::function<void(TF_ImpressaoEtiquetas *)> &inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().closedBy(testsupport::StationClose::Escape), inspect);
    }

    // A weighing of 10.250 kg net of product 1001 for order 1001, item 42, ready for F5.
    void weigh(TF_ImpressaoEtiquetas *w)
    {
        w->Habilita_Desabilita_Botoes(1);
        w->pnlLoteAbate->hide();
        w->login()->ComboBox1->setCurrentText(port());
        w->Q_OrdemProducao.setSql(testsupport::kStandInOrdemProducao);
        w->Q_DetalhesProduto.setSql(testsupport::kStandInDetalhesProduto);
        w->Edit2->setText(QStringLiteral("1001"));
        w->codigo_produto_new = w->codigo_produto_old = QStringLiteral("1001");
        w->id_item_tabela_pcp_new = w->id_item_tabela_pcp_old = QStringLiteral("42");
        w->vIdTabelaPcP = 1001;
        w->AdrockSpinEdit1->setValue(5);
        w->Label22->setText(QStringLiteral("1"));
        w->parametro_lote = 1;
        w->peso_minimo = 1;
        w->peso_maximo = 50;
        w->lblPesoBruto->setText(QStringLiteral("10.750"));
        w->lblTara->setText(QStringLiteral("0.500"));
        w->lblPesoLiq->setText(QStringLiteral("10.250"));
        w->BitBtn3->setEnabled(true);
    }
    // The plant of product 123 and a scale listening on 127.0.0.1 for production to connect to.
    void enterablePlant()
    {
        m_plant->db.exec(QString::fromUtf8(kEntrada));
        m_scale = std::make_unique<QTcpServer>();
        for (quint16 porta = 24100; porta < 33000 && !m_scale->isListening(); porta += 23)
            m_scale->listen(QHostAddress::LocalHost, porta);
        QVERIFY(m_scale->isListening());
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1 WHERE id_parametro_balanca_item = 1")
                             .arg(m_scale->serverPort()));
    }
    // Production started and product 123 typed in, as the operator does.
    void enterProduct(TF_ImpressaoEtiquetas *w)
    {
        w->login()->ComboBox1->setCurrentText(port());
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F1);
        w->Edit2->setFocus();
        QTest::keyClicks(w->Edit2, QStringLiteral("123"));
        QTest::keyClick(w->Edit2, Qt::Key_Return);
        QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
        QCOMPARE(w->ordemAtual(), qint64(1001));
    }
    // The scale's weight as the scale routines leave it (the tare is the station's).
    static void weighEntered(TF_ImpressaoEtiquetas *w, const QString &liquido = QStringLiteral("10.000"))
    {
        w->lblPesoBruto->setText(QStringLiteral("10.400"));
        w->lblPesoLiq->setText(liquido);
        w->BitBtn3->setEnabled(true);
    }
    qint64 lastBoxNumber() { return scalar(QStringLiteral("SELECT last_value FROM vorda_pcp.sq_numero_caixa")).toLongLong(); }
    void pressF5(TF_ImpressaoEtiquetas *w)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
    }

private slots:
    void initTestCase()
    {
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        Settings::reload();
        labels::setConfirmacaoMs(1);
    }
    void cleanupTestCase() { labels::setConfirmacaoMs(-1); }
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_plant->db.exec(QStringLiteral(R"SQL(
UPDATE vorda_pcp.parametros SET dias_limite_producao = 2;
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0),
       (21, 'Lote', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0), (2101, 21, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0),
       (21001, 2101, 1, 'C', 'LT ', NULL, NULL, 0), (21002, 2101, 2, 'V', 'CAIXA', NULL, NULL, 0);
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (7, 'CAIXA GRANDE', 0.8, 0, 0);
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, peso_liquido,
       variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, dias_validade)
VALUES (501, 1001, 'PICANHA', 11, 10, 0.2, 0.3, 90);
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir,
       id_layout_exp, id_idioma, dias_validade, dias_congelamento, sexo, qtd_minima_pecas, qtd_maxima_pecas)
VALUES (42, 1001, 501, 1000, 20, NULL, 30, 10, 'F', 1, 10);
)SQL"));
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
        QFile::remove(port());
    }
    void cleanup()
    {
        labels::TGeraEtiquetaTesteira::liberaConexao();
        m_prompts.reset();
        m_plant.reset();
        m_scale.reset();
    }

    // Two boxes; between them one change on the server, which the second box shows.
    void changeBetweenBoxesShowsInTheNext_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a parameter") << "UPDATE vorda_pcp.parametros SET dias_limite_producao = 0"
                                     << "warning:" + msg::DiasLimiteNaoParametrizado;
        QTest::newRow("a layout") << "UPDATE vorda_pcp.item_tabela_pcp SET id_layout_exp = 21 WHERE id_item_tabela_pcp = 42"
                                  << "label:LT ";
        QTest::newRow("a product's print flag") << "UPDATE vorda_ven.produto SET imprimir_etiqueta_producao = 0 WHERE sequencial_produto = 501"
                                                << "no label";
        QTest::newRow("an order's state") << "UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 42"
                                          << "no box";
        QTest::newRow("a product's tare") << "UPDATE vorda_ven.produto SET id_embalagem = 7 WHERE sequencial_produto = 501"
                                          << "tare";
    }
    void changeBetweenBoxesShowsInTheNext()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        m_plant->db.exec(QStringLiteral("UPDATE vorda_ven.produto SET imprimir_etiqueta_producao = 1"));
        QString first, second;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            weigh(w);
            pressF5(w);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            first = label();
            QVERIFY(first.startsWith(QLatin1String("CX ")));
            QFile::remove(port());
            m_plant->db.exec(change);
            weigh(w);
            pressF5(w);
            second = label();
        });
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT numero_caixa, tara_total FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada"));
        if (expected.startsWith(QLatin1String("warning:"))) {
            QCOMPARE(r.rowCount(), 1);
            QCOMPARE(m_prompts->texts(), QStringList{expected.mid(8)});
        } else if (expected.startsWith(QLatin1String("label:"))) {
            QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            QCOMPARE(r.rowCount(), 2);
            QCOMPARE(second, expected.mid(6) + r.value(1, 0).toString());
        } else if (expected == QLatin1String("no label")) {
            QCOMPARE(r.rowCount(), 2);
            QVERIFY2(second.isEmpty(), qPrintable(second));
        } else if (expected == QLatin1String("no box")) {
            QCOMPARE(r.rowCount(), 1);
            QVERIFY(second.isEmpty());
            QCOMPARE(m_prompts->ofStyle(PromptStyle::StandardMessage).size(), 1);
        } else {
            QCOMPARE(r.rowCount(), 2);
            QVERIFY2(qAbs(r.value(1, 1).toDouble() - r.value(0, 1).toDouble()) > 0.0005,
                     qPrintable(QStringLiteral("%1 then %2").arg(r.value(0, 1).toDouble()).arg(r.value(1, 1).toDouble())));
        }
    }

    // The station's own order list and product details (product entry as the operator does):
    // a change on the server between two boxes shows in the next box exactly as when the box
    // reads everything again, including what the order list evaluates against the clock.
    void changeAfterEntryShowsInTheNext_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("query");     // one value per box, in the order recorded
        QTest::addColumn<QString>("expected");  // "before|after", "refused" or "label" (layout 21 printed last)
        QTest::newRow("a product's tare (its packaging)")
            << "UPDATE vorda_ven.embalagem SET peso = 0.9 WHERE id_embalagem = 1"
            << "SELECT tara_total FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada" << "0.4|0.9";
        QTest::newRow("an order item concluded") << "UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 1"
                                                 << QString() << "refused";
        QTest::newRow("an order programmed for tomorrow")
            << "UPDATE vorda_pcp.tabela_pcp SET data_programacao = CAST(LOCALTIMESTAMP(0) AS date) + 1 WHERE id_tabela_pcp = 1001"
            << QString() << "refused";
        QTest::newRow("the order's shift no longer now (no row of the order changed)")
            << "UPDATE vorda_pcp.turno_linha_producao SET hora_inicio = to_char(LOCALTIMESTAMP(0) + interval '3 hours', 'HH24:MI'), "
               "hora_fim = to_char(LOCALTIMESTAMP(0) + interval '4 hours', 'HH24:MI')"
            << QString() << "refused";
        QTest::newRow("the lot parameter (reclassification)")
            << "UPDATE vorda_pcp.parametro_lote SET operacao = 'RC' WHERE id_parametro_lote = 1"
            << "SELECT especie_movimento FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada" << "PRD|RCL";
        QTest::newRow("the box-number format")
            << "UPDATE vorda_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '0000000000' WHERE codigo_empresa = 1"
            << "SELECT length(numero_caixa) FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada" << "11|13";
        QTest::newRow("a product detail (the item's shelf life)")
            << "UPDATE vorda_pcp.item_tabela_pcp SET dias_validade = 45 WHERE id_item_tabela_pcp = 1"
            << "SELECT CAST(data_validade AS date) - CAST(data_impressa AS date) FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada" << "30|45";
        QTest::newRow("a layout (the item's)")
            << "UPDATE vorda_pcp.item_tabela_pcp SET id_layout_exp = 21 WHERE id_item_tabela_pcp = 1" << QString() << "label";
        QTest::newRow("a layout (the item's secondary)")
            << "UPDATE vorda_pcp.item_tabela_pcp SET id_layout_exp_secundario = 21 WHERE id_item_tabela_pcp = 1" << QString()
            << "label";
    }
    void changeAfterEntryShowsInTheNext()
    {
        QFETCH(QString, change);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        enterablePlant();
        QString third;
        qint64 numberBefore = 0;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            enterProduct(w);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            // The second box is the one served from what the first held.
            for (int i = 0; i < 2; ++i) {
                weighEntered(w);
                pressF5(w);
            }
            QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            QCOMPARE(boxes(), 2);
            numberBefore = lastBoxNumber();
            QFile::remove(port());
            m_plant->db.exec(change);
            weighEntered(w);
            pressF5(w);
            third = label();
        });
        if (expected == QLatin1String("refused")) {
            QCOMPARE(boxes(), 2);
            QVERIFY(third.isEmpty());
            QCOMPARE(m_prompts->ofStyle(PromptStyle::StandardMessage).size(), 1);
            // The refused box drew no number.
            QCOMPARE(lastBoxNumber(), numberBefore);
            return;
        }
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
        QCOMPARE(boxes(), 3);
        const QString numero = scalar(QStringLiteral("SELECT numero_caixa FROM vorda_pcp.lote_entrada "
                                                     "ORDER BY id_lote_entrada DESC LIMIT 1")).toString();
        if (expected == QLatin1String("label")) {
            QCOMPARE(third, QStringLiteral("LT ") + numero);
            return;
        }
        const db::Result v = m_plant->connection->exec(query);
        QCOMPARE(v.rowCount(), 3);
        const QStringList parts = expected.split('|');
        QCOMPARE(v.value(1, 0).toString(), parts.at(0));
        QCOMPARE(v.value(2, 0).toString(), parts.at(1));
    }

    // Nothing changed on the server: after the first box the confirmation is one statement (the
    // box's clock, the fingerprints of what the station holds, the box number), and the boxes
    // record what the first box, which read everything, recorded.
    void unchangedConfirmationIsOneStatement()
    {
        enterablePlant();
        QList<quint64> confirmation;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            enterProduct(w);
            db::Connection *c = db::Connection::find(QStringLiteral("Data_Base"));
            for (int i = 0; i < 4; ++i) {
                weighEntered(w);
                const quint64 before = c->roundTrips();
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F5);
                // The job's refreshes of the window come later, called from its own thread.
                confirmation << c->roundTrips() - before;
                QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
                QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            }
        });
        QCOMPARE(boxes(), 4);
        // The first box reads everything; the second sends the check statement of what the
        // first held for the first time (prepared on the server: one exchange more); then one.
        QVERIFY2(confirmation.at(0) > 2 && confirmation.at(1) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(confirmation.at(0)).arg(confirmation.at(1))));
        for (int i = 2; i < confirmation.size(); ++i)
            QCOMPARE(confirmation.at(i), quint64(1));
        QCOMPARE(scalar("SELECT count(DISTINCT (tara_total, peso, data_validade, id_item_tabela_pcp, id_parametro_lote, "
                        "especie_movimento)) FROM vorda_pcp.lote_entrada").toInt(), 1);
        // Numbered in order from the sequence, in the company's format with the factory code.
        const db::Result r = m_plant->connection->exec(
            QStringLiteral("SELECT numero_caixa FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada"));
        const qint64 last = lastBoxNumber();
        for (int row = 0; row < 4; ++row)
            QCOMPARE(r.value(row, 0).toString(), QStringLiteral("%1").arg(last - 3 + row, 8, 10, QLatin1Char('0')) + QStringLiteral("101"));
    }

    // Automatic weighing closes the order item whose quantity is reached before it confirms a
    // box (in the box's one statement): the box after the quantity was reached is refused as
    // when the closing ran on its own, and draws no number.
    void automaticWeighingClosesACompletedItemFirst()
    {
        enterablePlant();
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET quantidade_produzir = 25 WHERE id_item_tabela_pcp = 1"));
        qint64 before = 0;
        QList<quint64> trips;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            enterProduct(w);
            db::Connection *c = db::Connection::find(QStringLiteral("Data_Base"));
            w->CheckBox2->setChecked(true);
            for (int i = 0; i < 4; ++i) {
                if (i == 3)
                    before = lastBoxNumber();
                weighEntered(w);
                const quint64 t0 = c->roundTrips();
                w->AtivaPesagemAutomatica();
                trips << c->roundTrips() - t0;
                QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
                if (i < 3)
                    QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            }
            w->CheckBox2->setChecked(false);
        });
        QCOMPARE(boxes(), 3);
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 1").toString(), QStringLiteral("C"));
        QCOMPARE(m_prompts->ofStyle(PromptStyle::StandardMessage).size(), 1);
        QCOMPARE(lastBoxNumber(), before);
        // The closing and the confirmation of an unchanged box: one statement.
        QCOMPARE(trips.at(2), quint64(1));
    }

    // A box the confirmation refuses draws no box number: refused by the window (a negative
    // weight; a negative tare for the pieces typed in since the box before, with a per-piece
    // packaging weight below zero), by the server's date window, or by what changed on the
    // server.
    void refusedBoxDrawsNoNumber_data()
    {
        QTest::addColumn<QString>("liquido");
        QTest::addColumn<int>("diasDataImpressa");
        QTest::addColumn<int>("pecas");
        QTest::addColumn<QString>("change");
        QTest::newRow("negative weight") << "-1.000" << 0 << 0 << QString();
        QTest::newRow("negative tare for the pieces typed in") << "10.000" << 0 << 9 << QString();
        QTest::newRow("print date outside the window") << "10.000" << 5 << 0 << QString();
        QTest::newRow("the day limit removed on the server") << "10.000" << 0 << 0
                                                             << "UPDATE vorda_pcp.parametros SET dias_limite_producao = 0";
        QTest::newRow("the item concluded on the server")
            << "10.000" << 0 << 0 << "UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 1";
    }
    void refusedBoxDrawsNoNumber()
    {
        QFETCH(QString, liquido);
        QFETCH(int, diasDataImpressa);
        QFETCH(int, pecas);
        QFETCH(QString, change);
        enterablePlant();
        // 0.4 kg of packaging less 0.05 kg a piece: below zero from 9 pieces on.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_ven.produto SET embalagem_individual = -0.05 WHERE codigo_produto = 123"));
        qint64 before = 0;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            enterProduct(w);
            for (int i = 0; i < 2; ++i) {
                weighEntered(w);
                pressF5(w);
                QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            }
            QCOMPARE(boxes(), 2);
            before = lastBoxNumber();
            if (!change.isEmpty())
                m_plant->db.exec(change);
            if (diasDataImpressa != 0)
                w->AdrockDateTimeEdit1->setDate(w->AdrockDateTimeEdit1->date().addDays(diasDataImpressa));
            if (pecas != 0) {
                QVERIFY(w->AdrockSpinEdit1->isEnabled());
                w->AdrockSpinEdit1->setValue(pecas);
            }
            weighEntered(w, liquido);
            pressF5(w);
            QVERIFY(!m_prompts->isEmpty());
            if (pecas != 0)
                QVERIFY2(m_prompts->texts().join('|').contains(negativeTareMessage()), qPrintable(m_prompts->texts().join('|')));
        });
        QCOMPARE(boxes(), 2);
        QCOMPARE(lastBoxNumber(), before);
    }

    // Nothing changed: the later boxes are served from what the station holds, with the same
    // records, and fewer statements than the first box (which reads everything once).
    void unchangedBoxesUseWhatIsHeld()
    {
        QList<quint64> trips;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            db::Connection *c = db::Connection::find(QStringLiteral("Data_Base"));
            for (int i = 0; i < 3; ++i) {
                weigh(w);
                const quint64 before = c->roundTrips();
                pressF5(w);
                trips << c->roundTrips() - before;
                QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            }
        });
        QCOMPARE(boxes(), 3);
        QVERIFY2(trips.at(1) < trips.at(0) && trips.at(2) < trips.at(0),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(trips.at(0)).arg(trips.at(1)).arg(trips.at(2))));
        QCOMPARE(scalar("SELECT count(DISTINCT tara_total) FROM vorda_pcp.lote_entrada").toInt(), 1);
    }
};

QTEST_MAIN(BoxChangesTest)
#include "box_changes_test.moc"

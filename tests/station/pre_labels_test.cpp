// Pre-labels and the label conference through the station opened by a real login, against the
// test database: the pre-label reader's checks (leading zeros, used and released pre-labels,
// another order, order 0, samples, the piece count), two terminals reading one pre-label, the
// automatic loop; the internal labels of a box (refusals, the label that identified the
// product, cancel) and a box issued with its internal labels tied to it.

#include "core/prompts.h"
#include "core/settings.h"
#include "dialogs/label_conference.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/pre_label_reader.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

using namespace station;

namespace {
// The fixture creates this role with kPassword, and the station login below types only the
// password.
const QString kRole = QStringLiteral("estacao_pre");
const QString kPassword = QStringLiteral("etiqueta9");

// Products: 123 pre-weighed, 456 weighed here, 789 with internal labels; items of order 1001
// (and 1003 for the other-order case), the box layout, pre-labels and internal labels.
const char *kPlant = R"SQL(
UPDATE vorda_pcp.parametros SET dias_limite_producao = 2;
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0);
INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES (1, 'DESOSSA', 'P');
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'CAIXA', 0.4, 0, 0);
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES (10, 'PICANHA'), (11, 'ALCATRA'), (12, 'COSTELA');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, utiliza_pre_pesagem, exige_etiqueta_interna)
VALUES (1, 123, 'PICANHA PRE-PESADA', 1, 10, 1, 10, 9, 5, 1, 0),
       (2, 456, 'ALCATRA', 1, 11, 1, 10, 9, 5, 0, 0),
       (3, 789, 'COSTELA ETIQUETADA', 1, 12, 1, 10, 9, 1, 0, 1);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES
  (1, 1, '13', '7891000001233'), (2, 1, '13', '7891000004562'), (3, 1, '13', '7891000007891');
UPDATE vorda_pcp.tabela_pcp SET data_programacao = CAST(LOCALTIMESTAMP(0) AS date), prioridade = 1 WHERE id_tabela_pcp = 1001;
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, prioridade, data_programacao)
VALUES (1003, 1, 'OP DESOSSA TARDE', 'A', 2, CAST(LOCALTIMESTAMP(0) AS date));
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1003, 'A');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote, limite_minimo_peso, limite_maximo_peso, id_layout_exp,
       qtd_minima_pecas, qtd_maxima_pecas, dias_validade)
VALUES (1, 1001, 1, 'A', 1, 1, 100, 1, 0, 0, 20, 1, 10, 30),
       (2, 1001, 2, 'A', 2, 1, 100, 1, 0, 0, 20, 1, 10, 30),
       (3, 1001, 3, 'A', 3, 1, 100, 1, 0, 0, 20, 1, 10, 30);
INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, sequencial_produto, id_linha_producao, pecas, amostra,
       data_coleta_amostra, id_tabela_pcp)
VALUES (45, 'A0045', 1, 1, 6, 'N', NULL, NULL),
       (46, 'A0046', 1, 1, 7, 'N', NULL, 1003),
       (47, 'A0047', 1, 1, 8, 'N', NULL, 0),
       (48, 'A0048', 1, 1, 4, 'S', NULL, NULL),
       (49, 'A0049', 2, 1, 5, 'N', NULL, NULL);
INSERT INTO vorda_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra, id_item_tabela_pcp, sequencial_produto)
VALUES (901, '0000000003000007890001', 3, 3), (902, '0000000003000007890002', 3, 3),
       (903, '0000000003000007890003', 3, 3), (904, '0000000003000007890004', 3, 3),
       (905, '0000000003000004560001', 3, 2), (906, '0000000002000007890009', 2, 3);
)SQL";

// Pads the product to 9 digits and the number to 10, so ("123", "45") gives "000000123" +
// "0000000045". Longer inputs are not cut, which would give a code longer than 19.
QString preEtiqueta(const QString &produto, const QString &numero)
{
    return produto.rightJustified(9, QLatin1Char('0')) + numero.rightJustified(10, QLatin1Char('0'));
}
} // namespace

// init rebuilds the plant, adds kPlant's products, orders, pre-labels and internal labels, and
// starts a listening server that scale item 1 is pointed at. Each test then opens the station
// through a real login and checks the messages recorded by ScriptedPrompts and the rows left in
// the database.
class PreLabelsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    // Only listens so that the TCP scale configured in the plant has a port to connect to; the
    // tests never answer on it.
    std::unique_ptr<QTcpServer> m_scale;
    QTemporaryDir m_dir;

    // A file in the temporary directory; weigh() puts this path into the login window's ComboBox1.
    QString port() const { return m_dir.filePath("printer.out"); }
    // First column of the first row, read through the role's connection.
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    // Texts of the prompts shown since the last clear, in the order they appeared.
    QStringList messages() const
    {
        QStringList out;
        for (const Prompt &p : m_prompts->prompts())
            out << p.text;
        return out;
    }

    void openStation(const std::function<void(TF_ImpressaoEtiquetas *)> &inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin(), inspect);
    }
    // Sends the key to the focused widget when it belongs to the station window, otherwise to the
    // window itself, so a focus left in another window does not take the key.
    static void press(TF_ImpressaoEtiquetas *w, Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, key);
    }
    // Select-all plus Delete empties any earlier product before the new code and Return are typed.
    static void typeProduct(TF_ImpressaoEtiquetas *w, const QString &code)
    {
        w->Edit2->setFocus();
        w->Edit2->selectAll();
        QTest::keyClick(w->Edit2, Qt::Key_Delete);
        QTest::keyClicks(w->Edit2, code);
        QTest::keyClick(w->Edit2, Qt::Key_Return);
    }
    // F9 and the pre-label read in the reader; `then` acts on the reader when it stays open.
    void readPreLabel(TF_ImpressaoEtiquetas *w, const QString &code,
                      const std::function<void(TF_LeituraPreEtiqueta *)> &then = {})
    {
        // The handler is registered before F9 because F9 opens the reader modally and blocks until
        // it closes.
        testsupport::ModalHelper modal(60000);
        modal.next<TF_LeituraPreEtiqueta>([&](TF_LeituraPreEtiqueta *r) {
            QTest::keyClicks(r->edtEtiqueta, code);
            QTest::keyClick(r->edtEtiqueta, Qt::Key_Return);
            // When Return is accepted the reader closes, so `then` runs only for a refused or
            // incomplete reading that left the window open.
            if (then && r->isVisible())
                then(r);
        });
        press(w, Qt::Key_F9);
        // Fails with the helper's report when the expected reader never appeared or a handler did
        // not run.
        QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    }
    // A stable net weight of 9.600 kg ready for F5.
    void weigh(TF_ImpressaoEtiquetas *w)
    {
        // Sets the labels directly instead of reading a scale: a gross of 10.000 less a tare of
        // 0.400 gives the net of 9.600.
        w->login()->ComboBox1->setCurrentText(port());
        w->lblPesoBruto->setText(QStringLiteral("10.000"));
        w->lblTara->setText(QStringLiteral("0.400"));
        w->lblPesoLiq->setText(QStringLiteral("9.600"));
        w->BitBtn3->setEnabled(true);
    }
    void pressF5(TF_ImpressaoEtiquetas *w)
    {
        press(w, Qt::Key_F5);
        // F5 returns before the print finishes, so the wait keeps the next step from racing the
        // label job.
        QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
    }
    // F1 starts the production; several tests need it before the pre-label key or product entry
    // works.
    void startProduction(TF_ImpressaoEtiquetas *w) { press(w, Qt::Key_F1); }

private slots:
    void initTestCase()
    {
        // The variables are set before Settings::reload so that the reload sees them; none.ini is
        // only a path in the temporary directory and is not created here.
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        Settings::reload();
        // Set for the whole run and set back to -1 in cleanupTestCase.
        labels::setConfirmacaoMs(1);
    }
    void cleanupTestCase() { labels::setConfirmacaoMs(-1); }
    void init()
    {
        // A new Plant per test, so rows written by one test never reach the next.
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_plant->db.exec(QString::fromUtf8(kPlant));
        m_scale = std::make_unique<QTcpServer>();
        // Tries ports 23100, 23119, 23138 and so on below 33000 and stops at the first that
        // listens.
        for (quint16 porta = 23100; porta < 33000 && !m_scale->isListening(); porta += 19)
            m_scale->listen(QHostAddress::LocalHost, porta);
        QVERIFY(m_scale->isListening());
        // Points the plant's only scale item at the port just found.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1 "
                                        "WHERE id_parametro_balanca_item = 1").arg(m_scale->serverPort()));
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    }
    void cleanup()
    {
        // Released before the plant is destroyed, while the database still exists.
        labels::TGeraEtiquetaTesteira::liberaConexao();
        m_prompts.reset();
        m_plant.reset();
        m_scale.reset();
    }

    // --- pre-labels ---------------------------------------------------------------------------

    void leadingZerosAndTheBoxTiedToThePreLabel()
    {
        // 9 + 10 characters: product 123, pre-label number 45.
        const QString code = preEtiqueta(QStringLiteral("123"), QStringLiteral("45"));
        QCOMPARE(code, QStringLiteral("0000001230000000045"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            readPreLabel(w, code);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
            // Product 123 (pre-weighed: its pieces come from the pre-label), pre-label 45.
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(45));
            QCOMPARE(w->vPreEtiquetasEtiqueta, code);
            QCOMPARE(w->vPreEtiquetasQtdePecas, 6);
            QCOMPARE(w->AdrockSpinEdit1->value(), 6);
            QVERIFY(w->vUtilizaPrePesagem);
            QVERIFY(w->AdrockSpinEdit1->isReadOnly());
            QVERIFY(w->Edit2->isReadOnly());
            weigh(w);
            pressF5(w);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
            // After the print the product field is editable again and the pre-label is cleared to
            // 0.
            QVERIFY(!w->Edit2->isReadOnly());
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(0));
        });
        // Reads the automatic-production row that the print tied to its box.
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT A.id_pre_etiqueta, A.id_lote_entrada = L.id_lote_entrada, A.string_plc, A.mensagem_erro, "
            "       A.id_tabela_pcp, A.origem_automatica, L.quantidade "
            "  FROM vorda_pcp.producao_automatica A JOIN vorda_pcp.lote_entrada L ON L.id_lote_entrada = A.id_lote_entrada"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toInt(), 45);
        QVERIFY(r.value(0, 1).toBool());
        // The code followed by the piece count in two digits and the net weight in grams: 6 pieces
        // and 9.600 kg give "%06%9600g".
        QCOMPARE(r.value(0, 2).toString(), code + QStringLiteral("%06%9600g"));
        QCOMPARE(r.value(0, 3).toString(), QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
        // Pre-label 45 has no order of its own; the row records order 1001, the one the box was
        // issued on.
        QCOMPARE(r.value(0, 4).toInt(), 1001);
        QCOMPARE(r.value(0, 5).toInt(), 0);
        QCOMPARE(r.value(0, 6).toInt(), 6);
    }

    // Box 7001 from another terminal is tied to pre-label 45, so the first reading is refused.
    void usedPreLabelIsRefusedUntilReversed()
    {
        // Pre-label 45 went into a box; then the box is reversed (the reversal clears the row's box).
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, "
            "       quantidade, id_tabela_pcp, id_linha_producao, nome_terminal) "
            "VALUES (7001, '00007001101', LOCALTIMESTAMP(0), 1, 9.6, 6, 1001, 1, 'OUTRO_TERMINAL'); "
            "INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, "
            "       id_lote_entrada, mensagem_erro, id_tabela_pcp) "
            "VALUES (nextval('vorda_pcp.sq_producao_automatica'), 1, 45, 7001, 'Gerado Lote Entrada (Saída de Produção)', 1001)"));
        const QString code = preEtiqueta(QStringLiteral("123"), QStringLiteral("45"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            readPreLabel(w, code, [&](TF_LeituraPreEtiqueta *r) {
                QCOMPARE(messages(), QStringList{QStringLiteral(
                                         "ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)")});
                // The refusal is shown with font size 15 and without sound.
                QCOMPARE(m_prompts->last().fontSize, 15);
                QVERIFY(!m_prompts->last().sound);
                // The window stays with the code for a new reading; cancel ends the reading.
                QCOMPARE(r->edtEtiqueta->text(), code);
                r->btnCancelar->click();
            });
            // The refused and cancelled reading leaves no pre-label selected.
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(0));
            m_prompts->clear();
            // The reversal empties the box id; with no live box left the same code is accepted.
            m_plant->connection->exec(QStringLiteral(
                "UPDATE vorda_pcp.producao_automatica SET id_lote_entrada = NULL, "
                "       mensagem_erro = 'REGISTRO ESTORNADO - < AVARIA > ' WHERE id_lote_entrada = 7001"));
            readPreLabel(w, code);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(45));
        });
    }

    // Pre-label 99 does not exist. Pre-label 45 belongs to product 123, so pairing it with 456 is
    // reported the same way. Pre-label 46 is tied to order 1003 while the station works on 1001.
    // Pre-label 48 is a sample with no collection date, refused only when sample collection is on.
    // Pre-label 49 is product 456, not pre-weighed, on a line that does not read piece-count
    // labels. Pre-label 47 has order 0, so any order accepts it.
    void refusalsOfTheReader_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("amostra");
        QTest::addColumn<QString>("message");
        QTest::newRow("not registered") << preEtiqueta("123", "99") << 0
                                        << "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)";
        QTest::newRow("another product's number") << preEtiqueta("456", "45") << 0
                                                  << "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)";
        QTest::newRow("another order") << preEtiqueta("123", "46") << 0
                                       << "Operação não permitida! Pré Etiqueta pertente a OP 1003";
        QTest::newRow("sample not collected") << preEtiqueta("123", "48") << 1
                                              << "Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!";
        QTest::newRow("no piece-count label, not pre-weighed") << preEtiqueta("456", "49") << 0
                                                               << "A leitura da etiqueta de quantidade de peças não foi realizada.";
        QTest::newRow("order 0 is any order") << preEtiqueta("123", "47") << 0 << QString();
        QTest::newRow("sample without sample collection") << preEtiqueta("123", "48") << 0 << QString();
    }
    void refusalsOfTheReader()
    {
        QFETCH(QString, code);
        QFETCH(int, amostra);
        QFETCH(QString, message);
        // The sample check depends on this company setting, so one row (48) passes or fails by the
        // amostra column alone.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametros SET utiliza_coleta_amostra_lote = %1").arg(amostra));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            bool ficouAberta = false;
            // A refusal leaves the reader open with Confirm disabled; reject() then closes it so
            // the modal helper can finish.
            readPreLabel(w, code, [&](TF_LeituraPreEtiqueta *r) {
                ficouAberta = true;
                QVERIFY(!r->btnConfirmar->isEnabled());
                r->reject();
            });
            QCOMPARE(ficouAberta, !message.isEmpty());
            QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
            // A pre-label id is kept only when the reading was accepted.
            QCOMPARE(w->vPreEtiquetasID.toLongLong() > 0, message.isEmpty());
        });
    }

    void pieceCountLabelAndTheConfirmButton()
    {
        // Applies to every line of the plant, the station's line among them.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET utiliza_pre_etq_quantidade = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            // Pre-label 49 is product 456, which is not pre-weighed, so the reader asks for the
            // piece count instead of taking it from the pre-label.
            readPreLabel(w, preEtiqueta("456", "49"), [&](TF_LeituraPreEtiqueta *r) {
                // Not pre-weighed: the piece count is read from its own label.
                QVERIFY(r->edtQtdePecas->isEnabled() && !r->edtQtdePecas->isReadOnly());
                QCOMPARE(QApplication::focusWidget(), r->edtQtdePecas);
                QVERIFY(!r->btnConfirmar->isEnabled());
                QTest::keyClicks(r->edtQtdePecas, QStringLiteral("0"));
                QTest::keyClick(r->edtQtdePecas, Qt::Key_Return);
                // Zero is refused with a message, and Confirm stays off until a non-zero count is
                // entered.
                QCOMPARE(messages(), QStringList{QStringLiteral("A quantidade de peças não pode ser zero.")});
                r->edtQtdePecas->clear();
                QTest::keyClicks(r->edtQtdePecas, QStringLiteral("4"));
                QTest::keyClick(r->edtQtdePecas, Qt::Key_Return);
                QVERIFY(r->btnConfirmar->isEnabled());
                r->btnConfirmar->click();
            });
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(49));
            // The station takes the 4 pieces typed in the reader.
            QCOMPARE(w->AdrockSpinEdit1->value(), 4);
            QVERIFY(!w->vUtilizaPrePesagem);
        });
    }

    // With the alphanumeric-id flag the pre-label is found by id A0047. The product shown, 123,
    // comes from that row, although the product part of the code is all zeros.
    void alphanumericId()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET pre_etiqueta_idalfanumerico = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            // Characters 3 to 9 of the pre-label number carry the id "A0047".
            readPreLabel(w, QStringLiteral("000000000") + QStringLiteral("XXA0047  9"));
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(47));
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
        });
    }

    void weighingNotActive()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            // Without F1 the weighing is off.
            QVERIFY(!w->pesagemAtiva);
            // The button follows the weighing: while it is disabled its key does nothing.
            QVERIFY(!w->btnLerPreEtiqueta->isEnabled());
            press(w, Qt::Key_F9);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
            // The command itself refuses while the weighing is off.
            w->btnLerPreEtiquetaClick();
            // The standard message shows the text without its trailing blank.
            QCOMPARE(messages(), QStringList{QStringLiteral("Atenção! Pesagem não esta ativa!")});
            QCOMPARE(m_prompts->last().fontSize, 15);
        });
    }

    // With pre_etiqueta_saida_producao set, each print reopens the reader. The two handlers run in
    // order: the first reopening reads pre-label 47, and the second is cancelled. The cancel ends
    // the automatic loop, which the flag check at the end shows.
    void automaticLoopReopensTheReaderAfterEachPrint()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET pre_etiqueta_saida_producao = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            readPreLabel(w, preEtiqueta("123", "45"));
            QVERIFY(w->vAumomatizarLeituraPreEtiquetaSaidaProducao);
            weigh(w);
            // The print opens the reader again by itself: the next pre-label, then the operator stops.
            testsupport::ModalHelper modal(60000);
            modal.next<TF_LeituraPreEtiqueta>([&](TF_LeituraPreEtiqueta *r) {
                QTest::keyClicks(r->edtEtiqueta, preEtiqueta("123", "47"));
                QTest::keyClick(r->edtEtiqueta, Qt::Key_Return);
            });
            modal.next<TF_LeituraPreEtiqueta>([&](TF_LeituraPreEtiqueta *r) { r->btnCancelar->click(); });
            pressF5(w);
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(47));
            weigh(w);
            pressF5(w);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QVERIFY(!w->vAumomatizarLeituraPreEtiquetaSaidaProducao);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
        });
        // Both pre-labels, 45 and 47, ended up tied to a live box.
        QCOMPARE(scalar(QStringLiteral("SELECT string_agg(id_pre_etiqueta::text, ',' ORDER BY id_pre_etiqueta) "
                                       "FROM vorda_pcp.producao_automatica WHERE id_lote_entrada IS NOT NULL")).toString(),
                 QStringLiteral("45,47"));
    }

    // Between this terminal's reading and its print, another terminal's box 7002 takes pre-label
    // 45. The print must then refuse and undo its own box.
    void twoTerminalsReadOnePreLabelAtOnce()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            readPreLabel(w, preEtiqueta("123", "45"));
            QCOMPARE(w->vPreEtiquetasID.toLongLong(), qint64(45));
            // Meanwhile another terminal, which read the same pre-label, issued its box.
            m_plant->db.exec(QStringLiteral(
                "INSERT INTO vorda_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, "
                "       quantidade, id_tabela_pcp, id_linha_producao, nome_terminal) "
                "VALUES (7002, '00007002101', LOCALTIMESTAMP(0), 1, 9.6, 6, 1001, 1, 'OUTRO_TERMINAL'); "
                "INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, "
                "       id_lote_entrada, id_tabela_pcp) VALUES (nextval('vorda_pcp.sq_producao_automatica'), 1, 45, 7002, 1001)"));
            weigh(w);
            pressF5(w);
            QVERIFY2(messages().join('|').contains(QStringLiteral("Pré-etiqueta já utilizada em outra caixa!")),
                     qPrintable(messages().join('|')));
        });
        // One live box for the pre-label: this terminal's box was undone.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.producao_automatica "
                                       "WHERE id_pre_etiqueta = 45 AND id_lote_entrada IS NOT NULL")).toInt(), 1);
        // Only box 7002 remains; this terminal's box was not kept.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")).toInt(), 1);
    }

    // --- label conference ------------------------------------------------------------------------

    void refusedInternalLabels_data()
    {
        // Each row is read after label 901 is already counted. "Another order item" is label 906
        // of item 2. "Not registered" is not in etiqueta_interna. "Already in a box" is label 904,
        // which init ties to box 7003 numbered 000123.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("read twice") << "0000000003000007890001" << "Etiqueta já Lida!";
        QTest::newRow("21 characters") << "000000000300000789000" << "Código de Barras Inválido, deverá possuir 22 posições!";
        QTest::newRow("another product") << "0000000003000004560001"
                                         << "Etiqueta pertence ao produto (00000456), diferente do produto da produção!";
        QTest::newRow("another order item") << "0000000002000007890009"
                                            << "Etiqueta Lida não pertence a ordem de Produção Selecionada !";
        QTest::newRow("not registered") << "0000000003000007899999" << "Etiqueta Interna não encontrada!";
        QTest::newRow("already in a box") << "0000000003000007890004"
                                          << "Etiqueta interna já foi lida já na montagem da caixa ( 000123)!";
    }
    void refusedInternalLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Box 7003 and the link of label 904 to it feed the "already in a box" row.
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, "
            "       quantidade, id_tabela_pcp, id_linha_producao, nome_terminal) "
            "VALUES (7003, '000123', LOCALTIMESTAMP(0), 3, 9.6, 1, 1001, 1, 'OUTRO_TERMINAL'); "
            "UPDATE vorda_pcp.etiqueta_interna SET id_lote_entrada = 7003 WHERE id_etiqueta_interna = 904"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            // Typing 789 selects the product that requires internal labels; the conference opens
            // only on F3 below.
            typeProduct(w, QStringLiteral("789"));
            QCOMPARE(w->Label5->text(), QStringLiteral("COSTELA ETIQUETADA"));
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia *c) {
                // The counter shows three digits.
                QCOMPARE(c->lblLidas->text(), QStringLiteral("000"));
                QTest::keyClicks(c->edtCodBarManual, QStringLiteral("0000000003000007890001"));
                QTest::keyClick(c->edtCodBarManual, Qt::Key_Return);
                QCOMPARE(c->lblLidas->text(), QStringLiteral("001"));
                QTest::keyClicks(c->edtCodBarManual, code);
                QTest::keyClick(c->edtCodBarManual, Qt::Key_Return);
                // The refusal uses font size 20. It leaves the count at 001, empties the field and
                // returns focus to it for the next scan.
                QCOMPARE(messages(), QStringList{message});
                QCOMPARE(m_prompts->last().fontSize, 20);
                QCOMPARE(c->lblLidas->text(), QStringLiteral("001"));
                QVERIFY(c->edtCodBarManual->text().isEmpty());
                QCOMPARE(QApplication::focusWidget(), c->edtCodBarManual);
                // F5 inside the field confirms the conference with the one label counted.
                QTest::keyClick(c->edtCodBarManual, Qt::Key_F5);
            });
            press(w, Qt::Key_F3);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            // The station keeps the one accepted label, and the piece count follows the number of
            // labels.
            QCOMPARE(w->etiquetaInterna.size(), 1);
            QCOMPARE(w->AdrockSpinEdit1->value(), 1);
        });
        // Reading writes nothing.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.etiqueta_interna WHERE id_lote_entrada IS NOT NULL")).toInt(), 1);
    }

    // An internal label typed into the product field both selects product 789 and opens the
    // conference with that label already counted. Cancelling asks a question, answered Yes
    // beforehand, and drops all three labels.
    void scannedLabelOpensTheWindowCountedAndCancelDropsThree()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia *c) {
                // The label that identified the product is already counted.
                QCOMPARE(c->lblLidas->text(), QStringLiteral("001"));
                QCOMPARE(c->grdEtq->item(0, 0)->text(), QStringLiteral("0000000003000007890001"));
                for (const char *code : {"0000000003000007890002", "0000000003000007890003"}) {
                    QTest::keyClicks(c->edtCodBarManual, QString::fromLatin1(code));
                    QTest::keyClick(c->edtCodBarManual, Qt::Key_Return);
                }
                QCOMPARE(c->lblLidas->text(), QStringLiteral("003"));
                // The answer is queued before the click because the question is modal and blocks.
                m_prompts->answer(PromptAnswer::Yes);
                c->SpeedButton1->click();
            });
            // A reader types the internal label into the product field.
            typeProduct(w, QStringLiteral("0000000003000007890001"));
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(w->Edit2->text(), QStringLiteral("789"));
            QCOMPARE(messages(), QStringList{QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?")});
            QCOMPARE(w->AdrockSpinEdit1->value(), 0);
            QVERIFY(w->etiquetaInterna.isEmpty());
            QVERIFY(w->codigoProtudoEtiquetaInterna.isEmpty());
            // Without internal labels the box is refused.
            m_prompts->clear();
            weigh(w);
            pressF5(w);
            // With no internal labels left, F5 refuses the box.
            QCOMPARE(messages(), QStringList{QStringLiteral("É necessário informar as etiquetas Internas <F3>")});
        });
        // The refusal wrote no box.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")).toInt(), 0);
    }

    void keyboardReaderQrCapture()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            typeProduct(w, QStringLiteral("789"));
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia *c) {
                // A QR code: the text between "=" and "&", its digits only.
                QTest::keyClicks(c->edtCodBarManual, QStringLiteral("ETQ=0000000003000007890002&X"));
                QCOMPARE(c->edtCodBarManual->text(), QStringLiteral("0000000003000007890002"));
                QTest::keyClick(c->edtCodBarManual, Qt::Key_Return);
                QCOMPARE(c->lblLidas->text(), QStringLiteral("001"));
                // A partial reading is emptied by the reader's timer.
                QTest::keyClicks(c->edtCodBarManual, QStringLiteral("00000"));
                QVERIFY(c->TimerLeitorUSB->isActive());
                QCOMPARE(c->TimerLeitorUSB->interval(), 1000);
                // The timer's slot is called directly, so the test does not wait the full second.
                c->TimerLeitorUSBTimer();
                QVERIFY(c->edtCodBarManual->text().isEmpty());
                // Reject keeps none of the labels, including the one counted.
                c->reject();   // Esc: closes at once, nothing kept
            });
            press(w, Qt::Key_F3);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QVERIFY(w->etiquetaInterna.isEmpty());
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
        });
    }

    // Reads three labels of product 789 and confirms them with F5 in the field. The box is then
    // issued. The final query checks that the one box holds quantity 3 and that labels 901, 902
    // and 903 point to it.
    void internalLabelBoxIssuedEndToEnd()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            startProduction(w);
            typeProduct(w, QStringLiteral("789"));
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia *c) {
                for (const char *code : {"0000000003000007890001", "0000000003000007890002", "0000000003000007890003"}) {
                    QTest::keyClicks(c->edtCodBarManual, QString::fromLatin1(code));
                    QTest::keyClick(c->edtCodBarManual, Qt::Key_Return);
                }
                QCOMPARE(c->lblLidas->text(), QStringLiteral("003"));
                testsupport::saveScreenshot(c, QStringLiteral("label_conference"));
                QTest::keyClick(c->edtCodBarManual, Qt::Key_F5);
            });
            press(w, Qt::Key_F3);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(w->AdrockSpinEdit1->value(), 3);
            // Once the labels are confirmed, the piece count is fixed to their number.
            QVERIFY(w->AdrockSpinEdit1->isReadOnly());
            QCOMPARE(w->etiquetaInterna.size(), 3);
            QVERIFY(w->pesagemAtiva);
            weigh(w);
            pressF5(w);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(messages().join('|')));
            // Issuing the box empties the station's label list for the next box.
            QVERIFY(w->etiquetaInterna.isEmpty());
        });
        // Groups the internal labels by their box; exactly one box must carry all of them.
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT L.quantidade, string_agg(E.id_etiqueta_interna::text, ',' ORDER BY E.id_etiqueta_interna) "
            "  FROM vorda_pcp.lote_entrada L JOIN vorda_pcp.etiqueta_interna E ON E.id_lote_entrada = L.id_lote_entrada "
            " GROUP BY L.id_lote_entrada, L.quantidade"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toInt(), 3);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("901,902,903"));
    }
};

QTEST_MAIN(PreLabelsTest)
#include "pre_labels_test.moc"

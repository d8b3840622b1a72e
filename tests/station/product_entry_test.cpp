// Production start, product entry, the order of the product, the production lot and the
// slaughter lots of a box, in the station window opened by a real login, with real key
// presses: F1, products by code, EAN-13 and portioned bar code, the refused codes, the order
// list by PERMITE_SELECIONAR_OP, the lot-change rights and the slaughter-lot list.

#include "core/prompts.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "dialogs/lot_dialog.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/num_edit.h"
#include "forms/search_dialog.h"
#include "dialogs/tare_dialog.h"
#include "login/login_window.h"
#include "login/release_login.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

using namespace station;

namespace {
// User name for the plant's login. kProducts gets it uppercased through %1, so lot parameter 6 is
// granted to this user, and the lot-right messages expect the same uppercased form.
const QString kRole = QStringLiteral("estacao_entrada");
// Password given to the plant, to every station login and to the release login in lotChangeRights.
const QString kPassword = QStringLiteral("caixa7");

// Products, EANs and two orders of the deboning line programmed for today.
const char *kProducts = R"SQL(
INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES (1, 'DESOSSA', 'P'), (2, 'TENDAL', 'T');
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'CAIXA', 0.4, 0, 0), (2, 'CAIXA COM SACO', 0.4, 1, 0.05);
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES
  (10, 'PICANHA'), (11, 'ALCATRA'), (12, 'CUPIM'), (13, 'MAMINHA'), (14, 'FRALDINHA'), (15, 'COSTELA');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, lote_abate_etiqueta)
VALUES (1, 123, 'PICANHA BOVINA', 1, 10, 1, 10, 9, 5, 0),
       (2, 124, 'ALCATRA EMBALADA', 1, 11, 2, 20, 18, 4, 0),
       (3, 125, 'CUPIM BLOQUEADO', 1, 12, 1, 10, 9, 1, 0),
       (4, 126, 'MAMINHA SEM EAN', 1, 13, 1, 10, 9, 1, 0),
       (5, 127, 'FRALDINHA FORA DA ORDEM', 1, 14, 1, 10, 9, 1, 0),
       (6, 128, 'COSTELA COM LOTE ABATE', 1, 15, 1, 10, 9, 1, 1);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES
  (1, 1, '13', '7891000001233'), (2, 1, '13', '7891000001240'), (3, 1, '13', '7891000001257'),
  (5, 1, '13', '7891000009994'), (6, 1, '13', '7891000001288');
INSERT INTO vorda_mat.historico_bloqueio_material (codigo_material, tipo) VALUES (12, 'L'), (12, 'B'), (11, 'B'), (11, 'L');
UPDATE vorda_pcp.tabela_pcp SET data_programacao = CAST(LOCALTIMESTAMP(0) AS date), prioridade = 1 WHERE id_tabela_pcp = 1001;
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, prioridade, data_programacao)
VALUES (1003, 1, 'OP DESOSSA TARDE', 'A', 2, CAST(LOCALTIMESTAMP(0) AS date));
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1003, 'A');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote, limite_minimo_peso, limite_maximo_peso)
VALUES (1, 1001, 1, 'A', 1, 1, 100, 1, 0, 0),
       (2, 1001, 1, 'A', 2, 1, 100, 1, 0, 0),
       (3, 1001, 2, 'A', 3, 1, 100, 1, 15, 25),
       (4, 1001, 3, 'A', 4, 1, 100, 1, 0, 0),
       (5, 1001, 4, 'A', 5, 1, 100, 1, 0, 0),
       (6, 1001, 6, 'A', 6, 1, 100, 1, 0, 0),
       (7, 1003, 1, 'A', 1, 1, 100, 1, 0, 0);
INSERT INTO vorda_pec.lote_abate (id_lote_abate, codigo_empresa, numero_lote, sequencia, data_abate)
VALUES (1, 1, 300, 7, LOCALTIMESTAMP(0)), (2, 1, 301, 8, LOCALTIMESTAMP(0)), (3, 1, 302, 9, LOCALTIMESTAMP(0));
INSERT INTO vorda_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, descricao) VALUES (501, 1001, 'DESOSSA 1001');
INSERT INTO vorda_pcp.ordem_producao_lote (id_ordem_producao, id_lote_abate) VALUES (501, 1), (501, 2);
INSERT INTO vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao, origem,
       valida_peso, valida_qtde_peca)
VALUES (6, 1, 6, 'DESOSSA ESPECIAL', 'PR', 'P', 0, 0);
INSERT INTO vorda_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (6, '%1');
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES (16, 'PALETA');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, utiliza_recipiente_industrial, tara_vara)
VALUES (7, 129, 'PALETA EM VARAS', 1, 16, 1, 30, 28, 1, 1, 0.5);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES (7, 1, '13', '7891000001295');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote)
VALUES (8, 1001, 7, 'A', 8, 1, 100, 1);
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, permite_peso_padrao, tipo_peso_padrao)
VALUES (8, 130, 'LINGUICA PESO PADRAO', 1, 16, 1, 6, 5, 1, 1, 'A');
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES (8, 1, '13', '7891000001301');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote)
VALUES (9, 1001, 8, 'A', 9, 1, 100, 1);
INSERT INTO vorda_pcp.recipiente_industrial (id_recipiente_industrial, codigo, descricao, peso)
VALUES (1, 10, 'CAIXA 60 L', 2.0), (2, 20, 'CARRINHO INOX', 18.5);
)SQL";
} // namespace

// Each private slot runs against a plant, a scripted-prompt recorder and a listening TCP port that
// init builds and cleanup drops, so no slot sees another's data or messages.
class ProductEntryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // Gathers the messages the station shows. Slots check its count, texts and style, and clear it
    // just before the step whose message they want to isolate.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    // Kept listening for the whole slot, because the scale parameter row points at this port and
    // production start connects to it.
    std::unique_ptr<QTcpServer> m_scale;

    // The slot's assertions all run inside inspect, on the window this login opens on the named
    // line; 15000 is the wait given to the login helper.
    void openStation(const QString &line, std::function<void(TF_ImpressaoEtiquetas *)> inspect)
    {
        // StationLogin is built per call, so each slot can choose DESOSSA or TENDAL.
        testsupport::openStation(kPassword, testsupport::StationLogin().onLine(line).waiting(15000), inspect);
    }

    // A key pressed wherever the focus is in the station.
    static void press(TF_ImpressaoEtiquetas *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no focused widget the key goes to the window, so keyClick always has a target;
        // otherwise it lands where a real key would, which lets shortcuts and field handlers react
        // as in use.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(target, key, modifiers);
    }
    // F1 is the production-start command here; productionStartOpensEntry shows it sets producao
    // and opens product entry.
    static void pressF1(TF_ImpressaoEtiquetas *w) { press(w, Qt::Key_F1); }

    // Types a code into the product field and leaves it with Enter.
    static void typeProduct(TF_ImpressaoEtiquetas *w, const QString &code)
    {
        // Focus comes first, because the select and key clicks below act on the field's own text.
        w->Edit2->setFocus();
        // Select all plus Delete empties the last code, so the new one replaces it rather than
        // being appended.
        w->Edit2->selectAll();
        QTest::keyClick(w->Edit2, Qt::Key_Delete);
        QTest::keyClicks(w->Edit2, code);
        // Return is what makes the station take the code up; on a barcode-only line a code left
        // without it is cleared after 200 ms.
        QTest::keyClick(w->Edit2, Qt::Key_Return);
    }

private slots:
    void init()
    {
        // A new plant per slot, because several slots change lines, employees or order items, and
        // those changes must not leak.
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        // The only %1 in kProducts is the parametro_lote_usuario user, so lot 6 belongs to the
        // logged-in role.
        m_plant->db.exec(QString::fromUtf8(kProducts).arg(kRole.toUpper()));
        // The terminal's TCP scale answers on a port of this test: production start connects it.
        m_scale = std::make_unique<QTcpServer>();
        // Tries ports 23000, 23017, … up to 32996 (589 tries) and stops at the first one that
        // listen accepts, so a busy port does not fail the slot.
        for (quint16 porta = 23000; porta < 33000 && !m_scale->isListening(); porta += 17)
            m_scale->listen(QHostAddress::LocalHost, porta);
        // If none of the 589 ports could be opened, the slot stops here, before any station is
        // opened.
        QVERIFY(m_scale->isListening());
        // Points scale parameter row 1 at the port actually obtained; production start then
        // connects to this server and not to whatever port the plant had stored.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1 "
                                        "WHERE id_parametro_balanca_item = 1").arg(m_scale->serverPort()));
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    }
    void cleanup()
    {
        // Dropped in the reverse of their creation, except the scale, so the plant is gone before
        // the port closes.
        m_prompts.reset();
        m_plant.reset();
        m_scale.reset();
    }

    // Before F1 the product field is disabled; after it the entry controls open and the start
    // command closes.
    void productionStartOpensEntry()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            QVERIFY(!w->Edit2->isEnabled());
            pressF1(w);
            QVERIFY(w->producao);
            // "PR" matches the operacao of lot parameter 6, which lotChangeRights later chooses
            // for this operation.
            QCOMPARE(w->Operacao, QStringLiteral("PR"));
            QVERIFY(w->Edit2->isEnabled() && w->SpeedButton1->isEnabled() && w->AdrockSpinEdit1->isEnabled());
            // With B_Producao disabled, the second F1 below has nothing to run.
            QVERIFY(!w->B_Producao->isEnabled());
            QVERIFY(w->edtEtiqueta->isEnabled());
            QVERIFY(w->pesagemAtiva && w->Nova_Pesagem);
            // Focus in Edit2 lets a reader or keyboard type the first product without a click.
            QCOMPARE(QApplication::focusWidget(), w->Edit2);
            // The automatic production lot of the operation and user.
            QVERIFY(!w->Label22->text().isEmpty());
            // F1 again does nothing while the command is disabled.
            pressF1(w);
            QVERIFY(!w->B_Producao->isEnabled());
        });
        // Production start and both F1 presses pass with no message at all.
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    // Product 123: gross 10, packaging 1 weighing 0.4, 5 per package, item 1 of order 1001 with
    // lot parameter 1 and no weight limits.
    void productByCodeTakesUpOrderTareAndRange()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            typeProduct(w, QStringLiteral("123"));
            QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
            QCOMPARE(w->codigo_produto_new, QStringLiteral("123"));
            // Orders 1001 and 1003 both hold product 123; the setup gives 1001 priority 1 and 1003
            // priority 2, and 1001 is expected.
            QCOMPARE(w->ordemAtual(), qint64(1001));
            QVERIFY(w->cmbPrioridadeOP->currentText().startsWith(QStringLiteral("1001 - ")));
            // Order item lot, the packaging tare for 5 pieces and the default range 0.7-1.7 x gross.
            QCOMPARE(w->Label22->text(), QStringLiteral("1"));
            QCOMPARE(w->Label16->text(), QStringLiteral("PRODUCAO DESOSSA"));
            // 5 is produto.quantidade_embalagem of product 123.
            QCOMPARE(w->AdrockSpinEdit1->value(), 5);
            QCOMPARE(w->lblTara->text(), QStringLiteral("0.400"));
            QCOMPARE(w->p_tara, 0.4);
            // With item 1's limits at 0, the range is 0.7 × 10 = 7.0 to 1.7 × 10 = 17.0.
            QCOMPARE(w->peso_minimo, 7.0);
            QCOMPARE(w->peso_maximo, 17.0);
            // Image stored under this name by the test support, after the first product is fully
            // loaded.
            testsupport::saveScreenshot(w, QStringLiteral("station_product_entry"));
            // The item's own limits and plastic packaging: tare = 0.4 - (0.4 - 0.05).
            typeProduct(w, QStringLiteral("124"));
            QCOMPARE(w->Label5->text(), QStringLiteral("ALCATRA EMBALADA"));
            // Item 3 of order 1001 sets 15 and 25, which replace the 0.7 and 1.7 factors.
            QCOMPARE(w->peso_minimo, 15.0);
            QCOMPARE(w->peso_maximo, 25.0);
            // 0.4 − 0.35 is not exactly 0.05 in floating point, so a tolerance is used instead of
            // QCOMPARE.
            QVERIFY(qAbs(w->p_tara - 0.05) < 1e-9);
            // The full packaging weight 0.4 is kept apart from the reduced tare.
            QCOMPARE(w->taraAgregada, 0.4);
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    // Three code forms, EAN-13, portioned and 22-digit internal, each ending in the product field
    // as the product code.
    void productByEan13AndPortionedCode()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            // An EAN-13 read into the field finds its product.
            typeProduct(w, QStringLiteral("7891000001233"));
            // The field is rewritten from the EAN to product code 123.
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
            QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
            // A portioned-product code: product 123, 4 pieces locked, the code's date (today's:
            // a code far from the server's date is refused).
            const QDate dia = QDate::currentDate();
            // The date suffix is built from the test's current day as ddMMyyyy, so the code stays
            // valid on any run.
            typeProduct(w, QStringLiteral("F00000123010500010000004") + dia.toString(QStringLiteral("ddMMyyyy")));
            QVERIFY(w->leituraEtiquetaPorcionado);
            QCOMPARE(w->codigo_produto_new, QStringLiteral("123"));
            QCOMPARE(w->etiquetaPorcionado.pesoLiquido, 10.0);
            QCOMPARE(w->AdrockSpinEdit1->value(), 4);
            // The piece count comes from the label, so the spin box is locked.
            QVERIFY(!w->AdrockSpinEdit1->isEnabled());
            QCOMPARE(w->AdrockDateTimeEdit1->date(), dia);
            // A 22-digit internal label names its product in characters 11 to 18.
            typeProduct(w, QStringLiteral("0000000000") + QStringLiteral("00000124") + QStringLiteral("0000"));
            QCOMPARE(w->Edit2->text(), QStringLiteral("124"));
            QCOMPARE(w->Label5->text(), QStringLiteral("ALCATRA EMBALADA"));
            // Reading a non-portioned code clears the portioned flag left by the previous code.
            QVERIFY(!w->leituraEtiquetaPorcionado);
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void eanOnABarcodeOnlyLine()
    {
        // 'B' makes the line take products only by bar code; finding orders by code is turned off
        // so the EAN leads to the product itself.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET identifica_produto_produzir = 'B', "
                                        "localiza_op_said_prod_codbarra = 0 WHERE id_linha_producao = 1"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            // Confirms the line update above reached the station.
            QVERIFY(w->ProdutoSomenteCodigoBarras());
            // A reader types the whole code at once and ends it with Enter.
            typeProduct(w, QStringLiteral("7891000001233"));
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
            QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
            // Letters never reach the field; an unregistered code is refused.
            m_prompts->clear();
            // With the x dropped, the field holds 7891000009990, which no produto_ean row has;
            // this line mode refuses with the GTIN-13 text rather than the one in refusedCodes.
            typeProduct(w, QStringLiteral("78x91000009990"));
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(m_prompts->last().text, QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."));
            QVERIFY(w->Edit2->text().isEmpty());
            // Typing by hand: the field is emptied when no Enter follows within 200 ms.
            w->Edit2->setFocus();
            QTest::keyClicks(w->Edit2, QStringLiteral("12"));
            // 5000 ms of retries covers the 200 ms clearing window many times over.
            QTRY_VERIFY_WITH_TIMEOUT(w->Edit2->text().isEmpty(), 5000);
            // Text put in without keys (pasted, or a wedge reader's burst) opens the same window.
            w->Edit2->setText(QStringLiteral("789"));
            QTRY_VERIFY_WITH_TIMEOUT(w->Edit2->text().isEmpty(), 5000);
            // A code the station takes up itself stays: a read ended by Enter, the serial reader.
            typeProduct(w, QStringLiteral("7891000001233"));
            // 500 ms outlasts the 200 ms window, so an unchanged field shows a code ended by Enter
            // is not cleared.
            QTest::qWait(500);
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
            QVERIFY(!w->TimerLeitorUSB->isActive());
            // The serial reader's frame ends in carriage return and goes through the same product
            // lookup.
            w->DataPacketLeitorPacket(QByteArrayLiteral("7891000001233\r"));
            QTest::qWait(500);
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
            QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
        });
    }

    // entryStaysOpen is false for the codes refused for lack of an active order; in those rows
    // production ends and the start command opens again.
    void refusedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("entryStaysOpen");
        QTest::newRow("letters") << "abc" << "Produto não localizado. Verifique o código informado." << true;
        // Text in the shape of a statement must be refused as an unknown product; the product
        // count after the window closes shows no row was lost.
        QTest::newRow("statement text") << "1; DROP TABLE vorda_ven.produto" << "Produto não localizado. Verifique o código informado." << true;
        QTest::newRow("short portioned code") << "F00000123" << "Código de Barras de Porcionados inválido!" << true;
        QTest::newRow("portioned code with letters") << "F0000012301050001000000401X22026" << "Código de Barras de Porcionados inválido!" << true;
        // Product 126 (sequencial 4) has no produto_ean row.
        QTest::newRow("no EAN") << "126" << "É necessário configurar o código EAN no Cadastro de Produto!" << true;
        // Material 12 has history 'L' then 'B' and its product 125 is refused; material 11 has 'B'
        // then 'L' and its product 124 is accepted elsewhere.
        QTest::newRow("blocked material") << "125" << "O Produto informado está bloqueado. Verifique!" << true;
        // Product 127 has an EAN but no item in any order.
        QTest::newRow("no order") << "127" << "Não existe Ordem de Produção ativa para o Produto 127!" << false;
        // An EAN with no product is reported with the no-order text and names the raw code.
        QTest::newRow("unknown EAN") << "7891000009999" << "Não existe Ordem de Produção ativa para o Produto 7891000009999!" << false;
    }
    void refusedCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, entryStaysOpen);
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            typeProduct(w, code);
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(m_prompts->last().text, message);
            // Either no product is loaded or its description stays blank.
            QVERIFY(!w->produtoCarregado() || w->Label5->text().isEmpty());
            if (entryStaysOpen) {
                QVERIFY(w->Edit2->isEnabled());
                // Ready for the next product.
                m_prompts->clear();
                // Code 123 loads, so the refusal left entry usable.
                typeProduct(w, QStringLiteral("123"));
                QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
            } else {
                QVERIFY(!w->Edit2->isEnabled());
                // After the no-order refusal, production must be started again with F1.
                QVERIFY(w->B_Producao->isEnabled());
            }
        });
        // Runs after the window has closed; kProducts inserts eight products, so 8 shows no
        // refused text changed the table.
        db::Query q;
        q.setSql(QStringLiteral("SELECT count(*) AS n FROM vorda_ven.produto"));
        q.open();
        QCOMPARE(q.field(QStringLiteral("n")).toInt(), 8);
    }

    void orderListFollowsPermiteSelecionarOp_data()
    {
        QTest::addColumn<int>("permite");
        QTest::addColumn<int>("rows");
        // With 0, one row per order holding product 123: 1001 and 1003.
        QTest::newRow("only the first item per order") << 0 << 2;
        // With 1, each item holding product 123: items 1 and 2 of order 1001 and item 7 of 1003.
        QTest::newRow("every item") << 1 << 3;
    }
    void orderListFollowsPermiteSelecionarOp()
    {
        QFETCH(int, permite);
        QFETCH(int, rows);
        // No WHERE clause, so every production line gets the value.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET permite_selecionar_op = %1").arg(permite));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            typeProduct(w, QStringLiteral("123"));
            QCOMPARE(w->cmbPrioridadeOP->count(), rows);
            // The operator may pick an order only when the line allows it.
            QCOMPARE(w->cmbPrioridadeOP->isEnabled(), permite == 1);
            QCOMPARE(w->ordemAtual(), qint64(1001));
            if (permite == 1) {
                // The operator's choice stays while the same product is weighed again.
                const int last = w->cmbPrioridadeOP->count() - 1;
                w->cmbPrioridadeOP->setCurrentIndex(last);
                // setCurrentIndex alone does not emit activated, which Qt sends only for a user's
                // choice, so the signal is raised by hand.
                emit w->cmbPrioridadeOP->activated(last);
                QCOMPARE(w->ordemAtual(), qint64(1003));
                typeProduct(w, QStringLiteral("123"));
                // Loading the same product again keeps 1003 and does not go back to the priority
                // order.
                QCOMPARE(w->ordemAtual(), qint64(1003));
            }
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void lotChangeRights_data()
    {
        QTest::addColumn<QString>("change");
        // The text after the lot command, checked against the one prompt shown.
        QTest::addColumn<QString>("message");   // empty: none
        QTest::addColumn<bool>("dialog");       // the lot window opens
        QTest::addColumn<bool>("release");      // the release login opens
        // With no employee row there is no message, window or release login.
        QTest::newRow("no employee row") << "DELETE FROM vorda_rh.funcionario" << QString() << false << false;
        QTest::newRow("right 0") << "UPDATE vorda_rh.funcionario SET permite_alterar_lote_imp_eqta = 0"
                                 << QStringLiteral("O usuário \"%1\" não possui permissão para alterar o lote!").arg(kRole.toUpper())
                                 << false << false;
        // Right 2 without a password request opens the lot window directly.
        QTest::newRow("right 2 without password") << "UPDATE vorda_rh.funcionario SET permite_alterar_lote_imp_eqta = 2, solicita_senha_altera_lote = 0"
                                                  << QString() << true << false;
        // Right 2 with a password request opens the release login, then refuses with the message
        // and opens no lot window.
        QTest::newRow("right 2 with release login")
            << "UPDATE vorda_rh.funcionario SET permite_alterar_lote_imp_eqta = 2, solicita_senha_altera_lote = 1"
            << QStringLiteral("O usuário \"%1\" não possui permissão para alterar o lote!").arg(kRole.toUpper()) << false << true;
        // Right 1 with a password request goes through the release login to the lot window.
        QTest::newRow("right 1 with release login")
            << "UPDATE vorda_rh.funcionario SET permite_alterar_lote_imp_eqta = 1, solicita_senha_altera_lote = 1"
            << QString() << true << true;
    }
    void lotChangeRights()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(bool, dialog);
        QFETCH(bool, release);
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            // The rights are read when the command runs.
            m_plant->db.exec(change);
            m_prompts->clear();
            // Windows are queued in the order they open: the release login before the lot window.
            testsupport::ModalHelper modal;
            if (release)
                modal.next<TF_LoginLiberacaoPesagemDesossa>([&](TF_LoginLiberacaoPesagemDesossa *l) {
                    l->Edit1->setText(kRole);
                    l->Edit2->setText(kPassword);
                    // The same role and password as the station login are typed to release the
                    // change.
                    l->B_OkClick();
                });
            if (dialog)
                modal.next<TF_ImpressaoEtiquetasAlteraLote>([&](TF_ImpressaoEtiquetasAlteraLote *d) {
                    // 6 is the lot parameter kProducts grants to this user.
                    QTest::keyClicks(d->Edit1, QStringLiteral("6"));
                    d->SpeedButton2Click();
                });
            // Alt+F9 runs the lot command, which reads the employee rights just changed.
            press(w, Qt::Key_F9, Qt::AltModifier);
            // Each queued window must have opened and run; report lists any that did not.
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            if (message.isEmpty()) {
                QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            } else {
                QCOMPARE(m_prompts->count(), 1);
                QCOMPARE(m_prompts->last().text, message);
            }
            if (dialog) {
                QCOMPARE(w->Label22->text(), QStringLiteral("6"));
                QVERIFY(w->gerandoCaixaEmLoteEspecificadoPeloUsuario);
                // While a user lot is in use, the button offers the way back.
                QCOMPARE(w->B_Lote->text(), QStringLiteral("<F9>&Voltar Lote"));
                // Pressing it again returns to the automatic lot.
                press(w, Qt::Key_F9, Qt::AltModifier);
                QVERIFY(!w->gerandoCaixaEmLoteEspecificadoPeloUsuario);
                // The automatic lot comes back, so the label no longer shows 6.
                QVERIFY(w->Label22->text() != QStringLiteral("6"));
            } else {
                QVERIFY(!w->gerandoCaixaEmLoteEspecificadoPeloUsuario);
            }
        });
    }

    void cancelledLotChangeKeepsTheLot()
    {
        // Right 1 without a password request, so Alt+F9 opens the lot window directly.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_rh.funcionario SET permite_alterar_lote_imp_eqta = 1, solicita_senha_altera_lote = 0"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            typeProduct(w, QStringLiteral("123"));
            QCOMPARE(w->Label22->text(), QStringLiteral("1"));
            // Kept to prove the cancelled window leaves the lot parameter as it was.
            const QVariant lote = w->parametro_lote;
            testsupport::ModalHelper modal;
            modal.next<TF_ImpressaoEtiquetasAlteraLote>([&](TF_ImpressaoEtiquetasAlteraLote *d) {
                QTest::keyClicks(d->Edit1, QStringLiteral("6"));
                QTest::keyClick(d->Edit1, Qt::Key_Tab);   // validated on leaving the field
                // SpeedButton1Click is the button this slot expects to leave lot and parameter
                // unchanged.
                d->SpeedButton1Click();
            });
            press(w, Qt::Key_F9, Qt::AltModifier);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(w->Label22->text(), QStringLiteral("1"));
            QCOMPARE(w->parametro_lote, lote);
            QVERIFY(!w->gerandoCaixaEmLoteEspecificadoPeloUsuario);
        });
    }

    // Product 128 has lote_abate_etiqueta 1. Order 1001's production order 501 lists slaughter
    // lots 1 and 2, sequences 7 and 8; lot 3 with sequence 9 is not among them.
    void slaughterLotList()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            typeProduct(w, QStringLiteral("128"));
            QVERIFY(w->pnlLoteAbate->isVisible());
            // Pieces come from the lots entered, so the count is locked.
            QVERIFY(!w->AdrockSpinEdit1->isEnabled());
            QTRY_COMPARE(QApplication::focusWidget(), w->edtNumeroLote);
            m_prompts->clear();
            // A lot that is not among the order's slaughter lots cannot be stored.
            QTest::keyClicks(w->edtNumeroLote, QStringLiteral("9"));
            QTest::keyClick(w->edtNumeroLote, Qt::Key_Return);
            // Focus may be on the spin box's inner editor, so its parent is accepted too.
            QCOMPARE(QApplication::focusWidget()->parentWidget() == w->edtQtdPecasLote
                         || QApplication::focusWidget() == w->edtQtdPecasLote,
                     true);
            w->edtQtdPecasLote->setValue(5);
            press(w, Qt::Key_Return);
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(m_prompts->last().text, QStringLiteral("Lote de Abate 9 não informado na Matéria-Prima da OP!"));
            // The refused lot adds no pieces.
            QCOMPARE(w->AdrockSpinEdit1->value(), 0);
            // Sequence 7 is the order's: stored, the pieces follow, a new row is appended.
            w->edtNumeroLote->setText(QStringLiteral("7"));
            w->edtQtdPecasLote->setFocus();
            press(w, Qt::Key_Return);
            QCOMPARE(w->AdrockSpinEdit1->value(), 5);
            // The stored lot plus a new empty row.
            QCOMPARE(w->Q_LoteAbate.size(), 2);
            // Typing 7 gave id 1, whose sequence is 7, so entries are matched by sequence.
            QCOMPARE(w->Q_LoteAbate.first().id_lote_abate, qint64(1));
            // A second lot of 3 pieces: the pieces field is the sum.
            w->edtNumeroLote->setText(QStringLiteral("8"));
            w->edtQtdPecasLote->setValue(3);
            w->edtQtdPecasLote->setFocus();
            press(w, Qt::Key_Return);
            // 5 + 3 = 8 pieces.
            QCOMPARE(w->AdrockSpinEdit1->value(), 8);
            // Confirm: the empty appended row goes first (F3), then F5 confirms the lots.
            press(w, Qt::Key_F3);
            // Before F3: two lots and an empty row; after it, two.
            QCOMPARE(w->Q_LoteAbate.size(), 2);
            press(w, Qt::Key_F5);
            QVERIFY(!w->b_confirmaLote->isEnabled());
            QCOMPARE(w->AdrockSpinEdit1->value(), 8);
            QVERIFY(w->pesagemAtiva);
            // Only the earlier lot 9 refusal: F3 and F5 added no message.
            QCOMPARE(m_prompts->count(), 1);
        });
    }

    void productSearch()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            testsupport::ModalHelper modal;
            int rows = -1;
            // The search window is handled when it opens; row 1 is chosen before OK.
            modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
                rows = d->DBGrid1->model()->rowCount();
                d->DBGrid1->selectRow(1);
                d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 0));
                d->B_OKClick();
            });
            QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            // Active items with an EAN whose material is not blocked, by production priority.
            QCOMPARE(rows, 5);
            QCOMPARE(w->Edit2->text(), QStringLiteral("124"));
            QCOMPARE(w->Label5->text(), QStringLiteral("ALCATRA EMBALADA"));
            // A pre-label in use names the product itself.
            w->vPreEtiquetasID = 45;
            QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(m_prompts->last().text, QStringLiteral("Produto informado pelo processo de Pré-Etiqueta"));
        });
    }

    void standardWeight()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            // Product 130: permite_peso_padrao 1, type 'A', net 5, packaging 1 tare 0.4.
            typeProduct(w, QStringLiteral("130"));
            // A fixed standard weight: the product's net weight plus the tare is proposed.
            QVERIFY(w->CheckBox5->isChecked() && w->CheckBox5->isEnabled());
            QVERIFY(!w->CheckBox2->isChecked() && !w->CheckBox2->isEnabled());
            QVERIFY(w->ndtPesoPadrao->isVisible());
            // 5 net + 0.4 tare = 5.4.
            QCOMPARE(w->ndtPesoPadrao->Value(), 5.4);
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("5.400"));
            QCOMPARE(w->lblPesoLiq->text(), QStringLiteral("5.000"));
            // The operator types another gross weight: the net follows and printing is enabled.
            focusControl(w->ndtPesoPadrao);
            w->ndtPesoPadrao->setValue(6.0);
            QTest::keyClick(w->ndtPesoPadrao, Qt::Key_Return);
            // 6.0 gross − 0.4 tare = 5.6 net.
            QCOMPARE(w->Peso_Gravar, 5.6);
            QCOMPARE(w->lblPesoLiq->text(), QStringLiteral("5.600"));
            QVERIFY(w->BitBtn3->isEnabled());
            QVERIFY(w->LedConfirma->property("ligado").toBool());
            // Unticking returns to the scale.
            QTest::mouseClick(w->CheckBox5, Qt::LeftButton);
            QVERIFY(!w->CheckBox5->isChecked());
            QVERIFY(w->ndtPesoPadrao->isHidden());
            // The scale has sent nothing, so gross returns to zero and printing closes.
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("0.000"));
            QVERIFY(!w->BitBtn3->isEnabled());
            QVERIFY(w->CheckBox2->isEnabled());
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void printDateOfTheOrderItem()
    {
        // Item 1 gets a label date two days before the database's today.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET data_etiqueta = CAST(LOCALTIMESTAMP(0) AS date) - 2 "
                                        "WHERE id_item_tabela_pcp = 1"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            typeProduct(w, QStringLiteral("123"));
            // Compared with the server's date, as the SQL used the database clock.
            QCOMPARE(w->AdrockDateTimeEdit1->date(), DataHoraServidor().date().addDays(-2));
            QCOMPARE(w->p_data, DataHoraServidor().date().addDays(-2));
            // The order fixes the label date: the operator may not change it.
            QVERIFY(w->data_etiqueta_informada_op);
            // The date is fixed by the order, so its checkbox is disabled.
            QVERIFY(!w->Checkbox_Data->isEnabled());
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void orderLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::addColumn<bool>("keepsText");
        // 1001 is an order on this line; it loads its first product by priority, 123.
        QTest::newRow("order id") << "1001" << QString() << false;
        QTest::newRow("order of another line") << "1002" << "Ordem de Produção não Localizada para a Etiqueta Lida!" << false;
        QTest::newRow("OP label without weighing") << "OP000001001123" << "Ordem de Produção não Localizada para a Etiqueta Lida!" << false;
        // Not numeric: refused with a different text and the text kept for correction.
        QTest::newRow("not a number") << "12A45" << "Número da Ordem de Produção inválido na Etiqueta Lida!" << true;
    }
    void orderLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(bool, keepsText);
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.linha_producao SET localiza_op_said_prod_codbarra = 1 WHERE id_linha_producao = 1;"
            "INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao) VALUES (1002, 2, 'OP TENDAL', 'A');"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            QVERIFY(w->pnlEtiqueta->isVisible());
            pressF1(w);
            // F7 moves to the label field.
            press(w, Qt::Key_F7);
            QCOMPARE(QApplication::focusWidget(), w->edtEtiqueta);
            QTest::keyClicks(w->edtEtiqueta, label);
            QTest::keyClick(w->edtEtiqueta, Qt::Key_Return);
            if (message.isEmpty()) {
                QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
                QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
                QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
                QCOMPARE(w->ordemAtual(), qint64(1001));
                // An accepted label is cleared for the next read.
                QVERIFY(w->edtEtiqueta->text().isEmpty());
            } else {
                QCOMPARE(m_prompts->count(), 1);
                QCOMPARE(m_prompts->last().text, message);
                QCOMPARE(int(m_prompts->last().style), int(PromptStyle::StandardMessage));
                QCOMPARE(w->edtEtiqueta->text(), keepsText ? label : QString());
                if (!keepsText)
                    QVERIFY(!w->Edit2->isEnabled() && w->B_Producao->isEnabled());
            }
        });
    }

    void readerFrames()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            // Entry closed: a frame is dropped.
            guard(w, [&] { w->DataPacketLeitorPacket(QByteArray("\x02 123 \r", 7)); });
            QVERIFY(w->Edit2->text().isEmpty());
            pressF1(w);
            // A frame with NUL characters and blanks reaches product entry trimmed.
            guard(w, [&] { w->DataPacketLeitorPacket(QByteArray(" 12\0003\r\n", 7)); });
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
            QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
            // Garbage is refused like a typed code; the station stays ready.
            m_prompts->clear();
            // Built without a length, so it stops at the first NUL; exactly one prompt is shown.
            guard(w, [&] { w->DataPacketLeitorPacket(QByteArray("\xff\xfe';--")); });
            QCOMPARE(m_prompts->count(), 1);
            QVERIFY(w->Edit2->isEnabled());
            // The next frame loads normally after the refusal.
            guard(w, [&] { w->DataPacketLeitorPacket(QByteArray("124\r")); });
            QCOMPARE(w->Label5->text(), QStringLiteral("ALCATRA EMBALADA"));
        });
    }

    void lineChangeFollowsTheOrigin()
    {
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao) VALUES (1002, 2, 'OP TENDAL', 'A');"
            "INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1002, 'S');"));
        openStation(QStringLiteral("TENDAL"), [&](TF_ImpressaoEtiquetas *w) {
            // The station opens on TENDAL, whose origin is T.
            QCOMPARE(w->Label15->text(), QStringLiteral("Tendal"));
            QCOMPARE(w->Origem, QStringLiteral("T"));
            pressF1(w);
            QVERIFY(w->producao && w->Edit2->isEnabled());
            auto choose = [&](const QString &line) {
                const int row = w->DBLookupComboBox2->findText(line);
                QVERIFY(row >= 0);
                w->DBLookupComboBox2->setCurrentIndex(row);
                // Raised by hand because a programmatic index change sends no activated.
                emit w->DBLookupComboBox2->activated(row);
            };
            choose(QStringLiteral("DESOSSA"));
            QCOMPARE(w->Label15->text(), QStringLiteral("Desossa"));
            QCOMPARE(w->Origem, QStringLiteral("P"));
            // The login's origin becomes "D" while the station's is "P".
            QCOMPARE(w->login()->v_origem, QStringLiteral("D"));
            QCOMPARE(w->Operacao, QStringLiteral("PR"));
            // The state is reset: production must be started again on the new line.
            QVERIFY(!w->producao && !w->Edit2->isEnabled() && w->B_Producao->isEnabled());
            QVERIFY(w->CheckBox2->isChecked());   // impressao_automatica_producao = 1
            choose(QStringLiteral("TENDAL"));
            QCOMPARE(w->Label15->text(), QStringLiteral("Tendal"));
            // Switching back restores the TENDAL label and origin.
            QCOMPARE(w->Origem, QStringLiteral("T"));
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void pieceCountOutOfTheItemRange()
    {
        // Piece counts are checked for lot parameter 1; item 3 allows 2 to 4, item 1 exactly 12.
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametro_lote SET valida_qtde_peca = 1 WHERE id_parametro_lote = 1;"
            "UPDATE vorda_pcp.item_tabela_pcp SET qtd_minima_pecas = 2, qtd_maxima_pecas = 4 WHERE id_item_tabela_pcp = 3;"
            "UPDATE vorda_pcp.item_tabela_pcp SET qtd_minima_pecas = 12, qtd_maxima_pecas = 12 WHERE id_item_tabela_pcp = 1;"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            // Equal limits propose that count.
            typeProduct(w, QStringLiteral("123"));
            // Equal limits of 12 replace the package count of 5.
            QCOMPARE(w->AdrockSpinEdit1->value(), 12);
            typeProduct(w, QStringLiteral("124"));
            // 4 is product 124's package count and within item 3's range.
            QCOMPARE(w->AdrockSpinEdit1->value(), 4);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->AdrockSpinEdit1));
            m_prompts->clear();
            w->AdrockSpinEdit1->setValue(9);
            // 9 is above 4: refused, and focus stays in the count.
            QTest::keyClick(w->AdrockSpinEdit1, Qt::Key_Return);
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(m_prompts->last().text,
                     QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação de "
                                    "Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (2 a 4) !"));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->AdrockSpinEdit1));
            // Within the range, and 0, are accepted.
            w->AdrockSpinEdit1->setValue(3);
            QTest::keyClick(w->AdrockSpinEdit1, Qt::Key_Return);
            // 3 is accepted and focus returns to the product field; the count is still 1.
            QCOMPARE(QApplication::focusWidget(), w->Edit2);
            QCOMPARE(m_prompts->count(), 1);
        });
    }

    void containerAndRodsInTheTare()
    {
        // Product 129 uses an industrial container and rods of 0.5 kg.
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            pressF1(w);
            // Tare command is closed until a product with a container loads.
            QVERIFY(!w->B_Tara->isEnabled());
            typeProduct(w, QStringLiteral("129"));
            QCOMPARE(w->Label5->text(), QStringLiteral("PALETA EM VARAS"));
            QVERIFY(w->pnlTaraRecipienteIndustrial->isVisible() && w->B_Tara->isEnabled());
            // Packaging 0.4 + the first container 2.0.
            QCOMPARE(w->lblTara->text(), QStringLiteral("2.400"));
            // The tare window keeps the packaging weight 0.4 apart from the container.
            QCOMPARE(w->F_ImpressaoEtiquetasTara->NumEdit2->Value(), 0.4);
            // Alt+F6 goes to the container; two rods of 0.5 kg each.
            press(w, Qt::Key_F6, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cmbRecipienteIndustrial));
            focusControl(w->edtVaras);
            w->edtVaras->setValue(2);
            QTest::keyClick(w->edtVaras, Qt::Key_Return);
            QCOMPARE(w->lblTaraVara->text(), QStringLiteral("1.000"));
            // 2.4 + 2 × 0.5 = 3.4.
            QCOMPARE(w->lblTara->text(), QStringLiteral("3.400"));
            // Container 2.0 plus rods 1.0, without packaging.
            QCOMPARE(w->vTaraTotalRecipiente, 3.0);
            testsupport::saveScreenshot(w, QStringLiteral("station_container_tare"));
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }
};

// Creates the application and runs each private slot between init and cleanup; the .moc include
// supplies the meta-object code for a Q_OBJECT class declared in this .cpp.
QTEST_MAIN(ProductEntryTest)
#include "product_entry_test.moc"

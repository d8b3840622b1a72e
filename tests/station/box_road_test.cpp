// The road of one box through the station window opened by a real login, against the test
// database with a file printer port: the order and item the operator chose, the production
// day's order and the station's process, the product field's change rules by every path, the
// labels of a weighing split per piece, the reclassification mark, the container and rods of a
// box, the bar-code-only read window, the print-date right, an empty product code, the
// line's letter for the label job, "&Carregar GRF" and the keys of disabled buttons.

#include "core/prompts.h"
#include "core/settings.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/search_dialog.h"
#include "labels/label_job.h"
#include "labels/per_piece_labels.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace station;

namespace {
// The database role the plant fixture is built with; upper-cased, it fills %1 in kPlanta, so lots
// 6 and 7 are granted to this user through parametro_lote_usuario.
const QString kRole = QStringLiteral("estacao_caixa");
// The one password used both to build the plant fixture and to log in through the real login
// window.
const QString kPassword = QStringLiteral("pesagem9");

// The production day of the plant (its day starts at 05:00).
const char *kDiaProducao = "(CASE WHEN LOCALTIME < TIME '05:00' THEN CURRENT_DATE - 1 ELSE CURRENT_DATE END)";

// Products with EANs and a label layout, two orders of the deboning line programmed for the
// production day (1001 of priority 1, 1003 of priority 2), a container product.
const char *kPlanta = R"SQL(
UPDATE vorda_pcp.parametros SET dias_limite_producao = 2;
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0);
INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES (1, 'DESOSSA', 'P'), (2, 'TENDAL', 'T');
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'CAIXA', 0.4, 0, 0);
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES (10, 'PICANHA'), (11, 'ALCATRA'), (16, 'PALETA'),
  (17, 'COXAO'), (18, 'MUSCULO');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, dias_validade, utiliza_recipiente_industrial, tara_vara,
       retorno_mp_etiqueta_por_peca)
VALUES (1, 123, 'PICANHA BOVINA', 1, 10, 1, 10, 9, 5, 90, 0, 0, 0),
       (2, 124, 'ALCATRA EMBALADA', 1, 11, 1, 20, 18, 4, 90, 0, 0, 0),
       (7, 129, 'PALETA EM VARAS', 1, 16, 1, 30, 28, 1, 90, 1, 0.5, 0),
       (9, 131, 'COXAO MOLE', 1, 17, 1, 10, 9, 1, 90, 0, 0, 0),
       (10, 132, 'MUSCULO POR PECA', 1, 18, 1, 12, 11, 5, 90, 0, 0, 1);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES
  (1, 1, '13', '7891000001233'), (2, 1, '13', '7891000001240'), (7, 1, '13', '7891000001295'),
  (9, 1, '13', '7891000001318'), (10, 1, '13', '7891000001325');
UPDATE vorda_pcp.tabela_pcp SET data_programacao = %2, prioridade = 1 WHERE id_tabela_pcp = 1001;
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, prioridade, data_programacao)
VALUES (1003, 1, 'OP DESOSSA TARDE', 'A', 2, %2);
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1003, 'A');
INSERT INTO vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao, origem,
       valida_peso, valida_qtde_peca, retorno_materia_prima)
VALUES (6, 1, 6, 'DESOSSA ESPECIAL', 'PR', 'P', 0, 0, 0),
       (7, 1, 7, 'RETORNO POR PECA', 'PR', 'P', 0, 0, 1);
INSERT INTO vorda_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (6, '%1'), (7, '%1');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote, id_layout_exp)
VALUES (1, 1001, 1, 'A', 1, 1, 1000, 1, 20),
       (2, 1001, 1, 'A', 2, 1, 1000, 1, 20),
       (3, 1001, 2, 'A', 3, 1, 1000, 1, 20),
       (7, 1003, 1, 'A', 1, 1, 1000, 1, 20),
       (8, 1001, 7, 'A', 8, 1, 1000, 1, 20),
       (10, 1001, 10, 'A', 10, 1, 1000, 7, 20);
INSERT INTO vorda_pcp.recipiente_industrial (id_recipiente_industrial, codigo, descricao, peso)
VALUES (1, 10, 'CAIXA 60 L', 2.0), (2, 20, 'CARRINHO INOX', 18.5);
)SQL";
} // namespace

// Each test gets a fresh plant and a fresh scale listener from init(), opens the station through
// the login, and checks the database rows only after the station callback has returned.
class BoxRoadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // Captures the prompts the station shows. It is recreated in every init(), so messages of one
    // test never reach the next, and tests clear it before the step they want to judge.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    // The test only needs a listener on the port written into the scale parameter. The tests never
    // write weights to it; weigh() sets the weight labels directly.
    std::unique_ptr<QTcpServer> m_scale;
    // Lives as long as the test object. It holds the printer file, a config path that is never
    // created, and the station's temporary folder.
    QTemporaryDir m_dir;

    // A plain file standing in as the printer port: weigh() selects it on the login, and init()
    // removes it so no earlier test's labels remain.
    QString port() const { return m_dir.filePath("printer.out"); }
    // Runs through m_plant->db, while scalar() and column() read through m_plant->connection.
    void exec(const QString &sql) { m_plant->db.exec(sql); }
    // First column of the first row; the count and boolean queries below rely on this.
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    // First column of every row, as text, in the order the query returns; an empty result gives an
    // empty list, which the tests compare against "nothing recorded".
    QStringList column(const QString &sql)
    {
        QStringList out;
        const db::Result r = m_plant->connection->exec(sql);
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    // The tests count one lote_entrada row as one recorded box.
    int boxes() { return scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")).toInt(); }
    // Only StandardMessage prompts since the last clear; other prompt styles are ignored, so a
    // test can demand "no messages" while other prompts still show.
    QStringList standardMessages() const
    {
        QStringList out;
        for (const Prompt &p : m_prompts->ofStyle(PromptStyle::StandardMessage))
            out << p.text;
        return out;
    }

    // The station is opened on the given line, the test's checks run inside it, and the helper
    // then waits up to 60 s for the label process to finish, so the rows checked after openStation
    // returns are final.
    void openStation(const QString &line, const std::function<void(TF_ImpressaoEtiquetas *)> &inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().onLine(line), [&](TF_ImpressaoEtiquetas *w) {
            inspect(w);
            QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
        });
    }

    // Goes to the focused widget when it belongs to this window, as a real keyboard would;
    // otherwise to the window. Example: after typeProduct, Edit2 has focus, so F5 reaches Edit2
    // first.
    static void press(TF_ImpressaoEtiquetas *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, key, modifiers);
    }
    // Clears the field with select-all and Delete, then types and presses Return. With an empty
    // code only the Return reaches the field, which emptyCodeGoesStraightOn uses.
    static void typeProduct(TF_ImpressaoEtiquetas *w, const QString &code)
    {
        w->Edit2->setFocus();
        w->Edit2->selectAll();
        QTest::keyClick(w->Edit2, Qt::Key_Delete);
        QTest::keyClicks(w->Edit2, code);
        QTest::keyClick(w->Edit2, Qt::Key_Return);
    }
    // The scale's weight as the scale routines leave it: gross, tare and net shown, the print
    // button enabled, the label going to this test's printer file.
    void weigh(TF_ImpressaoEtiquetas *w, const QString &liquido)
    {
        // Chosen again at every weighing, so each label goes to this test's file rather than to a
        // configured port.
        w->login()->ComboBox1->setCurrentText(port());
        w->lblPesoBruto->setText(liquido);
        // A zero tare makes gross and net the same string, so a test states one weight.
        w->lblTara->setText(QStringLiteral("0.000"));
        w->lblPesoLiq->setText(liquido);
        // Stands for the scale routines having reached a stable weight; without it F5 finds the
        // print button disabled.
        w->BitBtn3->setEnabled(true);
    }
    // F5 goes through press(), so it reaches the focused field. The wait keeps the next step from
    // starting while a label is still being printed.
    void pressF5(TF_ImpressaoEtiquetas *w)
    {
        press(w, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
    }
    static qint64 processoAtual(TF_ImpressaoEtiquetas *w)
    {
        // The process the login selected, read from its ID_PROCESSO field; the test uses it to
        // build items of this process and of another one.
        return w->login()->processo(QStringLiteral("ID_PROCESSO")).toLongLong();
    }

private slots:
    // Runs once before all tests. STATION_CONFIG points at a file that does not exist, and the
    // temp paths go into m_dir; Settings::reload() must follow the environment changes for them to
    // count.
    void initTestCase()
    {
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        Settings::reload();
        // Shortens a confirmation wait in the label code to 1 ms; cleanupTestCase puts -1 back.
        labels::setConfirmacaoMs(1);
    }
    void cleanupTestCase() { labels::setConfirmacaoMs(-1); }
    // Runs before each test row, so data rows never share database state.
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        // %1 gets the role in upper case as the lot user; %2 gets the production-day SQL
        // expression itself, so the database computes the dates at insert time. Example: at 04:30
        // the orders are dated yesterday.
        exec(QString::fromUtf8(kPlanta).arg(kRole.toUpper(), QString::fromLatin1(kDiaProducao)));
        m_scale = std::make_unique<QTcpServer>();
        // Tries 23100, 23119, 23138 … and stops at the first port that listens. A busy port only
        // makes listen() fail, and the loop tries at most 522 ports below 33000.
        for (quint16 porta = 23100; porta < 33000 && !m_scale->isListening(); porta += 19)
            m_scale->listen(QHostAddress::LocalHost, porta);
        QVERIFY(m_scale->isListening());
        // Points scale item 1 at the port just opened, so the station finds a listener there.
        exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1 WHERE id_parametro_balanca_item = 1")
                 .arg(m_scale->serverPort()));
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
        QFile::remove(port());
    }
    // The label generator's connection is released first, then the prompts, the plant and the
    // listener.
    void cleanup()
    {
        labels::TGeraEtiquetaTesteira::liberaConexao();
        m_prompts.reset();
        m_plant.reset();
        m_scale.reset();
    }

    // The order and item the operator chose are the ones F5 records, or none at all.
    void chosenOrderAtConfirmation_data()
    {
        // meanwhile is SQL run after the order is chosen and before F5; recorded is the expected
        // "order/item" of the box, empty for no box.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("recorded");
        // Item 7 is order 1003's only item, and it is of product 123, so the box must land there.
        QTest::newRow("chosen order kept") << QString() << QStringLiteral("1003/7");
        QTest::newRow("chosen item closed") << QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 7")
                                            << QString();
        QTest::newRow("chosen item removed") << QStringLiteral("DELETE FROM vorda_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 7")
                                             << QString();
    }
    // The chosen order must still hold at F5; if its item closed or vanished meanwhile, nothing is
    // recorded, rather than falling back to another order.
    void chosenOrderAtConfirmation()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, recorded);
        exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET permite_selecionar_op = 1 WHERE id_linha_producao = 1"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("123"));
            // Both orders are programmed for the production day; 1001 has priority 1 and 1003
            // priority 2, so 1001 is offered first.
            QCOMPARE(w->ordemAtual(), qint64(1001));
            QVERIFY(w->cmbPrioridadeOP->isEnabled());
            const int row = w->cmbPrioridadeOP->findData(1003);
            QVERIFY(row >= 0);
            w->cmbPrioridadeOP->setCurrentIndex(row);
            // setCurrentIndex does not emit activated, which Qt emits only on user interaction, so
            // the test emits it to run the station's handler as a real choice would.
            emit w->cmbPrioridadeOP->activated(row);
            QCOMPARE(w->ordemAtual(), qint64(1003));
            if (!meanwhile.isEmpty())
                exec(meanwhile);
            // Only the messages of the confirmation are judged.
            m_prompts->clear();
            weigh(w, QStringLiteral("10.250"));
            pressF5(w);
            if (recorded.isEmpty()) {
                // Exactly one standard message, naming the chosen order, and no label process left
                // open.
                QCOMPARE(standardMessages().size(), 1);
                QVERIFY2(standardMessages().first().startsWith(QStringLiteral("A Ordem de Produção escolhida (1003")),
                         qPrintable(standardMessages().first()));
                QVERIFY(!w->existeProcessoEtiqueta());
            }
        });
        // Read after the station has closed; one row "1003/7" or no row at all.
        QCOMPARE(column(QStringLiteral("SELECT id_tabela_pcp || '/' || id_item_tabela_pcp FROM vorda_pcp.lote_entrada")),
                 recorded.isEmpty() ? QStringList() : QStringList{recorded});
    }

    // The production day's order comes before a higher priority; only the current process's
    // items are offered and recorded.
    void productionDayOrderAndProcess()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            // The process picked at login; the test builds rows for it and for another process.
            const qint64 processo = processoAtual(w);
            QVERIFY(processo > 0);
            // Any process id other than the current one: processo 2 gives 3, any other gives 2.
            const qint64 outro = processo == 2 ? 3 : 2;
            // 1004, of the highest priority, programmed days ago; 1003, today's, with an item of
            // another process before the item of this one.
            exec(QStringLiteral(
                     "INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, prioridade, data_programacao) "
                     "VALUES (1004, 1, 'OP ANTIGA', 'A', 0, CURRENT_DATE - 3);"
                     "INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1004, 'A');"
                     "INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
                     "       prioridade_producao, id_processo, quantidade_produzir, id_parametro_lote, id_layout_exp) "
                     "VALUES (41, 1004, 9, 'A', 1, %1, 1000, 1, 20), (31, 1003, 9, 'A', 1, %2, 1000, 1, 20), "
                     "       (32, 1003, 9, 'A', 2, %1, 1000, 1, 20);")
                     .arg(processo)
                     .arg(outro));
            // Product 131 is sequencial 9. Order 1004 has priority 0 but is dated three days back,
            // and order 1001 has no item of product 9. In 1003, item 31 has the better item
            // priority but another process, so item 32 must win.
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("131"));
            QCOMPARE(w->Label5->text(), QStringLiteral("COXAO MOLE"));
            QCOMPARE(w->ordemAtual(), qint64(1003));
            QCOMPARE(w->itemOrdemAtual(), QStringLiteral("32"));
            weigh(w, QStringLiteral("10.000"));
            pressF5(w);
        });
        // The box is recorded on the same order and item that the window showed.
        QCOMPARE(column(QStringLiteral("SELECT id_tabela_pcp || '/' || id_item_tabela_pcp FROM vorda_pcp.lote_entrada")),
                 QStringList{QStringLiteral("1003/32")});
    }

    // A product put into the field by any path runs the change rules: the weight on the scale
    // is no longer confirmable and the scale must return to zero.
    void everyProductChangeRunsTheChangeRules_data()
    {
        // How product 123 reaches the field while 124 is loaded: a reader packet, the search
        // dialog, an order label or an EAN lookup.
        QTest::addColumn<QString>("path");
        QTest::newRow("reader") << "reader";
        QTest::newRow("search") << "search";
        QTest::newRow("order label") << "label";
        QTest::newRow("EAN lookup") << "ean";
    }
    void everyProductChangeRunsTheChangeRules()
    {
        QFETCH(QString, path);
        // The same line flag is set for all four rows, so the paths differ only in how the code
        // arrives.
        exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET localiza_op_said_prod_codbarra = 1 WHERE id_linha_producao = 1"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("124"));
            QCOMPARE(w->Label5->text(), QStringLiteral("ALCATRA EMBALADA"));
            // With this rule on, a product change must demand that the scale return to zero.
            w->parametroPeriferico.trocarProdBalancaZerada = 1;
            // A stable weight of the previous product waits on the scale.
            w->BitBtn3->setEnabled(true);
            w->Nova_Pesagem = true;
            if (path == QLatin1String("reader")) {
                // The packet carries the code and a carriage return, as a serial reader sends it.
                guard(w, [&] { w->DataPacketLeitorPacket(QByteArray("123\r")); });
            } else if (path == QLatin1String("search")) {
                // Queues a handler for the next TF_PesquisaGlobal5 to open. It selects the row
                // whose first column is 123 and presses OK; allDone() fails the test if the dialog
                // never came.
                testsupport::ModalHelper modal;
                modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
                    // Every matching row is selected in turn, so with duplicates the last one
                    // stays current.
                    for (int r = 0; r < d->DBGrid1->model()->rowCount(); ++r)
                        if (d->DBGrid1->model()->index(r, 0).data().toString() == QLatin1String("123")) {
                            d->DBGrid1->selectRow(r);
                            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(r, 0));
                        }
                    d->B_OKClick();
                });
                QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
                QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            } else if (path == QLatin1String("label")) {
                // F7 must move focus to the label field before the order number is typed.
                press(w, Qt::Key_F7);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->edtEtiqueta));
                // Order 1003's only item is of product 1, code 123, so its label brings that
                // product.
                QTest::keyClicks(w->edtEtiqueta, QStringLiteral("1003"));
                QTest::keyClick(w->edtEtiqueta, Qt::Key_Return);
            } else {
                // 7891000001233 is the EAN registered for sequencial 1, code 123.
                guard(w, [&] { w->LocalizaProdutoEAN(QStringLiteral("7891000001233")); });
            }
            // The field shows the product code. On failure, the prompts shown are printed to
            // explain why.
            QVERIFY2(w->Edit2->text() == QLatin1String("123"), qPrintable(m_prompts->texts().join('|')));
            QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
            QVERIFY(!w->BitBtn3->isEnabled());
            QVERIFY(!w->Nova_Pesagem);
        });
    }

    // One condition makes a weighing one label per piece: the labels then add up to it.
    void perPieceLabels_data()
    {
        // loteRetorno sets the return flag of lot parameter 7. Product 132 already asks for
        // per-piece labels, so this flag alone decides the split.
        QTest::addColumn<int>("loteRetorno");
        QTest::addColumn<QString>("liquido");
        QTest::addColumn<int>("pecas");
        QTest::addColumn<QStringList>("recorded");
        // Without the return flag, one box carries the whole weight and all five pieces.
        QTest::newRow("lot without return: one box") << 0 << "11.945" << 5 << QStringList{"11.945/5"};
        // 11.945 / 5 = 2.389 exactly, so five boxes of one piece each add up to 11.945.
        QTest::newRow("lot with return: a box per piece") << 1 << "11.945" << 5
            << QStringList{"2.389/1", "2.389/1", "2.389/1", "2.389/1", "2.389/1"};
        // 10.000 / 3 gives 3.333 twice, or 6.666, and the last box takes 10.000 − 6.666 = 3.334.
        QTest::newRow("the last piece takes the rest") << 1 << "10.000" << 3
            << QStringList{"3.333/1", "3.333/1", "3.334/1"};
    }
    void perPieceLabels()
    {
        QFETCH(int, loteRetorno);
        QFETCH(QString, liquido);
        QFETCH(int, pecas);
        QFETCH(QStringList, recorded);
        exec(QStringLiteral("UPDATE vorda_pcp.parametro_lote SET retorno_materia_prima = %1 WHERE id_parametro_lote = 7")
                 .arg(loteRetorno));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("132"));
            // Lot parameter 7 shows that item 10, of product 132, was chosen.
            QCOMPARE(w->Label22->text(), QStringLiteral("7"));
            w->AdrockSpinEdit1->setValue(pecas);
            weigh(w, liquido);
            pressF5(w);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(standardMessages().join('|')));
        });
        // The weights are formatted with exactly three decimals and ordered by id, so the box with
        // the rest must be the last recorded.
        QCOMPARE(column(QStringLiteral("SELECT to_char(peso, 'FM990.000') || '/' || quantidade FROM vorda_pcp.lote_entrada "
                                       "ORDER BY id_lote_entrada")),
                 recorded);
        // The boxes together must weigh what the scale showed; QCOMPARE on doubles compares
        // fuzzily, so 3.333 + 3.333 + 3.334 matches 10.000.
        QCOMPARE(scalar(QStringLiteral("SELECT sum(peso) FROM vorda_pcp.lote_entrada")).toDouble(), liquido.toDouble());
    }

    // The slaughter-lot shares of a per-piece weighing are dealt out piece by piece.
    void perPieceLotShares_data()
    {
        QTest::addColumn<int>("etiqueta");
        QTest::addColumn<int>("etiquetas");
        QTest::addColumn<QString>("partes");
        // The lots hold five pieces: 300 has 3, 302 has 0 and 301 has 2. Labels 1 to 3 each take
        // one of lot 300's pieces.
        QTest::newRow("first of five") << 1 << 5 << "300:1";
        QTest::newRow("third of five") << 3 << 5 << "300:1";
        // Labels 4 and 5 each take one of lot 301's pieces; the empty lot 302 never appears.
        QTest::newRow("fourth of five") << 4 << 5 << "301:1";
        QTest::newRow("last of five") << 5 << 5 << "301:1";
        // With four labels, labels 1 to 3 use up lot 300, and the fourth takes both pieces of 301.
        QTest::newRow("last of four takes the rest") << 4 << 4 << "301:2";
        // A single label keeps every lot with pieces; lot 302, with none, is dropped.
        QTest::newRow("one label keeps them all") << 1 << 1 << "300:3 301:2";
    }
    void perPieceLotShares()
    {
        QFETCH(int, etiqueta);
        QFETCH(int, etiquetas);
        QFETCH(QString, partes);
        // The order of the list matters: 301 follows the empty 302, yet its pieces come right
        // after 300's.
        const QList<labels::TLoteAbate> lista{{300, 3}, {302, 0}, {301, 2}};
        QStringList out;
        // Each share is written as "id:pieces" and joined with spaces, in the order the function
        // returns.
        for (const labels::TLoteAbate &l : labels::partesLoteAbate(lista, 1, etiqueta, etiquetas))
            out << QStringLiteral("%1:%2").arg(l.idLoteAbate.toInt()).arg(l.quantidadePeca.toInt());
        QCOMPARE(out.join(' '), partes);
    }

    // After a box on a reclassification lot, the next product's lot decides its species.
    void reclassificationFollowsTheLot()
    {
        // Only items 1 and 2, both of product 123, move to lot parameter 3; item 3, of product
        // 124, keeps lot 1.
        exec(QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET id_parametro_lote = 3 WHERE id_item_tabela_pcp IN (1, 2)"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("123"));
            // The first box is made on lot parameter 3.
            QCOMPARE(w->Label22->text(), QStringLiteral("3"));
            weigh(w, QStringLiteral("10.250"));
            pressF5(w);
            typeProduct(w, QStringLiteral("124"));
            // The next product's lot is 1, not the previous box's 3, so its box must not inherit
            // the reclassification species.
            QCOMPARE(w->Label22->text(), QStringLiteral("1"));
            weigh(w, QStringLiteral("20.000"));
            pressF5(w);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(standardMessages().join('|')));
        });
        // In box order: 123 on RCL, then 124 on PRD.
        QCOMPARE(column(QStringLiteral("SELECT p.codigo_produto || ':' || le.especie_movimento FROM vorda_pcp.lote_entrada le "
                                       "JOIN vorda_ven.produto p USING (sequencial_produto) ORDER BY le.id_lote_entrada")),
                 (QStringList{"123:RCL", "124:PRD"}));
    }

    // The box records its container and rods, and the next box of the product is offered them.
    void containerAndRodsRecorded()
    {
        // Set inside the station callback but checked after it, once the box's production date is
        // known.
        bool sugerido = false;
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            // Product 129 uses an industrial container and has a rod tare of 0.5, so the container
            // panel must appear.
            typeProduct(w, QStringLiteral("129"));
            QVERIFY(w->pnlTaraRecipienteIndustrial->isVisible());
            // Container id 2 is the "CARRINHO INOX" of 18.5.
            const int carrinho = w->cmbRecipienteIndustrial->findData(2);
            QVERIFY(carrinho >= 0);
            w->cmbRecipienteIndustrial->setCurrentIndex(carrinho);
            // setCurrentIndex does not emit activated, so the test emits it to run the choice
            // handler.
            emit w->cmbRecipienteIndustrial->activated(carrinho);
            focusControl(w->edtVaras);
            w->edtVaras->setValue(2);
            // The rod count takes effect on Return: 2 rods × 0.5 gives the 1.0 checked next.
            QTest::keyClick(w->edtVaras, Qt::Key_Return);
            QCOMPARE(w->vTaraTotalVara, 1.0);
            weigh(w, QStringLiteral("30.000"));
            pressF5(w);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(standardMessages().join('|')));
            // The previous container is suggested for the same product on the same day.
            typeProduct(w, QStringLiteral("123"));
            typeProduct(w, QStringLiteral("129"));
            sugerido = w->cmbRecipienteIndustrial->currentData().toInt() == 2 && w->edtVaras->value() == 2;
        });
        // Rods, container id, container weight and total rod tare: 2, 2, 18.5 and 1.0.
        QCOMPARE(column(QStringLiteral("SELECT qtde_vara || '/' || id_recipiente_industrial || '/' || "
                                       "to_char(peso_recipiente, 'FM990.0') || '/' || to_char(tara_total_vara, 'FM990.0') "
                                       "FROM vorda_pcp.lote_entrada")),
                 QStringList{QStringLiteral("2/2/18.5/1.0")});
        // The suggestion is only asserted when the box's production date equals the calendar date;
        // otherwise it is not checked.
        if (scalar(QStringLiteral("SELECT data_producao::date = CURRENT_DATE FROM vorda_pcp.lote_entrada")).toBool())
            QVERIFY(sugerido);
    }

    // On a bar-code-only line a code must be read whole within the read window: typed by hand
    // it is refused, read at once it is accepted.
    void handTypedCodeOnABarcodeOnlyLine()
    {
        // 'B' asks for the product by bar code, and the order lookup by bar code is off.
        exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET identifica_produto_produzir = 'B', "
                            "localiza_op_said_prod_codbarra = 0 WHERE id_linha_producao = 1"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            QVERIFY(w->ProdutoSomenteCodigoBarras());
            w->Edit2->setFocus();
            // A key every 150 ms: each is within the window of the key before, none of the
            // code within the window of its first key.
            for (const QChar c : QStringLiteral("7891000001233")) {
                // Thirteen digits at 150 ms give about 1.95 s from first key to Return.
                QTest::keyClick(w->Edit2, c.toLatin1());
                QTest::qWait(150);
            }
            QTest::keyClick(w->Edit2, Qt::Key_Return);
            // The hand-typed code is refused: no product named and the field emptied.
            QVERIFY(w->Label5->text().isEmpty());
            QVERIFY(w->Edit2->text().isEmpty());
            // A reader sends the whole code at once.
            m_prompts->clear();
            // keyClicks sends all the digits without pauses, as a reader would; the field then
            // shows code 123, not the EAN.
            typeProduct(w, QStringLiteral("7891000001233"));
            QCOMPARE(w->Edit2->text(), QStringLiteral("123"));
            QCOMPARE(w->Label5->text(), QStringLiteral("PICANHA BOVINA"));
        });
    }

    // After a portioned box the print date box comes back only for a user with the right.
    void printDateRightAfterAPortionedBox_data()
    {
        QTest::addColumn<int>("direito");
        QTest::newRow("without the right") << 0;
        QTest::newRow("with the right") << 1;
    }
    void printDateRightAfterAPortionedBox()
    {
        QFETCH(int, direito);
        // The right is set for every employee row, so whoever logs in has it or lacks it.
        exec(QStringLiteral("UPDATE vorda_rh.funcionario SET permite_alterar_data_impressa = %1").arg(direito));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("123"));
            weigh(w, QStringLiteral("10.250"));
            w->leituraEtiquetaPorcionado = true;   // the box came from a portioned-product label
            pressF5(w);
            // Enabled again after the box only when the right is 1.
            QCOMPARE(w->Checkbox_Data->isEnabled(), direito == 1);
        });
    }

    // An empty product code leaves weighing off and the tare alone.
    void emptyCodeGoesStraightOn()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("123"));
            // Weighing is on once a product is loaded.
            QVERIFY(w->pesagemAtiva);
            // (the pieces field, left for the product field, has recomputed the tare already)
            w->Edit2->setFocus();
            // A tare no routine would compute, so any recomputation shows.
            w->lblTara->setText(QStringLiteral("9.999"));
            // Only Return reaches the empty field: weighing must stop, and the tare must stay
            // 9.999.
            typeProduct(w, QString());
            QVERIFY(!w->pesagemAtiva);
            QCOMPARE(w->lblTara->text(), QStringLiteral("9.999"));
        });
    }

    // The label job of a deboning line runs the yield checks: an order not started by the
    // production control is refused.
    void yieldChecksOnADeboningLine()
    {
        // Yield checks are turned on and order 1001 loses its history rows, the rows order 1003
        // gets in kPlanta; the station must then refuse the order at F5.
        exec(QStringLiteral("UPDATE vorda.config_vorda SET utiliza_rendimento = 1;"
                            "DELETE FROM vorda_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 1001;"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("123"));
            // The order is still offered; the refusal only comes at confirmation.
            QCOMPARE(w->ordemAtual(), qint64(1001));
            weigh(w, QStringLiteral("10.250"));
            pressF5(w);
        });
        // Checked after the station has closed; the prompts survive until cleanup().
        QVERIFY2(standardMessages().contains(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!")),
                 qPrintable(standardMessages().join('|')));
        // The refused confirmation records no box.
        QCOMPARE(boxes(), 0);
    }

    // "&Carregar GRF" shows after a product whose order's layouts need graphics packages and
    // hides on a line change.
    void carregarGrfButton()
    {
        // Layout 20, used by every item, now needs the LOGOS package.
        exec(QStringLiteral("INSERT INTO vorda_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (1, 'LOGOS');"
                            "INSERT INTO vorda_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) VALUES (20, 1);"));
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            // isVisibleTo(w) judges the button relative to the window, so the check holds whether
            // or not the window itself is shown.
            QVERIFY(!w->btnCarregarGRF->isVisibleTo(w));
            press(w, Qt::Key_F1);
            typeProduct(w, QStringLiteral("123"));
            // The tool bar lays its buttons out when the events are served.
            QTRY_VERIFY2(w->btnCarregarGRF->isVisibleTo(w), qPrintable(m_prompts->texts().join('|')));
            // The list of needed packages is filled, and its first entry comes from order 1001.
            QVERIFY(!w->Q_GRF.isEmpty());
            QCOMPARE(w->Q_GRF.first().idTabelaPcp.toInt(), 1001);
            // The line combo's close-up handler is called directly, and the button must then hide
            // again.
            guard(w, [&] { w->DBLookupComboBox2CloseUp(); });
            QTRY_VERIFY(!w->btnCarregarGRF->isVisibleTo(w));
        });
    }

    // Every mapped key presses its own button: nothing while the button is disabled.
    void keysOfDisabledButtons_data()
    {
        // Key and modifiers are stored as int for QTest data; button is the object name found with
        // findChild.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("button");
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "B_Producao";
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << "btnProduto";
        QTest::newRow("F4") << int(Qt::Key_F4) << 0 << "b_pallet";
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << "BitBtn3";
        // Also F5, but it reaches b_confirmaLote only when the lot panel is shown, which the test
        // sets for this row alone.
        QTest::newRow("F5 lots") << int(Qt::Key_F5) << 0 << "b_confirmaLote";
        // Alt+F6 and plain F6 reach different buttons, as do Alt+F9/F9 and Alt+F11/F11.
        QTest::newRow("Alt+F6") << int(Qt::Key_F6) << int(Qt::AltModifier) << "B_Tara";
        QTest::newRow("F6") << int(Qt::Key_F6) << 0 << "b_reabrirpallet";
        QTest::newRow("F8") << int(Qt::Key_F8) << 0 << "B_UltimaEtiqueta";
        QTest::newRow("Alt+F9") << int(Qt::Key_F9) << int(Qt::AltModifier) << "B_Lote";
        QTest::newRow("F9") << int(Qt::Key_F9) << 0 << "btnLerPreEtiqueta";
        QTest::newRow("F10") << int(Qt::Key_F10) << 0 << "B_SegundaVia";
        QTest::newRow("F11") << int(Qt::Key_F11) << 0 << "B_Estorno";
        QTest::newRow("Alt+F11") << int(Qt::Key_F11) << int(Qt::AltModifier) << "b_EstornaUltimaEtiqueta";
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << "b_parar";
    }
    void keysOfDisabledButtons()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, button);
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            auto *b = w->findChild<QAbstractButton *>(button);
            QVERIFY(b);
            // The panels a key looks at are shown; the lot panel only for its own key.
            w->PnlPallet->show();
            w->b_pallet->show();
            w->b_reabrirpallet->show();
            w->pnlParar->show();
            w->b_parar->show();
            // A widget in a QToolBar is shown or hidden through its action, so the pnlParar action
            // is made visible too.
            for (QAction *a : w->ToolBar2->actions())
                if (w->ToolBar2->widgetForAction(a) == w->pnlParar)
                    a->setVisible(true);
            w->pnlLoteAbate->setVisible(button == QLatin1String("b_confirmaLote"));
            // Enabled only in its own row, so in the other F5 row BitBtn3 gets the key.
            w->b_confirmaLote->setEnabled(button == QLatin1String("b_confirmaLote"));
            // Focus on the window itself, so the key goes straight to the window.
            w->setFocus();
            // The key's effect is the button's click; what the command does is its own test's.
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(b, &QAbstractButton::clicked);
            // Disabled: the key must produce no click.
            b->setEnabled(false);
            QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(clicks.count(), 0);
            // Enabled again: the same key must click exactly once.
            b->setEnabled(true);
            QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(clicks.count(), 1);
        });
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(BoxRoadTest)
#include "box_road_test.moc"

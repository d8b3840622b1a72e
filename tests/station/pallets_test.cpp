// Pallets through the station opened by a real login, against the test database with a file
// printer port: a 40-box pallet closes right after the 40th box's label, its pallet label
// (box number "ISENTO", no box recorded) is printed and the next pallet opens with the closed
// one offered to "<F6> Reabrir"; F4 closes a pallet with boxes and F6 then discards the empty
// pallet and fills the closed one again; F4 on an empty pallet is refused; without a product the panel opens no pallet; an item whose
// pallet layout is missing is refused at the order load; the last boxes list the new box.

#include "core/prompts.h"
#include "core/settings.h"
#include "db/connection.h"
#include "dialogs/production_balance_dialog.h"
#include "forms/guard.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace station;

namespace {
// The role and password this test logs the station in with.
const QString kRole = QStringLiteral("estacao_pallet_janela");
const QString kPassword = QStringLiteral("pallet6");

} // namespace

// Each test drives a real station window and checks the database and the printer file afterwards.
// Dialogs are replaced by scripted prompts that record each message and give the queued answers.
class PalletsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // Records every prompt the station shows, and supplies the answers queued before a key press.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    // Holds the printer output file, the settings path and the temporary path for the whole test
    // run.
    QTemporaryDir m_dir;

    // The printer port is a file, so printed labels can be read back as text.
    QString port() const { return m_dir.filePath("printer.out"); }
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    QString printed() const
    {
        QFile f(port());
        // Before any label is printed the file does not exist, and an empty string is returned.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Only plain messages, not questions, so tests can check that a step raised no message.
    QStringList standardMessages() const
    {
        QStringList out;
        for (const Prompt &p : m_prompts->ofStyle(PromptStyle::StandardMessage))
            out << p.text;
        return out;
    }

    // Logs in with this test's password, gives the station a 120000 ms wait, and closes it with
    // Escape after `inspect` has run on the window.
    void openStation(const std::function<void(TF_ImpressaoEtiquetas *)> &inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().waiting(120000).closedBy(testsupport::StationClose::Escape), inspect);
    }

    // Product 1001 of order 1001, item 42, loaded as product entry loads it (the order list
    // opens and runs its pallet step).
    void loadOrder(TF_ImpressaoEtiquetas *w, bool withProduct = true)
    {
        // The port file is chosen in the login window's printer list, so station labels go to the
        // file that printed() reads.
        w->Habilita_Desabilita_Botoes(1);
        w->pnlLoteAbate->hide();
        w->login()->ComboBox1->setCurrentText(port());
        w->Q_OrdemProducao.setSql(testsupport::kStandInOrdemProducao);
        w->Q_DetalhesProduto.setSql(testsupport::kStandInDetalhesProduto);
        const QString code = withProduct ? QStringLiteral("1001") : QString();
        w->Edit2->setText(code);
        // The old product code is 1001 even without a product, and only the new code is cleared.
        w->codigo_produto_new = w->codigo_produto_old = code.isEmpty() ? QStringLiteral("1001") : code;
        if (!withProduct)
            w->codigo_produto_new.clear();
        w->id_item_tabela_pcp_new = w->id_item_tabela_pcp_old = QStringLiteral("42");
        w->vIdTabelaPcP = 1001;
        // Without a product, 1001 is set only while the order list loads, so the order can be
        // found. It is cleared again before the pallet panel is enabled, so the panel opens with
        // no product.
        if (!withProduct) {
            // the order list of the product, before any product was entered
            w->codigo_produto_new = QStringLiteral("1001");
            w->AbreOrdemProducao();
            w->codigo_produto_new.clear();
            w->habilitarPallet(1);
        } else {
            w->AbreOrdemProducao();
        }
        // Selecting the first order runs the pallet step that opens or finds item 42's pallet.
        w->selecionaOrdem(0);
    }
    // Sets up one valid weighing of product 1001 on item 42: gross 10.750 minus tare 0.500 gives
    // net 10.250, inside the 1 to 50 limits, and the print button is enabled.
    void weigh(TF_ImpressaoEtiquetas *w)
    {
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
    void pressF5(TF_ImpressaoEtiquetas *w)
    {
        QWidget *focus = QApplication::focusWidget();
        // The key goes to the focused widget when it belongs to the station, otherwise to the
        // window itself, so the window's shortcut handling receives it.
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F5);
        // Waits up to 60 s for the label job to finish, so each box is recorded before the next
        // weighing.
        QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
    }
    // Unlike pressF5, it does not wait; F4 and F6 are checked right after the key press.
    static void pressKey(TF_ImpressaoEtiquetas *w, Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, key);
    }
    QString situacao(qint64 pallet)
    {
        return scalar("SELECT situacao FROM vorda_pcp.pallet WHERE id_pallet = " + QString::number(pallet)).toString();
    }

private slots:
    // Settings point at a file in the temporary directory that nothing creates. The label
    // confirmation time is set to 1 ms for all tests and set back to -1 in cleanupTestCase.
    void initTestCase()
    {
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        Settings::reload();
        labels::setConfirmacaoMs(1);
    }
    void cleanupTestCase() { labels::setConfirmacaoMs(-1); }
    // Layout 20 prints each box as "CX " plus its number. Layout 30 prints the pallet as "PALLET "
    // plus its id padded to 9 digits, which the tests search the printer file for. Item 42 is a
    // shared pallet of 40 boxes using layout 30.
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_plant->db.exec(QStringLiteral(R"SQL(
UPDATE vorda_pcp.parametros SET dias_limite_producao = 2;
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0),
       (30, 'Pallet', 'SELECT lpad(id_pallet::text, 9, ''0'') AS pallet FROM vorda_pcp.pallet WHERE id_pallet = :ID_PALLET', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0), (3001, 30, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0),
       (30001, 3001, 1, 'C', 'PALLET ', NULL, NULL, 0), (30002, 3001, 2, 'V', 'PALLET', NULL, NULL, 0);
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, peso_liquido,
       variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, dias_validade)
VALUES (501, 1001, 'PICANHA', 11, 10, 0.2, 0.3, 90);
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir,
       id_layout_exp, dias_validade, qtd_minima_pecas, qtd_maxima_pecas, id_processo,
       imprime_etiqueta_pallet, id_layout_etiqueta_pallet, quantidade_produzida_pallet, unidade_produzida_pallet, pallet_distinto)
VALUES (42, 1001, 501, 1000, 20, 30, 1, 10, 2, 1, 30, 40, 'C', 0);
)SQL"));
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
        // The printer file is removed so each test reads only its own labels.
        QFile::remove(port());
    }
    void cleanup()
    {
        // Releases the label job's connection before the Plant goes away.
        labels::TGeraEtiquetaTesteira::liberaConexao();
        m_prompts.reset();
        m_plant.reset();
    }

    // On the empty pallet, F4 only shows a message. The 40th box closes the pallet, and the next
    // pallet opens offering the closed one under F6.
    void fortyBoxPalletClosesAfterItsFortiethBox()
    {
        qint64 primeiro = 0, segundo = 0;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            loadOrder(w);
            QVERIFY(w->PnlPallet->isVisible());
            primeiro = w->nId_Pallet;
            QVERIFY(primeiro > 0);
            QCOMPARE(w->lb_Pallet->text(), QString::number(primeiro));
            QCOMPARE(w->lb_Programado->text(), QStringLiteral("40"));
            QCOMPARE(w->lb_UndSaldo->text(), QStringLiteral("Cx"));
            // F4 on the empty pallet is refused and the pallet stays open.
            pressKey(w, Qt::Key_F4);
            QCOMPARE(standardMessages(),
                     QStringList{QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!")});
            QCOMPARE(situacao(primeiro), QStringLiteral("I"));
            // The refusal message is cleared so the check after the 40th box sees only messages
            // raised by the boxes.
            m_prompts->clear();
            for (int i = 1; i <= 39; ++i) {
                weigh(w);
                pressF5(w);
            }
            QCOMPARE(w->nId_Pallet, primeiro);
            QVERIFY2(w->lb_Produzido->text() == QStringLiteral("39"), qPrintable(m_prompts->texts().join('|')));
            QCOMPARE(w->lb_Saldo->text(), QStringLiteral("1"));
            QCOMPARE(situacao(primeiro), QStringLiteral("I"));
            // The last boxes list this terminal's newest box first.
            QCOMPARE(w->DBCtrlGrid1->rowCount(), 26);
            QCOMPARE(w->DBCtrlGrid1->item(0, 0)->text(),
                     scalar("SELECT numero_caixa FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada DESC LIMIT 1").toString());
            weigh(w);
            pressF5(w);
            // Closed right after the 40th box; its label goes out; the next pallet is open.
            QCOMPARE(situacao(primeiro), QStringLiteral("C"));
            segundo = w->nId_Pallet;
            QVERIFY(segundo > primeiro);
            QCOMPARE(situacao(segundo), QStringLiteral("I"));
            QCOMPARE(w->lb_Pallet->text(), QString::number(segundo));
            QCOMPARE(w->lb_Produzido->text(), QStringLiteral("0"));
            QCOMPARE(w->lb_Saldo->text(), QStringLiteral("40"));
            QVERIFY(w->b_reabrirpallet->isVisible());
            QCOMPARE(w->b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir ") + QString::number(primeiro));
            // The pallet label is printed by the label job, so the test waits up to 30 s for it to
            // reach the file.
            QTRY_VERIFY_WITH_TIMEOUT(printed().contains(QStringLiteral("PALLET ") + QString::number(primeiro).rightJustified(9, QLatin1Char('0'))), 30000);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(m_prompts->texts().join('|')));
        });
        // Every box on the first pallet; the pallet label recorded no box.
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada").toInt(), 40);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE id_pallet = " + QString::number(primeiro)).toInt(), 40);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'ISENTO'").toInt(), 0);
        QCOMPARE(printed().count(QStringLiteral("PALLET ")), 1);
        QCOMPARE(situacao(segundo), QStringLiteral("I"));
    }

    void f4ClosesAPalletWithBoxesAndPrintsItsLabel()
    {
        qint64 pallet_ = 0;
        openStation([&](TF_ImpressaoEtiquetas *w) {
            loadOrder(w);
            const qint64 pallet = pallet_ = w->nId_Pallet;
            weigh(w);
            pressF5(w);
            // The answer is queued before F4, because the confirmation question is asked during
            // the key press.
            m_prompts->answer(PromptAnswer::Yes);
            pressKey(w, Qt::Key_F4);
            QCOMPARE(m_prompts->last().text,
                     QStringLiteral("Deseja encerrar o Pallet: ") + QString::number(pallet) + " e emitir a etiqueta do mesmo?");
            QCOMPARE(situacao(pallet), QStringLiteral("C"));
            QVERIFY(w->nId_Pallet > pallet);
            QTRY_VERIFY2_WITH_TIMEOUT(printed().contains(QStringLiteral("PALLET ") + QString::number(pallet).rightJustified(9, QLatin1Char('0'))),
                                      qPrintable(printed() + "|" + m_prompts->texts().join('|')), 30000);
            // F6 on the fresh empty pallet: it is discarded and the closed one is filled again.
            const qint64 vazio = w->nId_Pallet;
            QVERIFY(w->b_reabrirpallet->isVisible());
            QCOMPARE(w->b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir ") + QString::number(pallet));
            m_prompts->answer(PromptAnswer::Yes);
            pressKey(w, Qt::Key_F6);
            QCOMPARE(m_prompts->last().text, QStringLiteral("Deseja reabrir o Pallet: ") + QString::number(pallet) + " ?");
            // F6 marks the empty pallet 'E' and sets the closed one back to 'I' with its one box.
            // The button hides, since there is no previous pallet left to reopen.
            QCOMPARE(situacao(vazio), QStringLiteral("E"));
            QCOMPARE(situacao(pallet), QStringLiteral("I"));
            QCOMPARE(w->nId_Pallet, pallet);
            QCOMPARE(w->lb_Pallet->text(), QString::number(pallet));
            QCOMPARE(w->lb_Produzido->text(), QStringLiteral("1"));
            QVERIFY(!w->b_reabrirpallet->isVisible());
            weigh(w);
            pressF5(w);
            QCOMPARE(w->lb_Produzido->text(), QStringLiteral("2"));
        });
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE id_pallet = " + QString::number(pallet_)).toInt(), 2);
    }

    // The pallet still closes when its layout is inactive. The label is left owed, held in
    // palletSemEtiqueta, until "Etq. Pallet" prints it once the layout is active again, which
    // resets the field to 0.
    void inactiveLayoutLeavesTheClosedPalletWithAMessage()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            loadOrder(w);
            const qint64 pallet = w->nId_Pallet;
            weigh(w);
            pressF5(w);
            m_plant->db.exec(QStringLiteral("UPDATE vorda_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 30"));
            m_prompts->answer(PromptAnswer::Yes);
            pressKey(w, Qt::Key_F4);
            QCOMPARE(situacao(pallet), QStringLiteral("C"));
            QVERIFY(m_prompts->texts().contains(QStringLiteral("O Layout (30) encontra-se inativo! Por favor, verifique! ")));
            QVERIFY(standardMessages().contains(QStringLiteral("A etiqueta do Pallet ") + QString::number(pallet)
                                                + QStringLiteral(" não foi impressa! Para imprimi-la, use o botão \"Etq. Pallet\".")));
            QCOMPARE(w->palletSemEtiqueta, pallet);
            // Once the layout is fixed, "Etq. Pallet" prints the label that was due.
            m_plant->db.exec(QStringLiteral("UPDATE vorda_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 30"));
            m_prompts->answer(PromptAnswer::Yes);
            w->btnEtqPalletClick();
            QTRY_VERIFY_WITH_TIMEOUT(printed().contains(QStringLiteral("PALLET ") + QString::number(pallet).rightJustified(9, QLatin1Char('0'))), 30000);
            QCOMPARE(w->palletSemEtiqueta, 0);
        });
    }

    // The panel shows with pallet 0 and no pallet row is created, because opening a pallet needs a
    // product code.
    void noProductOpensNoPallet()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            loadOrder(w, false);
            QVERIFY(w->PnlPallet->isVisible());
            QCOMPARE(w->nId_Pallet, 0);
            QCOMPARE(w->lb_Pallet->text(), QStringLiteral("0"));
        });
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.pallet").toInt(), 0);
    }

    // With no pallet layout on the item, guard reports the load as failed. Only the layout message
    // is shown, the panel stays hidden and no pallet is created.
    void missingPalletLayoutStopsTheOrderLoad()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET id_layout_etiqueta_pallet = NULL"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            w->Habilita_Desabilita_Botoes(1);
            w->Q_OrdemProducao.setSql(testsupport::kStandInOrdemProducao);
            w->codigo_produto_new = QStringLiteral("1001");
            QVERIFY(!guard(w, [&] { w->AbreOrdemProducao(); }));
            QCOMPARE(standardMessages(), QStringList{QStringLiteral(
                "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se Inativo!")});
            QVERIFY(!w->PnlPallet->isVisible());
        });
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.pallet").toInt(), 0);
    }

    // The balance window: reloaded while it shows; a reload held up by another session is
    // cancelled after its bound and told once in the window (no message box on the weighing);
    // the figures come back when the reload works again.
    void balanceWindowRefreshAndItsFailureToldOnce()
    {
        // One 12.5 kg box against a quantity of 1000: 1000 - 12.5 = 987.500 left, shown with three
        // decimals and a thousands separator.
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, producao, id_tabela_pcp, "
            "id_item_tabela_pcp) VALUES ('S1', LOCALTIMESTAMP(0), 501, 12.5, 1, 1001, 42)"));
        TF_ImpressaoEtiquetaSaldoProducao w;
        // The window takes its order (1001) and product sequence (501) from this callback on each
        // reload.
        w.fonte = [] { return TF_ImpressaoEtiquetaSaldoProducao::Fonte{1001, 501}; };
        w.show();
        // Showing the window starts a 2000 ms reload timer; hiding it stops the timer.
        QVERIFY(w.TimerSaldo->isActive());
        QCOMPARE(w.TimerSaldo->interval(), 2000);
        QCOMPARE(w.lblOrdemProducao->text(), QStringLiteral("1001"));
        QCOMPARE(w.lblQuantidadeEstimada->text(), QStringLiteral("1,000.000"));
        QCOMPARE(w.lblProduzida->text(), QStringLiteral("12.500"));
        QCOMPARE(w.lblFaltaProduzir->text(), QStringLiteral("987.500"));
        // Another session holds the contracts: the reload waits at most its bound and is cancelled.
        db::Connection outra(QStringLiteral("Outra"));
        outra.openWith(m_plant->db.conninfo());
        outra.begin();
        outra.exec(QStringLiteral("LOCK TABLE vorda_pcp.contrato IN ACCESS EXCLUSIVE MODE"));
        w.TimerSaldoTimer();
        QVERIFY(w.lblMensagem->isVisibleTo(&w));
        const QString mensagem = w.lblMensagem->text();
        // The label is cleared by hand, so the second reload with the same failure can be seen not
        // to write the message again.
        w.lblMensagem->setText(QString());
        w.TimerSaldoTimer();
        QCOMPARE(w.lblMensagem->text(), QString());   // the same failure is not told again
        QVERIFY(mensagem.startsWith(QStringLiteral("Não foi possível atualizar o saldo da produção")));
        // The failure appears only in the window's own label; no prompt is raised during weighing.
        QVERIFY(m_prompts->isEmpty());
        QCOMPARE(w.lblProduzida->text(), QStringLiteral("12.500"));   // the last figures stay
        // Rolling back releases the lock, so the next reload succeeds and hides the message.
        outra.rollback();
        w.TimerSaldoTimer();
        QVERIFY(!w.lblMensagem->isVisibleTo(&w));
        w.hide();
        QVERIFY(!w.TimerSaldo->isActive());
    }
};

// Needs a full application, since the tests create and show widgets.
QTEST_MAIN(PalletsTest)
#include "pallets_test.moc"

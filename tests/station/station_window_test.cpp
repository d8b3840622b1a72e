// The station window opened by a real login: its show-time state from the company's
// parameters, the terminal's scales, the print-date rules and the keyboard rows it serves.

#include "core/prompts.h"
#include "db/u_vorda.h"
#include "forms/guard.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QSpinBox>
#include <QToolButton>

using namespace station;

namespace {
// kRole and kPassword go both to the Plant fixture in init and to the login in openStation;
// showTimeStateFromTheCompanyParameters expects Label14 to show kRole upper-cased, so the
// fixture's role and the login must stay in step.
const QString kRole = QStringLiteral("estacao_operador");
const QString kPassword = QStringLiteral("balanca3");
}

// Each slot gets a fresh plant and prompt recorder from init, logs in through openStation, checks
// the station window while it is open, and afterwards checks which prompts were recorded.
class StationWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // Prompts raised while a test runs land here; tests assert their count, style and text, and an
    // empty recorder means the station said nothing.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;

    // Logs in on `line` and runs `inspect` on the open station (which it then closes).
    void openStation(const QString &line, std::function<void(TF_ImpressaoEtiquetas *)> inspect)
    {
        // The station is left with Escape and the login window must be gone afterwards; with an
        // empty inspect no station window is awaited at all.
        testsupport::openStation(kPassword,
                                 testsupport::StationLogin().onLine(line).waiting(15000).closedBy(testsupport::StationClose::Escape).loginClosed(),
                                 inspect);
        // Once the station is closed no TF_ImpressaoEtiquetas instance may remain, so a window
        // that outlives Escape fails the test even when inspect passed.
        QVERIFY(!TF_ImpressaoEtiquetas::instance());
    }

private slots:
    // init runs before every slot, and before each data row of refusedSetups, so one row's
    // database change never reaches the next.
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    }
    // The prompt recorder is dropped before the plant, the reverse of the order init creates them
    // in.
    void cleanup()
    {
        m_prompts.reset();
        m_plant.reset();
    }

    void showTimeStateFromTheCompanyParameters()
    {
        // The flag proves the callback really ran, so the checks inside it cannot pass by being
        // skipped.
        bool inspected = false;
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            inspected = true;
            QCOMPARE(w->objectName(), QStringLiteral("F_ImpressaoEtiquetas"));
            QCOMPARE(w->windowTitle(), QStringLiteral("Saída da Produção"));
            QCOMPARE(w->Origem, QStringLiteral("P"));
            QCOMPARE(w->Operacao, QStringLiteral("PR"));
            QCOMPARE(w->Label15->text(), QStringLiteral("Desossa"));
            QCOMPARE(w->Label14->text(), kRole.toUpper());
            QCOMPARE(w->tipo_movimento.toInt(), 101);
            QCOMPARE(w->v_especieMovimento, QStringLiteral("PRD"));
            QCOMPARE(w->v_especieReprocessamento, QStringLiteral("REP"));
            QVERIFY(w->v_especieReclassificacao.isEmpty());
            QVERIFY(w->vHabilitado_UE);
            QCOMPARE(w->utiliza_rendimento.toInt(), 0);
            QVERIFY(w->v_permite_data_abate_impres_etq);
            QCOMPARE(w->generica, 1);
            QVERIFY(w->layout_padrao && !w->producao && !w->pesagemAtiva);
            QCOMPARE(w->vEmpresaEtiqueta, QStringLiteral("101"));
            QCOMPARE(w->nomeTerminal, QStringLiteral("TERMINAL_TESTE"));
            QVERIFY(w->parametrizado);
            // Reversal right "U": only the last label.
            QVERIFY(!w->B_Estorno->isEnabled());
            QVERIFY(w->b_EstornaUltimaEtiqueta->isEnabled());
            QVERIFY(w->B_Producao->isEnabled());
            QVERIFY(w->B_SegundaVia->isEnabled() && w->B_UltimaEtiqueta->isEnabled());
            // Product entry closed.
            QVERIFY(!w->Edit2->isEnabled() && !w->AdrockSpinEdit1->isEnabled() && !w->Checkbox_Data->isEnabled());
            // The print date starts on the server's date, so it is compared with DataHoraServidor
            // rather than the local clock.
            QCOMPARE(w->AdrockDateTimeEdit1->date(), DataHoraServidor().date());
            // One scale: shown and locked; the lamp is off before production starts.
            QCOMPARE(w->cmbBalanca->count(), 1);
            QVERIFY(!w->cmbBalanca->isEnabled());
            QCOMPARE(w->StatusBalanca->property("ligado").toBool(), false);
            // A line with processes: the process panels, no balance button, the wider window.
            QVERIFY(w->pnlProcesso->isVisible() && w->pnlProdutosProcessos->isVisible());
            QVERIFY(w->B_SaldoProducao->isHidden());
            QCOMPARE(w->cmbProcessoDetalhe->currentText(), QStringLiteral("CORTE"));
            QCOMPARE(w->width(), 1023);
            QVERIFY(w->pnlEtiqueta->isHidden());
            // Panel3 is 195 less the hidden label panel's height;
            // keyboardAndPrintDateOnALineWithoutProcesses checks the same rule with pnlProcesso
            // hidden instead.
            QCOMPARE(w->Panel3->height(), 195 - w->pnlEtiqueta->height());
            QVERIFY(w->pnlParar->isHidden());
            QVERIFY(w->CheckBox5->isVisible() && !w->CheckBox5->isEnabled());
            testsupport::saveScreenshot(w, QStringLiteral("station_window_processes"));
        });
        QVERIFY(inspected);
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void keyboardAndPrintDateOnALineWithoutProcesses()
    {
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao) VALUES (1002, 2, 'OP TENDAL', 'A');"
            "INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1002, 'S');"));
        openStation(QStringLiteral("TENDAL"), [&](TF_ImpressaoEtiquetas *w) {
            QCOMPARE(w->Origem, QStringLiteral("T"));
            QVERIFY(w->pnlProcesso->isHidden() && w->pnlProdutosProcessos->isHidden());
            QVERIFY(w->B_SaldoProducao->isVisible());
            // Entry open: product and pieces, the reversal rule again.
            w->Habilita_Desabilita_Botoes(1);
            QVERIFY(w->Edit2->isEnabled() && w->AdrockSpinEdit1->isEnabled() && !w->AbortaProcesso);
            QVERIFY(!w->B_Estorno->isEnabled() && w->b_EstornaUltimaEtiqueta->isEnabled());
            QVERIFY(w->pnlEtiqueta->isVisible());
            QCOMPARE(w->Panel3->height(), 195 - w->pnlProcesso->height());
            // Entry closed: the order-label field opens, and F7 reaches it.
            QVERIFY(!w->edtEtiqueta->isEnabled());
            w->Habilita_Desabilita_Botoes(0);
            QVERIFY(w->edtEtiqueta->isEnabled() && w->AbortaProcesso && !w->B_UltimaEtiqueta->isEnabled());
            QVERIFY(!w->B_Estorno->isEnabled() && !w->b_EstornaUltimaEtiqueta->isEnabled());
            // F7 goes to whatever widget holds focus, so the shortcut must work from anywhere in
            // the window; teclaPressionada records the key taken.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
            QCOMPARE(QApplication::focusWidget(), w->edtEtiqueta);
            QCOMPARE(w->teclaPressionada, quint16(Qt::Key_F7));
            // The print date on a "T" line is never locked; the production day rule applies.
            w->AtualizaDataProducao();
            QVERIFY(!w->Checkbox_Data->isHidden() && !w->lblFixar->isHidden());
            // The print-date label sits at y 117 when the date box shows and at 125 when it is
            // locked, as printDateLockedOnALineThatForbidsIt checks.
            QCOMPARE(w->lblDataImpressao->y(), 117);
            QCOMPARE(w->p_data, w->data_producao.toDate());
            // A print date after today is refused and returns to today.
            const QDate today = DataHoraServidor().date();
            w->AdrockDateTimeEdit1->setDate(today.addDays(1));
            QVERIFY(!w->pesagemAtiva);
            // Earlier prompts are cleared so the single count below belongs to this exit alone.
            m_prompts->clear();
            // The exit handler runs through guard and must report false, leave exactly one prompt
            // and put the date back to today.
            QVERIFY(!guard(w, [&] { w->AdrockDateTimeEdit1Exit(w->AdrockDateTimeEdit1); }));
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(m_prompts->last().text, QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
            QCOMPARE(w->AdrockDateTimeEdit1->date(), today);
            testsupport::saveScreenshot(w, QStringLiteral("station_window_no_processes"));
        });
    }

    void printDateLockedOnALineThatForbidsIt()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            // The flag is changed after the station opened, so Q_Linha is reopened before
            // AtualizaDataProducao reads it; the window would otherwise still hold the line's
            // earlier row.
            m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.linha_producao SET permite_alt_dt_impres_sd_prd = 0"));
            w->login()->Q_Linha.open();   // the line's row as the database has it now
            w->AtualizaDataProducao();
            QVERIFY(w->Checkbox_Data->isHidden() && w->cbDataFixa->isHidden() && w->lblFixar->isHidden());
            QVERIFY(!w->AdrockDateTimeEdit1->isEnabled());
            QCOMPARE(w->lblDataImpressao->y(), 125);
            // A user without the right never gets the date box.
            w->AjustaDataImpressao();
            QVERIFY(!w->Checkbox_Data->isEnabled());
        });
    }

    void terminalWithoutScales()
    {
        // OUTRO_TERMINAL has no scales, so production stays unavailable: F1 neither sets producao
        // nor changes Label5; TERMINAL_TESTE is restored afterwards because other tests expect it
        // as nomeTerminal.
        qputenv("ClientName", "OUTRO_TERMINAL");
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            QVERIFY(!w->B_Producao->isEnabled());
            const QString before = w->Label5->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            QVERIFY(!w->producao);
            QCOMPARE(w->Label5->text(), before);
        });
        qputenv("ClientName", "TERMINAL_TESTE");
        // The missing-scales warning must be the only prompt of the whole login.
        QCOMPARE(m_prompts->count(), 1);
        QCOMPARE(int(m_prompts->last().style), int(PromptStyle::Warning));
        QCOMPARE(m_prompts->last().text, QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
    }

    // Each row pairs one database change with the single error prompt that must stop the station
    // from opening.
    void refusedSetups_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("no production movement type")
            << "UPDATE vorda_pcp.parametros SET producao = NULL"
            << "É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!";
        QTest::newRow("no factory code while labels print the company")
            << "UPDATE vorda_pcp.linha_producao SET codigo_fabrica = NULL"
            << "É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!";
    }
    void refusedSetups()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        m_plant->db.exec(change);
        // An empty inspect awaits no station window; openStation still checks that no instance is
        // left.
        openStation(QStringLiteral("DESOSSA"), {});
        QCOMPARE(m_prompts->count(), 1);
        QCOMPARE(int(m_prompts->last().style), int(PromptStyle::Error));
        QCOMPARE(m_prompts->last().text, message);
    }
};

// QTEST_MAIN supplies the QApplication the login and station windows need and runs every private
// slot in order.
QTEST_MAIN(StationWindowTest)
#include "station_window_test.moc"

// Reversal, second copy and last label through the station opened by a real login and the
// label detail dialog, against the test database: the last box within its time limit (5 s
// allowed, 6 s refused), a pre-label box refused by Alt+F11 and reversed by F11 with its
// pre-label released, another area's box, a closed pallet's question, the approval workflow,
// the reading options, the second-copy limit, the typed user's rights and the last label.

#include "core/prompts.h"
#include "core/settings.h"
#include "dialogs/label_detail_dialog.h"
#include "forms/guard.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "login/password_dialog.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "rules/reversal_rules.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace station;

namespace {
const QString kRole = QStringLiteral("estacao_estorno");
const QString kPassword = QStringLiteral("estorno7");
const QString kSupervisor = QStringLiteral("supervisor_estorno");
const QString kSupervisorPassword = QStringLiteral("chefe9");
} // namespace

class ReversalTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    QTemporaryDir m_dir;

    QString port() const { return m_dir.filePath("printer.out"); }
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    int estorno(const QString &caixa)
    {
        return scalar(QStringLiteral("SELECT estorno FROM vorda_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(caixa)).toInt();
    }
    QStringList stationMessages() const
    {
        QStringList out;
        for (const Prompt &p : m_prompts->ofStyle(PromptStyle::StationMessage))
            out << p.text;
        return out;
    }

    void openStation(const std::function<void(TF_ImpressaoEtiquetas *)> &inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().waiting(120000).closedBy(testsupport::StationClose::Escape),
                                 [&](TF_ImpressaoEtiquetas *w) {
                                     w->Habilita_Desabilita_Botoes(1);
                                     w->vIdTabelaPcP = 1001;
                                     w->login()->ComboBox1->setCurrentText(port());
                                     m_prompts->clear();
                                     inspect(w);
                                     QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
                                 });
    }

    // A box of this terminal on order 1001, labelled `segundos` seconds ago by the server's clock.
    void caixa(TF_ImpressaoEtiquetas *w, const QString &numero, int segundos = 0, int parametroLote = 1)
    {
        const QVariant processo = w->login()->processo(QStringLiteral("ID_PROCESSO"));
        m_plant->db.exec(QStringLiteral(
                             "INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, "
                             "  tara_total, quantidade, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, id_linha_producao, "
                             "  nome_terminal, producao, id_processo, data_etiqueta) "
                             "VALUES ('%1', LOCALTIMESTAMP(0), 501, 10.25, 0.5, 5, 1001, 42, %2, 1, 'TERMINAL_TESTE', 1, %3, "
                             "        LOCALTIMESTAMP(0) - make_interval(secs => %4))")
                             .arg(numero)
                             .arg(parametroLote)
                             .arg(processo.isNull() ? QStringLiteral("NULL") : processo.toString())
                             .arg(segundos));
        w->AtualizaResumo();   // as the label job does after every label
    }
    // Waits for the server's clock to be early in a rounding second (timestamps of whole
    // seconds round at .5), so that a box stamped now and read a moment later is exactly as
    // old as the test made it.
    void alinhaRelogio()
    {
        const double frac = scalar(QStringLiteral("SELECT extract(epoch FROM clock_timestamp()) - "
                                                  "floor(extract(epoch FROM clock_timestamp()))"))
                                .toDouble();
        const int espera = int(((frac <= 0.55 ? 0.55 : 1.55) - frac) * 1000);
        if (espera > 0)
            QTest::qWait(espera);
    }
    static void press(TF_ImpressaoEtiquetas *w, Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, key, mod);
    }
    // The detail dialog in manual reading: a box number typed, a reason, OK.
    static void confirmaCaixa(TF_ImpressaoEtiquetasDetalhe *d, const QString &caixa, const QString &motivo,
                              bool segundaVia = false)
    {
        d->AdrockRadioButton2->setEnabled(true);
        d->AdrockRadioButton2->click();
        d->Edit1->setText(caixa);
        guard(d, [d] { d->Edit1Exit(); });
        (segundaVia ? d->Edit3 : d->edtMotivoEstorno)->setText(motivo);
        d->SpeedButton2->click();
    }
    static void senha(TF_VerificaSenha *s, const QString &usuario, const QString &password)
    {
        s->Usuario->setText(usuario);
        s->Senha->setText(password);
        s->SpeedButton2Click();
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
UPDATE vorda_pcp.parametro_usuario_estorno SET tipo_permissao_estorno = 'T', forma_leitura = 'A';
UPDATE vorda.config_vorda SET utiliza_wf_producao = 0;
INSERT INTO vorda_pcp.motivo_estorno_producao VALUES (1, 'Peso incorreto'), (2, 'Produto trocado');
INSERT INTO vorda_pcp.motivo_segunda_via VALUES (1, 'Etiqueta ilegível');
UPDATE vorda_pcp.parametros SET id_motivo_estorno = 2, quantidade_segunda_via = 2, dias_limite_producao = 2;
UPDATE vorda_rh.funcionario SET permite_impressao_2_via = 1, permite_reimpressao_etiquetas = 1;
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0);
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, peso_liquido, dias_validade)
VALUES (501, 1001, 'PICANHA', 11, 10, 90);
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir, id_layout_exp)
VALUES (42, 1001, 501, 1000, 20);
UPDATE vorda_ven.produto SET imprimir_etiqueta_producao = 1;
UPDATE vorda_pcp.linha_producao_processo SET imprimir_etiqueta = 1;
)SQL"));
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
        QFile::remove(port());
    }
    void cleanup()
    {
        labels::TGeraEtiquetaTesteira::liberaConexao();
        m_prompts.reset();
        m_plant.reset();
    }

    // --- reversal of the last box (Alt+F11) ------------------------------------------------------
    void lastBoxTimeLimit_data()
    {
        QTest::addColumn<int>("segundos");
        QTest::addColumn<bool>("estornada");
        QTest::newRow("5 s: the limit itself") << 5 << true;
        QTest::newRow("6 s: past the limit") << 6 << false;
    }
    void lastBoxTimeLimit()
    {
        QFETCH(int, segundos);
        QFETCH(bool, estornada);
        openStation([&](TF_ImpressaoEtiquetas *w) {
            QCOMPARE(w->parametros.limiteTempoEstornoEtiqueta, 5);   // not configured: 5 s
            caixa(w, QStringLiteral("A0"), 60);
            alinhaRelogio();
            caixa(w, QStringLiteral("A1"), segundos);
            press(w, Qt::Key_F11, Qt::AltModifier);
            QCOMPARE(m_prompts->ofStyle(PromptStyle::YesNo).value(0).text, QStringLiteral("Deseja estornar a última pesagem?"));
            const auto avisos = m_prompts->ofStyle(PromptStyle::Warning);
            if (estornada) {
                QVERIFY2(avisos.isEmpty(), qPrintable(m_prompts->texts().join('|')));
            } else {
                QCOMPARE(avisos.size(), 1);
                QVERIFY(avisos[0].text.startsWith(QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\n"
                                                                 "A mesma ultrapassou o limite de 5 segundos parametrizados.")));
                QCOMPARE(avisos[0].caption, QStringLiteral("Atenção"));
            }
            // No final message for the last box; the station is back in production, weighing suspended.
            QVERIFY(stationMessages().isEmpty());
            QVERIFY(w->producao && !w->Estorno && !w->pesagemAtiva);
            QVERIFY(!w->F_ImpressaoEtiquetasDetalhe);
        });
        QCOMPARE(estorno(QStringLiteral("A1")), estornada ? 1 : 0);
        QCOMPARE(estorno(QStringLiteral("A0")), 0);
        if (estornada)
            QCOMPARE(scalar(QStringLiteral("SELECT id_motivo_estorno FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A1'")).toInt(), 2);
    }

    void lastBoxNeedsAReasonAndABox()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametros SET id_motivo_estorno = NULL"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F11, Qt::AltModifier);
            QCOMPARE(m_prompts->ofStyle(PromptStyle::Warning).value(0).text,
                     QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!"));
            // With a reason but no box of this terminal on the order.
            w->parametros.idMotivoEstorno = 2;
            m_prompts->clear();
            press(w, Qt::Key_F11, Qt::AltModifier);
            QCOMPARE(m_prompts->ofStyle(PromptStyle::Warning).value(0).text,
                     QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou esta O.P! "));
            QVERIFY(w->producao && !w->Estorno);
        });
    }

    // --- a pre-label box: refused by Alt+F11, reversed by F11 with its pre-label released --------
    void preLabelBox()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda_ven.produto SET utiliza_pre_pesagem = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            caixa(w, QStringLiteral("P1"));
            m_plant->db.exec(QStringLiteral(
                "INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, sequencial_produto) VALUES (77, 501);"
                "INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada) "
                "SELECT 1, 77, id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'P1'"));
            press(w, Qt::Key_F11, Qt::AltModifier);
            const auto padrao = m_prompts->ofStyle(PromptStyle::StandardMessage);
            QCOMPARE(padrao.size(), 1);
            QCOMPARE(padrao[0].text, QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. "
                                                    "Utilize o botão \"Estorno\" !"));
            QCOMPARE(padrao[0].fontSize, 15);
            QCOMPARE(estorno(QStringLiteral("P1")), 0);

            // F11 by the pre-label's number (product entry took up a pre-weighed product).
            w->vUtilizaPrePesagem = true;
            testsupport::ModalHelper modal(30000);
            modal.next<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Estorno de Etiqueta"));
                QVERIFY(d->pnlMotivoEstorno->isVisible() && !d->pnlMotivoSegundaVia->isVisible());
                QVERIFY(d->pnlPreEtiqueta->isVisible());
                d->AdrockRadioButton2->click();
                d->CheckBox3->click();
                d->Edit4->setText(QStringLiteral("77"));
                guard(d, [d] { d->Edit1Exit(); });
                QCOMPARE(d->Label33->text(), QStringLiteral("77"));
                QCOMPARE(d->Label10->text(), QStringLiteral("P1"));
                QVERIFY(d->SpeedButton2->isEnabled());
                // OK without a reason, then with one that does not exist, then a good one.
                d->SpeedButton2->click();
                d->edtMotivoEstorno->setText(QStringLiteral("9"));
                d->SpeedButton2->click();
                QVERIFY(d->isVisible());
                d->edtMotivoEstorno->setText(QStringLiteral("1"));
                d->SpeedButton2->click();
            });
            press(w, Qt::Key_F11);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(stationMessages(), (QStringList{QStringLiteral("É necessário informar o motivo do Estorno!"),
                                                     QStringLiteral("O Motivo de Estorno informado(9) não foi encontrado!"),
                                                     QStringLiteral("Estorno de Etiqueta realizado com sucesso!")}));
        });
        QCOMPARE(estorno(QStringLiteral("P1")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT coalesce(id_lote_entrada::text, 'livre') || mensagem_erro "
                                       "FROM vorda_pcp.producao_automatica WHERE id_pre_etiqueta = 77"))
                     .toString(),
                 QStringLiteral("livreREGISTRO ESTORNADO - < Peso incorreto > "));
    }

    // --- F11 refusals and questions ---------------------------------------------------------------
    void anotherAreasBox()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            caixa(w, QStringLiteral("T1"), 0, 2);   // a Tendal lot
            testsupport::ModalHelper modal(30000);
            modal.next<TF_ImpressaoEtiquetasDetalhe>(
                [&](TF_ImpressaoEtiquetasDetalhe *d) { confirmaCaixa(d, QStringLiteral("T1"), QStringLiteral("1")); });
            press(w, Qt::Key_F11);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            const auto m = m_prompts->ofStyle(PromptStyle::StationMessage);
            QCOMPARE(m.size(), 1);
            QCOMPARE(m[0].text, QStringLiteral("A Etiqueta T1 deverá ser estornada pelo Tendal!"));
            QCOMPARE(m[0].fontSize, 20);
        });
        QCOMPARE(estorno(QStringLiteral("T1")), 0);
    }

    void closedPallet_data()
    {
        QTest::addColumn<bool>("sim");
        QTest::newRow("Yes reverses") << true;
        QTest::newRow("No leaves it") << false;
    }
    void closedPallet()
    {
        QFETCH(bool, sim);
        openStation([&](TF_ImpressaoEtiquetas *w) {
            caixa(w, QStringLiteral("L1"));
            caixa(w, QStringLiteral("L2"));
            m_plant->db.exec(QStringLiteral(
                "INSERT INTO vorda_pcp.pallet (id_pallet, situacao, id_item_tabela_pcp) VALUES (900, 'C', 42);"
                "UPDATE vorda_pcp.lote_entrada SET id_pallet = 900"));
            m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = 1"));
            w->Q_OrdemProducao.close();
            w->Q_OrdemProducao.setSql(QStringLiteral(
                "SELECT I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP, I.SITUACAO, I.IMPRIME_ETIQUETA_PALLET "
                "  FROM VORDA_PCP.ITEM_TABELA_PCP I JOIN VORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                " WHERE P.CODIGO_PRODUTO = :codigo_produto"));
            w->Q_OrdemProducao.setParam(QStringLiteral("codigo_produto"), 1001);
            w->Q_OrdemProducao.open();
            m_prompts->answer(sim ? PromptAnswer::Yes : PromptAnswer::No);
            testsupport::ModalHelper modal(30000);
            modal.next<TF_ImpressaoEtiquetasDetalhe>(
                [&](TF_ImpressaoEtiquetasDetalhe *d) { confirmaCaixa(d, QStringLiteral("L1"), QStringLiteral("1")); });
            press(w, Qt::Key_F11);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(m_prompts->ofStyle(PromptStyle::YesNo).value(0).text,
                     QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet 900 já finalizado, caso confirme a operação "
                                    "uma nova Etiqueta de Pallet será impressa!"));
            QCOMPARE(stationMessages(), sim ? QStringList{QStringLiteral("Estorno de Etiqueta realizado com sucesso!")}
                                            : QStringList{});
        });
        QCOMPARE(estorno(QStringLiteral("L1")), sim ? 1 : 0);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE id_pallet = 900")).toInt(), sim ? 1 : 2);
    }

    void workflowMessage()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda.config_vorda SET utiliza_wf_producao = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            caixa(w, QStringLiteral("W1"));
            testsupport::ModalHelper modal(30000);
            modal.next<TF_ImpressaoEtiquetasDetalhe>(
                [&](TF_ImpressaoEtiquetasDetalhe *d) { confirmaCaixa(d, QStringLiteral("W1"), QStringLiteral("2")); });
            press(w, Qt::Key_F11);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(stationMessages(), QStringList{QStringLiteral("Estorno encaminhado para aprovação!")});
        });
        QCOMPARE(estorno(QStringLiteral("W1")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT situacao || id_motivo_estorno FROM vorda_pcp.estorno_lote_entrada")).toString(),
                 QStringLiteral("P2"));
    }

    // The reading options the user's FORMA_LEITURA allows (a terminal whose scanner is serial).
    void readingOptions_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("leitor");
        QTest::newRow("L") << "L" << false << true;
        QTest::newRow("M") << "M" << true << false;
        QTest::newRow("A") << "A" << true << true;
    }
    void readingOptions()
    {
        QFETCH(QString, forma);
        QFETCH(bool, manual);
        QFETCH(bool, leitor);
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_usuario_estorno SET forma_leitura = '%1'").arg(forma));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca SET tipo_leitor = 'S', terminal_sem_porta_serial = 1"));
            testsupport::ModalHelper modal(30000);
            modal.next<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe *d) {
                QCOMPARE(d->AdrockRadioButton2->isEnabled(), manual);
                QCOMPARE(d->AdrockRadioButton1->isEnabled(), leitor);
                QCOMPARE(d->AdrockRadioButton1->isChecked(), leitor);
                QCOMPARE(d->AdrockRadioButton2->isChecked(), !leitor);
                QVERIFY(!d->SpeedButton2->isEnabled());
                QVERIFY(!d->B_ConfigScanner->isVisible());
                d->SpeedButton1Click();
            });
            press(w, Qt::Key_F11);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QVERIFY(w->producao && !w->Estorno);
        });
    }

    void noReversalRight()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_usuario_estorno SET forma_leitura = NULL"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            press(w, Qt::Key_F11);
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(m_prompts->last().text, kSemPermissaoEstorno);
        });
    }

    // A box whose label job is still running (here: its second copy, held back by another job)
    // is reversed only once that job has ended.
    void reversalWaitsForTheRunningJob()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            caixa(w, QStringLiteral("J1"));
            labels::jobLock().Enter();
            testsupport::ModalHelper modal(30000);
            modal.next<TF_VerificaSenha>([&](TF_VerificaSenha *s) { senha(s, kRole.toUpper(), kPassword); });
            modal.next<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe *d) {
                confirmaCaixa(d, QStringLiteral("J1"), QStringLiteral("1"), true);
            });
            press(w, Qt::Key_F10);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QVERIFY(!w->processoEtiquetaTerminado());
            testsupport::ModalHelper modal2(30000);
            modal2.next<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe *d) {
                QTimer::singleShot(300, [] { labels::jobLock().Leave(); });
                confirmaCaixa(d, QStringLiteral("J1"), QStringLiteral("1"));
            });
            press(w, Qt::Key_F11);
            QVERIFY2(modal2.allDone(), qPrintable(modal2.report()));
            QVERIFY(w->processoEtiquetaTerminado());
            QCOMPARE(stationMessages().value(stationMessages().size() - 1),
                     QStringLiteral("Estorno de Etiqueta realizado com sucesso!"));
            QVERIFY(m_prompts->last().informative);   // blue: the reversal was done
        });
        QCOMPARE(estorno(QStringLiteral("J1")), 1);
        QVERIFY(QFile::exists(port()));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.segunda_via")).toInt(), 1);
    }

    // --- second copy (F10) ------------------------------------------------------------------------
    void secondCopyLimit_data()
    {
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("copias");
        QTest::addColumn<bool>("mensagem");
        QTest::addColumn<bool>("imprime");
        QTest::newRow("limit 2, one copy") << 2 << 1 << false << true;
        QTest::newRow("limit 2, two copies") << 2 << 2 << true << false;
        QTest::newRow("limit 1, never copied") << 1 << 0 << false << true;
        QTest::newRow("limit 0, never copied") << 0 << 0 << true << true;
        QTest::newRow("limit 0, copied once") << 0 << 1 << true << false;
    }
    void secondCopyLimit()
    {
        QFETCH(int, limite);
        QFETCH(int, copias);
        QFETCH(bool, mensagem);
        QFETCH(bool, imprime);
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametros SET quantidade_segunda_via = %1").arg(limite));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            caixa(w, QStringLiteral("S1"));
            m_plant->db.exec(QStringLiteral(
                                 "UPDATE vorda_pcp.lote_entrada SET segunda_via = %1;"
                                 "INSERT INTO vorda_pcp.segunda_via (id_lote_entrada, id_motivo_segunda_via, estacao) "
                                 "SELECT id_lote_entrada, 1, 'TERMINAL_TESTE' FROM vorda_pcp.lote_entrada, generate_series(1, %2)")
                                 .arg(copias > 0 ? 1 : 0)
                                 .arg(copias));
            testsupport::ModalHelper modal(30000);
            modal.next<TF_VerificaSenha>([&](TF_VerificaSenha *s) { senha(s, kRole.toUpper(), kPassword); });
            modal.next<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Segunda Via"));
                QVERIFY(!d->pnlMotivoEstorno->isVisible() && d->pnlMotivoSegundaVia->isVisible());
                confirmaCaixa(d, QStringLiteral("S1"), QStringLiteral("1"), true);
            });
            press(w, Qt::Key_F10);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
            const QString texto = QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"S1\" foi atingida. Limite: %1")
                                      .arg(limite);
            QCOMPARE(stationMessages(), mensagem ? QStringList{texto} : QStringList{});
            if (mensagem)
                QCOMPARE(m_prompts->ofStyle(PromptStyle::StationMessage)[0].fontSize, 15);
            QVERIFY(w->producao && w->segunda_via);
            QVERIFY(!w->BitBtn3->isEnabled());
        });
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.segunda_via")).toInt(), copias + (imprime ? 1 : 0));
        QCOMPARE(QFile::exists(port()), imprime);
        if (imprime)
            QCOMPARE(scalar(QStringLiteral("SELECT id_motivo_segunda_via || estacao FROM vorda_pcp.segunda_via "
                                           "ORDER BY id_segunda_via DESC LIMIT 1"))
                         .toString(),
                     QStringLiteral("1TERMINAL_TESTE"));
    }

    // Only the right of the user typed in the password dialog counts.
    void typedUsersRights_data()
    {
        QTest::addColumn<bool>("supervisor");
        QTest::newRow("supervisor with the right") << true;
        QTest::newRow("station user without it") << false;
    }
    void typedUsersRights()
    {
        QFETCH(bool, supervisor);
        m_plant->db.ensureLoginRole(kSupervisor, kSupervisorPassword);
        m_plant->db.exec(QStringLiteral(
                             "UPDATE vorda_rh.funcionario SET permite_impressao_2_via = 0, permite_reimpressao_etiquetas = 0;"
                             "INSERT INTO vorda_rh.funcionario (id_funcionario, nome, username, permite_impressao_2_via, "
                             "  permite_reimpressao_etiquetas) VALUES (2, 'Supervisor', '%1', 1, 1)")
                             .arg(kSupervisor.toUpper()));
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.tabela_pcp SET origem = 'P'"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            caixa(w, QStringLiteral("U1"));
            testsupport::ModalHelper modal(30000);
            modal.next<TF_VerificaSenha>([&](TF_VerificaSenha *s) {
                if (supervisor)
                    senha(s, kSupervisor.toUpper(), kSupervisorPassword);
                else
                    senha(s, kRole.toUpper(), kPassword);
            });
            if (supervisor)
                modal.next<TF_ImpressaoEtiquetasDetalhe>([&](TF_ImpressaoEtiquetasDetalhe *d) { d->SpeedButton1Click(); });
            press(w, Qt::Key_F10);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(stationMessages(),
                     supervisor ? QStringList{}
                                : QStringList{QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! "
                                                             "Verifique as permissões no cadastro de funcionário!")});
            // The last label, same rule.
            m_prompts->clear();
            testsupport::ModalHelper modal8(30000);
            modal8.next<TF_VerificaSenha>([&](TF_VerificaSenha *s) {
                if (supervisor)
                    senha(s, kSupervisor.toUpper(), kSupervisorPassword);
                else
                    senha(s, kRole.toUpper(), kPassword);
            });
            press(w, Qt::Key_F8);
            QVERIFY2(modal8.allDone(), qPrintable(modal8.report()));
            QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
            QCOMPARE(m_prompts->ofStyle(PromptStyle::StandardMessage).size(), supervisor ? 0 : 1);
        });
        QCOMPARE(QFile::exists(port()), supervisor);
    }

    // --- last label (F8) --------------------------------------------------------------------------
    void lastLabel()
    {
        openStation([&](TF_ImpressaoEtiquetas *w) {
            // No box of this terminal for the order.
            testsupport::ModalHelper modal(30000);
            modal.next<TF_VerificaSenha>([&](TF_VerificaSenha *s) { senha(s, kRole.toUpper(), kPassword); });
            press(w, Qt::Key_F8);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QCOMPARE(stationMessages(), QStringList{QStringLiteral("Etiqueta Inexistente!")});
            QVERIFY(w->B_Producao->isEnabled());

            // Two boxes; the newer one reversed: the last label is the older one's.
            caixa(w, QStringLiteral("E1"), 20);
            caixa(w, QStringLiteral("E2"), 10);
            m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.tabela_pcp SET origem = 'P';"
                                            "UPDATE vorda_pcp.lote_entrada SET estorno = 1 WHERE numero_caixa = 'E2'"));
            m_prompts->clear();
            w->Habilita_Desabilita_Botoes(1);   // back in production (F1)
            testsupport::ModalHelper modal2(30000);
            modal2.next<TF_VerificaSenha>([&](TF_VerificaSenha *s) { senha(s, kRole.toUpper(), kPassword); });
            press(w, Qt::Key_F8);
            QVERIFY2(modal2.allDone(), qPrintable(modal2.report()));
            QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
            QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            QCOMPARE(w->numero_caixa, QStringLiteral("E1"));
            QVERIFY(w->ultima_etiqueta && !w->producao);
        });
        QFile f(port());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("CX E1"));
        // Its second-copy row names the box and this terminal.
        QCOMPARE(scalar(QStringLiteral("SELECT s.estacao || '|' || l.numero_caixa FROM vorda_pcp.segunda_via s "
                                       "JOIN vorda_pcp.lote_entrada l ON l.id_lote_entrada = s.id_lote_entrada"))
                     .toString(),
                 QStringLiteral("TERMINAL_TESTE|E1"));
    }
};

QTEST_MAIN(ReversalTest)
#include "reversal_test.moc"

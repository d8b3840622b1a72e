// The print confirmation of the station opened by a real login, against the test database with
// a file printer port: F5 records one box with the columns of its request and prints its
// label; each refusal shows its message and records nothing; a failing printer undoes the box
// with its audit reason; several labels through the quantity window, stopped and waited for
// from the window; a wait on the UI thread for a job that shows a message returns.

#include "core/prompts.h"
#include "core/settings.h"
#include "db/u_vorda.h"
#include "dialogs/quantity_dialog.h"
#include "forms/num_edit.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "rules/label_issue.h"
#include "rules/progress_rules.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace station;

namespace {
const QString kRole = QStringLiteral("estacao_etiqueta");
const QString kPassword = QStringLiteral("balanca5");

} // namespace

class LabelIssueTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    QTemporaryDir m_dir;

    QString port() const { return m_dir.filePath("printer.out"); }
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    QStringList column(const QString &sql)
    {
        QStringList out;
        const db::Result r = m_plant->connection->exec(sql);
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    int boxes() { return scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")).toInt(); }
    QStringList standardMessages() const
    {
        QStringList out;
        for (const Prompt &p : m_prompts->ofStyle(PromptStyle::StandardMessage))
            out << QStringLiteral("%1|%2").arg(p.text).arg(p.fontSize);
        return out;
    }

    // Logs in on `line` and runs `inspect` on the open station (which it then closes).
    void openStation(const QString &line, const std::function<void(TF_ImpressaoEtiquetas *)> &inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().onLine(line).closedBy(testsupport::StationClose::Escape), inspect);
    }

    // A weighing of 10.250 kg net (tare 0.500) of product 1001 for order 1001, item 42, ready
    // for F5.
    void weigh(TF_ImpressaoEtiquetas *w, const QString &liquido = QStringLiteral("10.250"))
    {
        w->Habilita_Desabilita_Botoes(1);
        w->pnlLoteAbate->hide();   // a product without slaughter lots per box
        w->login()->ComboBox1->setCurrentText(port());
        w->Q_OrdemProducao.setSql(testsupport::kStandInOrdemProducao);
        w->Q_DetalhesProduto.setSql(testsupport::kStandInDetalhesProduto);
        w->Edit2->setText(QStringLiteral("1001"));
        w->codigo_produto_new = w->codigo_produto_old = QStringLiteral("1001");
        w->id_item_tabela_pcp_new = w->id_item_tabela_pcp_old =
            w->letraLinha() == QLatin1String("T") ? QStringLiteral("43") : QStringLiteral("42");
        w->vIdTabelaPcP = w->letraLinha() == QLatin1String("T") ? 1002 : 1001;
        w->AdrockSpinEdit1->setValue(5);
        w->Label22->setText(w->letraLinha() == QLatin1String("T") ? QString() : QStringLiteral("1"));
        w->parametro_lote = w->letraLinha() == QLatin1String("T") ? QVariant(0) : QVariant(1);
        w->peso_minimo = 1;
        w->peso_maximo = 50;
        w->lblPesoBruto->setText(QStringLiteral("10.750"));
        w->lblTara->setText(QStringLiteral("0.500"));
        w->lblPesoLiq->setText(liquido);
        w->BitBtn3->setEnabled(true);
    }
    // A key goes to the focused control and the window previews it.
    static void press(TF_ImpressaoEtiquetas *w, Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, key);
    }
    void pressF5(TF_ImpressaoEtiquetas *w)
    {
        press(w, Qt::Key_F5);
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
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0);
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, peso_liquido,
       variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, dias_validade)
VALUES (501, 1001, 'PICANHA', 11, 10, 0.2, 0.3, 90);
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, data_programacao)
VALUES (1002, 2, 'OP TENDAL', 'A', LOCALTIMESTAMP(0));
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1002, 'A');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir,
       id_layout_exp, id_idioma, dias_validade, dias_congelamento, sexo, qtd_minima_pecas, qtd_maxima_pecas)
VALUES (42, 1001, 501, 1000, 20, NULL, 30, 10, 'F', 1, 10),
       (43, 1002, 501, 1000, 20, NULL, 15, 0, NULL, 1, 10);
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

    void f5RecordsOneBoxAndPrintsItsLabel()
    {
        QDate impressa;
        QVariant processo;
        double taraEmVigor = -1;
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            weigh(w);
            pressF5(w);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(m_prompts->texts().join('|')));
            QVERIFY(!w->BitBtn3->isEnabled());
            QVERIFY(w->validou);
            impressa = w->p_data;
            taraEmVigor = w->p_tara;
            processo = w->login()->Q_Processo.result().value(w->login()->cmbProcessos->currentIndex(),
                                                             QStringLiteral("ID_PROCESSO"));
        });
        QCOMPARE(boxes(), 1);
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT numero_caixa, peso, tara_total, quantidade, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, "
            "       tipo_movimento, especie_movimento, id_linha_producao, nome_terminal, producao, reimpressao, "
            "       reprocessamento, tipo_embalagem, data_impressa, "
            "       data_validade::date - data_impressa::date AS validade, "
            "       data_congelamento::date - data_impressa::date AS congelamento, sexo, peso_padrao_real, "
            "       id_processo, utiliza_processo_producao, codigo_sif, id_pallet, id_idioma, sequencial_produto "
            "  FROM vorda_pcp.lote_entrada"));
        auto v = [&](const char *c) { return r.value(0, QString::fromLatin1(c)); };
        // Sequence 1 in the company's eight digits, then the line's factory code "101".
        QCOMPARE(v("NUMERO_CAIXA").toString(), QStringLiteral("00000001101"));
        QCOMPARE(v("PESO").toDouble(), 10.25);
        // The piece count's exit handler recomputes the tare from the product's packaging (none
        // here), and the box records the tare in force.
        QCOMPARE(v("TARA_TOTAL").toDouble(), taraEmVigor);
        QCOMPARE(v("QUANTIDADE").toInt(), 5);
        QCOMPARE(v("ID_TABELA_PCP").toInt(), 1001);
        QCOMPARE(v("ID_ITEM_TABELA_PCP").toInt(), 42);
        QCOMPARE(v("ID_PARAMETRO_LOTE").toInt(), 1);
        QCOMPARE(v("TIPO_MOVIMENTO").toInt(), 101);
        QCOMPARE(v("ESPECIE_MOVIMENTO").toString(), QStringLiteral("PRD"));
        QCOMPARE(v("ID_LINHA_PRODUCAO").toInt(), 1);
        QCOMPARE(v("NOME_TERMINAL").toString(), QStringLiteral("TERMINAL_TESTE"));
        QCOMPARE(v("PRODUCAO").toInt(), 1);
        QCOMPARE(v("REIMPRESSAO").toInt(), 0);
        QCOMPARE(v("REPROCESSAMENTO").toInt(), 0);
        QCOMPARE(v("TIPO_EMBALAGEM").toInt(), 1);
        QCOMPARE(v("DATA_IMPRESSA").toDate(), impressa);
        QCOMPARE(v("VALIDADE").toInt(), 30);
        QCOMPARE(v("CONGELAMENTO").toInt(), 10);
        QCOMPARE(v("SEXO").toString(), QStringLiteral("F"));
        QVERIFY(v("PESO_PADRAO_REAL").isNull());
        QVERIFY(!processo.isNull());
        QCOMPARE(v("ID_PROCESSO").toInt(), processo.toInt());   // the login's current process
        QCOMPARE(v("UTILIZA_PROCESSO_PRODUCAO").toInt(), 0);
        QVERIFY(v("ID_PALLET").isNull());
        QVERIFY(v("ID_IDIOMA").isNull());
        QCOMPARE(v("SEQUENCIAL_PRODUTO").toInt(), 501);
        QFile f(port());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(f.readAll()).trimmed(), QStringLiteral("CX 00000001101"));
    }

    // The box just confirmed tops the last boxes while its label is printed: the rows shown move
    // one down and the oldest leaves a full list, as a reload of those rows shows them.
    void newBoxTopsTheLastBoxes()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            weigh(w);
            pressF5(w);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(m_prompts->texts().join('|')));
            db::Result &r = w->Q_Resumo.result();
            QCOMPARE(r.rowCount(), 1);
            const int numero = r.columnIndex(QStringLiteral("NUMERO_CAIXA"));
            while (r.rowCount() < kLinhasResumo) {
                QVector<QVariant> linha = r.row(0);
                linha[numero] = QStringLiteral("%1").arg(r.rowCount(), 11, 10, QLatin1Char('0'));
                r.appendRow(linha);
            }
            w->mostraResumo();
            const auto grade = [w] {
                QStringList linhas;
                for (int row = 0; row < w->DBCtrlGrid1->rowCount(); ++row) {
                    QStringList celulas;
                    for (int c = 0; c < w->DBCtrlGrid1->columnCount(); ++c)
                        celulas << (w->DBCtrlGrid1->item(row, c) ? w->DBCtrlGrid1->item(row, c)->text() : QStringLiteral("<none>"));
                    linhas << celulas.join('|');
                }
                return linhas;
            };
            const QStringList antes = grade();
            QCOMPARE(antes.size(), kLinhasResumo);
            w->ResumoNovaCaixa(QStringLiteral("00000099101"), 12.5);
            const QStringList depois = grade();
            QCOMPARE(depois.size(), kLinhasResumo);
            QVERIFY2(depois.at(0).startsWith(QStringLiteral("00000099101|12.500|")), qPrintable(depois.at(0)));
            QCOMPARE(depois.mid(1), antes.mid(0, kLinhasResumo - 1));
            QCOMPARE(w->DBCtrlGrid1->currentRow(), 0);
            w->mostraResumo();
            QCOMPARE(grade(), depois);
        });
    }

    void tendalBoxWithoutLot()
    {
        // The deboning order's item is done: the product's open item is the carcass rail's.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 42"));
        openStation(QStringLiteral("TENDAL"), [&](TF_ImpressaoEtiquetas *w) {
            QCOMPARE(w->Origem, QStringLiteral("T"));
            weigh(w);
            pressF5(w);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(m_prompts->texts().join('|')));
        });
        QCOMPARE(boxes(), 1);
        const db::Result r = m_plant->connection->exec(QStringLiteral(
            "SELECT id_parametro_lote, id_tabela_pcp, id_item_tabela_pcp, data_validade::date - data_impressa::date, "
            "       data_congelamento, sexo, id_processo FROM vorda_pcp.lote_entrada"));
        QVERIFY(r.value(0, 0).isNull());
        QCOMPARE(r.value(0, 1).toInt(), 1002);
        QCOMPARE(r.value(0, 2).toInt(), 43);
        QCOMPARE(r.value(0, 3).toInt(), 15);
        QVERIFY(r.value(0, 4).isNull() && r.value(0, 5).isNull() && r.value(0, 6).isNull());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("fonte");
        QTest::newRow("no order") << "ordem" << msg::OrdemInvalida << 18;
        QTest::newRow("negative net") << "negativo" << msg::PesoNegativo << 18;
        QTest::newRow("pre-weighed without pre-label") << "preetiqueta" << msg::LerPreEtiqueta << 18;
        QTest::newRow("internal labels not read") << "interna" << msg::EtiquetasInternas << 18;
        QTest::newRow("previous item concluded") << "concluido" << msg::ItemConcluido << 18;
        QTest::newRow("variable standard weight below") << "variavel"
            << QStringLiteral("Peso Líquido Inválido\rDeve estar entre 9.800 Kg e 10.300 Kg !") << 20;
        QTest::newRow("print date after the window") << "data" << QString() << 0;
        QTest::newRow("production day limit not set") << "limite" << QString() << 0;
    }
    void refusals()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(int, fonte);
        if (caso == QLatin1String("interna"))
            m_plant->db.exec(QStringLiteral("UPDATE vorda_ven.produto SET exige_etiqueta_interna = 1"));
        if (caso == QLatin1String("concluido"))
            m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C'"));
        if (caso == QLatin1String("limite"))
            m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametros SET dias_limite_producao = NULL"));
        QDate hoje;
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            hoje = DataHoraServidor().date();
            weigh(w, caso == QLatin1String("negativo") ? QStringLiteral("-0.120")
                     : caso == QLatin1String("variavel") ? QStringLiteral("9.799") : QStringLiteral("10.250"));
            if (caso == QLatin1String("ordem"))
                w->vIdTabelaPcP = 0;
            if (caso == QLatin1String("preetiqueta"))
                w->vUtilizaPrePesagem = true;
            if (caso == QLatin1String("concluido"))
                w->id_item_tabela_pcp_new.clear();
            if (caso == QLatin1String("variavel"))
                w->cbPesoPadraoVariavel->setChecked(true);
            if (caso == QLatin1String("data")) {
                w->cbDataFixa->setChecked(true);   // the date chosen stays
                w->AdrockDateTimeEdit1->setDate(hoje.addDays(3));
            }
            pressF5(w);
            QVERIFY(!w->validou);
            QVERIFY(!w->existeProcessoEtiqueta());
        });
        QCOMPARE(boxes(), 0);
        if (!mensagem.isEmpty()) {
            QCOMPARE(standardMessages(), QStringList{QStringLiteral("%1|%2").arg(mensagem.trimmed()).arg(fonte)});
            return;
        }
        QVERIFY(standardMessages().isEmpty());
        const QVector<Prompt> perguntas = m_prompts->ofStyle(PromptStyle::OkCancel);
        QCOMPARE(perguntas.size(), 1);
        if (caso == QLatin1String("limite")) {
            QCOMPARE(perguntas.first().text, msg::DiasLimiteNaoParametrizado);
        } else {
            QCOMPARE(perguntas.first().text,
                     mensagemDataImpressao(janelaDataImpressao(hoje.addDays(3), hoje, 2), 2));
        }
    }

    void variableStandardWeightRecordsNominal()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            weigh(w, QStringLiteral("10.300"));
            w->cbPesoPadraoVariavel->setChecked(true);
            pressF5(w);
            QVERIFY2(standardMessages().isEmpty(), qPrintable(m_prompts->texts().join('|')));
        });
        QCOMPARE(column(QStringLiteral("SELECT peso || '/' || peso_padrao_real FROM vorda_pcp.lote_entrada")),
                 QStringList{QStringLiteral("10.000/10.300")});
    }

    void failingPrinterUndoesTheBox()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            weigh(w);
            w->login()->ComboBox1->setCurrentText(m_dir.filePath("missing/lp0"));
            pressF5(w);
        });
        QCOMPARE(boxes(), 0);
        QCOMPARE(column(QStringLiteral("SELECT numero_caixa || ':' || motivo FROM vorda_pcp.lote_entrada_exclusao")),
                 QStringList{QStringLiteral("00000001101:04-Falha na impressão")});
        QVERIFY(!m_prompts->isEmpty());   // the operator is told
    }

    void severalLabelsThroughTheQuantityWindow()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            weigh(w);
            w->CheckBox1->setChecked(true);
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ImpressaoEtiquetaQuantidade>([&](TF_ImpressaoEtiquetaQuantidade *q) {
                q->nedQtdEtq->setValue(3);
                q->SpeedButton2Click();
                QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
                QCOMPARE(q->Gauge1->value(), 3);
                QCOMPARE(q->BarEtiquetas->currentMessage(), QStringLiteral("Etiquetas Impressas: 3 de 3"));
                QVERIFY(w->clausula_in.startsWith(QStringLiteral("'00000001101'")));
                q->B_SairClick();
            });
            press(w, Qt::Key_F5);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
            QVERIFY(!w->existeProcessoEtiqueta());
            QVERIFY(!w->multiplas_etiquetas && !w->CheckBox1->isChecked());
            QVERIFY(w->clausula_in.isEmpty());
            QCOMPARE(w->replicar, 0);
        });
        QCOMPARE(column(QStringLiteral("SELECT numero_caixa FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada")),
                 (QStringList{"00000001101", "00000002101", "00000003101"}));
    }

    void quantityWindowStopsAndWaitsForItsJob()
    {
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            weigh(w);
            w->CheckBox1->setChecked(true);
            testsupport::ModalHelper modal(60000);
            modal.next<TF_ImpressaoEtiquetaQuantidade>([&](TF_ImpressaoEtiquetaQuantidade *q) {
                // Another job holds the lock: this one waits, having done nothing yet.
                labels::jobLock().Enter();
                q->nedQtdEtq->setValue(5);
                q->SpeedButton2Click();
                QVERIFY(w->existeProcessoEtiqueta() && !w->processoEtiquetaTerminado());
                // "&Imprimir" again while it runs is refused.
                q->SpeedButton2Click();
                QCOMPARE(standardMessages().last(),
                         QStringLiteral("Processo em andamento !!!\n\nAguarde o encerramento|25"));
                q->SpeedButton1Click();   // "&Cancela"
                QCOMPARE(q->Label2->text(), QStringLiteral("Processo Cancelado"));
                labels::jobLock().Leave();
                q->B_SairClick();         // stops and waits
                QVERIFY(!w->existeProcessoEtiqueta());
            });
            press(w, Qt::Key_F5);
            QVERIFY2(modal.allDone(), qPrintable(modal.report()));
        });
        QCOMPARE(boxes(), 0);
    }

    void waitOnTheUiThreadForAJobThatShowsAMessage()
    {
        // The job fails its piece check and shows the message on the UI thread while the UI
        // thread waits for it: the wait serves the message and returns.
        openStation(QStringLiteral("DESOSSA"), [&](TF_ImpressaoEtiquetas *w) {
            weigh(w);
            w->AdrockSpinEdit1->setValue(0);
            labels::jobLock().Enter();
            w->BitBtn3Click();
            labels::jobLock().Leave();
            w->AguardaProcessoEtiqueta();
            QVERIFY(w->processoEtiquetaTerminado());
            QVERIFY2(standardMessages().contains(QStringLiteral("Informe a Quantidade de Peças!|35")),
                     qPrintable(standardMessages().join('|')));
        });
        QCOMPARE(boxes(), 0);
    }
};

QTEST_MAIN(LabelIssueTest)
#include "label_issue_test.moc"

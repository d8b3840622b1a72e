// What the print confirmation holds between boxes (the production parameters, the line's
// processes, the product's print flag, the order item's layouts) is checked against the
// server at every box: a change made on the server between two boxes shows in the next box,
// with the same messages and records as when everything is read again.

#include "core/prompts.h"
#include "core/settings.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "rules/label_issue.h"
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
#include <QTemporaryDir>
#include <QTest>

using namespace station;

namespace {
const QString kRole = QStringLiteral("estacao_caixas");
const QString kPassword = QStringLiteral("balanca7");

} // namespace

class BoxChangesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    QTemporaryDir m_dir;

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

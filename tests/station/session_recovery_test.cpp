// The station after the database server went away and came back between two boxes: the next
// box goes out on the same order and product with no new login, the operator is told once that
// the connection came back, and while the server is away a box is refused in plain words.

#include "core/prompts.h"
#include "core/settings.h"
#include "db/connection.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/private_cluster.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>

using namespace station;

namespace {
const QString kRole = QStringLiteral("estacao_retomada");
const QString kPassword = QStringLiteral("retoma7");
const char *kDiaProducao = "(CASE WHEN LOCALTIME < TIME '05:00' THEN CURRENT_DATE - 1 ELSE CURRENT_DATE END)";

// One product with a label layout and two orders of the deboning line for the production day,
// so that the station keeps candidate orders in its session's value list.
const char *kPlanta = R"SQL(
UPDATE vorda_pcp.parametros SET dias_limite_producao = 2;
UPDATE vorda_pcp.linha_producao SET permite_selecionar_op = 1 WHERE id_linha_producao = 1;
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0);
INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES (1, 'DESOSSA', 'P');
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'CAIXA', 0.4, 0, 0);
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES (10, 'PICANHA');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, dias_validade, utiliza_recipiente_industrial, tara_vara,
       retorno_mp_etiqueta_por_peca)
VALUES (1, 123, 'PICANHA BOVINA', 1, 10, 1, 10, 9, 5, 90, 0, 0, 0);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES (1, 1, '13', '7891000001233');
UPDATE vorda_pcp.tabela_pcp SET data_programacao = %1, prioridade = 1 WHERE id_tabela_pcp = 1001;
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, prioridade, data_programacao)
VALUES (1003, 1, 'OP DESOSSA TARDE', 'A', 2, %1);
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1003, 'A');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote, id_layout_exp)
VALUES (1, 1001, 1, 'A', 1, 1, 1000, 1, 20),
       (7, 1003, 1, 'A', 1, 1, 1000, 1, 20);
)SQL";
} // namespace

class SessionRecoveryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::PrivateCluster> m_cluster;
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    std::unique_ptr<QTcpServer> m_scale;
    QTemporaryDir m_dir;

    QString port() const { return m_dir.filePath("printer.out"); }
    QStringList column(const QString &sql)
    {
        QStringList out;
        const db::Result r = m_plant->connection->exec(sql);
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    QStringList standardMessages() const
    {
        QStringList out;
        for (const Prompt &p : m_prompts->ofStyle(PromptStyle::StandardMessage))
            out << p.text;
        return out;
    }
    void weigh(TF_ImpressaoEtiquetas *w, const QString &liquido)
    {
        w->login()->ComboBox1->setCurrentText(port());
        w->lblPesoBruto->setText(liquido);
        w->lblTara->setText(QStringLiteral("0.000"));
        w->lblPesoLiq->setText(liquido);
        w->BitBtn3->setEnabled(true);
    }
    static void pressF5(TF_ImpressaoEtiquetas *w)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
    }

    // Opens the station on the deboning line, enters the product, issues a first box, then
    // runs `then` on the open station.
    void onStationAfterAFirstBox(const std::function<void(TF_ImpressaoEtiquetas *)> &then)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().waiting(180000), [&](TF_ImpressaoEtiquetas *w) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F1);
            w->Edit2->setFocus();
            w->Edit2->selectAll();
            QTest::keyClick(w->Edit2, Qt::Key_Delete);
            QTest::keyClicks(w->Edit2, QStringLiteral("123"));
            QTest::keyClick(w->Edit2, Qt::Key_Return);
            QCOMPARE(w->ordemAtual(), qint64(1001));
            m_prompts->clear();
            weigh(w, QStringLiteral("10.250"));
            pressF5(w);
            QCOMPARE(column(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")), QStringList{"1"});
            then(w);
        });
    }
    // Once the server answers again: the next box needs only a new weighing, the operator is
    // told once that the connection is back, and the box after it is quiet.
    void nextBoxesAfterTheServerIsBack(TF_ImpressaoEtiquetas *w)
    {
        m_prompts->clear();
        weigh(w, QStringLiteral("12.500"));
        pressF5(w);
        QCOMPARE(standardMessages(),
                 QStringList{QStringLiteral("A conexão com o banco de dados foi perdida e já foi restabelecida.\r"
                                            "A estação continua com a mesma ordem e o mesmo produto.")});
        QCOMPARE(w->ordemAtual(), qint64(1001));
        m_prompts->clear();
        weigh(w, QStringLiteral("13.000"));
        pressF5(w);
        QVERIFY2(standardMessages().isEmpty(), qPrintable(standardMessages().join('\n')));
    }

    // Everything the operator was told since the last clear.
    QString told() const
    {
        QStringList out;
        for (const Prompt &p : m_prompts->prompts())
            out << p.text;
        return out.join('\n');
    }

private slots:
    void initTestCase()
    {
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        qputenv("STATION_LABELS_JOURNAL_DIR", m_dir.filePath("journal").toLocal8Bit());
        Settings::reload();
        labels::setConfirmacaoMs(1);
        m_cluster = std::make_unique<testsupport::PrivateCluster>(QStringLiteral("session-recovery"), false);
    }
    void cleanupTestCase()
    {
        labels::setConfirmacaoMs(-1);
        m_cluster.reset();
    }
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_plant->db.exec(QString::fromUtf8(kPlanta).arg(QString::fromLatin1(kDiaProducao)));
        m_scale = std::make_unique<QTcpServer>();
        for (quint16 porta = 23200; porta < 33000 && !m_scale->isListening(); porta += 23)
            m_scale->listen(QHostAddress::LocalHost, porta);
        QVERIFY(m_scale->isListening());
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1 WHERE id_parametro_balanca_item = 1")
                             .arg(m_scale->serverPort()));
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

    void nextBoxAfterARestartNeedsNoLogin()
    {
        onStationAfterAFirstBox([&](TF_ImpressaoEtiquetas *w) {
            // The server goes away: a box meanwhile is refused, in words about the connection.
            m_cluster->halt();
            weigh(w, QStringLiteral("11.000"));
            pressF5(w);
            QStringList meanwhile;
            for (const Prompt &p : m_prompts->prompts())
                meanwhile << p.text;
            QVERIFY2(!meanwhile.isEmpty() && meanwhile.join('\n').contains(QStringLiteral("conexão com o banco de dados")),
                     qPrintable(meanwhile.join('\n')));
            QVERIFY2(!meanwhile.join('\n').contains(QStringLiteral("Layout")), qPrintable(meanwhile.join('\n')));
            // The server comes back: the next box needs only a new weighing.
            m_cluster->restart();
            nextBoxesAfterTheServerIsBack(w);
            if (QTest::currentTestFailed())
                return;
        });
        QCOMPARE(column(QStringLiteral("SELECT id_tabela_pcp || '/' || id_item_tabela_pcp || '/' || peso FROM vorda_pcp.lote_entrada "
                                       "ORDER BY id_lote_entrada")),
                 (QStringList{"1001/1/10.250", "1001/1/12.500", "1001/1/13.000"}));
    }

    // The server stops answering (its processes stopped, sockets open) just before a box is
    // confirmed: the window is held no longer than the wait for an answer and the cancel's wait
    // (plus a margin; before, the whole statement timeout), the operator is told, a box tried
    // while it is still frozen is refused at once, and after the server runs again the next box
    // needs only a new weighing.
    void nextBoxAfterAFreezeNeedsNoLogin_data()
    {
        QTest::addColumn<bool>("hostsHandle");
        QTest::newRow("the station's own connection") << false;
        QTest::newRow("the host's handle") << true;
    }
    void nextBoxAfterAFreezeNeedsNoLogin()
    {
        QFETCH(bool, hostsHandle);
        // The host's handle: never closed by the station, used again once the server answers.
        PGconn *host = nullptr;
        if (hostsHandle) {
            host = PQconnectdb(m_plant->db.conninfoAs(kRole, kPassword).toUtf8().constData());
            QCOMPARE(PQstatus(host), CONNECTION_OK);
            m_plant->connection->adopt(host);
            m_plant->connection->exec(QStringLiteral("select pkg_vorda.set_empresa(1)"));
        }
        const auto closeHost = qScopeGuard([&] {
            if (host) {
                m_plant->connection->releaseHandle();
                PQfinish(host);
            }
        });
        qint64 longest = 0;
        onStationAfterAFirstBox([&](TF_ImpressaoEtiquetas *w) {
            db::Connection &base = db::Connection::named(QStringLiteral("Data_Base"));
            const qint64 bound = base.answerWait() + db::kCancelWaitMs;
            QVERIFY(base.answerWait() > 0 && base.answerWait() < base.statementTimeout());
            m_cluster->freeze();
            for (const char *peso : {"11.000", "11.500"}) {
                m_prompts->clear();
                weigh(w, QString::fromLatin1(peso));
                QElapsedTimer held;
                held.start();
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F5);
                longest = std::max(longest, held.elapsed());
                qInfo("a box confirmed on the frozen server held the window %lld ms; told: %s", held.elapsed(),
                      qPrintable(told().simplified()));
                QVERIFY2(held.elapsed() < bound + 10000, qPrintable(QString::number(held.elapsed())));
                QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), 60000);
                QVERIFY2(told().contains(QStringLiteral("A conexão com o banco de dados foi perdida")), qPrintable(told()));
                QVERIFY2(!told().contains(QStringLiteral("Layout")), qPrintable(told()));
            }
            m_cluster->thaw();
            // The server runs again once it answers a statement of a session of its own (the
            // statement the host's handle left out is answered before it).
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    try {
                        m_plant->db.exec(QStringLiteral("SELECT 1"));
                        return true;
                    } catch (const std::exception &) {
                        return false;
                    }
                }(),
                30000);
            nextBoxesAfterTheServerIsBack(w);
            if (QTest::currentTestFailed())
                return;
            if (host)
                QCOMPARE(PQstatus(host), CONNECTION_OK);
        });
        qInfo("the window's longest wait on the frozen server: %lld ms", longest);
        // No box of the frozen time; the two after it on the same order and product.
        QCOMPARE(column(QStringLiteral("SELECT id_tabela_pcp || '/' || id_item_tabela_pcp || '/' || peso FROM vorda_pcp.lote_entrada "
                                       "ORDER BY id_lote_entrada")),
                 (QStringList{"1001/1/10.250", "1001/1/12.500", "1001/1/13.000"}));
    }
};

QTEST_MAIN(SessionRecoveryTest)
#include "session_recovery_test.moc"

// A polled scale (the weight asked for at print time with a one-character read command) on
// TCP and on a serial port, through the station opened by a real login: F5 sends the read
// command, each answer with a weight issues exactly one box, the answers that carry no weight
// ("IIIII" in motion, "NNNNN" negative, "SSSSS" overload) are shown and issue nothing, and a
// terminal that asks for the product again after each box still issues its box.

#include "core/settings.h"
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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace station;

namespace {
const QString kRole = QStringLiteral("estacao_consulta");
const QString kPassword = QStringLiteral("consulta3");
constexpr int kWait = 20000;


bool listenLow(QTcpServer &server)
{
    for (quint16 port = 23000; port < 33000; port += 17)
        if (server.listen(QHostAddress::LocalHost, port))
            return true;
    return false;
}

// A scale on a serial cable: the test plays the indicator on the master side of a
// pseudo-terminal.
class SerialScale {
public:
    SerialScale()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            qFatal("cannot create a pseudo-terminal");
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        m_slave = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t {};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ~SerialScale()
    {
        ::close(m_slave);
        ::close(m_master);
    }
    QString path() const { return m_path; }
    void send(const QByteArray &bytes) { QVERIFY(::write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size()); }
    // What the station has sent so far.
    QByteArray received()
    {
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            m_in.append(buf, int(n));
        return m_in;
    }
    void clear() { m_in.clear(); }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QByteArray m_in;
};

} // namespace

class PolledScaleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    QTemporaryDir m_dir;

    QString port() const { return m_dir.filePath("printer.out"); }
    int boxes() { return m_plant->connection->exec(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")).value(0, 0).toInt(); }

    void openStation(const std::function<void(TF_ImpressaoEtiquetas *)> &inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().closedBy(testsupport::StationClose::Escape), inspect);
    }

    // Product 1001 for order 1001, item 42, on the polled scale: waiting for the operator.
    void produto(TF_ImpressaoEtiquetas *w)
    {
        ordem(w);
        w->cmbBalancaClick();
        QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("Aguardando pesagem..."));
        QVERIFY(w->BitBtn3->isEnabled());
    }
    // The order, item and product the box is recorded on (as product entry leaves them).
    void ordem(TF_ImpressaoEtiquetas *w)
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
        w->parametro_lote = QVariant(1);
        w->peso_minimo = 1;
        w->peso_maximo = 50;
        w->lblTara->setText(QStringLiteral("0.000"));
        w->intervaloEtiquetaLida = 0;
        w->pesagemAtiva = true;
    }
    static void pressF5(TF_ImpressaoEtiquetas *w)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w ? focus : w, Qt::Key_F5);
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

    void tcpScaleIssuesOneBoxPerAnswer()
    {
        QTcpServer server;
        QVERIFY(listenLow(server));
        // The answer STX ddddd ETX reaches the parser without its STX: the weight from 1,
        // five digits, three decimals; a frame of 6 characters ending with ETX.
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1, protocolo_captura_peso = 1, "
            "comando_leitura_balanca = 5, inicio_string = 2, fim_string = 3, posicoes_peso = 1, tamanho_string = 5, "
            "numero_decimais = 3, tamanho_buffer = 6 WHERE id_parametro_balanca_item = 1").arg(server.serverPort()));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produto(w);
            QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWait);
            QTcpSocket *scale = server.nextPendingConnection();
            QTRY_VERIFY_WITH_TIMEOUT(w->clienteBalancaAtivo(), kWait);
            // F5 asks; the answer with a weight issues its box, one.
            auto pergunta = [&](const QByteArray &resposta) {
                pressF5(w);
                QTRY_VERIFY_WITH_TIMEOUT(scale->bytesAvailable() > 0, kWait);
                QCOMPARE(scale->readAll(), QByteArray("\x05"));
                scale->write(QByteArray("\x02") + resposta + '\x03');
                scale->flush();
            };
            pergunta("10250");
            QTRY_COMPARE_WITH_TIMEOUT(boxes(), 1, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("Aguardando pesagem..."), kWait);
            // Answers without weight: shown, no box, and never the last weight again.
            const QList<QPair<QByteArray, QString>> semPeso{{"IIIII", QStringLiteral("Em movimento")},
                                                            {"NNNNN", QStringLiteral("Negativo")},
                                                            {"SSSSS", QStringLiteral("Sobrecarga")}};
            for (const auto &[resposta, texto] : semPeso) {
                pergunta(resposta);
                QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), texto, kWait);
                QVERIFY(w->BitBtn3->isEnabled());   // the operator may ask again
            }
            QTest::qWait(300);
            QCOMPARE(boxes(), 1);
            // The next weighing: one more box.
            ordem(w);
            pergunta("12000");
            QTRY_VERIFY2_WITH_TIMEOUT(boxes() == 2,
                                      qPrintable(m_prompts->texts().join('|') + QLatin1Char('|') + w->lblPesoBruto->text()
                                                 + QLatin1Char('|') + QString::number(w->Nova_Pesagem)),
                                      kWait);
            QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), kWait);
        });
        const db::Result r = m_plant->connection->exec(
            QStringLiteral("SELECT peso FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada"));
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.value(0, 0).toDouble(), 10.25);
        QCOMPARE(r.value(1, 0).toDouble(), 12.0);
    }

    void serialScaleWithProductConfirmationIssuesItsBox()
    {
        // The terminal asks for the product again after each box; the product must still be
        // there when the answer comes.
        auto cable = std::make_unique<SerialScale>();
        qputenv("STATION_PORTS_COM7", cable->path().toLocal8Bit());
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametros SET confirmar_produto_saida_prod = 1;"
            "UPDATE vorda_pcp.parametro_balanca_item SET comunicacao = 'S', ip = NULL, ip_porta = NULL, porta = 'COM7', "
            "bits_segundos = 9600, bits_dados = 8, bits_parada = 1, paridade = 'NENHUM', controle_fluxo = 'NENHUM', "
            "protocolo_captura_peso = 1, comando_leitura_balanca = 5, inicio_string = 2, fim_string = 3, "
            "posicoes_peso = 2, tamanho_string = 5, numero_decimais = 3 WHERE id_parametro_balanca_item = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produto(w);
            QVERIFY(w->portaBalancaAberta());
            pressF5(w);
            QTRY_COMPARE_WITH_TIMEOUT(cable->received(), QByteArray("\x05"), kWait);
            QCOMPARE(w->Edit2->text(), QStringLiteral("1001"));   // still there for the answer
            cable->send(QByteArray("\x02" "10250" "\x03"));
            QTRY_COMPARE_WITH_TIMEOUT(boxes(), 1, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(w->processoEtiquetaTerminado(), kWait);
            QVERIFY(w->Edit2->text().isEmpty());   // asked for again after the box
        });
        qunsetenv("STATION_PORTS_COM7");
    }
};

QTEST_MAIN(PolledScaleTest)
#include "polled_scale_test.moc"

// The station's scale side against a real login: a generic scale on TCP 127.0.0.1 and a
// Toledo scale on a pseudo-terminal; frames become the weights shown and the confirmable lamp,
// automatic weighing starts the print confirmation once per box, a scale that goes away
// leaves nothing confirmable and is reconnected, garbage and floods change nothing, and the
// standard weight ignores the scale.

#include "login/login_window.h"
#include "scale/frame_parser.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "rules/station_queries.h"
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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace station;

namespace {

const QString kRole = QStringLiteral("estacao_balanca");
const QString kPassword = QStringLiteral("pesagem7");
constexpr int kWait = 15000;

bool lit(QLabel *lamp)
{
    return lamp->property("ligado").toBool();
}

// A scale on a serial cable: the test plays the scale on the master side of a
// pseudo-terminal; hangUp() pulls the cable out (the station's reads fail).
class SerialScale {
public:
    SerialScale()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            qFatal("cannot create a pseudo-terminal");
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        // Raw line, kept configured by a descriptor of our own until the station opens it.
        m_slave = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t {};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ~SerialScale() { hangUp(); }
    QString path() const { return m_path; }
    void send(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QTest::qWait(1);   // the line is full: let the station read
        }
    }
    void hangUp()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
        m_slave = m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

QByteArray toledo(const char *digits, char status = 'E')
{
    return QByteArray("\x02") + '0' + status + ' ' + digits + '\r';
}

// Toledo-type continuous output as the maker publishes it: STX, SWA, SWB, SWC, six weight
// digits, six tare digits, CR and the checksum.
QByteArray p03(char swb, const char *digits)
{
    QByteArray f = QByteArray("\x02") + '-' + swb + ' ' + digits + "000000" + '\r';
    int soma = 0;
    for (char c : f)
        soma += uchar(c);
    return f + char((-soma) & 0x7F);
}

QByteArray generic(const char *digits, char status = 'E')
{
    return QByteArray("\x02") + status + digits + '\r';
}

// Noise without start characters (it can never begin a frame).
QByteArray noise(int size)
{
    QByteArray out(size, 'x');
    for (int i = 0; i < size; ++i) {
        char c = char((i * 131 + 7) % 256);
        out[i] = c == '\x02' ? 'y' : c;
    }
    return out;
}

bool listenLow(QTcpServer &server)
{
    for (quint16 port = 22000; port < 32000; port += 13)
        if (server.listen(QHostAddress::LocalHost, port))
            return true;
    return false;
}

} // namespace

class StationScaleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;

    void openStation(std::function<void(TF_ImpressaoEtiquetas *)> inspect)
    {
        testsupport::openStation(kPassword, testsupport::StationLogin().waiting(15000).closedBy(testsupport::StationClose::Close).inactive(),
                                 inspect);
    }

    // Automatic weighing runs the real print confirmation, which refuses these boxes: the
    // product stands in without a production order. Nothing else may be said.
    void semOutrasMensagens()
    {
        for (const QString &texto : m_prompts->texts())
            QVERIFY2(texto.startsWith(QStringLiteral("Ordem de Produção inválida!")), qPrintable(texto));
    }

    // A product taken up: shown, its details open with a lower limit of 0.5 kg, weighing on.
    static void produtoEmPesagem(TF_ImpressaoEtiquetas *w)
    {
        w->Label5->setText(QStringLiteral("PICANHA"));
        w->Edit2->setText(QStringLiteral("1234"));
        w->Q_DetalhesProduto.setSql(QStringLiteral(
            "SELECT 0.5::numeric AS limite_peso, 1234 AS codigo_produto, 'PICANHA'::text AS descricao, "
            "       0 AS permite_peso_padrao, NULL::text AS tipo_peso_padrao, 0 AS exige_etiqueta_interna, "
            "       0 AS lote_abate_etiqueta, NULL::date AS data_producao, NULL::date AS data_etiqueta, "
            "       NULL::date AS data_abate, 0 AS qtd_minima_pecas, 0 AS qtd_maxima_pecas"));
        w->Q_DetalhesProduto.open();
        w->validaPesoMinimoMaximo = true;
        w->pesagemAtiva = true;
        w->Nova_Pesagem = true;
    }

private slots:
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    }
    void cleanup()
    {
        m_prompts.reset();
        m_plant.reset();
    }

    void tcpScale()
    {
        QTcpServer server;
        QVERIFY(listenLow(server));
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1, caracter_estab = 'E', posicoes_estab = 1, "
            "posicoes_peso = 2, tamanho_string = 6, numero_decimais = 3, tamanho_buffer = 8, inicio_string = 2, "
            "utiliza_estabilizacao_balanca = 1, "
            "fim_string = 13 WHERE id_parametro_balanca_item = 1").arg(server.serverPort()));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produtoEmPesagem(w);
            w->cmbBalancaClick();
            QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWait);
            QTcpSocket *scale = server.nextPendingConnection();
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            QVERIFY(!lit(w->LedConfirma) && !w->BitBtn3->isEnabled());

            // A stable weight is confirmable; an unstable one is not.
            scale->write(generic("012345"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("12.345"), kWait);
            QVERIFY(lit(w->LedConfirma) && w->BitBtn3->isEnabled());
            QCOMPARE(w->lblPesoLiq->text(), QStringLiteral("12.345"));
            scale->write(generic("012000", 'O'));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("12.000"), kWait);
            QVERIFY(!lit(w->LedConfirma) && !w->BitBtn3->isEnabled());

            // A flood of noise: the station keeps reading and shows the next real frame.
            scale->write(noise(300000));
            scale->write(generic("007500"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("7.500"), kWait);
            QVERIFY(lit(w->LedConfirma));
            QVERIFY(w->objBalanca->StringSerial().size() <= 200);

            // Standard weight: frames are taken from the line and ignored.
            int reads = 0;
            connect(w->ssClientBalanca->socket(), &QTcpSocket::readyRead, this, [&] { ++reads; });
            w->CheckBox5->setChecked(true);
            scale->write(generic("009999"));
            QTRY_VERIFY_WITH_TIMEOUT(reads > 0, kWait);
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("7.500"));
            w->CheckBox5->setChecked(false);

            // The scale goes away: lamp off, nothing confirmable; it comes back by itself.
            scale->abort();
            QTRY_VERIFY_WITH_TIMEOUT(!lit(w->StatusBalanca), kWait);
            QVERIFY(!lit(w->LedConfirma) && !w->BitBtn3->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWait);
            scale = server.nextPendingConnection();
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            // What was read before the loss does not count towards the next weight.
            QCOMPARE(w->nPeso1, 1.0);
            scale->write(generic("004200"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("4.200"), kWait);
            QVERIFY(lit(w->LedConfirma));
            testsupport::saveScreenshot(w, QStringLiteral("station_scale_tcp"));
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void polledScaleWaitsForTheOperator()
    {
        QTcpServer server;
        QVERIFY(listenLow(server));
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1, protocolo_captura_peso = 1, "
            "comando_leitura_balanca = 5 WHERE id_parametro_balanca_item = 1").arg(server.serverPort()));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produtoEmPesagem(w);
            w->cmbBalancaClick();
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("Aguardando pesagem..."));
            QCOMPARE(w->lblPesoLiq->text(), QStringLiteral("0.000"));
            QVERIFY(lit(w->LedConfirma) && w->BitBtn3->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWait);
            QTcpSocket *scale = server.nextPendingConnection();
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            // Away: the request cannot be sent; back: the station waits for the operator again.
            scale->abort();
            QTRY_VERIFY_WITH_TIMEOUT(!lit(w->StatusBalanca), kWait);
            QVERIFY(!lit(w->LedConfirma) && !w->BitBtn3->isEnabled());
            w->lblPesoBruto->setText(QStringLiteral("0.000"));
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("Aguardando pesagem..."));
            QVERIFY(lit(w->LedConfirma) && w->BitBtn3->isEnabled());
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void serialToledoScale()
    {
        auto cable = std::make_unique<SerialScale>();
        qputenv("STATION_PORTS_COM7", cable->path().toLocal8Bit());
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (2, 'TOLEDO', 'T');"
            "UPDATE vorda_pcp.parametro_balanca_item SET id_balanca = 2, comunicacao = 'S', ip = NULL, ip_porta = NULL, "
            "porta = 'COM7', bits_segundos = 9600, bits_dados = 8, bits_parada = 1, paridade = 'NENHUM', "
            "controle_fluxo = 'NENHUM', caracter_estab = 'E', caracter_zerada = 'O', numero_decimais = 3, "
            "inicio_string = 2, fim_string = 13 WHERE id_parametro_balanca_item = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produtoEmPesagem(w);
            QCOMPARE(w->FListaDeBalanca.size(), 1);
            w->cmbBalancaClick();
            QVERIFY(w->portaBalancaAberta());
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);

            // The second equal stable frame makes the weight confirmable.
            cable->send(toledo("001234"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("1.234"), kWait);
            QVERIFY(!lit(w->LedConfirma));
            cable->send(toledo("001234"));
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma), kWait);
            QVERIFY(w->BitBtn3->isEnabled());

            // A packet far too long for a scale is dropped; the next frame counts.
            cable->send(QByteArray("\x02") + noise(5000) + '\r');
            cable->send(toledo("001300"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("1.300"), kWait);
            QVERIFY(!lit(w->LedConfirma));

            // Automatic weighing: one print confirmation for the box, the switch back on.
            int confirmacoes = 0;
            connect(w, &TF_ImpressaoEtiquetas::pesagemAutomaticaConfirmando, this, [&] { ++confirmacoes; });
            w->CheckBox2->setChecked(true);
            for (int i = 0; i < 4; ++i)
                cable->send(toledo("002000"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("2.000"), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(confirmacoes, 1, kWait);
            QVERIFY(w->b_Liga->isChecked());
            QVERIFY(!w->Nova_Pesagem);
            QVERIFY(!lit(w->LedConfirma));
            // The box stays on the scale: no second print until the scale has returned to zero.
            cable->send(toledo("002000"));
            cable->send(toledo("002000"));
            cable->send(toledo("000000"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("0.000"), kWait);
            QCOMPARE(confirmacoes, 1);
            QVERIFY(w->Nova_Pesagem);
            w->CheckBox2->setChecked(false);

            // Unplugged mid-weighing: lamp off, nothing confirmable.
            cable->send(toledo("003000"));
            cable->send(toledo("003000"));
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma), kWait);
            cable->hangUp();
            QTRY_VERIFY_WITH_TIMEOUT(!lit(w->StatusBalanca), kWait);
            QVERIFY(!lit(w->LedConfirma) && !w->BitBtn3->isEnabled());

            // Plugged in again (the adapter comes back under the configured port).
            cable = std::make_unique<SerialScale>();
            qputenv("STATION_PORTS_COM7", cable->path().toLocal8Bit());
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            cable->send(toledo("003000"));
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma) == false && w->lblPesoBruto->text() == QStringLiteral("3.000"), kWait);
            cable->send(toledo("003000"));
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma), kWait);
        });
        qunsetenv("STATION_PORTS_COM7");
        semOutrasMensagens();
    }

    void toledoBoxLeftOnTheScaleIsOneBox()
    {
        // The Toledo-type stream with the parameters a plant engineer sets for it ("0" stable,
        // "8" in motion): a box left on the scale under automatic weighing is printed once,
        // whatever 0 or 8 its weight digits hold; negative and in-motion frames never print.
        auto cable = std::make_unique<SerialScale>();
        qputenv("STATION_PORTS_COM7", cable->path().toLocal8Bit());
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (2, 'TOLEDO', 'T');"
            "UPDATE vorda_pcp.parametro_balanca_item SET id_balanca = 2, comunicacao = 'S', ip = NULL, ip_porta = NULL, "
            "porta = 'COM7', bits_segundos = 9600, bits_dados = 8, bits_parada = 1, paridade = 'NENHUM', "
            "controle_fluxo = 'NENHUM', caracter_estab = '0', caracter_zerada = '8', numero_decimais = 3, "
            "inicio_string = 2, fim_string = 13 WHERE id_parametro_balanca_item = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produtoEmPesagem(w);
            w->cmbBalancaClick();
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            int confirmacoes = 0;
            connect(w, &TF_ImpressaoEtiquetas::pesagemAutomaticaConfirmando, this, [&] { ++confirmacoes; });
            w->CheckBox2->setChecked(true);

            // In motion, negative: shown, never printed.
            for (int i = 0; i < 4; ++i)
                cable->send(p03('8', "001234"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("1.234"), kWait);
            for (int i = 0; i < 4; ++i)
                cable->send(p03('2', "001234"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("-1.234"), kWait);
            QCOMPARE(confirmacoes, 0);

            // A box of 23.485 kg settles and stays on the scale for eight frames: one print.
            cable->send(p03('0', "000000"));
            for (int i = 0; i < 8; ++i) {
                cable->send(p03('0', "023485"));
                QTest::qWait(20);
            }
            cable->send(p03('0', "000000"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("0.000"), kWait);
            QCOMPARE(confirmacoes, 1);
        });
        qunsetenv("STATION_PORTS_COM7");
        semOutrasMensagens();
    }

    void floodUsesTheNewestFrame()
    {
        // A scale that sends far more than the station reads, with a wait configured: the
        // station reads what has arrived, shows the newest weight and never works through a
        // backlog of stale frames one wait at a time.
        auto cable = std::make_unique<SerialScale>();
        qputenv("STATION_PORTS_COM7", cable->path().toLocal8Bit());
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametro_balanca_item SET comunicacao = 'S', ip = NULL, ip_porta = NULL, "
            "porta = 'COM7', bits_segundos = 9600, bits_dados = 8, bits_parada = 1, paridade = 'NENHUM', "
            "controle_fluxo = 'NENHUM', caracter_estab = 'E', posicoes_estab = 2, posicoes_peso = 3, "
            "tamanho_string = 6, numero_decimais = 3, inicio_string = 2, fim_string = 13, "
            "utiliza_estabilizacao_balanca = 1, sleep = 100 WHERE id_parametro_balanca_item = 1"));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produtoEmPesagem(w);
            w->cmbBalancaClick();
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            QByteArray fluxo;
            for (int i = 0; i < 1000; ++i)
                fluxo += generic("001000");
            fluxo += generic("002500");
            cable->send(fluxo);
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("2.500"), kWait);
            QVERIFY(lit(w->LedConfirma));
        });
        qunsetenv("STATION_PORTS_COM7");
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    void scaleFileEmptyScaleIsNeverConfirmable()
    {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("peso.txt"));
        const auto escreve = [&](const QByteArray &linha) {
            QFile f(arquivo + QStringLiteral(".tmp"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(linha + "\r\n");
            f.close();
            QVERIFY(QFile::rename(f.fileName(), arquivo));
        };
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda.config_vorda SET arquivo_balanca = %1;"
            "INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (2, 'TOLEDO', 'T');"
            "UPDATE vorda_pcp.parametro_balanca_item SET id_balanca = 2 WHERE id_parametro_balanca_item = 1")
                             .arg(sql::textoLiteral(arquivo)));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produtoEmPesagem(w);
            w->validaPesoMinimoMaximo = false;
            w->lblTara->setText(QStringLiteral("0.000"));
            int confirmacoes = 0;
            connect(w, &TF_ImpressaoEtiquetas::pesagemAutomaticaConfirmando, this, [&] { ++confirmacoes; });
            w->CheckBox2->setChecked(true);
            w->b_Liga->setChecked(true);
            // 0 kg three times (and more): never confirmable, nothing printed.
            for (int i = 0; i < 4; ++i) {
                escreve("ABC000000");
                QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(arquivo), kWait);
                QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("0.000"));
                QVERIFY(!lit(w->LedConfirma));
            }
            QCOMPARE(confirmacoes, 0);
            QVERIFY(w->Nova_Pesagem);
            // A box then counts as usual.
            for (int i = 0; i < 3; ++i) {
                escreve("ABC001000");
                QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(arquivo), kWait);
            }
            QTRY_COMPARE_WITH_TIMEOUT(confirmacoes, 1, kWait);
            w->b_Liga->setChecked(false);
        });
        semOutrasMensagens();
    }

    void scaleFile()
    {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("peso.txt"));
        // Another program writes the weight: whole files only (written aside, then renamed).
        const auto escreve = [&](const QByteArray &linha) {
            QFile f(arquivo + QStringLiteral(".tmp"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(linha + "\r\n");
            f.close();
            QVERIFY(QFile::rename(f.fileName(), arquivo));
        };
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda.config_vorda SET arquivo_balanca = %1;"
            "INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (2, 'TOLEDO', 'T');"
            "UPDATE vorda_pcp.parametro_balanca_item SET id_balanca = 2 WHERE id_parametro_balanca_item = 1")
                             .arg(sql::textoLiteral(arquivo)));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            QVERIFY(w->b_Liga->isVisible());
            produtoEmPesagem(w);
            w->validaPesoMinimoMaximo = false;
            w->lblTara->setText(QStringLiteral("0.500"));
            int confirmacoes = 0;
            connect(w, &TF_ImpressaoEtiquetas::pesagemAutomaticaConfirmando, this, [&] { ++confirmacoes; });

            // A weight written before the switch is turned on is discarded.
            escreve("ABC001000");
            w->b_Liga->setChecked(true);
            QVERIFY(!QFile::exists(arquivo));
            QVERIFY(w->Timer2->isActive());
            QVERIFY(!lit(w->LedConfirma));

            // 10.00 kg three times: stable after the third reading.
            escreve("ABC000000");
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(arquivo), kWait);
            QCOMPARE(w->ligou, 0.0);
            for (int i = 0; i < 2; ++i) {
                escreve("ABC001000");
                QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(arquivo), kWait);
                QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("10.000"));
                QCOMPARE(w->lblPesoLiq->text(), QStringLiteral("9.500"));
                QVERIFY(!lit(w->LedConfirma));
            }
            escreve("ABC001000");
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma), kWait);
            QVERIFY(w->BitBtn3->isEnabled());
            QCOMPARE(w->Peso_Gravar, 9.5);
            QCOMPARE(confirmacoes, 0);   // "&Pesagem Automática" not ticked

            // A damaged file is deleted without a message and changes nothing.
            escreve("ABC0x1000");
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(arquivo), kWait);
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("10.000"));

            // Automatic weighing prints and switches the reading back on.
            w->CheckBox2->setChecked(true);
            escreve("ABC001000");
            QTRY_COMPARE_WITH_TIMEOUT(confirmacoes, 1, kWait);
            QVERIFY(w->b_Liga->isChecked() && w->Timer2->isActive());
            QCOMPARE(w->ligou, 1.0);

            // Serial frames are ignored while a scale file is configured.
            w->ComDataPacketBalancaPacket(w->ComDataPacketBalanca, QStringLiteral("\x02" "0E 004321\r"));
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("10.000"));

            // With the product details closed the file is read but neither used nor deleted.
            w->Q_DetalhesProduto.close();
            escreve("ABC002000");
            QTest::qWait(1200);   // more than two polls: proves an absence
            QVERIFY(QFile::exists(arquivo));
            QCOMPARE(w->lblPesoBruto->text(), QStringLiteral("10.000"));
            w->b_Liga->setChecked(false);
            QVERIFY(!w->Timer2->isActive());
        });
        semOutrasMensagens();
    }
};

QTEST_MAIN(StationScaleTest)
#include "station_scale_test.moc"

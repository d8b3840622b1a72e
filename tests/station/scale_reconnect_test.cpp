// A scale reconnect starts a new weighing: a TCP scale on 127.0.0.1 whose connection drops in
// the middle of a frame. What was read before the drop (the generic routine's repetitions)
// does not count after it, the half frame left behind is dropped, and the frames of the new
// connection are read whole from the first one on.

#include "login/login_window.h"
#include "scale/frame_parser.h"
#include "station/plant_fixture.h"
#include "station/station_session.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QComboBox>

using namespace station;

namespace {

const QString kRole = QStringLiteral("estacao_religa");
const QString kPassword = QStringLiteral("religa7");
constexpr int kWait = 15000;

bool lit(QLabel *lamp)
{
    return lamp->property("ligado").toBool();
}

// STX, the stability mark's place, six weight digits, CR: eight characters after the STX.
QByteArray quadro(const char *digits)
{
    return QByteArray("\x02") + 'E' + digits + '\r';
}

bool listenLow(QTcpServer &server)
{
    for (quint16 port = 23000; port < 33000; port += 17)
        if (server.listen(QHostAddress::LocalHost, port))
            return true;
    return false;
}

} // namespace

class ScaleReconnectTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;

    void openStation(std::function<void(TF_ImpressaoEtiquetas *)> inspect)
    {
        testsupport::openStation(kPassword,
                                 testsupport::StationLogin().waiting(15000).closedBy(testsupport::StationClose::Close).inactive(),
                                 inspect);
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

    void dropMidFrameStartsANewWeighing()
    {
        QTcpServer server;
        QVERIFY(listenLow(server));
        // The generic routine, stable when the same weight comes twice in a row (no stability
        // mark), frames cut by length only (no end character).
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1, caracter_estab = NULL, posicoes_estab = 1, "
            "posicoes_peso = 2, tamanho_string = 6, numero_decimais = 3, tamanho_buffer = 8, inicio_string = 2, "
            "fim_string = 0, utiliza_estabilizacao_balanca = 0, quantidade_verificacao_peso = 1 "
            "WHERE id_parametro_balanca_item = 1").arg(server.serverPort()));
        openStation([&](TF_ImpressaoEtiquetas *w) {
            produtoEmPesagem(w);
            w->cmbBalancaClick();
            QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWait);
            QTcpSocket *scale = server.nextPendingConnection();
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);

            // The repetition rule as configured: the second equal frame is confirmable.
            scale->write(quadro("003000"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("3.000"), kWait);
            QVERIFY(!lit(w->LedConfirma));
            scale->write(quadro("003000"));
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma), kWait);
            scale->write(quadro("000000"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("0.000"), kWait);

            // A box of 12.345 kg: one frame, then the line drops in the middle of the next.
            scale->write(quadro("012345"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("12.345"), kWait);
            QVERIFY(!lit(w->LedConfirma));
            scale->write(QByteArray("\x02" "E01"));
            scale->flush();
            QTRY_VERIFY_WITH_TIMEOUT(!w->objBalanca->StringSerial().isEmpty(), kWait);
            scale->abort();
            QTRY_VERIFY_WITH_TIMEOUT(!lit(w->StatusBalanca), kWait);
            QVERIFY(w->objBalanca->StringSerial().isEmpty());

            // Back: the first frame of the new connection is read whole and shown, and it is
            // the first of its weighing (the one before the drop does not count): not
            // confirmable. The next equal frame is.
            QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWait);
            scale = server.nextPendingConnection();
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->StatusBalanca), kWait);
            w->lblPesoBruto->setText(QStringLiteral("-"));
            scale->write(quadro("012345"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("12.345"), kWait);
            QVERIFY(!lit(w->LedConfirma) && !w->BitBtn3->isEnabled());
            scale->write(quadro("012345"));
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma), kWait);
            QVERIFY(w->BitBtn3->isEnabled());
            // And the frames after it keep coming whole.
            scale->write(quadro("012400") + quadro("012400"));
            QTRY_COMPARE_WITH_TIMEOUT(w->lblPesoBruto->text(), QStringLiteral("12.400"), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(lit(w->LedConfirma), kWait);
        });
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }
};

QTEST_MAIN(ScaleReconnectTest)
#include "scale_reconnect_test.moc"

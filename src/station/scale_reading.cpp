// Scale reading: the terminal's scale list and the choice among them, the scale connections
// (serial port with its frame splitter, TCP client), the frames turned into the weights shown
// and the confirmable lamp, the scale-file poll and the weighing switch, automatic weighing,
// the connection lamp's watch and the serial bar-code reader. The rules live in
// scale/scale_routines.h; the handlers here read the window, call them and show the result.

#include "station/station_window.h"

#include "core/prompts.h"
#include "core/text.h"
#include "db/u_vorda.h"
#include "forms/guard.h"
#include "scale/frame_parser.h"
#include "scale/port_routines.h"
#include "scale/scale_routines.h"
#include "rules/station_queries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace station {

namespace {

// Text taken from a TCP scale in one read is cut to its newest part: a flooding or
// misbehaving scale cannot make the station hold or scan an unbounded text.
constexpr int kMaxTcpRead = 4096;
// The scale lamp's timer runs every 500 ms; a lost scale is tried again every other second.
constexpr int kTicksPerReconnect = 4;

// Decimal "." and thousands "," for reading frames (AjustaSeparadores).
void separadoresDeLeitura()
{
    txt::formatSettings().decimalSeparator = QLatin1Char('.');
    txt::formatSettings().thousandSeparator = QLatin1Char(',');
}

} // namespace

// --- set-up ------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::setupScaleReading()
{
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, guarded(this, [this] { Timer2Timer(); }));

    // The design-time port (9600 baud, COM1, 8N1, no flow control); at run time the field
    // points at a port of the scale port list.
    ComPortBalanca = new TComPort(this);
    ComPortBalanca->setObjectName(QStringLiteral("ComPortBalanca"));
    ComDataPacketBalanca = new TComDataPacket(this);
    ComDataPacketBalanca->setObjectName(QStringLiteral("ComDataPacketBalanca"));
    ComDataPacketBalanca->OnPacket = [this](QObject *sender, const QString &packet) {
        guard(this, [&] { ComDataPacketBalancaPacket(sender, packet); });
    };
    TimerEsperaBalanca = new QTimer(this);
    TimerEsperaBalanca->setObjectName(QStringLiteral("TimerEsperaBalanca"));
    TimerEsperaBalanca->setSingleShot(true);
    connect(TimerEsperaBalanca, &QTimer::timeout, this, guarded(this, [this] { avaliaQuadroEmEspera(); }));

    ssClientBalanca = new TClientSocket(this);
    ssClientBalanca->setObjectName(QStringLiteral("ssClientBalanca"));
    ssClientBalanca->OnRead = [this](QObject *sender, TClientSocket *socket) {
        guard(this, [&] { ssClientBalancaRead(sender, socket); });
    };
    ssClientBalanca->OnError = [this](QObject *sender, TClientSocket *socket, TErrorEvent event, int &code) {
        guard(this, [&] { ssClientBalancaError(sender, socket, event, code); });
    };
    // Whatever was read on a connection does not count on the next one. (Connected with the
    // window as receiver: nothing arrives once the window is being destroyed.)
    connect(ssClientBalanca->socket(), &QTcpSocket::connected, this, guarded(this, [this] { esqueceLeiturasBalanca(); }));
    connect(ssClientBalanca->socket(), &QTcpSocket::disconnected, this, guarded(this, [this] { esqueceLeiturasBalanca(); }));

    ComPortLeitor = new TComPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new TComDataPacket(this);
    DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
    DataPacketLeitor->OnPacket = [this](QObject *, const QString &packet) {
        guard(this, [&] { DataPacketLeitorPacket(packet.toLatin1()); });
    };

    Q_ListaBalanca.setSql(sql::Q_ListaBalanca);
}

// --- connection state --------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::portaBalancaAberta() const
{
    return ComPortBalanca && ComPortBalanca->Connected();
}

bool TF_ImpressaoEtiquetas::clienteBalancaAtivo() const
{
    return ssClientBalanca && ssClientBalanca->Active();
}

void TF_ImpressaoEtiquetas::LimpaBufferBalanca()
{
    if (portaBalancaAberta())
        ComPortBalanca->ClearBuffer(true, true);
}

// --- scale list ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AbreListaBalancas()
{
    // 10. The terminal's scales.
    qryBalanca.close();
    qryBalanca.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    qryBalanca.setParam(QStringLiteral("nome_estacao"), NomeEstacao());
    qryBalanca.open();
    cmbBalanca->clear();
    for (int row = 0; row < qryBalanca.recordCount(); ++row)
        cmbBalanca->addItem(qryBalanca.result().value(row, QStringLiteral("DESCRICAO_BALANCA")).toString(),
                            qryBalanca.result().value(row, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")));
    if (!qryBalanca.isEmpty()) {
        B_Producao->setEnabled(true);
    } else {
        showWarning(QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        B_Producao->setEnabled(false);
    }
    // 11. The first scale, the list's look, its parameters and the frame reader's texts.
    qryBalanca.first();
    cmbBalanca->setCurrentIndex(qryBalanca.isEmpty() ? -1 : 0);
    const int item = qryBalanca.isEmpty() ? 0 : qryBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).toInt();
    parametroPeriferico = CarregaParametrizacaoPeriferico(empresaLinha(), NomeEstacao(), item);
    AjustaListaBalancas();
    ConfiguraLeitorInicioFim();
}

void TF_ImpressaoEtiquetas::AjustaListaBalancas()
{
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        cmbBalanca->hide();
        lblBalanca->hide();
        return;
    }
    cmbBalanca->show();
    lblBalanca->show();
    const bool single = qryBalanca.recordCount() == 1;
    cmbBalanca->setEnabled(!single);
    pintaCampo(cmbBalanca, !single);
}

void TF_ImpressaoEtiquetas::ConfiguraLeitorInicioFim()
{
    leitorInicio = parametroPeriferico.CaracterInicio != 0 ? QString(QChar(parametroPeriferico.CaracterInicio)) : QString();
    leitorFim = parametroPeriferico.CaracterFim != 0 ? QString(QChar(parametroPeriferico.CaracterFim)) : QString();
}

void TF_ImpressaoEtiquetas::MontaListaBalancas()
{
    CriaListaBalancas();
}

void TF_ImpressaoEtiquetas::CriaListaBalancas()
{
    if (listaBalancasCriada)
        return;
    listaBalancasCriada = true;
    // Building the list reads every row's parameters; the chosen scale's come back after.
    const TParametrizacaoPeriferico escolhida = parametroPeriferico;
    Q_ListaBalanca.close();
    Q_ListaBalanca.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    Q_ListaBalanca.setParam(QStringLiteral("nome_estacao"), NomeEstacao());
    Q_ListaBalanca.open();
    for (Q_ListaBalanca.first(); !Q_ListaBalanca.eof(); Q_ListaBalanca.next()) {
        const int item = Q_ListaBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).toInt();
        const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(empresaLinha(), NomeEstacao(), item);
        if (p.balancaComunicacao == QLatin1String("S")) {
            auto *porta = new TComPort(this);
            porta->setObjectName(QStringLiteral("ComPortBalanca"));   // its PORT.INI section
            FListaDeBalanca.append(porta);
        } else {
            // TCP scales are served by ssClientBalanca; the row keeps its position.
            FListaDeBalanca.append(nullptr);
        }
    }
    parametroPeriferico = escolhida;
}

TComPort *TF_ImpressaoEtiquetas::PortaDaLista(int posicao) const
{
    if (posicao < 0 || posicao >= FListaDeBalanca.size())
        return nullptr;
    return FListaDeBalanca.at(posicao).data();
}

// Closes the scale connections and frees the port list (window destruction, company change);
// CriaListaBalancas builds it again.
void TF_ImpressaoEtiquetas::FechaListaBalancas()
{
    conexaoBalancaPedida = false;
    if (ComDataPacketBalanca)
        ComDataPacketBalanca->setComPort(nullptr);
    if (ssClientBalanca)
        FechaPorta(ssClientBalanca);
    for (const QPointer<TComPort> &porta : std::as_const(FListaDeBalanca)) {
        if (porta) {
            FechaPorta(porta.data());
            delete porta.data();
        }
    }
    FListaDeBalanca.clear();
    listaBalancasCriada = false;
}

void TF_ImpressaoEtiquetas::cmbBalancaClick()
{
    // 1. No frame is read while the scale changes; the frame event comes back in every case.
    ComDataPacketBalanca->setComPort(nullptr);
    auto evento = std::move(ComDataPacketBalanca->OnPacket);
    ComDataPacketBalanca->OnPacket = nullptr;
    const auto devolve = qScopeGuard([&] { ComDataPacketBalanca->OnPacket = std::move(evento); });
    // 2.
    if (cmbBalanca->currentIndex() >= 0)
        qryBalanca.setRecNo(cmbBalanca->currentIndex());
    const int item = qryBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).toInt();
    parametroPeriferico = CarregaParametrizacaoPeriferico(empresaLinha(), NomeEstacao(), item);
    ConfiguraLeitorInicioFim();
    // 3.
    if (parametroPeriferico.TerminalSemPortaSerial != 0)
        return;
    // 4.-5.
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        ConfiguraLeitorBalanca();
    ConectaBalanca(parametroPeriferico);
    // 6.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !Edit2->text().isEmpty()) {
        mostraConfirmavel(true);
        lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
        lblPesoLiq->setText(QStringLiteral("0.000"));
        AjustaPesoPadrao(false);
        return;
    }
    lblPesoBruto->setText(QStringLiteral("0.00"));
    mostraConfirmavel(false);
    AjustaPesoPadrao(false);
}

// --- connecting ---------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::ConfiguraLeitorBalanca()
{
    const TParametrizacaoPeriferico &p = parametroPeriferico;
    objBalanca->setPosicaoCaracterEstabilizacao(qint16(p.PosicoesInicioEstab));
    objBalanca->setCaracterPesoEstavel(p.CaracterEstab);
    objBalanca->setPosicaoInicioPeso(qint16(p.PosicoesInicioPeso));
    objBalanca->setTamanhoPeso(qint16(p.TamanhoString));
    objBalanca->setCasasDecimaisPeso(qint16(p.NumeroDecimais));
    objBalanca->setUtilizaEstabilizacaoBalanca(qint16(p.UtilizaEstabilizacaoBalanca));
    objBalanca->setQuantidadeVerificacoesPeso(qint16(p.QuantidadeVerificacaoPeso));
    objBalanca->setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    objBalanca->setTamanhoBuffer(qint16(p.TamanhoBuffer));
    objBalanca->setCaracterInicioString(p.CaracterInicio);
    objBalanca->setCaracterFimString(p.CaracterFim);
}

void TF_ImpressaoEtiquetas::ConectaBalanca(const TParametrizacaoPeriferico &R)
{
    if (R.balancaComunicacao == QLatin1String("S")) {
        FechaPorta(ssClientBalanca);
        TComPort *porta = PortaDaLista(qryBalanca.field(QStringLiteral("INDICE")).toInt());
        if (!porta)
            return;   // the list is built at show on a terminal with a serial port
        if (ComPortBalanca && ComPortBalanca != porta)
            FechaPorta(ComPortBalanca.data());
        ComPortBalanca = porta;
        ComDataPacketBalanca->setComPort(porta);
        ComDataPacketBalanca->setStartString(R.CaracterInicio != 0 ? QString(QChar(R.CaracterInicio)) : QString());
        ComDataPacketBalanca->setStopString(R.CaracterFim != 0 ? QString(QChar(R.CaracterFim)) : QString());
        if (porta->Connected())
            porta->Close();
        AbrePortaBalanca(porta, R);
        esqueceLeiturasBalanca();
        TParametrizacaoPeriferico item = R;
        item.id_parametro_balanca_item = qryBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"));
        DetectaPortaSerialBalanca(item, porta);
        conexaoBalancaPedida = true;
        tentativasReconexao = porta->Connected() ? 0 : 1;   // not there yet: tried again by the lamp's watch
    } else if (R.balancaComunicacao == QLatin1String("I")) {
        // A connection to another scale's address is not the chosen scale's.
        const bool outraBalanca = ssClientBalanca->Host() != R.balancaIP || ssClientBalanca->Port() != R.balancaIpPorta;
        if (!clienteBalancaAtivo() || outraBalanca) {
            FechaPorta(ComPortBalanca.data());
            AbrePortaBalanca(ssClientBalanca, R);
            AguardaConexaoBalanca(ssClientBalanca);
        }
        conexaoBalancaPedida = true;
        tentativasReconexao = clienteBalancaAtivo() ? 0 : 1;
    }
}

// --- frames -----------------------------------------------------------------------------------------

EntradaLeitura TF_ImpressaoEtiquetas::entradaLeitura() const
{
    EntradaLeitura in;
    in.parametros = parametroPeriferico;
    in.p_tara = p_tara;
    in.taraAgregada = taraAgregada;
    in.vUtilizaEmbalagemPlastica = vUtilizaEmbalagemPlastica;
    in.detalhesAbertos = Q_DetalhesProduto.isActive() && !Q_DetalhesProduto.isEmpty();
    if (in.detalhesAbertos && Q_DetalhesProduto.hasField(QStringLiteral("LIMITE_PESO")))
        in.limite_peso = Q_DetalhesProduto.field(QStringLiteral("LIMITE_PESO")).toDouble();
    const QString produto = txt::trim(Label5->text());
    in.produtoMostrado = !produto.isEmpty() && produto != QLatin1String("-");
    in.pesagemAtiva = pesagemAtiva;
    in.validaPesoMinimoMaximo = validaPesoMinimoMaximo;
    in.parametrizado = parametrizado;
    in.pesagemAutomatica = CheckBox2->isChecked();
    in.v_origem = m_login ? m_login->origem() : QString();
    return in;
}

void TF_ImpressaoEtiquetas::aplicaLeitura(const ResultadoLeitura &r)
{
    if (!r.erro.isEmpty()) {
        showError(r.erro);
        return;
    }
    if (r.bruto)
        lblPesoBruto->setText(*r.bruto);
    if (r.liquido)
        lblPesoLiq->setText(*r.liquido);
    if (r.confirmacao != Confirmacao::Inalterada)
        mostraConfirmavel(r.confirmacao == Confirmacao::Confirmavel);
    // A polled scale's answer is confirmed by its own arrival: automatic weighing would send
    // another read command and issue a second box for the same weighing.
    if (r.ativaPesagemAutomatica && parametroPeriferico.protocoloBalancaPrix != 1)
        AtivaPesagemAutomatica();
}

void TF_ImpressaoEtiquetas::avaliaQuadro(const QString &frame)
{
    if (!objBalanca)
        return;
    const QString modelo = qryBalanca.isActive() ? qryBalanca.field(QStringLiteral("NOME_MODELO_BALANCA")).toString()
                                                 : QString();
    const RotinaBalanca rotina = escolheRotina(parametroPeriferico.TipoRotinaBalanca, modelo);
    if (rotina == RotinaBalanca::Nenhuma)
        return;
    // The generic routine's TempoEspera paces a continuous scale without blocking the window:
    // at most one frame per wait is evaluated, the newest that came meanwhile when it ends.
    // A polled scale's answer is evaluated at once (its confirmation follows it).
    const int espera = qMin(parametroPeriferico.TempoEspera, tempoEsperaMaximoMs);
    if (rotina == RotinaBalanca::Generica && pesagemAtiva && espera > 0 && parametroPeriferico.protocoloBalancaPrix != 1) {
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        const qint64 passou = ultimaAvaliacaoMs < 0 ? espera : agora - ultimaAvaliacaoMs;
        if (passou < espera && passou >= 0) {
            quadroEmEspera = frame;
            if (!TimerEsperaBalanca->isActive())
                TimerEsperaBalanca->start(int(espera - passou));
            return;
        }
        ultimaAvaliacaoMs = agora;
        quadroEmEspera.clear();
    }
    aplicaLeitura(LeituraBalanca(rotina, frame, *objBalanca, entradaLeitura(), *this));
}

void TF_ImpressaoEtiquetas::avaliaQuadroEmEspera()
{
    if (quadroEmEspera.isEmpty() || !objBalanca)
        return;
    const QString quadro = std::exchange(quadroEmEspera, QString());
    if (CheckBox5->isChecked() || (m_login && !m_login->arquivoBalanca().isEmpty()))
        return;
    ultimaAvaliacaoMs = QDateTime::currentMSecsSinceEpoch();
    const QString modelo = qryBalanca.isActive() ? qryBalanca.field(QStringLiteral("NOME_MODELO_BALANCA")).toString()
                                                 : QString();
    const RotinaBalanca rotina = escolheRotina(parametroPeriferico.TipoRotinaBalanca, modelo);
    if (rotina != RotinaBalanca::Nenhuma)
        aplicaLeitura(LeituraBalanca(rotina, quadro, *objBalanca, entradaLeitura(), *this));
}

// A polled scale's answer has been evaluated: the print confirmation issues the box when the
// answer left the weight confirmable (one box per answer).
void TF_ImpressaoEtiquetas::confirmaRespostaBalanca(QObject *sender)
{
    // An answer that left nothing to confirm ("Em movimento", "Negativo", "Sobrecarga") stays
    // shown while the station waits for the operator's next request.
    const bool semPeso = !BitBtn3->isEnabled();
    const QString mostrado = lblPesoBruto->text();
    {
        remetenteConfirmacao = sender;
        const auto limpa = qScopeGuard([this] { remetenteConfirmacao = nullptr; });
        BitBtn3Click();
    }
    if (semPeso && !mostrado.isEmpty() && lblPesoBruto->text() == QLatin1String("Aguardando pesagem..."))
        lblPesoBruto->setText(mostrado);
}

void TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket(QObject *sender, const QString &packet)
{
    // 1.
    separadoresDeLeitura();
    // 2.
    if (CheckBox5->isChecked() || (m_login && !m_login->arquivoBalanca().isEmpty()))
        return;
    // A frame far longer than any scale sends is noise on the line.
    if (packet.size() > tamanhoMaximoQuadro)
        return;
    // 3.
    avaliaQuadro(packet);
    // 4. A polled scale's answer: the print confirmation issues the box when it may.
    if (parametroPeriferico.protocoloBalancaPrix == 1)
        confirmaRespostaBalanca(sender);
}

void TF_ImpressaoEtiquetas::ssClientBalancaRead(QObject *sender, TClientSocket *socket)
{
    QString recebido = socket->ReceiveText();
    if (CheckBox5->isChecked() || (m_login && !m_login->arquivoBalanca().isEmpty()) || !objBalanca)
        return;
    separadoresDeLeitura();
    // 1.
    objBalanca->setUltimaLeituraBalanca(QDateTime::currentDateTime());
    // 2. Everything that has arrived is cut into frames, none left behind for a later read
    // (the wait of a paced scale keeps only the newest, avaliaQuadro).
    if (recebido.size() > kMaxTcpRead)
        recebido = recebido.right(kMaxTcpRead);
    for (QString quadro = objBalanca->geraStringLeitura(recebido); !quadro.isEmpty();
         quadro = objBalanca->geraStringLeitura(QString())) {
        // 3.
        if (txt::trim(quadro).isEmpty())
            continue;
        avaliaQuadro(quadro);
        // A polled scale's answer over TCP confirms as the serial one does.
        if (parametroPeriferico.protocoloBalancaPrix == 1)
            confirmaRespostaBalanca(sender ? sender : ssClientBalanca);
    }
}

void TF_ImpressaoEtiquetas::ssClientBalancaError(QObject *, TClientSocket *, TErrorEvent, int &errorCode)
{
    // Dropped without a message: the scale lamp shows whether the scale is connected.
    errorCode = 0;
}

// --- weighing switch and the scale file --------------------------------------------------------

void TF_ImpressaoEtiquetas::b_LigaClick()
{
    if (b_Liga->isChecked())
        Liga();
    else
        Desliga();
}

// The switch's handlers; called directly they move the switch with them (without running
// the handler twice), so the switch always shows whether readings run.
void TF_ImpressaoEtiquetas::Liga()
{
    if (b_Liga->isCheckable() && !b_Liga->isChecked()) {
        const QSignalBlocker quieto(b_Liga);
        b_Liga->setChecked(true);
    }
    Timer2->start();
    ligou = 1;
    contador = 0;
    reiniciaSlots();
    mostraConfirmavel(false);
    // A weight written before the switch was turned on is discarded.
    const QString arquivo = m_login ? m_login->arquivoBalanca() : QString();
    if (!arquivo.isEmpty() && QFile::exists(arquivo))
        QFile::remove(arquivo);
}

void TF_ImpressaoEtiquetas::Desliga()
{
    if (b_Liga->isCheckable() && b_Liga->isChecked()) {
        const QSignalBlocker quieto(b_Liga);
        b_Liga->setChecked(false);
    }
    Timer2->stop();
}

void TF_ImpressaoEtiquetas::Timer2Timer()
{
    const QString arquivo = m_login ? m_login->arquivoBalanca() : QString();
    if (arquivo.isEmpty() || Edit2->text().isEmpty() || !QFile::exists(arquivo))
        return;
    // Every error deletes the file without a message, so a damaged file never blocks the poll.
    const auto apaga = [&] {
        if (!QFile::remove(arquivo))
            QFile::remove(arquivo);
    };
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly)) {
        apaga();
        return;
    }
    QString linha = QString::fromLatin1(file.readLine(256));
    file.close();
    while (linha.endsWith(QLatin1Char('\n')) || linha.endsWith(QLatin1Char('\r')))
        linha.chop(1);
    // 1.
    const QString modelo = qryBalanca.isActive() ? qryBalanca.field(QStringLiteral("NOME_MODELO_BALANCA")).toString()
                                                 : QString();
    const std::optional<double> peso = PesoArquivoBalanca(linha, modelo, m_login ? m_login->origem() : QString(), nPeso);
    if (!peso) {
        apaga();
        return;
    }
    nPeso = *peso;
    // 2. Only with the product details open.
    const EntradaLeitura in = entradaLeitura();
    if (!in.detalhesAbertos)
        return;
    const ResultadoArquivo r = LeituraArquivoBalanca(nPeso, in, *this);
    // 3. The tare shown (product entry keeps lblTara current).
    lblPesoBruto->setText(txt::formatFloat(mascaraPeso(), nPeso));
    double tara = 0;
    if (!txt::tryStrToFloat(lblTara->text(), tara)) {
        apaga();
        return;
    }
    Peso_Gravar = LiquidoArquivoBalanca(nPeso, tara);
    lblPesoLiq->setText(txt::formatFloat(mascaraPeso(), Peso_Gravar));
    // 4.
    if (r.estavel) {
        mostraConfirmavel(true);
        AtivaPesagemAutomatica();
    } else {
        mostraConfirmavel(false);
    }
    // 5.
    if (QFile::exists(arquivo))
        apaga();
}

void TF_ImpressaoEtiquetas::AtivaPesagemAutomatica()
{
    // 1.
    if (CheckBox2->isChecked())
        b_Liga->setChecked(false);
    // 2. When the confirmation follows, its first statement closes the item (one round trip
    // for both); a confirmation that sends no statement leaves it to be run here afterwards.
    const bool verifica = (m_login ? m_login->origem() : QString()) != QLatin1String("T") && generica == 0;
    if (verifica && !CheckBox2->isChecked())
        VerificaQuantidadeProduzida();
    // 3.
    if (CheckBox2->isChecked()) {
        emit pesagemAutomaticaConfirmando();
        verificacaoPendente = verifica;
        try {
            BitBtn3Click();
        } catch (...) {
            verificacaoPendente = false;
            throw;
        }
        if (verificacaoPendente) {
            verificacaoPendente = false;
            VerificaQuantidadeProduzida();
        }
        if (parametrizado)
            b_Liga->setChecked(true);
    }
}

// --- the connection lamp's watch ---------------------------------------------------------------

void TF_ImpressaoEtiquetas::vigiaConexaoBalanca()
{
    const bool conectada = portaBalancaAberta() || clienteBalancaAtivo();
    const bool pesoPorBalanca = !CheckBox5->isChecked() && (!m_login || m_login->arquivoBalanca().isEmpty());
    if (conectada) {
        // Back after a loss: a polled scale waits for the operator's request again.
        if (tentativasReconexao > 0 && pesoPorBalanca && parametroPeriferico.protocoloBalancaPrix == 1
            && !Edit2->text().isEmpty()) {
            mostraConfirmavel(true);
            lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
            lblPesoLiq->setText(QStringLiteral("0.000"));
        }
        balancaEstavaConectada = true;
        tentativasReconexao = 0;
        return;
    }
    if (balancaEstavaConectada) {
        // Lost: nothing read before counts towards the next weight.
        balancaEstavaConectada = false;
        if (pesoPorBalanca)
            mostraConfirmavel(false);
        esqueceLeiturasBalanca();
        tentativasReconexao = 1;
    }
    if (!conexaoBalancaPedida || tentativasReconexao == 0)
        return;
    // Tried again quietly, without waiting: the warnings belong to the operator's own commands.
    if (tentativasReconexao++ % kTicksPerReconnect != 1)
        return;
    if (parametroPeriferico.balancaComunicacao == QLatin1String("I")) {
        if (ssClientBalanca->socket()->state() == QAbstractSocket::UnconnectedState) {
            try {
                ssClientBalanca->Open();
            } catch (...) {
            }
        }
    } else if (ComPortBalanca && ComDataPacketBalanca->ComPort() == ComPortBalanca) {
        try {
            ComPortBalanca->Open();
            ComPortBalanca->ClearBuffer(true, true);
            esqueceLeiturasBalanca();
        } catch (...) {
        }
    }
}

void TF_ImpressaoEtiquetas::esqueceLeiturasBalanca()
{
    // The slots and counters of the model routines; the scale file keeps its own (it is not a
    // connection).
    reiniciaSlots(true);
    contador1 = 0;
    contador2 = 0;
    // The generic routine's history (repetitions, previous weight) and the TCP cutter's half
    // frame; the serial splitter's half packet; a frame waiting for TempoEspera.
    if (objBalanca)
        objBalanca->reinicia();
    if (ComDataPacketBalanca)
        ComDataPacketBalanca->ResetBuffer();
    quadroEmEspera.clear();
    if (TimerEsperaBalanca)
        TimerEsperaBalanca->stop();
    ultimaAvaliacaoMs = -1;
    // Nothing read on this connection yet: nothing to confirm (a polled scale waits for the
    // operator's request, shown again by the lamp's watch).
    const bool pesoPorBalanca = !CheckBox5->isChecked() && (!m_login || m_login->arquivoBalanca().isEmpty());
    if (pesoPorBalanca && parametroPeriferico.protocoloBalancaPrix != 1)
        mostraConfirmavel(false);
}

// --- the serial bar-code reader -----------------------------------------------------------------

void TF_ImpressaoEtiquetas::AbreLeitorCodigoBarras()
{
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        AbrePortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
}

void TF_ImpressaoEtiquetas::FechaLeitorCodigoBarras()
{
    if (ComPortLeitor)
        FechaPorta(ComPortLeitor);
}

bool TF_ImpressaoEtiquetas::leitorCodigoBarrasAberto() const
{
    return ComPortLeitor && ComPortLeitor->Connected();
}

// The production command keeps scale frames away while it runs.
void TF_ImpressaoEtiquetas::AnexaLeitorBalanca(bool anexa)
{
    if (ComDataPacketBalanca)
        ComDataPacketBalanca->setComPort(anexa ? ComPortBalanca.data() : nullptr);
}

// The scale of the current row, connected when its port is closed.
void TF_ImpressaoEtiquetas::ConectaBalanca()
{
    ConectaBalanca(parametroPeriferico);
}

} // namespace station

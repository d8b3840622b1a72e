/*
 * Opens, closes, probes and finds the serial ports and the TCP connection that a peripheral
 * parameter set describes. Each component arrives as a QObject and is dispatched by qobject_cast
 * to TComPort or TClientSocket; anything else gets the unknown-device warning. Every open first
 * calls FechaPorta, which stores a connected serial port's settings in PORT.INI in the temporary
 * folder, so an unparametrized open can reload them with LoadSettings. A TCP open only starts
 * connecting, and AguardaConexaoBalanca then waits for the result. Scale detection reads each
 * candidate port briefly and records a port found by the search through a server function.
 */
#include "scale/port_routines.h"

#include "core/text.h"
#include "db/query.h"
#include "core/prompts.h"
#include "platform/client_socket.h"
#include "platform/com_data_packet.h"
#include "platform/com_port.h"

#include <QDir>
#include <QEventLoop>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace station {

namespace {

// Baud rates the scale port accepts; any other configured rate keeps the port's current rate, so
// 57600 is applied and 50000 is ignored.
const int kScaleRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
                           56000, 57600, 115200, 128000, 256000};
// A narrower list for the reader: 115200 is accepted for the scale but not for the reader.
const int kReaderRates[] = {2400, 4800, 9600, 14400, 19200, 38400};

template <std::size_t N>
bool listed(const int (&rates)[N], int rate)
{
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates);
}

TStopBits stopBits(double bitsParada)
{
    // The configured double is compared exactly: only 1.0 and 1.5 get their own values, and
    // anything else (2, or a stray 1.2) becomes two stop bits.
    if (bitsParada == 1.0)
        return TStopBits::sbOneStopBit;
    if (bitsParada == 1.5)
        return TStopBits::sbOne5StopBits;
    return TStopBits::sbTwoStopBits;
}

TParityBits parity(TParidadePeriferico p)
{
    switch (p) {
    case TParidadePeriferico::ppNenhum: return TParityBits::prNone;
    case TParidadePeriferico::ppPar: return TParityBits::prEven;
    case TParidadePeriferico::ppImpar: return TParityBits::prOdd;
    case TParidadePeriferico::ppMarca: return TParityBits::prMark;
    case TParidadePeriferico::ppEspaco: return TParityBits::prSpace;
    }
    // Reached only for a value outside the listed enumerators, which falls back to no parity.
    return TParityBits::prNone;
}

TFlowControl flow(TControleFluxo f)
{
    switch (f) {
    case TControleFluxo::cfNenhum: return TFlowControl::fcNone;
    case TControleFluxo::cfHardware: return TFlowControl::fcHardware;
    case TControleFluxo::cfSoftware: return TFlowControl::fcSoftware;
    }
    // Reached only for a value outside the listed enumerators, which falls back to no flow
    // control.
    return TFlowControl::fcNone;
}

// Line settings; a rate outside the allowed list and a word size outside 5..8 leave the
// port's current value.
template <std::size_t N>
void applyLine(TComPort *port, const int (&rates)[N], int rate, int dataBits, double bitsParada,
               TParidadePeriferico p, TControleFluxo f)
{
    if (listed(rates, rate))
        port->setBaudRate(rate);
    if (dataBits >= 5 && dataBits <= 8)
        port->setDataBits(dataBits);
    // Stop bits, parity and flow control are always applied, unlike the rate and the word size.
    port->setStopBits(stopBits(bitsParada));
    port->setParity(parity(p));
    port->setFlowControl(flow(f));
}

QString iniPath()
{
    // DiretorioTemporario already ends with '/', so the name is appended directly; the call also
    // creates the folder.
    return DiretorioTemporario() + portIniName();
}

const QString kDispositivoDesconhecido =
    QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");

} // namespace

bool AbrePortaBalanca(QObject *componente, const TParametrizacaoPeriferico &parametro)
{
    // Called so that the temporary folder exists before FechaPorta stores the settings there.
    DiretorioTemporario();
    // Closing first stores the open port's settings, which is what LoadSettings reads back below
    // for an unparametrized item.
    FechaPorta(componente);

    if (auto *port = qobject_cast<TComPort *>(componente)) {
        if (parametro.Parametrizado) {
            port->setPort(parametro.PortaComunicacao);
            applyLine(port, kScaleRates, parametro.BitsSegundos, parametro.BitsDados,
                      parametro.BitsParada, parametro.Paridade, parametro.ControleFluxo);
        } else {
            // The port name still comes from parametro.PortaComunicacao below, so an item with a
            // blank name returns false with no warning.
            port->LoadSettings(iniPath());
        }
        if (!parametro.PortaComunicacao.isEmpty()) {
            if (PortaSerialDisponivel(parametro.PortaComunicacao)) {
                try {
                    // Any exception from opening or clearing gives false with no warning.
                    port->Open();
                    port->ClearBuffer(true, true);
                    return true;
                } catch (...) {
                    return false;
                }
            }
            showWarning(QStringLiteral("Porta de Comunicação parametrizada \"") + parametro.PortaComunicacao
                            + QStringLiteral("\" não existe ou está indisponível."),
                        advertenciaCaption());
        }
        return false;
    }

    if (auto *client = qobject_cast<TClientSocket *>(componente)) {
        try {
            client->setActive(false);
            client->Close();
            // Blocks the calling thread for 250 ms between dropping the old connection and
            // starting the new one.
            QThread::msleep(port_timing::reopenTcpMs);
            client->setHost(parametro.balancaIP);
            client->setPort(parametro.balancaIpPorta);
            client->Open();
        } catch (const std::exception &e) {
            showWarning(QStringLiteral("Não foi possível abrir a porta de comunicação \"") + parametro.balancaIP
                            + QLatin1Char(':') + QString::number(parametro.balancaIpPorta) + QLatin1Char('\r')
                            + QString::fromUtf8(e.what()),
                        advertenciaCaption());
        }
        // False even when Open succeeded, because Open only starts the connection.
        return false;
    }

    showWarning(kDispositivoDesconhecido, advertenciaCaption());
    return false;
}

bool AbrePortaLeitor(QObject *porta, TComDataPacket *pacote, TParametrizacaoPeriferico parametro)
{
    DiretorioTemporario();
    FechaPorta(porta);

    auto *port = qobject_cast<TComPort *>(porta);
    if (!port) {
        showWarning(kDispositivoDesconhecido, advertenciaCaption());
        return false;
    }
    if (!parametro.Parametrizado) {
        port->LoadSettings(iniPath());
        // The port name comes from the loaded settings, so that the availability probe tests the
        // port that will be opened.
        parametro.PortaComunicacaoLeitor = port->Port();
    }
    // The probe needs an exclusive open, which works here because FechaPorta has just closed this
    // port.
    if (PortaSerialDisponivel(parametro.PortaComunicacaoLeitor)) {
        try {
            if (parametro.Parametrizado) {
                port->setPort(parametro.PortaComunicacaoLeitor);
                applyLine(port, kReaderRates, parametro.BitsSegundosLeitor, parametro.BitsDadosLeitor,
                          parametro.BitsParadaLeitor, parametro.ParidadeLeitor, parametro.ControleFluxoLeitor);
            }
            // Without a packet splitter the port is opened with no start or stop strings.
            if (pacote) {
                pacote->setComPort(port);
                pacote->setStartString(parametro.StringInicioLeitor);
                pacote->setStopString(parametro.StringFimLeitor);
            }
            port->Open();
            port->ClearBuffer(true, true);
            return true;
        } catch (...) {
            return false;
        }
    }
    showWarning(QStringLiteral("Leitor Serial parametrizado \"") + parametro.PortaComunicacaoLeitor
                    + QStringLiteral("\" não existe ou está indisponível."),
                advertenciaCaption());
    return false;
}

void FechaPorta(QObject *componente)
{
    if (auto *port = qobject_cast<TComPort *>(componente)) {
        if (port->Connected()) {
            // A blank folder is the temporary folder, asked for inside the store's own error
            // handling: the port is closed even when the folder cannot be used.
            GravaConfiguracaoPorta(port, QString(), portIniName());
            try {
                // A failure to clear is ignored so that Close still runs.
                port->ClearBuffer(true, true);
            } catch (...) {
            }
            port->Close();
        }
        return;
    }
    if (auto *client = qobject_cast<TClientSocket *>(componente)) {
        // A connection still being set up is dropped as well as an established one.
        if (client->Active() || client->socket()->state() != QAbstractSocket::UnconnectedState) {
            try {
                client->setActive(false);
                client->Close();
            } catch (...) {
            }
        }
    }
}

void GravaConfiguracaoPorta(QObject *porta, const QString &diretorio, const QString &arquivo)
{
    auto *port = qobject_cast<TComPort *>(porta);
    if (!port)
        return;
    try {
        // A blank or whitespace-only folder means the temporary folder; exceptions from creating
        // it or from storing are swallowed.
        const QString dir = txt::trim(diretorio).isEmpty() ? DiretorioTemporario() : diretorio;
        port->StoreSettings(QDir(dir).filePath(arquivo));
    } catch (...) {
    }
}

bool PortaSerialDisponivel(const QString &porta)
{
    // An exclusive open attempt, released at once. A port opened by this program (or by
    // another that locks it) is unavailable. COMn names of any number map to a device path
    // through the settings, so the device-namespace retry of high port numbers is not needed.
    if (txt::trim(porta).isEmpty())
        return false;
    const QString device = TComPort::deviceFor(porta);
    // A name that maps to no device path counts as unavailable.
    if (device.isEmpty())
        return false;
    QSerialPort probe;
    probe.setPortName(device);
    // Any failure to open (busy, missing, no permission) counts as unavailable.
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

bool AguardaConexaoBalanca(TClientSocket *cliente)
{
    if (!cliente)
        return false;
    if (!cliente->Active()) {
        // Window messages keep flowing while the connection is set up.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(cliente->socket(), &QTcpSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(cliente->socket(), &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        // The wait lasts at most 600 ms and ends early on connected or on a socket error.
        timer.start(port_timing::connectWaitMs);
        // The loop runs only while an attempt is pending; a socket that is already unconnected
        // skips the wait.
        if (cliente->socket()->state() != QAbstractSocket::UnconnectedState)
            loop.exec();
    }
    // Checked again after the wait, so a timeout or an error leads to the warning naming
    // host:port.
    if (cliente->Active())
        return true;
    showWarning(QStringLiteral("Porta de Comunicação parametrizada \"") + cliente->Host() + QLatin1Char(':')
                    + QString::number(cliente->Port()) + QStringLiteral("\" não existe ou está indisponível."),
                advertenciaCaption());
    return false;
}

QString LeituraTestePorta(TComPort *porta, const QString &nomePorta)
{
    try {
        porta->Close();
        porta->setPort(nomePorta);
        porta->Open();
        QString lido;
        // Up to 31 reads, 4 ms apart, which is about 124 ms; the first non-empty read is returned.
        for (int i = 0; i < port_timing::probeReads; ++i) {
            QThread::msleep(port_timing::probeSleepMs);
            lido = porta->ReadStr(port_timing::probeReadSize);
            if (!lido.isEmpty())
                break;
        }
        return lido;
    } catch (const EComPort &) {
        return QString();
    }
}

void DetectaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, TComPort *porta)
{
    // Detection runs only for detectar_porta_serial equal to 1 and a non-null port.
    if (parametro.detectar_porta_serial != 1 || !porta)
        return;

    QString encontrada;
    bool pelaBusca = false;
    const QString atual = porta->Port();
    // The current port is tried first; if it answers, nothing is recorded.
    if (!LeituraTestePorta(porta, atual).isEmpty()) {
        encontrada = atual;
    } else {
        // COM1 to COM20 are tried in turn. When a port answers, porta is left open on that name.
        for (int i = 1; i <= port_timing::probePorts; ++i) {
            const QString nome = QStringLiteral("COM%1").arg(i);
            if (!LeituraTestePorta(porta, nome).isEmpty()) {
                encontrada = nome;
                pelaBusca = true;
                break;
            }
        }
    }

    if (encontrada.isEmpty()) {
        showWarning(QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                   "conectada na Estação de Trabalho!!"));
        return;
    }
    // Recorded only when the search found a port other than the configured one. For example, with
    // COM3 configured and silent, an answer on COM5 stores COM5.
    if (pelaBusca && encontrada != parametro.PortaComunicacao)
        GravaPortaSerialBalanca(parametro, encontrada);
}

void GravaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &porta)
{
    // A blank name is never recorded.
    if (txt::trim(porta).isEmpty())
        return;
    db::Query q;
    q.setSql(QStringLiteral("SELECT pkg_parametro_balanca_item.setar_porta_serial_balanca("
                            ":p_id_parametro_balanca_item, :p_porta)"));
    q.setParam(QStringLiteral("p_id_parametro_balanca_item"), parametro.id_parametro_balanca_item.toDouble());
    q.setParam(QStringLiteral("p_porta"), porta);
    // Errors from the query are not caught here and reach the caller.
    q.execSql();
}

} // namespace station

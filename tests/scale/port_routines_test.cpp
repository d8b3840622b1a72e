// The port routines on pseudo-terminals and local sockets: opening scale and reader ports
// with the terminal's line settings, the warnings of unusable ports, the settings file of
// closed ports, port availability, the probe read and the TCP scale connection.

#include "platform/client_socket.h"
#include "platform/com_data_packet.h"
#include "platform/com_port.h"
#include "platform/pty_pair.h"
#include "scale/port_routines.h"
#include "support/scripted_prompts.h"
#include "core/error.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace station;
using testsupport::PtyPair;
using testsupport::ScriptedPrompts;

namespace {

// A device path that never exists, used wherever opening a port must fail.
const QString kMissing = QStringLiteral("/nonexistent/serial-device");

// A listening server on 127.0.0.1 with a port the scale item can hold (1 to 32767).
bool listenLow(QTcpServer &server)
{
    for (quint16 port = 21000; port < 32000; port += 7)
        if (server.listen(QHostAddress::LocalHost, port))
            return true;
    return false;
}

// Maps a baud rate to the termios speed constant, so the rate actually set on the pseudo-terminal
// can be compared; any rate not listed gives 0, which fails that compare.
uint speedCode(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 115200: return B115200;
    }
    return 0;
}

// Minimal configured scale on the given port name at 9600 baud, 8 data bits and 1 stop bit; parity
// and flow keep their default values.
TParametrizacaoPeriferico scaleOn(const QString &portName)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = portName;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    return p;
}

} // namespace

// m_temp lives for the whole run and serves as the configured temporary folder for every case.
class PortRoutinesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_temp;

    QString portIni() const { return DiretorioTemporario() + QStringLiteral("PORT.INI"); }

private slots:
    void initTestCase();
    void init();
    void temporaryFolderIsCreated();
    void refusedTemporaryFolder();
    void somenteNumerosKeepsDigits();
    void scaleLineSettings_data();
    void scaleLineSettings();
    void readerLineSettingsAndPackets_data();
    void readerLineSettingsAndPackets();
    void unavailableScalePortWarns();
    void portOpenedHereIsUnavailable();
    void highPortNumbersAreFound();
    void unknownComponentWarns();
    void unconfiguredTerminalTakesSettingsFileWithoutOpening();
    void unconfiguredReaderOpensPortOfSettingsFile();
    void closingStoresSettings();
    void storingSettingsInGivenOrTemporaryFolder();
    void probeReadsWhatTheDeviceSent();
    void tcpScaleConnects();
    void unreachableTcpScaleWarns();
    void tcpScaleWithoutAddressWarns();
};

// Points STATION_PATHS_TEMP at m_temp so DiretorioTemporario and PORT.INI resolve inside it for
// every case.
void PortRoutinesTest::initTestCase()
{
    QVERIFY(m_temp.isValid());
    qputenv("STATION_PATHS_TEMP", m_temp.path().toLocal8Bit());
}

void PortRoutinesTest::init()
{
    // Each case starts without stored port settings, since an unconfigured open reads PORT.INI and
    // a leftover file would change its result.
    QFile::remove(portIni());
}

// The folder is removed first, so the call must create it: m_temp/TORVELIN/ as a directory.
void PortRoutinesTest::temporaryFolderIsCreated()
{
    QDir(m_temp.filePath(QStringLiteral("TORVELIN"))).removeRecursively();
    const QString dir = DiretorioTemporario();
    QCOMPARE(dir, m_temp.path() + QStringLiteral("/TORVELIN/"));
    QVERIFY(QFileInfo(dir).isDir());

    // For the owner alone (owner, group and others; the flags of the current user left out).
    QCOMPARE(int(QFileInfo(dir).permissions()) & 0x7077, 0x7000);

    // Without a configured folder: the user's own private folder, never a fixed shared one
    // that another user of the machine could create first.
    const QByteArray saved = qgetenv("STATION_PATHS_TEMP");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // An empty STATION_PATHS_TEMP counts as not configured; with XDG_RUNTIME_DIR unset the base is
    // TMPDIR, so for effective uid 1000 the expected folder is
    // system/saida-producao-1000/TORVELIN/.
    qputenv("STATION_PATHS_TEMP", QByteArray(""));
    qunsetenv("XDG_RUNTIME_DIR");
    QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("system"))));
    qputenv("TMPDIR", m_temp.filePath(QStringLiteral("system")).toLocal8Bit());
    const QString own = DiretorioTemporario();
    QCOMPARE(own, m_temp.filePath(QStringLiteral("system/saida-producao-%1/TORVELIN/").arg(::geteuid())));
    QVERIFY(QFileInfo(own).isDir());
    // Restores the variables, putting XDG_RUNTIME_DIR back only if it had a value, then checks
    // that the configured folder is used again.
    qputenv("STATION_PATHS_TEMP", saved);
    qputenv("TMPDIR", savedTmp);
    if (!savedRuntime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    QCOMPARE(DiretorioTemporario(), dir);
}

// The scale port on COM5 is opened while the folder is still fine; the folder is then switched to
// one open to every user that holds a planted PORT.INI naming /dev/pts/999.
void PortRoutinesTest::refusedTemporaryFolder()
{
    // A temporary folder that others may write to holds no port settings: opening an
    // unconfigured port stops with a clear error before reading them, and closing a port
    // still closes it.
    PtyPair pty;
    qputenv("STATION_PORTS_COM5", pty.slavePath().toLocal8Bit());
    TComPort port;
    port.setObjectName(QStringLiteral("ComPortBalanca"));
    QVERIFY(AbrePortaBalanca(&port, scaleOn(QStringLiteral("COM5"))));

    const QString shared = m_temp.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared + QStringLiteral("/TORVELIN")));
    // 0x7777 sets read, write and execute for owner, current user, group and others in Qt's
    // permission flags.
    QVERIFY(QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)));
    {
        QSettings planted(shared + QStringLiteral("/TORVELIN/PORT.INI"), QSettings::IniFormat);
        planted.setValue(QStringLiteral("ComPortLeitor/Port"), QStringLiteral("/dev/pts/999"));
    }
    const QByteArray saved = qgetenv("STATION_PATHS_TEMP");
    qputenv("STATION_PATHS_TEMP", shared.toLocal8Bit());

    // Closing still disconnects the port with the refused folder in place.
    FechaPorta(&port);
    QVERIFY(!port.Connected());

    TComPort reader;
    reader.setObjectName(QStringLiteral("ComPortLeitor"));
    ScriptedPrompts prompts;
    // Default parameters make the reader unconfigured, so it would read PORT.INI; the expected
    // station::Error must name the refused folder, and the reader must not have taken the planted
    // port.
    try {
        AbrePortaLeitor(&reader, nullptr, TParametrizacaoPeriferico());
        QFAIL("the shared folder was used");
    } catch (const station::Error &e) {
        QVERIFY2(e.message().contains(shared), qPrintable(e.message()));
    }
    QVERIFY(reader.Port() != QLatin1String("/dev/pts/999"));
    QVERIFY(!reader.Connected());

    // Restores the folder and drops the COM5 mapping so later cases see neither.
    qputenv("STATION_PATHS_TEMP", saved);
    qunsetenv("STATION_PORTS_COM5");
}

// Only digits survive: " 12,3.4-5kg\r" gives "12345", and text without digits gives an empty
// QString.
void PortRoutinesTest::somenteNumerosKeepsDigits()
{
    QCOMPARE(SomenteNumeros(QStringLiteral(" 12,3.4-5kg\r")), QStringLiteral("12345"));
    QCOMPARE(SomenteNumeros(QStringLiteral("abc")), QString());
}

void PortRoutinesTest::scaleLineSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<double>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("expectBaud");
    QTest::addColumn<int>("expectData");
    QTest::addColumn<int>("expectStop");
    QTest::addColumn<int>("expectParity");
    QTest::addColumn<int>("expectFlow");

    const int none = int(TParidadePeriferico::ppNenhum);
    const int noFlow = int(TControleFluxo::cfNenhum);
    const int one = int(TStopBits::sbOneStopBit);
    const int two = int(TStopBits::sbTwoStopBits);
    QTest::newRow("115200 applied to a scale") << 115200 << 8 << 1.0 << none << noFlow
                                               << 115200 << 8 << one << int(TParityBits::prNone)
                                               << int(TFlowControl::fcNone);
    // 12345 is not a listed rate, so the port keeps its starting 2400.
    QTest::newRow("rate outside the list keeps the port's rate") << 12345 << 8 << 1.0 << none << noFlow
                                                                << 2400 << 8 << one << int(TParityBits::prNone)
                                                                << int(TFlowControl::fcNone);
    // 9 data bits are not applied, so the port keeps its starting 6.
    QTest::newRow("9 data bits keep the port's size") << 9600 << 9 << 1.0 << none << noFlow
                                                      << 9600 << 6 << one << int(TParityBits::prNone)
                                                      << int(TFlowControl::fcNone);
    QTest::newRow("stop bits 2") << 4800 << 7 << 2.0 << int(TParidadePeriferico::ppPar) << noFlow
                                 << 4800 << 7 << two << int(TParityBits::prEven) << int(TFlowControl::fcNone);
    // A stop-bit value of 0 ends as two stop bits, the same as 2.0.
    QTest::newRow("stop bits 0 give two") << 4800 << 7 << 0.0 << int(TParidadePeriferico::ppImpar) << noFlow
                                          << 4800 << 7 << two << int(TParityBits::prOdd)
                                          << int(TFlowControl::fcNone);
    QTest::newRow("stop bits 1.5") << 1200 << 5 << 1.5 << int(TParidadePeriferico::ppMarca)
                                   << int(TControleFluxo::cfHardware) << 1200 << 5
                                   << int(TStopBits::sbOne5StopBits) << int(TParityBits::prMark)
                                   << int(TFlowControl::fcHardware);
    QTest::newRow("space parity, software flow") << 19200 << 8 << 1.0 << int(TParidadePeriferico::ppEspaco)
                                                 << int(TControleFluxo::cfSoftware) << 19200 << 8 << one
                                                 << int(TParityBits::prSpace) << int(TFlowControl::fcSoftware);
}

void PortRoutinesTest::scaleLineSettings()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(double, stopBits);
    QFETCH(int, parity);
    QFETCH(int, flow);
    QFETCH(int, expectBaud);
    QFETCH(int, expectData);
    QFETCH(int, expectStop);
    QFETCH(int, expectParity);
    QFETCH(int, expectFlow);

    ScriptedPrompts prompts;
    PtyPair pty;
    qputenv("STATION_PORTS_COM3", pty.slavePath().toLocal8Bit());
    TComPort port;
    // These starting values are what the rejected rows fall back to, so they must differ from
    // every requested value.
    port.setBaudRate(2400);   // the port's current settings
    port.setDataBits(6);
    TParametrizacaoPeriferico p = scaleOn(QStringLiteral("COM3"));
    p.BitsSegundos = baud;
    p.BitsDados = dataBits;
    p.BitsParada = stopBits;
    p.Paridade = TParidadePeriferico(parity);
    p.ControleFluxo = TControleFluxo(flow);

    QVERIFY(AbrePortaBalanca(&port, p));
    QVERIFY(port.Connected());
    QCOMPARE(port.Port(), QStringLiteral("COM3"));
    QCOMPARE(port.BaudRate(), expectBaud);
    QCOMPARE(port.DataBits(), expectData);
    QCOMPARE(int(port.StopBits()), expectStop);
    QCOMPARE(int(port.Parity()), expectParity);
    QCOMPARE(int(port.FlowControl()), expectFlow);
    // Reads the terminal's own line settings, so the check covers the speed applied to the device
    // and not only the port object's property.
    const termios line = pty.lineSettings();
    QCOMPARE(uint(cfgetospeed(&line)), speedCode(expectBaud));
    QVERIFY(prompts.isEmpty());
    FechaPorta(&port);
    qunsetenv("STATION_PORTS_COM3");
}

// On a reader, 115200 and 57600 both end at 9600, while 19200 and 2400 are applied as given.
void PortRoutinesTest::readerLineSettingsAndPackets_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("expectBaud");
    QTest::newRow("115200 ignored on a reader") << 115200 << 9600;
    QTest::newRow("57600 ignored on a reader") << 57600 << 9600;
    QTest::newRow("19200 applied") << 19200 << 19200;
    QTest::newRow("2400 applied") << 2400 << 2400;
}

void PortRoutinesTest::readerLineSettingsAndPackets()
{
    QFETCH(int, baud);
    QFETCH(int, expectBaud);

    ScriptedPrompts prompts;
    PtyPair pty;
    qputenv("STATION_PORTS_COM2", pty.slavePath().toLocal8Bit());
    TComPort port;
    // The object name selects the reader component and is also the section name used in PORT.INI.
    port.setObjectName(QStringLiteral("ComPortLeitor"));
    TComDataPacket packet;
    QStringList codes;
    // Collects every complete packet the packet object delivers from the port.
    packet.OnPacket = [&](QObject *, const QString &code) { codes << code; };

    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("COM2");
    p.BitsSegundosLeitor = baud;
    p.BitsDadosLeitor = 7;
    p.BitsParadaLeitor = 1;
    p.ParidadeLeitor = TParidadePeriferico::ppPar;
    p.StringInicioLeitor = QStringLiteral("<");
    p.StringFimLeitor = QStringLiteral(">");

    QVERIFY(AbrePortaLeitor(&port, &packet, p));
    QVERIFY(port.Connected());
    QCOMPARE(port.BaudRate(), expectBaud);
    QCOMPARE(port.DataBits(), 7);
    QCOMPARE(port.Parity(), TParityBits::prEven);
    // Opening the reader also binds the packet object to this port.
    QCOMPARE(packet.ComPort(), &port);

    pty.send(QByteArray("noise<78912345"));
    pty.send(QByteArray("67895>"));
    QTRY_COMPARE(codes, QStringList{QStringLiteral("<7891234567895>")});
    QVERIFY(prompts.isEmpty());
    FechaPorta(&port);
    qunsetenv("STATION_PORTS_COM2");
}

// A COM name mapped to a missing device: the scale open fails with one warning naming "COM9", and
// a reader on the same name gives a second warning whose text starts differently.
void PortRoutinesTest::unavailableScalePortWarns()
{
    ScriptedPrompts prompts;
    qputenv("STATION_PORTS_COM9", kMissing.toLocal8Bit());
    TComPort port;
    QVERIFY(!AbrePortaBalanca(&port, scaleOn(QStringLiteral("COM9"))));
    QVERIFY(!port.Connected());
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().style, PromptStyle::Warning);
    QCOMPARE(prompts.last().caption, QStringLiteral(".:: Advertência ::."));
    QCOMPARE(prompts.last().text,
             QStringLiteral("Porta de Comunicação parametrizada \"COM9\" não existe ou está indisponível."));

    TComDataPacket packet;
    TParametrizacaoPeriferico reader;
    reader.Parametrizado = true;
    reader.PortaComunicacaoLeitor = QStringLiteral("COM9");
    QVERIFY(!AbrePortaLeitor(&port, &packet, reader));
    QCOMPARE(prompts.count(), 2);
    QCOMPARE(prompts.last().caption, QStringLiteral(".:: Advertência ::."));
    QCOMPARE(prompts.last().text,
             QStringLiteral("Leitor Serial parametrizado \"COM9\" não existe ou está indisponível."));
    qunsetenv("STATION_PORTS_COM9");
}

// A port held by a TComPort in this process reports unavailable; a second component on it is
// refused with a warning, while reopening the component that holds it succeeds without a new
// prompt.
void PortRoutinesTest::portOpenedHereIsUnavailable()
{
    ScriptedPrompts prompts;
    PtyPair pty;
    QVERIFY(PortaSerialDisponivel(pty.slavePath()));
    TComPort first;
    first.setPort(pty.slavePath());
    first.Open();
    QVERIFY(!PortaSerialDisponivel(pty.slavePath()));

    // A second component on the same port: refused with the warning, the first keeps it.
    TComPort second;
    QVERIFY(!AbrePortaBalanca(&second, scaleOn(pty.slavePath())));
    QVERIFY(!second.Connected());
    QVERIFY(first.Connected());
    QCOMPARE(prompts.count(), 1);

    // Opening the same component again closes it first, so it succeeds.
    QVERIFY(AbrePortaBalanca(&first, scaleOn(pty.slavePath())));
    QCOMPARE(prompts.count(), 1);
    FechaPorta(&first);
    QVERIFY(PortaSerialDisponivel(pty.slavePath()));

    // A missing path and an empty name are both unavailable.
    QVERIFY(!PortaSerialDisponivel(kMissing));
    QVERIFY(!PortaSerialDisponivel(QString()));
}

// Two-digit names such as COM12 resolve through their own STATION_PORTS_COM12 variable, both in
// the availability check and when opening.
void PortRoutinesTest::highPortNumbersAreFound()
{
    PtyPair pty;
    qputenv("STATION_PORTS_COM12", pty.slavePath().toLocal8Bit());
    QVERIFY(PortaSerialDisponivel(QStringLiteral("COM12")));
    TComPort port;
    QVERIFY(AbrePortaBalanca(&port, scaleOn(QStringLiteral("COM12"))));
    FechaPorta(&port);
    qunsetenv("STATION_PORTS_COM12");
}

// A plain QObject is not a known scale component, and a TClientSocket is not a known reader
// component: each gives the same warning and false.
void PortRoutinesTest::unknownComponentWarns()
{
    ScriptedPrompts prompts;
    QObject other;
    QVERIFY(!AbrePortaBalanca(&other, scaleOn(QStringLiteral("COM1"))));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().caption, QStringLiteral(".:: Advertência ::."));
    QCOMPARE(prompts.last().text,
             QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));

    TClientSocket socket;
    TComDataPacket packet;
    QVERIFY(!AbrePortaLeitor(&socket, &packet, scaleOn(QStringLiteral("COM1"))));
    QCOMPARE(prompts.count(), 2);
    QCOMPARE(prompts.last().text,
             QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
    // Closing a component of an unknown kind does nothing and raises no error.
    FechaPorta(&other);   // anything else is left alone
}

// With default parameters the scale is unconfigured: it takes port, baud rate and parity from the
// PORT.INI section named after its object name, but stays closed and returns false without a
// prompt.
void PortRoutinesTest::unconfiguredTerminalTakesSettingsFileWithoutOpening()
{
    ScriptedPrompts prompts;
    PtyPair pty;
    {
        QSettings ini(portIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ComPortBalanca/Port"), pty.slavePath());
        ini.setValue(QStringLiteral("ComPortBalanca/BaudRate"), 4800);
        ini.setValue(QStringLiteral("ComPortBalanca/Parity"), QStringLiteral("Even"));
    }
    TComPort port;
    port.setObjectName(QStringLiteral("ComPortBalanca"));
    QVERIFY(!AbrePortaBalanca(&port, TParametrizacaoPeriferico()));
    QVERIFY(!port.Connected());
    QCOMPARE(port.Port(), pty.slavePath());
    QCOMPARE(port.BaudRate(), 4800);
    QCOMPARE(port.Parity(), TParityBits::prEven);
    QVERIFY(prompts.isEmpty());
}

// An unconfigured reader, unlike the scale, opens the port named in PORT.INI with the stored baud
// rate.
void PortRoutinesTest::unconfiguredReaderOpensPortOfSettingsFile()
{
    ScriptedPrompts prompts;
    PtyPair pty;
    {
        QSettings ini(portIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ComPortLeitor/Port"), pty.slavePath());
        ini.setValue(QStringLiteral("ComPortLeitor/BaudRate"), 19200);
    }
    TComPort port;
    port.setObjectName(QStringLiteral("ComPortLeitor"));
    TComDataPacket packet;
    QVERIFY(AbrePortaLeitor(&port, &packet, TParametrizacaoPeriferico()));
    QVERIFY(port.Connected());
    QCOMPARE(port.BaudRate(), 19200);
    QVERIFY(prompts.isEmpty());
    FechaPorta(&port);
}

// Opening writes no PORT.INI; closing a connected port writes it, and a later unconfigured scale
// gets back the COM name (not the pseudo-terminal path), 38400, two stop bits and odd parity.
void PortRoutinesTest::closingStoresSettings()
{
    PtyPair pty;
    qputenv("STATION_PORTS_COM5", pty.slavePath().toLocal8Bit());
    TComPort port;
    port.setObjectName(QStringLiteral("ComPortBalanca"));
    TParametrizacaoPeriferico p = scaleOn(QStringLiteral("COM5"));
    p.BitsSegundos = 38400;
    p.BitsParada = 2;
    p.Paridade = TParidadePeriferico::ppImpar;
    QVERIFY(AbrePortaBalanca(&port, p));
    QVERIFY(!QFile::exists(portIni()));

    FechaPorta(&port);
    QVERIFY(!port.Connected());
    QVERIFY(QFile::exists(portIni()));

    // What was stored is what a later unconfigured start gets back.
    TComPort later;
    later.setObjectName(QStringLiteral("ComPortBalanca"));
    QVERIFY(!AbrePortaBalanca(&later, TParametrizacaoPeriferico()));
    QCOMPARE(later.Port(), QStringLiteral("COM5"));
    QCOMPARE(later.BaudRate(), 38400);
    QCOMPARE(later.StopBits(), TStopBits::sbTwoStopBits);
    QCOMPARE(later.Parity(), TParityBits::prOdd);

    // A port that is not connected stores nothing.
    QFile::remove(portIni());
    FechaPorta(&later);
    QVERIFY(!QFile::exists(portIni()));
    qunsetenv("STATION_PORTS_COM5");
}

// The settings go to the given folder and file name; a folder that is only spaces falls back to
// the temporary folder, an unwritable folder is skipped without an error, and a socket writes no
// file.
void PortRoutinesTest::storingSettingsInGivenOrTemporaryFolder()
{
    QTemporaryDir other;
    TComPort port;
    port.setObjectName(QStringLiteral("ComPortLeitor"));
    port.setPort(QStringLiteral("COM6"));
    GravaConfiguracaoPorta(&port, other.path(), QStringLiteral("SCANNER.INI"));
    QSettings given(other.filePath(QStringLiteral("SCANNER.INI")), QSettings::IniFormat);
    QCOMPARE(given.value(QStringLiteral("ComPortLeitor/Port")).toString(), QStringLiteral("COM6"));

    GravaConfiguracaoPorta(&port, QStringLiteral("   "), QStringLiteral("PORT.INI"));
    QSettings temp(portIni(), QSettings::IniFormat);
    QCOMPARE(temp.value(QStringLiteral("ComPortLeitor/Port")).toString(), QStringLiteral("COM6"));

    // An unwritable place and a non-serial component are ignored without an error.
    GravaConfiguracaoPorta(&port, QStringLiteral("/proc/no-such-folder"), QStringLiteral("PORT.INI"));
    TClientSocket socket;
    GravaConfiguracaoPorta(&socket, other.path(), QStringLiteral("SOCKET.INI"));
    QVERIFY(!QFile::exists(other.filePath(QStringLiteral("SOCKET.INI"))));
}

// LeituraTestePorta opens the given path on the port and returns what is waiting: empty for a
// silent device, with the port left connected on that path.
void PortRoutinesTest::probeReadsWhatTheDeviceSent()
{
    PtyPair pty;
    TComPort port;
    QCOMPARE(LeituraTestePorta(&port, pty.slavePath()), QString());   // silent device
    QVERIFY(port.Connected());
    QCOMPARE(port.Port(), pty.slavePath());

    pty.send(QByteArray("\x02" "E001234\r"));
    // A second probe on the same path returns the bytes sent since the first probe, unchanged.
    QCOMPARE(LeituraTestePorta(&port, pty.slavePath()), QStringLiteral("\x02" "E001234\r"));

    // A port that cannot be opened gives the empty text, not an error.
    QCOMPARE(LeituraTestePorta(&port, kMissing), QString());
    QVERIFY(!port.Connected());
    // A failed open still leaves the requested path as the port name, with the port disconnected.
    QCOMPARE(port.Port(), kMissing);
}

// A TCP scale: AbrePortaBalanca returns false even when the connection will succeed, and
// AguardaConexaoBalanca reports the outcome, true once the socket is active.
void PortRoutinesTest::tcpScaleConnects()
{
    ScriptedPrompts prompts;
    QTcpServer server;
    QVERIFY(listenLow(server));
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    // listenLow keeps the port below 32000, so this cast keeps it positive.
    p.balancaIpPorta = qint16(server.serverPort());

    TClientSocket client;
    QString received;
    client.OnRead = [&](QObject *, TClientSocket *s) { received += s->ReceiveText(); };
    QVERIFY(!AbrePortaBalanca(&client, p));   // TCP opening never reports success itself
    QVERIFY(AguardaConexaoBalanca(&client));
    QVERIFY(client.Active());
    QVERIFY(prompts.isEmpty());

    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *scale = server.nextPendingConnection();
    scale->write("\x02" "E001500\r");
    scale->flush();
    // Whatever the scale side writes reaches OnRead as text, byte for byte.
    QTRY_COMPARE(received, QStringLiteral("\x02" "E001500\r"));

    FechaPorta(&client);
    QVERIFY(!client.Active());
}

// The probe server closes at the end of its block, so the port is free and the connection is
// refused; the OnError handler zeroes the error code it receives.
void PortRoutinesTest::unreachableTcpScaleWarns()
{
    ScriptedPrompts prompts;
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(listenLow(probe));
        port = probe.serverPort();
    }
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = qint16(port);
    TClientSocket client;
    client.OnError = [](QObject *, TClientSocket *, TErrorEvent, int &code) { code = 0; };
    QVERIFY(!AbrePortaBalanca(&client, p));
    // Opening itself gives no prompt; the warning comes only from AguardaConexaoBalanca and names
    // the target as address:port.
    QVERIFY(prompts.isEmpty());
    QVERIFY(!AguardaConexaoBalanca(&client));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().caption, QStringLiteral(".:: Advertência ::."));
    QCOMPARE(prompts.last().text, QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" "
                                                 "não existe ou está indisponível.").arg(port));
}

// No IP address is given: the open fails at once with a warning whose text starts with ":9100" and
// a carriage return and continues with more text.
void PortRoutinesTest::tcpScaleWithoutAddressWarns()
{
    ScriptedPrompts prompts;
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIpPorta = 9100;
    TClientSocket client;
    QVERIFY(!AbrePortaBalanca(&client, p));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().caption, QStringLiteral(".:: Advertência ::."));
    QVERIFY2(prompts.last().text.startsWith(
                 QStringLiteral("Não foi possível abrir a porta de comunicação \":9100\r")),
             qPrintable(prompts.last().text));
    QVERIFY(prompts.last().text.size() > QStringLiteral("Não foi possível abrir a porta de comunicação \":9100\r").size());
}

QTEST_MAIN(PortRoutinesTest)
#include "port_routines_test.moc"

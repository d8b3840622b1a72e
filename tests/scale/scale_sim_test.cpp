// The scale simulator played against the station's own port components and frame parser:
// its frame shapes, a polled scale on a pseudo-terminal, a continuous TCP stream, and
// weights typed on its standard input.

#include "platform/client_socket.h"
#include "platform/com_data_packet.h"
#include "platform/com_port.h"
#include "scale/frame_parser.h"
#include "scale/port_routines.h"
#include "support/scripted_prompts.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace station;

namespace {

// One-character control strings shared by several tests as packet start and stop markers and in
// expected frames; each test that needs other markers builds them locally.
const QString STX = QString(QChar(2));
const QString ETX = QString(QChar(3));
const QString CR = QString(QChar(13));

// A running simulator; its first output line says where it serves.
class Sim {
public:
    // Starts the simulator, waits up to 10 s for it to start, then waits in 200 ms slices until a
    // whole line is ready or the process stops running, and keeps that line trimmed as the
    // address. If the start fails, the address stays empty, so each caller's startsWith check
    // fails instead of hanging.
    explicit Sim(const QStringList &args)
    {
        m_p.setProgram(QStringLiteral(SCALE_SIM_PATH));
        m_p.setArguments(args);
        m_p.start();
        if (!m_p.waitForStarted(10000))
            return;
        while (!m_p.canReadLine() && m_p.state() == QProcess::Running)
            m_p.waitForReadyRead(200);
        m_where = QString::fromLocal8Bit(m_p.readLine()).trimmed();
    }
    // Kills the simulator and waits up to 5 s for it to end. Because each test holds Sim as a
    // local, this also runs when a QVERIFY returns early, so no simulator outlives its test.
    ~Sim()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    QString where() const { return m_where; }
    // Exposes the process so a test can write to the simulator's standard input.
    QProcess &process() { return m_p; }

private:
    QProcess m_p;
    QString m_where;
};

// One parsed reading. Tests compare weights with a 1e-9 tolerance, not exact equality.
struct Weighed {
    double weight;
    bool stable;
};

// Parameters for a configured serial scale at 9600 bits per second, 8 data bits and 1 stop bit on
// the named port.
TParametrizacaoPeriferico serialScale(const QString &port)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = port;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    return p;
}

} // namespace

class ScaleSimTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_temp;

private slots:
    // Points STATION_PATHS_TEMP at a directory that exists as long as the test object does.
    void initTestCase() { qputenv("STATION_PATHS_TEMP", m_temp.path().toLocal8Bit()); }
    void helpExplainsTheOptions();
    void badOptionsAreRefused();
    void busyTcpPortFailsLoudly();
    void frameShapes_data();
    void frameShapes();
    void toledoChecksumFollowsTheFrame();
    void polledScaleOnSerialPort();
    void continuousTcpStream_data();
    void continuousTcpStream();
    void weightsTypedOnStandardInput();
};

// --help must exit with code 0, and its standard output must name every option and some models. A
// missing word is reported as the failure message.
void ScaleSimTest::helpExplainsTheOptions()
{
    QProcess p;
    p.start(QStringLiteral(SCALE_SIM_PATH), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const char *word : {"--tcp", "--pty", "--model", "--script", "--stdin", "--poll", "toledo", "lider",
                             "libratek", "digitron"})
        QVERIFY2(help.contains(QLatin1String(word)), word);
}

void ScaleSimTest::badOptionsAreRefused()
{
    // Each argument list must end with exit code 2: no options, --tcp together with --pty, an
    // unlisted model, and three malformed scripts.
    const QList<QStringList> cases{
        {},
        {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--pty")},
        {QStringLiteral("--pty"), QStringLiteral("--model"), QStringLiteral("mettler")},
        {QStringLiteral("--pty"), QStringLiteral("--script"), QStringLiteral("12,5 kg")},
        {QStringLiteral("--pty"), QStringLiteral("--script"), QStringLiteral("-1000000")},
        {QStringLiteral("--pty"), QStringLiteral("--script"), QStringLiteral("1 tare=x")},
    };
    for (const QStringList &args : cases) {
        QProcess p;
        p.start(QStringLiteral(SCALE_SIM_PATH), args);
        QVERIFY(p.waitForFinished(10000));
        // The joined arguments name the failing case in the message.
        QVERIFY2(p.exitCode() == 2, qPrintable(args.join(QLatin1Char(' '))));
    }
}

void ScaleSimTest::busyTcpPortFailsLoudly()
{
    // A port another program holds: the simulator says so and ends with an error, rather
    // than running without serving anyone (the demo then moves to another port).
    QTcpServer holder;
    // Port 0 lets the system pick a free port. The holder keeps it bound, so the simulator's own
    // listen on it must fail.
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(holder.serverPort());
    QProcess p;
    p.start(QStringLiteral(SCALE_SIM_PATH), {QStringLiteral("--tcp"), port, QStringLiteral("--script"), QStringLiteral("1")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    // An empty standard output means the address line was never printed, so a Sim built this way
    // would get an empty address.
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("cannot listen on 127.0.0.1:") + port), qPrintable(err));
}

void ScaleSimTest::frameShapes_data()
{
    // start and stop are the packet splitter's markers, and frame is the whole packet expected,
    // markers included.
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("frame");

    const QString SOH = QString(QChar(1));
    const QString LF = QString(QChar(10));
    // Generic frames carry a status letter and then six digits with three implied decimals: "1.5"
    // is E (stable) then 001500, and "12.345 u" is O then 012345.
    QTest::newRow("generic stable") << "generic" << "1.5" << STX << CR << STX + "E001500" + CR;
    QTest::newRow("generic unstable") << "generic" << "12.345 u" << STX << CR << STX + "O012345" + CR;
    // Toledo-type: STX, SWA ("-": three decimals), SWB, SWC, weight, tare, CR (the checksum
    // follows the packet).
    QTest::newRow("toledo: stable gross") << "toledo" << "1.234" << STX << CR << STX + "-0 001234000000" + CR;
    QTest::newRow("toledo: in motion") << "toledo" << "1.234 motion" << STX << CR << STX + "-8 001234000000" + CR;
    // A negative weight keeps its magnitude in the digits, and only SWB changes. Net adds the tare
    // in the last six digits (0.5 gives 000500), and overload zeroes both fields.
    QTest::newRow("toledo: negative") << "toledo" << "-1.234" << STX << CR << STX + "-2 001234000000" + CR;
    QTest::newRow("toledo: net with its tare") << "toledo" << "1.234 tare=0.5" << STX << CR
                                               << STX + "-1 001234000500" + CR;
    QTest::newRow("toledo: out of range") << "toledo" << "1 overload" << STX << CR << STX + "-4 000000000000" + CR;
    // Prix sends five digits without a point (1.234 gives 01234). Motion, a negative weight and
    // overload replace all five with I, N or S.
    QTest::newRow("prix: stable") << "prix" << "1.234" << STX << ETX << STX + "01234" + ETX;
    QTest::newRow("prix: in motion") << "prix" << "1.234 u" << STX << ETX << STX + "IIIII" + ETX;
    QTest::newRow("prix: negative") << "prix" << "-0.5" << STX << ETX << STX + "NNNNN" + ETX;
    QTest::newRow("prix: overload") << "prix" << "1 overload" << STX << ETX << STX + "SSSSS" + ETX;
    // Here SOH starts the packet and STX ends it.
    QTest::newRow("lider: SOH, weight with its point, blank, status, STX")
        << "lider" << "1.5" << SOH << STX << SOH + "01.500 E" + STX;
    QTest::newRow("lider unstable") << "lider" << "1.5 u" << SOH << STX << SOH + "01.500 I" + STX;
    // Libratek has no start marker and ends on LF. With 1.234 and tare 0.5, the gross is 001.734,
    // the tare 000.500 and the net 001.234. A negative value keeps the seven-character width
    // (-01.234).
    QTest::newRow("libratek (WT1000): status, gross, tare, net") << "libratek" << "1.234 tare=0.5" << QString()
                                                                 << LF << "0,001.734,000.500,001.234" + CR + LF;
    QTest::newRow("libratek unstable negative") << "libratek" << "-1.234 u" << QString() << LF
                                                << "1,-01.234,000.000,-01.234" + CR + LF;
    // WT3000 gives ST or US for stability, GS or NT for gross or net (a tare selects NT), and OL
    // on overload.
    QTest::newRow("wt3000: stable gross") << "wt3000" << "0.298" << QString() << LF << "ST,GS,+   0.298  kg" + CR + LF;
    QTest::newRow("wt3000: net in motion") << "wt3000" << "0.298 u tare=1" << QString() << LF
                                           << "US,NT,+   0.298  kg" + CR + LF;
    QTest::newRow("wt3000: overload") << "wt3000" << "1 overload" << QString() << LF << "OL,GS,+   1.000  kg" + CR + LF;
    QTest::newRow("digitron: status, weight with its point, CR") << "digitron" << "0.75 u" << QString() << CR
                                                                  << "O00.750" + CR;
}

void ScaleSimTest::frameShapes()
{
    QFETCH(QString, model);
    QFETCH(QString, script);
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QString, frame);

    // --pty makes the simulator serve on a pseudo-terminal, whose /dev path becomes the address.
    Sim sim({QStringLiteral("--pty"), QStringLiteral("--poll"), QStringLiteral("5"), QStringLiteral("--model"),
             model, QStringLiteral("--script"), script});
    QVERIFY(sim.where().startsWith(QLatin1String("/dev/")));
    TComPort port;
    port.setPort(sim.where());
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(start);
    packet.setStopString(stop);
    QStringList got;
    // Collects every packet the splitter cuts; the expected frames include the start and stop
    // strings.
    packet.OnPacket = [&](QObject *, const QString &p) { got << p; };
    port.Open();
    // Character 5 is the read request a polled simulator answers. QTRY_COMPARE keeps the event
    // loop running until the packet arrives or its timeout ends.
    port.SendChar(QChar(5));
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(got.at(0), frame);
}

void ScaleSimTest::toledoChecksumFollowsTheFrame()
{
    // The published example: 599.999 kg gives the checksum STX; a stream of such frames reaches
    // the station whole, one packet per frame.
    Sim sim({QStringLiteral("--pty"), QStringLiteral("--poll"), QStringLiteral("5"), QStringLiteral("--model"),
             QStringLiteral("toledo"), QStringLiteral("--script"), QStringLiteral("599.999")});
    QVERIFY(sim.where().startsWith(QLatin1String("/dev/")));
    TComPort port;
    port.setPort(sim.where());
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(STX);
    packet.setStopString(CR);
    QStringList got;
    packet.OnPacket = [&](QObject *, const QString &p) { got << p; };
    port.Open();
    // Three requests are sent back to back. The checksum byte after each CR equals the start
    // string here, yet exactly three packets must arrive, each equal to the frame.
    for (int i = 0; i < 3; ++i)
        port.SendChar(QChar(5));
    QTRY_COMPARE(got.size(), 3);
    for (const QString &p : std::as_const(got))
        QCOMPARE(p, STX + "-0 599999000000" + CR);
}

void ScaleSimTest::polledScaleOnSerialPort()
{
    // The station's path for a polled generic scale: the port routines open the mapped
    // COM port, the packet splitter cuts STX..CR, the parser reads stability at 2 and the
    // weight at 3; every read command gets the next reading of the script.
    testsupport::ScriptedPrompts prompts;
    // The script has four readings. The fifth request below still gets 12.345 stable, so after the
    // script ends the simulator repeats its last reading.
    Sim sim({QStringLiteral("--pty"), QStringLiteral("--poll"), QStringLiteral("5"), QStringLiteral("--script"),
             QStringLiteral("0, 12.340 unstable, 12.345 stable x2")});
    QVERIFY(sim.where().startsWith(QLatin1String("/dev/")));
    // Maps the name COM1 to the pseudo-terminal, so the port routines can open the simulator under
    // the station's port name. It is unset at the end of the test.
    qputenv("STATION_PORTS_COM1", sim.where().toLocal8Bit());

    TComPort port;
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(STX);
    packet.setStopString(CR);
    QVERIFY(AbrePortaBalanca(&port, serialScale(QStringLiteral("COM1"))));

    TBalanca parser;
    // Positions count STX as 1. In STX E 012340 CR, the stability letter is at 2 and the six
    // weight digits start at 3, so with three decimals this reads 12.340.
    parser.setPosicaoCaracterEstabilizacao(2);
    parser.setCaracterPesoEstavel(QStringLiteral("E"));
    parser.setPosicaoInicioPeso(3);
    parser.setTamanhoPeso(6);
    parser.setCasasDecimaisPeso(3);
    parser.setUtilizaEstabilizacaoBalanca(1);
    QVector<Weighed> readings;
    // Each packet is parsed as soon as it is cut, and the parser's weight and stability are
    // recorded in arrival order.
    packet.OnPacket = [&](QObject *, const QString &frame) {
        parser.processarString(frame);
        readings.append({double(parser.Peso()), parser.PesoEstavel()});
    };

    const QVector<Weighed> expected{{0, true}, {12.34, false}, {12.345, true}, {12.345, true}, {12.345, true}};
    // One request per expected reading, waiting for each answer before the next, so reading i
    // always matches the script's i-th entry.
    for (int i = 0; i < expected.size(); ++i) {
        port.SendChar(QChar(5));
        QTRY_COMPARE(readings.size(), i + 1);
        QVERIFY2(qAbs(readings.at(i).weight - expected.at(i).weight) < 1e-9, qPrintable(QString::number(i)));
        QCOMPARE(readings.at(i).stable, expected.at(i).stable);
    }
    QVERIFY(prompts.isEmpty());
    FechaPorta(&port);
    qunsetenv("STATION_PORTS_COM1");
}

void ScaleSimTest::continuousTcpStream_data()
{
    // The value goes to setTamanhoBuffer; 0 stands for a frame length that is not set.
    QTest::addColumn<int>("frameLength");
    QTest::newRow("frame length 8") << 8;
    QTest::newRow("frame length not set: 25 characters") << 0;
}

void ScaleSimTest::continuousTcpStream()
{
    QFETCH(int, frameLength);
    Sim sim({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--interval"), QStringLiteral("5"),
             QStringLiteral("--loop"), QStringLiteral("--script"),
             QStringLiteral("0 x3, 2.500 unstable x3, 2.500 stable x6, 0 x3")});
    QVERIFY(sim.where().startsWith(QLatin1String("127.0.0.1:")));

    // Over TCP the frame is cut after the start character, so positions are one less.
    TBalanca parser;
    parser.setPosicaoCaracterEstabilizacao(1);
    parser.setCaracterPesoEstavel(QStringLiteral("E"));
    parser.setPosicaoInicioPeso(2);
    parser.setTamanhoPeso(6);
    parser.setCasasDecimaisPeso(3);
    parser.setUtilizaEstabilizacaoBalanca(1);
    parser.setTamanhoBuffer(qint16(frameLength));
    // The start character is given by its code, 2, the same value as STX.
    parser.setCaracterInicioString(2);

    TClientSocket client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(sim.where().section(QLatin1Char(':'), 1).toInt());
    QVector<Weighed> readings;
    client.OnRead = [&](QObject *, TClientSocket *s) {
        // geraStringLeitura turns the received text into a frame. Blank results are dropped, and
        // only readings the parser marks as processed are recorded.
        const QString frame = parser.geraStringLeitura(s->ReceiveText());
        if (frame.trimmed().isEmpty())
            return;
        parser.processarString(frame);
        if (parser.StringProcessada())
            readings.append({double(parser.Peso()), parser.PesoEstavel()});
    };
    client.Open();
    auto seen = [&](double w, bool stable) {
        for (const Weighed &r : readings)
            if (qAbs(r.weight - w) < 1e-9 && r.stable == stable)
                return true;
        return false;
    };
    // Because the stream loops, the order of readings is not checked, only that all three states
    // appear within 15 s. Every recorded weight must then be 0 or 2.5, so no frame cut at the
    // wrong place may yield another value.
    QTRY_VERIFY_WITH_TIMEOUT(seen(2.5, true) && seen(2.5, false) && seen(0, true), 15000);
    for (const Weighed &r : readings)
        QVERIFY2(qAbs(r.weight) < 1e-9 || qAbs(r.weight - 2.5) < 1e-9, qPrintable(QString::number(r.weight)));
}

void ScaleSimTest::weightsTypedOnStandardInput()
{
    // --stdin with no script: the weights come from lines written to the process.
    Sim sim({QStringLiteral("--pty"), QStringLiteral("--poll"), QStringLiteral("5"), QStringLiteral("--stdin")});
    QVERIFY(sim.where().startsWith(QLatin1String("/dev/")));
    TComPort port;
    port.setPort(sim.where());
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(STX);
    packet.setStopString(CR);
    QStringList got;
    packet.OnPacket = [&](QObject *, const QString &p) { got << p; };
    port.Open();

    sim.process().write("7.5 u\n");
    // Until the line has been read the scale shows its held reading (0); poll until it
    // answers with the typed weight.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Each try sends a request and waits 20 ms. QTRY re-runs the lambda until the last
            // packet is O007500 (in motion, 7.500) or 10 s pass.
            port.SendChar(QChar(5));
            QTest::qWait(20);
            return !got.isEmpty() && got.last() == STX + "O007500" + CR;
        }(),
        10000);
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(ScaleSimTest)
#include "scale_sim_test.moc"

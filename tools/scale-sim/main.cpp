// scale-sim: a scale indicator for trying the labelling station without a scale. It serves
// weight frames on TCP (127.0.0.1) or on a pseudo-terminal it creates, following a weight
// script or weights typed on its standard input, continuously or answering a read command
// like a polled scale.

#include "frame_shapes.h"
#include "weight_script.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace scalesim;

namespace {

// Help text shown by --help. It restates the frame shapes built in frame_shapes.cpp, so a change
// to a model's bytes needs this text changed with it.
const char *const kDescription = R"(Plays a scale indicator for the labelling station.

Output (one of):
  --tcp PORT     serve frames on 127.0.0.1:PORT to every connected client (PORT 0: any
                 free port). The first line printed is "127.0.0.1:<port>".
  --pty          create a pseudo-terminal; the first line printed is its device path
                 (map a port to it with the setting ports/COMn or STATION_PORTS_COMn).

Weights:
  --script TEXT  steps separated by "," ";" or line breaks, one frame per step:
                 <kg> [stable|s|unstable|u] [xN]   e.g. "0, 12.340 unstable, 12.345 stable x5, 0"
                 Without --loop the last reading is held once the script ends.
  --stdin        read more steps (same syntax) from standard input, one or more per line.

Frames, byte for byte as the indicators' makers publish them (--model):
  generic   STX status WWWWWW CR          stability position 2, weight position 3, length 6;
                                          status E stable, O unstable (--stable-char ...)
  toledo    STX SWA SWB SWC WWWWWW TTTTTT CR checksum
                                          Toledo-type continuous output: SWA the decimals ("-"
                                          three, "," two), SWB "0" stable gross, "8" motion,
                                          "2" negative, "1" net (tare in TTTTTT), "4" out of
                                          range; the checksum may itself be STX
  prix      STX ddddd ETX                 a polled indicator's answer (use with --poll 5):
                                          IIIII in motion, NNNNN negative, SSSSS overload
  lider     SOH WW.WWW SP E|I STX         the weight with its point, E stable, I unstable
  libratek  S,BBB.BBB,TTT.TTT,LLL.LLL CR LF   WT1000 style: 0 stable, 1 unstable; gross,
                                          tare, net
  wt3000    ST,GS,+   0.298  kg CR LF     WT3000 style: ST/US/OL, GS/NT, sign, weight, unit
  digitron  status WW.WWW CR              status byte, weight with its point
  WWWWWW is the weight times 10^decimals. Steps may say "motion", "overload", "tare=0.500"
  (the indicator shows net) and a negative weight ("-1.234").
  Station parameters for each kind: README.md, "Connecting a real indicator".
  Generic frame: CaracterInicio 2, CaracterFim 13, TamanhoString 6, NumeroDecimais 3,
  CARACTER_ESTAB E; serial: POSICOES_ESTAB 2, POSICOES_PESO 3; TCP: POSICOES_ESTAB 1,
  POSICOES_PESO 2 and TAMANHO_BUFFER 8 (or 0).

Polled scale:
  --poll CODE    send nothing by itself; answer each received character with this code
                 (e.g. 5 for ENQ) with one frame.
)";

// Makes a frame readable for --print-frames. Printable ASCII stays, and every other byte becomes
// its decimal code in angle brackets, so a generic stable frame of 12.345 reads "<2>E012345<13>".
QString escaped(const QByteArray &frame)
{
    QString out;
    for (char c : frame) {
        const uchar u = uchar(c);
        if (u < 32 || u > 126)
            out += QStringLiteral("<%1>").arg(u);
        else
            out += QLatin1Char(c);
    }
    return out;
}

// One simulated indicator. main fills the public settings, opens one output (TCP or
// pseudo-terminal) and may add standard input. It then either starts the timer or relies on poll
// characters. Both paths end in send, which takes the next reading and writes one frame.
class Simulator : public QObject {
public:
    FrameFormat format;
    QVector<Reading> script;
    bool loop = false;
    bool once = false;
    bool printFrames = false;
    // -1 means no polling: onCommand then ignores every byte it receives.
    int pollCode = -1;

    // Listens on the loopback address only. With port 0 the system picks a port, and serverPort
    // reports it in the printed line. stdout is flushed so that a caller reading through a pipe
    // gets the address at once.
    bool startTcp(quint16 port)
    {
        if (!m_server.listen(QHostAddress::LocalHost, port)) {
            std::fprintf(stderr, "scale-sim: cannot listen on 127.0.0.1:%u: %s\n", port,
                         qPrintable(m_server.errorString()));
            return false;
        }
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_clients.append(s);
                // Each socket's bytes reach onCommand together with that socket, so a poll answer
                // is written to the asking client alone.
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onCommand(s->readAll(), s); });
                // A closed client leaves the list before it is deleted later, so send no longer
                // writes to it.
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    m_clients.removeAll(s);
                    s->deleteLater();
                });
            }
        });
        std::printf("127.0.0.1:%u\n", m_server.serverPort());
        std::fflush(stdout);
        return true;
    }

    bool startPty()
    {
        // A non-blocking master means the reads in the notifier and the writes in send never stall
        // the event loop.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        // grantpt and unlockpt must both succeed before the slave side can be opened.
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            std::perror("scale-sim: pseudo-terminal");
            return false;
        }
        const char *name = ::ptsname(m_master);
        // Keep one slave descriptor open in raw mode: frames wait in the line until the
        // station opens the port, and the line never echoes what the station sends.
        m_slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
        if (m_slave < 0) {
            std::perror("scale-sim: pseudo-terminal slave");
            return false;
        }
        // cfmakeraw turns off line editing and CR/LF translation, so the frame bytes pass through
        // the line as built.
        termios t {};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        // Bytes the station writes arrive on the master. They matter only for polling, and with no
        // socket attached the answer goes to every output.
        auto *n = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
        connect(n, &QSocketNotifier::activated, this, [this] {
            char buf[256];
            const ssize_t got = ::read(m_master, buf, sizeof buf);
            if (got > 0)
                onCommand(QByteArray(buf, int(got)), nullptr);
        });
        // The device path is the first output line, for the station's port setting.
        std::printf("%s\n", name);
        std::fflush(stdout);
        return true;
    }

    void readStdin()
    {
        // Each ready chunk is appended to m_stdin and only complete lines are parsed; a partial
        // line waits in m_stdin for its newline.
        auto *n = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(n, &QSocketNotifier::activated, this, [this, n] {
            char buf[1024];
            const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            // End of input or a read error disables the notifier, which would otherwise keep
            // firing for the same end of file.
            if (got <= 0) {
                n->setEnabled(false);
                return;
            }
            m_stdin.append(buf, int(got));
            int nl;
            while ((nl = m_stdin.indexOf('\n')) >= 0) {
                const QString line = QString::fromLocal8Bit(m_stdin.left(nl));
                m_stdin.remove(0, nl + 1);
                QString error;
                // A bad line is reported on standard error and the simulator keeps running with
                // the script it has.
                if (!parseScript(line, script, error))
                    std::fprintf(stderr, "scale-sim: %s\n", qPrintable(error));
            }
        });
    }

    void startTicking(int intervalMs)
    {
        // Each tick sends to every output. Ticking is started only when no poll code is set.
        connect(&m_tick, &QTimer::timeout, this, [this] { send(nullptr); });
        m_tick.start(intervalMs);
    }

private:
    // Steps through the script one reading per frame. With --loop the position wraps to 0 once
    // past the end. Without it the last reading is held, and an empty script keeps the initial
    // m_last. finished is true only on the call that takes the last step: for a 3-step script,
    // calls 1 and 2 give false, call 3 true, and the held readings after it false.
    Reading next(bool &finished)
    {
        finished = false;
        if (m_pos >= script.size() && loop && !script.isEmpty())
            m_pos = 0;
        if (m_pos < script.size()) {
            m_last = script.at(m_pos++);
            finished = m_pos == script.size();
        }
        return m_last;
    }

    void send(QTcpSocket *only)
    {
        bool finished = false;
        const Reading r = next(finished);
        const QByteArray frame = buildFrame(format, r.weight, r.stable, r.tare, r.overload);
        if (printFrames)
            std::fprintf(stderr, "%s\n", qPrintable(escaped(frame)));
        // The pseudo-terminal gets every frame whoever asked for it; only TCP clients are filtered
        // by `only`.
        if (m_master >= 0) {
            // Nobody reading and the line full: the frame is lost, as on a real line.
            if (::write(m_master, frame.constData(), size_t(frame.size())) < 0 && errno != EAGAIN)
                std::perror("scale-sim: write");
        }
        for (QTcpSocket *s : std::as_const(m_clients))
            if (!only || s == only)
                s->write(frame);
        // --once quits after the last step's frame unless --loop is set. The 200 ms delay leaves
        // the event loop time to write pending socket data before quitting.
        if (finished && once && !loop)
            QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    }

    void onCommand(const QByteArray &bytes, QTcpSocket *from)
    {
        // Each byte equal to the poll code answers with one frame, so a chunk holding two of them
        // gets two frames; all other bytes are ignored.
        if (pollCode < 0)
            return;
        for (char c : bytes)
            if (uchar(c) == uchar(pollCode))
                send(from);
    }

    QTcpServer m_server;
    QVector<QTcpSocket *> m_clients;
    QTimer m_tick;
    // Both stay -1 until startPty opens them; send tests m_master to know whether a
    // pseudo-terminal is in use.
    int m_master = -1;
    int m_slave = -1;
    // Standard-input text still waiting for its newline.
    QByteArray m_stdin;
    int m_pos = 0;
    // The reading sent before the script's first step, and held after its end or when the script
    // is empty.
    Reading m_last {0, true};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scale-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QString::fromUtf8(kDescription));
    cli.addHelpOption();
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Serve on 127.0.0.1:<port>."),
                                 QStringLiteral("port"));
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Create a pseudo-terminal and print its path."));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("generic (default), toledo, prix, lider, libratek (wt1000), wt3000 or digitron."),
                                   QStringLiteral("name"), QStringLiteral("generic"));
    const QCommandLineOption scriptOpt(QStringLiteral("script"), QStringLiteral("Weight script (see above)."),
                                       QStringLiteral("text"));
    const QCommandLineOption stdinOpt(QStringLiteral("stdin"), QStringLiteral("Read more weight steps from standard input."));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      QStringLiteral("Milliseconds between frames (default 200)."),
                                      QStringLiteral("ms"), QStringLiteral("200"));
    const QCommandLineOption loop(QStringLiteral("loop"), QStringLiteral("Repeat the script."));
    const QCommandLineOption once(QStringLiteral("once"), QStringLiteral("Exit after the script's last frame."));
    const QCommandLineOption poll(QStringLiteral("poll"),
                                  QStringLiteral("Polled scale: answer each character with this code with one frame."),
                                  QStringLiteral("code"));
    const QCommandLineOption decimals(QStringLiteral("decimals"),
                                      QStringLiteral("Implied decimals of the weight (default 3)."),
                                      QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption stableChar(QStringLiteral("stable-char"),
                                        QStringLiteral("Status character of a stable weight (default E)."),
                                        QStringLiteral("c"), QStringLiteral("E"));
    const QCommandLineOption unstableChar(QStringLiteral("unstable-char"),
                                          QStringLiteral("Status character of an unstable weight (default O)."),
                                          QStringLiteral("c"), QStringLiteral("O"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Code of the start character (default the model's: 2, STX; lider 1, SOH; libratek, wt3000 and digitron none)."),
                                   QStringLiteral("code"));
    const QCommandLineOption end(QStringLiteral("end"),
                                 QStringLiteral("Code of the end character (default the model's: 13, CR; prix 3, ETX; lider 2, STX; libratek and wt3000 10, LF)."),
                                 QStringLiteral("code"));
    const QCommandLineOption noChecksum(QStringLiteral("no-checksum"),
                                        QStringLiteral("toledo: no checksum byte after CR."));
    const QCommandLineOption print(QStringLiteral("print-frames"), QStringLiteral("Echo every frame sent on standard error."));
    cli.addOptions({tcp, pty, model, scriptOpt, stdinOpt, interval, loop, once, poll, decimals, stableChar,
                    unstableChar, start, end, print, noChecksum});
    cli.process(app);

    auto fail = [](const QString &message) {
        std::fprintf(stderr, "scale-sim: %s (see --help)\n", qPrintable(message));
        return 2;
    };
    // Exactly one output is allowed: giving both options or neither fails with exit code 2.
    if (cli.isSet(tcp) == cli.isSet(pty))
        return fail(QStringLiteral("choose one of --tcp PORT and --pty"));

    Simulator sim;
    if (!modelFromName(cli.value(model), sim.format.model))
        return fail(QStringLiteral("unknown model \"%1\"").arg(cli.value(model)));
    bool ok = false;
    // Reads an integer option within [lo, hi] into out. out is left untouched on failure, and
    // every caller turns false into exit code 2.
    auto number = [&](const QCommandLineOption &o, int lo, int hi, int &out) {
        const int v = cli.value(o).toInt(&ok);
        if (!ok || v < lo || v > hi)
            return false;
        out = v;
        return true;
    };
    if (!number(decimals, 0, 5, sim.format.decimals))
        return fail(QStringLiteral("--decimals takes 0 to 5"));
    // The model's defaults are set first and only replaced when --start or --end is given, so
    // "--model lider --start 0" sends no start byte.
    sim.format.startCode = defaultStartCode(sim.format.model);
    sim.format.checksum = !cli.isSet(noChecksum);
    if (cli.isSet(start) && !number(start, 0, 255, sim.format.startCode))
        return fail(QStringLiteral("--start takes a character code from 0 to 255"));
    sim.format.endCode = defaultEndCode(sim.format.model);
    if (cli.isSet(end) && !number(end, 0, 255, sim.format.endCode))
        return fail(QStringLiteral("--end takes a character code from 0 to 255"));
    // Each status option must be exactly one character; a character outside Latin-1 becomes '?'
    // after toLatin1.
    if (cli.value(stableChar).size() != 1 || cli.value(unstableChar).size() != 1)
        return fail(QStringLiteral("status characters are single characters"));
    sim.format.stableChar = cli.value(stableChar).toLatin1().at(0);
    sim.format.unstableChar = cli.value(unstableChar).toLatin1().at(0);
    int ms = 200;
    // The interval is checked even in poll mode, where no timer uses it.
    if (!number(interval, 1, 3600000, ms))
        return fail(QStringLiteral("--interval takes milliseconds from 1"));
    // A poll code keeps the timer off below, so frames go out only as answers.
    if (cli.isSet(poll) && !number(poll, 0, 255, sim.pollCode))
        return fail(QStringLiteral("--poll takes a character code from 0 to 255"));
    // A bad script stops the program with the parser's message before any output is opened.
    if (cli.isSet(scriptOpt)) {
        QString error;
        if (!parseScript(cli.value(scriptOpt), sim.script, error))
            return fail(error);
    }
    sim.loop = cli.isSet(loop);
    sim.once = cli.isSet(once);
    sim.printFrames = cli.isSet(print);

    // The port is checked only after every other option. A failure to listen exits with 1, not the
    // usage code 2.
    if (cli.isSet(tcp)) {
        int port = 0;
        if (!number(tcp, 0, 65535, port))
            return fail(QStringLiteral("--tcp takes a port from 0 to 65535"));
        if (!sim.startTcp(quint16(port)))
            return 1;
    } else if (!sim.startPty()) {
        return 1;
    }
    // Standard input is attached after the output is open, and its steps feed the same script the
    // timer or poll answers read from.
    if (cli.isSet(stdinOpt))
        sim.readStdin();
    if (sim.pollCode < 0)
        sim.startTicking(ms);
    return app.exec();
}

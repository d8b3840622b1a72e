// Label text through a real print spooler: a private CUPS scheduler (its own configuration,
// spool and socket in a temporary folder, never the system's) with raw queues whose printer
// is a backend that keeps every job in a file.

#include "core/error.h"
#include "labels/printer_output.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>
#include <unistd.h>

using namespace labels;

namespace {

// Returns an empty array when the file cannot be opened, so a capture file that no job has created
// yet reads the same as an empty one; the timed comparisons below keep polling until the job
// arrives.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any earlier content and sets the permissions only after closing, so the backend script
// gets its execute bit once its text is complete. A file that cannot be opened throws
// std::runtime_error instead of failing a QVERIFY.
void writeText(const QString &path, const QByteArray &text, QFile::Permissions perms)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text);
    f.close();
    f.setPermissions(perms);
}

// rwxr-xr-x, given to the folders and the backend so the scheduler, which runs its jobs as user
// lp, can enter and execute them inside a temporary folder that belongs to root.
const QFile::Permissions k755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

} // namespace

class PrintQueueTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The scheduler runs as a child in the foreground from initTestCase until cleanupTestCase,
    // which the last test also calls.
    QProcess m_cupsd;
    // Local socket inside the temporary folder. Every command-line tool gets it through -h, and
    // the library gets it through CUPS_SERVER and cupsSetServer.
    QString m_socket;

    // The capture file that a queue's device URI names, for example <tmp>/out/Escritorio.prn for
    // the queue Escritorio.
    QString out(const QString &queue) const { return m_dir.filePath("out/" + queue + ".prn"); }

    // Runs lpadmin against the private scheduler with a 60 s limit. Stderr is merged into the
    // output so that a timeout or a nonzero exit logs what lpadmin printed before returning false.
    bool admin(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("lpadmin"), QStringList{"-h", m_socket} + args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning() << "lpadmin" << args << p.readAll();
            return false;
        }
        return true;
    }
    // Runs lpstat, cupsreject or cupsaccept against the private socket. Only the exit status
    // counts, and their output is discarded.
    bool tool(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, QStringList{"-h", m_socket} + args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }
    // Removes any capture file left from earlier, then creates an enabled, accepting queue (-E).
    // The -m raw option means no filter changes the bytes, and the capture backend receives the
    // job through the device URI capture:<out path>.
    bool addQueue(const QString &name)
    {
        QFile::remove(out(name));
        return admin({"-p", name, "-E", "-v", "capture:" + out(name), "-m", "raw"});
    }

private slots:
    void initTestCase()
    {
        // The scheduler must start as root to switch to User lp, so without root the whole class
        // is skipped.
        if (::geteuid() != 0)
            QSKIP("the private print scheduler runs as root (with User lp), as the print system does");
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        QVERIFY2(!cupsd.isEmpty(), "cupsd is missing (Debian package cups)");
        QVERIFY(m_dir.isValid());
        const QString d = m_dir.path();
        // QTemporaryDir creates the folder for its owner only, and lp must be able to pass through
        // it to reach bin, out and tmp.
        QFile::setPermissions(d, k755);
        for (const char *sub : {"spool", "cache", "state", "log", "tmp", "out", "bin", "bin/backend", "bin/filter"})
            QVERIFY(QDir(d).mkpath(sub));
        QFile::setPermissions(d + "/bin", k755);
        QFile::setPermissions(d + "/bin/backend", k755);
        QFile::setPermissions(d + "/bin/filter", k755);
        // The backend runs as lp and creates or appends the capture files here, and the scheduler
        // writes its temporary files in tmp, so both folders are writable by everyone.
        QFile::setPermissions(d + "/out", k755 | QFile::WriteGroup | QFile::WriteOther);
        QFile::setPermissions(d + "/tmp", k755 | QFile::WriteGroup | QFile::WriteOther);
        // ServerBin points at the private bin folder, so the system's daemon helpers are linked in
        // beside the private backend and filter folders.
        QVERIFY(QFile::link("/usr/lib/cups/daemon", d + "/bin/daemon"));
        // The printer of every queue: appends each job to the file its device URI names.
        writeText(d + "/bin/backend/capture",
                  "#!/bin/sh\n"
                  "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture to a file\"'; exit 0; fi\n"
                  "out=${DEVICE_URI#capture:}\n"
                  "if [ $# -ge 6 ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n",
                  k755);
        m_socket = d + "/cups.sock";
        // The scheduler listens only on the socket, with browsing and the web interface off. Every
        // location is open and the default policy asks for no authentication, so lpadmin,
        // cupsreject and cupsaccept work here without a password.
        writeText(d + "/cupsd.conf",
                  ("Listen " + m_socket + "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n").toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // Every root, spool, cache, state, temp and log folder points into the temporary folder,
        // so nothing touches the system's scheduler files.
        writeText(d + "/cups-files.conf",
                  ("ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d + "/cache\nStateDir " + d
                   + "/state\nTempDir " + d + "/tmp\nServerBin " + d + "/bin\nErrorLog " + d + "/log/error_log\n"
                   "AccessLog " + d + "/log/access_log\nPageLog " + d + "/log/page_log\nFileDevice Yes\nUser lp\nGroup lp\n").toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // Clients of this process talk to the private scheduler only.
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        // With CUPS_SERVERROOT and HOME set to the private folder, client settings come from there
        // and not from the system or the user's home.
        qputenv("CUPS_SERVERROOT", d.toLocal8Bit());
        qputenv("HOME", d.toLocal8Bit());
        // Gives the printer output a write limit long enough for a job to pass through the
        // spooler.
        qputenv("STATION_PRINTER_WRITE_TIMEOUT_MS", "20000");
        // Points this process's libcups calls at the private socket, not only the programs it
        // starts.
        cupsSetServer(m_socket.toLocal8Bit().constData());

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground as the QProcess child, so terminate() reaches it. -c
        // and -s load the two private configuration files.
        m_cupsd.start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        QVERIFY(m_cupsd.waitForStarted(30000));
        // The socket file can appear before the scheduler answers, so this polls for up to 60 s
        // until lpstat -r also exits with 0.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_socket) && tool("lpstat", {"-r"}), 60000);
        // The generic label queue and the default queue; the tests treat the default queue
        // Escritorio as the system printer.
        QVERIFY(addQueue("Zebra_Generic_ZPL"));
        QVERIFY(addQueue("Escritorio"));
        QVERIFY(admin({"-d", "Escritorio"}));
    }

    // It is also called by absentSchedulerIsAFailure, so it checks the state first; when the
    // framework calls it again at the end, it does nothing. If terminate does not end the
    // scheduler within 30 s, it is killed.
    void cleanupTestCase()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(30000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(30000);
            }
        }
    }

    // Empties both capture files before each test, so each comparison sees only that test's job.
    void init()
    {
        QFile::resize(out("Zebra_Generic_ZPL"), 0);
        QFile::resize(out("Escritorio"), 0);
    }

    // The port name matches in either case.
    void genericIsARawJobToTheGenericQueue_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("GENERIC") << "GENERIC";
        QTest::newRow("generic") << "generic";
    }
    void genericIsARawJobToTheGenericQueue()
    {
        QFETCH(QString, port);
        // Through the spooler the text arrives as UTF-8 with no line end added, which differs from
        // direct output to a device. Only the generic queue receives it, and Escritorio stays
        // empty.
        EnviarImpressora(QStringLiteral("^XA^FDAção^FS^XZ"), port);
        // The text in UTF-8, nothing added.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(out("Zebra_Generic_ZPL")), QByteArray("^XA^FDA\xC3\xA7\xC3\xA3o^FS^XZ"), 60000);
        QCOMPARE(readAll(out("Escritorio")), QByteArray());
    }

    void printFileThroughTheSpooler()
    {
        // The file holds single-byte code-page text with CRLF lines. The queue receives the lines
        // joined and the text as UTF-8, with no final line end: E7 E3 becomes C3 A7 C3 A3.
        const QString file = m_dir.filePath("etiqueta_1");
        writeText(file, "^XA\r\n^FDA\xE7\xE3o^FS\r\n^XZ\r\n", QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(EnviaArquivoPorta(file, QStringLiteral("Generic"), {}));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(out("Zebra_Generic_ZPL")), QByteArray("^XA^FDA\xC3\xA7\xC3\xA3o^FS^XZ"), 60000);
    }

    void systemPrinterTakesPlainText()
    {
        // TSPRN direct text goes to the default queue with one CRLF appended.
        EnviarImpressora(QStringLiteral("Caixa 000123"), QStringLiteral("TSPRN"));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(out("Escritorio")), QByteArray("Caixa 000123\r\n"), 60000);
        QFile::resize(out("Escritorio"), 0);
        // "PRN" prints a print file on the system printer.
        const QString file = m_dir.filePath("etiqueta_2");
        writeText(file, "AB\r\nCD\r\n", QFile::ReadOwner | QFile::WriteOwner);
        // The lines are joined and one CRLF ends the job.
        QVERIFY(EnviaArquivoPorta(file, QStringLiteral("PRN"), {}));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(out("Escritorio")), QByteArray("ABCD\r\n"), 60000);
    }

    void refusingQueueIsAFailure()
    {
        // The queue refuses jobs while it is rejected. Direct text throws station::Error. A print
        // file returns false and reports the open failure once through the callback. The queue
        // accepts jobs again at the end, for the tests that follow.
        QVERIFY(tool("cupsreject", {"Zebra_Generic_ZPL"}));
        QVERIFY_THROWS_EXCEPTION(station::Error, EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC")));
        QStringList messages;
        const QString file = m_dir.filePath("etiqueta_3");
        writeText(file, "^XA^XZ\r\n", QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!EnviaArquivoPorta(file, QStringLiteral("GENERIC"), [&](const QString &t, int) { messages << t; }));
        QCOMPARE(messages, QStringList{"Problemas ao abrir a porta GENERIC da impressora !"});
        QVERIFY(tool("cupsaccept", {"Zebra_Generic_ZPL"}));
    }

    void withoutAGenericQueueTheDefaultQueuePrints()
    {
        // With no generic queue, GENERIC falls back to the default queue. The queue is added again
        // afterwards.
        QVERIFY(admin({"-x", "Zebra_Generic_ZPL"}));
        EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC"));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(out("Escritorio")), QByteArray("^XA^XZ"), 60000);
        QVERIFY(addQueue("Zebra_Generic_ZPL"));
    }

    // QtTest runs slots in declaration order, and this one stops the scheduler, so it is declared
    // last. Without a scheduler the message speaks of opening the connection ("abrir conexão"),
    // not the port as with a refusing queue. TSPRN fails as well.
    void absentSchedulerIsAFailure()
    {
        // Last: the scheduler goes away.
        cleanupTestCase();
        try {
            EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC"));
            QFAIL("no error");
        } catch (const station::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
        }
        QVERIFY_THROWS_EXCEPTION(station::Error, EnviarImpressora(QStringLiteral("x"), QStringLiteral("TSPRN")));
    }
};

// QCoreApplication main without a GUI. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(PrintQueueTest)
#include "print_queue_test.moc"

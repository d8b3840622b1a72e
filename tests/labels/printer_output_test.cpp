// Printer output to files, devices and pseudo-terminals: port names, the bytes that reach
// the port, print files, and devices that refuse or stall.

#include "core/error.h"
#include "core/settings.h"
#include "labels/code_page.h"
#include "labels/printer_output.h"
#include "platform/pty_pair.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace labels;

// Registers both enums so that they can serve as typed data columns read with QFETCH.
Q_DECLARE_METATYPE(labels::PortRoute)
Q_DECLARE_METATYPE(labels::PortUse)

namespace {

// A file that cannot be read gives "<missing>", so a missing output never equals an expected byte
// string, not even an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncates on open. The file is closed when f leaves scope, before the code under test reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Collects each text and font number that the print-file path reports. The callback captures this,
// so the Messages object must outlive the call that uses it.
struct Messages {
    QStringList texts;
    QList<int> fonts;
    MessageFn fn()
    {
        return [this](const QString &t, int f) {
            texts << t;
            fonts << f;
        };
    }
};

} // namespace

class PrinterOutputTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Points settings at an ini file that does not exist, a private temp folder, an LPT2 mapped to
    // a plain file and a 300 ms write limit. Settings::reload is needed for these to take effect.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        qputenv("STATION_PORTS_LPT2", m_dir.filePath("lp1").toLocal8Bit());
        qputenv("STATION_PRINTER_WRITE_TIMEOUT_MS", "300");
        station::Settings::reload();
    }

    // GENERIC, in any case, goes to the spooler for text and print files but straight to the
    // device for graphics. TSPRN is the system printer only in upper case, and "tsprn" is just a
    // name. PRN uses the system printer except for direct text, which goes to a device.
    void portRoutes_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<PortUse>("use");
        QTest::addColumn<PortRoute>("route");
        QTest::newRow("GENERIC text") << "GENERIC" << PortUse::DirectText << PortRoute::Spooler;
        QTest::newRow("generic text") << "generic" << PortUse::DirectText << PortRoute::Spooler;
        QTest::newRow("generic file") << "generic" << PortUse::PrintFile << PortRoute::Spooler;
        QTest::newRow("GENERIC graphics") << "GENERIC" << PortUse::GraphicsFile << PortRoute::Device;
        QTest::newRow("generic graphics") << "generic" << PortUse::GraphicsFile << PortRoute::Device;
        QTest::newRow("TSPRN text") << "TSPRN" << PortUse::DirectText << PortRoute::SystemPrinter;
        QTest::newRow("TSPRN file") << "TSPRN" << PortUse::PrintFile << PortRoute::SystemPrinter;
        QTest::newRow("tsprn is a name") << "tsprn" << PortUse::PrintFile << PortRoute::Device;
        QTest::newRow("PRN text") << "PRN" << PortUse::DirectText << PortRoute::Device;
        QTest::newRow("PRN file") << "PRN" << PortUse::PrintFile << PortRoute::SystemPrinter;
        QTest::newRow("PRN graphics") << "PRN" << PortUse::GraphicsFile << PortRoute::SystemPrinter;
        QTest::newRow("LPT1") << "LPT1" << PortUse::PrintFile << PortRoute::Device;
        QTest::newRow("COM1") << "COM1" << PortUse::DirectText << PortRoute::Device;
    }
    void portRoutes()
    {
        QFETCH(QString, port);
        QFETCH(PortUse, use);
        QFETCH(PortRoute, route);
        QCOMPARE(portRoute(port, use), route);
    }

    // LPTn becomes /dev/usb/lp(n-1) unless the setting maps it, as LPT2 is mapped here. COMn
    // becomes /dev/ttyS(n-1). A device path or file name passes through unchanged.
    void devicePaths_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LPT1 default") << "LPT1" << int(PortUse::PrintFile) << "/dev/usb/lp0";
        QTest::newRow("LPT2 mapped") << "LPT2" << int(PortUse::PrintFile) << m_dir.filePath("lp1");
        QTest::newRow("COM3") << "COM3" << int(PortUse::DirectText) << "/dev/ttyS2";
        QTest::newRow("PRN direct text is LPT1") << "PRN" << int(PortUse::DirectText) << "/dev/usb/lp0";
        QTest::newRow("device path") << "/dev/ttyUSB0" << int(PortUse::DirectText) << "/dev/ttyUSB0";
        QTest::newRow("file name") << "etiqueta.txt" << int(PortUse::PrintFile) << "etiqueta.txt";
    }
    void devicePaths()
    {
        QFETCH(QString, port);
        QFETCH(int, use);
        QFETCH(QString, expected);
        QCOMPARE(portDevicePath(port, PortUse(use)), expected);
    }

    // Direct output to a file gets UTF-8 plus exactly one CRLF.
    void directTextIsUtf8WithOneLineEnd()
    {
        const QString out = path("direct.txt");
        EnviarImpressora(QStringLiteral("^XA^FDAção^FS^XZ"), out);
        QCOMPARE(readAll(out), QByteArray("^XA^FDA\xC3\xA7\xC3\xA3o^FS^XZ\r\n"));
        // A second label replaces the first, as a device takes one label at a time.
        EnviarImpressora(QStringLiteral("^XA^XZ"), out);
        QCOMPARE(readAll(out), QByteArray("^XA^XZ\r\n"));
    }

    // Text that is empty or only whitespace opens no port at all, so not even a folder that does
    // not exist raises an error.
    void blankDirectTextSendsNothing()
    {
        const QString out = path("blank.txt");
        EnviarImpressora(QStringLiteral(" \r\n\t "), out);
        QVERIFY(!QFile::exists(out));
        // Not even to a port that cannot be opened.
        EnviarImpressora(QString(), path("missing/dir/x"));
    }

    // Opening fails for a missing folder or for a directory. /dev/full opens but fails the write.
    // All three cases raise the same connection message.
    void directTextToUnusablePortRaises_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("missing folder") << path("missing/dir/label");
        QTest::newRow("folder") << m_dir.path();
        QTest::newRow("full device") << "/dev/full";
    }
    void directTextToUnusablePortRaises()
    {
        QFETCH(QString, port);
        try {
            EnviarImpressora(QStringLiteral("^XA^XZ"), port);
            QFAIL("no error");
        } catch (const station::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Problemas ao abrir conexão com a porta ") + port + " da impressora !");
        }
    }

    // CR and LF are dropped, the lines are joined and one CRLF ends the output. The bytes are
    // written as they are, with no conversion to UTF-8. Content with no text writes nothing and
    // still returns true, with no message.
    void printFileLinesAreJoined_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");   // "<none>": nothing written
        QTest::newRow("three lines") << QByteArray("AB\r\nCD\r\nEF\r\n") << QByteArray("ABCDEF\r\n");
        QTest::newRow("no final line end") << QByteArray("AB\nCD\nEF") << QByteArray("ABCDEF\r\n");
        QTest::newRow("code page kept") << QByteArray("^FDA\xE7\xE3o\r\n^FS\r\n") << QByteArray("^FDA\xE7\xE3o^FS\r\n");
        QTest::newRow("only empty lines") << QByteArray("\r\n\r\n\r\n") << QByteArray("<none>");
        QTest::newRow("empty file") << QByteArray() << QByteArray("<none>");
    }
    void printFileLinesAreJoined()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        const QString in = path("etiqueta_in");
        const QString out = path("printer.out");
        QFile::remove(out);
        writeFile(in, file);
        Messages m;
        QVERIFY(EnviaArquivoPorta(in, out, m.fn()));
        QVERIFY(m.texts.isEmpty());
        if (expected == "<none>")
            QVERIFY(!QFile::exists(out));
        else
            QCOMPARE(readAll(out), expected);
    }

    // A missing print file returns false and reports nothing.
    void missingPrintFileFailsSilently()
    {
        Messages m;
        QVERIFY(!EnviaArquivoPorta(path("etiqueta_none"), path("printer.out"), m.fn()));
        QVERIFY(m.texts.isEmpty());
    }

    // A directory can be opened but not read as a file. This is reported once with font 20, and
    // the port is never opened.
    void unreadablePrintFileIsReported()
    {
        // A name that exists but cannot be read as a file.
        const QString in = path("etiqueta_folder");
        QVERIFY(QDir().mkpath(in));
        Messages m;
        QVERIFY(!EnviaArquivoPorta(in, path("printer.out"), m.fn()));
        QCOMPARE(m.texts, QStringList{"Problemas ao ler o arquivo de impressão \"" + in + "\"!"});
        QCOMPARE(m.fonts, QList<int>{20});
        QVERIFY(!QFile::exists(path("printer.out")));
    }

    // An open failure names the port. A write failure (/dev/full) uses a different message that
    // does not name it. Each message is reported with font 20.
    void printFileToUnusableDevices_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("missing folder") << path("missing/lp0")
                                        << QStringList{"Problemas ao abrir a porta " + path("missing/lp0") + " da impressora !"};
        QTest::newRow("full device") << "/dev/full" << QStringList{"Problemas ao enviar dados para a impressora !"};
    }
    void printFileToUnusableDevices()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, messages);
        const QString in = path("etiqueta_dev");
        writeFile(in, "^XA\r\n^XZ\r\n");
        Messages m;
        QVERIFY(!EnviaArquivoPorta(in, port, m.fn()));
        QCOMPARE(m.texts, messages);
        QCOMPARE(m.fonts, QList<int>(messages.size(), 20));
    }

    // Nothing has the FIFO open for reading, and the test expects the open to be refused, not to
    // hang. Both the print-file path and the direct-text path fail.
    void fifoWithoutReaderRefusesTheOpen()
    {
        const QString fifo = path("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString in = path("etiqueta_fifo");
        writeFile(in, "^XA^XZ\r\n");
        Messages m;
        QVERIFY(!EnviaArquivoPorta(in, fifo, m.fn()));
        QCOMPARE(m.texts, QStringList{"Problemas ao abrir a porta " + fifo + " da impressora !"});
        QVERIFY_THROWS_EXCEPTION(station::Error, EnviarImpressora(QStringLiteral("^XA^XZ"), fifo));
    }

    // The reader is opened non-blocking so that PortWriter can open the write end. After the
    // reader closes, a 4096-byte write must fail without ending the process, and close still
    // returns true.
    void readerLeavingMidWriteFailsTheWrite()
    {
        const QString fifo = path("fifo2");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        PortWriter w;
        QVERIFY(w.open(fifo));
        ::close(reader);   // the printer goes away: the write meets a closed pipe, not a signal
        QVERIFY(!w.write(QByteArray(4096, 'x')));
        QVERIFY(w.close());
    }

    // The slave side of a pseudo-terminal is treated as a device. received waits up to 5000 ms for
    // the bytes written to it.
    void ptyReceivesTheBytes()
    {
        testsupport::PtyPair pty;
        QVERIFY(writeToDevice(pty.slavePath(), QByteArray("^XA\r\n^XZ\r\n")));
        QCOMPARE(pty.received(5000), QByteArray("^XA\r\n^XZ\r\n"));
    }

    // 4 MiB plus CRLF exceeds what the pty buffers hold while no one reads, so the write stalls.
    // It fails with the send message once the 300 ms limit set in initTestCase runs out.
    void stalledDeviceFailsWithinTheBoundedWait()
    {
        // Nobody reads the line: once its buffers are full the write gives up after the
        // configured wait (300 ms here) instead of holding the label job.
        testsupport::PtyPair pty;
        const QString in = path("etiqueta_big");
        writeFile(in, QByteArray(4 * 1024 * 1024, 'Z') + "\r\n");
        Messages m;
        QVERIFY(!EnviaArquivoPorta(in, pty.slavePath(), m.fn()));
        QCOMPARE(m.texts, QStringList{"Problemas ao enviar dados para a impressora !"});
    }

    // The folder is VORDA under STATION_PATHS_TEMP, with no read or write for group or others and
    // no group read. The first file is etiqueta_<box>. If that name is taken, a ddMMyy_HH_mm_ss
    // stamp is appended: 6+1+2+1+2+1+2 = 15 characters. "../../x y" has nine characters, and each
    // one that is not a letter or digit becomes '_', giving "______x_y".
    void printFilesAreNamedAfterTheBox()
    {
        const QString folder = printFileFolder();
        QCOMPARE(folder, m_dir.filePath("tmp/VORDA"));
        QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        const QString first = createPrintFile(QStringLiteral("000123"));
        QCOMPARE(first, folder + "/etiqueta_000123");
        QVERIFY(QFile::exists(first));
        const QString second = createPrintFile(QStringLiteral("000123"));
        QVERIFY(second.startsWith(folder + "/etiqueta_000123"));
        QCOMPARE(second.size(), first.size() + 15);   // + DDMMYY_HH_NN_SS
        QVERIFY(second != first);
        // Only the box number's letters and digits reach the name.
        QCOMPARE(createPrintFile(QStringLiteral("../../x y")), folder + "/etiqueta_______x_y");
    }

    // Creates the plain name and the stamped names for every second from now to 60 s ahead. The
    // stamped names a retry could choose within that minute are then all taken, and
    // createPrintFile returns an empty string.
    void printFileNameTakenElevenTimesFails()
    {
        const QString base = printFileFolder() + "/etiqueta_777";
        writeFile(base, "");
        // Every name of the next minute is taken.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s <= 60; ++s)
            writeFile(base + now.addSecs(s).toString("ddMMyy_HH_mm_ss"), "");
        QCOMPARE(createPrintFile(QStringLiteral("777")), QString());
    }

    // Each character that the code page holds maps to one byte and round-trips through
    // fromCodePage. A character it lacks, such as 日, becomes '?'.
    void codePageRoundTrip()
    {
        const QString text = QStringLiteral("Açúcar €5 – ok");
        QCOMPARE(toCodePage(text), QByteArray("A\xE7\xFA""car \x80""5 \x96 ok"));
        QCOMPARE(fromCodePage(toCodePage(text)), text);
        QCOMPARE(toCodePage(QStringLiteral("日")), QByteArray("?"));
    }
};

// QCoreApplication main without a GUI. The .moc include is needed because the Q_OBJECT class lives
// in this .cpp.
QTEST_GUILESS_MAIN(PrinterOutputTest)
#include "printer_output_test.moc"

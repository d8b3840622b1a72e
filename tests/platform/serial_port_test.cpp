// The serial port stand-ins on pseudo-terminals: line settings reach the device, packets are
// cut whole however the bytes were split, NUL discarding, buffer clearing, exclusive use,
// one-character sends and the settings file.

#include "platform/com_data_packet.h"
#include "platform/com_port.h"
#include "platform/pty_pair.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace station;
using testsupport::PtyPair;

namespace {
// One-character strings built from the char codes 2, 13 and 3, used below as the start and stop
// texts of frames.
const QString STX = QString(QChar(2));
const QString CR = QString(QChar(13));
const QString ETX = QString(QChar(3));
} // namespace

// Each test builds its own PtyPair, so the device side is driven and read directly by the test.
class SerialPortTest : public QObject {
    Q_OBJECT
private slots:
    void portNameMapsToDevice();
    void lineSettingsReachTheDevice_data();
    void lineSettingsReachTheDevice();
    void openFailsOnMissingDevice();
    void packetsArriveWhole_data();
    void packetsArriveWhole();
    void packetHandlerMayRunTheEventLoop();
    void nulCharactersDiscardedOnDemand();
    void clearBufferDropsPendingInput();
    void sendCharReachesTheDevice();
    void readStrReturnsWhatArrived();
    void settingsRoundTrip();
    void deviceGoneClosesThePort();
    void portAndSplitterMayGoInEitherOrder();
};

void SerialPortTest::portNameMapsToDevice()
{
    qputenv("STATION_PORTS_COM12", "/dev/pts/somewhere");
    QCOMPARE(TComPort::deviceFor(QStringLiteral("COM12")), QStringLiteral("/dev/pts/somewhere"));
    QCOMPARE(TComPort::deviceFor(QStringLiteral("\\\\.\\COM12")), QStringLiteral("/dev/pts/somewhere"));
    qunsetenv("STATION_PORTS_COM12");
    // Without an override the number drops by one: COM3 becomes /dev/ttyS2.
    QCOMPARE(TComPort::deviceFor(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
    QCOMPARE(TComPort::deviceFor(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
}

void SerialPortTest::lineSettingsReachTheDevice_data()
{
    // A pseudo-terminal keeps the rate, stop bits, parity kind and flow control it is given;
    // it always reports eight data bits without parity enabled, so those two are checked on
    // the port's own settings only.
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flow");
    QTest::addColumn<uint>("speed");
    QTest::addColumn<uint>("cflagSet");     // line bits that must be set
    QTest::addColumn<uint>("cflagClear");   // line bits that must be clear
    QTest::addColumn<uint>("iflagSet");

    // cflagSet lists bits that must all be set and cflagClear bits that must all be clear. For 8N1
    // nothing must be set, and two stop bits, hardware flow and odd, mark or space parity must all
    // be off.
    QTest::newRow("9600 8N1") << 9600 << 8 << int(TStopBits::sbOneStopBit) << int(TParityBits::prNone)
                              << int(TFlowControl::fcNone) << uint(B9600) << 0u
                              << uint(CSTOPB | CRTSCTS | PARODD | CMSPAR) << 0u;
    QTest::newRow("19200 7E2") << 19200 << 7 << int(TStopBits::sbTwoStopBits) << int(TParityBits::prEven)
                               << int(TFlowControl::fcNone) << uint(B19200) << uint(CSTOPB)
                               << uint(PARODD | CMSPAR) << 0u;
    QTest::newRow("4800 7O1") << 4800 << 7 << int(TStopBits::sbOneStopBit) << int(TParityBits::prOdd)
                              << int(TFlowControl::fcNone) << uint(B4800) << uint(PARODD)
                              << uint(CSTOPB | CMSPAR) << 0u;
    // Mark parity appears on the line as PARODD together with CMSPAR, while space parity on the
    // next row is CMSPAR without PARODD.
    QTest::newRow("2400 mark parity") << 2400 << 7 << int(TStopBits::sbOneStopBit) << int(TParityBits::prMark)
                                      << int(TFlowControl::fcNone) << uint(B2400) << uint(PARODD | CMSPAR)
                                      << uint(CSTOPB) << 0u;
    QTest::newRow("115200 space parity") << 115200 << 8 << int(TStopBits::sbOneStopBit)
                                         << int(TParityBits::prSpace) << int(TFlowControl::fcNone)
                                         << uint(B115200) << uint(CMSPAR) << uint(PARODD | CSTOPB) << 0u;
    // termios has no one-and-a-half stop bits, so the line gets CSTOPB while StopBits() still
    // reports sbOne5StopBits.
    QTest::newRow("one and a half stop bits on five bits")
        << 1200 << 5 << int(TStopBits::sbOne5StopBits) << int(TParityBits::prNone) << int(TFlowControl::fcNone)
        << uint(B1200) << uint(CSTOPB) << 0u << 0u;
    QTest::newRow("hardware flow control") << 9600 << 8 << int(TStopBits::sbOneStopBit)
                                           << int(TParityBits::prNone) << int(TFlowControl::fcHardware)
                                           << uint(B9600) << uint(CRTSCTS) << 0u << 0u;
    // Software flow control shows in c_iflag as IXON and IXOFF, with CRTSCTS clear.
    QTest::newRow("software flow control") << 9600 << 8 << int(TStopBits::sbOneStopBit)
                                           << int(TParityBits::prNone) << int(TFlowControl::fcSoftware)
                                           << uint(B9600) << 0u << uint(CRTSCTS) << uint(IXON | IXOFF);
}

void SerialPortTest::lineSettingsReachTheDevice()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(int, flow);
    QFETCH(uint, speed);
    QFETCH(uint, cflagSet);
    QFETCH(uint, cflagClear);
    QFETCH(uint, iflagSet);

    PtyPair pty;
    // Maps the logical name COM7 to the pair's slave device, so Open goes through the same name
    // lookup as in portNameMapsToDevice.
    qputenv("STATION_PORTS_COM7", pty.slavePath().toLocal8Bit());
    TComPort port;
    port.setPort(QStringLiteral("COM7"));
    port.setBaudRate(baud);
    port.setDataBits(dataBits);
    port.setStopBits(TStopBits(stopBits));
    port.setParity(TParityBits(parity));
    port.setFlowControl(TFlowControl(flow));
    port.Open();
    QVERIFY(port.Connected());

    // termios settings belong to the terminal rather than to one descriptor, so reading them
    // through the pair's own slave descriptor shows what the port applied.
    const termios t = pty.lineSettings();
    QCOMPARE(uint(cfgetospeed(&t)), speed);
    QCOMPARE(uint(t.c_cflag & cflagSet), cflagSet);
    QCOMPARE(uint(t.c_cflag & cflagClear), 0u);
    QCOMPARE(uint(t.c_iflag & iflagSet), iflagSet);
    QCOMPARE(port.DataBits(), dataBits);
    QCOMPARE(int(port.Parity()), parity);
    // The logical setting is kept as configured (one and a half stays one and a half).
    QCOMPARE(int(port.StopBits()), stopBits);
    port.Close();
    QVERIFY(!port.Connected());
    qunsetenv("STATION_PORTS_COM7");
}

// Opening a device that does not exist throws EComPort and leaves the port disconnected.
void SerialPortTest::openFailsOnMissingDevice()
{
    TComPort port;
    port.setPort(QStringLiteral("/dev/no-such-serial-device"));
    QVERIFY_THROWS_EXCEPTION(EComPort, port.Open());
    QVERIFY(!port.Connected());
}

void SerialPortTest::packetsArriveWhole_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("packets");

    // Packets run from STX up to and including CR, whatever way the writes split them; the second
    // packet starts in the same write that ends the first.
    QTest::newRow("start and stop, frame split over writes")
        << STX << CR << QStringList{STX + "E00", "12", "34" + CR + STX + "I0", "01000" + CR}
        << QStringList{STX + "E001234" + CR, STX + "I001000" + CR};
    // Bytes before the start text are dropped, even when they end in the stop text.
    QTest::newRow("noise before the start text is dropped")
        << STX << CR << QStringList{"garbage" + CR + "x", STX + "E001234" + CR}
        << QStringList{STX + "E001234" + CR};
    // With no start text, a packet is everything up to and including the stop text: "12.5" and
    // "00"+CR give "12.500"+CR, and "13" is carried into the next packet.
    QTest::newRow("stop text only: up to the stop text")
        << QString() << CR << QStringList{"12.5", "00" + CR + "13", ".000" + CR}
        << QStringList{"12.500" + CR, "13.000" + CR};
    QTest::newRow("several packets in one write, in order")
        << STX << ETX << QStringList{STX + "1" + ETX + STX + "2" + ETX + STX + "3" + ETX}
        << QStringList{STX + "1" + ETX, STX + "2" + ETX, STX + "3" + ETX};
    // The two '<' characters arrive in different writes and still count as the start text, as do
    // the two '>' as the stop text; the leading "xx" is dropped.
    QTest::newRow("multi-character start and stop texts split in transit")
        << QStringLiteral("<<") << QStringLiteral(">>")
        << QStringList{"xx<", "<7891234567895>", ">"} << QStringList{"<<7891234567895>>"};
    // With no stop text, a packet ends where the next start text begins; the last STX opens a
    // packet that is never delivered, because nothing follows it.
    QTest::newRow("start text only: a packet ends where the next begins")
        << STX << QString() << QStringList{STX + "A1" + STX + "B2", STX}
        << QStringList{STX + "A1", STX + "B2"};
}

void SerialPortTest::packetsArriveWhole()
{
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, packets);

    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(start);
    packet.setStopString(stop);
    QStringList got;
    QObject *sender = nullptr;
    packet.OnPacket = [&](QObject *s, const QString &p) {
        sender = s;
        got << p;
    };
    port.Open();
    for (const QString &chunk : chunks) {
        pty.send(chunk);
        // Let the port see this write on its own before the next one.
        QTest::qWait(20);
    }
    QTRY_COMPARE(got, packets);
    QCOMPARE(sender, &packet);
}

// The first handler call writes a second frame and runs the event loop for 50 ms. depth counts
// nested handler calls, so maxDepth 1 proves the second packet was delivered only after the first
// call returned.
void SerialPortTest::packetHandlerMayRunTheEventLoop()
{
    // The station repaints inside its frame handler; packets that arrive meanwhile are
    // delivered after the current one, in order, never nested.
    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(STX);
    packet.setStopString(CR);
    QStringList got;
    int depth = 0;
    int maxDepth = 0;
    packet.OnPacket = [&](QObject *, const QString &p) {
        maxDepth = qMax(maxDepth, ++depth);
        got << p;
        if (got.size() == 1) {
            pty.send(STX + "2" + CR);
            QTest::qWait(50);
        }
        --depth;
    };
    port.Open();
    pty.send(STX + "1" + CR);
    QTRY_COMPARE(got, (QStringList{STX + "1" + CR, STX + "2" + CR}));
    QCOMPARE(maxDepth, 1);
}

void SerialPortTest::nulCharactersDiscardedOnDemand()
{
    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    TComDataPacket packet;
    packet.setComPort(&port);
    packet.setStopString(CR);
    QStringList got;
    packet.OnPacket = [&](QObject *, const QString &p) { got << p; };
    port.Open();

    // The explicit length 7 keeps the NUL bytes, which a plain C-string constructor would stop at;
    // by default they reach the packet unchanged.
    const QByteArray withNul("78\0" "91\0" "\r", 7);
    pty.send(withNul);
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(got.at(0), QString::fromLatin1(withNul));

    port.setDiscardNull(true);
    pty.send(withNul);
    QTRY_COMPARE(got.size(), 2);
    // With setDiscardNull(true) the two NULs are dropped: the 7 bytes become the 5 characters 7891
    // and CR.
    QCOMPARE(got.at(1), QStringLiteral("7891\r"));
}

// "old frame\r" is 10 bytes. Clearing both buffers brings InputCount to 0 and makes ReadStr return
// an empty string, while input that arrives later is read normally.
void SerialPortTest::clearBufferDropsPendingInput()
{
    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    port.Open();
    pty.send(QByteArray("old frame\r"));
    QTRY_COMPARE(port.InputCount(), 10);
    port.ClearBuffer(true, true);
    QCOMPARE(port.InputCount(), 0);
    QCOMPARE(port.ReadStr(100), QString());
    pty.send(QByteArray("new"));
    QTRY_COMPARE(port.InputCount(), 3);
    QCOMPARE(port.ReadStr(100), QStringLiteral("new"));
}

// SendChar writes exactly one byte to the device; once the port is closed, it throws EComPort.
void SerialPortTest::sendCharReachesTheDevice()
{
    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    port.Open();
    port.SendChar(QChar(5));
    QCOMPARE(pty.received(2000), QByteArray("\x05"));
    port.Close();
    QVERIFY_THROWS_EXCEPTION(EComPort, port.SendChar(QChar(5)));
}

// ReadStr gives at most the requested number of characters, taking one character per byte. With 7
// bytes waiting, ReadStr(3) takes the first three, and the rest comes with the next call.
void SerialPortTest::readStrReturnsWhatArrived()
{
    PtyPair pty;
    TComPort port;
    port.setPort(pty.slavePath());
    port.Open();
    QCOMPARE(port.ReadStr(1024), QString());
    // The split literal keeps "ABCDEF" from being read as part of the \xC9 hex escape.
    pty.send(QByteArray("\xC9" "ABCDEF"));   // bytes above 127 are single characters
    QTRY_COMPARE(port.InputCount(), 7);
    QCOMPARE(port.ReadStr(3), QString(QChar(0xC9)) + "AB");
    QCOMPARE(port.ReadStr(1024), QStringLiteral("CDEF"));
}

// StoreSettings writes under a section named after objectName, so two ports share one file.
// LoadSettings restores every stored field, including DiscardNull.
void SerialPortTest::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("PORT.INI"));
    TComPort a;
    a.setObjectName(QStringLiteral("ComPortBalanca"));
    a.setPort(QStringLiteral("COM4"));
    a.setBaudRate(4800);
    a.setDataBits(7);
    a.setStopBits(TStopBits::sbOne5StopBits);
    a.setParity(TParityBits::prMark);
    a.setFlowControl(TFlowControl::fcSoftware);
    a.setDiscardNull(true);
    a.StoreSettings(ini);

    TComPort reader;
    reader.setObjectName(QStringLiteral("ComPortLeitor"));
    reader.setPort(QStringLiteral("COM2"));
    // Storing a second component into the same file adds its own section and leaves
    // ComPortBalanca's untouched.
    reader.StoreSettings(ini);

    TComPort b;
    b.setObjectName(QStringLiteral("ComPortBalanca"));
    b.LoadSettings(ini);
    QCOMPARE(b.Port(), QStringLiteral("COM4"));
    QCOMPARE(b.BaudRate(), 4800);
    QCOMPARE(b.DataBits(), 7);
    QCOMPARE(b.StopBits(), TStopBits::sbOne5StopBits);
    QCOMPARE(b.Parity(), TParityBits::prMark);
    QCOMPARE(b.FlowControl(), TFlowControl::fcSoftware);
    QVERIFY(b.DiscardNull());

    // Each component has its own section; a missing section keeps the current settings.
    TComPort c;
    c.setObjectName(QStringLiteral("ComPortLeitor"));
    c.LoadSettings(ini);
    QCOMPARE(c.Port(), QStringLiteral("COM2"));
    // OutraPorta has no section in the file, so loading changes nothing: the port keeps its
    // default COM1 and the 2400 set just before.
    TComPort d;
    d.setObjectName(QStringLiteral("OutraPorta"));
    d.setBaudRate(2400);
    d.LoadSettings(ini);
    QCOMPARE(d.Port(), QStringLiteral("COM1"));
    QCOMPARE(d.BaudRate(), 2400);
}

// Destroying the pair closes both of its descriptors, and the port notices the hang-up on a later
// look at the line, hence the polling check.
void SerialPortTest::deviceGoneClosesThePort()
{
    TComPort port;
    {
        auto pty = std::make_unique<PtyPair>();
        port.setPort(pty->slavePath());
        port.Open();
        QVERIFY(port.Connected());
    }
    // The other end hung up: the next look at the line shows the port closed.
    QTRY_VERIFY(!port.Connected());
}

// Splitters and port can be destroyed in any order. Deleting the port unbinds every splitter bound
// to it, and deleting a splitter first unbinds it from its port. The final write and wait let the
// new port read data with no splitter attached.
void SerialPortTest::portAndSplitterMayGoInEitherOrder()
{
    PtyPair pty;
    auto port = std::make_unique<TComPort>();
    auto a = std::make_unique<TComDataPacket>();
    auto b = std::make_unique<TComDataPacket>();
    a->setComPort(port.get());
    b->setComPort(port.get());
    port->setPort(pty.slavePath());
    port->Open();
    port.reset();   // the splitters are unbound, not left pointing at a dead port
    QCOMPARE(a->ComPort(), nullptr);
    QCOMPARE(b->ComPort(), nullptr);

    auto again = std::make_unique<TComPort>();
    a->setComPort(again.get());
    a.reset();      // and a splitter that goes first unbinds itself from the port
    again->setPort(pty.slavePath());
    again->Open();
    pty.send(QByteArray("x"));
    QTest::qWait(20);
}

// Only QCoreApplication is created; the ports need an event loop but no widgets.
QTEST_GUILESS_MAIN(SerialPortTest)
#include "serial_port_test.moc"

/*
 * Wraps a QSerialPort behind the station's port interface. The setters store each line setting and
 * push it to the device through applySettings, and Open maps the configured name to a device,
 * opens it and applies the settings again. ReadStr, InputCount and WriteStr work directly on the
 * open device, while m_directRead keeps onReadyRead quiet during their polls. While splitters are
 * attached, onReadyRead drains the device and hands each Latin-1 chunk to every bound splitter and
 * to textReceived. A lost device is closed later from the event loop, and settings go to and from
 * an INI group named by settingsSection.
 */
#include "platform/com_port.h"

#include "core/settings.h"
#include "platform/com_data_packet.h"

#include <QSerialPort>
#include <QSettings>

namespace station {

namespace {

// LoadSettings matches these texts exactly, so changing one makes older files keep the current
// value instead.
QString stopBitsText(TStopBits b)
{
    switch (b) {
    case TStopBits::sbOneStopBit: return QStringLiteral("1");
    case TStopBits::sbOne5StopBits: return QStringLiteral("1.5");
    case TStopBits::sbTwoStopBits: return QStringLiteral("2");
    }
    // Reached only for a value outside the enum, which is then written as one stop bit.
    return QStringLiteral("1");
}

// LoadSettings compares these names without regard to case, so "even" in a file still selects
// prEven.
QString parityText(TParityBits p)
{
    switch (p) {
    case TParityBits::prNone: return QStringLiteral("None");
    case TParityBits::prOdd: return QStringLiteral("Odd");
    case TParityBits::prEven: return QStringLiteral("Even");
    case TParityBits::prMark: return QStringLiteral("Mark");
    case TParityBits::prSpace: return QStringLiteral("Space");
    }
    return QStringLiteral("None");
}

QString flowText(TFlowControl f)
{
    switch (f) {
    case TFlowControl::fcNone: return QStringLiteral("None");
    case TFlowControl::fcHardware: return QStringLiteral("Hardware");
    case TFlowControl::fcSoftware: return QStringLiteral("Software");
    }
    return QStringLiteral("None");
}

} // namespace

// The QSerialPort is a child of this object and is deleted with it; its errors reach onError as a
// plain int.
TComPort::TComPort(QObject *parent) : QObject(parent), m_serial(new QSerialPort(this))
{
    connect(m_serial, &QSerialPort::readyRead, this, &TComPort::onReadyRead);
    connect(m_serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
}

// Splitters are unbound before the port goes, so none of them stays bound to a destroyed port.
TComPort::~TComPort()
{
    const QVector<TComDataPacket *> packets = m_packets;   // each unbinds itself from the list
    for (TComDataPacket *p : packets)
        p->setComPort(nullptr);
    if (m_serial->isOpen())
        m_serial->close();
}

// Unlike the other setters this applies nothing: the name is only used by the next Open, and an
// open device keeps its current name.
void TComPort::setPort(const QString &name) { m_port = name; }
// Each line setting goes to the QSerialPort at once, so a change also reaches an already open
// device.
void TComPort::setBaudRate(int rate) { m_baudRate = rate; applySettings(); }
void TComPort::setDataBits(int bits) { m_dataBits = bits; applySettings(); }
void TComPort::setStopBits(TStopBits bits) { m_stopBits = bits; applySettings(); }
void TComPort::setParity(TParityBits parity) { m_parity = parity; applySettings(); }
void TComPort::setFlowControl(TFlowControl flow) { m_flowControl = flow; applySettings(); }

// Surrounding blanks and the device-namespace prefix are stripped before the lookup, so "
// \\.\COM12" is looked up as "COM12"; when the settings give no path, the bare name itself is
// returned.
QString TComPort::deviceFor(const QString &portName)
{
    QString name = portName.trimmed();
    // The Windows device-namespace prefix of high port numbers ("\\.\COM12").
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    const QString path = Settings::devicePath(name);
    return path.isEmpty() ? name : path;
}

void TComPort::applySettings()
{
    m_serial->setBaudRate(m_baudRate);
    // Out-of-range counts are clamped, so 9 is sent as 8 and 3 as 5; the cast works because
    // QSerialPort's DataBits values equal the bit counts.
    m_serial->setDataBits(QSerialPort::DataBits(qBound(5, m_dataBits, 8)));
    // Linux has one or two stop bits; two give one and a half on five-bit words.
    m_serial->setStopBits(m_stopBits == TStopBits::sbOneStopBit ? QSerialPort::OneStop
                                                                : QSerialPort::TwoStop);
    switch (m_parity) {
    case TParityBits::prNone: m_serial->setParity(QSerialPort::NoParity); break;
    case TParityBits::prOdd: m_serial->setParity(QSerialPort::OddParity); break;
    case TParityBits::prEven: m_serial->setParity(QSerialPort::EvenParity); break;
    case TParityBits::prMark: m_serial->setParity(QSerialPort::MarkParity); break;
    case TParityBits::prSpace: m_serial->setParity(QSerialPort::SpaceParity); break;
    }
    switch (m_flowControl) {
    case TFlowControl::fcNone: m_serial->setFlowControl(QSerialPort::NoFlowControl); break;
    case TFlowControl::fcHardware: m_serial->setFlowControl(QSerialPort::HardwareControl); break;
    case TFlowControl::fcSoftware: m_serial->setFlowControl(QSerialPort::SoftwareControl); break;
    }
}

// A port that is already open is left untouched, so the new name or settings are not reapplied
// until after Close.
void TComPort::Open()
{
    if (m_serial->isOpen())
        return;
    const QString device = deviceFor(m_port);
    if (device.isEmpty())
        throw EComPort("Unable to open com port: no port name");
    m_serial->setPortName(device);
    applySettings();
    // The error text is read before clearError, which would reset it; the message carries both the
    // configured name and the resolved device.
    if (!m_serial->open(QIODevice::ReadWrite)) {
        const QString why = m_serial->errorString();
        m_serial->clearError();
        throw EComPort(QStringLiteral("Unable to open com port %1 (%2): %3")
                           .arg(m_port, device, why).toStdString());
    }
    // The line settings once more on the open device (some only take effect there).
    applySettings();
    // Both control lines start low; RTS is left alone under hardware flow control, where
    // QSerialPort refuses to set it by hand.
    m_serial->setDataTerminalReady(false);
    if (m_flowControl != TFlowControl::fcHardware)
        m_serial->setRequestToSend(false);
    // Drops any error left by the setting calls, so later checks see only errors that happen from
    // here on.
    m_serial->clearError();
}

// On a port that is already closed this only clears the error state.
void TComPort::Close()
{
    if (m_serial->isOpen())
        m_serial->close();
    m_serial->clearError();
}

bool TComPort::Connected() const
{
    return m_serial->isOpen();
}

// With both flags false nothing is discarded. Splitters lose their partial packets only when input
// is cleared; ClearBuffer(false, true) drops only pending output.
void TComPort::ClearBuffer(bool input, bool output)
{
    if (!m_serial->isOpen())
        return;
    QSerialPort::Directions d;
    if (input)
        d |= QSerialPort::Input;
    if (output)
        d |= QSerialPort::Output;
    if (d)
        m_serial->clear(d);
    if (input)
        m_serial->readAll();   // whatever Qt had already buffered
    for (TComDataPacket *p : m_packets)
        if (input)
            p->ResetBuffer();
}

int TComPort::WriteStr(const QString &text)
{
    if (!m_serial->isOpen())
        throw EComPort("Com port is not open");
    // toLatin1 turns each character above U+00FF into '?', so the byte count always equals the
    // text length.
    const QByteArray bytes = text.toLatin1();
    // write returns -1 on failure, otherwise the number of bytes accepted, which is what the
    // caller gets back.
    const qint64 n = m_serial->write(bytes);
    if (n < 0)
        throw EComPort(QStringLiteral("Error writing to com port: %1").arg(m_serial->errorString()).toStdString());
    m_serial->flush();
    return int(n);
}

// One character per byte; with DiscardNull, the bytes "A", NUL, "B" become "AB".
QString TComPort::filtered(const QByteArray &bytes) const
{
    QString s = QString::fromLatin1(bytes);
    if (m_discardNull)
        s.remove(QChar(0));
    return s;
}

// Returns up to count bytes as text, fewer characters when NULs are discarded; a closed port or a
// count of zero or less gives an empty string.
QString TComPort::ReadStr(int count)
{
    if (!m_serial->isOpen() || count <= 0)
        return QString();
    // waitForReadyRead emits readyRead while it runs; the flag makes onReadyRead return at once,
    // so these bytes stay here for this read instead of going to the splitters.
    m_directRead = true;
    // Move whatever the device holds into the port's buffer without waiting.
    if (m_serial->bytesAvailable() < count)
        m_serial->waitForReadyRead(0);
    m_directRead = false;
    // A zero wait with no new data leaves a timeout error behind; clearing it keeps it from
    // looking like a failure later.
    if (m_serial->error() == QSerialPort::TimeoutError)
        m_serial->clearError();
    return filtered(m_serial->read(count));
}

// Polls the device once without waiting, so bytes the driver holds but Qt has not read yet are
// counted too.
int TComPort::InputCount()
{
    if (!m_serial->isOpen())
        return 0;
    m_directRead = true;
    m_serial->waitForReadyRead(0);
    m_directRead = false;
    if (m_serial->error() == QSerialPort::TimeoutError)
        m_serial->clearError();
    return int(m_serial->bytesAvailable());
}

// With no splitter bound nothing is read here, and the bytes wait in the port's buffer for
// ReadStr.
void TComPort::onReadyRead()
{
    if (m_directRead || m_delivering)
        return;
    // Text that arrives while a handler runs the event loop is not signalled again: keep
    // reading until the port's buffer is empty.
    m_delivering = true;
    // The loop also stops when a handler unbinds the last splitter or the port closes, leaving any
    // remaining bytes unread.
    while (!m_packets.isEmpty() && m_serial->isOpen() && m_serial->bytesAvailable() > 0) {
        const QString text = filtered(m_serial->readAll());
        // A chunk made only of NULs becomes empty under DiscardNull and is passed to nobody.
        if (text.isEmpty())
            continue;
        // A handler may unbind or rebind splitters: deliver to a copy of the list.
        const QVector<TComDataPacket *> packets = m_packets;
        // A splitter unbound by an earlier handler during this pass gets no more text.
        for (TComDataPacket *p : packets)
            if (m_packets.contains(p))
                p->handleText(text);
        // Emitted once per chunk, after every bound splitter has seen it.
        emit textReceived(text);
    }
    m_delivering = false;
}

// Other error kinds are ignored here and stay on the device until the next clearError.
void TComPort::onError(int error)
{
    // The device went away (unplugged adapter, hung-up line): the port is no longer usable,
    // and leaving it open would report the same failure on every pass of the event loop.
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && m_serial->isOpen()
        && !m_closePending) {
        // The flag lets only one close be queued, however many errors are reported before it runs.
        m_closePending = true;
        // The close runs later from the event loop, outside the QSerialPort call that reported the
        // error; with this object as context, the call is dropped if the port is destroyed first.
        QMetaObject::invokeMethod(this, [this] {
            m_closePending = false;
            if (m_serial->isOpen())
                m_serial->close();
            m_serial->clearError();
        }, Qt::QueuedConnection);
    }
}

QString TComPort::settingsSection() const
{
    // Two ports with different objectNames keep separate groups in the same file.
    return objectName().isEmpty() ? QStringLiteral("ComPort") : objectName();
}

void TComPort::StoreSettings(const QString &iniFile) const
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(settingsSection());
    ini.setValue(QStringLiteral("Port"), m_port);
    ini.setValue(QStringLiteral("BaudRate"), m_baudRate);
    ini.setValue(QStringLiteral("DataBits"), m_dataBits);
    ini.setValue(QStringLiteral("StopBits"), stopBitsText(m_stopBits));
    ini.setValue(QStringLiteral("Parity"), parityText(m_parity));
    ini.setValue(QStringLiteral("FlowControl"), flowText(m_flowControl));
    ini.setValue(QStringLiteral("DiscardNull"), m_discardNull);
    ini.endGroup();
    ini.sync();
    // sync writes the file now, so a failure shows up in status here and becomes an EComPort.
    if (ini.status() != QSettings::NoError)
        throw EComPort(QStringLiteral("Unable to store port settings in %1").arg(iniFile).toStdString());
}

void TComPort::LoadSettings(const QString &iniFile)
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(settingsSection());
    auto text = [&](const char *key) { return ini.value(QLatin1String(key)).toString(); };
    // A Port key that is present but empty still replaces the name.
    if (ini.contains(QStringLiteral("Port")))
        m_port = text("Port");
    bool ok = false;
    // "19200" is taken; "fast" fails toInt and "0" fails the positive check, and both keep the
    // current rate.
    int n = text("BaudRate").toInt(&ok);
    if (ok && n > 0)
        m_baudRate = n;
    n = text("DataBits").toInt(&ok);
    if (ok && n >= 5 && n <= 8)
        m_dataBits = n;
    const QString stop = text("StopBits");
    // Only an exact match counts here, so " 1.5" or "1,5" keeps the current stop bits.
    for (TStopBits b : {TStopBits::sbOneStopBit, TStopBits::sbOne5StopBits, TStopBits::sbTwoStopBits})
        if (stop == stopBitsText(b))
            m_stopBits = b;
    const QString parity = text("Parity");
    for (TParityBits p : {TParityBits::prNone, TParityBits::prOdd, TParityBits::prEven,
                          TParityBits::prMark, TParityBits::prSpace})
        if (parity.compare(parityText(p), Qt::CaseInsensitive) == 0)
            m_parity = p;
    const QString flow = text("FlowControl");
    for (TFlowControl f : {TFlowControl::fcNone, TFlowControl::fcHardware, TFlowControl::fcSoftware})
        if (flow.compare(flowText(f), Qt::CaseInsensitive) == 0)
            m_flowControl = f;
    if (ini.contains(QStringLiteral("DiscardNull")))
        m_discardNull = ini.value(QStringLiteral("DiscardNull")).toBool();
    ini.endGroup();
    // Pushes the loaded line settings to the device; a new port name takes effect only at the next
    // Open.
    applySettings();
}

void TComPort::attachPacket(TComDataPacket *packet)
{
    // Attaching the same splitter twice still delivers each chunk to it only once.
    if (!m_packets.contains(packet))
        m_packets.append(packet);
}

void TComPort::detachPacket(TComDataPacket *packet)
{
    m_packets.removeAll(packet);
}

} // namespace station

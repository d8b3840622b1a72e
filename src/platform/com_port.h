#pragma once
// TComPort: the serial port component the station's units were written against, on top of
// QSerialPort. A port is named like the plant configures it ("COM1"); the name is mapped to a
// device path through the installation settings when the port opens (a name starting with
// '/' is already a path). Received bytes are taken one byte per character (Latin-1), so
// frame positions count bytes.
//
// While a packet splitter (TComDataPacket) is bound, everything that arrives goes to it on
// the thread that owns the port; otherwise the bytes wait for ReadStr.

#include <QObject>
#include <QString>
#include <QVector>
#include <stdexcept>

class QSerialPort;

namespace station {

class TComDataPacket;

enum class TStopBits : quint8 { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class TParityBits : quint8 { prNone, prOdd, prEven, prMark, prSpace };
enum class TFlowControl : quint8 { fcNone, fcHardware, fcSoftware };

// An error of the serial port itself (open failed, device gone, write failed).
class EComPort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TComPort : public QObject {
    Q_OBJECT
public:
    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override;

    QString Port() const { return m_port; }
    void setPort(const QString &name);
    int BaudRate() const { return m_baudRate; }
    void setBaudRate(int rate);
    int DataBits() const { return m_dataBits; }
    void setDataBits(int bits);
    TStopBits StopBits() const { return m_stopBits; }
    void setStopBits(TStopBits bits);
    TParityBits Parity() const { return m_parity; }
    void setParity(TParityBits parity);
    TFlowControl FlowControl() const { return m_flowControl; }
    void setFlowControl(TFlowControl flow);
    // Drop NUL characters from everything received.
    bool DiscardNull() const { return m_discardNull; }
    void setDiscardNull(bool discard) { m_discardNull = discard; }

    // Device path the port name stands for ("COM3" -> /dev/ttyS2 or the ports/COM3 setting).
    static QString deviceFor(const QString &portName);

    // Opens the device with the current settings; throws EComPort when it cannot.
    void Open();
    void Close();
    bool Connected() const;

    // Discards what is waiting to be read (input) and what is waiting to be sent (output).
    void ClearBuffer(bool input, bool output);
    // Sends text (one byte per character); throws EComPort when the port is closed.
    int WriteStr(const QString &text);
    void SendChar(QChar c) { WriteStr(QString(c)); }
    // Whatever has arrived, up to `count` characters; never waits.
    QString ReadStr(int count);
    // Number of bytes received and not read yet.
    int InputCount();

    // Settings in an INI file, in a section named after the component (objectName, or
    // "ComPort" when it has none): Port, BaudRate, DataBits, StopBits, Parity, FlowControl,
    // DiscardNull. Loading keeps the current value of every key the file lacks.
    void StoreSettings(const QString &iniFile) const;
    void LoadSettings(const QString &iniFile);
    QString settingsSection() const;

    // Packet splitters bound to this port (managed by TComDataPacket::setComPort).
    void attachPacket(TComDataPacket *packet);
    void detachPacket(TComDataPacket *packet);

signals:
    // Text received while a packet splitter is bound (after NUL discarding).
    void textReceived(const QString &text);

private:
    void onReadyRead();
    void onError(int error);
    QString filtered(const QByteArray &bytes) const;
    void applySettings();

    QSerialPort *m_serial;
    QString m_port = QStringLiteral("COM1");
    int m_baudRate = 9600;
    int m_dataBits = 8;
    TStopBits m_stopBits = TStopBits::sbOneStopBit;
    TParityBits m_parity = TParityBits::prNone;
    TFlowControl m_flowControl = TFlowControl::fcNone;
    bool m_discardNull = false;
    bool m_directRead = false;
    bool m_delivering = false;
    bool m_closePending = false;
    QVector<TComDataPacket *> m_packets;
};

} // namespace station

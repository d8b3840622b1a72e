#pragma once
// TComDataPacket: cuts the text of a serial port into packets. A packet runs from the start
// text to the stop text, both included; with no start text it runs up to the stop text; with
// no stop text it runs from one start text to the next. Packets are delivered in arrival
// order on the port's thread, however the bytes were split in transit; text before a start
// text is dropped.

#include <QObject>
#include <QString>
#include <functional>

namespace station {

class TComPort;

class TComDataPacket : public QObject {
    Q_OBJECT
public:
    explicit TComDataPacket(QObject *parent = nullptr);
    ~TComDataPacket() override;

    // Binds to `port` (nullptr unbinds); the pending text is dropped.
    void setComPort(TComPort *port);
    TComPort *ComPort() const { return m_port; }

    QString StartString() const { return m_start; }
    void setStartString(const QString &s);
    QString StopString() const { return m_stop; }
    void setStopString(const QString &s);

    // The frame event (sender = this splitter). Empty: packets are still cut and signalled.
    std::function<void(QObject *sender, const QString &packet)> OnPacket;

    // Feeds received text (the port calls it; tests may too).
    void handleText(const QString &text);
    void ResetBuffer() { m_buffer.clear(); }
    // Deliver only the newest complete packet of each batch of text received (a scale that
    // sends continuously: a stale packet is worth nothing once a newer one has come).
    void setNewestOnly(bool on) { m_newestOnly = on; }
    bool NewestOnly() const { return m_newestOnly; }
    QString pendingText() const { return m_buffer; }

    // Text waiting for the end of a packet is dropped beyond this size.
    static constexpr int maxPending = 65536;

signals:
    void packetReceived(const QString &packet);

private:
    bool takePacket(QString &packet);
    void deliver(const QString &packet);

    TComPort *m_port = nullptr;
    QString m_start;
    QString m_stop;
    QString m_buffer;
    bool m_delivering = false;
    bool m_newestOnly = false;
};

} // namespace station

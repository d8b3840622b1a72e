#include "platform/com_data_packet.h"

#include "platform/com_port.h"

#include <QDebug>
#include <exception>

namespace station {

TComDataPacket::TComDataPacket(QObject *parent) : QObject(parent) {}

TComDataPacket::~TComDataPacket()
{
    if (m_port)
        m_port->detachPacket(this);
}

void TComDataPacket::setComPort(TComPort *port)
{
    if (m_port == port)
        return;
    if (m_port)
        m_port->detachPacket(this);
    m_port = port;
    m_buffer.clear();
    if (m_port)
        m_port->attachPacket(this);
}

void TComDataPacket::setStartString(const QString &s)
{
    m_start = s;
}

void TComDataPacket::setStopString(const QString &s)
{
    m_stop = s;
}

bool TComDataPacket::takePacket(QString &packet)
{
    if (m_buffer.isEmpty())
        return false;
    if (!m_start.isEmpty()) {
        const qsizetype begin = m_buffer.indexOf(m_start);
        if (begin < 0) {
            // Keep only what may be the beginning of a start text split in transit.
            const qsizetype keep = qMin<qsizetype>(m_buffer.size(), m_start.size() - 1);
            m_buffer = m_buffer.right(keep);
            return false;
        }
        m_buffer.remove(0, begin);
        qsizetype end;
        if (!m_stop.isEmpty()) {
            end = m_buffer.indexOf(m_stop, m_start.size());
            if (end < 0)
                return false;
            end += m_stop.size();
        } else {
            end = m_buffer.indexOf(m_start, m_start.size());
            if (end < 0)
                return false;
        }
        packet = m_buffer.left(end);
        m_buffer.remove(0, end);
        return true;
    }
    if (!m_stop.isEmpty()) {
        const qsizetype end = m_buffer.indexOf(m_stop);
        if (end < 0)
            return false;
        packet = m_buffer.left(end + m_stop.size());
        m_buffer.remove(0, end + m_stop.size());
        return true;
    }
    packet = m_buffer;
    m_buffer.clear();
    return true;
}

void TComDataPacket::handleText(const QString &text)
{
    m_buffer += text;
    // A handler that lets the event loop run may bring more text: it is queued behind the
    // packet being delivered and the outer call delivers it, in order.
    if (m_delivering)
        return;
    m_delivering = true;
    QString packet;
    while (takePacket(packet))
        deliver(packet);
    if (m_buffer.size() > maxPending)
        m_buffer.clear();
    m_delivering = false;
}

void TComDataPacket::deliver(const QString &packet)
{
    try {
        if (OnPacket)
            OnPacket(this, packet);
        emit packetReceived(packet);
    } catch (const std::exception &e) {
        // Handlers guard themselves; this only keeps an escaped error out of the event loop.
        qWarning("serial packet handler failed: %s", e.what());
    } catch (...) {
        qWarning("serial packet handler failed");
    }
}

} // namespace station

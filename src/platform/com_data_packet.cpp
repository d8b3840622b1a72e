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
            // Resynchronising on the packet's structure: a start text after the first one and
            // before the stop (a checksum byte equal to the start code, the rest of a broken
            // packet) means the packet begins at the last start before the stop.
            const qsizetype last = m_buffer.lastIndexOf(m_start, end - m_start.size());
            if (last > 0) {
                m_buffer.remove(0, last);
                end -= last;
            }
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
    if (m_newestOnly) {
        // Only the newest complete packet of what has arrived is delivered: a line that
        // sends faster than its reader never builds a backlog of stale packets.
        for (;;) {
            bool any = false;
            QString newest;
            while (takePacket(packet)) {
                newest = packet;
                any = true;
            }
            if (!any)
                break;
            deliver(newest);
        }
    } else {
        while (takePacket(packet))
            deliver(packet);
    }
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

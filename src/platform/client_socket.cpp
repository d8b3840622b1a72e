/*
 * Wraps a QTcpSocket in a client whose events go to assignable handlers. Open validates host and
 * port, then starts a connection without waiting. Connect, disconnect and read signals are passed
 * to OnConnect, OnDisconnect and OnRead when those are set. Socket errors are turned into a
 * numeric code and an event kind and passed to OnError by reference. A code still non-zero
 * afterwards is logged and emitted as unhandledError.
 */
#include "platform/client_socket.h"

#include <QDebug>
#include <QTcpSocket>

namespace station {

namespace {

// Error codes in the numbering plant engineers know from the socket layer.
int errorCode(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    // Unlisted errors get 10000 plus the enum value plus 100. For example, UnknownSocketError (-1)
    // gives 10099.
    default: return 10000 + int(e) + 100;
    }
}

TErrorEvent errorEvent(QAbstractSocket::SocketError e, QAbstractSocket::SocketState state)
{
    switch (e) {
    case QAbstractSocket::HostNotFoundError: return TErrorEvent::eeLookup;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError: return TErrorEvent::eeConnect;
    case QAbstractSocket::RemoteHostClosedError: return TErrorEvent::eeDisconnect;
    default:
        // Errors with no fixed kind count as connect errors while the socket is still looking up
        // or connecting, and as general errors otherwise.
        return state == QAbstractSocket::ConnectingState || state == QAbstractSocket::HostLookupState
            ? TErrorEvent::eeConnect : TErrorEvent::eeGeneral;
    }
}

} // namespace

TClientSocket::TClientSocket(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    // Each handler is called only if assigned, with this client as both sender and socket. Using
    // this as context ends the connections when the client is destroyed.
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        if (OnConnect)
            OnConnect(this, this);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (OnDisconnect)
            OnDisconnect(this, this);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (OnRead)
            OnRead(this, this);
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onError(int(e)); });
}

TClientSocket::~TClientSocket()
{
    // Abort closes at once and drops any data not yet sent.
    m_socket->abort();
}

void TClientSocket::Open()
{
    // Calling Open while the socket is connecting or connected does nothing.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    if (m_host.trimmed().isEmpty())
        throw ESocketError("Host not found: no address");
    // Only ports 1 to 65535 are accepted. Zero, the default, throws.
    if (m_port <= 0 || m_port > 65535)
        throw ESocketError(QStringLiteral("Invalid port %1").arg(m_port).toStdString());
    m_socket->connectToHost(m_host.trimmed(), quint16(m_port));
}

void TClientSocket::Close()
{
    m_socket->abort();
}

bool TClientSocket::Active() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void TClientSocket::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

QString TClientSocket::ReceiveText()
{
    // readAll empties the socket's buffer, so each call returns only bytes that arrived since the
    // last call.
    return QString::fromLatin1(m_socket->readAll());
}

int TClientSocket::SendText(const QString &text)
{
    if (!Active())
        throw ESocketError("Socket is not connected");
    // Returns the byte count from write, which is -1 on a write error. flush pushes the data out
    // without waiting for it to be sent.
    const qint64 n = m_socket->write(text.toLatin1());
    m_socket->flush();
    return int(n);
}

void TClientSocket::onError(int error)
{
    const auto e = QAbstractSocket::SocketError(error);
    int code = errorCode(e);
    // The state is read before OnError runs, so the event kind reflects the socket's state when
    // the error arrived.
    const TErrorEvent event = errorEvent(e, m_socket->state());
    if (OnError)
        OnError(this, this, event, code);
    // A handler that set the code to 0 has taken the error; nothing is logged or emitted.
    if (code != 0) {
        const QString message = QStringLiteral("Socket error %1 on %2:%3: %4")
                                    .arg(code).arg(m_host).arg(m_port).arg(m_socket->errorString());
        qWarning().noquote() << message;
        emit unhandledError(message);
    }
}

} // namespace station

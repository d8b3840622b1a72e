#pragma once
// TClientSocket: the non-blocking TCP client the scale units use, on top of QTcpSocket.
// Events are plain handlers, as the windows assign them: OnRead when data arrived (take it
// with ReceiveText), OnError with an error code that the handler may set to 0 to drop the
// error. An error left unhandled is logged and signalled with unhandledError().

#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

class QTcpSocket;

namespace station {

enum class TErrorEvent : quint8 { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

class ESocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TClientSocket : public QObject {
    Q_OBJECT
public:
    explicit TClientSocket(QObject *parent = nullptr);
    ~TClientSocket() override;

    QString Host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    // Starts connecting (returns at once); throws ESocketError when host or port are unusable.
    void Open();
    void Close();
    // Connected.
    bool Active() const;
    void setActive(bool active);

    // All text received so far (one character per byte).
    QString ReceiveText();
    int SendText(const QString &text);

    std::function<void(QObject *sender, TClientSocket *socket)> OnConnect;
    std::function<void(QObject *sender, TClientSocket *socket)> OnDisconnect;
    std::function<void(QObject *sender, TClientSocket *socket)> OnRead;
    std::function<void(QObject *sender, TClientSocket *socket, TErrorEvent event, int &errorCode)> OnError;

    QTcpSocket *socket() const { return m_socket; }

signals:
    void unhandledError(const QString &message);

private:
    void onError(int error);

    QTcpSocket *m_socket;
    QString m_host;
    int m_port = 0;
};

} // namespace station

// The TCP client stand-in against a server on 127.0.0.1: connect, read events, sends, and
// the error event whose code the handler may clear.

#include "platform/client_socket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace station;

namespace {

// A port on 127.0.0.1 where nobody listens.
quint16 closedPort()
{
    // Listening on LocalHost with no port lets the system pick a free one; the number is returned
    // after the server has stopped listening.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();   // closed again when `s` goes
}

} // namespace

class ClientSocketTest : public QObject {
    Q_OBJECT
private slots:
    void connectsReadsAndSends();
    void errorCodeClearedByHandlerIsDropped_data();
    void errorCodeClearedByHandlerIsDropped();
    void refusedConnectionReportsConnectError();
    void unusableAddressThrowsOnOpen();
};

// Opening connects and fires OnConnect once. OnRead receives the client as sender, and ReceiveText
// returns what has arrived since the last read, so the test appends to build up the stream.
// SendText reaches the peer, and setActive(false) disconnects.
void ClientSocketTest::connectsReadsAndSends()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TClientSocket client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(server.serverPort());
    int connects = 0;
    QString received;
    client.OnConnect = [&](QObject *, TClientSocket *) { ++connects; };
    client.OnRead = [&](QObject *sender, TClientSocket *s) {
        QCOMPARE(sender, &client);
        received += s->ReceiveText();
    };
    QVERIFY(!client.Active());
    client.Open();
    QTRY_VERIFY(client.Active());
    QCOMPARE(connects, 1);
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();

    // The literal is split so that \x02 is not read together with the E as one hex escape; the
    // explicit length 6 is one control byte plus the five characters of E0123.
    peer->write(QByteArray("\x02" "E0123", 6));
    peer->flush();
    // QTRY_COMPARE keeps running the event loop until the value matches or it times out, because
    // reads arrive asynchronously.
    QTRY_COMPARE(received, QStringLiteral("\x02" "E0123"));
    peer->write("45\r");
    peer->flush();
    QTRY_COMPARE(received, QStringLiteral("\x02" "E012345\r"));

    // A single character goes out as one byte, so the peer sees exactly one byte available.
    client.SendText(QStringLiteral("\x05"));
    QTRY_COMPARE(peer->bytesAvailable(), qint64(1));
    QCOMPARE(peer->readAll(), QByteArray("\x05"));

    client.setActive(false);
    QVERIFY(!client.Active());
}

void ClientSocketTest::errorCodeClearedByHandlerIsDropped_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<int>("unhandled");
    QTest::newRow("handler clears the code") << true << 0;
    QTest::newRow("handler leaves the code") << false << 1;
}

// When the server side closes the connection, OnError receives eeDisconnect with code 10054. If
// the handler sets the code to 0, unhandledError is not emitted; if it leaves the code,
// unhandledError is emitted once. In both cases the client ends up inactive.
void ClientSocketTest::errorCodeClearedByHandlerIsDropped()
{
    QFETCH(bool, clear);
    QFETCH(int, unhandled);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TClientSocket client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(server.serverPort());
    QSignalSpy spy(&client, &TClientSocket::unhandledError);
    QVector<TErrorEvent> events;
    QVector<int> codes;
    client.OnError = [&](QObject *, TClientSocket *, TErrorEvent e, int &code) {
        events << e;
        codes << code;
        if (clear)
            code = 0;
    };
    client.Open();
    QTRY_VERIFY(client.Active());
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();
    peer->close();   // the scale drops the connection

    QTRY_COMPARE(events.size(), 1);
    QCOMPARE(events.at(0), TErrorEvent::eeDisconnect);
    QCOMPARE(codes.at(0), 10054);
    QTRY_VERIFY(!client.Active());
    QCOMPARE(spy.count(), unhandled);
}

// Connecting to a port where nothing listens reports eeConnect with code 10061 through OnError;
// the handler clears the code, and the client stays inactive.
void ClientSocketTest::refusedConnectionReportsConnectError()
{
    TClientSocket client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(closedPort());
    QVector<TErrorEvent> events;
    int lastCode = -1;
    client.OnError = [&](QObject *, TClientSocket *, TErrorEvent e, int &code) {
        events << e;
        lastCode = code;
        code = 0;
    };
    client.Open();
    QTRY_COMPARE(events.size(), 1);
    QCOMPARE(events.at(0), TErrorEvent::eeConnect);
    QCOMPARE(lastCode, 10061);
    QVERIFY(!client.Active());
}

// Open throws ESocketError both with no host set and with port 0, rather than reporting through
// OnError.
void ClientSocketTest::unusableAddressThrowsOnOpen()
{
    TClientSocket client;
    client.setPort(9100);
    QVERIFY_THROWS_EXCEPTION(ESocketError, client.Open());
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(0);
    QVERIFY_THROWS_EXCEPTION(ESocketError, client.Open());
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication; the socket needs an event loop but no
// widgets.
QTEST_GUILESS_MAIN(ClientSocketTest)
#include "client_socket_test.moc"

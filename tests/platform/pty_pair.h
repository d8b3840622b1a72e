#pragma once
// A pseudo-terminal pair standing in for a serial cable: the station opens slavePath() like
// a serial device; the test plays the device on the master side. The pair keeps one slave
// descriptor of its own open in raw mode, so bytes written before the station opens the port
// wait in the line, as they do on a real port with a device attached.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

class PtyPair {
public:
    PtyPair()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("cannot create a pseudo-terminal");
        const char *name = ::ptsname(m_master);
        if (!name)
            throw std::runtime_error("pseudo-terminal has no slave name");
        m_slavePath = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_slave < 0)
            throw std::runtime_error("cannot open the pseudo-terminal slave");
        termios t {};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ~PtyPair()
    {
        ::close(m_slave);
        ::close(m_master);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    QString slavePath() const { return m_slavePath; }
    int slaveFd() const { return m_slave; }

    // The device sends bytes to the station.
    void send(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QThread::msleep(1);
        }
        ::tcdrain(m_master);
    }
    void send(const QString &latin1) { send(latin1.toLatin1()); }

    // What the station sent to the device, waiting up to `waitMs` for the first byte.
    QByteArray received(int waitMs)
    {
        QByteArray out;
        pollfd p {m_master, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return out;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        return out;
    }

    // The line settings the station applied to the port.
    termios lineSettings() const
    {
        termios t {};
        ::tcgetattr(m_slave, &t);
        return t;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace testsupport

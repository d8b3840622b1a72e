/*
 * An acceptor thread, started by the constructor, accepts each client on a loopback listener,
 * opens a connection to the Unix socket, and joins the two into a Link of two Pipes. Each Pipe
 * runs a reader thread and a writer thread that share a deque under the pipe's own mutex. The
 * proxy's mutex guards only the stop flag and the link list. Teardown sets the flag, shuts the
 * listener down to wake accept, joins the acceptor, and then stops every link.
 */
#pragma once
// A latency-injecting TCP proxy for the benchmarks: listens on 127.0.0.1 (a free port) and
// forwards every connection to a Unix socket (the test cluster's) or a TCP port, holding each
// chunk of bytes back for half the round-trip time in each direction, as a plant network
// between the station and its server would. Chunks keep their order; a chunk waits only its
// own delay (a reader thread queues it with its arrival time, a writer thread sends it when
// its time has come).

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class LatencyProxy {
public:
    using Clock = std::chrono::steady_clock;

    // `unixSocket`: the server's socket file (e.g. "<dir>/.s.PGSQL.5432").
    LatencyProxy(const QString &unixSocket, std::chrono::microseconds roundTrip)
        : m_target(unixSocket.toStdString()), m_oneWay(roundTrip / 2)
    {
        // Port 0 lets the kernel choose a free port, and getsockname reads the chosen one back
        // into `a`.
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            throw std::runtime_error("latency proxy: cannot listen on 127.0.0.1");
        m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~LatencyProxy()
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // The flag is set before the listener is shut down, so the acceptor sees it when
            // accept fails and returns instead of retrying.
            m_stop = true;
        }
        ::shutdown(m_listen, SHUT_RDWR);
        m_acceptor.join();
        ::close(m_listen);
        // The acceptor has already been joined, so no link can be added while the list is swapped
        // out; the links are stopped outside the lock.
        std::vector<std::unique_ptr<Link>> links;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            links.swap(m_links);
        }
        for (auto &l : links)
            l->stop();
    }
    // Copying is deleted because the acceptor thread and the pipe threads hold `this`.
    LatencyProxy(const LatencyProxy &) = delete;
    LatencyProxy &operator=(const LatencyProxy &) = delete;

    int port() const { return m_port; }

private:
    // One direction of one connection.
    struct Pipe {
        int from = -1, to = -1;
        std::chrono::microseconds delay{0};
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::pair<Clock::time_point, QByteArray>> chunks;
        bool ended = false;
        std::thread reader, writer;

        void start()
        {
            reader = std::thread([this] {
                char buffer[65536];
                for (;;) {
                    // A blocking read returns 0 or less when the peer closes or the socket is shut
                    // down, and that ends this direction.
                    const ssize_t n = ::read(from, buffer, sizeof buffer);
                    std::lock_guard<std::mutex> g(mutex);
                    if (n <= 0) {
                        ended = true;
                        ready.notify_one();
                        return;
                    }
                    // The due time is stamped on arrival, so a chunk waits only `delay` after it
                    // was read. With a 5 ms delay, chunks read at 0 ms and 1 ms leave at 5 ms and
                    // 6 ms. Equal delays keep the queue in due-time order.
                    chunks.emplace_back(Clock::now() + delay, QByteArray(buffer, int(n)));
                    ready.notify_one();
                }
            });
            writer = std::thread([this] {
                for (;;) {
                    std::pair<Clock::time_point, QByteArray> chunk;
                    {
                        std::unique_lock<std::mutex> g(mutex);
                        ready.wait(g, [this] { return ended || !chunks.empty(); });
                        // Chunks still queued after the end are sent first. Only an empty queue
                        // half-closes the destination, which passes the end of stream on.
                        if (chunks.empty()) {
                            ::shutdown(to, SHUT_WR);
                            return;
                        }
                        chunk = std::move(chunks.front());
                        chunks.pop_front();
                    }
                    std::this_thread::sleep_until(chunk.first);
                    const char *p = chunk.second.constData();
                    qsizetype left = chunk.second.size();
                    while (left > 0) {
                        const ssize_t n = ::write(to, p, size_t(left));
                        // A failed write ends the writer without the half-close.
                        if (n <= 0)
                            return;
                        p += n;
                        left -= n;
                    }
                }
            });
        }
        void join()
        {
            if (reader.joinable())
                reader.join();
            if (writer.joinable())
                writer.join();
        }
    };
    struct Link {
        int client = -1, server = -1;
        Pipe up, down;
        // Shutting both sockets down makes the blocking reads in both pipes return, so the joins
        // can finish. The descriptors are closed only after the joins, so no thread can use a
        // descriptor number the system has reused.
        void stop()
        {
            ::shutdown(client, SHUT_RDWR);
            ::shutdown(server, SHUT_RDWR);
            up.join();
            down.join();
            ::close(client);
            ::close(server);
        }
    };

    void acceptLoop()
    {
        for (;;) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            // After the destructor shuts the listener down, accept fails and the stop flag is
            // seen. Any other failure is retried.
            if (client < 0) {
                std::lock_guard<std::mutex> g(m_mutex);
                if (m_stop)
                    return;
                continue;
            }
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            // `u` is value-initialised and at most size-1 bytes are copied, so the path stays
            // zero-terminated; a longer path is truncated.
            m_target.copy(u.sun_path, sizeof u.sun_path - 1);
            // If the server cannot be reached, that client is dropped and the loop goes on.
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&u), sizeof u) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            auto link = std::make_unique<Link>();
            link->client = client;
            link->server = server;
            link->up.from = client;
            link->up.to = server;
            link->up.delay = m_oneWay;
            link->down.from = server;
            link->down.to = client;
            link->down.delay = m_oneWay;
            link->up.start();
            link->down.start();
            std::lock_guard<std::mutex> g(m_mutex);
            m_links.push_back(std::move(link));
        }
    }

    std::string m_target;
    // Half the round trip, so a 2 ms round trip delays each direction by 1 ms.
    std::chrono::microseconds m_oneWay;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    bool m_stop = false;
    std::vector<std::unique_ptr<Link>> m_links;
};

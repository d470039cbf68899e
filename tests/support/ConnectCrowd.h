#pragma once

#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A crowd at a host's door, from a thread of its own with plain sockets, as fast as a crowd's own
// program makes connections: from each of its loopback addresses (IPv4, or IPv6 ones added to
// the loopback interface, to the host at ::1) either one connection
// churned (another opened the moment the host closes it, a connect left unanswered for 0.2 s made
// again), or, in bursts, one connection each at once whenever Burst() is called, left open saying
// nothing until the host closes it. A burst's connect is never given up: one whose SYN was dropped
// (a full listen queue) is made when the kernel sends it again, so every one is counted. Its
// connects never wait on the host's event loop. With `says`, every connection sends those bytes
// the moment it is made (a crowd that speaks).
class ConnectCrowd
{
public:
    enum class Mode { Churn, Burst };

    ConnectCrowd(std::vector<QString> sources, int port, Mode mode, QByteArray says = {})
        : m_port(port), m_mode(mode), m_says(std::move(says))
    {
        for (const QString& s : sources) {
            sockaddr_storage a{};
            if (s.contains(u':')) {
                auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
                v6->sin6_family = AF_INET6;
                ::inet_pton(AF_INET6, s.toLatin1().constData(), &v6->sin6_addr);
            } else {
                auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
                v4->sin_family = AF_INET;
                ::inet_pton(AF_INET, s.toLatin1().constData(), &v4->sin_addr);
            }
            m_sources.push_back(a);
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~ConnectCrowd()
    {
        m_stop = true;
        m_thread.join();
    }
    // One connection from every address now (Burst).
    void Burst() { ++m_bursts; }
    // A churning crowd at a host with `places` places for identifying, `waiting` of them taken,
    // that lets an address connect `allowance` times at once: every address is in and, past a
    // full room, every one has been sent away and back until it has spent its allowance and is
    // refused while it keeps churning.
    bool Settled(int waiting, int places, int allowance) const
    {
        const int addresses = int(m_sources.size());
        return waiting >= std::min(addresses, places) && (places >= addresses || made > long(addresses) * (allowance + 4));
    }

    std::atomic<long> made{0};        // connections the host accepted, as far as the crowd saw
    std::atomic<long> endedByHost{0};
    std::atomic<long> slow{0};        // connects still unanswered after 0.2 s

    // 300 addresses in 300 /24s of their own: 127.<10 + k / 200>.<k % 200>.1.
    static std::vector<QString> Addresses(int n, int firstOctet = 10)
    {
        std::vector<QString> all;
        for (int k = 0; k < n; ++k)
            all.push_back(QStringLiteral("127.%1.%2.1").arg(firstOctet + k / 200).arg(k % 200));
        return all;
    }

private:
    struct Link
    {
        int fd = -1;
        size_t source = 0;
        bool connecting = false;
        bool slow = false;
        std::chrono::steady_clock::time_point since;
    };

    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    void Open(size_t source)
    {
        Link l;
        l.source = source;
        const sockaddr_storage& from = m_sources[source];
        const bool v6 = from.ss_family == AF_INET6;
        l.fd = ::socket(from.ss_family, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (l.fd < 0)
            return;
        sockaddr_storage to{};
        if (v6) {
            auto* t = reinterpret_cast<sockaddr_in6*>(&to);
            t->sin6_family = AF_INET6;
            t->sin6_port = htons(quint16(m_port));
            t->sin6_addr = in6addr_loopback;
        } else {
            auto* t = reinterpret_cast<sockaddr_in*>(&to);
            t->sin_family = AF_INET;
            t->sin_port = htons(quint16(m_port));
            t->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        }
        const socklen_t size = v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        const int one = 1;
        ::setsockopt(l.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(l.fd, reinterpret_cast<const sockaddr*>(&from), size) != 0) {
            ::close(l.fd);
            return;
        }
        const int r = ::connect(l.fd, reinterpret_cast<sockaddr*>(&to), size);
        if (r != 0 && errno != EINPROGRESS) {
            ::close(l.fd);
            if (m_mode == Mode::Churn)
                m_retry.push_back(source);
            return;
        }
        l.connecting = r != 0;
        made += !l.connecting;
        if (!l.connecting)
            Say(l.fd);
        l.since = Now();
        m_links.push_back(l);
    }

    void Run()
    {
        if (m_mode == Mode::Churn) {
            for (size_t s = 0; s < m_sources.size(); ++s)
                Open(s);
        }
        int bursts = 0;
        std::vector<pollfd> fds;
        static char scratch[4096];
        while (!m_stop) {
            for (; bursts < m_bursts; ++bursts) {
                for (size_t s = 0; s < m_sources.size(); ++s)
                    Open(s);
            }
            std::vector<size_t> retry;
            retry.swap(m_retry);
            for (size_t s : retry)
                Open(s);
            fds.clear();
            for (const Link& l : m_links)
                fds.push_back({l.fd, short(l.connecting ? POLLOUT : POLLIN), 0});
            ::poll(fds.data(), fds.size(), 10);
            const auto now = Now();
            std::vector<Link> kept;
            kept.reserve(m_links.size());
            for (size_t k = 0; k < m_links.size(); ++k) {
                Link l = m_links[k];
                bool ended = false;
                const short ev = fds[k].revents;
                if (l.connecting) {
                    short answer = ev;
                    const bool late = now - l.since > std::chrono::milliseconds(200);
                    if (!(answer & (POLLOUT | POLLERR | POLLHUP)) && late) {
                        // Looked at again: this thread may have waited that long between the
                        // poll and now, while the connect was made.
                        pollfd again{l.fd, POLLOUT, 0};
                        answer = ::poll(&again, 1, 0) > 0 ? again.revents : 0;
                    }
                    if (answer & (POLLOUT | POLLERR | POLLHUP)) {
                        int err = 0;
                        socklen_t len = sizeof err;
                        ::getsockopt(l.fd, SOL_SOCKET, SO_ERROR, &err, &len);
                        ended = err != 0;
                        if (!ended) {
                            l.connecting = false;
                            ++made;
                            Say(l.fd);
                        }
                    } else if (late) {
                        if (!l.slow)
                            ++slow;
                        l.slow = true;
                        ended = m_mode == Mode::Churn;   // unanswered: made again
                    }
                } else if (ev & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(l.fd, scratch, sizeof scratch, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                        ended = true;
                        ++endedByHost;
                    }
                }
                if (!ended) {
                    kept.push_back(l);
                    continue;
                }
                ::close(l.fd);
                if (m_mode == Mode::Churn)
                    m_retry.push_back(l.source);
            }
            m_links.swap(kept);
        }
        for (const Link& l : m_links)
            ::close(l.fd);
    }

    void Say(int fd) const
    {
        if (!m_says.isEmpty())
            ::send(fd, m_says.constData(), size_t(m_says.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    int m_port;
    Mode m_mode;
    QByteArray m_says;
    std::vector<sockaddr_storage> m_sources;
    std::vector<Link> m_links;
    std::vector<size_t> m_retry;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_bursts{0};
    std::thread m_thread;
};

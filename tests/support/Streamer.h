#pragma once

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

// A sender that never waits for anyone: writes its bytes into a connected socket from a thread
// of its own, as fast as the kernel takes them, so only the receiver's window can slow it down.
// With drain it also reads and drops whatever comes back; leave it off when the socket's own
// owner reads on the test's thread. The last line can be in before the last send() returns: wait
// for Done() before reading Sent() at the end.
class Streamer
{
public:
    // One send() of many megabytes goes on for as long as the reader keeps taking them; in
    // pieces this size, Sent() moves with the stream.
    static constexpr qsizetype Piece = 256 * 1024;

    Streamer(int fd, QByteArray bytes, bool drain)
        : m_bytes(std::move(bytes)), m_thread([this, fd, drain] { Run(fd, drain); })
    {
    }
    ~Streamer()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Done() const { return m_done; }
    qint64 Sent() const { return m_sent; }

private:
    void Run(int fd, bool drain)
    {
        static thread_local char scratch[1 << 16];
        qsizetype at = 0;
        while (!m_stop && at < m_bytes.size()) {
            pollfd p{fd, short(POLLOUT | (drain ? POLLIN : 0)), 0};
            if (::poll(&p, 1, 50) < 0)
                break;
            if (drain && (p.revents & POLLIN) && ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) == 0)
                break;
            if (p.revents & (POLLERR | POLLHUP))
                break;
            if (p.revents & POLLOUT) {
                const qsizetype piece = std::min(Piece, m_bytes.size() - at);
                const ssize_t n = ::send(fd, m_bytes.constData() + at, size_t(piece), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0)
                    m_sent = at += n;
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    break;
            }
        }
        m_done = true;
    }

    const QByteArray m_bytes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

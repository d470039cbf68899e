#include "NetBench.h"
#include "Roles.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace netbench {

namespace {

int Nonblocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    // Each segment leaves as it is written.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// One direction of a relayed connection: what was read and waits for its time on the slow link.
struct Way
{
    int from = -1;
    int to = -1;
    QByteArray queue;
    qint64 sent = 0;
    qint64 start = 0;
    bool ended = false;
};

} // namespace

// slowlink <target port> <bytes a second> <segment>: a slow link between the programs and a server
// on 127.0.0.1: listens on a port of its own ("PORT p"), and carries every connection made there to
// the target, both ways, in segments of at most `segment` bytes paced at `bytes a second` each
// way. Reads no more than 64 KB ahead of the link, so a sender waits as it would on the slow link
// itself. A connection ends both ways when either end closes. Ends when the driver says anything.
int SlowLink(int target, int rate, int segment)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) < 0 || ::listen(listener, 16) < 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) < 0)
        return 1;
    Nonblocking(listener);
    Say(QStringLiteral("PORT %1").arg(ntohs(at.sin_port)));
    constexpr qsizetype Ahead = 64 * 1024;
    std::vector<Way> ways;
    static char scratch[1 << 16];
    while (true) {
        std::vector<pollfd> p{{STDIN_FILENO, POLLIN, 0}, {listener, POLLIN, 0}};
        const qint64 now = Now();
        qint64 wake = now + 100000000;
        for (Way& w : ways) {
            if (w.from < 0)
                continue;
            if (!w.ended)
                p.push_back({w.from, short(w.queue.size() < Ahead ? POLLIN : 0), 0});
            // The link's clock: `sent` bytes may have left by start + sent / rate.
            const qint64 due = w.start + w.sent * 1000000000LL / rate;
            if (!w.queue.isEmpty()) {
                if (due <= now)
                    p.push_back({w.to, POLLOUT, 0});
                else
                    wake = std::min(wake, due);
            }
        }
        const int ms = int(std::max<qint64>(0, (wake - now + 999999) / 1000000));
        if (::poll(p.data(), p.size(), ms) < 0 && errno != EINTR)
            return 1;
        if (p[0].revents)
            break;
        if (p[1].revents & POLLIN) {
            const int in = ::accept(listener, nullptr, nullptr);
            if (in >= 0) {
                const int out = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(quint16(target));
                if (::connect(out, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                    Nonblocking(in);
                    Nonblocking(out);
                    ways.push_back({in, out, {}, 0, Now(), false});
                    ways.push_back({out, in, {}, 0, Now(), false});
                } else {
                    ::close(in);
                    ::close(out);
                }
            }
        }
        for (size_t k = 2; k < p.size(); ++k) {
            for (size_t i = 0; i < ways.size(); ++i) {
                Way& w = ways[i];
                if (w.from < 0)
                    continue;
                if (!w.ended && p[k].fd == w.from && (p[k].events & POLLIN) && p[k].revents) {
                    const ssize_t n = ::recv(w.from, scratch, size_t(std::min<qsizetype>(sizeof scratch, Ahead - w.queue.size())), 0);
                    if (n > 0) {
                        // An idle link starts its clock again: no credit for the quiet time.
                        if (w.queue.isEmpty())
                            w.start = std::max(w.start, Now() - w.sent * 1000000000LL / rate);
                        w.queue.append(scratch, n);
                    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                        w.ended = true;
                    }
                }
                if (p[k].fd == w.to && (p[k].events & POLLOUT) && (p[k].revents & POLLOUT)) {
                    const ssize_t n = ::send(w.to, w.queue.constData(), size_t(std::min<qsizetype>(segment, w.queue.size())),
                                             MSG_NOSIGNAL);
                    if (n > 0) {
                        w.queue.remove(0, n);
                        w.sent += n;
                    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                        w.ended = true;
                    }
                }
            }
        }
        // A connection whose one way ended is closed both ways once what it read has left.
        for (size_t i = 0; i + 1 < ways.size(); i += 2) {
            Way& a = ways[i];
            Way& b = ways[i + 1];
            if (a.from < 0)
                continue;
            if ((a.ended && a.queue.isEmpty()) || (b.ended && b.queue.isEmpty())) {
                ::close(a.from);
                ::close(a.to);
                a.from = b.from = -1;
            }
        }
    }
    return 0;
}

} // namespace netbench

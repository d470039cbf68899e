#include "NetBench.h"
#include "Roles.h"

#include "protocol/LineCodec.h"
#include "protocol/PlixSocket.h"
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace netbench {

// crowd <port> <first> <addresses> <per address> <length> <seconds> <prefix> [kind [to]]: lobby clients, `per
// address` from each of `addresses` loopback addresses from 127.0.0.<first> on, each saying a
// lobby chat line of about `length` characters ten times a second (the steady rate of its
// allowance) once told "go", reading and dropping whatever comes. A line the kernel does not
// take waits in the client, as in a program. Prints "READY", "GO time", then "CROWD <lines made>
// <bytes still waiting> <links lost>", and keeps its links until the driver says anything.
// A last argument other than "chat" makes other lines: "hostme" a host's entry (RdBkWi then
// HostMe with a password and partners, the cells as long as the lobby passes them on and changing
// every time) ten lines a second; "rest" lobby chat lines of `length`
// as fast as the kernel takes them, past the allowance; "quiet" the same with their own chat off
// (NoChat), so that the lobby's chat goes to the few readers beside them; "pages" pages the player
// `to` as fast as the kernel takes them, past the allowance; "idle" nothing, reading all the same (a
// crowd merely logged in); "deaf" nothing, and nothing is read either (they keep their links,
// unread, until the driver says anything).
int Crowd(int port, int first, int addresses, int perAddress, int length, double seconds, const QString& prefix,
          const QString& kind, const QString& to)
{
    const bool hostMe = kind == QLatin1String("hostme");
    const bool quiet = kind == QLatin1String("quiet");
    const bool pages = kind == QLatin1String("pages");
    const bool rest = kind == QLatin1String("rest") || quiet || pages;
    const bool deaf = kind == QLatin1String("deaf");
    const bool idle = kind == QLatin1String("idle");
    struct Link
    {
        std::unique_ptr<PlixSocket> sock;
        int fd = -1;
        QByteArray pending;
        qint64 made = 0;
    };
    std::vector<Link> links;
    for (int a = 0; a < addresses; ++a) {
        for (int k = 0; k < perAddress; ++k) {
            Link link;
            link.sock = std::make_unique<PlixSocket>();
            const QString name = prefix + QString::number(links.size() + 1);
            if (!LobbyLogin(*link.sock, port, name, QStringLiteral("127.0.0.%1").arg(first + a), 20000))
                return 1;
            if (quiet)
                link.sock->Send(QStringLiteral("NoChat"));
            link.fd = int(link.sock->Socket()->socketDescriptor());
            links.push_back(std::move(link));
        }
    }
    Say(QStringLiteral("READY"));
    if (ReadCommand() != "go")
        return 0;
    const qint64 start = Now();
    Say(QStringLiteral("GO %1").arg(start));
    const qint64 end = start + qint64(seconds * 1e9);
    constexpr qint64 period = 100000000;   // ten lines a second
    const qint64 n = qint64(links.size());
    const QString pad = QStringLiteral(" a line within its allowance").repeated(length / 28 + 1);
    // The longest cells the lobby passes on.
    constexpr qint64 big = -2000000000;
    std::vector<pollfd> fds(links.size());
    static char scratch[1 << 16];
    qint64 lost = 0;
    if (deaf) {
        // Nothing read or sent: the lobby's lines to them wait until it gives them up.
        pollfd in{STDIN_FILENO, POLLIN, 0};
        while (Now() < end && ::poll(&in, 1, 100) == 0) {}
        Say(QStringLiteral("CROWD 0 0 0"));
        ReadCommand();
        return 0;
    }
    while (Now() < end) {
        const qint64 now = Now();
        qint64 wake = end;
        for (size_t k = 0; k < links.size(); ++k) {
            Link& l = links[k];
            // Spread over the period, so the lines do not all leave at once.
            const qint64 offset = start + qint64(k) * period / n;
            while (l.fd >= 0 && !idle && (rest ? l.pending.size() < 4096 : offset + l.made * period <= now)) {
                const QString text = QStringLiteral("%1.%2").arg(k).arg(l.made) + pad;
                const qint64 m = l.made / 2;
                const QString line = pages ? QStringLiteral("Pageer|") + to
                                     : !hostMe ? QStringLiteral("ChatMe|") + text.left(length)
                                     : l.made % 2 == 0
                                         ? QStringLiteral("RdBkWi|%1|%2|%3").arg(big + m % 5).arg(big + m % 7).arg(big + m % 3)
                                         : QStringLiteral("HostMe|*%1|%2|%3|%4|%4|%4|%4|%4|4|#*")
                                               .arg(6900 + k)
                                               .arg(m % 4 + 1)
                                               .arg(big + m % 9)
                                               .arg(big);
                l.pending += l.sock->Codec().Roll(line) + '\r';
                ++l.made;
            }
            if (!idle)
                wake = std::min(wake, offset + l.made * period);
            fds[k] = {l.fd, short(POLLIN | (l.pending.isEmpty() ? 0 : POLLOUT)), 0};
        }
        const int ms = int(std::clamp<qint64>((wake - now) / 1000000, 1, 20));
        if (::poll(fds.data(), fds.size(), ms) < 0)
            break;
        for (size_t k = 0; k < links.size(); ++k) {
            Link& l = links[k];
            if (l.fd < 0)
                continue;
            bool gone = (fds[k].revents & (POLLERR | POLLHUP)) != 0;
            if (!gone && (fds[k].revents & POLLIN))
                gone = ::recv(l.fd, scratch, sizeof scratch, MSG_DONTWAIT) == 0;
            if (!gone && (fds[k].revents & POLLOUT)) {
                const ssize_t w = ::send(l.fd, l.pending.constData(), size_t(l.pending.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (w > 0)
                    l.pending.remove(0, w);
                else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    gone = true;
            }
            if (gone) {
                l.fd = -1;
                ++lost;
            }
        }
    }
    qint64 made = 0;
    qint64 waiting = 0;
    std::vector<int> open;
    for (const Link& l : links) {
        made += l.made;
        waiting += l.pending.size();
        if (l.fd >= 0)
            open.push_back(l.fd);
    }
    Say(QStringLiteral("CROWD %1 %2 %3").arg(made).arg(waiting).arg(lost));
    Linger(open);
    return 0;
}

} // namespace netbench

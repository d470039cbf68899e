#include "NetBench.h"
#include "Roles.h"

#include "protocol/PlixSocket.h"
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netbench {

// slowreader <port> <from> <name> <bytes a second> <buffer> host|idle: a lobby client with the
// chat on whose socket buffers are asked for `buffer` bytes (the kernel doubles it) and that
// reads `bytes a second`, a tenth every 100 ms, like a slow link; "host" lists a relayed game
// first. Prints "READY", "LOST time" once the lobby closes it, and when told anything "READ
// <bytes> <lines>".
int SlowReader(int port, const QString& from, const QString& name, int rate, int buffer, bool hosting)
{
    PlixSocket sock;
    sock.Socket()->setReadBufferSize(16 * 1024);
    const bool in = LobbyLogin(sock, port, name, from, 10000, [buffer](int fd) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    });
    if (!in)
        return 1;
    sock.Send(QStringLiteral("ChatMe"));
    if (hosting)
        sock.Send(QStringLiteral("HostMe|*0|1|0|0|0|0|0|0|4"));
    const int fd = int(sock.Socket()->socketDescriptor());
    Say(QStringLiteral("READY"));
    static char scratch[1 << 16];
    const qint64 slice = std::min<qint64>(rate / 10, sizeof scratch);
    qint64 read = 0;
    qint64 lines = 0;
    qint64 next = Now();
    bool open = true;
    while (true) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ms = int(std::max<qint64>(0, (next - Now()) / 1000000));
        if (::poll(&p, 1, ms) < 0 || p.revents)
            break;
        if (Now() < next)
            continue;
        next += 100000000;
        if (!open)
            continue;
        const ssize_t n = ::recv(fd, scratch, size_t(slice), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            open = false;
            Say(QStringLiteral("LOST %1").arg(Now()));
        } else if (n > 0) {
            read += n;
            lines += std::count(scratch, scratch + n, '\r');
        }
    }
    Say(QStringLiteral("READ %1 %2").arg(read).arg(lines));
    return 0;
}

} // namespace netbench

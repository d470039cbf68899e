#include "NetBench.h"
#include "Roles.h"

#include "protocol/LineCodec.h"
#include "protocol/PlixSocket.h"
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/socket.h>

namespace netbench {

namespace {

// Streams `line` for `seconds` as fast as the kernel takes it, reading every reply; then keeps
// reading until the driver says "quit", answering "count" with "REPLIES <lines> time". Prints
// "GO time" at the start and "SENT <lines> <reply lines> time" at the end.
void Flood(int fd, LineCodec& codec, const QString& line, double seconds)
{
    static char scratch[1 << 16];
    qint64 replies = 0;
    const auto read = [&] {
        const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        for (ssize_t k = 0; k < n; ++k)
            replies += scratch[k] == '\r';
        return n != 0;
    };
    QByteArray pending;
    qsizetype at = 0;
    qint64 made = 0;
    qint64 sentBytes = 0;
    const qint64 start = Now();
    const qint64 end = start + qint64(seconds * 1e9);
    Say(QStringLiteral("GO %1").arg(start));
    while (Now() < end) {
        if (at == pending.size()) {
            pending.clear();
            at = 0;
            for (int k = 0; k < 256; ++k)
                pending += codec.Roll(line) + '\r';
            made += 256;
        }
        pollfd p{fd, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 100) < 0)
            break;
        if ((p.revents & POLLIN) && !read())
            break;
        if (p.revents & (POLLERR | POLLHUP))
            break;
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(fd, pending.constData() + at, size_t(pending.size() - at), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                at += n;
                sentBytes += n;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                break;
            }
        }
    }
    // Whole lines only: the rest of a line cut by the end goes out now.
    while (at > 0 && at < pending.size() && pending[at - 1] != '\r') {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 100) < 0 || (p.revents & (POLLERR | POLLHUP)))
            break;
        if (p.revents & POLLIN)
            read();
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(fd, pending.constData() + at, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            at += n > 0 ? n : 0;
        }
    }
    const qint64 lines = made - pending.mid(at).count('\r');
    Say(QStringLiteral("SENT %1 %2 %3").arg(lines).arg(replies).arg(Now()));
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {fd, POLLIN, 0}};
    QByteArray command;
    while (::poll(p, 2, -1) >= 0) {
        if (p[1].revents && !read())
            p[1].fd = -1;
        if (!p[0].revents)
            continue;
        char c;
        if (::read(STDIN_FILENO, &c, 1) != 1)
            return;
        if (c != '\n') {
            command += c;
            continue;
        }
        if (command == "quit")
            return;
        if (command == "count")
            Say(QStringLiteral("REPLIES %1 %2").arg(replies).arg(Now()));
        command.clear();
    }
}

} // namespace

// requestlobby <line>: a lobby of the benchmark's own for one program. It listens on 127.0.0.1
// and prints "PORT <port>", takes the program's login as the lobby does ("LOGGEDIN time") and
// reads its lines. "flood <seconds>" streams the lobby line `line` (a relayed request) to the
// program as fast as its link takes them, reading every reply: "GO time", then "SENT <lines>
// <reply lines> time"; after it the link is kept and read until "quit", "count" printing
// "REPLIES <reply lines> time".
int RequestLobby(const QString& line)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::unique_ptr<PlixSocket> link;
    bool loggedIn = false;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        if (link) {
            s->abort();
            s->deleteLater();
            return;
        }
        link = std::make_unique<PlixSocket>(s, nullptr);
        QObject::connect(link.get(), &PlixSocket::CmdReceived, link.get(), [&](const QString& c, const QString& d) {
            if (loggedIn || c != QLatin1String("Online"))
                return;
            link->SeedLink(d.section(u'|', 5, 5));
            link->Send(QStringLiteral("Online"));
            loggedIn = true;
            Say(QStringLiteral("LOGGEDIN %1").arg(Now()));
        });
    });
    Commands commands([&](const QString& command) {
        const QStringList f = command.split(u' ');
        if (f[0] == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (f.size() == 2 && f[0] == QLatin1String("flood") && loggedIn) {
            Flood(int(link->Socket()->socketDescriptor()), link->Codec(), line, f[1].toDouble());
            QCoreApplication::exit(0);
        }
    });
    Say(QStringLiteral("PORT %1").arg(server.serverPort()));
    return QCoreApplication::exec();
}

} // namespace netbench

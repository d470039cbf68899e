#include "NetBench.h"
#include "Roles.h"

#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include <QFile>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace netbench {

namespace {

// What the kernel holds received on the other end of `fd` (over loopback: the lobby's socket) and
// that process has not read yet, in bytes; -1 when the connection is not found.
long UnreadAtPeer(int fd)
{
    sockaddr_in own{};
    sockaddr_in peer{};
    socklen_t n = sizeof own;
    socklen_t m = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &n) != 0
        || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &m) != 0)
        return -1;
    // As the kernel prints them: the address as it is stored, the port in host order.
    const auto text = [](const sockaddr_in& a) {
        return QByteArray::number(a.sin_addr.s_addr, 16).rightJustified(8, '0').toUpper() + ':'
               + QByteArray::number(ntohs(a.sin_port), 16).rightJustified(4, '0').toUpper();
    };
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = text(peer);
    const QByteArray remote = text(own);
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() > 4 && w[1] == local && w[2] == remote)
            return w[4].split(':').value(1).toLong(nullptr, 16);
    }
    return -1;
}

} // namespace

// thrower <port> <from> <name> <host> <seconds> ended|unopened [<length>]: a lobby client from the
// loopback address `from` that streams game lines of `length` characters (200 by default) at the listed host `host`
// ("GameOn|<host>|Host|Chat|...") as fast as its socket takes them, once told "go", with no relay
// between them open: "ended" first asks the host for a seat and never identifies itself, until the
// host ends the relay ("Client|Disconnect"); "unopened" never asks. Prints "READY <how>" (ended:
// connected, then ended by the host; refused: ended unconnected; open: not ended within 20 s;
// none), "GO time", then "THROWN <bytes its socket took> <bytes still in its own send queue>
// <bytes unread at the lobby's end> <bytes a line> <characters a line>" (or "LOST"), and keeps its
// link until the driver says anything.
int Thrower(int port, const QString& from, const QString& name, const QString& host, double seconds, bool ended, int length)
{
    PlixSocket sock;
    if (!LobbyLogin(sock, port, name, from))
        return 1;
    QString how = QStringLiteral("none");
    if (ended) {
        QStringList got;
        QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&got](const QString& c, const QString& d) {
            if (c == RelayLine::Command)
                got << d.mid(1);
        });
        const QString connected = host + QStringLiteral("|Client|Connected");
        const QString gone = host + QStringLiteral("|Client|Disconnect");
        const auto has = [&got](const QString& head) {
            return std::any_of(got.begin(), got.end(), [&head](const QString& l) { return l.startsWith(head); });
        };
        // The host closes a connection that has not identified itself within its deadline (6 s)
        // and tells the lobby, which ends the relay. A player's own Host|Disconnect ends it in
        // today's lobby only: earlier ones kept it open for the host's answer, which the program
        // never gives for a bridge it closes at the player's word.
        sock.Send(RelayLine::HostConnect(host));
        Until([&] { return has(gone); }, 20000);
        how = !has(gone) ? QStringLiteral("open") : has(connected) ? QStringLiteral("ended") : QStringLiteral("refused");
    }
    Say(QStringLiteral("READY ") + how);
    if (ReadCommand() != "go")
        return 0;
    const QString head = RelayLine::ToHost(host, GameLine::Chat(QString()));
    const auto next = [head, length](qint64 k) {
        return (head + QStringLiteral("line %1 that nobody takes ").arg(k)).leftJustified(length, u'.', true);
    };
    const int fd = int(sock.Socket()->socketDescriptor());
    Say(QStringLiteral("GO %1").arg(Now()));
    const qint64 sent = Stream(fd, sock.Codec(), next, seconds, 0);
    if (sent < 0) {
        Say(QStringLiteral("LOST"));
        return 0;
    }
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0)
        queued = -1;
    const long unread = UnreadAtPeer(fd);
    // A scrambled line: the tag and sequence, two hex digits a character, the line end.
    Say(QStringLiteral("THROWN %1 %2 %3 %4 %5").arg(sent).arg(queued).arg(unread).arg(6 + 2 * length + 1).arg(length));
    Linger({fd});
    return 0;
}

} // namespace netbench

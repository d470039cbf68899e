#include "NetBench.h"
#include "Roles.h"

#include "protocol/PlixSocket.h"
#include "shell/znkGlobals.h"
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <set>
#include <sys/socket.h>

namespace netbench {

namespace {

// A lobby link that takes at most `rate` bytes a second off its socket, a tenth every 100 ms, like
// a slow link's reader; 0 reads as fast as lines come.
class PacedSocket : public PlixSocket
{
public:
    explicit PacedSocket(qint64 rate) : m_slice(rate / 10), m_left(m_slice)
    {
        if (m_slice <= 0)
            return;
        // Qt takes no more off the kernel than the reader does.
        Socket()->setReadBufferSize(4096);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            m_left = m_slice;
            Event_DataAvailable();
        });
        timer->start(100);
    }

private:
    QByteArray More() override
    {
        const qint64 n = m_slice > 0 ? std::min<qint64>(m_left, Socket()->bytesAvailable()) : Socket()->bytesAvailable();
        if (n <= 0)
            return {};
        if (m_slice > 0)
            m_left -= n;
        return Socket()->read(n);
    }

    qint64 m_slice;
    qint64 m_left;
};

} // namespace

// lister <port> <name> <from> <bytes a second> <buffer>: a lobby client with the chat on that keeps
// the lobby's lists as the Login window does: the players online (LineMe, NoLine), the hosts with
// their cells (HostMe, RdBkWi, Status, NoHost) and the count (pCount). Reads `bytes a second` off
// a socket whose receive buffer is asked for `buffer` bytes (0, 0: as fast as lines come, the
// kernel's own buffer). Prints "READY", "LOST time" once the lobby closes it, "PCOUNT <n> time"
// as the count changes; "lists" prints "PLAYERS <n> <names>" and "HOSTS <n> <host cells>...",
// sorted, and "count" prints "COUNT <lines> <notices of missed lines> <lines missed> <others'
// chat lines> time".
int Lister(int port, const QString& name, const QString& from, int rate, int buffer)
{
    PacedSocket sock(rate);
    std::set<QString> players;
    struct Listed
    {
        QStringList entry;   // HostMe's cells after the name
        QStringList rules;   // RdBkWi's
    };
    std::map<QString, Listed> hosts;
    qint64 lines = 0;
    qint64 notices = 0;
    qint64 missed = 0;
    qint64 chat = 0;
    QString count;
    QObject::connect(&sock, &PlixSocket::Disconnected, &sock, [] { Say(QStringLiteral("LOST %1").arg(Now())); });
    QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&](const QString& c, const QString& data) {
        const QString d = data.mid(1);
        const QStringList f = d.split(u'|');
        ++lines;
        if (c == QLatin1String("LineMe")) {
            players.insert(d.toLower());
        } else if (c == QLatin1String("NoLine")) {
            players.erase(d.toLower());
        } else if (c == QLatin1String("HostMe") && f.size() >= 4) {
            hosts[f[0]].entry = f.mid(1);
        } else if (c == QLatin1String("RdBkWi") && f.size() >= 4 && hosts.count(f[0])) {
            hosts[f[0]].rules = f.mid(1, 3);
        } else if (c == QLatin1String("Status") && f.size() >= 3 && hosts.count(f[0]) && hosts[f[0]].entry.size() >= 3) {
            hosts[f[0]].entry[1] = f[1];
            hosts[f[0]].entry[2] = f[2];
        } else if (c == QLatin1String("NoHost")) {
            hosts.erase(d);
        } else if (c == QLatin1String("pCount")) {
            if (d != count)
                Say(QStringLiteral("PCOUNT %1 %2").arg(d).arg(Now()));
            count = d;
        } else if (c == QLatin1String("AdChat") && d.startsWith(u'*') && d.endsWith(QLatin1String("lines of lobby chat and pages missed"))) {
            ++notices;
            missed += d.mid(1).section(u' ', 0, 0).toLongLong();
        } else if (c == QLatin1String("ChatMe") && d.contains(u'|') && !znkGlobals::SameText(d.section(u'|', 0, 0), name)) {
            ++chat;
        }
    });
    const bool in = LobbyLogin(sock, port, name, from, 20000, [buffer](int fd) {
        if (buffer > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    });
    if (!in)
        return 1;
    sock.Send(QStringLiteral("ChatMe"));
    Commands commands([&](const QString& line) {
        if (line == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (line == QLatin1String("lists")) {
            QStringList names(players.begin(), players.end());
            QStringList cells;
            for (const auto& [listed, h] : hosts)
                cells << listed + u'|' + h.entry.join(u'|') + QStringLiteral("|rules|") + h.rules.join(u'|');
            Say(QStringLiteral("PLAYERS %1 %2").arg(names.size()).arg(names.join(u',')));
            Say(QStringLiteral("HOSTS %1 %2").arg(cells.size()).arg(cells.join(u' ')));
        } else if (line == QLatin1String("count")) {
            Say(QStringLiteral("COUNT %1 %2 %3 %4 %5").arg(lines).arg(notices).arg(missed).arg(chat).arg(Now()));
        }
    });
    Say(QStringLiteral("READY"));
    return QCoreApplication::exec();
}

} // namespace netbench

#include "NetBench.h"

#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "protocol/SeedStamp.h"
#include "shell/znkGlobals.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netbench {

qint64 Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A line as long as the text makes it, also one longer than any program sends (Roll refuses
// those): an attacker's own code scrambles what it likes, and past the bound nothing is read.
QByteArray AnyLine(LineCodec& codec, const QString& text)
{
    if (text.size() <= LineCodec::MaxText)
        return codec.Roll(text);
    return codec.Roll(text.left(LineCodec::MaxText)) + QByteArray(2 * (text.size() - LineCodec::MaxText), '0');
}

// Sends the lines `next` makes for `seconds`, as fast as the kernel takes them or at `rate` bytes
// a second, reading and dropping whatever comes back. A line `due` gives goes out after those
// already made, as a program's own line joins what it has not sent yet. Returns the bytes sent,
// -1 once the other end closed.
qint64 Stream(int fd, LineCodec& codec, const std::function<QString(qint64)>& next, double seconds, qint64 rate,
              const std::function<QString()>& due)
{
    const qint64 start = Now();
    const qint64 end = start + qint64(seconds * 1e9);
    QByteArray pending;
    qsizetype at = 0;
    qint64 made = 0;
    qint64 sent = 0;
    static char scratch[1 << 16];
    while (Now() < end) {
        if (at == pending.size()) {
            pending.clear();
            at = 0;
            for (int k = 0; k < 256; ++k)
                pending += AnyLine(codec, next(made++)) + '\r';
        }
        if (due) {
            const QString line = due();
            if (!line.isEmpty())
                pending += codec.Roll(line) + '\r';
        }
        const qint64 allowed = rate > 0 ? rate * (Now() - start) / 1000000000 - sent : pending.size() - at;
        pollfd p{fd, short(POLLIN | (allowed > 0 ? POLLOUT : 0)), 0};
        // A stalled link still lets a due line join the queue at its time.
        if (::poll(&p, 1, allowed > 0 ? (due ? 20 : 100) : 1) < 0)
            return -1;
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n == 0)
                return -1;
        } else if (p.revents & (POLLERR | POLLHUP)) {
            return -1;
        }
        if ((p.revents & POLLOUT) && allowed > 0) {
            const qsizetype chunk = std::min<qint64>(pending.size() - at, allowed);
            const ssize_t n = ::send(fd, pending.constData() + at, size_t(chunk), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                at += n;
                sent += n;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return -1;
            }
        }
    }
    // A due line was announced at its time: it leaves, with the lines queued before it, however
    // long the link takes (up to a minute).
    const qint64 flushEnd = Now() + 60000000000LL;
    while (due && at < pending.size() && Now() < flushEnd) {
        pollfd p{fd, short(POLLIN | POLLOUT), 0};
        if (::poll(&p, 1, 100) < 0 || (p.revents & (POLLERR | POLLHUP)))
            return -1;
        if (p.revents & POLLIN)
            (void)::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(fd, pending.constData() + at, size_t(pending.size() - at), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                at += n;
                sent += n;
            }
        }
    }
    return sent;
}

// Waits while the event loop runs until `done` holds or `ms` have passed.
bool Until(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Logs a connection in to the lobby on `port` as `name`, from the loopback address `from` (the
// lobby takes at most 8 connections from one address) to the lobby's address `to`. Gives up once
// the lobby closes the link or after `ms`; `bound` sees the socket before it connects.
bool LobbyLogin(PlixSocket& sock, int port, const QString& name, const QString& from, int ms,
                const std::function<void(int fd)>& bound, const QString& to)
{
    bool online = false;
    sock.SetHashType(QStringLiteral("B"));
    const auto made = QObject::connect(&sock, &PlixSocket::ZNKConnected, &sock, [&sock, name] {
        const QString stamp = SeedStamp::Now();
        sock.Send(QStringLiteral("Online|") + znkGlobals::GetVersion() + QStringLiteral("||") + name + QStringLiteral("||") + stamp);
        sock.SeedLink(stamp);
    });
    const auto got = QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&online](const QString& c, const QString&) {
        if (c == QLatin1String("Online"))
            online = true;
    });
    sock.Socket()->bind(QHostAddress(from));
    if (bound)
        bound(int(sock.Socket()->socketDescriptor()));
    sock.Socket()->connectToHost(QHostAddress(to), quint16(port));
    Until([&] { return online || sock.Socket()->state() == QAbstractSocket::UnconnectedState; }, ms);
    QObject::disconnect(made);
    QObject::disconnect(got);
    return online;
}

// Joins the table hosted as `host` through the lobby's relay as a current copy does: the request,
// the hello, the identification, then the seat.
bool RelayJoin(PlixSocket& sock, const QString& host, const QString& name)
{
    QStringList got;
    const auto seen = QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&got](const QString& c, const QString& d) {
        if (c == RelayLine::Command)
            got << d.mid(1);
    });
    const auto has = [&](const QString& tail) {
        return Until([&] { return got.contains(host + QStringLiteral("|Client") + tail); }, 10000);
    };
    sock.Send(RelayLine::HostConnect(host));
    bool joined = has(QStringLiteral("|Connected|B"));
    if (joined) {
        sock.Send(RelayLine::ToHost(host, GameLine::Usr2(name)));
        joined = has(QStringLiteral("|Chat|*Connected"));
    }
    if (joined) {
        sock.Send(RelayLine::ToHost(host, GameLine::Usr3(name, QStringLiteral("0"), QStringLiteral("27"))));
        joined = has(QStringLiteral("|AddP|") + name);
    }
    QObject::disconnect(seen);
    return joined;
}

// The next line on standard input, blocking; empty once it closes.
QByteArray ReadCommand()
{
    QByteArray line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Keeps the links open, reading and dropping whatever comes, until the driver says anything.
void Linger(const std::vector<int>& fds)
{
    std::vector<pollfd> p{{STDIN_FILENO, POLLIN, 0}};
    for (const int fd : fds)
        p.push_back({fd, POLLIN, 0});
    static char scratch[1 << 16];
    while (::poll(p.data(), p.size(), -1) >= 0 && !p[0].revents) {
        for (size_t k = 1; k < p.size(); ++k) {
            if (p[k].revents && ::recv(p[k].fd, scratch, sizeof scratch, MSG_DONTWAIT) <= 0)
                p[k].fd = -1;
        }
    }
}

// The honest players' lines read "honest <k>"; their number, -1 for any other line.
int HonestNumber(const QString& text)
{
    static const QString mark = QStringLiteral("honest ");
    return text.startsWith(mark) ? text.mid(mark.size()).section(u' ', 0, 0).toInt() : -1;
}

QString HonestText(int k, int length)
{
    const QString head = QStringLiteral("honest %1 ").arg(k);
    return (head + QStringLiteral("a long line of the table chat").repeated(length / 29 + 1)).left(std::max<qsizetype>(length, head.size()));
}

qint64 CpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // After the name in parentheses: utime and stime are fields 14 and 15.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> w = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (w.size() < 13)
        return 0;
    return (w[11].toLongLong() + w[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

qint64 TcpCounter(const QByteArray& name)
{
    QFile f(QStringLiteral("/proc/net/netstat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line of names, then a line of their values.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        if (!lines[k].startsWith("TcpExt:") || !lines[k + 1].startsWith("TcpExt:"))
            continue;
        const QList<QByteArray> names = lines[k].simplified().split(' ');
        const QList<QByteArray> values = lines[k + 1].simplified().split(' ');
        const qsizetype at = names.indexOf(name);
        return at > 0 && at < values.size() ? values[at].toLongLong() : -1;
    }
    return -1;
}

// Resident memory of a process, in kB.
long RssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// What the kernel holds unsent on the lobby's connection (listening on `port`) to the client at
// the loopback address `to`, in bytes; -1 when there is none.
long LobbyUnsentTo(int port, const QString& to)
{
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const quint32 ip = QHostAddress(to).toIPv4Address();
    // Addresses in the kernel's byte order, as printed there.
    const QByteArray remote = QByteArray::number(qFromBigEndian(ip), 16).rightJustified(8, '0').toUpper() + ':';
    const QByteArray local = ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() > 4 && w[1].endsWith(local) && w[2].startsWith(remote))
            return w[4].split(':').first().toLong(nullptr, 16);
    }
    return -1;
}

long UnreadBy(qint64 pid, int port)
{
    // The process's sockets by inode, then their connections as the kernel lists them; only the
    // lines of its own sockets are read, as the table may hold thousands.
    QList<QByteArray> inodes;
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget().section(u'/', -1);
        if (target.startsWith(QLatin1String("socket:[")))
            inodes << ' ' + target.mid(8).chopped(1).toLatin1() + ' ';
    }
    const QByteArray remote = ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    long unread = -1;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray all = f.readAll();
        for (const QByteArray& inode : inodes) {
            const qsizetype at = all.indexOf(inode);
            if (at < 0)
                continue;
            const qsizetype from = all.lastIndexOf('\n', at) + 1;
            const QList<QByteArray> w = all.mid(from, at - from + inode.size()).simplified().split(' ');
            if (w.size() > 9 && w[2].endsWith(remote))
                unread = std::max(0L, unread) + w[4].split(':').value(1).toLong(nullptr, 16);
        }
    }
    return unread;
}

// The earliest start the children report ("GO <time>"); 0 when one of them does not start
// within `ms`.
qint64 EarliestGo(const std::vector<std::unique_ptr<Child>>& children, int ms)
{
    qint64 start = 0;
    for (const auto& c : children) {
        const QString go = c->Wait({QStringLiteral("GO")}, ms);
        if (go.isEmpty())
            return 0;
        const qint64 at = go.section(u' ', 1).toLongLong();
        start = start ? std::min(start, at) : at;
    }
    return start;
}

QString LinksAt(int port)
{
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray local = ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    int open = 0;
    int closed = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() > 3 && w[1].endsWith(local)) {
            open += w[3] == "01";
            closed += w[3] == "08";
        }
    }
    return QStringLiteral("%1 open, %2 closed by the other end").arg(open).arg(closed);
}

QString StartLobby(std::unique_ptr<Child>& lobby)
{
    lobby = std::make_unique<Child>(QStringLiteral(QUILLORY_LOBBY), QStringList{QStringLiteral("--port"), QStringLiteral("0")});
    lobby->takesCommands = false;
    return lobby->Wait({QStringLiteral("quillory-lobby:")}, 10000).section(u':', -1);
}

bool StartHalAndLis(const QString& self, const QString& port, std::unique_ptr<Child>& hal, std::unique_ptr<Child>& lis)
{
    hal = std::make_unique<Child>(self, QStringList{QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    if (hal->Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    lis = std::make_unique<Child>(self, QStringList{QStringLiteral("lister"), port, QStringLiteral("Lis"), QStringLiteral("127.0.0.4"),
                                                    QStringLiteral("0"), QStringLiteral("0")});
    return !lis->Wait({QStringLiteral("READY")}, 20000).isEmpty();
}

QString Since(qint64 start, qint64 t)
{
    return QStringLiteral("%1 s").arg((t - start) / 1e9, 0, 'f', 1);
}

QString Fates::Of(const QString& who, qint64 start) const
{
    if (!Out(who))
        return QStringLiteral("stayed online");
    QString text = QStringLiteral("DROPPED");
    if (const auto it = gone.find(who); it != gone.end())
        text += QStringLiteral(": the lobby's NoLine at ") + Since(start, it->second);
    if (const auto it = offline.find(who); it != offline.end())
        text += QStringLiteral(", found itself offline at ") + Since(start, it->second);
    return text;
}

QString Delays(const std::map<int, qint64>& sent, const std::map<int, qint64>& arrivals, int lobbyFirst, bool lobbyLines,
               qint64 start)
{
    Stats d;
    int missing = 0;
    int counted = 0;
    qint64 longest = -1;
    qint64 longestAt = 0;
    for (const auto& [k, t0] : sent) {
        if ((k >= lobbyFirst) != lobbyLines)
            continue;
        ++counted;
        const auto it = arrivals.find(k);
        if (it == arrivals.end()) {
            ++missing;
            continue;
        }
        d.Add(it->second - t0);
        if (it->second - t0 > longest) {
            longest = it->second - t0;
            longestAt = t0;
        }
    }
    QString text = d.Ms();
    if (longest >= 0)
        text += QStringLiteral(" (the longest sent at %1)").arg(Since(start, longestAt));
    if (missing)
        text += QStringLiteral("; %1 of %2 never arrived").arg(missing).arg(counted);
    return text;
}

qint64 LastSlowEcho(const std::map<int, qint64>& sent, const std::map<int, qint64>& back, qint64 from, qint64 overNs)
{
    qint64 last = 0;
    for (const auto& [k, t0] : sent) {
        if (t0 < from)
            continue;
        const auto it = back.find(k);
        if (it == back.end() || it->second - t0 > overNs)
            last = t0;
    }
    return last;
}

QString Echoes(const std::map<int, qint64>& sent, const std::map<int, qint64>& back, qint64 from, qint64 to, bool p95)
{
    Stats d;
    int missing = 0;
    int counted = 0;
    for (const auto& [k, t0] : sent) {
        if (t0 < from || t0 >= to)
            continue;
        ++counted;
        const auto it = back.find(k);
        if (it != back.end())
            d.Add(it->second - t0);
        else
            ++missing;
    }
    QString text = p95 ? d.MsP95() : d.Ms();
    if (missing)
        text += QStringLiteral("; %1 of %2 never came back").arg(missing).arg(counted);
    return text;
}

// The port a process listens on, from the kernel's tables of its sockets; 0 when none.
int ListeningPort(qint64 pid)
{
    QStringList inodes;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fdDir).entryList(QDir::Files | QDir::System)) {
        const QString target = QFileInfo(fdDir + u'/' + fd).symLinkTarget();
        if (target.contains(QLatin1String("socket:[")))
            inodes << target.section(u'[', 1).section(u']', 0, 0);
    }
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> w = line.simplified().split(' ');
            if (w.size() > 9 && w[3] == "0A" && inodes.contains(QString::fromLatin1(w[9])))
                return w[1].mid(w[1].lastIndexOf(':') + 1).toInt(nullptr, 16);
        }
    }
    return 0;
}

int Descriptors(qint64 pid)
{
    DIR* dir = ::opendir(qPrintable(QStringLiteral("/proc/%1/fd").arg(pid)));
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent* e = ::readdir(dir))
        n += e->d_name[0] != '.';
    ::closedir(dir);
    return n;
}

void JoinTimes::Read(const QString& line)
{
    const qint64 t = line.section(u' ', 2, 2).toLongLong();
    if (line.startsWith(QLatin1String("T ")))
        sent = t;
    else if (line.startsWith(QLatin1String("J ")))
        seated = t;
    else if (line.startsWith(QLatin1String("F "))) {
        failed = t;
        why = line.section(u' ', 3);
    }
}

} // namespace netbench

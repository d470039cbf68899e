#pragma once

// What the roles and cases of bench_net share: the clock, the lines to the driver, lobby logins,
// a streaming sender, and the driver's handle on a child process.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

class LineCodec;
class PlixSocket;

namespace netbench {

// CLOCK_MONOTONIC in ns, one clock for every process of the machine.
qint64 Now();
// A line to the driver, flushed at once.
void Say(const QString& line);

// Commands from the driver, one a line on standard input, without blocking the event loop.
class Commands : public QObject
{
public:
    explicit Commands(std::function<void(const QString&)> take) : m_take(std::move(take))
    {
        m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char buf[4096];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                QCoreApplication::exit(0);
                return;
            }
            m_pending.append(buf, n);
            qsizetype nl;
            while ((nl = m_pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromLatin1(m_pending.left(nl));
                m_pending.remove(0, nl + 1);
                m_take(line);
            }
        });
    }

private:
    std::function<void(const QString&)> m_take;
    QSocketNotifier* m_notifier;
    QByteArray m_pending;
};

// Sends the lines `next` makes for `seconds`, as fast as the kernel takes them or at `rate` bytes
// a second, reading and dropping whatever comes back. A line `due` gives goes out after those
// already made, as a program's own line joins what it has not sent yet. Returns the bytes sent,
// -1 once the other end closed.
qint64 Stream(int fd, LineCodec& codec, const std::function<QString(qint64)>& next, double seconds, qint64 rate,
              const std::function<QString()>& due = {});
// Waits while the event loop runs until `done` holds or `ms` have passed.
bool Until(const std::function<bool()>& done, int ms = 5000);
// Logs a connection in to the lobby on `port` as `name`, from the loopback address `from` (the
// lobby takes at most 8 connections from one address) to the lobby's address `to`. Gives up once
// the lobby closes the link or after `ms`; `bound` sees the socket before it connects.
bool LobbyLogin(PlixSocket& sock, int port, const QString& name, const QString& from, int ms = 5000,
                const std::function<void(int fd)>& bound = {}, const QString& to = QStringLiteral("127.0.0.1"));
// Joins the table hosted as `host` through the lobby's relay as a current copy does: the request,
// the hello, the identification, then the seat.
bool RelayJoin(PlixSocket& sock, const QString& host, const QString& name);
// The next line on standard input, blocking; empty once it closes.
QByteArray ReadCommand();
// Keeps the links open, reading and dropping whatever comes, until the driver says anything.
void Linger(const std::vector<int>& fds);
// The honest players' lines read "honest <k>", maybe with more after a space; their number, -1
// for any other line.
int HonestNumber(const QString& text);
// "honest <k>" filled to `length` characters.
QString HonestText(int k, int length);

// ---- The driver's side

// One try of the joiner program, as it prints it: "T k t" sent, "J k t" seated, "F k t why"
// failed, k the try's number and t its time.
struct JoinTimes
{
    qint64 sent = 0;
    qint64 seated = 0;
    qint64 failed = 0;
    QString why;
    // What `line` (about this try) says of it.
    void Read(const QString& line);
};

struct Stats
{
    std::vector<double> us;
    void Add(qint64 ns) { us.push_back(double(ns) / 1000.0); }
    double Median() const
    {
        std::vector<double> v = us;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    QString Text() const
    {
        if (us.empty())
            return QStringLiteral("none");
        const auto [lo, hi] = std::minmax_element(us.begin(), us.end());
        return QStringLiteral("min %1 / median %2 / max %3 us over %4")
            .arg(*lo, 0, 'f', 1)
            .arg(Median(), 0, 'f', 1)
            .arg(*hi, 0, 'f', 1)
            .arg(us.size());
    }
    // The nearest rank: the smallest delay that at least q of them do not exceed.
    double Percentile(double q) const
    {
        std::vector<double> v = us;
        std::sort(v.begin(), v.end());
        if (v.empty())
            return 0;
        const size_t rank = size_t(std::max(1.0, std::ceil(q * double(v.size()))));
        return v[std::min(rank, v.size()) - 1];
    }
    // As Ms, with the 95th percentile before the max.
    QString MsP95() const
    {
        if (us.empty())
            return QStringLiteral("none");
        const auto [lo, hi] = std::minmax_element(us.begin(), us.end());
        return QStringLiteral("min %1 / median %2 / p95 %3 / max %4 ms over %5")
            .arg(*lo / 1000, 0, 'f', 1)
            .arg(Median() / 1000, 0, 'f', 1)
            .arg(Percentile(0.95) / 1000, 0, 'f', 1)
            .arg(*hi / 1000, 0, 'f', 1)
            .arg(us.size());
    }
    // For delays of whole seconds.
    QString Ms() const
    {
        if (us.empty())
            return QStringLiteral("none");
        const auto [lo, hi] = std::minmax_element(us.begin(), us.end());
        return QStringLiteral("min %1 / median %2 / max %3 ms over %4")
            .arg(*lo / 1000, 0, 'f', 1)
            .arg(Median() / 1000, 0, 'f', 1)
            .arg(*hi / 1000, 0, 'f', 1)
            .arg(us.size());
    }
};

class Child
{
public:
    Child(const QString& program, const QStringList& args)
    {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        p.waitForStarted();
    }
    ~Child()
    {
        if (p.state() != QProcess::NotRunning) {
            if (takesCommands)
                Tell(QStringLiteral("quit"));
            else
                p.terminate();
            if (!p.waitForFinished(5000))
                p.kill();
            p.waitForFinished(2000);
        }
    }
    void Tell(const QString& line) { p.write((line + u'\n').toLatin1()); p.waitForBytesWritten(1000); }
    // The next line that starts with one of the words; empty after the timeout.
    QString Wait(const QStringList& words, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (true) {
            while (p.canReadLine()) {
                const QString line = QString::fromLatin1(p.readLine()).trimmed();
                for (const QString& w : words) {
                    if (line.startsWith(w))
                        return line;
                }
            }
            const int left = ms - int(t.elapsed());
            if (left <= 0 || !p.waitForReadyRead(left))
                return p.canReadLine() ? Wait(words, 0) : QString();
        }
    }
    // The whole lines printed so far, without waiting.
    QStringList Printed()
    {
        QStringList lines;
        while (p.canReadLine())
            lines << QString::fromLatin1(p.readLine()).trimmed();
        return lines;
    }
    QProcess p;
    // false for a program that reads no commands (the stand-in lobby): it is ended by a signal.
    bool takesCommands = true;
};

// Resident memory of a process, in kB.
long RssKb(qint64 pid);
// The machine's load average over 1, 5 and 15 minutes, "1.20 3.40 2.10".
QString LoadAverage();
// One of the kernel's TCP counters (TcpExt in /proc/net/netstat, e.g. "ListenOverflows"), for
// every listener of the machine; -1 when it has none.
qint64 TcpCounter(const QByteArray& name);
// CPU time a process has used so far, user and system, in ms.
qint64 CpuMs(qint64 pid);
// What the kernel holds unsent on the lobby's connection (listening on `port`) to the client at
// the loopback address `to`, in bytes; -1 when there is none.
long LobbyUnsentTo(int port, const QString& to);
// What the kernel holds received and not yet read on the connections of process `pid` to `port`
// (its lobby link, for a program online at the lobby there), in bytes; -1 when it has none.
long UnreadBy(qint64 pid, int port);
// The connections the server listening on `port` holds, as the kernel has them: "N open, M closed
// by the other end" (CLOSE_WAIT: the server has not taken the close yet).
QString LinksAt(int port);
// A fresh stand-in lobby (`quillory-lobby --port 0`, the program players run) in `lobby`; its port,
// empty when it did not start.
QString StartLobby(std::unique_ptr<Child>& lobby);
// Beside the lobby at `port`: Hal, the program hosting online with its table shown, and Lis, a
// lobby client reading as lines come, both ready. False when either did not start.
bool StartHalAndLis(const QString& self, const QString& port, std::unique_ptr<Child>& hal, std::unique_ptr<Child>& lis);
// Seconds from `start` to `t`, "12.3 s".
QString Since(qint64 start, qint64 t);
// When each honest part left: the lobby's NoLine of it as another part saw it first, and its own
// loss of its link, first seen.
struct Fates
{
    std::map<QString, qint64> gone;
    std::map<QString, qint64> offline;
    void Gone(const QString& who, qint64 t) { gone.try_emplace(who, t); }
    void Offline(const QString& who, qint64 t) { offline.try_emplace(who, t); }
    bool Out(const QString& who) const { return gone.count(who) || offline.count(who); }
    // "stayed online", or how and when (from `start`) it was dropped.
    QString Of(const QString& who, qint64 start) const;
};
// The delays of the lines `sent` (number to time) until their `arrivals`, those numbered from
// `lobbyFirst` on or those before it: min/median/max, when the longest was sent and how many
// never arrived.
QString Delays(const std::map<int, qint64>& sent, const std::map<int, qint64>& arrivals, int lobbyFirst, bool lobbyLines,
               qint64 start);
// The delays of the lines `sent` from `from` to before `to` until they came `back`: min/median/max
// and how many never came back; with `p95`, the 95th percentile too.
QString Echoes(const std::map<int, qint64>& sent, const std::map<int, qint64>& back, qint64 from, qint64 to, bool p95 = false);
// When the last line sent from `from` on whose echo took more than `overNs`, or never came back, was
// sent; 0 when none.
qint64 LastSlowEcho(const std::map<int, qint64>& sent, const std::map<int, qint64>& back, qint64 from, qint64 overNs);
// The port a process listens on, from the kernel's tables of its sockets; 0 when none.
int ListeningPort(qint64 pid);
// The descriptors a process holds open now (its /proc/PID/fd); -1 when it is gone.
int Descriptors(qint64 pid);
// The earliest start the children report ("GO <time>"); 0 when one of them does not start
// within `ms`.
qint64 EarliestGo(const std::vector<std::unique_ptr<Child>>& children, int ms);

} // namespace netbench

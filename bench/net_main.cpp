// Network benchmarks with every copy in a process of its own, as players have them: a hosting
// copy with its table window shown, and scripted players, over 127.0.0.1.
//
//   bench_net moves [rounds]   a discard from its sender to the last of the other three copies
//   bench_net chat [lines]     a chat line from one player to another through the host
//   bench_net burst [runs]     2,000 chat lines in one write: do they all reach the other player,
//                              and is anybody dropped
//   bench_net flood [case]     a peer sending valid lines as fast as the socket takes them (or at
//                              a steady rate), reading every reply: how much the receiving
//                              process grows; every case, or one of chat, empty, usr2, steady,
//                              lobby-junk, lobby-chat
//
// moves and chat measure the loopback round trip between two processes in the same run, in turn
// with the measured moves (pairs in turn), and print min/median/max of both and the ratio of the
// medians. Clocks: CLOCK_MONOTONIC, one for every process of the machine.
//
// The same program plays every part; the driver starts the others as "host", "player" and "echo".

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "BenchHost.h"
#include "LobbyServer.h"
#include "gamewindow/Game.h"
#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"
#include "protocol/LineFields.h"
#include "protocol/PlixSocket.h"
#include "protocol/SeedStamp.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "app/App.h"
#include "shell/znkGlobals.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"

namespace {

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

// What one copy did and saw of the discards, keyed by round and pile count: the driver puts
// the copies' logs together.
struct DiscardLog
{
    explicit DiscardLog(const QString& path) : file(std::fopen(qPrintable(path), "w")) {}
    ~DiscardLog()
    {
        if (file)
            std::fclose(file);
    }
    // A player's own discard, before the pile count is known; the host's log has the count.
    void Sent() { std::fprintf(file, "S %d %lld\n", round, (long long)Now()); }
    // A discard that reached this copy (the host: from player name; a player: from the host).
    void Seen(int count, const QString& from = QString())
    {
        std::fprintf(file, "R %d %d %s %lld\n", round, count, from.isEmpty() ? "-" : qPrintable(from),
                     (long long)Now());
    }
    // The host's own discard.
    void HostSent(int count) { std::fprintf(file, "H %d %d %lld\n", round, count, (long long)Now()); }
    FILE* file;
    int round = 0;
};

std::unique_ptr<DiscardLog> discards;

// ---- The hosting copy

class LoggedServer : public cServer
{
public:
    cSocket* Event_AddSocket(qintptr descriptor) override
    {
        cSocket* sock = cServer::Event_AddSocket(descriptor);
        // After the socket's own handler: the host has taken the discard.
        connect(sock, &PlixSocket::CmdReceived, sock, [sock](const QString& cmd, const QString&) {
            if (discards && cmd == GameLine::Head::DisC)
                discards->Seen(int(znkGlobals::Discards.size()), sock->UserName);
        });
        return sock;
    }
};

bool HostOnTurn()
{
    using namespace znkGlobals;
    return RoundOn && TurnIdx == 0 && SameText(WhoTurn, PlayerList[0]);
}

// The host's own turn: the draw when it is still open, then its first card discarded.
void HostDiscards(Game* game)
{
    using namespace znkGlobals;
    if (game->DrawOffered())
        game->DrawTwo();
    if (discards)
        discards->HostSent(int(Discards.size()) + 1);
    game->DiscardCard(game->Hand()->Cards.first().Value);
}

int Host(int players, const QString& logPath)
{
    using namespace znkGlobals;
    Game* game = Game::Instance();
    LoggedServer server;
    SeatBenchHost(game, server);
    if (!logPath.isEmpty())
        discards = std::make_unique<DiscardLog>(logPath);
    game->show();
    server.Start(0);
    if (!server.IsListening())
        return 1;
    Say(QStringLiteral("PORT %1").arg(server.Port()));
    while (server.cSocks.size() < players)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Say(QStringLiteral("READY"));

    bool playing = false;
    Commands commands([&](const QString& line) {
        if (line == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (line == QLatin1String("round") && !playing) {
            playing = true;
            if (RoundIdx >= 4)
                game->StopGame(false);
            game->StartGame();
            if (discards)
                ++discards->round;
            while (RoundOn) {
                if (HostOnTurn())
                    HostDiscards(game);
                else
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            playing = false;
            Say(QStringLiteral("DONE"));
        }
    });
    QCoreApplication::exec();
    discards.reset();
    server.Stop();
    HostSocket = nullptr;
    return 0;
}

// ---- A player

class Player : public QObject
{
public:
    Player(const QString& n, const QString& logPath) : name(n)
    {
        if (!logPath.isEmpty())
            discards = std::make_unique<DiscardLog>(logPath);
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) { Take(c, d); });
        connect(&sock, &PlixSocket::Disconnected, this, [] { Say(QStringLiteral("LOST %1").arg(Now())); });
        connect(&sock, &PlixSocket::ZNKConnected, this, [this] {
            const QString stamp = SeedStamp::Now();
            sock.Send(GameLine::Usr3(name, stamp, QStringLiteral("0")));
            sock.SeedLink(stamp);
        });
    }

    void Join(int port)
    {
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(port);
        sock.SetHashType(QStringLiteral("B"));
        sock.Connect();
    }

    void Command(const QString& line)
    {
        const QStringList f = line.split(u' ');
        if (f[0] == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (f[0] == QLatin1String("chat") && f.size() == 2) {
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(GameLine::Chat(QStringLiteral("c") + f[1]));
        } else if (f[0] == QLatin1String("burst") && f.size() == 3) {
            const int n = f[2].toInt();
            QStringList lines;
            for (int k = 0; k < n; ++k)
                lines << GameLine::Chat(QStringLiteral("b%1.%2 a line of the burst").arg(f[1]).arg(k));
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(lines.join(u'\r'));   // one write
        }
    }

    void Take(const QString& cmd, const QString& data)
    {
        if (cmd == GameLine::Head::Chat) {
            // "[name] text", from another player.
            if (data.startsWith(u'[') && !data.startsWith(QLatin1Char('[') + name + QLatin1Char(']'))) {
                const QString text = data.section(QLatin1String("] "), 1);
                if (text.startsWith(u'c')) {
                    Say(QStringLiteral("R %1 %2").arg(text.mid(1)).arg(Now()));
                } else if (text.startsWith(u'b')) {
                    const QString run = text.mid(1).section(u'.', 0, 0);
                    if (run != burstRun) {
                        burstRun = run;
                        burstCount = 0;
                    }
                    ++burstCount;
                    if (burstCount == burstSize)
                        Say(QStringLiteral("GOT %1 %2 %3").arg(run).arg(burstCount).arg(Now()));
                }
            }
            return;
        }
        if (cmd == GameLine::Head::Game && GameLine::ReadGameKind(data) == GameLine::GameKind::Deal) {
            hand = GameLine::ReadCards(data);
            if (discards)
                ++discards->round;
        } else if (cmd == GameLine::Head::Deal) {
            hand += LineFields(data).Numbers(GameLine::IsFootDeal(data) ? 2 : 1);
            if (myTurn && !GameLine::IsFootDeal(data)) {
                myTurn = false;
                if (discards)
                    discards->Sent();
                sock.Send(GameLine::Discard(hand.takeFirst()));
            }
        } else if (cmd == GameLine::Head::DisC) {
            if (discards)
                discards->Seen(data.section(u'|', 1, 1).toInt());
        } else if (cmd == GameLine::Head::Turn && znkGlobals::SameText(data, name)) {
            myTurn = true;
            sock.Send(GameLine::Draw());
        } else if (cmd == GameLine::Head::AddP && !joined && znkGlobals::SameText(data, name)) {
            joined = true;
            Say(QStringLiteral("JOINED"));
        }
    }

    QString name;
    PlixSocket sock;
    QVector<int32_t> hand;
    bool myTurn = false;
    bool joined = false;
    QString burstRun;
    int burstCount = 0;
    int burstSize = 2000;
};

// ---- The other end of the loopback round trip: sends back what it gets, at once.

int Echo(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(5000))
        return 1;
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(&s, &QTcpSocket::readyRead, &s, [&] {
        s.write(s.readAll());
        s.flush();
    });
    QObject::connect(&s, &QTcpSocket::disconnected, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

// ---- A peer that sends as fast as the socket takes its lines

// Sends the lines `next` makes for `seconds`, as fast as the kernel takes them or at `rate` bytes
// a second, reading and dropping whatever comes back. Returns the bytes sent, -1 once the other
// end closed.
qint64 Stream(int fd, LineCodec& codec, const std::function<QString(qint64)>& next, double seconds, qint64 rate)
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
                pending += codec.Roll(next(made++)) + '\r';
        }
        const qint64 allowed = rate > 0 ? rate * (Now() - start) / 1000000000 - sent : pending.size() - at;
        pollfd p{fd, short(POLLIN | (allowed > 0 ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, allowed > 0 ? 100 : 1) < 0)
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
    return sent;
}

// Waits while the event loop runs until `done` holds or `ms` have passed.
bool Until(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Logs a connection in to the lobby on `port` as `name`, from the loopback address `from` (the
// lobby takes at most 8 connections from one address).
bool LobbyLogin(PlixSocket& sock, int port, const QString& name, const QString& from)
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
    sock.Socket()->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(port));
    Until([&] { return online; });
    QObject::disconnect(made);
    QObject::disconnect(got);
    return online;
}

// flooder <kind> <port> <seconds> [rate]: prints "SENT bytes" or "LOST bytes-so-far".
int Flooder(const QString& kind, int port, double seconds, qint64 rate)
{
    std::function<QString(qint64)> next;
    std::unique_ptr<Player> player;
    std::unique_ptr<PlixSocket> own;
    PlixSocket* sock = nullptr;
    if (kind == QLatin1String("chat") || kind == QLatin1String("empty") || kind == QLatin1String("steady")) {
        player = std::make_unique<Player>(QStringLiteral("Flo"), QString());
        player->Join(port);
        if (!Until([&] { return player->joined; }))
            return 1;
        sock = &player->sock;
        if (kind == QLatin1String("empty"))
            next = [](qint64) { return GameLine::Chat(QString()); };
        else
            next = [](qint64 k) { return GameLine::Chat(QStringLiteral("line %1 of a stream that does not stop").arg(k)); };
    } else if (kind == QLatin1String("usr2")) {
        own = std::make_unique<PlixSocket>();
        sock = own.get();
        bool made = false;
        QObject::connect(sock, &PlixSocket::ZNKConnected, [&made] { made = true; });
        sock->SetHashType(QStringLiteral("B"));
        sock->SetAddress(QStringLiteral("127.0.0.1"));
        sock->SetPort(port);
        sock->Connect();
        if (!Until([&] { return made; }))
            return 1;
        next = [](qint64) { return GameLine::Usr2(QStringLiteral("Flo")); };
    } else {
        own = std::make_unique<PlixSocket>();
        sock = own.get();
        if (!LobbyLogin(*sock, port, QStringLiteral("Flo"), QStringLiteral("127.0.0.1")))
            return 1;
        if (kind == QLatin1String("lobby-chat")) {
            sock->Send(QStringLiteral("ChatMe"));
            next = [](qint64 k) { return QStringLiteral("ChatMe|line %1 of a stream that does not stop").arg(k); };
        } else {
            next = [](qint64 k) { return QStringLiteral("Nosuch|%1").arg(k); };
        }
    }
    const qint64 sent = Stream(int(sock->Socket()->socketDescriptor()), sock->Codec(), next, seconds, rate);
    Say(sent < 0 ? QStringLiteral("LOST") : QStringLiteral("SENT %1").arg(sent));
    return 0;
}

// listeners <port> <count>: that many lobby clients with the chat on, each from a loopback
// address of its own, reading everything until standard input closes.
int Listeners(int port, int count)
{
    std::vector<std::unique_ptr<PlixSocket>> socks;
    for (int k = 0; k < count; ++k) {
        socks.push_back(std::make_unique<PlixSocket>());
        if (!LobbyLogin(*socks.back(), port, QStringLiteral("L%1").arg(k), QStringLiteral("127.0.0.%1").arg(10 + k)))
            return 1;
        socks.back()->Send(QStringLiteral("ChatMe"));
    }
    Say(QStringLiteral("READY"));
    std::vector<pollfd> fds;
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    for (auto& s : socks)
        fds.push_back({int(s->Socket()->socketDescriptor()), POLLIN, 0});
    static char scratch[1 << 16];
    qint64 lost = 0;
    while (::poll(fds.data(), fds.size(), -1) >= 0) {
        if (fds[0].revents)
            break;
        for (size_t k = 1; k < fds.size(); ++k) {
            if (fds[k].revents & POLLIN) {
                if (::recv(fds[k].fd, scratch, sizeof scratch, MSG_DONTWAIT) == 0) {
                    fds[k].fd = -1;
                    ++lost;
                }
            } else if (fds[k].revents & (POLLERR | POLLHUP)) {
                fds[k].fd = -1;
                ++lost;
            }
        }
    }
    Say(QStringLiteral("LISTENERS LOST %1").arg(lost));
    return 0;
}

int Lobby()
{
    LobbyServer server;
    if (!server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 1;
    Say(QStringLiteral("PORT %1").arg(server.serverPort()));
    Commands commands([](const QString& line) {
        if (line == QLatin1String("quit"))
            QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

// ---- The driver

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
            Tell(QStringLiteral("quit"));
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
    QProcess p;
};

// The loopback round trip between this process and an echo process.
class Loopback
{
public:
    bool Open(const QString& self)
    {
        listener.listen(QHostAddress::LocalHost, 0);
        echo = std::make_unique<Child>(self, QStringList{QStringLiteral("echo"), QString::number(listener.serverPort())});
        if (!listener.waitForNewConnection(5000))
            return false;
        s = listener.nextPendingConnection();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    void Measure(Stats& into, int times)
    {
        for (int k = 0; k < times; ++k) {
            const qint64 t0 = Now();
            s->write("ping\r");
            s->flush();
            QByteArray got;
            while (got.size() < 5 && s->waitForReadyRead(5000))
                got += s->readAll();
            into.Add(Now() - t0);
        }
    }
    QTcpServer listener;
    std::unique_ptr<Child> echo;
    QTcpSocket* s = nullptr;
};

void Ratio(const char* what, const Stats& measured, const Stats& loop)
{
    std::printf("%s: %s\n", what, qPrintable(measured.Text()));
    std::printf("loopback round trip: %s\n", qPrintable(loop.Text()));
    if (loop.Median() > 0)
        std::printf("ratio of the medians: %.1f (goal: 10 or less)\n", measured.Median() / loop.Median());
}

int Drive(const QString& mode, int count)
{
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    // BENCH_KEEP=1 keeps the copies' logs, for a look at single discards.
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("logs in %s\n", qPrintable(dir.path()));
    }
    const QStringList names = mode == QLatin1String("moves") ? QStringList{"Ann", "Bob", "Cyra"} : QStringList{"Ann", "Cyra"};
    const bool logMoves = mode == QLatin1String("moves");
    const QString hostLog = logMoves ? dir.filePath(QStringLiteral("host.log")) : QString();
    Child host(self, {QStringLiteral("host"), QString::number(names.size()), hostLog});
    const QString portLine = host.Wait({QStringLiteral("PORT")});
    if (portLine.isEmpty()) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }
    const QString port = portLine.section(u' ', 1);
    std::vector<std::unique_ptr<Child>> players;
    for (const QString& n : names) {
        const QString log = logMoves ? dir.filePath(n + QStringLiteral(".log")) : QString();
        players.push_back(std::make_unique<Child>(self, QStringList{QStringLiteral("player"), n, port, log}));
    }
    if (host.Wait({QStringLiteral("READY")}).isEmpty()) {
        std::fprintf(stderr, "the players did not join\n");
        return 1;
    }
    for (auto& p : players)
        p->Wait({QStringLiteral("JOINED")}, 5000);
    Loopback loop;
    if (!loop.Open(self)) {
        std::fprintf(stderr, "no echo process\n");
        return 1;
    }
    Stats rtt;
    Child& ann = *players.front();
    Child& cyra = *players.back();

    if (mode == QLatin1String("chat")) {
        Stats relay;
        for (int k = 0; k < count; ++k) {
            ann.Tell(QStringLiteral("chat %1").arg(k));
            const QString sent = ann.Wait({QStringLiteral("S ")});
            const QString got = cyra.Wait({QStringLiteral("R "), QStringLiteral("LOST")}, 5000);
            if (got.startsWith(QLatin1String("R ")))
                relay.Add(got.section(u' ', 2).toLongLong() - sent.section(u' ', 2).toLongLong());
            loop.Measure(rtt, 1);
        }
        std::printf("chat line, player to player through a host with its table shown (separate processes)\n");
        Ratio("relayed chat line", relay, rtt);
        return 0;
    }

    if (mode == QLatin1String("burst")) {
        Stats whole;
        int complete = 0;
        QString dropped;
        int runs = 0;
        for (int k = 0; k < count && dropped.isEmpty(); ++k, ++runs) {
            ann.Tell(QStringLiteral("burst %1 2000").arg(k));
            const QString sent = ann.Wait({QStringLiteral("S ")});
            const QString got = cyra.Wait({QStringLiteral("GOT"), QStringLiteral("LOST")}, 30000);
            if (got.startsWith(QLatin1String("GOT"))) {
                ++complete;
                whole.Add(got.section(u' ', 3).toLongLong() - sent.section(u' ', 2).toLongLong());
            } else {
                dropped = got.isEmpty() ? QStringLiteral("Cyra (no whole burst within 30 s)") : QStringLiteral("Cyra");
            }
            // The sender reads its own lines back too; it is the one dropped if anyone is.
            if (ann.Wait({QStringLiteral("LOST")}, 200).startsWith(QLatin1String("LOST")))
                dropped += QStringLiteral(" Ann");
        }
        std::printf("2,000 chat lines in one write, Ann to Cyra through a host with its table shown\n");
        std::printf("whole bursts that reached Cyra: %d of %d runs\n", complete, runs);
        std::printf("dropped: %s\n", dropped.isEmpty() ? "nobody" : qPrintable(dropped));
        std::printf("burst to its last line at Cyra: %s\n", qPrintable(whole.Text()));
        return dropped.isEmpty() ? 0 : 1;
    }

    // moves: rounds in turn with loopback round trips.
    for (int r = 0; r < count; ++r) {
        host.Tell(QStringLiteral("round"));
        if (host.Wait({QStringLiteral("DONE")}, 60000).isEmpty()) {
            std::fprintf(stderr, "a round did not end\n");
            return 1;
        }
        loop.Measure(rtt, 20);
    }
    host.Tell(QStringLiteral("quit"));
    host.p.waitForFinished(5000);
    for (auto& p : players) {
        p->Tell(QStringLiteral("quit"));
        p->p.waitForFinished(5000);
    }
    // Per discard (round, pile count): its sending time and the times the other copies had it.
    // A player's own discard gets its count from the host's log, in the order the player sent.
    using Key = std::pair<int, int>;
    std::map<Key, qint64> sent;
    std::map<Key, std::vector<std::pair<QString, qint64>>> seen;   // copy, time
    std::map<std::pair<int, QString>, std::vector<qint64>> playerSent;      // (round, name): times
    std::map<std::pair<int, QString>, std::vector<int>> countsFromPlayer;   // (round, name): counts
    const auto read = [&](const QString& who) {
        QFile f(dir.filePath(who + QStringLiteral(".log")));
        if (!f.open(QIODevice::ReadOnly))
            return;
        while (!f.atEnd()) {
            const QList<QByteArray> w = f.readLine().trimmed().split(' ');
            if (w.size() == 3 && w[0] == "S") {
                playerSent[{w[1].toInt(), who}].push_back(w[2].toLongLong());
            } else if (w.size() == 4 && w[0] == "H") {
                sent[{w[1].toInt(), w[2].toInt()}] = w[3].toLongLong();
            } else if (w.size() == 5 && w[0] == "R") {
                const Key key{w[1].toInt(), w[2].toInt()};
                seen[key].push_back({who, w[4].toLongLong()});
                if (who == QLatin1String("host"))
                    countsFromPlayer[{key.first, QString::fromLatin1(w[3])}].push_back(key.second);
            }
        }
    };
    read(QStringLiteral("host"));
    for (const QString& n : names)
        read(n);
    for (const auto& [roundAndName, times] : playerSent) {
        const std::vector<int>& counts = countsFromPlayer[roundAndName];
        for (size_t k = 0; k < times.size() && k < counts.size(); ++k)
            sent[{roundAndName.first, counts[k]}] = times[k];
    }
    Stats toEvery;
    int partial = 0;
    // A reshuffled pile counts from 1 again: each copy's first arrival of the key after the send.
    for (const auto& [key, t0] : sent) {
        std::map<QString, qint64> first;
        for (const auto& [who, t] : seen[key]) {
            if (t >= t0 && (!first.count(who) || t < first[who]))
                first[who] = t;
        }
        if (int(first.size()) != names.size()) {
            ++partial;
            continue;
        }
        qint64 last = 0;
        for (const auto& [who, t] : first)
            last = std::max(last, t);
        toEvery.Add(last - t0);
    }
    std::printf("discard, from its sender to the last of the other three copies; host with its table shown, "
                "three players, each its own process; %d rounds\n",
                count);
    Ratio("discard to every copy", toEvery, rtt);
    if (partial)
        std::printf("discards not seen by every copy: %d\n", partial);
    return 0;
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

// One flood case against a fresh receiver: its growth while the flooder streams.
bool FloodCase(const QString& self, const QString& kind, double seconds, qint64 rate)
{
    const bool lobby = kind.startsWith(QLatin1String("lobby"));
    const bool joins = kind != QLatin1String("usr2") && !lobby;
    std::unique_ptr<Child> receiver = lobby
        ? std::make_unique<Child>(self, QStringList{QStringLiteral("lobby")})
        : std::make_unique<Child>(self, QStringList{QStringLiteral("host"), joins ? QStringLiteral("1") : QStringLiteral("0"), QString()});
    const QString port = receiver->Wait({QStringLiteral("PORT")}).section(u' ', 1);
    if (port.isEmpty())
        return false;
    std::unique_ptr<Child> listeners;
    if (kind == QLatin1String("lobby-chat")) {
        listeners = std::make_unique<Child>(self, QStringList{QStringLiteral("listeners"), port, QStringLiteral("20")});
        if (listeners->Wait({QStringLiteral("READY")}, 20000).isEmpty())
            return false;
    }
    const qint64 pid = receiver->p.processId();
    const long before = RssKb(pid);
    long peak = before;
    Child flooder(self, {QStringLiteral("flooder"), kind, port, QString::number(seconds), QString::number(rate)});
    QElapsedTimer t;
    t.start();
    while (flooder.p.state() != QProcess::NotRunning && t.elapsed() < qint64(seconds * 1000) + 30000) {
        flooder.p.waitForFinished(100);
        peak = std::max(peak, RssKb(pid));
    }
    const QString end = flooder.Wait({QStringLiteral("SENT"), QStringLiteral("LOST")}, 1000);
    const double mb = end.startsWith(QLatin1String("SENT")) ? end.section(u' ', 1).toDouble() / 1e6 : 0;
    QString heard;
    if (listeners) {
        listeners->p.closeWriteChannel();
        heard = QStringLiteral(", listeners dropped: ") + listeners->Wait({QStringLiteral("LISTENERS")}, 5000).section(u' ', 2);
    }
    std::printf("%-10s %5.1f s%s: receiver %6.1f MB at the start, grew by at most %7.1f MB; sender %s%s\n",
                qPrintable(kind), seconds, rate > 0 ? qPrintable(QStringLiteral(" at %1 MB/s").arg(rate / 1e6)) : "",
                before / 1024.0, (peak - before) / 1024.0,
                end.startsWith(QLatin1String("SENT")) ? qPrintable(QStringLiteral("streamed %1 MB, still connected").arg(mb, 0, 'f', 1))
                                                       : "was dropped",
                qPrintable(heard));
    std::fflush(stdout);
    return true;
}

int Flood(const QString& only)
{
    const QString self = QCoreApplication::applicationFilePath();
    struct Case
    {
        const char* kind;
        double seconds;
        qint64 rate;
    };
    const Case cases[] = {{"chat", 6.5, 0},       {"empty", 6, 0},      {"usr2", 5.5, 0},
                          {"steady", 60, 2800000}, {"lobby-junk", 5, 0}, {"lobby-chat", 12, 0}};
    std::printf("a peer streaming valid lines over 127.0.0.1 as fast as the socket takes them (reading every reply);"
                " the receiver (host with its table shown, or the stand-in lobby) is a process of its own\n");
    bool ok = true;
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != QLatin1String(c.kind))
            continue;
        if (!FloodCase(self, QString::fromLatin1(c.kind), c.seconds, c.rate)) {
            std::printf("%s: could not be set up\n", c.kind);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString role = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    const QString arg = [&](int k) { return argc > k ? QString::fromLocal8Bit(argv[k]) : QString(); }(2);
    auto argAt = [&](int k) { return argc > k ? QString::fromLocal8Bit(argv[k]) : QString(); };
    if (role == QLatin1String("host")) {
        QApplication app(argc, argv);
        App::SetUpFonts();
        return Host(arg.toInt(), argAt(3));
    }
    if (role == QLatin1String("player")) {
        QCoreApplication app(argc, argv);
        Player player(argAt(2), argAt(4));
        Commands commands([&](const QString& line) { player.Command(line); });
        player.Join(argAt(3).toInt());
        const int rc = QCoreApplication::exec();
        discards.reset();
        return rc;
    }
    if (role == QLatin1String("flooder")) {
        QCoreApplication app(argc, argv);
        return Flooder(arg, argAt(3).toInt(), argAt(4).toDouble(), argAt(5).toLongLong());
    }
    if (role == QLatin1String("listeners")) {
        QCoreApplication app(argc, argv);
        return Listeners(arg.toInt(), argAt(3).toInt());
    }
    if (role == QLatin1String("lobby")) {
        QCoreApplication app(argc, argv);
        return Lobby();
    }
    if (role == QLatin1String("flood")) {
        QCoreApplication app(argc, argv);
        return Flood(arg);
    }
    if (role == QLatin1String("echo")) {
        QCoreApplication app(argc, argv);
        return Echo(arg.toInt());
    }
    if (role == QLatin1String("moves") || role == QLatin1String("chat") || role == QLatin1String("burst")) {
        QCoreApplication app(argc, argv);
        const int fallback = role == QLatin1String("moves") ? 10 : role == QLatin1String("chat") ? 200 : 5;
        const int count = arg.isEmpty() ? fallback : std::max(1, arg.toInt());
        return Drive(role, count);
    }
    std::fprintf(stderr, "usage: bench_net moves [rounds] | chat [lines] | burst [runs] | flood [case]\n");
    return 2;
}

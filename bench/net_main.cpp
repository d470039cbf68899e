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
//                              lobby-junk, lobby-chat; and with the program itself online at the
//                              stand-in lobby (its own process), whether it stays online and what
//                              an honest player waits meanwhile: lobby-page-host,
//                              lobby-chat-host, lobby-chat-idle, relay-hold, relay-chat; and
//                              attacks on the lobby with every honest part beside them:
//                              lobby-long-pages, lobby-rest-pages, lobby-pause, relay-slow-host, lobby-churn,
//                              relay-forged, lobby-crowd, or "attacks" for all six
//
// moves and chat measure the loopback round trip between two processes in the same run, in turn
// with the measured moves (pairs in turn), and print min/median/max of both and the ratio of the
// medians. Clocks: CLOCK_MONOTONIC, one for every process of the machine.
//
// The same program plays every part; the driver starts the others as "host", "player" and "echo"
// (and for the floods "flooder", "listeners", "lobby", "online", "lobbyist", "crowd", "churn" and
// "slowreader"), the stand-in lobby of the lobby floods as the program of its own that players
// run.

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
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <signal.h>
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
#include "protocol/RelayLine.h"
#include "protocol/SeedStamp.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "app/App.h"
#include "loginwindow/Login.h"
#include "shell/znkGlobals.h"
#include "widgets/HandCanvas.h"
#include "widgets/OnOffButton.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/TabPanel.h"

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
              const std::function<QString()>& due = {})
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
bool Until(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Logs a connection in to the lobby on `port` as `name`, from the loopback address `from` (the
// lobby takes at most 8 connections from one address). Gives up once the lobby closes the link or
// after `ms`; `bound` sees the socket before it connects.
bool LobbyLogin(PlixSocket& sock, int port, const QString& name, const QString& from, int ms = 5000,
                const std::function<void(int fd)>& bound = {})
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
    sock.Socket()->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(port));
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

// flooder <kind> <port> <seconds> [rate [from name to]]: prints "GO time" as it starts, then
// "SENT bytes" or "LOST". Given a loopback address to connect from, it logs in to the lobby under
// `name` and keeps its link open afterwards until the driver says quit; `to` is the player it
// pages (pages), the host it joins through the relay (relay, relay-hold) or the player it sends
// a host's relayed lines without hosting (forged); long-pages pages nobody with 20,000-character
// names. Once seated, relay and
// relay-hold print "JOINED" and wait for "go"; relay-hold puts a lobby chat line "honest <k>"
// among its game lines every half second, each printed as "S <k> time".
int Flooder(const QString& kind, int port, double seconds, qint64 rate, const QString& from, const QString& name,
            const QString& to)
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
        if (!LobbyLogin(*sock, port, name.isEmpty() ? QStringLiteral("Flo") : name,
                        from.isEmpty() ? QStringLiteral("127.0.0.1") : from))
            return 1;
        if (kind == QLatin1String("lobby-chat")) {
            sock->Send(QStringLiteral("ChatMe"));
            next = [](qint64 k) { return QStringLiteral("ChatMe|line %1 of a stream that does not stop").arg(k); };
        } else if (kind == QLatin1String("pages")) {
            next = [to](qint64) { return QStringLiteral("Pageer|") + to; };
        } else if (kind == QLatin1String("long-pages") || kind == QLatin1String("rest-pages")) {
            // A page to nobody: a name of 20,000 characters, or of 240, which keeps the line
            // under the flood bound, so the link rests past its allowance instead of being closed.
            const int length = kind == QLatin1String("long-pages") ? 20000 : 240;
            next = [length](qint64) { return QStringLiteral("Pageer|") + QString(length, u'n'); };
        } else if (kind == QLatin1String("forged")) {
            // A host's line to its relayed player, from one that hosts nothing.
            next = [to](qint64 k) {
                return RelayLine::ToClient(to, GameLine::Chat(QStringLiteral("line %1 of a forged stream").arg(k)));
            };
        } else if (kind.startsWith(QLatin1String("relay"))) {
            sock->Send(QStringLiteral("ChatMe"));
            if (!RelayJoin(*sock, to, name))
                return 1;
            next = [to](qint64 k) {
                return RelayLine::ToHost(to, GameLine::Chat(QStringLiteral("line %1 of a stream that does not stop").arg(k)));
            };
        } else {
            next = [](qint64 k) { return QStringLiteral("Nosuch|%1").arg(k); };
        }
    }
    std::function<QString()> due;
    QElapsedTimer clock;
    int said = 0;
    if (kind.startsWith(QLatin1String("relay"))) {
        Say(QStringLiteral("JOINED"));
        if (ReadCommand() != "go")
            return 0;
    }
    if (kind == QLatin1String("relay-hold")) {
        clock.start();
        due = [&]() -> QString {
            if (clock.elapsed() < 500 * (said + 1))
                return {};
            ++said;
            Say(QStringLiteral("S %1 %2").arg(said).arg(Now()));
            return QStringLiteral("ChatMe|honest %1").arg(said);
        };
    }
    const int fd = int(sock->Socket()->socketDescriptor());
    Say(QStringLiteral("GO %1").arg(Now()));
    const qint64 sent = Stream(fd, sock->Codec(), next, seconds, rate, due);
    Say(sent < 0 ? QStringLiteral("LOST") : QStringLiteral("SENT %1").arg(sent));
    if (!from.isEmpty() && sent >= 0)
        Linger({fd});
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

// crowd <port> <first> <addresses> <per address> <length> <seconds> <prefix>: lobby clients, `per
// address` from each of `addresses` loopback addresses from 127.0.0.<first> on, each saying a
// lobby chat line of about `length` characters ten times a second (the steady rate of its
// allowance) once told "go", reading and dropping whatever comes. A line the kernel does not
// take waits in the client, as in a program. Prints "READY", "GO time", then "CROWD <lines made>
// <bytes still waiting> <links lost>", and keeps its links until the driver says anything.
int Crowd(int port, int first, int addresses, int perAddress, int length, double seconds, const QString& prefix)
{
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
    std::vector<pollfd> fds(links.size());
    static char scratch[1 << 16];
    qint64 lost = 0;
    while (Now() < end) {
        const qint64 now = Now();
        qint64 wake = end;
        for (size_t k = 0; k < links.size(); ++k) {
            Link& l = links[k];
            // Spread over the period, so the lines do not all leave at once.
            const qint64 offset = start + qint64(k) * period / n;
            while (l.fd >= 0 && offset + l.made * period <= now) {
                const QString text = QStringLiteral("%1.%2").arg(k).arg(l.made) + pad;
                l.pending += l.sock->Codec().Roll(QStringLiteral("ChatMe|") + text.left(length)) + '\r';
                ++l.made;
            }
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

// churn <port> <from> <seconds> <lines> <prefix>: logs in from `from`, says `lines` lobby chat
// lines in one write, leaves once the last of them came back, and again, until the time is up (a
// refused login is tried again at once). Prints "GO time", then "CHURN <logins> <refused>".
int Churn(int port, const QString& from, double seconds, int lines, const QString& prefix)
{
    const qint64 start = Now();
    Say(QStringLiteral("GO %1").arg(start));
    const qint64 end = start + qint64(seconds * 1e9);
    int logins = 0;
    int refused = 0;
    for (int round = 0; Now() < end; ++round) {
        PlixSocket sock;
        if (!LobbyLogin(sock, port, prefix + QString::number(round), from, 2000)) {
            ++refused;
            continue;
        }
        ++logins;
        QStringList said;
        for (int k = 0; k < lines; ++k)
            said << QStringLiteral("ChatMe|churn %1 line %2").arg(round).arg(k);
        // Leaves once the lobby has passed its last line on (it comes back too), so that every
        // line reaches the others.
        const QString last = said.last().mid(7);
        bool passed = false;
        QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&](const QString& c, const QString& d) {
            passed = passed || (c == QLatin1String("ChatMe") && d.endsWith(last));
        });
        sock.Send(said.join(u'\r'));
        Until([&] { return passed || sock.Socket()->state() == QAbstractSocket::UnconnectedState; }, 2000);
        sock.Socket()->disconnectFromHost();
        Until([&] { return sock.Socket()->state() == QAbstractSocket::UnconnectedState; }, 1000);
    }
    Say(QStringLiteral("CHURN %1 %2").arg(logins).arg(refused));
    return 0;
}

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

// ---- The program itself online at the stand-in lobby, and lobby clients around it

// The honest players' lines read "honest <k>"; their number, -1 for any other line.
int HonestNumber(const QString& text)
{
    static const QString mark = QStringLiteral("honest ");
    return text.startsWith(mark) ? text.mid(mark.size()).toInt() : -1;
}

// online <port> <name> host|idle: the program as a player has it, its Login window online at the
// lobby on `port` as `name`, hosting with its table shown or only in the lobby. Prints "ONLINE"
// once there, "R <k> time" as it takes another player's lobby chat line "honest <k>", "OFFLINE
// time" when it loses the lobby; "count" prints "COUNT <relayed lines taken> time".
int OnlineProgram(int port, const QString& name, bool hosting)
{
    using namespace znkGlobals;
    if (!App::StartUp())
        return 1;
    Login* login = Login::Instance();
    PlixSocket* link = login->PlixSock();
    link->SetAddress(QStringLiteral("127.0.0.1"));
    link->SetPort(port);
    login->ConnectPanel()->SetValue(hosting ? 1 : 0);
    (hosting ? login->HostName() : login->JoinName())->setText(name);
    if (hosting)
        login->MaxPref_Action(2);   // four players: seats for the relayed ones
    // After the window's own handler: the line has been taken.
    static qint64 relayed = 0;
    QObject::connect(link, &PlixSocket::CmdReceived, login, [](const QString& c, const QString& d) {
        const int k = c == QLatin1String("ChatMe") ? HonestNumber(d.section(u'|', 2)) : -1;
        if (k >= 0)
            Say(QStringLiteral("R %1 %2").arg(k).arg(Now()));
        relayed += c == RelayLine::Command;
    });
    QObject::connect(link, &PlixSocket::Disconnected, login, [] { Say(QStringLiteral("OFFLINE %1").arg(Now())); });
    login->Online()->Push();
    if (!Until([] { return isOnline; }, 10000))
        return 1;
    if (hosting) {
        login->HostButton_Action();
        if (!HostSocket->IsListening())
            return 1;
        Game::Instance()->show();
    }
    Say(QStringLiteral("ONLINE"));
    Commands commands([](const QString& line) {
        if (line == QLatin1String("quit"))
            QCoreApplication::exit(0);
        else if (line == QLatin1String("count"))
            Say(QStringLiteral("COUNT %1 %2").arg(relayed).arg(Now()));
    });
    return QCoreApplication::exec();
}

// lobbyist <port> <name> <from> [host]: a lobby client with the chat on, connected from the
// loopback address `from`; given a host, seated at its table through the relay. "lobby <k>" sends
// the lobby chat line "honest <k>", "game <k>" the same to the table; each printed as "S <k>
// time". Prints "READY", then "E <k> time" when its own line comes back, "R <k> time" for
// another's, "GONE <name> time" and "NOHOST <name> time" as the lobby withdraws a player or a
// game, "LOST time" when its own link is lost. "page <name>" pages that player ("SP <n> time",
// n counting from 1), and a page that comes is "P <from> time"; "connect <host>" asks a host for
// a seat through the relay ("SC time"), as a joining program's first line; "count" prints "COUNT
// <lines> <others' chat lines> time", every line taken so far.
int Lobbyist(int port, const QString& name, const QString& from, const QString& host)
{
    PlixSocket sock;
    QObject::connect(&sock, &PlixSocket::Disconnected, &sock, [] { Say(QStringLiteral("LOST %1").arg(Now())); });
    if (!LobbyLogin(sock, port, name, from))
        return 1;
    sock.Send(QStringLiteral("ChatMe"));
    if (!host.isEmpty() && !RelayJoin(sock, host, name))
        return 1;
    const QString echo = host + QStringLiteral("|Client|Chat|[") + name + QStringLiteral("] ");
    qint64 lines = 0;
    qint64 chat = 0;
    int pages = 0;
    QObject::connect(&sock, &PlixSocket::CmdReceived, &sock, [&](const QString& c, const QString& data) {
        const QString d = data.mid(1);
        ++lines;
        if (c == QLatin1String("ChatMe") && d.contains(u'|') && !znkGlobals::SameText(d.section(u'|', 0, 0), name))
            ++chat;
        if (c == QLatin1String("Pageer")) {
            Say(QStringLiteral("P %1 %2").arg(d).arg(Now()));
        } else if (c == QLatin1String("ChatMe")) {
            const int k = HonestNumber(d.section(u'|', 1));
            const bool own = znkGlobals::SameText(d.section(u'|', 0, 0), name);
            if (k >= 0)
                Say(QStringLiteral("%1 %2 %3").arg(own ? QStringLiteral("E") : QStringLiteral("R")).arg(k).arg(Now()));
        } else if (c == RelayLine::Command && !host.isEmpty() && d.startsWith(echo)) {
            const int k = HonestNumber(d.mid(echo.size()));
            if (k >= 0)
                Say(QStringLiteral("E %1 %2").arg(k).arg(Now()));
        } else if (c == QLatin1String("NoLine") || c == QLatin1String("NoHost")) {
            const QString word = c == QLatin1String("NoLine") ? QStringLiteral("GONE") : QStringLiteral("NOHOST");
            Say(QStringLiteral("%1 %2 %3").arg(word, d).arg(Now()));
        }
    });
    Commands commands([&](const QString& line) {
        const QStringList f = line.split(u' ');
        if (f[0] == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (f.size() == 2 && (f[0] == QLatin1String("lobby") || f[0] == QLatin1String("game"))) {
            const QString text = QStringLiteral("honest ") + f[1];
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(f[0] == QLatin1String("lobby") ? QStringLiteral("ChatMe|") + text
                                                     : RelayLine::ToHost(host, GameLine::Chat(text)));
        } else if (f.size() == 2 && f[0] == QLatin1String("page")) {
            Say(QStringLiteral("SP %1 %2").arg(++pages).arg(Now()));
            sock.Send(QStringLiteral("Pageer|") + f[1]);
        } else if (f.size() == 2 && f[0] == QLatin1String("connect")) {
            Say(QStringLiteral("SC %1").arg(Now()));
            sock.Send(RelayLine::HostConnect(f[1]));
        } else if (f[0] == QLatin1String("count")) {
            Say(QStringLiteral("COUNT %1 %2 %3").arg(lines).arg(chat).arg(Now()));
        }
    });
    Say(QStringLiteral("READY"));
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

// A flood at the stand-in lobby (the lobby program players run, a process of its own) with the
// program itself online there as a player has it: does the program stay online, and what does an
// honest player wait meanwhile. The honest lines go every half second while the flood lasts; then
// the case waits up to a minute for those still on their way.
//   lobby-page-host   Flo pages the hosting program Hal; Dot's lobby chat line until Hal takes it,
//                     and back to Dot
//   lobby-chat-host   Flo streams lobby chat; the same
//   lobby-chat-idle   the same with Ivy, online and not hosting
//   relay-hold        Hal stops (SIGSTOP: nothing more is read) while its relayed player Dot
//                     streams game lines; Dot's lobby chat line until Lis in the lobby gets it
//   relay-chat        Flo, seated at Hal's table through the relay, streams chat there; Dot's chat
//                     line at the same table, relayed too, until it comes back to Dot
bool LobbyFloodCase(const QString& self, const QString& kind, double seconds, int flooders)
{
    const bool hosting = kind != QLatin1String("lobby-chat-idle");
    const bool hold = kind == QLatin1String("relay-hold");
    const bool atTable = kind == QLatin1String("relay-chat");
    const QString victim = hosting ? QStringLiteral("Hal") : QStringLiteral("Ivy");
    Child lobby(QStringLiteral(QUILLORY_LOBBY), {QStringLiteral("--port"), QStringLiteral("0")});
    lobby.takesCommands = false;
    const QString port = lobby.Wait({QStringLiteral("quillory-lobby:")}, 10000).section(u':', -1);
    if (port.isEmpty())
        return false;
    Child program(self, {QStringLiteral("online"), port, victim, hosting ? QStringLiteral("host") : QStringLiteral("idle")});
    if (program.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    // A stopped program goes on again whatever happens, so that it can be told to quit.
    struct Resume
    {
        pid_t pid = 0;
        ~Resume()
        {
            if (pid)
                ::kill(pid, SIGCONT);
        }
    } resume;
    // relay-hold: Dot is the one held, Lis the one waiting for its line.
    Child honest(self, {QStringLiteral("lobbyist"), port, hold ? QStringLiteral("Lis") : QStringLiteral("Dot"),
                        QStringLiteral("127.0.0.3"), atTable ? victim : QString()});
    if (honest.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;
    const qint64 programPid = program.p.processId();
    const qint64 lobbyPid = lobby.p.processId();

    const QString floodKind = kind == QLatin1String("lobby-page-host") ? QStringLiteral("pages")
                              : kind.startsWith(QLatin1String("lobby-chat")) ? QStringLiteral("lobby-chat")
                              : hold ? QStringLiteral("relay-hold") : QStringLiteral("relay");
    if (hold)
        flooders = 1;
    std::vector<std::unique_ptr<Child>> flood;
    QStringList names;
    for (int k = 0; k < flooders; ++k) {
        names << (hold            ? QStringLiteral("Dot")
                  : flooders == 1 ? QStringLiteral("Flo")
                                  : QStringLiteral("Flo%1").arg(k + 1));
        // Each from an address of its own: the lobby takes at most 8 connections from one.
        flood.push_back(std::make_unique<Child>(
            self, QStringList{QStringLiteral("flooder"), floodKind, port, QString::number(seconds), QStringLiteral("0"),
                              QStringLiteral("127.0.0.%1").arg(20 + k), names.back(), victim}));
    }
    // Relayed flooders all seated before any of them starts.
    if (floodKind.startsWith(QLatin1String("relay"))) {
        for (auto& f : flood) {
            if (f->Wait({QStringLiteral("JOINED")}, 20000).isEmpty())
                return false;
        }
        if (hold) {
            resume.pid = pid_t(programPid);
            ::kill(resume.pid, SIGSTOP);
        }
        for (auto& f : flood)
            f->Tell(QStringLiteral("go"));
    }
    const qint64 start = EarliestGo(flood, 30000);
    if (!start)
        return false;
    // From here: what the flood costs, not the joins before it.
    const long programBefore = RssKb(programPid);
    const long lobbyBefore = RssKb(lobbyPid);
    long programPeak = programBefore;
    long lobbyPeak = lobbyBefore;

    std::map<int, qint64> sent;      // honest line: when it left
    std::map<int, qint64> reached;   // at the program (lobby floods) or at Lis (relay-hold)
    std::map<int, qint64> back;      // back at its sender
    qint64 dropped = 0;              // the lobby's "NoLine" of the program, as Dot or Lis saw it
    qint64 withdrawn = 0;            // its "NoHost"
    qint64 noticed = 0;              // the program's own loss of the lobby
    qint64 honestLost = 0;           // Dot's or Lis's own
    QStringList othersGone;
    std::vector<QString> ended(flood.size());
    const qint64 floodEnd = start + qint64(seconds * 1e9);
    const qint64 giveUp = floodEnd + 60000000000LL;
    qint64 nextSample = 0;
    int next = 1;
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    const auto take = [&](const QString& line, std::map<int, qint64>& into) {
        into[line.section(u' ', 1, 1).toInt()] = at(line, 2);
    };
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(5000);
        const qint64 now = Now();
        if (!hold && now < floodEnd && now >= start + next * 500000000LL) {
            honest.Tell((atTable ? QStringLiteral("game %1") : QStringLiteral("lobby %1")).arg(next));
            ++next;
        }
        if (now >= nextSample) {
            nextSample = now + 100000000;
            programPeak = std::max(programPeak, RssKb(programPid));
            lobbyPeak = std::max(lobbyPeak, RssKb(lobbyPid));
        }
        for (const QString& line : honest.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                take(line, sent);
            else if (line.startsWith(QLatin1String("E ")))
                take(line, back);
            else if (line.startsWith(QLatin1String("R ")))
                take(line, reached);
            else if (line.startsWith(QLatin1String("GONE ")) && line.section(u' ', 1, 1) == victim)
                dropped = dropped ? dropped : at(line, 2);
            else if (line.startsWith(QLatin1String("NOHOST ")) && line.section(u' ', 1, 1) == victim)
                withdrawn = withdrawn ? withdrawn : at(line, 2);
            else if (line.startsWith(QLatin1String("GONE ")))
                othersGone << line.section(u' ', 1, 1);
            else if (line.startsWith(QLatin1String("LOST ")))
                honestLost = at(line, 1);
        }
        for (const QString& line : program.Printed()) {
            if (line.startsWith(QLatin1String("R ")))
                take(line, reached);
            else if (line.startsWith(QLatin1String("OFFLINE ")))
                noticed = noticed ? noticed : at(line, 1);
        }
        for (size_t k = 0; k < flood.size(); ++k) {
            for (const QString& line : flood[k]->Printed()) {
                if (line.startsWith(QLatin1String("S ")))
                    take(line, sent);
                else if (line.startsWith(QLatin1String("SENT")) || line.startsWith(QLatin1String("LOST")))
                    ended[k] = line;
            }
        }
        // Done once the flood is over and every honest line is in, or can no longer come. A program
        // the lobby dropped still takes what reached it before, until it finds itself offline.
        const bool over =
            now >= floodEnd && std::all_of(ended.begin(), ended.end(), [](const QString& e) { return !e.isEmpty(); });
        const bool heldGone = hold && othersGone.contains(QStringLiteral("Dot"));
        const bool reachedAll = reached.size() == sent.size() || honestLost || heldGone || (!hold && noticed);
        const bool backAll = back.size() == sent.size() || honestLost || (atTable && (dropped || noticed));
        if (over && (hold ? reachedAll : atTable ? backAll : reachedAll && backAll))
            break;
    }
    const qint64 end = Now();

    const auto since = [start](qint64 t) { return QStringLiteral("%1 s").arg((t - start) / 1e9, 0, 'f', 2); };
    const auto delays = [&](const std::map<int, qint64>& arrivals, qint64 from = 0) {
        Stats d;
        int missing = 0;
        qint64 first = 0;
        qint64 last = 0;
        std::map<int, qint64> counted;
        for (const auto& [k, t0] : sent) {
            if (t0 < from)
                continue;
            counted[k] = t0;
            const auto it = arrivals.find(k);
            if (it != arrivals.end()) {
                d.Add(it->second - t0);
            } else {
                ++missing;
                first = first ? std::min(first, t0) : t0;
                last = std::max(last, t0);
            }
        }
        QString text = d.Ms();
        if (missing)
            text += QStringLiteral("; %1 of %2 never arrived (they had waited %3-%4 s by the end)")
                        .arg(missing)
                        .arg(counted.size())
                        .arg((end - last) / 1e9, 0, 'f', 1)
                        .arg((end - first) / 1e9, 0, 'f', 1);
        return text;
    };
    const QString who = names.join(QStringLiteral(", "));
    const QString flow = floodKind == QLatin1String("pages")        ? who + QStringLiteral(" paging ") + victim
                         : floodKind == QLatin1String("lobby-chat") ? who + QStringLiteral(" streaming lobby chat")
                         : hold ? victim + QStringLiteral(" stopped, its relayed player Dot streaming game lines to it")
                                : who + QStringLiteral(", relayed to ") + victim + QStringLiteral("'s table, streaming chat there");
    std::printf("%s: %s for %.0f s (times from its start)\n", qPrintable(kind), qPrintable(flow), seconds);
    std::printf("  %s (%s): ", qPrintable(victim), hosting ? "hosting online, table shown" : "online, not hosting");
    if (dropped || noticed) {
        std::printf("DROPPED by the lobby at %s (NoLine%s to the others), found itself offline %s\n",
                    dropped ? qPrintable(since(dropped)) : "?", withdrawn ? " and NoHost" : "",
                    qPrintable((noticed ? QStringLiteral("at ") : QStringLiteral("not by "))
                               + since(noticed ? noticed : end)));
    } else {
        std::printf("stayed online\n");
    }
    for (size_t k = 0; k < flood.size(); ++k) {
        const QString& e = ended[k];
        const QString mb = QString::number(e.section(u' ', 1).toDouble() / 1e6, 'f', 1);
        std::printf("  %s %s\n", qPrintable(names[k]),
                    e.startsWith(QLatin1String("SENT")) ? qPrintable(QStringLiteral("streamed %1 MB, still connected").arg(mb))
                    : e.isEmpty()                       ? "did not finish"
                                                        : "was dropped");
    }
    if (!othersGone.isEmpty())
        std::printf("  also gone from the lobby: %s\n", qPrintable(othersGone.join(QStringLiteral(", "))));
    if (honestLost)
        std::printf("  %s lost its own link at %s\n", hold ? "Lis" : "Dot", qPrintable(since(honestLost)));
    if (hold) {
        std::printf("  Dot's lobby chat line, every 0.5 s while it streams, until Lis in the lobby gets it: %s\n",
                    qPrintable(delays(reached)));
        // The lobby closes a host that takes nothing for 3 s with lines waiting, so Dot was held
        // for that long at most before the drop.
        if (dropped)
            std::printf("  of them, the lines sent while Dot was held (from 3 s before the drop on): %s\n",
                        qPrintable(delays(reached, dropped - 3000000000LL)));
    } else if (atTable) {
        std::printf("  Dot's chat line at the table (relayed), every 0.5 s, back to Dot from %s: %s\n", qPrintable(victim),
                    qPrintable(delays(back)));
    } else {
        std::printf("  Dot's lobby chat line, every 0.5 s, until %s takes it: %s\n", qPrintable(victim),
                    qPrintable(delays(reached)));
        std::printf("  the same line back to Dot: %s\n", qPrintable(delays(back)));
    }
    std::printf("  growth: lobby %.1f MB (from %.1f MB), %s %.1f MB (from %.1f MB)\n", (lobbyPeak - lobbyBefore) / 1024.0,
                lobbyBefore / 1024.0, qPrintable(victim), (programPeak - programBefore) / 1024.0, programBefore / 1024.0);
    std::fflush(stdout);
    return true;
}

// The attacks on the stand-in lobby below, each against a fresh lobby (the program players run,
// a process of its own) with every honest part a process of its own over loopback: Hal, the
// program hosting with its table shown, Dot seated at its table through the relay; Ivy, the
// program only in the lobby; Lis, a lobby client that listens and counts. Every `every` seconds
// while the attack lasts Dot says a line at the table (until it comes back to Dot through Hal) and
// one in the lobby chat (until Hal, Ivy and Lis take it); then the case waits up to `grace` s for
// those still on their way.
//   lobby-long-pages  8 links from one address page nobody with 20,000-character lines as fast as
//                     their sockets take them, 60 s; the lobby's memory every 10 s and after they
//                     leave
//   lobby-rest-pages  the same with 240-character lines, under the flood bound: the links rest
//                     past their allowance after every line
//   lobby-pause       8 links from one address chat at their allowance (10 lines of 200
//                     characters a second each) while Hal and Ivy are stopped (SIGSTOP) for
//                     `pause` s from 5 s in
//   relay-slow-host   the same chat from 32 links on 4 addresses while Slo, a scripted host
//                     reading 8 KB a second with socket buffers of 128 KB, is listed; once lines
//                     wait for Slo in the lobby (60 s in at the latest) Dot (not seated) asks Slo
//                     for a seat through the relay, then says its lobby lines and pages Lis
//                     every 2 s
//   lobby-churn       8 loops on one address log in, say 49 chat lines and leave, 60 s
//   relay-forged      two links stream a host's relayed lines ("GameOn|<name>|Client|...") that
//                     nobody hosts, as fast as their sockets take them, one at Ivy, stopped for
//                     1 s from 10 s in, one at Slo, reading 32 KB a second with small socket
//                     buffers, 30 s
//   lobby-crowd       240 links on 30 addresses (8 each) chat at their allowance (10 lines a
//                     second each), 60 s
struct Attack
{
    QString kind;
    double seconds = 60;
    double every = 0.5;
    double pauseAt = 0;      // Hal and Ivy (relay-forged: Ivy) stopped then,
    double pauseFor = 0;     // for so long
    double connectAt = -1;   // relay-slow-host: Dot's seat request to Slo
    double grace = 20;
};

bool AttackCase(const QString& self, const Attack& a)
{
    const QString& kind = a.kind;
    const bool slowHost = kind == QLatin1String("relay-slow-host");
    const bool forged = kind == QLatin1String("relay-forged");
    const bool restPages = kind == QLatin1String("lobby-rest-pages");
    const bool pages = kind == QLatin1String("lobby-long-pages") || restPages;
    const bool churn = kind == QLatin1String("lobby-churn");
    const bool crowd = kind == QLatin1String("lobby-crowd");
    const bool seated = !slowHost;   // Dot at Hal's table
    Child lobby(QStringLiteral(QUILLORY_LOBBY), {QStringLiteral("--port"), QStringLiteral("0")});
    lobby.takesCommands = false;
    const QString port = lobby.Wait({QStringLiteral("quillory-lobby:")}, 10000).section(u':', -1);
    if (port.isEmpty())
        return false;
    const qint64 lobbyPid = lobby.p.processId();
    const long lobbyFresh = RssKb(lobbyPid);
    Child hal(self, {QStringLiteral("online"), port, QStringLiteral("Hal"), QStringLiteral("host")});
    Child ivy(self, {QStringLiteral("online"), port, QStringLiteral("Ivy"), QStringLiteral("idle")});
    if (hal.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty() || ivy.Wait({QStringLiteral("ONLINE")}, 30000).isEmpty())
        return false;
    // A stopped program goes on again whatever happens, so that it can be told to quit.
    struct Resume
    {
        std::vector<pid_t> pids;
        void Go()
        {
            for (const pid_t pid : pids)
                ::kill(pid, SIGCONT);
            pids.clear();
        }
        ~Resume() { Go(); }
    } resume;
    std::unique_ptr<Child> slo;
    if (slowHost || forged) {
        slo = std::make_unique<Child>(
            self, QStringList{QStringLiteral("slowreader"), port, QStringLiteral("127.0.0.5"), QStringLiteral("Slo"),
                              QString::number(slowHost ? 8 * 1024 : 32 * 1024),
                              QString::number(slowHost ? 64 * 1024 : 8 * 1024),
                              slowHost ? QStringLiteral("host") : QStringLiteral("idle")});
        if (slo->Wait({QStringLiteral("READY")}, 20000).isEmpty())
            return false;
    }
    Child dot(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Dot"), QStringLiteral("127.0.0.3"),
                     seated ? QStringLiteral("Hal") : QString()});
    Child lis(self, {QStringLiteral("lobbyist"), port, QStringLiteral("Lis"), QStringLiteral("127.0.0.4"), QString()});
    if (dot.Wait({QStringLiteral("READY")}, 20000).isEmpty() || lis.Wait({QStringLiteral("READY")}, 20000).isEmpty())
        return false;

    // The attack, each of its processes printing "GO time" as it starts.
    const QString secs = QString::number(a.seconds);
    std::vector<std::unique_ptr<Child>> attack;
    QStringList attackers;
    const auto add = [&](const QStringList& args) {
        attack.push_back(std::make_unique<Child>(self, args));
        attackers << (args[0] == QLatin1String("flooder") ? args[6] : args[0] == QLatin1String("churn") ? args[5] : QStringLiteral("the crowd"));
    };
    QString what;
    if (pages) {
        for (int k = 1; k <= 8; ++k)
            add({QStringLiteral("flooder"), restPages ? QStringLiteral("rest-pages") : QStringLiteral("long-pages"), port, secs,
                 QStringLiteral("0"), QStringLiteral("127.0.0.20"), QStringLiteral("Pg%1").arg(k), QString()});
        what = QStringLiteral("8 links from 127.0.0.20 paging nobody with %1-character lines as fast as their sockets take them")
                   .arg(restPages ? QStringLiteral("240") : QStringLiteral("20,000"));
    } else if (churn) {
        for (int k = 1; k <= 8; ++k)
            add({QStringLiteral("churn"), port, QStringLiteral("127.0.0.20"), secs, QStringLiteral("49"),
                 QStringLiteral("Ch%1x").arg(k)});
        what = QStringLiteral("8 loops from 127.0.0.20 logging in, saying 49 lobby chat lines and leaving");
    } else if (forged) {
        add({QStringLiteral("flooder"), QStringLiteral("forged"), port, secs, QStringLiteral("0"),
             QStringLiteral("127.0.0.20"), QStringLiteral("Fa"), QStringLiteral("Ivy")});
        add({QStringLiteral("flooder"), QStringLiteral("forged"), port, secs, QStringLiteral("0"),
             QStringLiteral("127.0.0.21"), QStringLiteral("Fb"), QStringLiteral("Slo")});
        what = QStringLiteral("Fa and Fb, hosting nothing, streaming a host's relayed lines at Ivy and at Slo (reading 32 KB a second) as fast as their sockets take them");
    } else {
        // The kernel takes megabytes towards a slow reader before anything waits in the lobby:
        // relay-slow-host fills that with four addresses' worth in well under a minute.
        const int addresses = crowd ? 30 : slowHost ? 4 : 1;
        add({QStringLiteral("crowd"), port, QStringLiteral("20"), QString::number(addresses), QStringLiteral("8"),
             crowd ? QStringLiteral("60") : QStringLiteral("200"), secs, QStringLiteral("Cr")});
        if (attack.back()->Wait({QStringLiteral("READY")}, 120000).isEmpty())
            return false;
        attack.back()->Tell(QStringLiteral("go"));
        what = crowd      ? QStringLiteral("240 links on 127.0.0.20-49 (8 each) saying 10 lobby chat lines of 60 characters a second each")
               : slowHost ? QStringLiteral("32 links on 127.0.0.20-23 (8 each) saying 10 lobby chat lines of 200 characters a second each")
                          : QStringLiteral("8 links from 127.0.0.20 saying 10 lobby chat lines of 200 characters a second each");
    }
    const qint64 start = EarliestGo(attack, 60000);
    if (!start)
        return false;
    const long lobbyBefore = RssKb(lobbyPid);
    long lobbyPeak = lobbyBefore;
    std::vector<std::pair<int, long>> rssAt;   // seconds in, kB

    // Dot's table lines are numbered from 1, its lobby lines from 100,000.
    constexpr int lobbyFirst = 100000;
    std::map<int, qint64> sent;
    std::map<int, qint64> back;                          // back at Dot
    std::map<QString, std::map<int, qint64>> reached;    // lobby lines at Hal, Ivy, Lis
    std::vector<qint64> pageSent;
    std::vector<qint64> pageGot;
    qint64 connectSent = 0;
    std::map<QString, qint64> gone;      // the lobby's "NoLine" of a player, as Dot or Lis saw it first
    std::map<QString, qint64> offline;   // a program's own loss of the lobby, a client's of its link
    qint64 halWithdrawn = 0;
    std::vector<std::pair<qint64, qint64>> counts;   // Lis: time, others' chat lines so far
    std::vector<QString> ended(attack.size());
    QString sloRead;
    const qint64 floodEnd = start + qint64(a.seconds * 1e9);
    const qint64 giveUp = floodEnd + qint64(a.grace * 1e9);
    const qint64 step = qint64(a.every * 1e9);
    // relay-slow-host: Dot asks for its seat once lines wait for Slo in the lobby itself: 2.5 s
    // after the kernel's buffer towards Slo stopped growing, past a quarter of the lobby's bound
    // at this rate and before its stall limit (by connectAt at the latest).
    qint64 honestFrom = slowHost ? 0 : start;
    long unsentToSlo = 0;
    qint64 unsentGrew = start;
    long unsentAtConnect = 0;
    const qint64 pauseAt = start + qint64(a.pauseAt * 1e9);
    const qint64 pauseEnd = pauseAt + qint64(a.pauseFor * 1e9);
    bool paused = false;
    bool pauseOver = a.pauseFor <= 0;
    int next = 1;
    int nextPage = 1;
    qint64 nextSample = 0;
    qint64 nextCount = start;
    int nextRss = 10;
    const auto at = [](const QString& line, int field) { return line.section(u' ', field, field).toLongLong(); };
    const auto first = [](std::map<QString, qint64>& into, const QString& who, qint64 t) {
        if (!into.count(who))
            into[who] = t;
    };
    const auto fromDotOrLis = [&](const QString& line) {
        if (line.startsWith(QLatin1String("GONE ")))
            first(gone, line.section(u' ', 1, 1), at(line, 2));
        else if (line.startsWith(QLatin1String("NOHOST ")) && line.section(u' ', 1, 1).endsWith(QLatin1String("Hal")))
            halWithdrawn = halWithdrawn ? halWithdrawn : at(line, 2);
    };
    const auto out = [&](const QString& who) { return gone.count(who) || offline.count(who); };
    while (Now() < giveUp) {
        QCoreApplication::processEvents();
        ::usleep(2000);
        const qint64 now = Now();
        if (!paused && !pauseOver && now >= pauseAt) {
            paused = true;
            if (!forged)
                resume.pids.push_back(pid_t(hal.p.processId()));
            resume.pids.push_back(pid_t(ivy.p.processId()));
            for (const pid_t pid : resume.pids)
                ::kill(pid, SIGSTOP);
        }
        if (paused && now >= pauseEnd) {
            paused = false;
            pauseOver = true;
            resume.Go();
        }
        if (slowHost && !connectSent && now >= nextSample) {
            const long unsent = LobbyUnsentTo(port.toInt(), QStringLiteral("127.0.0.5"));
            if (unsent > unsentToSlo) {
                unsentToSlo = unsent;
                unsentGrew = now;
            }
            if ((unsentToSlo > 0 && now >= unsentGrew + 2500000000LL) || now >= start + qint64(a.connectAt * 1e9)) {
                dot.Tell(QStringLiteral("connect Slo"));
                connectSent = honestFrom = now;
                unsentAtConnect = unsentToSlo;
            }
        }
        if (honestFrom && now < floodEnd && now >= honestFrom + next * step) {
            if (seated)
                dot.Tell(QStringLiteral("game %1").arg(next));
            dot.Tell(QStringLiteral("lobby %1").arg(lobbyFirst + next));
            ++next;
        }
        if (slowHost && honestFrom && now < floodEnd && now >= honestFrom + nextPage * 2000000000LL) {
            dot.Tell(QStringLiteral("page Lis"));
            ++nextPage;
        }
        if (now >= nextSample) {
            nextSample = now + 100000000;
            lobbyPeak = std::max(lobbyPeak, RssKb(lobbyPid));
        }
        if (pages && now >= start + nextRss * 1000000000LL && now <= floodEnd + 500000000) {
            rssAt.push_back({nextRss, RssKb(lobbyPid)});
            nextRss += 10;
        }
        if ((churn || crowd) && now >= nextCount && now <= floodEnd + 1000000000) {
            lis.Tell(QStringLiteral("count"));
            nextCount += 1000000000;
        }
        for (const QString& line : dot.Printed()) {
            if (line.startsWith(QLatin1String("S ")))
                sent[line.section(u' ', 1, 1).toInt()] = at(line, 2);
            else if (line.startsWith(QLatin1String("E ")) && line.section(u' ', 1, 1).toInt() < lobbyFirst)
                back[line.section(u' ', 1, 1).toInt()] = at(line, 2);
            else if (line.startsWith(QLatin1String("SP ")))
                pageSent.push_back(at(line, 2));
            else if (line.startsWith(QLatin1String("LOST ")))
                first(offline, QStringLiteral("Dot"), at(line, 1));
            else
                fromDotOrLis(line);
        }
        for (const QString& line : lis.Printed()) {
            if (line.startsWith(QLatin1String("R ")))
                reached[QStringLiteral("Lis")][line.section(u' ', 1, 1).toInt()] = at(line, 2);
            else if (line.startsWith(QLatin1String("P Dot ")))
                pageGot.push_back(at(line, 2));
            else if (line.startsWith(QLatin1String("COUNT ")))
                counts.push_back({at(line, 3), at(line, 2)});
            else if (line.startsWith(QLatin1String("LOST ")))
                first(offline, QStringLiteral("Lis"), at(line, 1));
            else
                fromDotOrLis(line);
        }
        for (auto* program : {&hal, &ivy}) {
            const QString who = program == &hal ? QStringLiteral("Hal") : QStringLiteral("Ivy");
            for (const QString& line : program->Printed()) {
                if (line.startsWith(QLatin1String("R ")))
                    reached[who][line.section(u' ', 1, 1).toInt()] = at(line, 2);
                else if (line.startsWith(QLatin1String("OFFLINE ")))
                    first(offline, who, at(line, 1));
            }
        }
        if (slo) {
            for (const QString& line : slo->Printed()) {
                if (line.startsWith(QLatin1String("LOST ")))
                    first(offline, QStringLiteral("Slo"), at(line, 1));
            }
        }
        for (size_t k = 0; k < attack.size(); ++k) {
            for (const QString& line : attack[k]->Printed()) {
                if (line.startsWith(QLatin1String("SENT")) || line.startsWith(QLatin1String("LOST"))
                    || line.startsWith(QLatin1String("CROWD")) || line.startsWith(QLatin1String("CHURN")))
                    ended[k] = line;
            }
        }
        // Done once the attack is over and every honest line is in, or can no longer come.
        if (now < floodEnd + 1000000000 || paused
            || !std::all_of(ended.begin(), ended.end(), [](const QString& e) { return !e.isEmpty(); }))
            continue;
        bool all = out(QStringLiteral("Dot")) || pageGot.size() >= pageSent.size() || out(QStringLiteral("Lis"));
        for (const auto& [k, t0] : sent) {
            if (k < lobbyFirst) {
                all = all && (back.count(k) || out(QStringLiteral("Hal")) || out(QStringLiteral("Dot")));
                continue;
            }
            for (const QString& who : {QStringLiteral("Hal"), QStringLiteral("Ivy"), QStringLiteral("Lis")})
                all = all && (reached[who].count(k) || out(who));
        }
        if (all)
            break;
    }
    const qint64 end = Now();
    resume.Go();
    if (slo) {
        slo->Tell(QStringLiteral("count"));
        sloRead = slo->Wait({QStringLiteral("READ")}, 5000);
    }
    QString halTook;
    QString ivyTook;
    if (forged) {
        hal.Tell(QStringLiteral("count"));
        ivy.Tell(QStringLiteral("count"));
        halTook = hal.Wait({QStringLiteral("COUNT")}, 5000).section(u' ', 1, 1);
        ivyTook = ivy.Wait({QStringLiteral("COUNT")}, 5000).section(u' ', 1, 1);
    }
    // The attackers leave: what the lobby keeps of them afterwards.
    std::vector<std::pair<int, long>> rssAfter;
    if (pages || crowd) {
        attack.clear();
        const qint64 left = Now();
        for (const int s : {1, 5, 10}) {
            while (Now() < left + s * 1000000000LL)
                ::usleep(50000);
            rssAfter.push_back({s, RssKb(lobbyPid)});
        }
    }

    const auto since = [start](qint64 t) { return QStringLiteral("%1 s").arg((t - start) / 1e9, 0, 'f', 1); };
    const auto delays = [&](const std::map<int, qint64>& arrivals, bool lobbyLines) {
        Stats d;
        int missing = 0;
        int counted = 0;
        for (const auto& [k, t0] : sent) {
            if ((k >= lobbyFirst) != lobbyLines)
                continue;
            ++counted;
            const auto it = arrivals.find(k);
            if (it != arrivals.end())
                d.Add(it->second - t0);
            else
                ++missing;
        }
        QString text = d.Ms();
        if (missing)
            text += QStringLiteral("; %1 of %2 never arrived").arg(missing).arg(counted);
        return text;
    };
    const auto fate = [&](const QString& who) {
        if (!out(who))
            return QStringLiteral("stayed online");
        QString text = QStringLiteral("DROPPED");
        if (gone.count(who))
            text += QStringLiteral(": the lobby's NoLine at ") + since(gone[who]);
        if (offline.count(who))
            text += QStringLiteral(", found itself offline at ") + since(offline[who]);
        return text;
    };
    std::printf("%s: %s, for %.0f s (times from its start)%s\n", qPrintable(kind), qPrintable(what), a.seconds,
                a.pauseFor > 0 ? qPrintable(QStringLiteral("; %1 stopped from %2 s to %3 s")
                                                .arg(forged ? QStringLiteral("Ivy") : QStringLiteral("Hal and Ivy"))
                                                .arg(a.pauseAt)
                                                .arg(a.pauseAt + a.pauseFor))
                               : "");
    std::printf("  Hal (hosting online, table shown%s): %s%s\n", seated ? ", Dot seated through the relay" : "",
                qPrintable(fate(QStringLiteral("Hal"))), halWithdrawn ? qPrintable(QStringLiteral(" (its game withdrawn at ") + since(halWithdrawn) + u')') : "");
    std::printf("  Ivy (online, not hosting): %s\n", qPrintable(fate(QStringLiteral("Ivy"))));
    if (slo)
        std::printf("  Slo (scripted, reading %d KB a second%s): %s; read %s bytes, %s lines\n", slowHost ? 8 : 32,
                    slowHost ? ", listed as hosting" : "", qPrintable(fate(QStringLiteral("Slo"))),
                    qPrintable(sloRead.section(u' ', 1, 1)), qPrintable(sloRead.section(u' ', 2, 2)));
    for (const QString& who : {QStringLiteral("Dot"), QStringLiteral("Lis")}) {
        if (out(who))
            std::printf("  %s: %s\n", qPrintable(who), qPrintable(fate(who)));
    }
    if (seated) {
        std::printf("  Dot's line at Hal's table every %.1f s, back to Dot through the relay: %s\n", a.every,
                    qPrintable(delays(back, false)));
        if (a.pauseFor > 0) {
            const bool survived = !out(QStringLiteral("Hal")) && !out(QStringLiteral("Dot")) && !halWithdrawn
                                  && !back.empty() && back.rbegin()->first == next - 1;
            std::printf("  the relayed game %s\n", survived ? "survived (the last line came back)" : "did NOT survive");
        }
    }
    if (slowHost && connectSent)
        std::printf("  Dot asked Slo for a seat at %s (the kernel then held %.0f KB for Slo, no longer growing); its"
                    " lobby lines from then on and its pages to Lis:\n",
                    qPrintable(since(connectSent)), unsentAtConnect / 1024.0);
    for (const QString& who : {QStringLiteral("Hal"), QStringLiteral("Ivy"), QStringLiteral("Lis")})
        std::printf("  Dot's lobby chat line every %.1f s until %s takes it: %s\n", a.every, qPrintable(who),
                    qPrintable(delays(reached[who], true)));
    if (!pageSent.empty()) {
        Stats d;
        for (size_t k = 0; k < pageSent.size() && k < pageGot.size(); ++k)
            d.Add(pageGot[k] - pageSent[k]);
        std::printf("  Dot's page every 2 s until Lis gets it: %s%s\n", qPrintable(d.Ms()),
                    pageGot.size() < pageSent.size()
                        ? qPrintable(QStringLiteral("; %1 of %2 never arrived").arg(pageSent.size() - pageGot.size()).arg(pageSent.size()))
                        : "");
    }
    if (counts.size() >= 2) {
        qint64 most = 0;
        for (size_t k = 1; k < counts.size(); ++k)
            most = std::max(most, counts[k].second - counts[k - 1].second);
        const double span = (counts.back().first - counts.front().first) / 1e9;
        std::printf("  lobby chat lines of others that Lis got: %.0f a second on average, %lld in its busiest second\n",
                    (counts.back().second - counts.front().second) / std::max(span, 1e-3), (long long)most);
    }
    if (forged)
        std::printf("  relayed lines the programs took: Hal %s, Ivy %s\n", qPrintable(halTook), qPrintable(ivyTook));
    for (size_t k = 0; k < ended.size(); ++k) {
        const QString& e = ended[k];
        const QByteArray who = attackers.value(int(k)).toLocal8Bit();
        const QStringList f = e.split(u' ');
        if (f[0] == QLatin1String("CROWD"))
            std::printf("  the crowd made %s lines, %.1f KB still waited in it at the end, %s links lost\n", qPrintable(f.value(1)),
                        f.value(2).toDouble() / 1024, qPrintable(f.value(3)));
        else if (f[0] == QLatin1String("CHURN"))
            std::printf("  loop %s: %s logins (%.1f a second), %s refused\n", who.constData(), qPrintable(f.value(1)),
                        f.value(1).toDouble() / a.seconds, qPrintable(f.value(2)));
        else if (f[0] == QLatin1String("SENT"))
            std::printf("  %s streamed %.1f MB, still connected\n", who.constData(), f.value(1).toDouble() / 1e6);
        else
            std::printf("  %s %s\n", who.constData(), e.isEmpty() ? "did not finish" : "was dropped");
    }
    QString rss = QStringLiteral("  lobby memory: %1 MB before any login, %2 MB at the start, peak %3 MB (+%4)")
                      .arg(lobbyFresh / 1024.0, 0, 'f', 1)
                      .arg(lobbyBefore / 1024.0, 0, 'f', 1)
                      .arg(lobbyPeak / 1024.0, 0, 'f', 1)
                      .arg((lobbyPeak - lobbyBefore) / 1024.0, 0, 'f', 1);
    if (!rssAt.empty()) {
        rss += QStringLiteral("; during:");
        for (const auto& [s, kb] : rssAt)
            rss += QStringLiteral(" %1 s %2 MB").arg(s).arg(kb / 1024.0, 0, 'f', 1);
    }
    if (!rssAfter.empty()) {
        rss += QStringLiteral("; after the attackers left:");
        for (const auto& [s, kb] : rssAfter)
            rss += QStringLiteral(" +%1 s %2 MB").arg(s).arg(kb / 1024.0, 0, 'f', 1);
    }
    std::printf("%s\n", qPrintable(rss));
    std::printf("  (the case took %.0f s after its start)\n", (end - start) / 1e9);
    std::fflush(stdout);
    return true;
}

// `number`: flooders for the lobby floods, the pause in seconds for lobby-pause; 0 when not given.
int Flood(const QString& only, int number)
{
    const int flooders = std::max(1, number);
    const int pauseOf = number;
    // The attacks run one by one, or all of them as "attacks"; not with every other case.
    const bool attacksOnly = only == QLatin1String("attacks");
    const QString self = QCoreApplication::applicationFilePath();
    struct Case
    {
        const char* kind;
        double seconds;
        qint64 rate;
    };
    const Case cases[] = {{"chat", 6.5, 0},       {"empty", 6, 0},      {"usr2", 5.5, 0},
                          {"steady", 60, 2800000}, {"lobby-junk", 5, 0}, {"lobby-chat", 12, 0}};
    const char* const lobbyCases[] = {"lobby-page-host", "lobby-chat-host", "lobby-chat-idle", "relay-hold", "relay-chat"};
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
    // The attacks: lobby-pause takes its pause in seconds instead of flooders (all of them by default).
    const Attack attacks[] = {{QStringLiteral("lobby-long-pages"), 60, 0.5},
                              {QStringLiteral("lobby-rest-pages"), 60, 0.5},
                              {QStringLiteral("lobby-pause"), 0, 0.5, 5, 0, -1, 15},
                              {QStringLiteral("relay-slow-host"), 90, 0.5, 0, 0, 60, 30},
                              {QStringLiteral("lobby-churn"), 60, 0.2},
                              {QStringLiteral("relay-forged"), 30, 0.5, 10, 1},
                              {QStringLiteral("lobby-crowd"), 60, 0.2}};
    for (Attack a : attacks) {
        if (!attacksOnly && only != a.kind)
            continue;
        std::vector<double> pauses{0};
        if (a.kind == QLatin1String("lobby-pause"))
            pauses = pauseOf > 0 ? std::vector<double>{double(pauseOf)} : std::vector<double>{1, 4, 8, 15, 30};
        for (const double p : pauses) {
            if (p > 0) {
                a.pauseFor = p;
                a.seconds = a.pauseAt + p + 15;
            }
            if (!AttackCase(self, a)) {
                std::printf("%s: could not be set up\n", qPrintable(a.kind));
                ok = false;
            }
        }
    }
    for (const char* kind : lobbyCases) {
        if (!only.isEmpty() && only != QLatin1String(kind))
            continue;
        // The stopped host's case streams longer: the lobby's buffers towards the host take a
        // while to fill at the sender's allowance before anything waits for it.
        const double seconds = QLatin1String(kind) == QLatin1String("relay-hold") ? 45 : 20;
        if (!LobbyFloodCase(self, QString::fromLatin1(kind), seconds, flooders)) {
            std::printf("%s: could not be set up\n", kind);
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
        return Flooder(arg, argAt(3).toInt(), argAt(4).toDouble(), argAt(5).toLongLong(), argAt(6), argAt(7), argAt(8));
    }
    if (role == QLatin1String("online")) {
        App app(argc, argv);
        return OnlineProgram(arg.toInt(), argAt(3), argAt(4) == QLatin1String("host"));
    }
    if (role == QLatin1String("lobbyist")) {
        QCoreApplication app(argc, argv);
        return Lobbyist(arg.toInt(), argAt(3), argAt(4), argAt(5));
    }
    if (role == QLatin1String("listeners")) {
        QCoreApplication app(argc, argv);
        return Listeners(arg.toInt(), argAt(3).toInt());
    }
    if (role == QLatin1String("crowd")) {
        QCoreApplication app(argc, argv);
        return Crowd(arg.toInt(), argAt(3).toInt(), argAt(4).toInt(), argAt(5).toInt(), argAt(6).toInt(),
                     argAt(7).toDouble(), argAt(8));
    }
    if (role == QLatin1String("churn")) {
        QCoreApplication app(argc, argv);
        return Churn(arg.toInt(), argAt(3), argAt(4).toDouble(), argAt(5).toInt(), argAt(6));
    }
    if (role == QLatin1String("slowreader")) {
        QCoreApplication app(argc, argv);
        return SlowReader(arg.toInt(), argAt(3), argAt(4), argAt(5).toInt(), argAt(6).toInt(),
                          argAt(7) == QLatin1String("host"));
    }
    if (role == QLatin1String("lobby")) {
        QCoreApplication app(argc, argv);
        return Lobby();
    }
    if (role == QLatin1String("flood")) {
        QCoreApplication app(argc, argv);
        return Flood(arg, argAt(3).toInt());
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
    std::fprintf(stderr, "usage: bench_net moves [rounds] | chat [lines] | burst [runs] | flood [case [flooders]]\n");
    return 2;
}

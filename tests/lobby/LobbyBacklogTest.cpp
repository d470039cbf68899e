#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <vector>

#include "LobbyHarness.h"
#include "LobbyPeer.h"
#include "protocol/LineSplitter.h"
#include "support/Streamer.h"

using namespace lobbyharness;

namespace {

// The lobby's lists as the program keeps them, from the lines it was sent (LobbyCommands.cpp).
struct Lists
{
    QSet<QString> players;
    QMap<QString, QString> chat;          // a player's chat picture: "ChatMe" or "ChatNo"
    QMap<QString, QStringList> hosts;     // address, players, round, five choices, seats, books
    QString count;

    void Take(const QString& line)
    {
        const QString cmd = line.left(6);
        const QStringList f = line.mid(7).split(u'|');
        const QString& name = f.first();
        if (cmd == QLatin1String("LineMe")) {
            players.insert(name);
        } else if (cmd == QLatin1String("NoLine")) {
            players.remove(name);
            chat.remove(name);
        } else if ((cmd == QLatin1String("ChatMe") && f.size() == 1) || cmd == QLatin1String("ChatNo")) {
            if (players.contains(name))
                chat[name] = cmd;
        } else if (cmd == QLatin1String("NoChat")) {
            chat.remove(name);
        } else if (cmd == QLatin1String("HostMe") && f.size() == 10) {
            QStringList& h = hosts[name];
            const QStringList books = h.size() == 12 ? h.mid(9) : QStringList{{}, {}, {}};
            h = f.mid(1) + books;
        } else if (cmd == QLatin1String("RdBkWi") && f.size() == 4 && hosts.contains(name)) {
            QStringList& h = hosts[name];
            h = h.mid(0, 9) + f.mid(1);
        } else if (cmd == QLatin1String("Status") && f.size() == 3 && hosts.contains(name)) {
            hosts[name][1] = f[1];
            hosts[name][2] = f[2];
        } else if (cmd == QLatin1String("NoHost")) {
            hosts.remove(name);
        } else if (cmd == QLatin1String("pCount")) {
            count = name;
        }
    }
    bool operator==(const Lists&) const = default;
};

// A scripted client that keeps the lists from what it is sent.
class Lister : public Bot
{
public:
    explicit Lister(const QString& name) : Bot(name)
    {
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) { lists.Take(c + d); });
    }
    Lists lists;
};

// A reader on a slow link: it takes at most `piece` bytes from its socket each `everyMs`. Logged
// in with a small receive buffer (LobbyBacklogTest::SlowLoggedIn), so what it does not take
// waits in the lobby.
class Paced
{
public:
    Paced(QTcpSocket* sock, qint64 piece, int everyMs) : m_sock(sock)
    {
        sock->setReadBufferSize(piece);
        sock->blockSignals(true);
        QObject::connect(&m_tick, &QTimer::timeout, sock, [this] { Take(); });
        m_tick.start(everyMs);
    }
    ~Paced() { Free(); }
    // Reads as fast as it can from now on.
    void Free()
    {
        m_tick.stop();
        m_sock->setReadBufferSize(0);
        m_sock->blockSignals(false);
        Q_EMIT m_sock->readyRead();
    }

private:
    void Take()
    {
        m_sock->blockSignals(false);
        Q_EMIT m_sock->readyRead();
        m_sock->blockSignals(true);
    }

    QTcpSocket* m_sock;
    QTimer m_tick;
};

class LobbyBacklogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(lobby.listen(QHostAddress::LocalHost, 0)); }
    template <class B = Bot> std::unique_ptr<B> LoggedIn(const QString& name, const QString& from = QStringLiteral("127.0.0.1"))
    {
        auto bot = std::make_unique<B>(name);
        EXPECT_TRUE(bot->LogInFrom(from, lobby.serverPort()));
        EXPECT_TRUE(bot->WaitFor(QStringLiteral("Online"), kStreamWait)) << qPrintable(name);
        return bot;
    }
    // Logged in with a kernel that keeps little for it, from the start: its window stays small.
    template <class B = Bot> std::unique_ptr<B> SlowLoggedIn(const QString& name)
    {
        auto bot = std::make_unique<B>(name);
        QTcpSocket* sock = bot->sock.Socket();
        EXPECT_TRUE(sock->bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const int small = 4096;
        ::setsockopt(int(sock->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sock->connectToHost(QStringLiteral("127.0.0.1"), lobby.serverPort());
        EXPECT_TRUE(bot->WaitFor(QStringLiteral("Online"), kStreamWait)) << qPrintable(name);
        return bot;
    }
    // Once the bot has the answer to a question asked last, every line it sent before has been
    // handled.
    static bool Handled(Bot& bot)
    {
        bot.lines.removeAll(QStringLiteral("Hoster|Nobody|"));
        bot.Send(QStringLiteral("Hoster|Nobody"));
        return bot.WaitFor(QStringLiteral("Hoster|Nobody|"), kStreamWait);
    }

    FakePlatform platform;
    LobbyServer lobby;
};

// Hosts announce themselves again and again, each entry a change, some withdraw, rename or leave,
// and a reader on a slow link falls far behind. It is sent no list changes while behind and the
// lists as they stand once it has caught up: it stays online, what waits for it stays near the
// bound at which lines are held back, and its lists end as a fresh login's.
TEST_F(LobbyBacklogTest, AReaderBehindGetsTheListsAsTheyStandNotEveryChange)
{
    lobby.TalkTerms = {400, 200};
    lobby.SendBuffer = 4096;
    auto ann = SlowLoggedIn<Lister>(QStringLiteral("Ann"));
    ann->Send(QStringLiteral("ChatMe"));
    QPointer<LobbyPeer> annsEnd = PeerOf(lobby, QStringLiteral("Ann"));
    ASSERT_TRUE(annsEnd);
    std::vector<std::unique_ptr<Bot>> hosts;
    for (int k = 0; k < 14; ++k) {
        hosts.push_back(LoggedIn(QStringLiteral("Host%1").arg(k), QStringLiteral("127.0.0.%1").arg(2 + k % 2)));
        hosts.back()->Send(k % 3 ? QStringLiteral("ChatMe") : QStringLiteral("NoChat"));
    }
    ASSERT_TRUE(Handled(*hosts.back()));

    Paced slow(ann->sock.Socket(), 1024, 64);   // 16 KB a second
    QSet<int> left;
    const int rounds = 180;
    for (int n = 0; n < rounds; ++n) {
        for (int k = 0; k < int(hosts.size()); ++k) {
            if (left.contains(k))
                continue;
            Bot& host = *hosts[size_t(k)];
            host.Send(QStringLiteral("RdBkWi|%1|%2|%3").arg(n % 3).arg(n % 5).arg(n % 2));
            // A partnership game for a while: the entry is renamed and back.
            const QString flags = (k == 5 && n > rounds / 3 && n < 2 * rounds / 3) ? QStringLiteral("|*") : QString();
            host.Send(QStringLiteral("HostMe|*%1|%2|%3|1|2|3|0|1|4").arg(7000 + k).arg(1 + n % 4).arg(n) + flags);
            host.Send(QStringLiteral("Status|%1|%2|Ann").arg(1 + n % 3).arg(n + 1));
        }
        if (n == rounds / 2) {
            // While Ann is far behind: some leave, some change their chat.
            for (int k : {3, 4, 6}) {
                hosts[size_t(k)]->sock.Close();
                left << k;
            }
            hosts[1]->Send(QStringLiteral("NoChat"));
            hosts[2]->Send(QStringLiteral("ChatNo"));
        }
    }
    hosts[0]->Send(QStringLiteral("NoHost"));
    qint64 most = 0;
    const auto watch = [&] {
        most = std::max(most, annsEnd ? annsEnd->Unsent() : 0);
        return !annsEnd;
    };
    for (int k = 0; k < int(hosts.size()); ++k) {
        if (left.contains(k))
            continue;
        Bot& host = *hosts[size_t(k)];
        host.Send(QStringLiteral("Hoster|Nobody"));
        ASSERT_TRUE(RunUntil([&] { return watch() || host.Has(QStringLiteral("Hoster|Nobody|")); }, kStreamWait));
    }
    ASSERT_TRUE(RunUntil([&] { return watch() || lobby.PlayersOnline() == 12; }, kStreamWait));
    ASSERT_TRUE(annsEnd);
    EXPECT_FALSE(ann->gone);
    // The changes of a moment and the lists once: far below what all the changes came to.
    EXPECT_LE(most, lobby.ShedAbove + 16 * 1024);

    slow.Free();
    auto fay = LoggedIn<Lister>(QStringLiteral("Fay"));
    EXPECT_TRUE(RunUntil([&] { return ann->lists == fay->lists && annsEnd && annsEnd->Unsent() == 0 && !annsEnd->Stale; }, kStreamWait));
    EXPECT_EQ(ann->lists.players.size(), 13);
    EXPECT_EQ(ann->lists.hosts.size(), 10);
    EXPECT_TRUE(ann->lists.hosts.contains(QStringLiteral("Host5")));
    EXPECT_EQ(ann->lists.chat.value(QStringLiteral("Host2")), QStringLiteral("ChatNo"));
    EXPECT_FALSE(ann->lists.chat.contains(QStringLiteral("Host1")));
    EXPECT_EQ(ann->lists.count, QStringLiteral("13"));
    EXPECT_FALSE(ann->gone);
}

// An entry, a book rule or a status that changes nothing is sent to nobody.
TEST_F(LobbyBacklogTest, AListLineThatChangesNothingReachesNobody)
{
    auto ann = LoggedIn(QStringLiteral("Ann"));
    auto hal = LoggedIn(QStringLiteral("Hal"));
    hal->Send(QStringLiteral("ChatMe"));
    hal->Send(QStringLiteral("RdBkWi|1|2|0"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|1|2|3|0|1|4"));
    hal->Send(QStringLiteral("Status|2|1|Ann"));
    ASSERT_TRUE(ann->WaitFor(QStringLiteral("Status|Hal|2|1")));
    ann->lines.clear();
    for (int k = 0; k < 5; ++k) {
        hal->Send(QStringLiteral("ChatMe"));
        hal->Send(QStringLiteral("RdBkWi|1|2|0"));
        hal->Send(QStringLiteral("HostMe|*7000|2|1|1|2|3|0|1|4"));
        hal->Send(QStringLiteral("Status|2|1|Ann"));
    }
    hal->Send(QStringLiteral("Pageer|Ann"));
    ASSERT_TRUE(ann->WaitFor(QStringLiteral("Pageer|Hal")));
    EXPECT_EQ(ann->lines, QStringList{QStringLiteral("Pageer|Hal")});
}

// Links that send past their allowance rest with what they sent waiting: a lobby link reads far
// less ahead than a game connection, so all of them together hold little of the lobby.
TEST_F(LobbyBacklogTest, RestingLinksHoldLittleReadAhead)
{
    std::vector<std::unique_ptr<Bot>> crowd;
    std::vector<std::unique_ptr<Streamer>> floods;
    for (int k = 0; k < 2 * LobbyServer::MaxPerAddress; ++k) {
        crowd.push_back(LoggedIn(QStringLiteral("Crowd%1").arg(k), QStringLiteral("127.0.0.%1").arg(2 + k % 2)));
        crowd.back()->Send(QStringLiteral("NoChat"));
    }
    ASSERT_TRUE(Handled(*crowd.back()));
    for (auto& bot : crowd) {
        QByteArray stream;
        for (int n = 0; stream.size() < 1024 * 1024; ++n)
            stream += bot->sock.Codec().Roll(QStringLiteral("ChatMe|%1 ").arg(n) + QString(150, u'x')) + '\r';
        floods.push_back(std::make_unique<Streamer>(int(bot->sock.Socket()->socketDescriptor()), stream, false));
    }
    // Until each link's read-ahead has been full for a while.
    QList<QPointer<LobbyPeer>> ends;
    for (auto& bot : crowd)
        ends << PeerOf(lobby, bot->name);
    qint64 most = 0;
    int full = 0;
    EXPECT_TRUE(RunUntil(
        [&] {
            most = std::max(most, lobby.Holding());
            full = int(std::count_if(ends.begin(), ends.end(), [](const QPointer<LobbyPeer>& p) {
                return p && p->Held() >= std::min<qint64>(LobbyPeer::ReadAhead, 64 * 1024);
            }));
            return full == int(ends.size()) && std::all_of(floods.begin(), floods.end(), [](auto& f) { return f->Sent() >= 512 * 1024; });
        },
        30000))
        << full << " of " << ends.size() << " links full";
    // A lobby line is short: a few of them at a time are a link's share, not a game connection's.
    const qint64 share = 32 * 1024;
    EXPECT_LE(LobbyPeer::MaxHeld, share);
    EXPECT_LE(most, qint64(crowd.size()) * share);
    EXPECT_EQ(lobby.PlayersOnline(), int(crowd.size()));
}

// A client that sent past its allowance and went away while its link rested with its read-ahead
// full and the rest of its lines, its close behind them, in the lobby's kernel: its place and
// what the lobby held of it go at once, not once its lines are worked off.
TEST_F(LobbyBacklogTest, AGoneRestingClientIsFreedPromptly)
{
    auto eve = LoggedIn(QStringLiteral("Eve"));
    auto mal = LoggedIn(QStringLiteral("Mal"), QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(eve->WaitFor(QStringLiteral("pCount|2")));
    QPointer<LobbyPeer> malsEnd = PeerOf(lobby, QStringLiteral("Mal"));
    ASSERT_TRUE(malsEnd);
    // Room in the lobby's kernel for all Mal sends, so that its close arrives behind it.
    malsEnd->findChild<QTcpSocket*>()->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1024 * 1024);
    QByteArray stream;
    while (stream.size() < 256 * 1024)
        stream += mal->sock.Codec().Roll(QStringLiteral("Pageer|Eve")) + '\r';
    const int fd = int(mal->sock.Socket()->socketDescriptor());
    const auto delivered = [fd] {
        int queued = -1;
        return ::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued == 0;
    };
    {
        Streamer flood(fd, stream, false);
        ASSERT_TRUE(RunUntil([&] { return !malsEnd || (flood.Done() && delivered() && malsEnd->Held() >= LobbyPeer::ReadAhead); }, 30000));
        EXPECT_EQ(flood.Sent(), stream.size());
    }
    ASSERT_TRUE(malsEnd);
    mal->sock.Socket()->abort();
    EXPECT_TRUE(RunUntil([&] { return lobby.PlayersOnline() == 1 && !malsEnd; }, kWait));
    EXPECT_TRUE(eve->WaitFor(QStringLiteral("NoLine|Mal")));
    EXPECT_LE(lobby.Holding(), LobbyPeer::MaxHeld);
}

// A line longer than what a lobby link reads ahead, up to the flood bound, arrives in pieces
// slower than the reads and is still taken whole.
TEST_F(LobbyBacklogTest, ALineLongerThanTheReadAheadStillArrivesWhole)
{
    if (LineSplitter::FloodLimit <= LobbyPeer::ReadAhead)
        GTEST_SKIP() << "the flood bound is below the read-ahead: no longer line passes";
    auto eve = LoggedIn(QStringLiteral("Eve"));
    eve->Send(QStringLiteral("ChatMe"));
    auto hal = LoggedIn(QStringLiteral("Hal"), QStringLiteral("127.0.0.2"));
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(eve->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.2:*7000|1|0|0|0|0|0|0|4")));
    eve->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Eve|Host|Connect|127.0.0.1|B")));
    // Halfway between the read-ahead and the flood bound, in bytes on the wire: two a character.
    const QString head = QStringLiteral("GameOn|Hal|Host|Chat|");
    const QString text = QString(int((LobbyPeer::ReadAhead + LineSplitter::FloodLimit) / 4 - 3 - head.size()), u'y');
    const QByteArray line = eve->sock.Codec().Roll(head + text) + '\r';
    ASSERT_GT(line.size(), LobbyPeer::ReadAhead);
    ASSERT_LE(line.size(), LineSplitter::FloodLimit);
    QTcpSocket* raw = eve->sock.Socket();
    for (qsizetype at = 0; at < line.size(); at += 1000) {
        raw->write(line.mid(at, 1000));
        raw->flush();
        RunUntil([] { return false; }, 20);
    }
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Eve|Host|Chat|") + text));
    EXPECT_FALSE(eve->gone);
}

// A crowd chats while a reader on a slow link falls behind and catches up again and again: it
// is told what it missed no more than once every few seconds, and every line it missed is
// counted, the last of them once the chat stops.
TEST_F(LobbyBacklogTest, NoticesOfMissedLinesComeEveryFewSecondsWithEveryLineCounted)
{
    lobby.SendBuffer = 4096;
    auto ann = SlowLoggedIn(QStringLiteral("Ann"));
    ann->Send(QStringLiteral("ChatMe"));
    QPointer<LobbyPeer> annsEnd = PeerOf(lobby, QStringLiteral("Ann"));
    ASSERT_TRUE(annsEnd);
    std::vector<std::unique_ptr<Bot>> crowd;
    for (int k = 0; k < 3 * LobbyServer::MaxPerAddress; ++k)
        crowd.push_back(LoggedIn(QStringLiteral("Crowd%1").arg(k), QStringLiteral("127.0.0.%1").arg(2 + k / LobbyServer::MaxPerAddress)));
    ASSERT_TRUE(Handled(*crowd.back()));

    QElapsedTimer clock;
    clock.start();
    int said = 0;
    const auto notices = [&] { return ann->lines.filter(QStringLiteral("lines of lobby chat and pages missed")); };
    {
        Paced slow(ann->sock.Socket(), 512, 64);   // 8 KB a second
        // One after another, each within its allowance: a line every 10 ms by the clock, about
        // 20 KB a second, however seldom a busy machine runs the timer (the reader's too).
        QElapsedTimer talking;
        talking.start();
        QTimer talk;
        QObject::connect(&talk, &QTimer::timeout, &talk, [&] {
            for (; said < talking.elapsed() / 10; ++said)
                crowd[size_t(said % int(crowd.size()))]->Send(QStringLiteral("ChatMe|%1 ").arg(said) + QString(150, u'.'));
        });
        talk.start(10);
        // For several notices' time, and until the lobby has left lines out for Ann.
        bool leftOut = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                leftOut = leftOut || (annsEnd && annsEnd->Missed() > 0) || !notices().isEmpty();
                return leftOut && talking.elapsed() >= 3 * LobbyPeer::MissedEvery;
            },
            kStreamWait))
            << said << " said, none left out";
        talk.stop();
        for (auto& bot : crowd)
            ASSERT_TRUE(Handled(*bot));
    }
    const auto heard = [&] { return int(ann->lines.filter(QRegularExpression(QStringLiteral("^ChatMe\\|Crowd\\d+\\|"))).size()); };
    const auto missed = [&] {
        int n = 0;
        for (const QString& line : notices())
            n += line.section(u'*', 1).section(u' ', 0, 0).toInt();
        return n;
    };
    EXPECT_TRUE(RunUntil([&] { return heard() + missed() == said || ann->gone; }, kStreamWait))
        << heard() << " heard and " << missed() << " missed of " << said;
    EXPECT_GT(missed(), 0);
    const qint64 every = LobbyPeer::MissedEvery;
    EXPECT_LE(notices().size(), clock.elapsed() / every + 1) << " in " << clock.elapsed() << " ms";
    EXPECT_FALSE(ann->gone);
}

} // namespace

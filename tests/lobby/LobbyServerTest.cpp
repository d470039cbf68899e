#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "LobbyHarness.h"
#include "LobbyPeer.h"
#include "protocol/LineSplitter.h"
#include "protocol/LineCodec.h"
#include "protocol/UnsentBound.h"
#include "support/LaggedLink.h"
#include "support/LoopbackAddresses.h"
#include "support/Streamer.h"

using namespace lobbyharness;

namespace {

// The stand-in lobby with scripted clients only.
class StandInLobbyTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(lobby.listen(QHostAddress::LocalHost, 0)); }
    std::unique_ptr<Bot> LoggedIn(const char* name, const char* letter = "B")
    {
        auto bot = std::make_unique<Bot>(QLatin1String(name), QLatin1String(letter));
        bot->LogIn(lobby.serverPort());
        EXPECT_TRUE(bot->LoggedIn()) << name;
        return bot;
    }
    // Hal hosts, and Dot, seeing the game listed, asks it for a relay, which Hal is passed.
    static void HostAndAsk(Bot& hal, Bot& dot)
    {
        hal.Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
        ASSERT_TRUE(dot.WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
        dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
        ASSERT_TRUE(hal.WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B")));
    }

    FakePlatform platform;
    LobbyServer lobby;
};

TEST_F(StandInLobbyTest, NamesAreTakenOnceAndCheckedAtTheDoor)
{
    auto hal = LoggedIn("Hal");
    const struct
    {
        const char* name;
        const char* refusal;
    } cases[] = {{"hal", "Dup"}, {"", "Nam"}, {"#Hal2", "Nam"}, {"*Hal3", "Nam"}, {"ABCDEFGHIJKLMNOPQRSTUVWX", "Nam"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bot bot{QLatin1String(c.name)};
        bot.LogIn(lobby.serverPort());
        ASSERT_TRUE(WaitUntil([&] { return !bot.errs.isEmpty(); }));
        EXPECT_EQ(bot.errs.first(), QLatin1String(c.refusal));
        EXPECT_TRUE(WaitUntil([&] { return bot.gone; }));
        EXPECT_FALSE(bot.Has(QStringLiteral("Online")));
    }
    EXPECT_EQ(lobby.PlayersOnline(), 1);

    lobby.MinimumVersion = 28;
    Bot old(QStringLiteral("Old"));
    old.LogIn(lobby.serverPort());
    ASSERT_TRUE(WaitUntil([&] { return !old.errs.isEmpty(); }));
    EXPECT_EQ(old.errs.first(), QStringLiteral("New"));
}

TEST_F(StandInLobbyTest, ListsChatAndPages)
{
    auto hal = LoggedIn("Hal");
    hal->Send(QStringLiteral("ChatMe"));
    auto dot = LoggedIn("Dot");
    // The newcomer hears of everyone already there, and everyone of the newcomer.
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("LineMe|Hal")));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("ChatMe|Hal")));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("LineMe|Dot")));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("LineMe|Dot")));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("pCount|2")));

    dot->Send(QStringLiteral("ChatMe|hi | all"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("ChatMe|Dot|hi | all")));
    dot->Send(QStringLiteral("Pageer|Hal"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("Pageer|Dot")));
    dot->Send(QStringLiteral("ChatNo"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("ChatNo|Dot")));
    dot->Send(QStringLiteral("NoChat"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("NoChat|Dot")));

    dot->sock.Close();
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("NoLine|Dot")));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("pCount|1")));
}

TEST_F(StandInLobbyTest, AHostIsListedUnderItsListedName)
{
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    hal->Send(QStringLiteral("RdBkWi|1|2|1"));
    hal->Send(QStringLiteral("HostMe|*6950|1|0|1|0|1|2|3|4|127.0.0.1|#*"));
    const QString hostMe = QStringLiteral("HostMe|#*Hal|127.0.0.1:*6950|1|0|1|0|1|2|3|4");
    EXPECT_TRUE(dot->WaitFor(hostMe));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("RdBkWi|#*Hal|1|2|1")));
    // The host hears its own entry, the way it recognises it.
    EXPECT_TRUE(hal->WaitFor(hostMe));

    hal->Send(QStringLiteral("Status|3|1|A) Cy|B) Dot"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("Status|#*Hal|3|1")));
    dot->Send(QStringLiteral("Playrs|#*Hal"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("Playrs|#*Hal|A) Cy|B) Dot")));
    dot->Send(QStringLiteral("Hoster|Cy"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("Hoster|Cy|#*Hal")));
    dot->Send(QStringLiteral("Hoster|Nobody"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("Hoster|Nobody|")));

    // A later player gets the list.
    auto eve = LoggedIn("Eve");
    EXPECT_TRUE(eve->WaitFor(hostMe.section(u'|', 0, 1) + QStringLiteral("|127.0.0.1:*6950|3|1|1|0|1|2|3|4")));

    hal->Send(QStringLiteral("NoHost"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("NoHost|#*Hal")));
    hal->Send(QStringLiteral("HostMe|7000|1|0|0|0|0|0|0|4"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:7000|1|0|0|0|0|0|0|4")));
    hal->sock.Close();
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("NoHost|Hal")));
}

TEST_F(StandInLobbyTest, AFastChatterIsSlowedByTheWindowAndEveryLineIsRelayedInOrder)
{
    // The window alone, without the allowance that slows a chatter far more (LobbyFloodTest),
    // and with every line kept for a reader that falls behind.
    lobby.TalkTerms = {};
    lobby.FanOutTerms = {};
    lobby.ShedAbove = UnsentBound::MaxUnsent;
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    dot->Send(QStringLiteral("ChatMe"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("ChatMe|Dot")));
    LobbyPeer* halsEnd = nullptr;
    for (LobbyPeer* p : lobby.findChildren<LobbyPeer*>())
        halsEnd = p->Name == QLatin1String("Hal") ? p : halsEnd;
    ASSERT_NE(halsEnd, nullptr);

    // Hal's lines as its own link scrambles them, far more than the kernel's buffers hold.
    QByteArray stream;
    int n = 0;
    while (stream.size() < 12 * 1024 * 1024)
        stream += hal->sock.Codec().Roll(QStringLiteral("ChatMe|%1 of a stream that does not stop").arg(n++)) + '\r';
    int next = 0;
    bool inOrder = true;
    qint64 held = 0;
    QObject::connect(&dot->sock, &PlixSocket::CmdReceived, [&](const QString& cmd, const QString& data) {
        if (cmd != QLatin1String("ChatMe") || !data.startsWith(QLatin1String("|Hal|")))
            return;
        inOrder = inOrder && data.mid(5).section(u' ', 0, 0).toInt() == next;
        ++next;
        held = std::max(held, halsEnd->Held());
    });
    {
        // Hal's own socket reads what the lobby sends back to it on this thread.
        Streamer streamer(int(hal->sock.Socket()->socketDescriptor()), stream, false);
        // Not WaitUntil: its pauses between passes would make the lobby the slow reader.
        EXPECT_TRUE(RunUntil([&] { return next == n || dot->gone || hal->gone; }, kStreamWait)) << next << " of " << n;
        EXPECT_TRUE(RunUntil([&] { return streamer.Done(); }));
        EXPECT_EQ(streamer.Sent(), stream.size());
    }
    EXPECT_EQ(next, n);
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(hal->gone);
    EXPECT_FALSE(dot->gone);
    EXPECT_LE(held, LobbyPeer::MaxHeld);
}

TEST_F(StandInLobbyTest, ARelayedSenderWaitsForAHostThatReadsSlowlyAndNobodyIsDropped)
{
    // The wait alone: no allowance slows Dot first, and the wait has no limit (LobbyFloodTest).
    lobby.RelayTerms = {};
    lobby.HoldLimit = kStreamWait;
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    ASSERT_NO_FATAL_FAILURE(HostAndAsk(*hal, *dot));
    QPointer<LobbyPeer> halsEnd;
    for (LobbyPeer* p : lobby.findChildren<LobbyPeer*>())
        halsEnd = p->Name == QLatin1String("Hal") ? p : halsEnd.data();
    ASSERT_TRUE(halsEnd);
    int next = 0;
    bool inOrder = true;
    QObject::connect(&hal->sock, &PlixSocket::CmdReceived, [&](const QString& cmd, const QString& data) {
        if (cmd != QLatin1String("GameOn") || !data.startsWith(QLatin1String("|Dot|Host|Chat|")))
            return;
        inOrder = inOrder && data.mid(15).section(u' ', 0, 0).toInt() == next;
        ++next;
    });

    // Hal's program is busy: it reads nothing for a while, and Dot sends more than the kernel's
    // buffers on the way can hold at their largest (two links, each at most 4 MB sending and
    // 6 MB receiving on Linux by default).
    hal->sock.Socket()->blockSignals(true);
    QByteArray stream;
    int n = 0;
    while (stream.size() < 32 * 1024 * 1024)
        stream += dot->sock.Codec().Roll(QStringLiteral("GameOn|Hal|Host|Chat|%1 of a stream").arg(n++)) + '\r';
    Streamer streamer(int(dot->sock.Socket()->socketDescriptor()), stream, false);
    // Until Dot's stream has stood still for a second.
    QElapsedTimer still;
    still.start();
    qint64 sent = 0;
    RunUntil(
        [&] {
            if (streamer.Sent() != sent) {
                sent = streamer.Sent();
                still.restart();
            }
            return !halsEnd || streamer.Done() || still.elapsed() >= 1000;
        },
        kStreamWait);
    // Dot waits; Hal is not dropped for being slow.
    EXPECT_TRUE(halsEnd);
    EXPECT_FALSE(streamer.Done());

    // Hal reads again: everything arrives, in order, and Dot goes on.
    hal->sock.Socket()->blockSignals(false);
    Q_EMIT hal->sock.Socket()->readyRead();
    EXPECT_TRUE(RunUntil([&] { return next == n || !halsEnd || dot->gone; }, kStreamWait)) << next << " of " << n;
    EXPECT_TRUE(RunUntil([&] { return streamer.Done(); }));
    EXPECT_EQ(next, n);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(halsEnd);
    EXPECT_FALSE(hal->gone);
    EXPECT_FALSE(dot->gone);
}

// Long lines at the rate of a link past its allowance: the lobby takes one line and rests, again
// and again, and what it keeps of the link stays within its bound however long that goes on.
TEST_F(StandInLobbyTest, ALinkThatRestsAfterEveryLineKeepsNoMoreThanItsBound)
{
    lobby.TalkTerms = {10, 200};
    auto eve = LoggedIn("Eve");
    eve->Send(QStringLiteral("ChatMe"));
    auto mal = LoggedIn("Mal");
    ASSERT_TRUE(mal->WaitFor(QStringLiteral("ChatMe|Eve")));
    QPointer<LobbyPeer> malsEnd = PeerOf(lobby, QStringLiteral("Mal"));
    ASSERT_TRUE(malsEnd);
    QByteArray stream;
    for (int n = 0; stream.size() < 16 * 1024 * 1024; ++n)
        stream += mal->sock.Codec().Roll(QStringLiteral("ChatMe|%1 ").arg(n) + QString(200, u'x')) + '\r';
    int heard = 0;
    QObject::connect(&eve->sock, &PlixSocket::CmdReceived, eve.get(), [&](const QString& cmd, const QString& data) {
        heard += cmd == QLatin1String("ChatMe") && data.startsWith(QLatin1String("|Mal|"));
    });
    // Enough lines for several reads of the socket to have been handled line by line.
    const int enough = int(4 * LobbyPeer::ReadAhead / 400);   // a line is about 430 bytes scrambled
    qint64 most = 0;
    Streamer streamer(int(mal->sock.Socket()->socketDescriptor()), stream, false);
    EXPECT_TRUE(RunUntil(
        [&] {
            most = std::max(most, malsEnd ? malsEnd->Held() : 0);
            return heard >= enough || !malsEnd;
        },
        kStreamWait));
    EXPECT_GE(heard, enough);
    EXPECT_LE(most, LobbyPeer::MaxHeld);
    EXPECT_TRUE(malsEnd);
}

// A client that leaves and comes back from the same address finds its allowance as it left it:
// logging in again and again gets no more lines to the others than staying would.
TEST_F(StandInLobbyTest, ReconnectingDoesNotRefillTheAllowance)
{
    const LineAllowance::Terms terms = lobby.TalkTerms;
    auto eve = LoggedIn("Eve");
    eve->Send(QStringLiteral("ChatMe"));
    int heard = 0;
    QObject::connect(&eve->sock, &PlixSocket::CmdReceived, eve.get(), [&](const QString& cmd, const QString& data) {
        heard += cmd == QLatin1String("ChatMe") && data.startsWith(QLatin1String("|Mal|"));
    });
    QElapsedTimer clock;
    clock.start();
    const int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        Bot mal(QStringLiteral("Mal"));
        ASSERT_TRUE(mal.LogInFrom(QStringLiteral("127.0.0.2"), lobby.serverPort()));
        ASSERT_TRUE(mal.WaitFor(QStringLiteral("Online"), kStreamWait));
        // All a fresh burst would allow, then gone.
        for (int k = 0; k < int(terms.burst); ++k)
            mal.Send(QStringLiteral("ChatMe|round %1, line %2").arg(round).arg(k));
        mal.sock.Close();
        ASSERT_TRUE(WaitUntil([&] { return eve->Has(QStringLiteral("NoLine|Mal")); }));
        eve->lines.clear();
    }
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    // Each connection may overdraw by the one line that put it in debt.
    EXPECT_LE(heard, terms.burst + terms.perSecond * seconds + rounds) << "in " << seconds << " s";
    EXPECT_FALSE(eve->gone);
}

// On IPv6 a client comes back from another /64 of its site as easily as from the same address
// (addresses added to the loopback interface, as root): its allowance is kept for the /48, and
// a reconnect from another /56 of it finds it as it was left.
TEST_F(StandInLobbyTest, ReconnectingFromAnotherPartOfTheSameSiteDoesNotRefillTheAllowance)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "adding addresses to the loopback interface needs root";
    // A /48 of this run's own; the two addresses differ in their /64 and their /56.
    const qint64 pid = QCoreApplication::applicationPid();
    const QString slash48 = QStringLiteral("fd72:%1:%2:").arg(pid >> 16, 0, 16).arg(pid & 0xffff, 0, 16);
    const QString first = slash48 + QStringLiteral("1::1");
    const QString second = slash48 + QStringLiteral("100::1");
    const testsupport::LoopbackAddresses added({first, second});
    ASSERT_TRUE(added.ok) << qPrintable(added.why);
    lobby.close();
    ASSERT_TRUE(lobby.listen(QHostAddress::LocalHostIPv6, 0));
    const QString at = QHostAddress(QHostAddress::LocalHostIPv6).toString();
    // Refilled so slowly that what a reconnect finds cannot pass for a fresh allowance however
    // long the machine takes.
    lobby.TalkTerms = {50, 1};
    const qint64 spent = 30;

    Bot eve(QStringLiteral("Eve"));
    ASSERT_TRUE(eve.LogInFrom(at, lobby.serverPort(), at));
    ASSERT_TRUE(eve.LoggedIn());
    eve.Send(QStringLiteral("ChatMe"));
    {
        Bot mal(QStringLiteral("Mal"));
        ASSERT_TRUE(mal.LogInFrom(first, lobby.serverPort(), at));
        ASSERT_TRUE(mal.LoggedIn());
        for (int k = 0; k < spent; ++k)
            mal.Send(QStringLiteral("ChatMe|line %1").arg(k));
        ASSERT_TRUE(eve.WaitFor(QStringLiteral("ChatMe|Mal|line %1").arg(spent - 1)));
        mal.sock.Close();
        ASSERT_TRUE(eve.WaitFor(QStringLiteral("NoLine|Mal")));
    }

    Bot back(QStringLiteral("Mal"));
    ASSERT_TRUE(back.LogInFrom(second, lobby.serverPort(), at));
    ASSERT_TRUE(back.WaitFor(QStringLiteral("Online"), kStreamWait));
    LobbyPeer* end = PeerOf(lobby, QStringLiteral("Mal"));
    ASSERT_TRUE(end);
    ASSERT_EQ(end->Address(), QHostAddress(second).toString());
    // Fresh, it would hold the burst less the login; as left, far less than that.
    EXPECT_LT(end->Allow.talk.Left(LineAllowance::NowMs()), double(lobby.TalkTerms.burst - spent / 2));
    EXPECT_FALSE(eve.gone);
}

// The lines a host sends its relayed players go only from a listed host to a player who asked it
// for a relay and has not been let go; nobody else may speak for the host.
TEST_F(StandInLobbyTest, AHostsLinesReachOnlyThePlayersOfItsOpenRelays)
{
    auto hal = LoggedIn("Hal");
    // Of the older protocol: the letter the lobby writes into each line is told apart.
    auto dot = LoggedIn("Dot", "A");
    auto mal = LoggedIn("Mal");
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
    // What `to` has got once `from`'s later page has reached it: the lobby keeps each sender's order.
    const auto delivered = [&](Bot& from, Bot& to, const QString& line, const QString& expect) {
        from.Send(line);
        from.Send(QStringLiteral("Pageer|") + to.name);
        EXPECT_TRUE(to.WaitFor(QStringLiteral("Pageer|") + from.name));
        to.lines.removeAll(QStringLiteral("Pageer|") + from.name);
        return to.lines.removeAll(expect) > 0;
    };
    const QString toDot = QStringLiteral("GameOn|Hal|Client|Chat|hello");
    EXPECT_FALSE(delivered(*mal, *dot, QStringLiteral("GameOn|Dot|Client|Chat|hello"), QStringLiteral("GameOn|Mal|Client|Chat|hello")));
    EXPECT_FALSE(delivered(*hal, *dot, QStringLiteral("GameOn|Dot|Client|Chat|hello"), toDot)) << "no relay asked for";
    EXPECT_FALSE(delivered(*mal, *hal, QStringLiteral("GameOn|Hal|Host|Chat|hi"), QStringLiteral("GameOn|Mal|Host|Chat|hi")));
    // The kind is read whatever its case, so the lobby writes the address, not the player.
    EXPECT_TRUE(delivered(*dot, *hal, QStringLiteral("GameOn|Hal|Host|connect|10.1.2.3|B"),
                          QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|A")));
    // The host's letter, written by the lobby from the host's link, not the player's.
    EXPECT_TRUE(delivered(*hal, *dot, QStringLiteral("GameOn|Dot|Client|Connected|A"), QStringLiteral("GameOn|Hal|Client|Connected|B")));
    EXPECT_TRUE(delivered(*hal, *dot, QStringLiteral("GameOn|Dot|Client|Chat|hello"), toDot));
    EXPECT_FALSE(delivered(*mal, *dot, QStringLiteral("GameOn|Dot|Client|Chat|hello"), QStringLiteral("GameOn|Mal|Client|Chat|hello")));
    // The host lets the player go: nothing more of it reaches the player.
    EXPECT_TRUE(delivered(*hal, *dot, QStringLiteral("GameOn|Dot|Client|Disconnect"), QStringLiteral("GameOn|Hal|Client|Disconnect")));
    EXPECT_FALSE(delivered(*hal, *dot, QStringLiteral("GameOn|Dot|Client|Chat|hello"), toDot));
    // Asked again, and withdrawn from the list: a host no longer listed speaks to nobody.
    EXPECT_TRUE(delivered(*dot, *hal, QStringLiteral("GameOn|Hal|Host|Connect"), QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|A")));
    EXPECT_TRUE(delivered(*hal, *dot, QStringLiteral("GameOn|Dot|Client|Chat|hello"), toDot));
    hal->Send(QStringLiteral("NoHost"));
    EXPECT_FALSE(delivered(*hal, *dot, QStringLiteral("GameOn|Dot|Client|Chat|hello"), QStringLiteral("GameOn|Hal|Client|Chat|hello")));
}

// Whatever a player and its host said before, and in whatever order, the player's request is
// passed once its last relay has ended: by the host's Disconnect, or by the player's leave and
// then the host's Disconnect that answers it. A request while the relay is open is dropped; one
// while the host's answer is still on its way waits for it, unless the player leaves or goes
// first; what the host says before that answer is of the old relay, and nothing passes between
// the two once neither has one open. "P goes" closes the player's link, "P back" logs it in again.
TEST_F(StandInLobbyTest, ARelayedRequestIsPassedOnceTheLastHasEndedWhateverCameBefore)
{
    lobby.TalkTerms = {2000, 1000};   // only the relay's rules may hold a line back here
    auto hal = LoggedIn("Hal");
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    // "P" lines are the player's to Hal, "H" lines Hal's to the player, each after the side.
    const struct
    {
        const char* sequence;
        std::vector<const char*> steps;
        int passed;         // the player's requests that reached Hal
        int leaves;         // the player's Disconnects that reached Hal
        int ended;          // Hal's Disconnects that reached the player
        bool open;          // the two still speak to each other at the end
    } cases[] = {
        {"asks", {"P Connect"}, 1, 0, 0, true},
        {"asks twice", {"P Connect", "P Connect"}, 1, 0, 0, true},
        {"is refused, asks again", {"P Connect", "H Err:*Game Full", "H Disconnect", "P Connect"}, 2, 0, 1, true},
        {"sits, leaves, is refused, asks again",
         {"P Connect", "H Connected", "P Disconnect", "H Disconnect", "P Connect", "H Err:*Game Full", "H Disconnect", "P Connect"},
         3, 1, 1, true},
        {"leaves before the answer, asks, is refused, asks again",
         {"P Connect", "P Disconnect", "P Connect", "H Disconnect", "H Err:*Game Full", "H Disconnect", "P Connect"}, 3, 1, 1, true},
        {"leaves and asks again and again, is refused, asks again",
         {"P Connect", "P Disconnect", "P Connect", "P Disconnect", "P Connect", "P Disconnect", "P Connect", "H Disconnect",
          "H Disconnect", "P Connect"},
         3, 1, 1, true},
        {"leaves while the answer is on its way, asks again", {"P Connect", "P Disconnect", "H Disconnect", "P Connect"}, 2, 1, 0, true},
        {"leaves, asks and leaves again before the answer",
         {"P Connect", "P Disconnect", "P Connect", "P Disconnect", "H Disconnect"}, 1, 1, 0, false},
        {"sits, leaves and asks again while the bridge's end is on its way",
         {"P Connect", "H Connected", "P Disconnect", "P Connect", "H Chat|old", "H Disconnect", "H Connected"}, 2, 1, 0, true},
        {"leaves and asks again before the host answers", {"P Connect", "H Connected", "P Disconnect", "P Connect"}, 1, 1, 0, false},
        {"leaves and asks again, goes and is back before the answer: nothing is asked for him",
         {"P Connect", "H Connected", "P Disconnect", "P Connect", "P goes", "P back", "H Disconnect"}, 1, 1, 0, false},
        {"is answered twice, asks again", {"P Connect", "H Disconnect", "H Disconnect", "P Connect"}, 2, 0, 1, true},
        {"asks again, is answered twice", {"P Connect", "P Disconnect", "P Connect", "H Disconnect", "H Disconnect"}, 2, 1, 1, false},
        {"leaves", {"P Connect", "H Connected", "P Disconnect"}, 1, 1, 0, false},
        {"is answered, leaves", {"P Connect", "H Disconnect", "P Disconnect"}, 1, 0, 1, false},
        {"is spoken to unasked", {"H Connected", "H Disconnect", "P Disconnect"}, 0, 0, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        // A player of its own for each sequence, once the one before has gone.
        const QByteArray name = "Dot" + QByteArray::number(n++);
        if (n > 1) {
            ASSERT_TRUE(hal->WaitFor(QStringLiteral("NoLine|Dot%1").arg(n - 2)));
        }
        auto dot = LoggedIn(name.constData());
        ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
        // A line, then a page after it that the other has got: the lobby keeps each sender's
        // order, so whatever of the line reached the other is there, and the next step comes after.
        const auto say = [&](Bot& from, Bot& to, const QString& line) {
            from.Send(line);
            const QString page = QStringLiteral("Pageer|") + from.name;
            from.Send(QStringLiteral("Pageer|") + to.name);
            const bool paged = to.WaitFor(page);
            to.lines.removeAll(page);
            return paged;
        };
        const QString toHal = QStringLiteral("GameOn|Hal|Host|");
        const QString toDot = QStringLiteral("GameOn|") + dot->name + QStringLiteral("|Client|");
        for (const char* step : c.steps) {
            const QString line = QString::fromLatin1(step + 2);
            const bool player = step[0] == 'P';
            if (line == QLatin1String("goes")) {
                dot.reset();
                ASSERT_TRUE(hal->WaitFor(QStringLiteral("NoLine|") + QLatin1String(name)));
                continue;
            }
            if (line == QLatin1String("back")) {
                dot = LoggedIn(name.constData());
                continue;
            }
            ASSERT_TRUE(player ? say(*dot, *hal, toHal + line) : say(*hal, *dot, toDot + line));
        }
        const QString fromDot = QStringLiteral("GameOn|") + dot->name + QStringLiteral("|Host|");
        EXPECT_EQ(hal->lines.filter(fromDot + QStringLiteral("Connect|")).size(), c.passed);
        EXPECT_EQ(hal->lines.count(fromDot + QStringLiteral("Disconnect")), c.leaves);
        EXPECT_EQ(dot->lines.count(QStringLiteral("GameOn|Hal|Client|Disconnect")), c.ended);
        EXPECT_FALSE(dot->Has(QStringLiteral("GameOn|Hal|Client|Chat|old")));
        ASSERT_TRUE(say(*hal, *dot, toDot + QStringLiteral("Chat|hello")));
        ASSERT_TRUE(say(*dot, *hal, toHal + QStringLiteral("Chat|hi")));
        EXPECT_EQ(dot->Has(QStringLiteral("GameOn|Hal|Client|Chat|hello")), c.open);
        EXPECT_EQ(hal->Has(fromDot + QStringLiteral("Chat|hi")), c.open);
    }
}

// A host that stops hosting answers none of its relays: hosting again, it speaks to nobody it
// had not been asked by since, and a player's request is passed afresh.
TEST_F(StandInLobbyTest, AHostThatStopsHostingAndHostsAgainKeepsNoRelayFromBefore)
{
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    const QString hostMe = QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4");
    const QString listed = QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4");
    hal->Send(hostMe);
    ASSERT_TRUE(dot->WaitFor(listed));
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B")));
    hal->Send(QStringLiteral("NoHost"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("NoHost|Hal")));
    dot->lines.clear();
    hal->lines.clear();
    hal->Send(hostMe);
    ASSERT_TRUE(dot->WaitFor(listed));
    // Hal's line, then a page after it: once the page is there, the line would be too.
    hal->Send(QStringLiteral("GameOn|Dot|Client|Chat|hello"));
    hal->Send(QStringLiteral("Pageer|Dot"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("Pageer|Hal")));
    EXPECT_FALSE(dot->Has(QStringLiteral("GameOn|Hal|Client|Chat|hello")));
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B")));
}

// A player who goes ends its relay: the host is told before the lists say so, and the player,
// back under the same name, is passed its request once the host has answered.
TEST_F(StandInLobbyTest, APlayerWhoGoesEndsItsRelayAndTheHostIsToldFirst)
{
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
    const QString request = QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B");
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(request));
    dot.reset();
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("NoLine|Dot")));
    const QString leave = QStringLiteral("GameOn|Dot|Host|Disconnect");
    ASSERT_TRUE(hal->Has(leave));
    EXPECT_LT(hal->lines.indexOf(leave), hal->lines.indexOf(QStringLiteral("NoLine|Dot")));

    hal->lines.clear();
    dot = LoggedIn("Dot");
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    dot->Send(QStringLiteral("Pageer|Hal"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("Pageer|Dot")));
    EXPECT_FALSE(hal->Has(request));
    hal->Send(QStringLiteral("GameOn|Dot|Client|Disconnect"));
    EXPECT_TRUE(hal->WaitFor(request));
    hal->Send(QStringLiteral("Pageer|Dot"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("Pageer|Hal")));
    EXPECT_FALSE(dot->Has(QStringLiteral("GameOn|Hal|Client|Disconnect")));
}

// A relay its player ended by going ends by the host's word, which the lobby takes whether the
// player is online or not, or at its deadline for a host that never answers; a word of the host's
// that comes after that deadline is the old relay's, not the next one's. Back under the same name,
// the player is passed its request once the relay has ended either way, and nothing is kept of
// the relay after it.
TEST_F(StandInLobbyTest, ARelayWhosePlayerWentEndsByTheHostsWordOrAtItsDeadline)
{
    lobby.TalkTerms = {2000, 1000};   // only the relay's rules may hold a line back here
    auto hal = LoggedIn("Hal");
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    const QPointer<LobbyPeer> halsEnd = PeerOf(lobby, QStringLiteral("Hal"));
    ASSERT_TRUE(halsEnd);
    // A line, then a page to `to` after it: once the page is there, the line has been dealt with.
    const auto say = [&](Bot& from, Bot& to, const QString& line) {
        from.Send(line);
        from.Send(QStringLiteral("Pageer|") + to.name);
        const bool paged = to.WaitFor(QStringLiteral("Pageer|") + from.name);
        to.lines.removeAll(QStringLiteral("Pageer|") + from.name);
        return paged;
    };
    const struct
    {
        const char* sequence;
        bool answers;   // the host answers the end it is told of
        bool back;      // the player is back and has asked before the host answers
    } cases[] = {
        {"goes, is answered, comes back and asks", true, false},
        {"goes, comes back and asks, is answered", true, true},
        {"goes, comes back and asks, is never answered", false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        const QByteArray name = "Dot" + QByteArray::number(n++);
        const QString toDot = QStringLiteral("GameOn|") + QLatin1String(name) + QStringLiteral("|Client|");
        const QString request = QStringLiteral("GameOn|") + QLatin1String(name) + QStringLiteral("|Host|Connect|127.0.0.1|B");
        // Where the host answers, only its word may end the relay, however slow the machine.
        lobby.AnswerWait = c.answers ? kStreamWait : 1000;
        hal->lines.clear();
        auto dot = LoggedIn(name.constData());
        ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
        ASSERT_TRUE(say(*dot, *hal, QStringLiteral("GameOn|Hal|Host|Connect")));
        ASSERT_TRUE(say(*hal, *dot, toDot + QStringLiteral("Connected")));
        dot.reset();
        ASSERT_TRUE(hal->WaitFor(QStringLiteral("NoLine|") + QLatin1String(name)));
        EXPECT_TRUE(hal->Has(QStringLiteral("GameOn|") + QLatin1String(name) + QStringLiteral("|Host|Disconnect")));
        if (c.answers && !c.back) {
            ASSERT_TRUE(say(*hal, *hal, toDot + QStringLiteral("Disconnect")));
        }

        dot = LoggedIn(name.constData());
        ASSERT_TRUE(say(*dot, *hal, QStringLiteral("GameOn|Hal|Host|Connect")));
        if (c.back && c.answers) {
            EXPECT_EQ(hal->lines.count(request), 1) << "passed before the relay ended";
            hal->Send(toDot + QStringLiteral("Disconnect"));
        }
        EXPECT_TRUE(WaitUntil([&] { return hal->lines.count(request) == 2; }, c.answers ? kWait : lobby.AnswerWait + kWait));
        if (!c.answers) {
            // The old relay's word, late: it ends nothing of the new one.
            hal->Send(toDot + QStringLiteral("Disconnect"));
            ASSERT_TRUE(say(*hal, *dot, toDot + QStringLiteral("Connected")));
            EXPECT_TRUE(dot->Has(QStringLiteral("GameOn|Hal|Client|Connected|B")));
        }
        EXPECT_FALSE(dot->Has(QStringLiteral("GameOn|Hal|Client|Disconnect")));
        EXPECT_TRUE(hal->lines.filter(QStringLiteral("not online")).isEmpty());
        // The player leaves for good, and the host is slow to say so: nothing is kept of it.
        lobby.AnswerWait = 1000;
        ASSERT_TRUE(say(*dot, *hal, QStringLiteral("GameOn|Hal|Host|Disconnect")));
        dot.reset();
        EXPECT_TRUE(WaitUntil([&] { return halsEnd && halsEnd->Relays.Size() == 0; }, lobby.AnswerWait + kWait));
        ASSERT_TRUE(say(*hal, *hal, toDot + QStringLiteral("Disconnect")));
    }
}

// A host that never answers a leave, as an earlier version does: a player who leaves and asks
// again at once is passed his request 5 s after the lobby read the leave, not before, and not
// later.
TEST_F(StandInLobbyTest, ARequestWaitsFiveSecondsForAHostThatNeverAnswers)
{
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    ASSERT_NO_FATAL_FAILURE(HostAndAsk(*hal, *dot));
    const QPointer<LobbyPeer> halsEnd = PeerOf(lobby, QStringLiteral("Hal"));
    ASSERT_TRUE(halsEnd);
    const QString request = QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B");
    const qint64 sent = LineAllowance::NowMs();
    dot->Send(QStringLiteral("GameOn|Hal|Host|Disconnect\rGameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Disconnect")));
    const qint64 read = LineAllowance::NowMs();
    const std::optional<qint64> due = halsEnd->Relays.NextDeadline();
    ASSERT_TRUE(due);
    ASSERT_GE(*due, sent + 5000);
    ASSERT_LE(*due, read + 5000);
    EXPECT_TRUE(WaitUntil([&] { return hal->lines.count(request) == 2; }, int(*due - read) + kWait));
    EXPECT_GE(LineAllowance::NowMs(), *due);
}

// Two players of a host that never answers leave a second apart and ask again at once: each is
// passed his request at his own relay's deadline, the second after the first has gone.
TEST_F(StandInLobbyTest, EveryClosingRelayOfAHostEndsAtItsOwnDeadline)
{
    auto hal = LoggedIn("Hal");
    auto ann = LoggedIn("Ann");
    auto bob = LoggedIn("Bob");
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    const auto request = [](const Bot& player) { return QStringLiteral("GameOn|") + player.name + QStringLiteral("|Host|Connect|127.0.0.1|B"); };
    for (Bot* player : {ann.get(), bob.get()}) {
        ASSERT_TRUE(player->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
        player->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
        ASSERT_TRUE(hal->WaitFor(request(*player)));
    }
    // Bob's deadline a second after Ann's, however soon after hers the lobby reads his leave.
    const QString leaveAndAsk = QStringLiteral("GameOn|Hal|Host|Disconnect\rGameOn|Hal|Host|Connect");
    lobby.AnswerWait = 4000;
    ann->Send(leaveAndAsk);
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Ann|Host|Disconnect")));
    lobby.AnswerWait = 5000;
    bob->Send(leaveAndAsk);
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Bob|Host|Disconnect")));
    EXPECT_TRUE(WaitUntil([&] { return hal->lines.count(request(*ann)) == 2; }, 4000 + kWait));
    EXPECT_TRUE(WaitUntil([&] { return hal->lines.count(request(*bob)) == 2; }, 5000 + kWait));
}

// A player whose list still shows a game that has stopped asks for it: only a listed host is
// asked, so the request reaches nobody and is answered by the lobby; the host, listed again, is
// asked afresh.
TEST_F(StandInLobbyTest, ARequestReachesOnlyAListedHost)
{
    auto hal = LoggedIn("Hal");
    auto mal = LoggedIn("Mal");
    auto dot = LoggedIn("Dot");
    const QString hostMe = QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4");
    hal->Send(hostMe);
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
    hal->Send(QStringLiteral("NoHost"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("NoHost|Hal")));
    for (Bot* host : {hal.get(), mal.get()}) {
        dot->Send(QStringLiteral("GameOn|") + host->name + QStringLiteral("|Host|Connect"));
        EXPECT_TRUE(dot->WaitFor(QStringLiteral("GameOn|") + host->name + QStringLiteral(" is not online|Error|Relay")));
        dot->Send(QStringLiteral("Pageer|") + host->name);
        ASSERT_TRUE(host->WaitFor(QStringLiteral("Pageer|Dot")));
        EXPECT_TRUE(host->lines.filter(QStringLiteral("GameOn|Dot|")).isEmpty());
    }
    hal->Send(hostMe);
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4")));
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B")));
}

// Only the host's Disconnect that ends a relay is free: the player paid for the request. Any
// other costs the host its bytes, like every game line it sends.
TEST_F(StandInLobbyTest, OnlyTheHostsWordThatEndsARelayIsFree)
{
    lobby.ServeTerms = {1024 * 1024, 1};   // what is spent stays spent while the test runs
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    ASSERT_NO_FATAL_FAILURE(HostAndAsk(*hal, *dot));
    const QPointer<LobbyPeer> halsEnd = PeerOf(lobby, QStringLiteral("Hal"));
    ASSERT_TRUE(halsEnd);
    const auto left = [&] { return halsEnd->Allow.serve.Left(LineAllowance::NowMs()); };
    const QString word = QStringLiteral("GameOn|Dot|Client|Disconnect");
    const auto sent = [&](int lines) {
        for (int k = 0; k < lines; ++k)
            hal->Send(word);
        hal->Send(QStringLiteral("Pageer|Dot"));
        const bool paged = dot->WaitFor(QStringLiteral("Pageer|Hal"));
        dot->lines.removeAll(QStringLiteral("Pageer|Hal"));
        return paged;
    };
    const double before = left();
    ASSERT_TRUE(sent(1));
    EXPECT_TRUE(dot->Has(QStringLiteral("GameOn|Hal|Client|Disconnect")));
    EXPECT_GE(left(), before);
    const int strays = 100;
    ASSERT_TRUE(sent(strays));
    EXPECT_EQ(dot->lines.count(QStringLiteral("GameOn|Hal|Client|Disconnect")), 1);
    EXPECT_LE(left(), before - strays * double(word.size()));
}

// A crowd on several addresses, each link within its allowance, says more than a reader takes:
// what waits for the reader stays bounded because chat is left out for it, never its game
// lines, and it is told how much it missed.
TEST_F(StandInLobbyTest, ACrowdWithinItsAllowancesCannotBuryAReader)
{
    lobby.SendBuffer = 4096;
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    hal->Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B")));
    QPointer<LobbyPeer> halsEnd = PeerOf(lobby, QStringLiteral("Hal"));
    ASSERT_TRUE(halsEnd);
    std::vector<std::unique_ptr<Bot>> crowd;
    for (int k = 0; k < 3 * LobbyServer::MaxPerAddress; ++k) {
        crowd.push_back(std::make_unique<Bot>(QStringLiteral("Crowd%1").arg(k)));
        ASSERT_TRUE(crowd.back()->LogInFrom(QStringLiteral("127.0.0.%1").arg(2 + k / LobbyServer::MaxPerAddress), lobby.serverPort()));
    }
    for (auto& bot : crowd)
        ASSERT_TRUE(bot->WaitFor(QStringLiteral("Online")));
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("pCount|%1").arg(2 + crowd.size())));

    hal->sock.Socket()->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    hal->sock.Socket()->blockSignals(true);
    const int said = int(lobby.TalkTerms.burst) - 4;
    const int games = 200;
    for (int k = 0; k < said; ++k) {
        for (auto& bot : crowd)
            bot->Send(QStringLiteral("ChatMe|%1 ").arg(k) + QString(190, u'.'));
        for (int g = k * games / said; g < (k + 1) * games / said; ++g)
            dot->Send(QStringLiteral("GameOn|Hal|Host|Chat|%1").arg(g));
    }
    // Once each has its answer to a question asked last, every line before it has been handled.
    for (auto* bot : {dot.get(), crowd.front().get(), crowd.back().get()})
        bot->Send(QStringLiteral("Hoster|Nobody"));
    for (auto* bot : {dot.get(), crowd.front().get(), crowd.back().get()})
        ASSERT_TRUE(bot->WaitFor(QStringLiteral("Hoster|Nobody|"), kStreamWait));
    ASSERT_TRUE(halsEnd);
    // What waits is what may not be left out (Dot's game lines, about 12 KB) and chat up to the bound.
    EXPECT_LE(halsEnd->findChild<QTcpSocket*>()->bytesToWrite(), lobby.ShedAbove + 32 * 1024);

    // Hal reads again: every game line arrives, in order, and every chat line either arrives or
    // is counted in a notice.
    hal->sock.Socket()->blockSignals(false);
    Q_EMIT hal->sock.Socket()->readyRead();
    const int chat = said * int(crowd.size());
    const auto tally = [&](int& heard, int& missed) {
        heard = int(hal->lines.filter(QRegularExpression(QStringLiteral("^ChatMe\\|Crowd\\d+\\|"))).size());
        missed = 0;
        for (const QString& line : hal->lines.filter(QStringLiteral("lines of lobby chat and pages missed")))
            missed += line.section(u'*', 1).section(u' ', 0, 0).toInt();
    };
    int heard = 0, missed = 0;
    const QString last = QStringLiteral("GameOn|Dot|Host|Chat|%1").arg(games - 1);
    EXPECT_TRUE(RunUntil(
        [&] {
            tally(heard, missed);
            return (hal->Has(last) && heard + missed == chat) || hal->gone;
        },
        kStreamWait))
        << heard << " heard and " << missed << " missed of " << chat;
    EXPECT_GT(missed, 0);
    int next = 0;
    for (const QString& line : hal->lines) {
        if (line.startsWith(QLatin1String("GameOn|Dot|Host|Chat|"))) {
            EXPECT_EQ(line, QStringLiteral("GameOn|Dot|Host|Chat|%1").arg(next++));
        }
    }
    EXPECT_EQ(next, games);
    EXPECT_FALSE(hal->gone);
    EXPECT_TRUE(halsEnd);
}

TEST_F(StandInLobbyTest, RelayLinesAreReaddressed)
{
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    hal->Send(QStringLiteral("HostMe|*6950|1|0|0|0|0|0|0|4|#"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("HostMe|#Hal|127.0.0.1:*6950|1|0|0|0|0|0|0|4")));

    dot->Send(QStringLiteral("GameOn|#Hal|Host|Connect"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.1|B")));
    hal->Send(QStringLiteral("GameOn|Dot|Client|Connected"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("GameOn|#Hal|Client|Connected|B")));
    dot->Send(QStringLiteral("GameOn|#Hal|Host|Usr2|Dot"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Usr2|Dot")));
    hal->Send(QStringLiteral("GameOn|Dot|Client|Deal|1|2|3"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("GameOn|#Hal|Client|Deal|1|2|3")));
    hal->Send(QStringLiteral("GameOn|Dot|Client|Err:*Game Full"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("GameOn|#Hal|Client|Err:*Game Full")));

    // What only the lobby may say it writes itself, whatever the sender put there.
    const struct
    {
        const char* sent;
        const char* heard;
    } forged[] = {
        {"GameOn|#Hal|Host|Connect|127.0.9.1|B", "GameOn|Dot|Host|Connect|127.0.0.1|B"},
        {"GameOn|#Hal|Host|Connect|127.0.9.1", "GameOn|Dot|Host|Connect|127.0.0.1|B"},
        {"GameOn|#Hal|Host|Connect|127.0.9.1|A|more", "GameOn|Dot|Host|Connect|127.0.0.1|B"},
        {"GameOn|#Hal|Host|Connect||", "GameOn|Dot|Host|Connect|127.0.0.1|B"},
    };
    for (const auto& c : forged) {
        SCOPED_TRACE(c.sent);
        hal->lines.clear();
        // A request while the relay is open is passed only once the player has left it and the
        // host has answered.
        dot->Send(QStringLiteral("GameOn|#Hal|Host|Disconnect"));
        ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Disconnect")));
        hal->Send(QStringLiteral("GameOn|Dot|Client|Disconnect"));
        dot->Send(QLatin1String(c.sent));
        ASSERT_TRUE(hal->WaitFor(QLatin1String(c.heard)));
        dot->Send(QStringLiteral("GameOn|#Hal|Host|Chat|mark"));
        ASSERT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Chat|mark")));
        EXPECT_EQ(hal->lines.filter(QStringLiteral("|Connect")), QStringList{QLatin1String(c.heard)});
    }
    dot->lines.clear();
    hal->Send(QStringLiteral("GameOn|Dot|Client|Connected|A|10.0.0.1"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("GameOn|#Hal|Client|Connected|B")));
    EXPECT_EQ(dot->lines.filter(QStringLiteral("Connected")).size(), 1);

    dot->Send(QStringLiteral("GameOn|Nobody|Host|Connect"));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Nobody is not online|Error|Relay")));
    // Only "Host" and "Client" lines travel.
    dot->Send(QStringLiteral("GameOn|#Hal|Error|x"));
    dot->Send(QStringLiteral("GameOn|#Hal|Host|Disconnect"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("GameOn|Dot|Host|Disconnect")));
    EXPECT_FALSE(hal->Has(QStringLiteral("GameOn|Dot|Error|x")));
}

// A connection that does not speak, and what it heard before it was closed.
struct Idle
{
    std::unique_ptr<QTcpSocket> sock = std::make_unique<QTcpSocket>();
    QByteArray heard;
    bool Open(const QString& source, int port)
    {
        QObject::connect(sock.get(), &QTcpSocket::readyRead, sock.get(), [this] { heard += sock->readAll(); });
        if (!sock->bind(QHostAddress(source), 0))
            return false;
        sock->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        return sock->waitForConnected(kWait);
    }
    bool Closed() const { return sock->state() == QAbstractSocket::UnconnectedState; }
};

TEST_F(StandInLobbyTest, OneAddressCannotTakeEveryPlace)
{
    lobby.LoginDeadline = 60000;   // only the limit may close anything here
    std::vector<Idle> idle(40);
    for (Idle& c : idle)
        ASSERT_TRUE(c.Open(QStringLiteral("127.0.0.2"), lobby.serverPort()));
    const auto closed = [&] { return std::count_if(idle.begin(), idle.end(), [](const Idle& c) { return c.Closed(); }); };
    ASSERT_TRUE(WaitUntil([&] { return closed() == long(idle.size()) - LobbyServer::MaxPerAddress; }));
    // The surplus is told why; the first ones still wait, told nothing.
    for (size_t k = 0; k < idle.size(); ++k)
        EXPECT_EQ(idle[k].heard, k < size_t(LobbyServer::MaxPerAddress) ? QByteArray() : QByteArray("Err:Max\r")) << k;

    // Players log in meanwhile, from another address and from that one.
    auto hal = LoggedIn("Hal");
    Bot dot(QStringLiteral("Dot"));
    ASSERT_TRUE(dot.LogInFrom(QStringLiteral("127.0.0.2"), lobby.serverPort()));
    ASSERT_TRUE(WaitUntil([&] { return !dot.errs.isEmpty(); }));
    EXPECT_EQ(dot.errs, QStringList{QStringLiteral("Max")});
    ASSERT_TRUE(WaitUntil([&] { return dot.gone; }));
    // One of them goes: its place is free again.
    idle.front().sock->abort();
    ASSERT_TRUE(WaitUntil([&] { return lobby.findChildren<LobbyPeer*>().size() == LobbyServer::MaxPerAddress; }));
    Bot cy(QStringLiteral("Cy"));
    ASSERT_TRUE(cy.LogInFrom(QStringLiteral("127.0.0.2"), lobby.serverPort()));
    EXPECT_TRUE(cy.LoggedIn());
}

// The lobby on IPv6, and more /64s of one /48 than it has places for (addresses added to the
// loopback interface, as root), one login each, that stay: the /48 takes its bound of places, the
// rest of it is told "Err:Max", and a player from elsewhere, as far away as a real one, still gets
// in.
TEST_F(StandInLobbyTest, OneAllocationCannotTakeEveryPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "adding addresses to the loopback interface needs root";
    // A /48 of this run's own, so that runs beside it add other addresses.
    const qint64 pid = QCoreApplication::applicationPid();
    const QString slash48 = QStringLiteral("fd71:%1:%2:").arg(pid >> 16, 0, 16).arg(pid & 0xffff, 0, 16);
    // Two /64s in each of its /56s, so that only the /48's bound can hold them back.
    const int slash56s = (LobbyServer::MaxPerSlash48 + 8) / 2;
    static_assert(2 < LobbyServer::MaxPerSlash56);
    QStringList sources;
    for (int k = 1; k <= slash56s; ++k) {
        for (int j = 1; j <= 2; ++j)
            sources << slash48 + QStringLiteral("%1::1").arg(k << 8 | j, 0, 16);
    }
    const testsupport::LoopbackAddresses added(sources);
    ASSERT_TRUE(added.ok) << qPrintable(added.why);
    lobby.close();
    ASSERT_TRUE(lobby.listen(QHostAddress::LocalHostIPv6, 0));
    const QString at = QHostAddress(QHostAddress::LocalHostIPv6).toString();

    // In batches, within the listening backlog; each answered before the next.
    std::vector<std::unique_ptr<Bot>> crowd;
    const auto answered = [](const Bot& bot) { return bot.Has(QStringLiteral("Online")) || !bot.errs.isEmpty() || bot.gone; };
    for (qsizetype first = 0; first < sources.size(); first += 25) {
        for (qsizetype k = first; k < std::min(first + 25, sources.size()); ++k) {
            crowd.push_back(std::make_unique<Bot>(QStringLiteral("Site%1").arg(k)));
            ASSERT_TRUE(crowd.back()->LogInFrom(sources[k], lobby.serverPort(), at)) << qPrintable(sources[k]);
        }
        ASSERT_TRUE(WaitUntil([&] { return std::all_of(crowd.begin(), crowd.end(), [&](const auto& b) { return answered(*b); }); }, kStreamWait));
    }
    const auto in = [&] { return std::count_if(crowd.begin(), crowd.end(), [](const auto& b) { return b->Has(QStringLiteral("Online")) && !b->gone; }); };
    EXPECT_EQ(in(), LobbyServer::MaxPerSlash48);
    for (const auto& bot : crowd) {
        if (!bot->Has(QStringLiteral("Online"))) {
            EXPECT_EQ(bot->errs, QStringList{QStringLiteral("Max")}) << qPrintable(bot->name);
        }
    }

    // From another /48, 50 ms away each way.
    LaggedLink far(QHostAddress::LocalHostIPv6, lobby.serverPort(), 50);
    Bot honest(QStringLiteral("Honest"));
    honest.LogIn(far.Port());
    EXPECT_TRUE(honest.WaitFor(QStringLiteral("Online"))) << qPrintable(honest.errs.join(u' '));
    EXPECT_TRUE(honest.errs.isEmpty()) << qPrintable(honest.errs.join(u' '));
    // And the /48's logins are still there.
    EXPECT_EQ(in(), LobbyServer::MaxPerSlash48);
    EXPECT_EQ(lobby.PlayersOnline(), LobbyServer::MaxPerSlash48 + 1);
}

TEST_F(StandInLobbyTest, AConnectionThatDoesNotLogInIsClosedAtItsDeadline)
{
    lobby.LoginDeadline = 200;
    std::vector<Idle> idle(3);
    for (Idle& c : idle)
        ASSERT_TRUE(c.Open(QStringLiteral("127.0.0.3"), lobby.serverPort()));
    // A player who logs in at once, as the program does, is not caught by it.
    auto hal = LoggedIn("Hal");
    for (Idle& c : idle) {
        EXPECT_TRUE(WaitUntil([&] { return c.Closed(); }));
        EXPECT_TRUE(c.heard.isEmpty());
    }
    hal->Send(QStringLiteral("ChatMe|still here"));
    EXPECT_TRUE(hal->WaitFor(QStringLiteral("ChatMe|Hal|still here")));
    EXPECT_FALSE(hal->gone);
}

TEST_F(StandInLobbyTest, AFullLobbyRefusesWithALine)
{
    auto hal = LoggedIn("Hal");
    lobby.MaxPeers = 1;
    Bot dot(QStringLiteral("Dot"));
    dot.LogIn(lobby.serverPort());
    ASSERT_TRUE(WaitUntil([&] { return !dot.errs.isEmpty(); }));
    EXPECT_EQ(dot.errs, QStringList{QStringLiteral("Ful")});
    EXPECT_TRUE(WaitUntil([&] { return dot.gone; }));
    EXPECT_EQ(lobby.PlayersOnline(), 1);
    // A place that comes free is taken again.
    hal->sock.Close();
    ASSERT_TRUE(WaitUntil([&] { return lobby.PlayersOnline() == 0; }));
    auto cy = LoggedIn("Cy");
}

TEST_F(StandInLobbyTest, NothingButALoginBeforeTheLogin)
{
    Bot bot(QStringLiteral("X"));
    QObject::disconnect(&bot.sock, &PlixSocket::ZNKConnected, nullptr, nullptr);
    QObject::connect(&bot.sock, &PlixSocket::ZNKConnected, &bot, [&] { bot.sock.Send(QStringLiteral("ChatMe|hi")); });
    bot.LogIn(lobby.serverPort());
    EXPECT_TRUE(WaitUntil([&] { return bot.gone; }));
    EXPECT_EQ(lobby.PlayersOnline(), 0);
}

} // namespace

namespace {

TEST_F(StandInLobbyTest, AClientThatNeverReadsIsClosedWithTheLobbysMemoryBoundedAndReadersStay)
{
    // Hal's chat fills the deaf client's link at once only without the allowance, and only if
    // chat is not left out for a reader that falls behind.
    lobby.TalkTerms = {};
    lobby.FanOutTerms = {};
    lobby.ShedAbove = UnsentBound::MaxUnsent;
    auto hal = LoggedIn("Hal");
    auto dot = LoggedIn("Dot");
    // A client that logs in and then reads nothing, with a small receive buffer.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 2048;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(lobby.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    LineCodec codec;
    codec.HashType = QStringLiteral("B");
    const QString stamp = SeedStamp::Now();
    QByteArray hello = codec.Roll(QStringLiteral("Online|27||Deaf||") + stamp) + '\r';
    codec.Seed(SeedStamp::Value(stamp));
    hello += codec.Roll(QStringLiteral("ChatMe")) + '\r';
    ASSERT_EQ(::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL), hello.size());
    ASSERT_TRUE(hal->WaitFor(QStringLiteral("LineMe|Deaf")));

    const QString text = QString(180, u'x');
    const QString line = QStringLiteral("ChatMe|Hal|") + text;
    int heard = 0;
    for (Bot* reader : {hal.get(), dot.get()}) {
        QObject::connect(&reader->sock, &PlixSocket::CmdReceived, reader, [&heard, line](const QString& cmd, const QString& data) {
            heard += cmd + data == line;
        });
    }
    qint64 most = 0;
    int sent = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (int k = 0; k < 20; ++k, ++sent) {
                hal->Send(QStringLiteral("ChatMe|") + text);
                for (const QTcpSocket* s : lobby.findChildren<QTcpSocket*>())
                    most = std::max(most, s->bytesToWrite());
            }
            return dot->Has(QStringLiteral("NoLine|Deaf"));
        },
        60000));
    // No more than the bound and the one line that passed it.
    EXPECT_LE(most, UnsentBound::MaxUnsent + 2 * text.size() + 64);
    EXPECT_EQ(lobby.PlayersOnline(), 2);
    // The readers stay, with every line, however slowly a busy machine lets them take it: only a
    // wait without progress fails.
    int before = -1;
    QElapsedTimer still;
    RunUntil(
        [&] {
            if (heard != before) {
                before = heard;
                still.start();
            }
            return heard == 2 * sent || still.elapsed() > kWait;
        },
        kStreamWait);
    EXPECT_EQ(dot->lines.count(line), sent);
    EXPECT_EQ(hal->lines.count(line), sent);
    EXPECT_FALSE(hal->gone || dot->gone);
    ::close(fd);
}

} // namespace

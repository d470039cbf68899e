#include <QDeadlineTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "support/PaneText.h"
#include "LobbyHarness.h"
#include "lobby/LobbyClient.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "protocol/pSocket.h"
#include "protocol/RelayLine.h"
#include "protocol/UnsentBound.h"
#include "rounds/CardLedger.h"
#include "support/ConnectCrowd.h"
#include "support/Streamer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// The game lines a lobby client received from a host, as the host sent them.
QStringList GameLines(const Bot& bot, const QString& host)
{
    const QString prefix = QStringLiteral("GameOn|") + host + QStringLiteral("|Client|");
    QStringList game;
    for (const QString& line : bot.lines) {
        if (line.startsWith(prefix))
            game << u'|' + line.mid(prefix.size());
    }
    return game;
}

// A relayed player that draws on its turn and discards the first card it holds.
class RelayedPlayer : public QObject
{
public:
    RelayedPlayer(Bot& bot, const QString& host) : bot(bot), host(host)
    {
        connect(&bot.sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) {
            if (c != RelayLine::Command)
                return;
            const RelayLine::Parsed relay = RelayLine::Read(d.mid(1));
            if (relay.valid && relay.name == this->host && relay.side == QLatin1String("Client"))
                Take(relay.Cmd(), relay.rest);
        });
    }
    void Send(const QString& line) { bot.Send(RelayLine::ToHost(host, line)); }
    void Take(const QString& cmd, const QString& data)
    {
        if (cmd == GameLine::Head::Game && GameLine::ReadGameKind(data) == GameLine::GameKind::Deal) {
            hand = GameLine::ReadCards(data);
        } else if (cmd == GameLine::Head::Deal) {
            hand += LineFields(data).Numbers(GameLine::IsFootDeal(data) ? 2 : 1);
            if (myTurn && !GameLine::IsFootDeal(data)) {
                myTurn = false;
                Send(GameLine::Discard(hand.takeFirst()));
                ++discards;
            }
        } else if (cmd == GameLine::Head::Turn && SameText(data, bot.name)) {
            myTurn = true;
            Send(GameLine::Draw());
        }
    }

    Bot& bot;
    QString host;
    QVector<int32_t> hand;
    bool myTurn = false;
    int discards = 0;
};

class RelayTest : public HostingLobbyTest
{
protected:
    void Host() { login->HostButton_Action(); }
    // Logged in to a scripted lobby, past the chat line that follows the login.
    bool OnlineTo(ScriptedLobby& script)
    {
        login->PlixSock()->SetPort(script.Port());
        GoOnline();
        if (!WaitUntil([&] { return script.loggedIn; }))
            return false;
        script.Send(QStringLiteral("Online"));
        if (!WaitUntil([&] { return script.lines.contains(QStringLiteral("ChatMe")); }))
            return false;
        script.lines.clear();
        return isOnline;
    }
    // A second player logged in to the lobby who sees Hal's entry.
    std::unique_ptr<Bot> Joiner(const char* name = "Dot")
    {
        auto bot = std::make_unique<Bot>(QLatin1String(name));
        bot->LogIn(lobby.serverPort());
        EXPECT_TRUE(bot->LoggedIn());
        return bot;
    }
};

TEST_F(RelayTest, AHostAnnouncesItself)
{
    ASSERT_TRUE(Online());
    auto dot = Joiner();
    Host();
    ASSERT_EQ(login->HostButton()->text(), QStringLiteral("Stop"));
    const QString port = QString::number(HostSocket->Port());
    // Others see the listed row; the host sees its own entry come back.
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("HostMe|Hal|127.0.0.1:*") + port + QStringLiteral("|1|0|0|0|0|0|0|4")));
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("RdBkWi|Hal|0|0|0")));
    ASSERT_TRUE(WaitUntil([&] { return login->GetHostIdx(QStringLiteral("Hal")) >= 0; }));
    EXPECT_EQ(login->OnlineHosts()->ListIndex(), login->GetHostIdx(QStringLiteral("Hal")));
    EXPECT_TRUE(testsupport::PaneText(*game->Chat()).contains(QLatin1String("*Online Host Started on [Server]")));
    EXPECT_FALSE(login->Offline()->isEnabled());
    EXPECT_TRUE(HostSocket->wasOnline);

    // Stopping withdraws the entry and gives Offline back.
    login->HostButton_Action();
    EXPECT_TRUE(dot->WaitFor(QStringLiteral("NoHost|Hal")));
    EXPECT_TRUE(login->Offline()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return login->GetHostIdx(QStringLiteral("Hal")) < 0; }));
}

TEST_F(RelayTest, TheAnnouncementLineByLine)
{
    const struct
    {
        const char* password;
        int players;   // the Players rule: 3 is partners
        const char* tail;
    } cases[] = {
        {"", 2, "|4|127.0.0.1"},
        {"123", 2, "|4|127.0.0.1|#"},
        {"123", 3, "|4|127.0.0.1|#*"},
        {"", 3, "|4|127.0.0.1|*"},
        {"", 0, "|2|127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " " + std::to_string(c.players));
        ScriptedLobby script;
        ASSERT_TRUE(OnlineTo(script));
        login->BlackOption()->Tag = 1;
        login->RedOption()->Tag = 2;
        login->MaxOption()->Tag = c.players;
        Partners = c.players == 3;
        login->HostPass()->setText(QLatin1String(c.password));
        Host();
        const QString port = QString::number(HostSocket->Port());
        ASSERT_TRUE(WaitUntil([&] { return script.lines.size() >= 2; }));
        EXPECT_EQ(script.lines[0], QStringLiteral("RdBkWi|1|2|0"));
        EXPECT_EQ(script.lines[1], QStringLiteral("HostMe|*") + port + QStringLiteral("|1|0|0|0|0|0|0") + QLatin1String(c.tail));
        // Only the host sits: no status follows.
        EXPECT_TRUE(NeverWithin([&] { return script.lines.size() > 2; }, 150)) << script.lines.join(u',').toStdString();

        login->HostButton_Action();
        EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("NoHost")); }));
        login->BlackOption()->Tag = 0;
        login->RedOption()->Tag = 0;
        Partners = false;
        login->HostPass()->clear();
        TearDown();
        SetUp();
    }
}

TEST_F(RelayTest, StatusNamesTheSeatsAfterTheHost)
{
    ScriptedLobby script;
    ASSERT_TRUE(OnlineTo(script));
    const auto saved = PlayerList;
    PlayerList = {QStringLiteral("Hal"), QStringLiteral("Pat"), QString(), QStringLiteral("Opp")};
    RoundIdx = 2;
    login->SendStatus();
    Partners = true;
    login->SendStatus();
    Partners = false;
    PlayerList = saved;
    RoundIdx = 0;
    ASSERT_TRUE(WaitUntil([&] { return script.lines.size() >= 2; }));
    EXPECT_EQ(script.lines[0], QStringLiteral("Status|3|2|Pat|Opp"));
    EXPECT_EQ(script.lines[1], QStringLiteral("Status|3|2|A) Pat|B) Opp"));
}

TEST_F(RelayTest, OfflineNothingIsAnnounced)
{
    ASSERT_FALSE(isOnline);
    if (!HostSocket->IsListening())
        HostSocket->Start(0);
    login->SendHostMe(true);
    EXPECT_TRUE(login->Offline()->isEnabled());
    EXPECT_FALSE(HostSocket->wasOnline);
    HostSocket->Stop();
}

TEST_F(RelayTest, ARelayedPlayerGetsWhatADirectPlayerGets)
{
    ASSERT_TRUE(Online());
    Host();
    auto dot = Joiner();

    // First a direct player: what the host tells a joiner.
    DirectPlayer eve(QStringLiteral("Eve"));
    eve.Join(HostSocket->Port());
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[1] == QLatin1String("Eve"); }));
    // The join is answered at once: a line sent after it comes after everything it said.
    const QString mark = GameLine::Chat(QStringLiteral("*mark"));
    HostSocket->Send(mark);
    ASSERT_TRUE(WaitUntil([&] { return eve.lines.contains(mark); }));
    const QStringList direct = eve.lines;
    eve.sock.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[1].isEmpty(); }));

    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
    ASSERT_EQ(HostSocket->pSocks.size(), 1);
    EXPECT_EQ(HostSocket->pSocks[0]->Uname, QStringLiteral("Dot"));
    EXPECT_EQ(HostSocket->pSocks[0]->PlayerIP, QStringLiteral("127.0.0.1"));
    Identify(*dot);
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[1] == QLatin1String("Dot"); }));
    HostSocket->Send(mark);
    ASSERT_TRUE(WaitUntil([&] { return GameLines(*dot, QStringLiteral("Hal")).contains(mark); }));
    QStringList relayed = GameLines(*dot, QStringLiteral("Hal"));
    relayed.removeFirst();   // "Connected"
    QStringList expected = direct;
    expected.replaceInStrings(QStringLiteral("Eve"), QStringLiteral("Dot"));
    EXPECT_EQ(relayed, expected);
    EXPECT_TRUE(relayed.contains(QStringLiteral("|Chat|Welcome to Quillory v") + GetVersion()));

    // Leaving ends the bridge and frees the seat.
    dot->Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
    EXPECT_TRUE(WaitUntil([&] { return PlayerList[1].isEmpty(); }));
    EXPECT_TRUE(HostSocket->pSocks.isEmpty());
}

TEST_F(RelayTest, ARoundPlayedOverTheRelay)
{
    ASSERT_TRUE(Online());
    Host();
    auto dot = Joiner();
    RelayedPlayer player(*dot, QStringLiteral("Hal"));
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
    Identify(*dot);
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[1] == QLatin1String("Dot"); }));

    game->StartGame();
    ASSERT_TRUE(RoundOn);
    ASSERT_TRUE(WaitUntil([&] { return player.hand.size() == 11; }));
    // The host plays its own turns as its table would; the relayed player plays through the
    // lobby until the stock runs dry.
    int hostTurns = 0;
    bool late = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { late = true; });
    watchdog.start(60000);
    while (RoundOn && !late) {
        if (TurnIdx == 0 && SameText(WhoTurn, PlayerList[0])) {
            if (game->DrawOffered())
                game->DrawTwo();
            ASSERT_TRUE(game->DiscardCard(game->Hand()->Cards.first().Value));
            ++hostTurns;
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    const bool ended = !RoundOn;
    ASSERT_TRUE(ended);
    EXPECT_GT(player.discards, 5);
    EXPECT_GT(hostTurns, 5);
    // No card made or lost on the way.
    EXPECT_GT(CardLedger::Decks(CardLedger::Count(*game)), 0);
    EXPECT_EQ(HostSocket->pSocks.size(), 1);
}

TEST_F(RelayTest, RefusalsReachTheRelayedPlayer)
{
    const struct
    {
        const char* name;
        bool banned;
        int wild;
        const char* letter;
        QStringList lines;   // to the lobby, for the player
    } cases[] = {
        {"banned", true, 0, "B", {"GameOn|Dot|Client|Err:*Banned by Host", "GameOn|Dot|Client|Disconnect"}},
        {"older under the wild book", false, 1, "A",
         {"GameOn|Dot|Client|Err:*This Host requires ZNK v27", "GameOn|Dot|Client|Disconnect"}},
        {"older without the wild book", false, 0, "A", {"GameOn|Dot|Client|Connected"}},
        {"current under the wild book", false, 1, "B", {"GameOn|Dot|Client|Connected"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLobby script;
        ASSERT_TRUE(OnlineTo(script));
        Host();
        if (c.banned)
            HostSocket->Ban(QStringLiteral("10.1.2.3"));
        login->WildOption()->Tag = c.wild;
        ASSERT_TRUE(WaitUntil([&] { return script.lines.size() >= 2; }));
        script.lines.clear();

        script.Send(QStringLiteral("GameOn|Dot|Host|Connect|10.1.2.3|") + QLatin1String(c.letter));
        ASSERT_TRUE(WaitUntil([&] { return script.lines.size() >= c.lines.size(); }));
        // And nothing after them.
        EXPECT_TRUE(NeverWithin([&] { return script.lines.size() > c.lines.size(); }, 150));
        EXPECT_EQ(script.lines, c.lines);
        EXPECT_EQ(HostSocket->pSocks.size(), c.lines.size() == 1 ? 1 : 0);
        login->WildOption()->Tag = 0;
        TearDown();
        SetUp();
    }
}

// A ban holds for the reported address as the host counts addresses: an IPv6 one by its /64.
TEST_F(RelayTest, ABanOfARelayedPlayerBansItsReportedAddress)
{
    const struct
    {
        const char* what;
        const char* reported;
        const char* key;
        const char* sameHolder;
        const char* next;
    } cases[] = {
        {"IPv4", "10.1.2.3", "10.1.2.3", "10.1.2.3", "10.1.2.4"},
        {"IPv6", "2001:db8:1:2::7", "2001:db8:1:2::/64", "2001:db8:1:2:ffff::9", "2001:db8:1:3::7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedLobby script;
        ASSERT_TRUE(OnlineTo(script));
        Host();
        script.Send(QStringLiteral("GameOn|Dot|Host|Connect|%1|B").arg(QLatin1String(c.reported)));
        ASSERT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Dot|Client|Connected")); }));
        script.Send(QStringLiteral("GameOn|Dot|Host|Usr2|Dot"));
        ASSERT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Dot|Client|Chat|*Connected")); }));
        script.Send(QStringLiteral("GameOn|Dot|Host") + GameLine::Usr3(QStringLiteral("Dot"), QStringLiteral("0"), QStringLiteral("27")));
        ASSERT_TRUE(WaitUntil([&] { return PlayerList[1] == QLatin1String("Dot"); }));

        HostSocket->Kill(QStringLiteral("Dot"), true);
        EXPECT_TRUE(HostSocket->Banned(QLatin1String(c.sameHolder)));
        EXPECT_FALSE(HostSocket->Banned(QLatin1String(c.next)));
        ASSERT_TRUE(WaitUntil([&] { return PlayerList[1].isEmpty(); }));
        // The bridge ended and said so.
        EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Dot|Client|Disconnect")); }));
        EXPECT_TRUE(HostSocket->pSocks.isEmpty());

        // And the next request from that holder is refused at once; one from next door is not.
        script.lines.clear();
        script.Send(QStringLiteral("GameOn|Dot|Host|Connect|%1|B").arg(QLatin1String(c.sameHolder)));
        EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Dot|Client|Err:*Banned by Host")); }));
        script.Send(QStringLiteral("GameOn|Eve|Host|Connect|%1|B").arg(QLatin1String(c.next)));
        EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Eve|Client|Connected")); }));
        EXPECT_FALSE(script.lines.contains(QStringLiteral("GameOn|Eve|Client|Err:*Banned by Host")));
        TearDown();
        SetUp();
    }
}

// A bridge counts for the address its lobby reported, an IPv6 one by its blocks: names from three
// addresses of one /64 are one holder of three places, and a newcomer from another site takes the
// oldest of those rather than the one place of another holder that has waited longer.
TEST_F(RelayTest, RelayedNamesFromOneSlash64AreOneHolderOfTheHostsPlaces)
{
    ScriptedLobby script;
    ASSERT_TRUE(OnlineTo(script));
    Host();
    HostSocket->JoinDeadline = 60000;   // only the room closes anything here
    HostSocket->PlaceGrace = 0;         // ... by who holds the most, however young
    HostSocket->WaitingPlaces = 4;
    const struct
    {
        const char* name;
        const char* address;
    } asking[] = {{"Xan", "2001:db8:2:3::1"}, {"Pia", "2001:db8:1:2::1"}, {"Quo", "2001:db8:1:2::2"}, {"Rex", "2001:db8:1:2::3"},
                  {"Sal", "2001:db8:3:4::1"}};
    int waiting = 0;
    for (const auto& a : asking) {
        SCOPED_TRACE(a.name);
        script.Send(QStringLiteral("GameOn|%1|Host|Connect|%2|B").arg(QLatin1String(a.name), QLatin1String(a.address)));
        waiting = std::min(waiting + 1, int(HostSocket->WaitingPlaces));
        ASSERT_TRUE(WaitUntil([&] {
            return script.lines.contains(QStringLiteral("GameOn|%1|Client|Connected").arg(QLatin1String(a.name)))
                && HostSocket->WaitingCount() == waiting && HostSocket->pSocks.size() == waiting;
        }));
    }
    EXPECT_EQ(HostSocket->WaitingFrom(QStringLiteral("2001:db8:1:2::99")), 2);
    const auto ended = [&](const char* name) { return script.lines.contains(QStringLiteral("GameOn|%1|Client|Disconnect").arg(QLatin1String(name))); };
    EXPECT_TRUE(WaitUntil([&] { return ended("Pia"); }));
    EXPECT_FALSE(ended("Xan"));
    EXPECT_FALSE(ended("Quo") || ended("Rex") || ended("Sal"));
}

// Addresses in /24s of their own churning connections at the host's door as fast as they can,
// the room holding them all and a room they overfill: a player 100 or 250 ms away, each of its
// answers that late, still joins through the relay every time.
TEST_F(RelayTest, ARelayedPlayerFarAwayJoinsWhileACrowdChurnsAtTheHostsDoor)
{
    ASSERT_TRUE(Online());
    Host();
    const char* names[] = {"Dot", "Eve", "Flo", "Gus", "Ida", "Jan", "Kit", "Lou"};
    int next = 0;
    int firstOctet = 50;
    for (const int places : {cServer::MaxWaiting, 256}) {
        SCOPED_TRACE(places);
        HostSocket->WaitingPlaces = places;
        const int addresses = 300;
        auto crowd = std::make_unique<ConnectCrowd>(ConnectCrowd::Addresses(addresses, firstOctet), HostSocket->Port(),
                                                    ConnectCrowd::Mode::Churn);
        firstOctet += 2;
        ASSERT_TRUE(WaitUntil([&] { return crowd->Settled(HostSocket->WaitingCount(), places, cServer::ConnectTerms[0].burst) && HostSocket->AdmitsNewcomers(); },
                              kStreamWait))
            << crowd->made << " made";
        for (const int ms : {100, 250}) {
            SCOPED_TRACE(ms);
            auto bot = Joiner(names[next++]);
            const QString host = QStringLiteral("GameOn|Hal|Host");
            bot->Send(host + QStringLiteral("|Connect"));
            ASSERT_TRUE(bot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
            Away(ms);
            bot->Send(host + QStringLiteral("|Usr2|") + bot->name);
            ASSERT_TRUE(WaitUntil([&] {
                return bot->lines.contains(QStringLiteral("GameOn|Hal|Client|Chat|*Connected"))
                    || bot->lines.contains(QStringLiteral("GameOn|Hal|Client|Disconnect"));
            }, kStreamWait));
            ASSERT_FALSE(bot->lines.contains(QStringLiteral("GameOn|Hal|Client|Disconnect"))) << "pushed out before its hello was answered";
            Away(ms);
            bot->Send(host + GameLine::Usr3(bot->name, QStringLiteral("0"), QStringLiteral("27")));
            EXPECT_TRUE(WaitUntil([&] {
                return SeatOf(bot->name) >= 0 || bot->lines.contains(QStringLiteral("GameOn|Hal|Client|Disconnect"));
            }, kStreamWait));
            ASSERT_GE(SeatOf(bot->name), 0) << "pushed out before it was seated";
            bot.reset();
            ASSERT_TRUE(WaitUntil([] { return PlayerCount() == 1; }));
        }
        crowd.reset();
        ASSERT_TRUE(WaitUntil([&] { return HostSocket->WaitingCount() == 0; }, kStreamWait));
    }
}

TEST_F(RelayTest, StoppingTheHostOrLosingTheLobbyEndsEveryBridge)
{
    for (const bool loseLobby : {false, true}) {
        SCOPED_TRACE(loseLobby ? "lobby lost" : "host stopped");
        ASSERT_TRUE(Online());
        Host();
        auto dot = Joiner("Dot");
        auto cy = Joiner("Cy");
        for (Bot* bot : {dot.get(), cy.get()}) {
            bot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
            ASSERT_TRUE(bot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
            Identify(*bot);
        }
        ASSERT_TRUE(WaitUntil([&] { return PlayerCount() == 3; }));
        ASSERT_EQ(HostSocket->pSocks.size(), 2);

        if (loseLobby) {
            lobby.close();
            for (QTcpSocket* s : lobby.findChildren<QTcpSocket*>())
                s->abort();
            ASSERT_TRUE(WaitUntil([] { return !isOnline; }));
            EXPECT_TRUE(HostSocket->pSocks.isEmpty());
            EXPECT_TRUE(login->Offline()->isEnabled());
            // The host keeps hosting; the relayed seats are freed.
            EXPECT_EQ(login->HostButton()->text(), QStringLiteral("Stop"));
            EXPECT_TRUE(WaitUntil([] { return PlayerCount() == 1; }));
        } else {
            login->HostButton_Action();
            EXPECT_TRUE(HostSocket->pSocks.isEmpty());
            // The relayed players learn it from the lobby.
            EXPECT_TRUE(dot->WaitFor(QStringLiteral("NoHost|Hal")));
            EXPECT_TRUE(cy->WaitFor(QStringLiteral("NoHost|Hal")));
        }
        TearDown();
        SetUp();
    }
}

// True when any line the bot got begins with the text.
bool Heard(const Bot& bot, const QString& start)
{
    for (const QString& line : bot.lines) {
        if (line.startsWith(start))
            return true;
    }
    return false;
}

TEST_F(RelayTest, AForgedAddressInARelayedRequestTakesNoKeptSeat)
{
    ASSERT_TRUE(Online());
    Host();
    // Dot plays from 127.0.0.3 through the relay and drops during a round: his seat is kept.
    Bot dot(QStringLiteral("Dot"));
    ASSERT_TRUE(dot.LogInFrom(QStringLiteral("127.0.0.3"), lobby.serverPort()));
    ASSERT_TRUE(dot.LoggedIn());
    dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(dot.WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
    Identify(dot);
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1] == QLatin1String("Dot"); }));
    game->StartGame();
    ASSERT_TRUE(RoundOn);
    dot.Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
    ASSERT_TRUE(WaitUntil([&] { return game->Foot(1)->uName.isEmpty(); }));
    ASSERT_EQ(PlayerList[1], QStringLiteral("Dot"));
    EXPECT_EQ(HostSocket->HeldFor[1], QStringLiteral("127.0.0.3"));

    // Mal, from 127.0.0.2, puts Dot's address into his request and then gives Dot's name.
    Bot mal(QStringLiteral("Mal"));
    ASSERT_TRUE(mal.LogInFrom(QStringLiteral("127.0.0.2"), lobby.serverPort()));
    ASSERT_TRUE(mal.LoggedIn());
    mal.Send(QStringLiteral("GameOn|Hal|Host|Connect|127.0.0.3|B"));
    ASSERT_TRUE(mal.WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
    ASSERT_EQ(HostSocket->pSocks.size(), 1);
    EXPECT_EQ(HostSocket->pSocks[0]->PlayerIP, QStringLiteral("127.0.0.2"));
    mal.Send(QStringLiteral("GameOn|Hal|Host|Usr2|Dot"));
    mal.Send(QStringLiteral("GameOn|Hal|Host") + GameLine::Usr3(QStringLiteral("Dot"), QStringLiteral("0"), QStringLiteral("27")));
    EXPECT_TRUE(mal.WaitFor(QStringLiteral("GameOn|Hal|Client|Err:*Player already exists on this Host")));
    EXPECT_TRUE(mal.WaitFor(QStringLiteral("GameOn|Hal|Client|Disconnect")));
    EXPECT_TRUE(game->Foot(1)->uName.isEmpty());
    EXPECT_FALSE(Heard(mal, QStringLiteral("GameOn|Hal|Client|Deal|")));

    // Dot himself comes back and gets his seat and his cards.
    dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(WaitUntil([&] { return dot.lines.count(QStringLiteral("GameOn|Hal|Client|Connected|B")) == 2; }));
    dot.lines.clear();
    Identify(dot);
    EXPECT_TRUE(WaitUntil([&] { return game->Foot(1)->uName == QLatin1String("Dot"); }));
    EXPECT_TRUE(WaitUntil([&] { return Heard(dot, QStringLiteral("GameOn|Hal|Client|Deal|")); }));
}

// A lobby that passes every request of a peer (the stand-in lobby passes one at a time:
// LobbyFloodTest): a name that has said nothing keeps one bridge however often it asks, so the
// flood costs the host a line each, not a connection.
TEST_F(RelayTest, PlayersStillJoinWhileALobbyPeerFloodsRelayRequests)
{
    ScriptedLobby script;
    ASSERT_TRUE(OnlineTo(script));
    Host();
    HostSocket->JoinDeadline = 60000;   // only the limits may close anything here
    const QString request = QStringLiteral("GameOn|Mal|Host|Connect|127.0.0.9|B");
    const QString connected = QStringLiteral("GameOn|Mal|Client|Connected");
    const QString ended = QStringLiteral("GameOn|Mal|Client|Disconnect");
    script.Send(request);
    ASSERT_TRUE(WaitUntil([&] { return script.lines.count(connected) == 1; }));
    const QPointer<pSocket> bridge = HostSocket->Bridge(QStringLiteral("Mal"));
    ASSERT_FALSE(bridge.isNull());
    // A burst that would fill every place, then 20 a second while the others join: Mal never
    // says a line, so his bridge serves every request, each answered on its own.
    const int burst = 2 * cServer::MaxWaiting;
    for (int k = 0; k < burst; ++k)
        script.Send(request);
    script.Send(QStringLiteral("AdChat|burst"));
    // Read whole, however starved the machine; each request was answered as it was read.
    ASSERT_TRUE(WaitUntil([&] { return LobbySaid(QStringLiteral("burst")); }, kStreamWait));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.count(connected) == 1 + burst; }))
        << script.lines.count(connected) << " of " << 1 + burst;
    EXPECT_EQ(HostSocket->Bridge(QStringLiteral("Mal")), bridge.data());
    EXPECT_EQ(HostSocket->pSocks.size(), 1);
    EXPECT_FALSE(script.lines.contains(ended));
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, &script, [&] { script.Send(request); });
    flood.start(50);

    const int attempts = 8;
    int joined = 0;
    for (int k = 0; k < attempts; ++k) {
        DirectPlayer player(QStringLiteral("Player%1").arg(k));
        player.JoinFrom(QStringLiteral("127.0.2.%1").arg(k + 1), HostSocket->Port());
        if (!WaitUntil([&] { return PlayerList[1] == player.name; }))
            continue;
        ++joined;
        player.sock.Disconnect();
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    }
    EXPECT_GE(4 * joined, 3 * attempts) << joined << " of " << attempts;

    // A relayed player gets in too.
    script.Send(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.5|B"));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Dot|Client|Connected")); }));
    script.Send(QStringLiteral("GameOn|Dot|Host|Usr2|Dot"));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Dot|Client|Chat|*Connected")); }));
    script.Send(QStringLiteral("GameOn|Dot|Host") + GameLine::Usr3(QStringLiteral("Dot"), QStringLiteral("0"), QStringLiteral("27")));
    EXPECT_TRUE(WaitUntil([] { return PlayerList[1] == QLatin1String("Dot"); }));
    EXPECT_EQ(HostSocket->pSocks.size(), 2);
    EXPECT_EQ(HostSocket->Bridge(QStringLiteral("Mal")), bridge.data());
    EXPECT_FALSE(script.lines.contains(ended));
}

// A lobby passes relay requests faster than it takes the host's answers: past the unsent bound
// the host answers no more, so what it holds for the lobby stays bounded, and it goes on once
// the lobby reads again. A lower bound and a small window show the same with fewer requests.
//
// The lobby's end is kept small by its window, not by its receive buffer: a buffer cut down on
// the open connection holds less than the window it had already offered, so the kernel drops
// answers the host sent inside that window, and every later segment of the host (its answers
// sent again, its bare ACKs) lies past the lobby's window. Linux drops such a segment whole,
// acknowledgement and all (TcpExtBeyondWindow), so the host's ACKs of the requests never
// reach the lobby, which sends its requests again and again under the retransmission backoff
// until it reads again: the test waited out its 300 s. A window clamped from the first segment
// on is never offered past what the buffer holds.
TEST_F(RelayTest, RequestsGoUnansweredWhileTheLobbyLeavesTheAnswersUnread)
{
    const qint64 bound = 32 * 1024;
    const auto restore = qScopeGuard([] { LobbyClient::RelayUnsentBound = UnsentBound::MaxUnsent; });
    LobbyClient::RelayUnsentBound = bound;
    ScriptedLobby script;
    // Inherited by the connection the listener accepts.
    const int window = 4096;
    ASSERT_EQ(::setsockopt(int(script.server.socketDescriptor()), IPPROTO_TCP, TCP_WINDOW_CLAMP, &window, sizeof window), 0);
    ASSERT_TRUE(OnlineTo(script));
    Host();
    QTcpSocket* lobbysEnd = script.client->Socket();
    lobbysEnd->setReadBufferSize(4096);
    lobbysEnd->blockSignals(true);
    login->PlixSock()->Socket()->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
    // Requests in rounds, each taken whole by the host (its last line is lobby chat), until the
    // kernel's buffers on the way hold no more of the answers and they start to wait unsent.
    // Each request is refused at once with lines of its own: the asker is banned. A round is
    // one write; the host's receive buffer holds it whole.
    HostSocket->Ban(QStringLiteral("127.0.0.9"));
    const auto ask = [&](int requests, const QString& mark) {
        QStringList lines(requests, QStringLiteral("GameOn|Mal|Host|Connect|127.0.0.9|B"));
        lines << QStringLiteral("AdChat|") + mark;
        script.Send(lines.join(u'\r'));
        return WaitUntil([&] { return LobbySaid(mark); }, kStreamWait);
    };
    const qint64 answer = 65;
    const int round = int(bound / answer / 4);
    for (int r = 0; login->PlixSock()->BytesLeftToSend() == 0; ++r) {
        ASSERT_LT(r, 1000) << "the kernel took every answer";
        ASSERT_TRUE(ask(round, QStringLiteral("round %1").arg(r)));
    }
    // Twice as many answers as the bound holds.
    for (int asked = 0, r = 0; asked < int(2 * bound / answer); asked += round, ++r)
        ASSERT_TRUE(ask(round, QStringLiteral("more %1").arg(r)));
    EXPECT_LE(login->PlixSock()->BytesLeftToSend(), bound + 1024);
    EXPECT_GT(login->PlixSock()->BytesLeftToSend(), bound - 1024);

    // The lobby reads again: the next request is answered. The window the lobby's end opens
    // reaches the host with every line the lobby sends it meanwhile, so the host never waits
    // for its own probe of the closed window (a probe the kernel makes only after a backoff
    // that grows to minutes).
    lobbysEnd->setReadBufferSize(0);
    lobbysEnd->blockSignals(false);
    Q_EMIT lobbysEnd->readyRead();
    {
        QTimer nudge;
        QObject::connect(&nudge, &QTimer::timeout, &script, [&] { script.Send(QStringLiteral("AdChat|reading")); });
        nudge.start(100);
        ASSERT_TRUE(WaitUntil([&] { return login->PlixSock()->BytesLeftToSend() == 0; }, kStreamWait));
    }
    script.lines.clear();
    script.Send(QStringLiteral("GameOn|Mal|Host|Connect|127.0.0.9|B"));
    EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Mal|Client|Disconnect")); }));
    EXPECT_TRUE(isOnline);
}

TEST_F(RelayTest, ARelayedFastSenderIsSlowedAndNobodyIsDropped)
{
    // The windows alone, without the allowances that slow Dot far more (LobbyFloodTest).
    lobby.RelayTerms = {};
    const LineAllowance::Terms chat = HostSocket->ChatTerms;
    HostSocket->ChatTerms = {};
    const auto restore = qScopeGuard([&] { HostSocket->ChatTerms = chat; });
    ASSERT_TRUE(Online());
    Host();
    auto dot = Joiner();
    dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
    Identify(*dot);
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[1] == QLatin1String("Dot"); }));

    // Several times what the kernel's buffers on the way hold, so that the window slows Dot for
    // most of it: neither the lobby nor the host may let a link on the way overflow instead.
    QByteArray stream;
    while (stream.size() < 8 * 1024 * 1024)
        stream += dot->sock.Codec().Roll(QStringLiteral("GameOn|Hal|Host|Chat|")) + '\r';
    stream += dot->sock.Codec().Roll(QStringLiteral("GameOn|Hal|Host|Chat|the last line")) + '\r';
    const QLatin1String last("[Dot] the last line");
    const auto arrived = [&] { return testsupport::PaneText(*game->Chat()).contains(last); };
    {
        Streamer streamer(int(dot->sock.Socket()->socketDescriptor()), stream, false);
        // Not WaitUntil: its pauses between passes would make the host the slow reader. While the
        // stream flows only the pane's last line is read, which costs little.
        const ScrollField* chat = game->Chat();
        const auto lastShown = [&] { return chat->LineText(chat->LineCount() - 1).endsWith(last); };
        EXPECT_TRUE(RunUntil([&] { return !isOnline || dot->gone || lastShown(); }, kStreamWait));
        EXPECT_TRUE(RunUntil([&] { return streamer.Done(); }));
        EXPECT_EQ(streamer.Sent(), stream.size());
    }
    EXPECT_TRUE(isOnline);
    EXPECT_FALSE(dot->gone);
    EXPECT_TRUE(arrived());
    EXPECT_EQ(PlayerList[1], QStringLiteral("Dot"));
}

TEST_F(RelayTest, LinesForAPlayerWithoutABridgeGoNowhere)
{
    ScriptedLobby script;
    ASSERT_TRUE(OnlineTo(script));
    // Not hosting: "Host" lines are ignored.
    script.Send(QStringLiteral("GameOn|Dot|Host|Connect|10.1.2.3|B"));
    script.Send(QStringLiteral("AdChat|read"));
    ASSERT_TRUE(WaitUntil([&] {
        const ScrollField* pane = login->PlixChat();
        return pane->LineText(pane->LineCount() - 1).endsWith(QLatin1String("read"));
    }));
    Host();
    script.Send(QStringLiteral("GameOn|Nobody|Host|Usr2|Nobody"));
    script.Send(QStringLiteral("GameOn|Nobody|Host|Disconnect"));
    script.Send(QStringLiteral("NoLine|Nobody"));
    script.Send(QStringLiteral("AdChat|done"));
    ASSERT_TRUE(WaitUntil([&] {
        const ScrollField* pane = login->PlixChat();
        return pane->LineText(pane->LineCount() - 1).endsWith(QLatin1String("done"));
    }));
    EXPECT_TRUE(HostSocket->pSocks.isEmpty());
    EXPECT_EQ(PlayerCount(), 1);
}

// The joining side: this copy joins a host that a scripted lobby client plays.
TEST_F(RelayTest, JoiningThroughTheRelay)
{
    login->ConnectPanel()->SetValue(0);
    login->JoinName()->setText(QStringLiteral("Ann"));
    ASSERT_TRUE(Online());
    Bot hal(QStringLiteral("Hal"));
    hal.LogIn(lobby.serverPort());
    ASSERT_TRUE(hal.LoggedIn());
    hal.Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(WaitUntil([&] { return login->GetHostIdx(QStringLiteral("Hal")) >= 0; }));

    login->OnlineHosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    EXPECT_EQ(login->JoinIP()->text(), QStringLiteral("127.0.0.1:0"));
    login->JoinButton_Action();
    EXPECT_EQ(login->LastJoin, QStringLiteral("Hal"));
    EXPECT_FALSE(login->Offline()->isEnabled());
    ASSERT_TRUE(hal.WaitFor(QStringLiteral("GameOn|Ann|Host|Connect|127.0.0.1|B")));

    hal.Send(QStringLiteral("GameOn|Ann|Client|Connected"));
    ASSERT_TRUE(hal.WaitFor(QStringLiteral("GameOn|Ann|Host|Usr2|Ann")));
    ASSERT_TRUE(hal.WaitFor(QStringLiteral("GameOn|Ann|Host|Usr3|Ann|0|") + GetVersion() + QStringLiteral("||")));
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Leave"));
    hal.Send(QStringLiteral("GameOn|Ann|Client|Chat|Welcome to Quillory v27"));
    EXPECT_TRUE(WaitUntil([&] { return testsupport::PaneText(*game->Chat()).contains(QLatin1String("Welcome to Quillory v27")); }));
    // Lines of another host are not ours.
    hal.Send(QStringLiteral("GameOn|Zed|Client|Chat|not for you"));

    // The host withdraws: the join ends here.
    hal.Send(QStringLiteral("NoHost"));
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    EXPECT_TRUE(login->Offline()->isEnabled());
    EXPECT_TRUE(testsupport::PaneText(*game->Chat()).contains(QLatin1String("*Disconnected by host")));
    EXPECT_FALSE(testsupport::PaneText(*game->Chat()).contains(QLatin1String("not for you")));

    // A host no longer listed speaks to nobody through the lobby.
    hal.Send(QStringLiteral("GameOn|Ann|Client|Err:*Game Full"));
    hal.Send(QStringLiteral("GameOn|Ann|Client|Chat|a late line"));
    // Lobby chat on the same link: once it shows, the lines before it have been dealt with.
    hal.Send(QStringLiteral("ChatMe|after them"));
    ASSERT_TRUE(WaitUntil([&] {
        const ScrollField* pane = login->PlixChat();
        return pane->LineText(pane->LineCount() - 1).endsWith(QLatin1String("[Hal] after them"));
    }));
    EXPECT_FALSE(testsupport::PaneText(*game->Chat()).contains(QLatin1String("*Game Full")));
    EXPECT_FALSE(testsupport::PaneText(*game->Chat()).contains(QLatin1String("a late line")));
}

// A lobby that still carries the host's lines after the join has ended: one late refusal is
// shown, nothing after it.
TEST_F(RelayTest, OneLateRefusalIsShownAfterARelayedJoinEnds)
{
    login->ConnectPanel()->SetValue(0);
    login->JoinName()->setText(QStringLiteral("Ann"));
    ScriptedLobby script;
    OnlineThrough(script);
    script.Send(QStringLiteral("HostMe|Hal|127.0.0.1:*7000|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(WaitUntil([&] { return login->GetHostIdx(QStringLiteral("Hal")) >= 0; }));
    login->OnlineHosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    login->JoinButton_Action();
    ASSERT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Hal|Host|Connect")); }));
    script.Send(QStringLiteral("GameOn|Hal|Client|Connected|B"));
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Leave"); }));
    script.Send(QStringLiteral("NoHost|Hal"));
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));

    script.Send(QStringLiteral("GameOn|Hal|Client|Err:*Game Full"));
    ASSERT_TRUE(WaitUntil([&] { return testsupport::PaneText(*game->Chat()).endsWith(QLatin1String("*Game Full")); }));
    EXPECT_TRUE(login->LastJoin.isEmpty());
    script.Send(QStringLiteral("GameOn|Hal|Client|Err:*Private Game"));
    script.Send(QStringLiteral("GameOn|Hal|Client|Chat|a late line"));
    script.Send(QStringLiteral("ChatMe|Hal|after them"));
    ASSERT_TRUE(WaitUntil([&] {
        const ScrollField* pane = login->PlixChat();
        return pane->LineText(pane->LineCount() - 1).endsWith(QLatin1String("[Hal] after them"));
    }));
    EXPECT_FALSE(testsupport::PaneText(*game->Chat()).contains(QLatin1String("*Private Game")));
    EXPECT_FALSE(testsupport::PaneText(*game->Chat()).contains(QLatin1String("a late line")));
}

TEST_F(RelayTest, LosingTheLobbyEndsARelayedJoin)
{
    login->ConnectPanel()->SetValue(0);
    login->JoinName()->setText(QStringLiteral("Ann"));
    ASSERT_TRUE(Online());
    Bot hal(QStringLiteral("Hal"));
    hal.LogIn(lobby.serverPort());
    ASSERT_TRUE(hal.LoggedIn());
    hal.Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4"));
    ASSERT_TRUE(WaitUntil([&] { return login->GetHostIdx(QStringLiteral("Hal")) >= 0; }));
    login->OnlineHosts()->SetListIndex(login->GetHostIdx(QStringLiteral("Hal")));
    login->JoinButton_Action();
    ASSERT_TRUE(hal.WaitFor(QStringLiteral("GameOn|Ann|Host|Connect|127.0.0.1|B")));

    lobby.close();
    for (QTcpSocket* s : lobby.findChildren<QTcpSocket*>())
        s->abort();
    ASSERT_TRUE(WaitUntil([] { return !isOnline; }));
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
    EXPECT_EQ(game->Client()->Port(), 6900);
    EXPECT_TRUE(login->Offline()->isEnabled());
    EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Server offline"));
}

} // namespace

#include <QPointer>
#include <QScopeGuard>

#include "support/PaneText.h"
#include "LobbyHarness.h"
#include "LobbyPeer.h"
#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"
#include "protocol/LineSplitter.h"
#include "protocol/RelayLine.h"
#include "support/LongestLines.h"
#include "support/SlowLink.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// The stand-in lobby with scripted clients, a host listed with both marks and a relayed player,
// all with names of 23 letters.
class LongLineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(lobby.listen(QHostAddress::LocalHost, 0)); }

    std::unique_ptr<Bot> LoggedIn(const QString& name)
    {
        auto bot = std::make_unique<Bot>(name);
        bot->LogIn(lobby.serverPort());
        EXPECT_TRUE(bot->LoggedIn()) << name.toStdString();
        return bot;
    }
    // hal lists a game and dot asks it for the relay.
    bool Relayed(Bot& hal, Bot& dot, const QString& flags)
    {
        hal.Send(QStringLiteral("HostMe|*7000|1|0|0|0|0|0|0|4|") + flags);
        if (!WaitUntil([&] {
                const LobbyPeer* p = PeerOf(lobby, hal.name);
                return p && p->Host.listed;
            }))
            return false;
        dot.Send(RelayLine::HostConnect(PeerOf(lobby, hal.name)->Host.listedName));
        return hal.WaitFor(QStringLiteral("GameOn|") + dot.name + QStringLiteral("|Host|Connect|127.0.0.1|B"));
    }

    FakePlatform platform;
    LobbyServer lobby;
};

// The network cuts a host's long line after more than 512 bytes and the lobby reads that piece
// and waits for the rest: the longest line a host sends its relayed player arrives whole, more
// than the bound is still a flood.
TEST_F(LongLineTest, ALongLineInTwoPiecesIsCarriedAndMoreThanTheBoundStillFloods)
{
    const QString deal = GameLine::Deal(longest::EightDecks());
    const struct
    {
        const char* why;
        QChar host;
        QChar player;
        bool honest;
    } cases[] = {{"every card of eight decks in one line", u'H', u'P', true},
                 {"more than the bound without a return", u'I', u'Q', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto hal = LoggedIn(longest::Name(c.host));
        auto dot = LoggedIn(longest::Name(c.player));
        ASSERT_TRUE(Relayed(*hal, *dot, QStringLiteral("#*")));
        QPointer<LobbyPeer> halsEnd = PeerOf(lobby, hal->name);
        const QByteArray bytes = c.honest ? hal->sock.Codec().Roll(RelayLine::ToClient(dot->name, deal)) + '\r'
                                          : QByteArray(LineSplitter::FloodLimit + 1, 'x');
        ASSERT_GT(bytes.size(), 2000);
        const qsizetype first = 600;
        hal->sock.Socket()->write(bytes.first(first));
        hal->sock.Socket()->flush();
        ASSERT_TRUE(WaitUntil([&] { return !halsEnd || halsEnd->Held() >= first; }));
        ASSERT_TRUE(halsEnd);
        hal->sock.Socket()->write(bytes.sliced(first));
        hal->sock.Socket()->flush();
        if (c.honest) {
            EXPECT_TRUE(dot->WaitFor(RelayLine::ToClient(longest::Listed(c.host), deal)));
            EXPECT_FALSE(hal->gone);
        } else {
            EXPECT_TRUE(WaitUntil([&] { return hal->gone; }));
        }
        EXPECT_FALSE(dot->gone);
    }
}

// The lobby puts the sender's name where the addressee's stood: a line just under the bound
// from a player with a long name to a host with a short one would pass it. The lobby does not
// send it (its addressee would take it for a flood); the next line goes as ever.
TEST_F(LongLineTest, ARelayedLineTheNameWouldTakePastTheBoundIsLeftOut)
{
    auto hal = LoggedIn(QStringLiteral("H"));
    auto dot = LoggedIn(longest::Name(u'P'));
    ASSERT_TRUE(Relayed(*hal, *dot, QString()));
    const QString head = QStringLiteral("GameOn|H|Host|Chat|");
    const QString longLine = head + QString(LineCodec::MaxText - head.size(), u'w');
    dot->Send(longLine);
    dot->Send(head + QStringLiteral("after"));
    const QString after = RelayLine::ToHost(dot->name, GameLine::Chat(QStringLiteral("after")));
    ASSERT_TRUE(hal->WaitFor(after));
    EXPECT_EQ(hal->lines.filter(QStringLiteral("|Host|Chat|")), QStringList{after});
    EXPECT_FALSE(hal->gone || dot->gone);
}

// The program hosting at the lobby as a player's relay, and the player, each reaching the lobby
// over a slow line that hands lines over in segments of 536 bytes: table chat of full length
// from both, with names of 23 letters and the host listed with both marks, crosses every link
// whole, and nobody is taken for a flood.
class SlowRelayTest : public HostingLobbyTest
{
};

TEST_F(SlowRelayTest, FullLengthTableChatCrossesSlowLinksBothWays)
{
    const QString hostName = longest::Name(u'H');
    const QString listed = longest::Listed(u'H');
    SlowLink hostLine(lobby.serverPort());
    SlowLink playerLine(lobby.serverPort());
    login->PlixSock()->SetPort(hostLine.Port());
    login->HostName()->setText(hostName);
    login->MaxOption()->Tag = 3;
    Partners = true;
    login->HostPass()->setText(QStringLiteral("pw"));
    const auto restore = qScopeGuard([&] {
        Partners = false;
        login->HostPass()->clear();
    });
    ASSERT_TRUE(Online());
    login->HostButton_Action();
    ASSERT_EQ(login->HostButton()->text(), QStringLiteral("Stop"));
    ASSERT_TRUE(WaitUntil([&] {
        const LobbyPeer* p = PeerOf(lobby, hostName);
        return p && p->Host.listedName == listed;
    }));

    Bot dot(longest::Name(u'P'));
    dot.LogIn(playerLine.Port());
    ASSERT_TRUE(dot.LoggedIn());
    dot.Send(RelayLine::HostConnect(listed));
    ASSERT_TRUE(dot.WaitFor(QStringLiteral("GameOn|") + listed + QStringLiteral("|Client|Connected|B")));
    dot.Send(RelayLine::ToHost(listed, GameLine::Usr2(dot.name)));
    ASSERT_TRUE(dot.WaitFor(RelayLine::ToClient(listed, GameLine::Chat(GameLine::Connected()))));
    dot.Send(RelayLine::ToHost(listed, GameLine::Usr3(dot.name, QStringLiteral("0"), QStringLiteral("27"),
                                                      QStringLiteral("pw"))));
    ASSERT_TRUE(WaitUntil([&] { return SeatOf(dot.name) > 0; }));

    const int n = 100;
    QStringList fromDot, fromHost;
    for (int k = 0; k < n; ++k) {
        dot.Send(RelayLine::ToHost(listed, GameLine::Chat(longest::Chat(k))));
        game->Send()->setText(longest::Chat(k));
        game->Send_EnterKey();
        fromDot << RelayLine::ToClient(listed, GameLine::Chat(GameLine::Words(dot.name, longest::Chat(k))));
        fromHost << RelayLine::ToClient(listed, GameLine::Chat(GameLine::Words(hostName, longest::Chat(k))));
    }
    ASSERT_GT(fromHost.first().size() * 2 + 6, 512);
    const auto said = [&](const QString& name) {
        return dot.lines.filter(QStringLiteral("|Client|Chat|[") + name + QStringLiteral("] "));
    };
    EXPECT_TRUE(RunUntil([&] { return dot.gone || !isOnline || (said(hostName).size() == n && said(dot.name).size() == n); },
                         testsupport::kStreamWait));
    EXPECT_EQ(said(dot.name), fromDot);
    EXPECT_EQ(said(hostName), fromHost);
    // The host took each of Dot's lines (it sent each back), and shows them.
    EXPECT_TRUE(testsupport::PaneText(*game->Chat()).contains(GameLine::Words(dot.name, longest::Chat(n - 1))));
    EXPECT_TRUE(isOnline);
    EXPECT_FALSE(dot.gone);
    EXPECT_GT(SeatOf(dot.name), 0);
    EXPECT_FALSE(testsupport::PaneText(*game->Chat()).contains(QStringLiteral("Data Flood")));
    EXPECT_FALSE(testsupport::PaneText(*login->PlixChat()).contains(QStringLiteral("Data Flood")));
}

} // namespace

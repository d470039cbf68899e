/*
 * Drives a live host through its harness over real loopback sockets and checks how it treats
 * connecting and joined peers: refusals with their "Err:" texts, join deadlines, floods, bans,
 * duplicate names, stopping, relays and a player leaving on turn. Each TEST_F gets a fresh
 * HostTest fixture with `server` listening on `port`, and tests also read and set the host's
 * globals such as PlayerList, GameOn, TurnIdx and the deck. A Peer records what it receives in
 * `lines`, the texts of "Err:" lines in `errs`, and whether the host closed it in `closed`.
 * Table-driven tests call ResetTable before each case, so a case's setup never leaks into the
 * next.
 */
#include <QTcpServer>
#include <QTimer>

#include "HostHarness.h"
#include "protocol/FirstLine.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// Nothing more arrives for a moment: a late extra line would show here.
bool StaysQuiet(const Peer& peer, int count)
{
    // False as soon as the peer holds more than `count` lines within 150 ms; with count 1 and one
    // line taken, a second arrival fails it.
    return NeverWithin([&] { return peer.lines.size() > count; }, 150);
}

using HostServer = HostTest;

// ---- Refusals

struct Refusal
{
    // Label given to SCOPED_TRACE, so a failing case names itself.
    const char* name;
    // May be null: the case then runs on the table just as ResetTable leaves it.
    std::function<void(HostTest&)> setUp;
    // What the peer sends once connected; the host must answer it only with the expected refusal.
    std::function<void(Peer&)> script;
    // Compared against the whole of `errs`, so exactly one "Err:" line may arrive.
    QString expected;   // the text of the "Err:" line
};

class HostRefusals : public HostTest
{
protected:
    void SetUp() override
    {
        // The base setup comes first, since it provides `server`; the connect terms can only be
        // changed after it.
        HostTest::SetUp();
        // Many refusals in a row to this machine: what they are, not how many a connect charge allows.
        server->SetConnectTerms({});
    }
};

TEST_F(HostRefusals, EachRefusalClosesWithItsLineAndSeatsNobody)
{
    // The refusal for anything other than a proper identification, including an older copy when
    // the wild option is on.
    const QString version = QStringLiteral("*This Host requires ZNK v27");
    // Builds a script that identifies with version "27"; nullopt sends no password field, while
    // QString() sends an empty one, and the two are separate cases below.
    const auto usr3 = [](const QString& name, std::optional<QString> pw = std::nullopt) {
        return [name, pw](Peer& p) { p.SendUsr3(name, QStringLiteral("27"), pw); };
    };
    // With this password set, only exactly "123" is taken: "12", "124", "1234", an empty or a
    // missing one are all refused.
    const auto setPassword = [](HostTest&) { HostPassword = QStringLiteral("123"); };
    const std::vector<Refusal> cases = {
        {"chat before identifying", nullptr, [](Peer& p) { p.Send(QStringLiteral("|Chat|hello")); }, version},
        {"a move before identifying", nullptr, [](Peer& p) { p.Send(QStringLiteral("|Draw|")); }, version},
        {"usr3 with three fields", nullptr, [](Peer& p) { p.Send(QStringLiteral("|Usr3|Ann|0704213005|27")); },
         version},
        {"older copy while the wild book is on",
         [](HostTest&) { AppMenus::WildOption()->Tag = 1; },
         [](Peer& p) { p.SendRaw("|Usr2|Oldie\r"); }, version},
        {"no password", setPassword, usr3(QStringLiteral("Ann")), QStringLiteral("*Private Game")},
        {"five fields, no password field", setPassword,
         [](Peer& p) { p.Send(QStringLiteral("|Usr3|Ann|0704213005|27||")); }, QStringLiteral("*Private Game")},
        {"wrong password", setPassword, usr3(QStringLiteral("Ann"), QStringLiteral("124")),
         QStringLiteral("*Private Game")},
        {"a prefix of the password", setPassword, usr3(QStringLiteral("Ann"), QStringLiteral("12")),
         QStringLiteral("*Private Game")},
        {"the password and more", setPassword, usr3(QStringLiteral("Ann"), QStringLiteral("1234")),
         QStringLiteral("*Private Game")},
        {"empty password", setPassword, usr3(QStringLiteral("Ann"), QString()), QStringLiteral("*Private Game")},
        {"underscore in the name", nullptr, usr3(QStringLiteral("Ann_B")), QStringLiteral("*Invalid player name")},
        {"two words", nullptr, usr3(QStringLiteral("Ann Bee")), QStringLiteral("*Invalid player name")},
        {"24 characters", nullptr, usr3(QStringLiteral("Abcdefghijklmnopqrstuvwx")),
         QStringLiteral("*Invalid player name")},
        {"usr2 with a bad name", nullptr, [](Peer& p) { p.Send(QStringLiteral("|Usr2|[Hold]")); },
         QStringLiteral("*Invalid player name")},
        {"the host's own name", nullptr, usr3(QStringLiteral("Hosty")),
         QStringLiteral("*Player already exists on this Host")},
        {"the host's own name in other letters", nullptr, usr3(QStringLiteral("hOSTY")),
         QStringLiteral("*Player already exists on this Host")},
        {"a live player's name",
         [](HostTest& t) { t.Seat(2, QStringLiteral("Bob")); }, usr3(QStringLiteral("Bob")),
         QStringLiteral("*Player already exists on this Host")},
        {"the seats are full",
         [](HostTest& t) {
             // One seat, and Bob takes it, so Ann finds the table full.
             MaxPlayers = 1;
             t.Seat(1, QStringLiteral("Bob"));
         },
         usr3(QStringLiteral("Ann")), QStringLiteral("*Game Full")},
        {"joins only before the start, game running", [](HostTest&) { GameOn = true; },
         usr3(QStringLiteral("Ann")), QStringLiteral("*Game Full")},
    };
    // Every case opens a new connection; the fixture's server serves them all in turn.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the globals each setUp may have changed (password, MaxPlayers, GameOn, seats,
        // wild option).
        ResetTable();
        if (c.setUp)
            c.setUp(*this);
        // Snapshot taken after setUp, so a seat the case itself places (Bob) is part of what must
        // stay unchanged.
        const auto seats = PlayerList;
        Peer peer;
        ASSERT_TRUE(peer.Open(port));
        c.script(peer);
        EXPECT_TRUE(peer.WaitClosed());
        EXPECT_EQ(peer.errs, QStringList{c.expected});
        // Any line besides the refusal is a failure; the join of the received lines is printed to
        // show what leaked.
        EXPECT_TRUE(peer.lines.isEmpty()) << peer.lines.join(u',').toStdString();
        EXPECT_EQ(PlayerList, seats);
        // The refused connection must not linger in the server's list of player sockets.
        EXPECT_TRUE(server->cSocks.isEmpty());
    }
}

TEST_F(HostRefusals, OnConnectBannedAddressesAndAFullTableAreRefused)
{
    const struct
    {
        const char* name;
        std::function<void()> setUp;
        QString expected;
    } cases[] = {
        {"banned address", [this] { server->Ban(QStringLiteral("127.0.0.1")); },
         QStringLiteral("*Banned by Host")},
        {"as many joined as the table takes", [] { MaxUsers = 0; }, QStringLiteral("*Game Full")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTable();
        // Runs before any connection, so the refusal happens at connect, before the peer says a
        // word.
        c.setUp();
        // As a change of the table's size does: the door is told.
        server->PublishFull();
        Peer peer;
        ASSERT_TRUE(peer.Open(port));
        // It says nothing: the host speaks first only to refuse.
        EXPECT_TRUE(peer.WaitClosed());
        EXPECT_EQ(peer.errs, QStringList{c.expected});
    }
}

TEST_F(HostRefusals, APlainClientSpeakingInTheClearIsClosedWithoutAReply)
{
    // None of these is a hello the host accepts, so each must be dropped without any bytes back.
    const QByteArray garbage[] = {"|Chat|x\r", "hello\r", "err:lower\r", "znk2junk\r"};
    for (const QByteArray& bytes : garbage) {
        SCOPED_TRACE(bytes.toStdString());
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(raw.waitForConnected(kWait));
        raw.write(bytes);
        raw.flush();
        // A raw QTcpSocket is used instead of a Peer, so the close is seen only as the socket
        // state going unconnected.
        EXPECT_TRUE(WaitUntil([&] { return raw.state() == QAbstractSocket::UnconnectedState; }));
        // Not even an "Err:" line: unlike the refusals above, the host says nothing here.
        EXPECT_TRUE(raw.readAll().isEmpty());
        EXPECT_TRUE(server->cSocks.isEmpty());
    }
}

// ---- The names a joining copy tries

// The host seats every name the joining copy's rule takes and refuses every other as an invalid
// name, whether at the hello (its ASCII form) or at the identification (the name as typed). The
// player answers the host's "*Connected" 100 ms late, as one on the network would.
TEST_F(HostRefusals, TheHostSeatsExactlyTheNamesAJoiningCopyTries)
{
    const struct
    {
        // Escaped bytes keep the test source ASCII; QString::fromUtf8 turns them into the name.
        const char* name;   // UTF-8
        bool joins;
    } cases[] = {
        {"Zed", true},
        {"Abcdefghijklmnopqrstuvw", true},
        {"Abcdefghijklmnopqrstuvwx", false},
        {"Gro\xC3\x9Fmeisterschaftspiel", true},
        {"Gro\xC3\x9Fmeisterschaftsspiel", false},
        {"\xC3\x86sa", true},
        {"\xC3\xB7\xC3\xB7", false},
        {"\xC3\x97" "1", true},
        {"\xC3\x89mile", true},
        {"\xC3\xBF" "1", true},
        {"\xC3\x89lodie \xC3\x81lvarez", false},
        {"Abcdefghijklmnopqrstuvw\xC3\xB7", false},   // the hello's 23 letters pass, not the 24
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Ties the table to the joining copy's own rule, so the host is checked against that rule
        // and not just against this list.
        EXPECT_EQ(GameLine::Joinable(name), c.joins);
        Peer peer;
        ASSERT_TRUE(peer.Open(port));
        peer.Hello(name);
        // The host either greets the hello or closes on it; waiting for either keeps both outcomes
        // on one path.
        ASSERT_TRUE(WaitUntil([&] { return !peer.lines.isEmpty() || peer.closed; }));
        if (!peer.closed) {
            // The only greeting is the "*Connected" chat line, wrapped the same way GameLine::Chat
            // builds it.
            ASSERT_EQ(peer.lines, QStringList{GameLine::Chat(GameLine::Connected())});
            // The reply is scheduled on the peer, so the loop keeps running during the 100 ms and
            // the host sees a late identification.
            QTimer::singleShot(100, &peer, [&] { peer.SendUsr3(name, QStringLiteral("27")); });
            // Ends when the name is seated or the host closes, whichever comes first.
            ASSERT_TRUE(WaitUntil([&] { return server->Get(name) != nullptr || peer.closed; }));
        }
        const bool seated = server->Get(name) != nullptr;
        EXPECT_EQ(seated, c.joins);
        if (seated) {
            peer.sock.Disconnect();
            // Waits until both the socket and the seat are gone, so each case starts with no
            // player left from the one before.
            ASSERT_TRUE(WaitUntil([&] { return !server->Get(name) && SeatOf(name) < 0; }));
        } else {
            EXPECT_TRUE(peer.WaitClosed());
            // A name refused at either stage gets this same text.
            EXPECT_EQ(peer.errs, QStringList{QStringLiteral("*Invalid player name")});
        }
    }
}

// ---- Deadline

TEST_F(HostServer, AConnectionThatDoesNotIdentifyItselfIsClosedAtTheDeadline)
{
    // Short deadline so the close comes quickly; no line is ever sent.
    server->JoinDeadline = 100;
    Peer silent;
    ASSERT_TRUE(silent.Open(port));
    EXPECT_TRUE(silent.WaitClosed());
    // The deadline closes silently: no "Err:" line and no other line.
    EXPECT_TRUE(silent.errs.isEmpty());
    EXPECT_TRUE(silent.lines.isEmpty());
}

// The handshake has the usual deadline, so a slow machine cannot make it miss it; the test's own
// clock then brings the deadline on.
TEST_F(HostServer, TheDeadlineStillHoldsAfterTheFirstIdentification)
{
    Peer peer;
    ASSERT_TRUE(peer.Open(port));
    peer.Send(GameLine::Usr2(QStringLiteral("Ann")));
    ASSERT_TRUE(peer.WaitLines(1));
    EXPECT_EQ(peer.lines, QStringList{"|Chat|*Connected"});
    // The one cSocket child is the connection still waiting for "|Usr3|".
    const QList<cSocket*> waiting = server->findChildren<cSocket*>();
    ASSERT_EQ(waiting.size(), 1);
    KillTimer* deadline = waiting.front()->TimeOut();
    // After a first "|Usr2|" the connection still has a running deadline timer.
    ASSERT_NE(deadline, nullptr);
    EXPECT_TRUE(deadline->isActive());
    // No "|Usr3|" follows until the deadline: closed without a word, and nothing seated.
    deadline->Reset(0);
    EXPECT_TRUE(peer.WaitClosed());
    EXPECT_TRUE(peer.errs.isEmpty());
    // Seat 1, the first a joiner would take, stays empty.
    EXPECT_EQ(PlayerList[1], QString());
}

TEST_F(HostServer, RepeatingTheFirstIdentificationDoesNotKeepTheConnectionOpen)
{
    // If a repeated "|Usr2|" restarted the deadline, the loop below would keep the connection open
    // long past 300 ms.
    server->JoinDeadline = 300;
    Peer peer;
    ASSERT_TRUE(peer.Open(port));
    // Every answer prompts the next "|Usr2|": only the first may restart the deadline.
    QObject::connect(&peer.sock, &PlixSocket::CmdReceived, &peer,
                     [&](const QString&, const QString&) { peer.Send(GameLine::Usr2(QStringLiteral("Ann"))); });
    peer.Send(GameLine::Usr2(QStringLiteral("Ann")));
    // The 20 s bound is far above the deadline, so only an endless restart makes this fail.
    EXPECT_TRUE(WaitUntil([&] { return peer.closed; }, 20000));
}

TEST_F(HostServer, AJoinedPlayerHasNoDeadline)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    cSocket* sock = server->Get(QStringLiteral("Ann"));
    ASSERT_NE(sock, nullptr);
    // Once joined, the socket holds no deadline timer at all.
    EXPECT_EQ(sock->TimeOut(), nullptr);
    EXPECT_EQ(sock->UserName, QStringLiteral("Ann"));
}

// ---- Floods and errors

TEST_F(HostServer, AnUnjoinedFlooderIsBannedAndRefusedOnItsNextConnect)
{
    Peer flooder;
    ASSERT_TRUE(flooder.Open(port));
    // One byte over the first-line limit before any identification counts as a flood.
    flooder.SendRaw(QByteArray(FirstLine::MaxBytes + 1, 'x'));
    EXPECT_TRUE(flooder.WaitClosed());
    // An unjoined flooder is banned by address, and the chat names the address.
    EXPECT_TRUE(server->Banned(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Error: Data Flood from IP: 127.0.0.1")));

    Peer again;
    ASSERT_TRUE(again.Open(port));
    EXPECT_TRUE(again.WaitClosed());
    // The ban holds for the next connection from the same address, refused at connect.
    EXPECT_EQ(again.errs, QStringList{"*Banned by Host"});
}

TEST_F(HostServer, AJoinedFlooderIsNamedNotBannedAndLosesItsSeat)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    // After joining, the limit is the line splitter's, and the chat names the player instead of an
    // address.
    ann->SendRaw(QByteArray(LineSplitter::FloodLimit + 1, 'x'));
    EXPECT_TRUE(ann->WaitClosed());
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Error: Data Flood from Player: Ann")));
    // A joined flooder loses its seat, but its address is not banned.
    EXPECT_FALSE(server->Banned(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    EXPECT_TRUE(server->cSocks.isEmpty());
}

TEST_F(HostServer, AnErrLineOrAnUndecodableLineFromAPlayerDropsIt)
{
    // An "Err:" line sent to the host, and a line the host cannot decode; either drops a joined
    // player.
    const QByteArray lines[] = {"Err:*nonsense\r", "znk201ZZ\r"};
    for (const QByteArray& bytes : lines) {
        SCOPED_TRACE(bytes.toStdString());
        // A fresh Ann each time, since the previous one was dropped; seat 1 is reused.
        auto ann = Joined(QStringLiteral("Ann"));
        ASSERT_TRUE(ann);
        ann->SendRaw(bytes);
        EXPECT_TRUE(ann->WaitClosed());
        EXPECT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    }
}

TEST_F(HostServer, WaitingConnectionsAreBounded)
{
    // A small room, filled from as many addresses: only the room closes anything here, and with
    // no grace its oldest place gives way at once.
    const int places = 8;
    server->WaitingPlaces = places;
    server->PlaceGrace = 0;
    server->JoinDeadline = 60000;
    std::vector<std::unique_ptr<Peer>> peers;
    for (int k = 0; k < places; ++k) {
        // One address per waiting connection, so nothing tied to a single address closes one.
        peers.push_back(PeerFrom(QStringLiteral("127.0.3.%1").arg(k + 1), port));
        ASSERT_TRUE(peers.back());
    }
    // The room holds all eight before the extra connection arrives.
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == places; }));
    // One more: the longest waiting connection is closed unanswered to make room for it.
    auto extra = PeerFrom(QStringLiteral("127.0.3.100"), port);
    ASSERT_TRUE(extra);
    // The first opened is the longest waiting, so it is the one closed, without any "Err:" line.
    EXPECT_TRUE(peers.front()->WaitClosed());
    EXPECT_TRUE(peers.front()->errs.isEmpty());
    EXPECT_EQ(server->WaitingCount(), places);
    for (size_t k = 1; k < peers.size(); ++k)
        EXPECT_FALSE(peers[k]->closed);
    EXPECT_FALSE(extra->closed);
    // The newcomer that took the freed place can still complete a join.
    EXPECT_TRUE(extra->JoinCurrent(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
}

// ---- The same name twice

TEST_F(HostServer, TwoConnectionsWithOneNameNeverShareASeat)
{
    Peer a, b;
    ASSERT_TRUE(a.Open(port));
    ASSERT_TRUE(b.Open(port));
    a.Send(GameLine::Usr2(QStringLiteral("Ann")));
    b.Send(GameLine::Usr2(QStringLiteral("Ann")));
    ASSERT_TRUE(a.WaitLines(1));
    ASSERT_TRUE(b.WaitLines(1));
    a.SendUsr3(QStringLiteral("Ann"), QStringLiteral("27"));
    // Names collide regardless of letter case: "ANN" meets the seated "Ann".
    b.SendUsr3(QStringLiteral("ANN"), QStringLiteral("27"));
    EXPECT_TRUE(b.WaitClosed());
    EXPECT_EQ(b.errs, QStringList{"*Player already exists on this Host"});
    // Ann alone holds seat 1; the second connection takes no seat.
    EXPECT_EQ(PlayerList[1], QStringLiteral("Ann"));
    EXPECT_EQ(PlayerList[2], QString());
    EXPECT_EQ(server->cSocks.size(), 1);
    EXPECT_FALSE(a.closed);
}

// ---- Kill, Stop, Send

TEST_F(HostServer, KillWithBanOfALocalPlayerWithoutABridgeBansNobody)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    // Ban requested, but the loopback player's address is still not banned.
    server->Kill(QStringLiteral("Ann"), true);
    EXPECT_TRUE(ann->WaitClosed());
    EXPECT_FALSE(server->Banned(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    // A name without a connection: nothing at all.
    server->Kill(QStringLiteral("Nobody"), true);
    EXPECT_FALSE(server->Banned(QStringLiteral("127.0.0.1")));
}

TEST_F(HostServer, StopClosesPlayersAndHandshakesAlike)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    Peer waiting;
    ASSERT_TRUE(waiting.Open(port));
    ASSERT_TRUE(WaitUntil([&] { return server->WaitingCount() == 1; }));
    server->Stop();
    // Stop ends listening and clears the hosting flags as well as the socket list.
    EXPECT_FALSE(server->IsListening());
    EXPECT_FALSE(isHost);
    EXPECT_FALSE(server->wasOnline);
    EXPECT_TRUE(server->cSocks.isEmpty());
    EXPECT_TRUE(ann->WaitClosed());
    // The waiting, unidentified connection is closed just like the joined player.
    EXPECT_TRUE(waiting.WaitClosed());
    // Too late to join a table that closed.
    waiting.SendUsr3(QStringLiteral("Bob"), QStringLiteral("27"));
    EXPECT_EQ(PlayerList[2], QString());
}

TEST_F(HostServer, BroadcastsReachJoinedPlayersOnlyAndSendButCarriesTheTurnSeatStatus)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto bob = Joined(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    Peer waiting;
    // Never identifies, so it must receive none of the broadcasts below.
    ASSERT_TRUE(waiting.Open(port));
    ASSERT_TRUE(ann->WaitFor(QStringLiteral("|AddP|Bob")));
    // Empties what each has received so far, so the expectations below see only these sends.
    ann->Take();
    bob->Take();

    RoundOn = true;
    TurnIdx = 2;   // Bob
    game->Foot(2)->Cards = {1, 2, 3};
    game->Foot(2)->Enabled = true;
    // One send holding two lines split by "\r" arrives as two separate lines.
    server->Send(QStringLiteral("|Chat|*one\r|Chat|*two"));
    // Goes to everyone except Ann and, with Bob on turn holding 3 cards, follows it with Bob's
    // seat status line to the same receivers.
    server->SendBut(QStringLiteral("Ann"), QStringLiteral("|NoFo|Ann"));
    // Everyone except Bob, with no status line after it.
    server->SendButNot(QStringLiteral("Bob"), QStringLiteral("|Chat|*three"));
    ASSERT_TRUE(ann->WaitLines(3));
    ASSERT_TRUE(bob->WaitLines(4));
    EXPECT_EQ(ann->lines, (QStringList{"|Chat|*one", "|Chat|*two", "|Chat|*three"}));
    EXPECT_EQ(bob->lines, (QStringList{"|Chat|*one", "|Chat|*two", "|NoFo|Ann", "|Host|Bob|[ 3 cards in Hand ]"}));
    // The host's own label for seat 2 shows the same status it sent.
    EXPECT_EQ(game->HostMsg(2)->text(), QStringLiteral("[ 3 cards in Hand ]"));
    EXPECT_TRUE(StaysQuiet(waiting, 0));
    // Lookup by name ignores letter case; an unknown name gives null.
    EXPECT_EQ(server->Get(QStringLiteral("bob")), server->Get(QStringLiteral("Bob")));
    EXPECT_EQ(server->Get(QStringLiteral("Cy")), nullptr);
}

TEST_F(HostServer, SendButWithTheHostOnTurnLeavesItsOwnStatusLabel)
{
    auto ann = Joined(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    ASSERT_TRUE(ann->WaitFor(QStringLiteral("|RemP|[Hold2]")));
    ann->Take();
    // The host's own label is set first, so the check below shows SendBut does not overwrite it.
    game->HostMsg(0)->setText(QStringLiteral("[ Your Turn ]"));
    // One card in hand gives the singular "[ 1 card in Hand ]" in the line to Ann.
    game->Hand()->Add(5);
    game->Foot(0)->Enabled = true;
    TurnIdx = 0;
    server->SendBut(QStringLiteral("Hosty"), QStringLiteral("|Chat|*x"));
    ASSERT_TRUE(ann->WaitLines(2));
    EXPECT_EQ(ann->lines, (QStringList{"|Chat|*x", "|Host|Hosty|[ 1 card in Hand ]"}));
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Your Turn ]"));
}

// ---- A player on turn who leaves

TEST_F(HostServer, APlayerWhoLeavesOnTurnBeforeDrawingHasItsTurnFinished)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto bob = Joined(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(ann->WaitFor(QStringLiteral("|AddP|Bob")));
    GameOn = true;
    RoundOn = true;
    TurnIdx = 1;
    WhoTurn = QStringLiteral("Ann");
    // Cards come off the end of the deck: two leave it, 14 goes to Ann's cards and 13 onto the
    // pile, leaving {10, 11, 12}.
    RndDeck = {10, 11, 12, 13, 14};
    game->Foot(1)->Cards = {1, 2};
    game->Foot(1)->Enabled = true;
    // NoDraw set makes this the case before drawing, so the host finishes the turn with a draw and
    // a discard.
    game->Foot(1)->NoDraw = true;
    game->Foot(2)->Cards = {3};
    game->Foot(2)->Enabled = true;
    bob->Take();

    ann->sock.Disconnect();
    ASSERT_TRUE(bob->WaitFor(QStringLiteral("|Turn|Bob")));
    EXPECT_EQ(RndDeck, (QVector<int32_t>{10, 11, 12}));
    EXPECT_EQ(game->Foot(1)->Cards, (QVector<int32_t>{1, 2, 14}));
    EXPECT_EQ(Discards, QVector<int32_t>{13});
    // The seat stays kept for Ann, struck.
    EXPECT_EQ(PlayerList[1], QStringLiteral("Ann"));
    EXPECT_FALSE(game->Strike(1)->isHidden());
    // The struck seat keeps Ann's name in PlayerList, but the seat's user name is cleared.
    EXPECT_EQ(game->Foot(1)->uName, QString());
    // The order seen by Bob: removal, status, the discard of 13 from seat 1, status again, then
    // Bob's turn.
    EXPECT_EQ(bob->lines, (QStringList{"|RemP|Ann", "|Host|Ann|[ 3 cards in Hand ]", "|DisC|13|1",
                                       "|Host|Ann|[ 3 cards in Hand ]", "|Turn|Bob"}));
    EXPECT_EQ(TurnIdx, 2);
    EXPECT_EQ(WhoTurn, QStringLiteral("Bob"));
}

TEST_F(HostServer, APlayerWhoLeavesOnTurnAfterDrawingDiscardsOneOfItsCards)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto bob = Joined(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(ann->WaitFor(QStringLiteral("|AddP|Bob")));
    GameOn = true;
    RoundOn = true;
    TurnIdx = 1;
    WhoTurn = QStringLiteral("Ann");
    RndDeck = {10, 11, 12};
    // Without NoDraw the turn counts as drawn: the deck stays at 3 and one of Ann's three 7s is
    // discarded.
    game->Foot(1)->Cards = {7, 7, 7};
    game->Foot(1)->Enabled = true;
    bob->Take();

    ann->sock.Disconnect();
    ASSERT_TRUE(bob->WaitFor(QStringLiteral("|Turn|Bob")));
    EXPECT_EQ(RndDeck.size(), 3);
    EXPECT_EQ(game->Foot(1)->Cards.size(), 2);
    EXPECT_EQ(Discards, QVector<int32_t>{7});
    EXPECT_TRUE(bob->lines.contains(QStringLiteral("|DisC|7|1")));
}

TEST_F(HostServer, APlayerWhoLeavesOffTurnOnlyLosesItsSeat)
{
    auto ann = Joined(QStringLiteral("Ann"));
    auto bob = Joined(QStringLiteral("Bob"));
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(ann->WaitFor(QStringLiteral("|AddP|Bob")));
    ann->Take();
    bob->sock.Disconnect();
    ASSERT_TRUE(ann->WaitLines(1));
    // Off turn, the only line is the removal; no status or turn line follows.
    EXPECT_TRUE(StaysQuiet(*ann, 1));
    EXPECT_EQ(ann->lines, QStringList{"|RemP|Bob"});
    EXPECT_EQ(PlayerList[2], QString());
    // The freed seat shows the waiting label again.
    EXPECT_EQ(game->PlayerName(2)->text(), QStringLiteral("[ Waiting for Player ]"));
}

// ---- The listener

TEST_F(HostServer, ALoopbackPeerIsSeenByItsIPv4AddressAndMayUseTheRobotName)
{
    Peer robot;
    ASSERT_TRUE(robot.Open(port));
    // The robot name is accepted from this loopback peer.
    robot.JoinRobot(QStringLiteral("AutoPlayer1"));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("AutoPlayer1")) != nullptr; }));
    // A loopback peer is reported by its IPv4 form.
    EXPECT_EQ(server->Get(QStringLiteral("AutoPlayer1"))->RemoteAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(PlayerList[1], QStringLiteral("AutoPlayer1"));
}

TEST_F(HostServer, AStartOnAPortInUseDoesNotListenAndReportsThatPort)
{
    QTcpServer other;
    // Port 0 lets the system pick a free port; `other` then holds it.
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    cServer second;
    // A second server asked for the held port does not listen, yet still reports the port it was
    // asked for.
    second.Start(other.serverPort());
    EXPECT_FALSE(second.IsListening());
    EXPECT_EQ(second.Port(), int(other.serverPort()));
    // A port no listener can have is refused without trying.
    second.Start(70000);
    EXPECT_FALSE(second.IsListening());
}

TEST_F(HostServer, ListenerErrorsAreReportedOnlyWhileHosting)
{
    // While hosting, a listener error writes its number to the chat and beeps once.
    server->Event_Error(105);
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Host Error: 105")));
    EXPECT_EQ(platform.beeps, 1);
    // Once not hosting, the same error leaves the chat alone.
    isHost = false;
    game->Chat()->Clear();
    server->Event_Error(105);
    EXPECT_FALSE(Chat().contains(QStringLiteral("*Host Error")));
}

} // namespace

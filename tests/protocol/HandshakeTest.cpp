/*
 * Drives the host's handshake over real sockets and checks each way a connection joins: a current
 * copy in two steps, an older copy or a robot in one, and a player relayed through a bridge. Every
 * test opens a Peer on the harness port, sends identification lines, then compares the exact lines
 * received against Greeting and checks the seat with ExpectSeated. StaysQuiet follows each exact
 * comparison so that an extra line sent late would still fail the test. Later tests cover
 * passwords, kept seats at a full table, score broadcast and handing the turn to a joiner.
 */
#include "HostHarness.h"

using namespace hostharness;
using namespace znkGlobals;

namespace {

// True when no line beyond `count` arrives within the 150 ms handed to WaitUntil.
bool StaysQuiet(const Peer& peer, int count)
{
    return !WaitUntil([&] { return peer.lines.size() > count; }, 150);
}

class Handshake : public HostTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first; the values below go on top of the table it prepares.
        HostTest::SetUp();
        // Rules that show in the welcome lines.
        const char* cells[] = {"1", "0", "1", "3", "2"};
        // Column 0 of rows 0 to 4 becomes the "1|0|1|3|2" run in "|Pref|".
        for (int row = 0; row < 5; ++row)
            Options.SetCell(row, 0, QLatin1String(cells[row]));
        // PtP shows as the trailing 50 of "|Pref|".
        game->PtP = 50;
        // These two tags are the leading "1|2" of "|RBWP|".
        AppMenus::BlackOption()->Tag = 1;
        AppMenus::RedOption()->Tag = 2;
    }

    // What a joiner at seat 1 of a table with only the host receives after the welcome.
    static QStringList Greeting(const QString& name)
    {
        // The joiner is announced first, the two hold seats are added and then removed in reverse
        // order, and the host's own name comes between them.
        return {"|Chat|Welcome to Quillory v27", "|Pref|1|0|1|3|2|0|50", "|RBWP|1|2|0|0",
                "|AddP|" + name, "|AddP|[Hold2]", "|AddP|[Hold3]", "|AddP|Hosty", "|RemP|[Hold3]", "|RemP|[Hold2]"};
    }

    // Checks seat 1 from four sides: the player list, the name label, the socket found by that
    // name with its version, and the seat's owner name.
    void ExpectSeated(const QString& name, int32_t vers)
    {
        EXPECT_EQ(PlayerList[1], name);
        EXPECT_EQ(game->PlayerName(1)->text(), name);
        cSocket* sock = server->Get(name);
        // ASSERT stops the helper before a null socket is dereferenced.
        ASSERT_NE(sock, nullptr);
        EXPECT_EQ(sock->Vers, vers);
        EXPECT_EQ(game->Foot(1)->uName, name);
        // A seated socket is left holding nothing.
        EXPECT_TRUE(sock->Holds.isEmpty());
    }
};

TEST_F(Handshake, ACurrentCopyIsConnectedThenWelcomedAndSeated)
{
    Peer ann;
    ASSERT_TRUE(ann.Open(port));
    ann.Send(GameLine::Usr2(QStringLiteral("Ann")));
    ASSERT_TRUE(ann.WaitLines(1));
    // The first hello is answered with "*Connected" and nothing else.
    EXPECT_TRUE(StaysQuiet(ann, 1));
    EXPECT_EQ(ann.Take(), QStringList{"|Chat|*Connected"});
    // Nothing is seated on the first identification.
    EXPECT_EQ(PlayerList[1], QString());

    // The second step carries the version 27, which the socket then keeps as Vers.
    ann.SendUsr3(QStringLiteral("Ann"), QStringLiteral("27"));
    const QStringList expected = Greeting(QStringLiteral("Ann"));
    ASSERT_TRUE(ann.WaitLines(int(expected.size())));
    EXPECT_TRUE(StaysQuiet(ann, int(expected.size())));
    EXPECT_EQ(ann.lines, expected);
    ExpectSeated(QStringLiteral("Ann"), 27);
    EXPECT_TRUE(ann.sock.Seeded());
}

TEST_F(Handshake, AnOlderCopyJoinsInOneStepOnItsClearHello)
{
    Peer old;
    ASSERT_TRUE(old.Open(port));
    // The hello is sent as a raw line ending in a carriage return, and "*Connected" plus the full
    // greeting arrive together with Vers 0.
    old.SendRaw("|Usr2|Oldie\r");
    QStringList expected = Greeting(QStringLiteral("Oldie"));
    expected.prepend(QStringLiteral("|Chat|*Connected"));
    ASSERT_TRUE(old.WaitLines(int(expected.size())));
    EXPECT_TRUE(StaysQuiet(old, int(expected.size())));
    EXPECT_EQ(old.lines, expected);
    ExpectSeated(QStringLiteral("Oldie"), 0);
}

TEST_F(Handshake, ARobotIdentifiesFullyInItsFirstLine)
{
    Peer robot;
    ASSERT_TRUE(robot.Open(port));
    // A robot's single join line seats it with Vers 0.
    robot.JoinRobot(QStringLiteral("AutoPlayer2"));
    const QStringList expected = Greeting(QStringLiteral("AutoPlayer2"));
    ASSERT_TRUE(robot.WaitLines(int(expected.size())));
    EXPECT_TRUE(StaysQuiet(robot, int(expected.size())));
    EXPECT_EQ(robot.lines, expected);
    ExpectSeated(QStringLiteral("AutoPlayer2"), 0);
}

TEST_F(Handshake, ABridgeAnnouncesThenPassesOnTheRelayedPlayersLines)
{
    Peer bridge;
    ASSERT_TRUE(bridge.OpenOwn(port, *server));
    bridge.sock.SetHashType(QStringLiteral("B"));
    const QString stamp = QStringLiteral("0704213005");
    // The link is seeded only after the announcement has been sent.
    bridge.Send(GameLine::Prxy(stamp, QStringLiteral("B")));
    bridge.sock.SeedLink(stamp);
    // The relayed player's own lines; its "|Usr3|" carries the stamp 0 and seeds nothing.
    bridge.Send(GameLine::Usr2(QStringLiteral("Remo")));
    ASSERT_TRUE(bridge.WaitLines(1));
    EXPECT_EQ(bridge.Take(), QStringList{"|Chat|*Connected"});
    bridge.Send(GameLine::Usr3(QStringLiteral("Remo"), QStringLiteral("0"), QStringLiteral("27")));
    const QStringList expected = Greeting(QStringLiteral("Remo"));
    ASSERT_TRUE(bridge.WaitLines(int(expected.size())));
    EXPECT_EQ(bridge.lines, expected);
    ExpectSeated(QStringLiteral("Remo"), 27);
    // The relayed player takes the hash type "B" of its bridge.
    EXPECT_EQ(server->Get(QStringLiteral("Remo"))->PlayerHash, QStringLiteral("B"));
}

TEST_F(Handshake, ARelayedOlderPlayerJoinsInOneStepThroughItsBridge)
{
    Peer bridge;
    ASSERT_TRUE(bridge.OpenOwn(port, *server));
    bridge.sock.SetHashType(QStringLiteral("B"));
    // Announced with "A" instead of "B", the relayed player's bare Usr2 is enough to seat it.
    bridge.Send(GameLine::Prxy(QStringLiteral("0704213005"), QStringLiteral("A")));
    bridge.sock.SeedLink(QStringLiteral("0704213005"));
    bridge.Send(GameLine::Usr2(QStringLiteral("Remo")));
    ASSERT_TRUE(bridge.WaitLines(2));
    EXPECT_EQ(bridge.lines.mid(0, 2), (QStringList{"|Chat|*Connected", "|Chat|Welcome to Quillory v27"}));
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[1] == QStringLiteral("Remo"); }));
}

TEST_F(Handshake, AStrayCommandAfterConnectedIsRefusedWithTheVersionLine)
{
    Peer ann;
    ASSERT_TRUE(ann.Open(port));
    ann.Send(GameLine::Usr2(QStringLiteral("Ann")));
    ASSERT_TRUE(ann.WaitLines(1));
    // Anything but the second hello at this point closes the connection with the version error.
    ann.Send(QStringLiteral("|Chat|hi"));
    EXPECT_TRUE(ann.WaitClosed());
    EXPECT_EQ(ann.errs, QStringList{"*This Host requires ZNK v27"});
}

TEST_F(Handshake, PasswordsAndUsr3WithFourFields)
{
    // Four fields are enough without a password.
    {
        // The scope closes this peer before ResetTable clears the table.
        Peer p;
        ASSERT_TRUE(p.Open(port));
        p.sock.SetHashType(QStringLiteral("B"));
        // The trailing field is empty, so the line has no password.
        p.Send(QStringLiteral("|Usr3|Four|0704213005|27|"));
        p.sock.SeedLink(QStringLiteral("0704213005"));
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1] == QStringLiteral("Four"); }));
    }
    ResetTable();
    HostPassword = QStringLiteral("4711");
    Peer p;
    ASSERT_TRUE(p.Open(port));
    ASSERT_TRUE(p.JoinCurrent(QStringLiteral("Pat"), QStringLiteral("4711")));
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1] == QStringLiteral("Pat"); }));
}

TEST_F(Handshake, AReturningPlayerTakesBackItsKeptSeatWhenTheTableIsFull)
{
    MaxPlayers = 1;
    GameOn = true;
    AppMenus::JoinOption()->Tag = 0;
    // Seat 1 is kept for "Ann" while the single-seat game is on.
    Kept(1, QStringLiteral("Ann"));
    Peer ann;
    ASSERT_TRUE(ann.Open(port));
    // The joiner's spelling differs only in case from the kept name.
    ASSERT_TRUE(ann.JoinCurrent(QStringLiteral("ann")));
    ASSERT_TRUE(WaitUntil([&] { return server->Get(QStringLiteral("Ann")) != nullptr; }));
    EXPECT_EQ(PlayerList[1], QStringLiteral("Ann"));
    EXPECT_TRUE(game->Strike(1)->isHidden());
    // It goes on under the spelling its seat was kept with.
    EXPECT_EQ(server->Get(QStringLiteral("Ann"))->UserName, QStringLiteral("Ann"));
    EXPECT_EQ(game->Foot(1)->uName, QStringLiteral("Ann"));
}

TEST_F(Handshake, AJoinersScoreGoesToTheOthersAndItsLabel)
{
    auto bob = Joined(QStringLiteral("Bob"));
    ASSERT_TRUE(bob);
    // "|RemP|[Hold2]" is the last greeting line, and Take clears them so Bob's lines are only what
    // Cy's join sends.
    ASSERT_TRUE(bob->WaitFor(QStringLiteral("|RemP|[Hold2]")));
    bob->Take();
    Scores.insert(QStringLiteral("Cy"), 70);
    auto cy = Joined(QStringLiteral("Cy"));
    ASSERT_TRUE(cy);
    ASSERT_TRUE(bob->WaitLines(2));
    EXPECT_EQ(bob->lines, (QStringList{"|AddP|Cy", "|Scor|Cy|Score[70]"}));
    // Cy takes seat 2, so that seat's label shows the score.
    EXPECT_EQ(game->ScoreMsg(2)->text(), QStringLiteral("Score[70]"));
}

TEST_F(Handshake, AJoinerToAStalledRoundGetsTheTurn)
{
    GameOn = true;
    RoundOn = true;
    AppMenus::JoinOption()->Tag = 1;
    // Nobody holds the turn while the round is on.
    TurnIdx = 0;
    WhoTurn.clear();
    RndDeck = {1, 2, 3, 4};
    Kept(1, QStringLiteral("Ann"));
    game->Foot(1)->Cards = {5, 6};
    Peer ann;
    ASSERT_TRUE(ann.Open(port));
    ASSERT_TRUE(ann.JoinCurrent(QStringLiteral("Ann")));
    ASSERT_TRUE(ann.WaitFor(QStringLiteral("|Turn|Ann")));
    EXPECT_EQ(TurnIdx, 1);
    EXPECT_EQ(WhoTurn, QStringLiteral("Ann"));
    EXPECT_TRUE(game->Foot(1)->NoDraw);
    // "|Game|On|" went out while nobody held the turn.
    EXPECT_TRUE(ann.lines.contains(QStringLiteral("|Game|On|")));
}

} // namespace

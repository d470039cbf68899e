/*
 * Tests the game window's File and Game menu commands on the HostedTable fixture. Choose presses a
 * MenuItem, and the tests expect it to return false wherever the command cannot be had in the
 * current state. Globals such as isOnline, GameOn, RoundOn and RoundIdx are set directly to reach
 * a state, and isOnline is reset so later tests do not inherit it.
 */
#include <QSignalSpy>
#include <QTest>

#include "HostedTable.h"

#include "shell/MenuItem.h"

using namespace znkGlobals;

namespace {

class GameMenuCommandsTest : public HostedTable
{
};

TEST_F(GameMenuCommandsTest, ConnectBringsTheLoginWindowBackAndRejoinsTheLobbyChat)
{
    // ChatMe is expected only when online with the chat menu's Tag at "0", whether or not the
    // login window was hidden beforehand.
    const struct
    {
        bool online;
        const char* chatTag;
        bool hiddenBefore;
        int chatMe;
    } cases[] = {
        {false, "0", true, 0},
        {true, "0", true, 1},
        {true, "0", false, 1},   // sent even though the window is already shown
        {true, "1", true, 0},
    };
    LobbyStandIn lobby;
    ASSERT_TRUE(lobby.Link(login->PlixSock()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.online) + " chat " + c.chatTag + " hidden " + std::to_string(c.hiddenBefore));
        isOnline = c.online;
        login->ChatMenu()->Tag = QString::fromLatin1(c.chatTag);
        login->setVisible(!c.hiddenBefore);
        // A marker sent after each connect and waited for at the lobby shows that any ChatMe from
        // that case has arrived, and clearing the lines first keeps the counts apart.
        lobby.lines.clear();

        EXPECT_TRUE(Choose(game->FileConnect()));
        EXPECT_TRUE(login->isVisible());
        login->PlixSock()->Send(QStringLiteral("Marker"));
        ASSERT_TRUE(lobby.WaitFor(QStringLiteral("Marker")));
        EXPECT_EQ(lobby.lines.count(QStringLiteral("ChatMe")), c.chatMe);
    }
    isOnline = false;
}

TEST_F(GameMenuCommandsTest, AboutHidesTheLoginWindowAndOpensTheWebPage)
{
    login->show();
    EXPECT_TRUE(Choose(game->FileAboutZNK()));
    EXPECT_FALSE(login->isVisible());
    // The page opened is Login::AboutUrl, and it is opened once.
    EXPECT_EQ(platform.urls, QStringList{Login::AboutUrl()});
}

TEST_F(GameMenuCommandsTest, StartGameNeedsAnotherPlayerAndNextRoundComesBetweenRounds)
{
    Host();
    EXPECT_FALSE(Choose(game->NextRound()));
    const int beeps = platform.beeps;
    // With only the host seated, Start Game can be chosen but only beeps and posts the message; no
    // game begins.
    EXPECT_TRUE(Choose(game->GameStart()));
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Not enough Players to start game ]"));
    EXPECT_FALSE(GameOn);

    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    EXPECT_TRUE(Choose(game->GameStart()));
    EXPECT_TRUE(GameOn);
    EXPECT_TRUE(RoundOn);
    EXPECT_EQ(RoundIdx, 1);
    // Ann is dealt in and the first turn goes out.
    EXPECT_TRUE(hostharness::WaitUntil([&] { return !ann->lines.filter(GameLine::Head::Turn).isEmpty(); }));
    // During a round neither command can be had.
    EXPECT_FALSE(Choose(game->GameStart()));
    EXPECT_FALSE(Choose(game->NextRound()));

    // The round has been scored: the next one may start, up to the fourth.
    RoundOn = false;
    EXPECT_TRUE(Choose(game->NextRound()));
    EXPECT_EQ(RoundIdx, 2);
    RoundOn = false;
    // After round 4 neither Next Round nor Start Game can be had.
    RoundIdx = 4;
    EXPECT_FALSE(Choose(game->NextRound()));
    EXPECT_FALSE(Choose(game->GameStart()));
}

TEST_F(GameMenuCommandsTest, StopGameEndsTheGameForEveryoneAndKeepsHosting)
{
    Host();
    EXPECT_FALSE(Choose(game->GameStop()));   // no game yet
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    // A game is put in place directly so there is one to stop.
    GameOn = true;
    RoundIdx = 1;
    ann->Take();

    EXPECT_TRUE(Choose(game->GameStop()));
    ASSERT_TRUE(ann->WaitFor(GameLine::GameStop()));
    EXPECT_FALSE(GameOn);
    EXPECT_EQ(RoundIdx, 0);
    EXPECT_TRUE(isHost);
    EXPECT_TRUE(server->IsListening());
    // Ann keeps a seat after the stop.
    EXPECT_GT(SeatOf(QStringLiteral("Ann")), 0);
    EXPECT_TRUE(ChatLines().contains(QStringLiteral("*Game Closed")));
    // Between games the host may start again.
    game->MenuBar()->PrepareMenus();
    EXPECT_TRUE(game->GameStart()->Enabled());
    EXPECT_FALSE(game->GameStop()->Enabled());
}

TEST_F(GameMenuCommandsTest, HostingCommandsCannotBeChosenAwayFromATable)
{
    for (MenuItem* item : {game->GameStart(), game->NextRound(), game->GameStop(), game->AddAuto()})
        EXPECT_FALSE(Choose(item)) << item->Name().toStdString();
    // Reached without the menu, adding a robot still needs a table to sit at.
    game->AddAuto_Action();
    for (int r = 0; r < Game::Robots; ++r)
        EXPECT_EQ(game->AutoPlayer(r)->Socket()->state(), QAbstractSocket::UnconnectedState) << r;
}

TEST_F(GameMenuCommandsTest, AddAutoPlayerConnectsTheFirstFreeRobot)
{
    Host();
    PlixSocket* robot[3] = {game->AutoPlayer(0), game->AutoPlayer(1), game->AutoPlayer(2)};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(robot[r]->Port(), port) << r;
    // Robots 0 and 2 are connected directly, leaving robot 1 as the only free one.
    znkGlobals::HostSocket->ConnectOwn(robot[0]);
    znkGlobals::HostSocket->ConnectOwn(robot[2]);
    ASSERT_TRUE(hostharness::WaitUntil([&] { return robot[0]->IsConnected() && robot[2]->IsConnected(); }));

    EXPECT_TRUE(Choose(game->AddAuto()));
    EXPECT_NE(robot[1]->Socket()->state(), QAbstractSocket::UnconnectedState);
    ASSERT_TRUE(hostharness::WaitUntil([&] { return robot[1]->IsConnected(); }));

    // All three busy: nothing is touched.
    QSignalSpy lost0(robot[0], &PlixSocket::Disconnected);
    game->AddAuto_Action();
    // No robot may be dropped within 150 ms when all three are busy.
    EXPECT_TRUE(testsupport::NeverWithin([&] { return lost0.count() > 0; }, 150));
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(robot[r]->IsConnected()) << r;

    // A robot that has gone is the first free one again.
    robot[0]->Close();
    game->AddAuto_Action();
    EXPECT_TRUE(hostharness::WaitUntil([&] { return robot[0]->IsConnected(); }));
}

TEST_F(GameMenuCommandsTest, TwoQuickRobotsDoNotAbortTheFirst)
{
    Host();
    PlixSocket* first = game->AutoPlayer(0);
    PlixSocket* second = game->AutoPlayer(1);
    QSignalSpy lost(first, &PlixSocket::Disconnected);
    EXPECT_TRUE(Choose(game->AddAuto()));
    // Robot 0 is still connecting, so the second choice takes robot 1 instead of reusing robot 0.
    EXPECT_TRUE(Choose(game->AddAuto()));   // before the first has connected
    EXPECT_NE(second->Socket()->state(), QAbstractSocket::UnconnectedState);
    ASSERT_TRUE(hostharness::WaitUntil([&] { return first->IsConnected() && second->IsConnected(); }));
    EXPECT_EQ(lost.count(), 0);
    // Robot 2 is left untouched.
    EXPECT_EQ(game->AutoPlayer(2)->Socket()->state(), QAbstractSocket::UnconnectedState);
}

} // namespace

/*
 * Exercises the pop-up menus behind the seat labels of a table hosted through the HostedTable
 * fixture. Click sends a real mouse click to a label while the fake platform reports the Control
 * key, and Rows reads the menu's row texts. Pick triggers a row by its text, Bridge registers
 * where a relayed player is, and Settled waits until the host's earlier actions have reached a
 * peer. The cases cover which rows each kind of seat gets, that empty menus stay hidden, and what
 * Ban and Disconnect do. They also check that a choice aimed at a seat that has since changed
 * hands does nothing, and that a speed row changes only the clicked robot's timer. The last case
 * checks when the own label brings the login window back.
 */
#include <QTest>

#include "HostedTable.h"

using namespace znkGlobals;

namespace {

// Rows for a human seat; "-" is the text of the separator row.
const QStringList kHumanRows = {QStringLiteral("Disconnect"), QStringLiteral("-"), QStringLiteral("Ban")};
// Rows that a Control-click shows for any occupied seat, human or robot, with a separator after
// the first row.
const QStringList kSpeedRows = {QStringLiteral("Coffee"), QStringLiteral("-"), QStringLiteral("Decaffinated"),
                                QStringLiteral("Mountain Blend"), QStringLiteral("Expresso")};

class GameSeatMenuTest : public HostedTable
{
protected:
    void TearDown() override
    {
        // Hides every seat menu so that one left open by a failed case is not seen as visible by
        // the next test.
        for (int k = 0; k < Game::Robots; ++k)
            game->PlayerMenu(k)->hide();
        HostedTable::TearDown();
    }

    // A real click on a seat's label, with or without the Control key.
    void Click(int seat, bool control = false)
    {
        // Reset right after the click, so later clicks in the same test are plain ones.
        platform.controlKey = control;
        QTest::mouseClick(game->PlayerName(seat), Qt::LeftButton);
        platform.controlKey = false;
    }
    // Label numbers and menu numbers differ by one. Label 0 is the user's own label, and labels 1
    // to 3 open seat menus 0 to 2. That is why the menu is looked up with seat - 1.
    QStringList RowsAfterClick(int seat, bool control = false)
    {
        Click(seat, control);
        const QStringList rows = Rows(seat - 1);
        game->PlayerMenu(seat - 1)->hide();
        return rows;
    }
    // The row as the player picks it from the menu.
    void Pick(int seat, const QString& row)
    {
        // Triggers the first action whose text matches exactly. When no row matches, it records a
        // failure but lets the test go on.
        for (QAction* a : game->PlayerMenu(seat - 1)->actions()) {
            if (a->text() == row) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no row " << row.toStdString();
    }
    // A relayed player's bridge, through which the lobby told us where the player really is.
    void Bridge(const QString& name, const QString& reportedAddress)
    {
        // Appended to the server's socket list with the player's name and address, so the ban
        // tests have an address to record for that name.
        auto* bridge = new pSocket(name);
        bridge->Uname = name;
        bridge->PlayerIP = reportedAddress;
        server->pSocks.append(bridge);
    }
    // A round trip to a player: whatever the host did to it before has reached it.
    bool Settled(Peer& peer)
    {
        // The counter makes each ping text unique across calls and tests, so WaitFor cannot be
        // satisfied by the line of an earlier ping.
        static int n = 0;
        const QString text = QStringLiteral("ping") + QString::number(++n);
        SendChat(QStringLiteral("Hosty"), text);
        // The chat line is sent after whatever the host did before, so its arrival shows that the
        // earlier action arrived too. A peer the host closed counts as settled, because it will
        // never see the chat.
        return peer.WaitFor(GameLine::Chat(QStringLiteral("[Hosty] ") + text)) || peer.closed;
    }
};

TEST_F(GameSeatMenuTest, RowsFollowThePlayerTheGameAndTheControlKey)
{
    Host();
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    ASSERT_TRUE(SeatRobot(1));
    // Robots are known by their connection: a person may take a robot's kind of name.
    auto mimic = Join(QStringLiteral("AutoPlayer9"));
    ASSERT_TRUE(mimic);
    const int annSeat = SeatOf(QStringLiteral("Ann"));
    const int robotSeat = SeatOf(QStringLiteral("AutoPlayer2"));
    const int mimicSeat = SeatOf(QStringLiteral("AutoPlayer9"));

    const struct
    {
        int seat;
        bool partners, gameOn, control;
        QStringList rows;
    } cases[] = {
        {annSeat, false, false, false, kHumanRows},
        {annSeat, false, true, false, kHumanRows},
        {annSeat, true, true, false, kHumanRows},
        {annSeat, false, false, true, kSpeedRows},
        {mimicSeat, false, false, false, kHumanRows},
        {robotSeat, false, false, false, {QStringLiteral("Disconnect")}},
        {robotSeat, false, true, false, {QStringLiteral("Disconnect")}},
        {robotSeat, true, false, false, {QStringLiteral("Disconnect")}},
        {robotSeat, true, true, false, {}},
        {robotSeat, true, true, true, kSpeedRows},
    };
    // In summary, a human always gets Disconnect and Ban. A robot gets only Disconnect, except in
    // a partners game that is on, where it gets no rows. Control always gives the speed rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(game->PlayerName(c.seat)->text().toStdString() + " partners " + std::to_string(c.partners)
                     + " game " + std::to_string(c.gameOn) + " control " + std::to_string(c.control));
        // Partners and GameOn are globals read when the menu is built at click time, so setting
        // them before each click is enough.
        Partners = c.partners;
        GameOn = c.gameOn;
        Click(c.seat, c.control);
        EXPECT_EQ(Rows(c.seat - 1), c.rows);
        // A menu without rows is not shown at all.
        EXPECT_EQ(game->PlayerMenu(c.seat - 1)->isVisible(), !c.rows.isEmpty());
        game->PlayerMenu(c.seat - 1)->hide();
    }
    // Cleared so the globals do not carry into later tests.
    Partners = false;
    GameOn = false;
}

TEST_F(GameSeatMenuTest, AfterAnEmptyMenuTheSeatsNextMenuOpens)
{
    Host();
    ASSERT_TRUE(SeatRobot(0));
    const int seat = SeatOf(QStringLiteral("AutoPlayer1"));
    QMenu* menu = game->PlayerMenu(seat - 1);
    Partners = true;
    GameOn = true;
    Click(seat);
    // A robot in a partners game that is on gets an empty menu, which must not show. The next two
    // clicks check that this does not stop the seat's menu from opening later.
    EXPECT_TRUE(Rows(seat - 1).isEmpty());
    EXPECT_FALSE(menu->isVisible());
    // Stop Game: "Disconnect" again, with the menu open as a click leaves it.
    GameOn = false;
    Click(seat);
    EXPECT_EQ(Rows(seat - 1), QStringList{QStringLiteral("Disconnect")});
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    Click(seat, true);
    EXPECT_EQ(Rows(seat - 1), kSpeedRows);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    Partners = false;
}

TEST_F(GameSeatMenuTest, ClicksThatServeNoSeatDoNothing)
{
    Host();
    // A free seat.
    EXPECT_EQ(RowsAfterClick(1), QStringList());
    EXPECT_FALSE(game->PlayerMenu(0)->isVisible());
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    const int seat = SeatOf(QStringLiteral("Ann"));
    EXPECT_EQ(RowsAfterClick(seat), kHumanRows);
    // The same table seen by a copy that does not host.
    isHost = false;
    // Clears the rows left by the host's click, so an empty result proves the click built nothing
    // while not hosting.
    game->PlayerMenu(seat - 1)->clear();
    EXPECT_EQ(RowsAfterClick(seat), QStringList());
    EXPECT_FALSE(game->PlayerMenu(seat - 1)->isVisible());
    isHost = true;
}

TEST_F(GameSeatMenuTest, BanAndDisconnectDropThePlayerAndOnlyBanKeepsItOut)
{
    Host();
    const struct
    {
        const char* row;
        bool banned;
    } cases[] = {{"Disconnect", false}, {"Ban", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Run at the start of each case, so no ban recorded earlier in the run decides the result
        // of this case.
        server->ForgetBans();
        auto ann = Join(QStringLiteral("Ann"));
        ASSERT_TRUE(ann);
        Bridge(QStringLiteral("Ann"), QStringLiteral("203.0.113.5"));
        const int seat = SeatOf(QStringLiteral("Ann"));
        Click(seat);
        Pick(seat, QLatin1String(c.row));
        EXPECT_TRUE(ann->WaitClosed());
        EXPECT_TRUE(hostharness::WaitUntil([&] { return SeatOf(QStringLiteral("Ann")) < 0; }));
        EXPECT_EQ(server->Banned(QStringLiteral("203.0.113.5")), c.banned);
        // The ban is per address; a neighbouring address stays allowed.
        EXPECT_FALSE(server->Banned(QStringLiteral("203.0.113.6")));
    }
}

// The menu remembers the player it was opened for. After Ann leaves and Bob takes the same seat,
// picking Ban or Disconnect must leave Bob connected, seated and not banned.
TEST_F(GameSeatMenuTest, AChoiceActsOnlyOnThePlayerTheMenuWasOpenedFor)
{
    Host();
    for (const char* row : {"Ban", "Disconnect"}) {
        SCOPED_TRACE(row);
        auto ann = Join(QStringLiteral("Ann"));
        ASSERT_TRUE(ann);
        const int seat = SeatOf(QStringLiteral("Ann"));
        Click(seat);
        // While the menu is open Ann leaves and Bob takes her seat.
        ann->sock.Disconnect();
        ASSERT_TRUE(hostharness::WaitUntil([&] { return SeatOf(QStringLiteral("Ann")) < 0; }));
        auto bob = Join(QStringLiteral("Bob"));
        ASSERT_TRUE(bob);
        // If Bob landed in another seat, the pick would not target the reopened seat and the case
        // would prove nothing.
        ASSERT_EQ(SeatOf(QStringLiteral("Bob")), seat);
        Bridge(QStringLiteral("Bob"), QStringLiteral("203.0.113.6"));

        Pick(seat, QLatin1String(row));
        // Waits a full round trip, so that a kick sent by mistake would have reached Bob before
        // closed is checked.
        ASSERT_TRUE(Settled(*bob));
        EXPECT_FALSE(bob->closed);
        EXPECT_TRUE(server->Get(QStringLiteral("Bob")));
        EXPECT_FALSE(server->Banned(QStringLiteral("203.0.113.6")));
        bob->sock.Disconnect();
        ASSERT_TRUE(hostharness::WaitUntil([&] { return SeatOf(QStringLiteral("Bob")) < 0; }));
    }
}

TEST_F(GameSeatMenuTest, ControlClickSetsTheSpeedOfThatRobotOnly)
{
    Host();
    ASSERT_TRUE(SeatRobot(1));
    auto ann = Join(QStringLiteral("Ann"));
    ASSERT_TRUE(ann);
    const int robotSeat = SeatOf(QStringLiteral("AutoPlayer2"));
    const int annSeat = SeatOf(QStringLiteral("Ann"));
    // Speed pref 0 puts all three robot timers at 1000 ms before the cases start.
    game->SetSpeedPref(0);
    auto periods = [&] {
        return QList<int>{game->AutoTimer(0)->interval(), game->AutoTimer(1)->interval(), game->AutoTimer(2)->interval()};
    };

    const struct
    {
        int seat;
        const char* row;
        QList<int> periods;
    } cases[] = {
        {robotSeat, "Expresso", {1000, 250, 1000}},
        {robotSeat, "Coffee", {1000, 250, 1000}},
        {robotSeat, "Mountain Blend", {1000, 750, 1000}},
        {annSeat, "Expresso", {1000, 750, 1000}},
        {robotSeat, "Decaffinated", {1000, 1000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(game->PlayerName(c.seat)->text().toStdString() + " " + c.row);
        const bool running = game->AutoTimer(1)->isActive();
        Click(c.seat, true);
        Pick(c.seat, QLatin1String(c.row));
        game->PlayerMenu(c.seat - 1)->hide();
        EXPECT_EQ(periods(), c.periods);
        // Changing the period must not start or stop the timer.
        EXPECT_EQ(game->AutoTimer(1)->isActive(), running);
    }
    // The robot speed rule applies to all three afterwards.
    game->SetSpeedPref(2);
    EXPECT_EQ(periods(), (QList<int>{500, 500, 500}));
}

TEST_F(GameSeatMenuTest, TheOwnLabelBringsTheLoginWindowBackOnlyAwayFromATable)
{
    LobbyStandIn lobby;
    ASSERT_TRUE(lobby.Link(login->PlixSock()));
    QTcpServer joined;
    ASSERT_TRUE(joined.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));

    // Relayed is marked here by client port 0. Joined connects the client to the local listener,
    // and Hosting calls Host().
    enum Where { Idle, Relayed, Joined, Hosting };
    const struct
    {
        Where where;
        bool online;
        const char* chatTag;
        bool shown;
        int chatMe;
    } cases[] = {
        {Idle, false, "0", true, 0},  {Idle, true, "0", true, 1},     {Idle, true, "1", true, 0},
        {Relayed, true, "0", false, 0}, {Joined, true, "0", false, 0}, {Hosting, true, "0", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.where) + " online " + std::to_string(c.online) + " chat " + c.chatTag);
        PlixSocket* client = game->Client();
        client->SetPort(c.where == Relayed ? 0 : 6900);
        if (c.where == Joined) {
            client->SetAddress(QStringLiteral("127.0.0.1"));
            client->SetPort(joined.serverPort());
            client->Connect();
            ASSERT_TRUE(hostharness::WaitUntil([&] { return client->IsConnected(); }));
        }
        if (c.where == Hosting)
            Host();
        isOnline = c.online;
        login->ChatMenu()->Tag = QString::fromLatin1(c.chatTag);
        login->hide();
        lobby.lines.clear();

        Click(0);
        EXPECT_EQ(login->isVisible(), c.shown);
        // The lobby receives lines in order, so once Marker arrives, any ChatMe sent by the click
        // must already be in lines.
        login->PlixSock()->Send(QStringLiteral("Marker"));
        ASSERT_TRUE(lobby.WaitFor(QStringLiteral("Marker")));
        EXPECT_EQ(lobby.lines.count(QStringLiteral("ChatMe")), c.chatMe);

        // Undoes the case's table state and puts the port back to 6900 before the next case.
        if (c.where == Hosting)
            game->StopGame(true);
        client->Close();
        client->SetPort(6900);
    }
    isOnline = false;
}

} // namespace

/*
 * Checks how the robot picks its opening move when a turn line arrives: it either draws from the
 * deck or takes the discard pile along with matching naturals from its hand. The choice depends on
 * the Discards and Threes rules, the pile size and top card, whether the team has melded, and a
 * coin. The table test gives each row a fresh AutoStrategy on the fixture's shared table and
 * counts every coin toss. The other tests use the fixture's robot and queued coins to check what a
 * pickup does to the hand and rank tallies, that other players' turns only tally, and that the
 * coin splits pickups roughly evenly.
 */
#include "StagedTable.h"
#include "shell/RandomGen.h"

namespace {

// Adds nothing to RobotFixture; the tests use its table, robot, coins and helpers.
class TurnStart : public RobotFixture
{
};

// One row: the Discards choice, the Threes choice, the pile, the hand, whether the team has
// melded and the coin → the opening move and whether the coin was tossed.
struct Opening
{
    const char* name;
    int discards;
    int threes;
    QVector<int32_t> pile;
    QVector<int32_t> hand;
    bool melded;
    // Value the injected coin returns: 0 lets the pickup go ahead, 1 sends the robot to the deck
    // instead.
    int coin;
    const char* line;
    // Calls expected on the coin: 0 when the rules, the top card or the hand rule out a pickup
    // before any toss.
    int tosses;
};

TEST_F(TurnStart, OpeningMoveTable)
{
    // The five-card pile the Draw 5 row needs; the "with four cards" row drops its bottom 5 and is
    // refused.
    const QVector<int32_t> five{5, 9, 13, 17, 41};   // top: a king
    const Opening rows[] = {
        {"no draw never takes the pile", 0, 0, five, {42, 43}, true, 0, "|Draw|", 0},
        {"draw 5 with five cards", 3, 0, five, {42, 43, 7}, true, 0,
         "|Deal|Discards|AutoPlayer1|10|42|43|41", 1},
        {"draw 5 with four cards", 3, 0, {9, 13, 17, 41}, {42, 43}, true, 0, "|Draw|", 0},
        {"draw all with three cards", 7, 0, {9, 17, 41}, {42, 43}, true, 0,
         "|Deal|Discards|AutoPlayer1|10|42|43|41", 1},
        {"draw all with two cards", 7, 0, {17, 41}, {42, 43}, true, 0, "|Draw|", 0},
        {"top card a two", 1, 0, {9, 17, 50}, {49, 51}, true, 0, "|Draw|", 0},
        {"top card a joker", 1, 0, {9, 17, 54}, {53, 54}, true, 0, "|Draw|", 0},
        {"top card a three, threes played", 1, 0, {9, 17, 2}, {1, 4}, true, 0,
         "|Deal|Discards|AutoPlayer1|0|1|4|2", 1},
        {"top card a three, threes not played", 1, 1, {9, 17, 2}, {1, 4}, true, 0, "|Draw|", 0},
        {"one natural and wild cards", 1, 0, {9, 17, 41}, {42, 53, 54, 49}, true, 0, "|Draw|", 0},
        {"no meld yet", 1, 0, {9, 17, 41}, {42, 43}, false, 0, "|Draw|", 0},
        {"the coin says draw", 1, 0, {9, 17, 41}, {42, 43}, true, 1, "|Draw|", 1},
        {"every natural of the rank goes along, in hand order", 1, 0, {9, 17, 41},
         {44, 5, 42, 43}, true, 0, "|Deal|Discards|AutoPlayer1|10|44|42|43|41", 1},
    };
    for (const Opening& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh strategy per row so that no hand, meld flag or queued send carries over, while
        // the shared table gets its rules and pile reset before each turn.
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        int tossed = 0;
        // Captures tossed by reference so each row can prove the coin is asked only after every
        // other check has allowed the pickup.
        r.Coin = [&] {
            ++tossed;
            return row.coin;
        };
        table.Discards(row.discards);
        table.Threes(row.threes);
        table.pile = row.pile;
        r.AutoHand = row.hand;
        r.HasMeld = row.melded;
        // The name is lowercase while uName is "AutoPlayer1", and AutoTurn must still come out
        // true.
        r.TurnLine("autoplayer1");
        EXPECT_TRUE(r.AutoTurn);
        EXPECT_EQ(r.AutoSend, QStringList{row.line});
        EXPECT_EQ(tossed, row.tosses);
    }
}

TEST_F(TurnStart, PickUpMovesTheNaturalsAndCountsThePile)
{
    // With hand 42, 5, 43, 44, the naturals 42, 43 and 44 go along with the top 41, leaving only 5
    // in hand.
    table.Discards(1);
    table.pile = {9, 17, 41};
    Hand({42, 5, 43, 44});
    robot.HasMeld = true;
    // One queued toss of 0, so the pickup is taken.
    coins = {0};
    robot.TurnLine("AutoPlayer1");
    EXPECT_EQ(robot.AutoHand, Cards({5}));
    // The three hand naturals plus the top card make four in slot 10, and four does not mark the
    // pile red.
    EXPECT_EQ(robot.AutoNaturalCount[10], 4);
    EXPECT_FALSE(robot.AutoRed[10]);
}

TEST_F(TurnStart, PickUpThatCompletesACleanPileMarksItRed)
{
    table.Discards(1);
    table.pile = {9, 17, 41};
    Hand({42, 43});
    Pile(10, 0, 5);
    robot.HasMeld = true;
    coins = {0};
    robot.TurnLine("AutoPlayer1");
    // The pickup brings slot 10 to eight naturals, which marks it red and not black.
    EXPECT_EQ(robot.AutoNaturalCount[10], 8);
    EXPECT_TRUE(robot.AutoRed[10]);
    EXPECT_FALSE(robot.AutoBlack[10]);
}

TEST_F(TurnStart, PartnersFirstMeldAtThisTurnLetsTheRobotTakeThePile)
{
    table.Discards(1);
    table.pile = {9, 17, 41};
    Hand({42, 43});
    // HasMeld is never set by hand here; this book line must set it, or the pickup would be
    // refused as in the "no meld yet" row.
    robot.BookLine("AutoPlayer1|5|21|22|23");
    coins = {0};
    robot.TurnLine("AutoPlayer1");
    EXPECT_TRUE(robot.HasMeld);
    EXPECT_EQ(robot.AutoSend, QStringList{"|Deal|Discards|AutoPlayer1|10|42|43|41"});
}

TEST_F(TurnStart, AnotherPlayersTurnOnlyTallies)
{
    robot.BookLine("AutoPlayer1|5|21|22|23");
    // Carol's turn starts no move and tosses no coin, yet the earlier book line still tallies its
    // three cards in slot 5.
    robot.TurnLine("Carol");
    EXPECT_FALSE(robot.AutoTurn);
    EXPECT_TRUE(robot.AutoSend.isEmpty());
    EXPECT_EQ(robot.AutoNaturalCount[5], 3);
    EXPECT_EQ(tosses, 0);
}

TEST_F(TurnStart, EachTurnLineQueuesItsOwnOpeningMove)
{
    // AutoSend is not cleared between turns, so the two default Draw moves pile up in order.
    robot.TurnLine("AutoPlayer1");
    robot.TurnLine("AutoPlayer1");
    EXPECT_EQ(robot.AutoSend, (QStringList{"|Draw|", "|Draw|"}));
}

TEST_F(TurnStart, AboutHalfOfThePossiblePickUpsAreTaken)
{
    // A fixed seed keeps the 400 runs repeatable; the bounds 150 to 250 sit around the even split
    // of 200.
    RandomGen coin(2024);
    int taken = 0;
    for (int i = 0; i < 400; ++i) {
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        r.Coin = [&coin] { return coin.InRange(0, 1); };
        table.Discards(1);
        table.pile = {9, 17, 41};
        r.AutoHand = {42, 43};
        r.HasMeld = true;
        r.TurnLine("AutoPlayer1");
        // Only the first queued message is read, and a pickup is the one that starts with
        // "|Deal|".
        taken += r.AutoSend.first().startsWith("|Deal|") ? 1 : 0;
    }
    EXPECT_GT(taken, 150);
    EXPECT_LT(taken, 250);
}

} // namespace

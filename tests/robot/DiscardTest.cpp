/*
 * Checks the robot's closing discard, a table-driven test plus single cases, on the fixture's
 * table and robot or on a fresh AutoStrategy bound to the same table. Each case sets the table's
 * rules and the robot's flags, deals a line, then compares the lines the robot queued, its hand,
 * its notices and whether its turn stays open. Going out needs both HasFoot and the AutoRed[1] and
 * AutoBlack[2] flags.
 */
#include "StagedTable.h"

namespace {

using L = QStringList;

// The closing phase alone: no meld yet and a minimum out of reach, so the pass goes
// straight from the cards to the discard.
class Discard : public RobotFixture
{
protected:
    Discard() { table.ptp = 10000; }
};

// One discard case: the table's Threes and WildBook settings, the dealt line, AutoNaturalCount
// values to preset, and the one line the robot must queue.
struct DiscardRow
{
    const char* name;
    int threes;
    int wildBook;
    const char* cards;
    std::initializer_list<std::pair<int, int>> naturalPiles;   // slot, naturals
    const char* line;
};

TEST_F(Discard, DiscardRuleTable)
{
    const DiscardRow rows[] = {
        {"threes rule takes the first red three", 1, 0, "2|3|4|30", {}, "|DisC|3"},
        {"threes rule without a red three takes the first card", 1, 0, "2|4|17", {}, "|DisC|2"},
        {"melded threes: a lone three is the lowest lone card", 0, 0, "29|2|30", {}, "|DisC|2"},
        {"threes rule comes before the surplus wilds", 1, 0, "2|49|50|53", {}, "|DisC|2"},
        {"surplus wilds: one natural against three wilds", 0, 0, "10|49|50|53", {}, "|DisC|49"},
        {"three naturals against three wilds is no surplus", 0, 0, "10|11|12|49|50|53", {}, "|DisC|10"},
        {"a wild book keeps every wild card", 1, 1, "10|49|50|53", {{2, 3}}, "|DisC|10"},
        {"two wild cards alone: the lower", 0, 0, "53|49", {}, "|DisC|49"},
        {"lone card of a rank not begun", 1, 0, "6|7|13|25", {}, "|DisC|13"},
        {"lone card of the next rank not begun", 1, 0, "6|7|13|25", {{3, 3}}, "|DisC|25"},
        {"every lone rank begun: the lowest card", 1, 0, "6|7|13|25", {{3, 3}, {6, 2}}, "|DisC|6"},
    };
    for (const DiscardRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh robot for each row, so counts and hand from one row cannot leak into the next.
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        table.Threes(row.threes);
        table.WildBook(row.wildBook);
        for (const auto& [slot, n] : row.naturalPiles)
            r.AutoNaturalCount[size_t(slot)] = n;
        // The turn must be open before the deal, or the robot would plan no discard. Clearing it
        // afterwards shows the discard ended the turn.
        r.AutoTurn = true;
        r.DealLine(row.cards);
        EXPECT_EQ(r.AutoSend, L{row.line});
        EXPECT_FALSE(r.AutoTurn);
    }
}

TEST_F(Discard, HandIsLeftSortedAfterTheDiscard)
{
    EXPECT_EQ(Deal("30|4|17|2"), L{"|DisC|17"});
    // The cards arrived unsorted; what remains is in ascending order.
    EXPECT_EQ(robot.AutoHand, Cards({2, 4, 30}));
}

TEST_F(Discard, LastCardOfTheFootGoesOutOnlyWithTheBooks)
{
    robot.HasFoot = true;
    robot.AutoRed[1] = robot.AutoBlack[2] = true;
    EXPECT_EQ(Deal("40"), L{"|DisC|40Out"});
    EXPECT_TRUE(robot.Notices.isEmpty());

    AutoStrategy r;
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    // Only AutoRed[1] is set here, not AutoBlack[2], so going out is refused.
    r.HasFoot = r.AutoTurn = true;
    r.AutoRed[1] = true;
    r.DealLine("40");
    // Without the books the card stays, as at the table, and the turn stays open.
    EXPECT_EQ(r.AutoSend, L{});
    EXPECT_TRUE(r.AutoTurn);
    EXPECT_EQ(r.AutoHand, QVector<int32_t>{40});
    EXPECT_EQ(r.Notices, L{"*AutoPlayer1 may not discard its last card without the books to go out"});
}

TEST_F(Discard, LastCardOfTheHandIsAPlainDiscard)
{
    robot.AutoRed[1] = robot.AutoBlack[2] = true;
    // HasFoot stays false, so the same flags give a plain discard with no "Out" suffix.
    EXPECT_EQ(Deal("40"), L{"|DisC|40"});
}

TEST_F(Discard, EmptyFootGoesOutWithTheBooksAndKeepsTheTurn)
{
    robot.HasFoot = true;
    robot.AutoRed[1] = robot.AutoBlack[2] = true;
    EXPECT_EQ(Deal("Foot"), L{"|DisC|Out"});
    // Unlike the discard with "Out", the turn stays open here.
    EXPECT_TRUE(robot.AutoTurn);
}

TEST_F(Discard, EmptyFootWithoutTheBooksSaysSoAndSendsNoOut)
{
    robot.HasFoot = true;
    robot.AutoRed[1] = true;
    EXPECT_TRUE(Deal("Foot").isEmpty());
    EXPECT_EQ(robot.Notices, L{"*AutoPlayer1 has no card to discard"});
}

TEST_F(Discard, EmptyHandWaitsForTheFoot)
{
    EXPECT_TRUE(Deal("0").isEmpty());
    EXPECT_TRUE(robot.AutoTurn);
    EXPECT_TRUE(robot.Notices.isEmpty());
}

TEST_F(Discard, ClosingWildBookIsTheInitialMeld)
{
    table.WildBook(1);
    table.Threes(1);
    table.ptp = 90;
    // With ptp at 90 the closing wild book is sent before the discard and counts as the meld.
    EXPECT_EQ(Deal("10|22|49|53|54"), (L{"|Book|AutoPlayer1|0|54|53|49", "|DisC|10"}));
    EXPECT_TRUE(robot.HasMeld);
}

TEST_F(Discard, NoClosingWildBookAfterAnInitialMeldOfThisTurn)
{
    table.WildBook(1);
    table.Threes(1);
    table.ptp = 50;
    Hand({41, 42, 43, 37, 38, 39, 49, 53});
    EXPECT_EQ(Deal("54|5"), (L{"|Book|AutoPlayer1|10|41|42|43", "|Book|AutoPlayer1|9|37|38|39",
                               "|DisC|5"}));
    // No wild card was booked, even with WildBook set.
    EXPECT_EQ(robot.AutoWildCount[0], 0);
}

} // namespace

/*
 * Checks how AutoStrategy tallies books and reads the staged table. BookLine keeps book entries,
 * TurnLine replays them into per-slot wild and natural counts and black or red marks, NoBoLine
 * withdraws a slot's entries, and GameLine resets the round and seats the partner. The pile
 * queries, rule checks and CanGo are driven by counts set directly on the robot. RobotFixture sets
 * every rule cell to 0 before each test, so a test changes a cell or field before the call it
 * checks.
 */
#include "StagedTable.h"

namespace {

using V = AutoStrategy::Verdict;

// Adds nothing to RobotFixture; it only names the group.
class Tally : public RobotFixture
{
};

TEST_F(Tally, EmptyPartnerBooksLeaveTheMeldFlagAlone)
{
    EXPECT_EQ(robot.TurnLine("Carol"), V::Stay);
    EXPECT_FALSE(robot.HasMeld);
    EXPECT_TRUE(robot.AutoSend.isEmpty());
}

TEST_F(Tally, ShortEntryIsSkippedButCountsAsAMeld)
{
    // The entry names a slot but carries no card. Once TurnLine has run, HasMeld is set, slot 5
    // gains no count and PartnerBooks is empty.
    robot.BookLine("AutoPlayer1|5");
    EXPECT_EQ(robot.TurnLine("Carol"), V::Stay);
    EXPECT_TRUE(robot.HasMeld);
    EXPECT_EQ(robot.AutoNaturalCount[5], 0);
    EXPECT_TRUE(robot.PartnerBooks.isEmpty());
}

TEST_F(Tally, OnlyTheEntryThatCompletesAPileMarksIt)
{
    // The first entry leaves slot 5 at six naturals with no mark. The second adds a seventh
    // natural and wild 50, so slot 5 ends at 7 naturals and 1 wild and is marked black, not red.
    robot.BookLine("AutoPlayer1|5|21|22|23|24|21|22");
    robot.BookLine("AutoPlayer1|5|23|50");
    robot.TurnLine("Carol");
    EXPECT_EQ(robot.AutoNaturalCount[5], 7);
    EXPECT_EQ(robot.AutoWildCount[5], 1);
    EXPECT_TRUE(robot.AutoBlack[5]);
    EXPECT_FALSE(robot.AutoRed[5]);
}

TEST_F(Tally, SlotZeroIsTheWildBookOnlyUnderTheWildBookRule)
{
    // With both cells at 1, slot 0 takes wilds 49–54 as a wild book: seven count, but no colour
    // mark is set. With both cells back at 0, a fresh robot reads slot 0 as an ordinary pile: six
    // naturals and 53 are marked black.
    table.WildBook(1);
    table.Threes(1);
    robot.BookLine("AutoPlayer1|0|49|50|51|52|53|54|49");
    robot.TurnLine("Carol");
    EXPECT_EQ(robot.AutoWildCount[0], 7);
    EXPECT_FALSE(robot.AutoBlack[0]);
    EXPECT_FALSE(robot.AutoRed[0]);

    AutoStrategy other;
    other.uName = "AutoPlayer1";
    other.SetTable(&table);
    table.WildBook(0);
    table.Threes(0);
    other.BookLine("AutoPlayer1|0|1|2|3|4|1|2|53");
    other.TurnLine("Carol");
    EXPECT_TRUE(other.AutoBlack[0]);
}

TEST_F(Tally, MalformedEntriesMakeTheRobotLeaveBeforeItsOpeningMove)
{
    // Each entry has a slot or card the robot rejects. A fresh robot per entry keeps one bad entry
    // from affecting the next, and TurnLine for the robot's own seat returns Leave with nothing
    // queued.
    for (const char* entry : {"AutoPlayer1|12|5|6|7", "AutoPlayer1|-1|5", "AutoPlayer1|3|13|0",
                              "AutoPlayer1|3|13|55"}) {
        SCOPED_TRACE(entry);
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        r.BookLine(entry);
        EXPECT_EQ(r.TurnLine("AutoPlayer1"), V::Leave);
        EXPECT_TRUE(r.AutoSend.isEmpty());
    }
}

TEST_F(Tally, CardsReadBeforeTheBadOneStayCounted)
{
    // 13 and 14 are counted before 99 stops the read, so slot 3 keeps 2 naturals while TurnLine
    // still returns Leave.
    robot.BookLine("AutoPlayer1|3|13|14|99");
    EXPECT_EQ(robot.TurnLine("Carol"), V::Leave);
    EXPECT_EQ(robot.AutoNaturalCount[3], 2);
}

TEST_F(Tally, BooksOfOtherPlayersAreNotKept)
{
    // The match ignores case: Carol's entry is dropped and "autoplayer1" is kept, spelled as
    // given.
    robot.BookLine("Carol|3|13|14|15");
    robot.BookLine("autoplayer1|4|17|18|19");
    EXPECT_EQ(robot.PartnerBooks, QStringList{"autoplayer1|4|17|18|19"});
}

TEST_F(Tally, TakeBackDropsOnlyThatBooksEntries)
{
    robot.BookLine("AutoPlayer1|3|13|14|15");
    robot.BookLine("AutoPlayer1|4|17|18|19");
    robot.BookLine("AutoPlayer1|3|16");
    // Another player's take-back removes nothing. The robot's take-back of slot 3 removes both
    // slot-3 entries, so the replay counts only slot 4.
    robot.NoBoLine("Carol|4");
    EXPECT_EQ(robot.PartnerBooks.size(), 3);
    robot.NoBoLine("AutoPlayer1|3");
    EXPECT_EQ(robot.PartnerBooks, QStringList{"AutoPlayer1|4|17|18|19"});
    robot.TurnLine("Carol");
    EXPECT_EQ(robot.AutoNaturalCount[4], 3);
    EXPECT_EQ(robot.AutoNaturalCount[3], 0);
}

TEST_F(Tally, GetDirtyTakesThePassOrderBeforeTheSlotOrder)
{
    Pile(9, 1, 5);
    Pile(4, 1, 5);
    // Both piles hold 1 wild and 5 naturals; the higher slot, 9, is returned.
    EXPECT_EQ(robot.GetDirty(), 9);

    AutoStrategy r;
    r.AutoWildCount[10] = 2;
    r.AutoNaturalCount[10] = 4;
    r.AutoWildCount[2] = 1;
    r.AutoNaturalCount[2] = 5;
    // Slot 2 (1 wild, 5 naturals) beats slot 10 (2 wilds, 4 naturals), though both hold six. Once
    // slot 2 has no wild it is clean and slot 10 is returned.
    EXPECT_EQ(r.GetDirty(), 2);
    r.AutoWildCount[2] = 0;
    EXPECT_EQ(r.GetDirty(), 10);
    // Assigning a fresh AutoStrategy clears the counts of the previous case.
    r = AutoStrategy();
    r.AutoWildCount[7] = 1;
    r.AutoNaturalCount[7] = 3;
    r.AutoWildCount[3] = 1;
    r.AutoNaturalCount[3] = 4;
    // Slot 3 with five cards beats slot 7 with four. Down to three cards it loses to slot 7, and
    // with slot 7 full at seven no pile is returned.
    EXPECT_EQ(r.GetDirty(), 3);
    r.AutoNaturalCount[3] = 2;
    EXPECT_EQ(r.GetDirty(), 7);
    r.AutoNaturalCount[7] = 6;
    EXPECT_EQ(r.GetDirty(), -1);
}

TEST_F(Tally, GetCleanPrefersANearlyDirtyBookThenTheFullestCleanPile)
{
    Pile(3, 0, 6);
    Pile(1, 1, 5);
    // Slot 1, six cards with a wild, wins over the clean slot 3 at six. Once slot 1 is emptied,
    // slot 3 is returned.
    EXPECT_EQ(robot.GetClean(false), 1);
    Pile(1, 0, 0);
    EXPECT_EQ(robot.GetClean(false), 3);
    Pile(3, 0, 4);
    Pile(8, 0, 3);
    EXPECT_EQ(robot.GetClean(false), 3);
    // With clean piles to spare only the small ones are offered, three before four.
    EXPECT_EQ(robot.GetClean(true), 8);
    Pile(8, 0, 5);
    EXPECT_EQ(robot.GetClean(true), 3);
    Pile(3, 0, 6);
    EXPECT_EQ(robot.GetClean(true), -1);
}

TEST_F(Tally, CountsOfCleanAndDirtyPiles)
{
    Pile(0, 1, 3);
    Pile(4, 0, 7);
    robot.AutoRed[4] = true;
    Pile(6, 0, 3);
    Pile(9, 2, 5);
    // Slots 4 and 6 count as clean. The dirty counts match piles with at least that many wilds:
    // slot 9 for 2, slots 0 and 9 for 1.
    EXPECT_EQ(robot.CleanCount(), 2);
    EXPECT_EQ(robot.DirtyCount(2), 1);
    EXPECT_EQ(robot.DirtyCount(1), 2);
    // False while slot 9 already holds seven cards; true once it holds six.
    EXPECT_FALSE(robot.CanBlackBook(2));
    Pile(9, 2, 4);
    EXPECT_TRUE(robot.CanBlackBook(2));
}

TEST_F(Tally, RequirementsFollowTheRulesCells)
{
    table.Red(1);
    robot.AutoRed[2] = true;
    // With cell (5,3) at 1, one red book is not enough and two are. BlackB needs one black book,
    // and the non-number "x" in cell (5,0) keeps that need at one.
    EXPECT_FALSE(robot.RedB());
    robot.AutoRed[7] = true;
    EXPECT_TRUE(robot.RedB());
    EXPECT_FALSE(robot.BlackB());
    robot.AutoBlack[0] = true;
    EXPECT_TRUE(robot.BlackB());
    table.rules.SetCell(5, 0, "x");
    EXPECT_TRUE(robot.BlackB());
}

TEST_F(Tally, CanGoWaitsForThePartnersFoot)
{
    robot.AutoRed[2] = true;
    robot.AutoBlack[3] = true;
    // With partners, slot-3 partner gates the result: out of its foot, or in it with 11 cards,
    // blocks; 10 cards allows. NoGo or a missing black book blocks as well.
    EXPECT_TRUE(robot.CanGo());   // no partners: whatever the others hold

    table.partners = true;
    robot.PartIdx = 3;
    table.footTaken[3] = false;
    table.cards[3] = 2;
    EXPECT_FALSE(robot.CanGo());
    table.footTaken[3] = true;
    table.cards[3] = 11;
    EXPECT_FALSE(robot.CanGo());
    table.cards[3] = 10;
    EXPECT_TRUE(robot.CanGo());
    robot.NoGo = true;
    EXPECT_FALSE(robot.CanGo());
    robot.NoGo = false;
    robot.AutoBlack[3] = false;
    EXPECT_FALSE(robot.CanGo());
}

TEST_F(Tally, OtherTeamGreenLooksAtTheOpponentsWildBook)
{
    EXPECT_FALSE(robot.OtherTeamGreen());
    table.partners = true;
    table.WildBook(1);
    table.booked[24] = 3;
    robot.PartIdx = 0;
    // Booked(24) at 3 is enough with PartIdx 0 but not with PartIdx 3. There it takes Booked(0) at
    // 3.
    EXPECT_TRUE(robot.OtherTeamGreen());
    robot.PartIdx = 3;
    EXPECT_FALSE(robot.OtherTeamGreen());
    table.booked[0] = 3;
    EXPECT_TRUE(robot.OtherTeamGreen());
}

// ---- The round's reset --------------------------------------------------------------

TEST_F(Tally, GameLineDealsANewHandAndClearsTheRound)
{
    // GameLine with card fields replaces the hand and clears the counts, marks, flags, AutoSend
    // and PartnerBooks. "Stop" leaves the hand empty; both return Stay.
    Pile(4, 1, 6);
    robot.AutoBlack[4] = true;
    robot.HasMeld = robot.AutoTurn = robot.HasFoot = robot.NoGo = true;
    robot.AutoSend = {"|Draw|"};
    robot.PartnerBooks = {"AutoPlayer1|3|13|14|15"};
    EXPECT_EQ(robot.GameLine("5|9|13|17|21|25|29|33|37|41|45"), V::Stay);
    EXPECT_EQ(robot.AutoHand, Cards({5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45}));
    EXPECT_EQ(robot.AutoWildCount[4] + robot.AutoNaturalCount[4], 0);
    EXPECT_FALSE(robot.AutoBlack[4] || robot.HasMeld || robot.AutoTurn || robot.HasFoot || robot.NoGo);
    EXPECT_TRUE(robot.AutoSend.isEmpty() && robot.PartnerBooks.isEmpty());

    EXPECT_EQ(robot.GameLine("Stop"), V::Stay);
    EXPECT_TRUE(robot.AutoHand.isEmpty());
}

TEST_F(Tally, GameLineKeepsOnlyRealCards)
{
    // 0, 55, -3 and "x" are dropped, keeping 5 and 54 in order.
    robot.GameLine("5|0|55|-3|54|x");
    EXPECT_EQ(robot.AutoHand, Cards({5, 54}));
}

TEST_F(Tally, GameOnMakesTheRobotLeaveWithoutAReset)
{
    robot.AutoHand = {7};
    // "On" in the first field, in any case, returns Leave and keeps the hand as it was.
    EXPECT_EQ(robot.GameLine("On|Carol"), V::Leave);
    EXPECT_EQ(robot.GameLine("on"), V::Leave);
    EXPECT_EQ(robot.AutoHand, Cards({7}));
    // Only the first field says it: a name containing the letters does not.
    EXPECT_EQ(robot.GameLine("Start|Ronny"), V::Stay);
}

TEST_F(Tally, PartnersSeatThePartnerAcrossTheTable)
{
    table.partners = true;
    // Seat 1 pairs with 0, seat 2 with 3 and seat 3 with 2. The robot in seat 0, or missing from
    // the seats, gives Leave. Without partners, PartIdx is left as set.
    const struct { int seat; int partner; } cases[] = {{1, 0}, {2, 3}, {3, 2}};
    for (const auto& c : cases) {
        table.seats = {"Host", "Bob", "Carol", "Dave"};
        table.seats[size_t(c.seat)] = "AutoPlayer1";
        robot.PartIdx = -7;
        EXPECT_EQ(robot.GameLine("Start"), V::Stay);
        EXPECT_EQ(robot.PartIdx, c.partner) << "seat " << c.seat;
    }
    table.seats = {"AutoPlayer1", "Bob", "Carol", "Dave"};
    EXPECT_EQ(robot.GameLine("Start"), V::Leave);
    table.seats = {"Host", "Bob", "Carol", "Dave"};
    EXPECT_EQ(robot.GameLine("Start"), V::Leave);

    table.partners = false;
    robot.PartIdx = 2;
    EXPECT_EQ(robot.GameLine("Start"), V::Stay);
    EXPECT_EQ(robot.PartIdx, 2);
}

} // namespace

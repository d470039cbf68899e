/*
 * Checks the plan AutoStrategy queues in AutoSend when DealLine brings cards on its turn: melds,
 * lay-offs, the wild-card stage, then a discard or going out. Each queued "|Book|" line updates
 * that slot's counts and marks at once, and later steps of the same plan read them. The expected
 * lines put cards 41–43 in slot 10, 37–39 in slot 9, 45–48 in slot 11 and 1–4 in slot 0, and lay
 * cards from 49 up as wild cards. RobotFixture's Coin returns scripted values, so each
 * coin-decided branch is fixed and the tosses are counted. WildStage turns on the wild-book and
 * threes cells and starts after the initial meld.
 */
#include "StagedTable.h"

namespace {

using L = QStringList;

// Names the group only; all state comes from RobotFixture.
class TurnPlan : public RobotFixture
{
};

// ---- Intake and the initial meld ------------------------------------------------------

TEST_F(TurnPlan, CardsArriveOffTurnWithoutAPlan)
{
    Hand({41});
    robot.AutoTurn = false;
    // Off turn, DealLine appends to the hand, keeping the second 41 and dropping 0 and 55. "Foot"
    // sets HasFoot, and nothing is queued.
    robot.DealLine("Foot|5|0|55|9|13|17|21|25|29|33|37|41|45");
    EXPECT_EQ(robot.AutoHand, Cards({41, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45}));
    EXPECT_TRUE(robot.HasFoot);
    EXPECT_TRUE(robot.AutoSend.isEmpty());
}

TEST_F(TurnPlan, TwoMeldsReachTheMinimumWithoutThePairStep)
{
    Hand({41, 42, 43, 37, 38, 39});
    // The melds in slots 10 and 9 reach the minimum of 50 alone. After discarding 5 the turn ends
    // with 10 in hand.
    EXPECT_EQ(Deal("5|10"), (L{"|Book|AutoPlayer1|10|41|42|43", "|Book|AutoPlayer1|9|37|38|39",
                               "|DisC|5"}));
    EXPECT_TRUE(robot.HasMeld);
    EXPECT_FALSE(robot.AutoTurn);
    EXPECT_EQ(robot.AutoHand, Cards({10}));
}

TEST_F(TurnPlan, OneMeldIsNeverAnInitialMeld)
{
    Hand({45, 46, 47});
    // Slot 11 with a fourth card dealt is still one meld, so it does not open: only a discard is
    // sent.
    EXPECT_EQ(Deal("48|5"), L{"|DisC|5"});
    EXPECT_FALSE(robot.HasMeld);

    AutoStrategy r;   // four aces, two kings and a joker against 120: no pair step either
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    table.ptp = 120;
    r.AutoHand = {45, 46, 47, 48, 41, 42};
    r.AutoTurn = true;
    // AutoTurn set before DealLine makes the robot plan. The plan holds one line, a discard.
    r.DealLine("54");
    EXPECT_FALSE(r.HasMeld);
    EXPECT_EQ(r.AutoSend.size(), 1);
    EXPECT_TRUE(r.AutoSend.first().startsWith("|DisC|"));
}

TEST_F(TurnPlan, PairStepGivesAWildCardToAPairWhenMoreMeldsThanRedBooks)
{
    table.ptp = 90;
    Hand({41, 42, 43, 37, 38, 39, 54});
    EXPECT_EQ(Deal("9|11"), (L{"|Book|AutoPlayer1|10|41|42|43", "|Book|AutoPlayer1|9|37|38|39",
                               "|Book|AutoPlayer1|2|9|11|54"}));
    // AutoTurn stays set because the turn continues from the foot.
    EXPECT_TRUE(robot.AutoTurn);   // hand used up: the foot comes next
    EXPECT_EQ(robot.AutoNaturalCount[2], 2);
    EXPECT_EQ(robot.AutoWildCount[2], 1);
}

TEST_F(TurnPlan, NoPairStepWhenTheMeldsDoNotOutnumberTheRedBooks)
{
    table.ptp = 90;
    table.Red(1);
    Hand({41, 42, 43, 37, 38, 39, 54});
    // Cell (5,3) at 1 requires two red books. Two melds no longer outnumber them, so there is no
    // pair step, no opening, and only 9 is discarded.
    EXPECT_EQ(Deal("9|11"), L{"|DisC|9"});
    EXPECT_FALSE(robot.HasMeld);
}

TEST_F(TurnPlan, PairStepRunsOutOfWildCardsFromTheAcesDown)
{
    table.ptp = 120;
    Hand({41, 42, 43, 37, 38, 39, 45, 46, 49});
    // The only wild, 49, goes to the slot-11 pair. The slot-5 pair 21/22 gets none, and 21 is
    // discarded.
    EXPECT_EQ(Deal("21|22"), (L{"|Book|AutoPlayer1|10|41|42|43", "|Book|AutoPlayer1|9|37|38|39",
                                "|Book|AutoPlayer1|11|45|46|49", "|DisC|21"}));
}

TEST_F(TurnPlan, PairStepHandsOutTheHighestWildCardsFirst)
{
    table.ptp = 300;
    Hand({29, 30, 31, 25, 26, 27, 45, 46, 41, 42, 37, 38, 49, 50, 53, 54});
    // Wilds go highest first to the highest pairs: 54 to slot 11, 53 to 10, 50 to 9, 49 to 8.
    // Every card is laid, so no discard follows.
    EXPECT_EQ(Deal("33|34"),
              (L{"|Book|AutoPlayer1|7|29|30|31", "|Book|AutoPlayer1|6|25|26|27",
                 "|Book|AutoPlayer1|11|45|46|54", "|Book|AutoPlayer1|10|41|42|53",
                 "|Book|AutoPlayer1|9|37|38|50", "|Book|AutoPlayer1|8|33|34|49"}));
    EXPECT_TRUE(robot.AutoHand.isEmpty());
}

TEST_F(TurnPlan, ThreesMeldOnlyWhenPlayed)
{
    table.Threes(1);
    Hand({1, 2, 3, 4, 41, 42, 43});
    // With cell (3,0) at 1, threes 1–4 are not melded and the robot does not open; it discards 1.
    EXPECT_EQ(Deal("37|38"), L{"|DisC|1"});

    AutoStrategy r;
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    // The second robot shares the table, so setting the cell back to 0 takes effect at its
    // DealLine. Slot 0 then takes 1–4, and 37 is discarded.
    table.Threes(0);
    r.AutoHand = {1, 2, 3, 4, 41, 42, 43};
    r.AutoTurn = true;
    r.DealLine("37|38");
    EXPECT_EQ(r.AutoSend, (L{"|Book|AutoPlayer1|10|41|42|43", "|Book|AutoPlayer1|0|1|2|3|4", "|DisC|37"}));
}

// ---- New melds, lay-offs and wild cards after the initial meld ------------------------

TEST_F(TurnPlan, AfterTheInitialMeldPairsTakeTheWildCards)
{
    robot.HasMeld = true;
    Hand({41, 42, 43, 21, 22, 53});
    // After opening, pair 21/22 takes joker 53 without the coin being tossed.
    EXPECT_EQ(Deal("5|9"), (L{"|Book|AutoPlayer1|10|41|42|43", "|Book|AutoPlayer1|5|21|22|53",
                              "|DisC|5"}));
    EXPECT_EQ(tosses, 0);
}

TEST_F(TurnPlan, FromTheFootAMeldMustLeaveTwoCards)
{
    robot.HasMeld = robot.HasFoot = true;
    Hand({41, 42, 43});
    // From the foot, the meld leaves 5 and 10, and 5 is discarded. With only 5 dealt, the meld
    // would leave one card, so r sends just the discard.
    EXPECT_EQ(Deal("5|10"), (L{"|Book|AutoPlayer1|10|41|42|43", "|DisC|5"}));

    AutoStrategy r;
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    r.HasMeld = r.HasFoot = r.AutoTurn = true;
    r.AutoHand = {41, 42, 43};
    r.DealLine("5");
    EXPECT_EQ(r.AutoSend, L{"|DisC|5"});
}

TEST_F(TurnPlan, FromTheFootAMeldMayEmptyTheHandWhenTheRobotMayGoOut)
{
    robot.HasMeld = robot.HasFoot = true;
    robot.AutoRed[3] = robot.AutoBlack[4] = true;
    Hand({41, 42, 43});
    // With a red and a black book the robot may go out: the meld leaves only 5, and the discard
    // carries "Out".
    EXPECT_EQ(Deal("5"), (L{"|Book|AutoPlayer1|10|41|42|43", "|DisC|5Out"}));
}

TEST_F(TurnPlan, MeldsMarkTheBookAtTheCardThatCompletesIt)
{
    robot.HasMeld = true;
    Pile(10, 0, 4);
    Hand({41, 42});
    Deal("43|5");
    // Four naturals plus 41–43 make seven naturals: a red book.
    EXPECT_TRUE(robot.AutoRed[10]);

    AutoStrategy r;
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    r.HasMeld = r.AutoTurn = true;
    r.AutoWildCount[10] = 1;
    r.AutoNaturalCount[10] = 5;
    r.AutoHand = {41, 42};
    r.DealLine("43|5");
    // One wild and five naturals reach seven with the first card laid, so the pile is black, not
    // red. The other two still raise the naturals to 8.
    EXPECT_TRUE(r.AutoBlack[10]);
    EXPECT_FALSE(r.AutoRed[10]);
    EXPECT_EQ(r.AutoNaturalCount[10], 8);
}

TEST_F(TurnPlan, LayOffsGoFromTheLastCardDown)
{
    robot.uName = "AutoPlayer2";
    robot.HasMeld = true;
    Pile(2, 0, 2);
    Pile(10, 1, 4);
    Hand({42, 10, 25});
    // Lay-offs run from the end of the hand (42, 10, 25, 44): 44 and 42 bring slot 10 to seven
    // with one wild and mark it black, 10 goes to slot 2, and 25, which has no pile, is discarded.
    EXPECT_EQ(Deal("44"), (L{"|Book|AutoPlayer2|10|44", "|Book|AutoPlayer2|2|10",
                             "|Book|AutoPlayer2|10|42", "|DisC|25"}));
    EXPECT_TRUE(robot.AutoBlack[10]);
    EXPECT_EQ(robot.AutoNaturalCount[2], 3);
}

TEST_F(TurnPlan, LayOffsFromTheFootKeepTwoCards)
{
    robot.HasMeld = robot.HasFoot = true;
    Pile(5, 0, 3);
    Pile(6, 0, 3);
    Hand({9});
    // Laying 25 leaves 9 and 21 in hand. Laying 21 too would leave one card, so 21 is kept and 9
    // discarded.
    EXPECT_EQ(Deal("21|25"), (L{"|Book|AutoPlayer1|6|25", "|DisC|9"}));
    EXPECT_EQ(robot.AutoHand, Cards({21}));
}

// ---- The wild-card stage ---------------------------------------------------------------

class WildStage : public RobotFixture
{
protected:
    // The wild-book and threes cells are set to 1 and HasMeld is set, so each test starts after
    // the initial meld.
    WildStage()
    {
        table.WildBook(1);
        table.Threes(1);
        robot.HasMeld = true;
    }
};

TEST_F(WildStage, ThreeWildCardsStartTheWildBook)
{
    Hand({49, 53, 54});
    // Three wilds start slot 0, laid highest first, with no coin tossed.
    EXPECT_EQ(Deal("5|9"), (L{"|Book|AutoPlayer1|0|54|53|49", "|DisC|5"}));
    EXPECT_EQ(robot.AutoWildCount[0], 3);
    EXPECT_EQ(tosses, 0);
}

TEST_F(WildStage, WildBookIsCompletedUpToSeven)
{
    Pile(0, 5, 0);
    Hand({50, 52});
    // Slot 0 holds five wilds; 52 and 50 bring it to seven.
    EXPECT_EQ(Deal("5|9"), (L{"|Book|AutoPlayer1|0|52|50", "|DisC|5"}));
    EXPECT_EQ(robot.AutoWildCount[0], 7);
}

TEST_F(WildStage, WildCardBeyondSevenGoesToADirtyPileFirst)
{
    Pile(0, 4, 0);
    Pile(7, 1, 4);
    Hand({49, 50, 51, 53});
    // Three wilds bring slot 0 to seven. The fourth, 49, goes onto the dirty slot 7 (1 wild, 4
    // naturals).
    EXPECT_EQ(Deal("5|9"), (L{"|Book|AutoPlayer1|0|53|51|50", "|Book|AutoPlayer1|7|49", "|DisC|5"}));
}

TEST_F(WildStage, WildCardBeyondSevenJoinsTheWildBookOnlyWithEnoughDirtyPiles)
{
    Pile(0, 4, 0);
    Pile(7, 1, 2);
    Hand({49, 50, 51, 53});
    // With slot 7 at three cards, 49 becomes the wild book's eighth card instead. r has no dirty
    // pile at all, so it keeps 49.
    EXPECT_EQ(Deal("5|9"), (L{"|Book|AutoPlayer1|0|53|51|50", "|Book|AutoPlayer1|0|49", "|DisC|5"}));

    AutoStrategy r;
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    r.HasMeld = r.AutoTurn = true;
    r.AutoWildCount[0] = 4;
    r.AutoHand = {49, 50, 51, 53};
    r.DealLine("5|9");
    EXPECT_EQ(r.AutoSend, (L{"|Book|AutoPlayer1|0|53|51|50", "|DisC|5"}));
    EXPECT_EQ(r.AutoHand, Cards({9, 49}));
}

TEST_F(WildStage, TwoWildCardsWithoutAWildBookAskTheCoin)
{
    Pile(9, 1, 3);
    Hand({50, 53});
    coins = {1};
    // With no wild book and two wilds, the coin decides. Coin 1 keeps both and discards 5, after
    // one toss.
    EXPECT_EQ(Deal("5|6"), L{"|DisC|5"});
    EXPECT_EQ(tosses, 1);

    AutoStrategy r;
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    r.Coin = [] { return 0; };
    r.HasMeld = r.AutoTurn = true;
    r.AutoWildCount[9] = 1;
    r.AutoNaturalCount[9] = 3;
    r.AutoHand = {50, 53};
    r.DealLine("5|6");
    // Coin 0 puts 53 on slot 9 and 50 into a new meld with 5 and 6 in slot 1. Every card is laid,
    // so no discard is sent.
    EXPECT_EQ(r.AutoSend, (L{"|Book|AutoPlayer1|9|53", "|Book|AutoPlayer1|1|5|6|50"}));
}

TEST_F(WildStage, WildsOnDirtyFillThePilesGetDirtyNames)
{
    Pile(10, 1, 5);
    Pile(3, 1, 4);
    Hand({49, 50, 53, 5});
    QVector<int32_t> wilds{49, 50, 53};
    robot.PlayWildsOnDirty(wilds);
    // PlayWildsOnDirty is called directly. Highest wild first, 53 completes slot 10 at seven; 50
    // and 49 complete slot 3. Both are marked black, and the played wilds leave both the vector
    // and the hand.
    EXPECT_EQ(robot.AutoSend, (L{"|Book|AutoPlayer1|10|53", "|Book|AutoPlayer1|3|50",
                                 "|Book|AutoPlayer1|3|49"}));
    EXPECT_TRUE(robot.AutoBlack[10] && robot.AutoBlack[3]);
    EXPECT_TRUE(wilds.isEmpty());
    EXPECT_EQ(robot.AutoHand, Cards({5}));
}

TEST_F(WildStage, DirtyMeldsPairTheHighestRanksWithTheHighestWilds)
{
    Hand({45, 47, 41, 21, 22, 50, 54});
    QVector<int32_t> wilds{50, 54};
    robot.MakeDirtyMelds(wilds, 2);
    // Pairs 45/47 (slot 11) and 21/22 (slot 5) take 54 and 50 in that order; the lone 41 stays in
    // hand.
    EXPECT_EQ(robot.AutoSend, (L{"|Book|AutoPlayer1|11|45|47|54", "|Book|AutoPlayer1|5|21|22|50"}));
    EXPECT_EQ(robot.AutoHand, Cards({41}));
    EXPECT_EQ(robot.AutoNaturalCount[11], 2);
    EXPECT_EQ(robot.AutoWildCount[5], 1);
}

TEST_F(WildStage, APairAndAWildCardNeverGoOntoACompleteBook)
{
    // The team's sevens are a red book already: the table's rules take no wild card there.
    Pile(5, 0, 7);
    Hand({21, 22, 50, 9});
    QVector<int32_t> wilds{50};
    robot.MakeDirtyMelds(wilds, 2);
    // Nothing is laid, and the wilds, hand and slot-5 wild count are all unchanged.
    EXPECT_TRUE(robot.AutoSend.isEmpty());
    EXPECT_EQ(wilds, Cards({50}));
    EXPECT_EQ(robot.AutoHand, Cards({21, 22, 50, 9}));
    EXPECT_EQ(robot.AutoWildCount[5], 0);
}

TEST_F(WildStage, WildBookFromTheFootKeepsTwoCards)
{
    robot.HasFoot = true;
    Pile(0, 4, 0);
    Hand({49, 50, 51});
    QVector<int32_t> wilds{49, 50, 51};
    robot.PlayWildBook(wilds, false);
    // From the foot, three wilds in hand and slot 0 at four: only 51 is laid, so two cards stay in
    // hand and 49 and 50 are left in the vector.
    EXPECT_EQ(robot.AutoSend, L{"|Book|AutoPlayer1|0|51"});
    EXPECT_EQ(wilds, Cards({49, 50}));

    const struct { QVector<int32_t> hand; const char* line; } news[] = {
        {{49, 50, 53, 5}, nullptr},
        {{49, 50, 53, 5, 9}, "|Book|AutoPlayer1|0|53|50|49"},
    };
    // A new wild book of three from the foot goes down with five cards in hand, which leaves two.
    // With four cards in hand it would leave one, so nothing is sent.
    for (const auto& c : news) {
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        r.HasMeld = r.HasFoot = true;
        r.AutoHand = c.hand;
        QVector<int32_t> w{49, 50, 53};
        r.PlayWildBook(w, false);
        EXPECT_EQ(r.AutoSend, c.line ? L{c.line} : L{});
    }
}

TEST_F(WildStage, WildBookFromTheFootEmptiesTheHandWhenTheRobotMayGoOut)
{
    robot.HasFoot = true;
    robot.AutoRed[2] = robot.AutoBlack[3] = true;
    Pile(0, 4, 0);
    Hand({49, 50, 51});
    QVector<int32_t> wilds{49, 50, 51};
    robot.PlayWildBook(wilds, true);
    // With both books the robot may go out, so all three wilds are laid and the hand empties.
    EXPECT_EQ(robot.AutoSend, L{"|Book|AutoPlayer1|0|51|50|49"});
    EXPECT_TRUE(robot.AutoHand.isEmpty());
}

TEST_F(WildStage, WildBookAsTheInitialMeldNeedsTheMinimum)
{
    // Each fresh robot has not opened. Wilds 49, 53 and 54 reach 120 but not 150; HasMeld is set
    // and the line sent only when they reach it.
    for (const int ptp : {120, 150}) {
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        table.ptp = ptp;
        r.AutoHand = {49, 53, 54, 7};
        QVector<int32_t> w{49, 53, 54};
        r.PlayWildBook(w, true);
        EXPECT_EQ(r.HasMeld, ptp == 120);
        EXPECT_EQ(r.AutoSend, ptp == 120 ? L{"|Book|AutoPlayer1|0|54|53|49"} : L{});
    }
}

TEST_F(WildStage, AFirstMeldWildBookFromTheFootLeavesTwoCardsAtLeast)
{
    // Without the books to go out the hand goes no lower than two cards, as at the table.
    table.ptp = 120;
    // Four cards in hand would leave one after the book, so nothing is sent. With a fifth card,
    // two remain, and the book counts as the opening.
    for (const bool fifth : {false, true}) {
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        r.HasFoot = true;
        r.AutoHand = {49, 53, 54, 7};
        if (fifth)
            r.AutoHand.append(9);
        QVector<int32_t> w{49, 53, 54};
        r.PlayWildBook(w, true);
        EXPECT_EQ(r.HasMeld, fifth);
        EXPECT_EQ(r.AutoSend, fifth ? L{"|Book|AutoPlayer1|0|54|53|49"} : L{});
    }
}

TEST_F(WildStage, CardMissingFromTheHandIsSkippedAndReported)
{
    Hand({49, 50, 54, 21, 22, 45, 46});
    QVector<int32_t> wilds{49, 50, 53, 54};
    robot.PlayWildBook(wilds, true);
    // 53 is not in the hand: the book goes down without it, slot 0 counts 3, and a WildBook notice
    // is logged.
    EXPECT_EQ(robot.AutoSend, L{"|Book|AutoPlayer1|0|54|50|49"});
    EXPECT_EQ(robot.AutoWildCount[0], 3);
    EXPECT_EQ(robot.Notices, L{"*Error Playing WildBook - AutoPlayer1"});

    robot.AutoSend.clear();
    robot.Notices.clear();
    Pile(9, 1, 5);
    wilds = {50};
    // 50 was already played, so nothing is sent, slot 9 keeps one wild and a Wild notice is
    // logged.
    robot.PlayWildsOnDirty(wilds);
    EXPECT_TRUE(robot.AutoSend.isEmpty());
    EXPECT_EQ(robot.AutoWildCount[9], 1);
    EXPECT_EQ(robot.Notices, L{"*Error Playing Wild - AutoPlayer1"});

    robot.Notices.clear();
    wilds = {52, 51};
    // Neither 52 nor 51 is in hand: each gives its own notice, and the hand and slot 11 are
    // unchanged.
    robot.MakeDirtyMelds(wilds, 2);
    EXPECT_TRUE(robot.AutoSend.isEmpty());
    EXPECT_EQ(robot.AutoNaturalCount[11], 0);
    EXPECT_EQ(robot.AutoHand, Cards({21, 22, 45, 46}));
    EXPECT_EQ(robot.Notices, (L{"*Error Playing Wild - AutoPlayer1", "*Error Playing Wild - AutoPlayer1"}));
}

TEST_F(WildStage, AWildBookLeftTooSmallByAMissingCardIsNotStarted)
{
    Hand({49, 54, 21});
    QVector<int32_t> wilds{49, 53, 54};
    // Without 53 only two wilds remain, too few to start the book. Nothing is sent, the hand is
    // kept and a notice is logged.
    robot.PlayWildBook(wilds, true);
    EXPECT_TRUE(robot.AutoSend.isEmpty());
    EXPECT_EQ(robot.AutoWildCount[0], 0);
    EXPECT_EQ(robot.AutoHand, Cards({49, 54, 21}));
    EXPECT_EQ(robot.Notices, L{"*Error Playing WildBook - AutoPlayer1"});
}

TEST_F(WildStage, AFirstMeldWildBookCountsOnlyTheSevenItLays)
{
    // Eight twos are worth 160, but only seven (140) go down while the book stops at seven.
    robot.HasMeld = false;
    // Seven twos fall short of 150, so with true nothing goes down.
    table.ptp = 150;
    Hand({49, 49, 50, 50, 51, 51, 52, 52, 7});
    QVector<int32_t> wilds{49, 49, 50, 50, 51, 51, 52, 52};
    robot.PlayWildBook(wilds, true);
    EXPECT_TRUE(robot.AutoSend.isEmpty());
    EXPECT_FALSE(robot.HasMeld);

    QVector<int32_t> all{49, 49, 50, 50, 51, 51, 52, 52};
    // With false, all eight go out in one line, highest first, and HasMeld is set.
    robot.PlayWildBook(all, false);
    EXPECT_EQ(robot.AutoSend, L{"|Book|AutoPlayer1|0|52|52|51|51|50|50|49|49"});
    EXPECT_TRUE(robot.HasMeld);
}

// ---- The partner-foot gate and playing out --------------------------------------------

TEST_F(TurnPlan, PartnerFootGate)
{
    // Each row sets the partner (seat 3) state. The robot holds a red book and a slot-8 pile of
    // six with one wild, and is dealt 5 and 33.
    const struct { const char* name; bool taken; int cards; bool noGo; bool plays; } rows[] = {
        {"partner still in its hand", false, 5, false, false},
        {"partner in its foot with eleven cards", true, 11, false, false},
        {"partner in its foot with ten cards", true, 10, false, true},
        {"partner asked the robot to stay", true, 10, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        table.partners = true;
        r.PartIdx = 3;
        table.footTaken[3] = row.taken;
        table.cards[3] = row.cards;
        r.NoGo = row.noGo;
        r.HasMeld = r.HasFoot = r.AutoTurn = true;
        r.AutoRed[2] = true;
        r.AutoWildCount[8] = 1;
        r.AutoNaturalCount[8] = 5;
        r.DealLine("5|33");
        // Only an open gate lets 33 complete slot 8 and lets 5 go out. Otherwise 5 is a plain
        // discard and 33 stays in hand.
        EXPECT_EQ(r.AutoSend, (row.plays ? L{"|Book|AutoPlayer1|8|33", "|DisC|5Out"} : L{"|DisC|5"}));
    }
}

TEST_F(TurnPlan, LastNaturalCompletesTheMissingRedBook)
{
    robot.HasMeld = robot.HasFoot = true;
    robot.AutoBlack[3] = true;
    Pile(4, 0, 6);
    // 17 makes slot 4 a seven-natural red book, and the empty hand goes out with no card in the
    // discard line.
    EXPECT_EQ(Deal("17"), (L{"|Book|AutoPlayer1|4|17", "|DisC|Out"}));
    EXPECT_TRUE(robot.AutoRed[4]);
    EXPECT_EQ(robot.AutoNaturalCount[4], 7);
}

TEST_F(TurnPlan, NaturalThatLeavesARequirementShortStays)
{
    table.Red(1);
    robot.HasMeld = robot.HasFoot = true;
    robot.AutoBlack[3] = true;
    Pile(4, 0, 6);
    // Without the books the last card of the foot may not go, as at the table: the turn stays open.
    EXPECT_EQ(Deal("17"), L{});
    EXPECT_FALSE(robot.AutoRed[4]);
    EXPECT_TRUE(robot.AutoTurn);
    EXPECT_EQ(robot.Notices, L{"*AutoPlayer1 may not discard its last card without the books to go out"});
}

TEST_F(TurnPlan, WildCardCompletesTheMissingBlackBookOnTheFullestDirtyPile)
{
    robot.HasMeld = robot.HasFoot = true;
    robot.AutoRed[2] = true;
    Pile(4, 1, 5);
    Pile(9, 2, 4);
    // 50 goes to slot 9 (2 wilds, 4 naturals), completing a black book there, rather than to slot
    // 4 (1 wild, 5 naturals).
    EXPECT_EQ(Deal("5|50"), (L{"|Book|AutoPlayer1|9|50", "|DisC|5Out"}));
    EXPECT_TRUE(robot.AutoBlack[9]);
    EXPECT_FALSE(robot.AutoBlack[4]);
}

TEST_F(TurnPlan, WildCardTurnsACleanPileDirtyFromTheHandOnlyOnTheCoin)
{
    for (const int coin : {0, 1}) {
        AutoStrategy r;
        r.uName = "AutoPlayer1";
        r.SetTable(&table);
        r.Coin = [coin] { return coin; };
        r.HasMeld = r.AutoTurn = true;
        r.AutoRed[2] = true;
        r.AutoNaturalCount[7] = 6;
        r.DealLine("5|50");
        // The hand is not the foot. Coin 0 lays 50 on the clean slot 7 at six naturals; coin 1
        // keeps it, and only 5 is discarded.
        EXPECT_EQ(r.AutoSend, (coin == 0 ? L{"|Book|AutoPlayer1|7|50", "|DisC|5"} : L{"|DisC|5"}));
    }
}

TEST_F(TurnPlan, LastCardPlayCountsInTheTally)
{
    robot.HasMeld = robot.HasFoot = true;
    robot.AutoRed[2] = true;
    Pile(8, 1, 5);
    Pile(4, 2, 4);
    // 33 completes slot 8 and 50 completes slot 4, so the hand empties and goes out.
    EXPECT_EQ(Deal("50|33"), (L{"|Book|AutoPlayer1|8|33", "|Book|AutoPlayer1|4|50", "|DisC|Out"}));
    // The pile holds three wild cards now: no further wild card may go there.
    EXPECT_EQ(robot.AutoWildCount[4], 3);
    EXPECT_TRUE(robot.AutoBlack[4]);
    EXPECT_EQ(robot.GetDirty(), -1);

    AutoStrategy r;
    r.uName = "AutoPlayer1";
    r.SetTable(&table);
    r.HasMeld = r.HasFoot = r.AutoTurn = true;
    r.AutoRed[2] = true;
    r.AutoWildCount[8] = 1;
    r.AutoNaturalCount[8] = 5;
    r.AutoNaturalCount[5] = 2;
    r.DealLine("21|33");
    // 21 joins slot 5 at two naturals before going out, and the tally counts it.
    EXPECT_EQ(r.AutoSend, (L{"|Book|AutoPlayer1|8|33", "|Book|AutoPlayer1|5|21", "|DisC|Out"}));
    EXPECT_EQ(r.AutoNaturalCount[5], 3);
}

TEST_F(TurnPlan, RemainingWildsFromTheFootGoOntoTheFullestCleanPile)
{
    robot.HasMeld = robot.HasFoot = true;
    robot.AutoRed[2] = robot.AutoBlack[3] = true;
    Pile(6, 0, 5);
    // With both books made, 50 and 49 both go onto the clean slot 6 at five naturals, which turns
    // it black.
    EXPECT_EQ(Deal("49|50"), (L{"|Book|AutoPlayer1|6|50", "|Book|AutoPlayer1|6|49", "|DisC|Out"}));
    EXPECT_EQ(robot.AutoWildCount[6], 2);
    EXPECT_TRUE(robot.AutoBlack[6]);
}

TEST_F(TurnPlan, FootDealtMidTurnPlansOnFromTheFoot)
{
    robot.HasMeld = true;
    robot.AutoTurn = true;
    // "Foot" dealt during the turn sets HasFoot, and the plan continues from those cards: it opens
    // with the slot-10 meld and ends with a discard.
    robot.DealLine("Foot|41|42|43|5|9|13|17|21|25|29|33");
    EXPECT_TRUE(robot.HasFoot);
    EXPECT_EQ(robot.AutoSend.first(), "|Book|AutoPlayer1|10|41|42|43");
    EXPECT_TRUE(robot.AutoSend.last().startsWith("|DisC|"));
}

} // namespace

/*
 * Checks when a starting hand is judged able to reach the initial meld minimum, what that minimum
 * is for each round, and how CanMeld shows the result on the turn marker. The Estimate test fills
 * a MeldEstimate::Table field by field from each case row, so every row is judged on its own hand,
 * minimum and rule choices. The CanMeld tests set the marker to yellow and clear
 * znkGlobals::MeldReachable before each call, because both are global and carry over from test to
 * test.
 */
#include "TableFixture.h"

#include "widgets/RectangleControl.h"
#include "melding/MeldEstimate.h"

using namespace znkGlobals;
using namespace rank;

namespace {

// Deals n cards of one rank with the suit cycling through i % 4, so Of(Ace, 3) uses suits 0, 1 and
// 2, and counts above four repeat suits, as in Of(Two, 6).
QVector<int32_t> Of(int rankIndex, int n)
{
    QVector<int32_t> cards;
    for (int i = 0; i < n; ++i)
        cards.append(Card(rankIndex, i % 4));
    return cards;
}

// The trailing fields have defaults, so a short row describes a plain hand with no discard on
// offer; threes, discards and wild are rule choice indices.
struct EstimateCase
{
    const char* what;
    QVector<int32_t> hand;
    // The minimum the hand is judged against; green is the expected answer from Reaches.
    int32_t ptp;
    bool green;
    int threes = 0;
    int discards = 0;
    int wild = 0;
    bool withDiscard = false;
    int32_t pile = 0;
    int32_t top = 0;
};

class Estimate : public TableTest
{
};

TEST_F(Estimate, HandsThatReachTheMinimumOrNot)
{
    const QVector<int32_t> twoAces = Of(Ace, 2);
    // Each group changes one thing from a base case: the two-aces rows flip to false on a pile of
    // 2, under choice 0, without the discard or with a king on top, and choice 6 needs a pile of 8
    // where choice 7 takes a pile of 3.
    const EstimateCase cases[] = {
        {"three aces", Of(Ace, 3), 50, true},
        {"three aces short of 90", Of(Ace, 3), 90, false},
        {"three kings, two queens and a joker", Of(King, 3) + Of(Queen, 2) + QVector<int32_t>{RedJoker}, 90, true},
        {"a pair of aces and the ace on a pile of 3", twoAces, 50, true, 0, 1, 0, true, 3, Card(Ace, 3)},
        {"the same on a pile of 2", twoAces, 50, false, 0, 1, 0, true, 2, Card(Ace, 3)},
        {"the same under No Draw", twoAces, 50, false, 0, 0, 0, true, 3, Card(Ace, 3)},
        {"the same without the discard", twoAces, 50, false, 0, 1, 0, false, 3, Card(Ace, 3)},
        {"the same with a king on top", twoAces, 50, false, 0, 1, 0, true, 3, Card(King)},
        {"Draw All counts from a pile of 3", twoAces, 50, true, 0, 7, 0, true, 3, Card(Ace, 3)},
        {"Draw 8 needs a pile of 8", twoAces, 50, false, 0, 6, 0, true, 7, Card(Ace, 3)},
        {"Draw 8 with a pile of 8", twoAces, 50, true, 0, 6, 0, true, 8, Card(Ace, 3)},
        {"three threes under Play count 15", Of(Three, 3), 15, true},
        {"three threes otherwise count nothing", Of(Three, 3), 15, false, 1},
        {"three fives and two twos", Of(Five, 3) + Of(Two, 2), 50, true},
        {"three fives and one two", Of(Five, 3) + Of(Two, 1), 50, false},
        {"five twos and two aces with a wild book", Of(Two, 5) + twoAces, 120, true, 0, 0, 1},
        {"five twos and two aces without one", Of(Two, 5) + twoAces, 120, false},
        {"six twos and two aces with a wild book", Of(Two, 6) + twoAces, 150, true, 0, 0, 2},
        {"six twos and two aces short of 170", Of(Two, 6) + twoAces, 170, false, 0, 0, 2},
        {"two twos are no wild book", Of(Two, 2) + Of(Six, 1), 50, false, 0, 0, 1},
        {"exactly the minimum", Of(King, 3) + Of(Queen, 3), 60, true},
        {"no wild card and short", Of(King, 3) + Of(Queen, 2), 60, false},
    };
    for (const EstimateCase& c : cases) {
        MeldEstimate::Table t;
        t.hand = c.hand;
        t.ptp = c.ptp;
        t.threesChoice = c.threes;
        t.discardsChoice = c.discards;
        t.wildChoice = c.wild;
        t.withDiscard = c.withDiscard;
        t.pile = c.pile;
        t.top = c.top;
        // Cell (3,0) is kept equal to t.threesChoice, so code that reads the threes choice from
        // the options sees the same value as the table; the row with choice 1 expects three threes
        // to count nothing.
        Options.SetCell(3, 0, QString::number(c.threes));
        EXPECT_EQ(MeldEstimate::Reaches(t), c.green) << c.what;
    }
}

// The first round choice gives 50, 90, 120 and 150 and the second gives 50, 100, 150 and 200;
// round 5 and choice 2 both give 0.
TEST(InitialMinimum, ByRoundAndRoundsChoice)
{
    const int32_t first[] = {50, 90, 120, 150};
    const int32_t second[] = {50, 100, 150, 200};
    for (int round = 1; round <= 4; ++round) {
        EXPECT_EQ(Game::InitialMinimum(0, round), first[round - 1]) << round;
        EXPECT_EQ(Game::InitialMinimum(1, round), second[round - 1]) << round;
    }
    EXPECT_EQ(Game::InitialMinimum(0, 5), 0);
    EXPECT_EQ(Game::InitialMinimum(2, 1), 0);
}

class CanMeld : public TableTest
{
protected:
    // The fill colour of seat 0's turn marker.
    QColor Marker() const { return game->TurnColor(0)->FillColor(); }
    const QColor kYellow{0xFF, 0xFF, 0xCC};
    const QColor kGreen{0xCC, 0xFF, 0xCC};
};

TEST_F(CanMeld, AReachableMinimumTurnsTheMarkerGreen)
{
    game->TurnColor(0)->SetFillColor(kYellow);
    znkGlobals::MeldReachable = false;
    game->PtP = 50;
    InHand(Of(Ace, 3));
    EXPECT_TRUE(game->CanMeld(false));
    EXPECT_EQ(Marker(), kGreen);
}

TEST_F(CanMeld, AnUnreachableOneLeavesTheMarker)
{
    game->TurnColor(0)->SetFillColor(kYellow);
    znkGlobals::MeldReachable = false;
    game->PtP = 90;
    InHand(Of(Ace, 2));
    EXPECT_FALSE(game->CanMeld(false));
    EXPECT_EQ(Marker(), kYellow);
}

// With CanPlay already set, the answer is true even though PtP is 150 and nothing is put in the
// hand, and the marker keeps its colour.
TEST_F(CanMeld, AMadeMeldAnswersAtOnceWithoutPainting)
{
    game->TurnColor(0)->SetFillColor(kYellow);
    znkGlobals::MeldReachable = false;
    game->CanPlay = true;
    game->PtP = 150;
    EXPECT_TRUE(game->CanMeld(false));
    EXPECT_EQ(Marker(), kYellow);
}

// The pile size here comes from DisCount, not from the single card in Discards: a count of 3
// passes and 2 fails, as in the pile cases of the estimate table.
TEST_F(CanMeld, AJoinedCopyJudgesThePileByTheCountItWasTold)
{
    AsJoined();
    game->PtP = 50;
    Options.SetCell(4, 0, QStringLiteral("1"));
    InHand(Of(Ace, 2));
    Discards = {Card(Ace, 3)};
    DisCount = 3;
    EXPECT_TRUE(game->CanMeld(true));
    DisCount = 2;
    // The first call may have turned the marker green and set MeldReachable, so both are reset
    // before the second judgement.
    game->TurnColor(0)->SetFillColor(kYellow);
    znkGlobals::MeldReachable = false;
    EXPECT_FALSE(game->CanMeld(true));
    // These globals outlive the test, so they are cleared before it ends.
    DisCount = 0;
    Discards.clear();
}

// An empty row leaves CanPlay false; once three tens lie on slot 7, CanMeld's sibling CheckMeld
// sets CanPlay and the options watchers fire exactly once.
TEST_F(CanMeld, CheckMeldFindsTheSidesBooks)
{
    game->CheckMeld();
    EXPECT_FALSE(game->CanPlay);
    int repaints = 0;
    const int key = Options.Watch([&] { ++repaints; });
    Lay(0, 7, {Card(Ten), Card(Ten, 1), Card(Ten, 2)});
    game->CheckMeld();
    // The watcher captures repaints by reference, so it is removed before that local goes out of
    // scope.
    Options.Unwatch(key);
    EXPECT_TRUE(game->CanPlay);
    EXPECT_EQ(repaints, 1);
}

} // namespace

// Outside the anonymous namespace; checks that the global MeldReachable is set by the same call
// that paints the marker green, and the ASSERT stops the test if that call fails.
TEST_F(CanMeld, TheGreenMarkerAndTheReachedMinimumGoTogether)
{
    game->TurnColor(0)->SetFillColor(kYellow);
    znkGlobals::MeldReachable = false;
    game->PtP = 50;
    InHand(Of(Ace, 3));
    ASSERT_TRUE(game->CanMeld(false));
    EXPECT_TRUE(znkGlobals::MeldReachable);
    EXPECT_EQ(Marker(), kGreen);
}

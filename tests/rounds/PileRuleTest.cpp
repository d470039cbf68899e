/*
 * Unit checks of PileRule. Open decides from the pile size, top card, Threes and Discards settings
 * whether the discard pile may be taken, and Extra and Needed give the card counts the rule uses.
 */
#include <gtest/gtest.h>

#include "melding/PileRule.h"

namespace {

int32_t Card(int rank, int suit = 1)
{
    // For example, Card(5) gives 17, Card(1) gives 1 and Card(13) gives 49.
    return 4 * (rank - 1) + suit;
}

struct PileCase
{
    const char* what;
    int pile;
    int32_t top;
    int threes;
    int discards;
    bool open;
};

void PrintTo(const PileCase& c, std::ostream* os)
{
    *os << c.what;
}

class PileOpen : public ::testing::TestWithParam<PileCase>
{
};

TEST_P(PileOpen, FollowsTheDiscardsAndThreesRules)
{
    const PileCase c = GetParam();
    EXPECT_EQ(PileRule::Open(c.pile, c.top, c.threes, c.discards), c.open);
}

// A top of 0 stands for no card and closes the pile; Discards 1 opens at three cards but not at
// two.
INSTANTIATE_TEST_SUITE_P(
    Rules, PileOpen,
    ::testing::Values(PileCase{"No Draw never", 20, Card(5), 0, 0, false},
                      PileCase{"Draw 3 with 3", 3, Card(5), 0, 1, true},
                      PileCase{"Draw 3 with 2", 2, Card(5), 0, 1, false},
                      PileCase{"Draw 5 with 4", 4, Card(5), 0, 3, false},
                      PileCase{"Draw 5 with 5", 5, Card(5), 0, 3, true},
                      PileCase{"Draw 8 with 8", 8, Card(12), 0, 6, true},
                      PileCase{"Draw All with 3", 3, Card(2), 0, 7, true},
                      PileCase{"Draw All with 2", 2, Card(2), 0, 7, false},
                      PileCase{"a two on top", 9, Card(13), 0, 1, false},
                      PileCase{"a joker on top", 9, 54, 0, 1, false},
                      PileCase{"a three under Play", 9, Card(1), 0, 1, true},
                      PileCase{"a three under 0/100", 9, Card(1), 1, 1, false},
                      PileCase{"no card on top", 9, 0, 0, 1, false}));

TEST(PileRule, TheTakerGetsTheRuleCountOrWhatIsLeft)
{
    // Judging by these pairs, Extra returns the rule's count capped by the cards left: Extra(6, 3)
    // gives only 3.
    EXPECT_EQ(PileRule::Extra(1, 9), 2);    // "Draw 3": the top and two more
    EXPECT_EQ(PileRule::Extra(6, 9), 7);    // "Draw 8"
    EXPECT_EQ(PileRule::Extra(6, 3), 3);    // a short pile gives what it has
    EXPECT_EQ(PileRule::Extra(7, 12), 12);  // "Draw All"
    EXPECT_EQ(PileRule::Needed(0), 0);
    // Needed(7) is 3, matching the "Draw All with 3" row, which opens, and the row with two, which
    // does not.
    EXPECT_EQ(PileRule::Needed(7), 3);
}

} // namespace

/*
 * Checks what the host's table shows when its own turn begins. Each case builds the hand and pile
 * from the stock under given Threes, Discards, AutoDraw and CanPlay settings. A case ends in one
 * of three ways: the pile is offered, the plain prompt waits for a manual draw, or two cards are
 * drawn at once. The test checks the prompt, the Draw button, the hand size and the sounds; for
 * the immediate draw it also checks the order of the count and turn lines Ann receives. Every case
 * then checks the turn owner, the turn marker, the idle horn and the card ledger.
 */
#include "RoundHarness.h"

#include "assets/Assets.h"

using namespace roundharness;
using namespace znkGlobals;

namespace {

// Offer shows the pile prompt with Draw enabled; ByHand shows the plain prompt with Draw enabled;
// AtOnce draws two cards at once and hides Draw.
enum class Outcome { Offer, ByHand, AtOnce };

struct OwnTurnCase
{
    const char* what;
    QVector<int> hand;   // ranks of the host's hand (13 a two, 14 a joker)
    int pile;            // cards in the pile
    int top;             // rank of its top card
    // Written into the Threes and Discards option cells before anyone joins.
    int threes;
    int discards;
    bool autoDraw;
    bool canPlay;
    Outcome outcome;
};

void PrintTo(const OwnTurnCase& c, std::ostream* os)
{
    *os << c.what;
}

class OwnTurn : public RoundTest, public ::testing::WithParamInterface<OwnTurnCase>
{
protected:
    // SndOn is switched on in every case, so it goes back off before the base teardown runs.
    void TearDown() override
    {
        SndOn = false;
        RoundTest::TearDown();
    }

    // Rank 14 means a joker and comes from FromStock(0, true); every other rank goes straight to
    // FromStock.
    int32_t Take(int rank) { return rank == 14 ? FromStock(0, true) : FromStock(rank); }
};

TEST_P(OwnTurn, StartsByThePileTest)
{
    const OwnTurnCase c = GetParam();
    Options.SetCell(ThreesRule, 0, QString::number(c.threes));
    Options.SetCell(DiscardsRule, 0, QString::number(c.discards));
    Join({QStringLiteral("Ann")});
    Start();
    ASSERT_TRUE(Sync());
    // Ann's seat is on turn after the start, so ChangeTurn below hands the turn to the host at
    // index 0.
    ASSERT_EQ(TurnIdx, 1);

    // The host's hand and the pile as the case has them; every card from the stock.
    HandCanvas* hand = game->Hand();
    // The dealt cards go back to the stock before the reset, keeping the card count whole for
    // LedgerOff at the end.
    for (const CardID& card : hand->Cards)
        RndDeck.append(card.Value);
    hand->Reset();
    for (int rank : c.hand)
        hand->Add(Take(rank));
    hand->Sort(true);
    // Marks are cleared so that, after AtOnce, the only marked cards are the two just drawn.
    for (CardID& card : hand->Cards)
        card.Mark = false;
    // Filler under the top card cycles through ranks 2, 3 and 4; a 3-card pile gets ranks 2 and 3,
    // then the top.
    for (int k = 0; k < c.pile - 1; ++k)
        Discards.append(FromStock(2 + k % 3));
    // A pile of 0 gets no top card at all, which is the "an empty pile" case.
    if (c.pile > 0)
        Discards.append(Take(c.top));
    game->SetAutoDraw(c.autoDraw);
    game->CanPlay = c.canPlay;
    SndOn = true;
    // Cleared so that only the sounds ChangeTurn plays are compared.
    platform.sounds.clear();
    const int held = int(hand->Cards.size());

    game->ChangeTurn();
    ASSERT_EQ(TurnIdx, 0);
    const QString yourTurn = QStringLiteral("[ Your Turn ]");
    switch (c.outcome) {
    case Outcome::Offer:
        EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Your Turn - Draw 2 from Deck or Play top Discard ]"));
        EXPECT_TRUE(game->Draw()->isVisibleTo(game) && game->Draw()->isEnabled());
        EXPECT_EQ(hand->Cards.size(), held);
        // Only the offer plays Playfx; the other two outcomes start with Turnfx.
        EXPECT_EQ(platform.sounds, std::vector<const Sound*>{Assets::Playfx()});
        break;
    case Outcome::ByHand:
        EXPECT_EQ(game->HostMsg(0)->text(), yourTurn);
        EXPECT_TRUE(game->Draw()->isVisibleTo(game) && game->Draw()->isEnabled());
        EXPECT_EQ(hand->Cards.size(), held);
        EXPECT_EQ(platform.sounds, std::vector<const Sound*>{Assets::Turnfx()});
        break;
    case Outcome::AtOnce: {
        EXPECT_EQ(game->HostMsg(0)->text(), yourTurn);
        EXPECT_FALSE(game->Draw()->isVisibleTo(game));
        EXPECT_EQ(hand->Cards.size(), held + 2);
        EXPECT_EQ(platform.sounds, (std::vector<const Sound*>{Assets::Turnfx(), Assets::Dealfx()}));
        // The two new cards keep their marks; the others are counted before the turn is told.
        int marked = 0;
        for (const CardID& card : hand->Cards)
            marked += card.Mark ? 1 : 0;
        EXPECT_EQ(marked, 2);
        const QString count = GameLine::Host(QStringLiteral("Hosty"), QStringLiteral("[ %1 cards in Hand ]").arg(held + 2));
        ASSERT_TRUE(P(0).WaitFor(GameLine::Turn(QStringLiteral("Hosty"))));
        // The hand count line must come directly before the turn line in Ann's stream.
        EXPECT_EQ(P(0).lines.indexOf(count) + 1, P(0).lines.indexOf(GameLine::Turn(QStringLiteral("Hosty"))));
        break;
    }
    }
    EXPECT_EQ(WhoTurn, QStringLiteral("Hosty"));
    EXPECT_FALSE(game->TurnColor(0)->isHidden());
    // Without a lobby connection the idle horn stays off.
    EXPECT_FALSE(game->BlowHorn()->isActive());
    EXPECT_EQ(LedgerOff(), QString());
}

// The two rank-5 cards form the pair that matches a rank-5 top card.
const QVector<int> kPairOfSevens{5, 5, 2, 3, 8, 9};

// For example, CanPlay false gives ByHand without AutoDraw but AtOnce with it, and Discards 0 ("No
// Draw") gives AtOnce even with nine cards in the pile.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnTurn,
    ::testing::Values(
        OwnTurnCase{"pair, meld reachable", kPairOfSevens, 3, 5, 0, 1, true, true, Outcome::Offer},
        OwnTurnCase{"Draw All, three in the pile", kPairOfSevens, 3, 5, 0, 7, false, true, Outcome::Offer},
        OwnTurnCase{"pair, meld short, draw by hand", kPairOfSevens, 3, 5, 0, 1, false, false, Outcome::ByHand},
        OwnTurnCase{"pair, meld short, AutoDraw", kPairOfSevens, 3, 5, 0, 1, true, false, Outcome::AtOnce},
        OwnTurnCase{"no pair, draw by hand", {5, 2, 3, 8, 9}, 3, 5, 0, 1, false, true, Outcome::ByHand},
        OwnTurnCase{"no pair, AutoDraw", {5, 2, 3, 8, 9}, 3, 5, 0, 1, true, true, Outcome::AtOnce},
        OwnTurnCase{"a joker on top", kPairOfSevens, 3, 14, 0, 1, false, true, Outcome::AtOnce},
        OwnTurnCase{"a two on top", kPairOfSevens, 3, 13, 0, 1, false, true, Outcome::AtOnce},
        OwnTurnCase{"No Draw", kPairOfSevens, 9, 5, 0, 0, false, true, Outcome::AtOnce},
        OwnTurnCase{"Draw 5 with four", kPairOfSevens, 4, 5, 0, 3, false, true, Outcome::AtOnce},
        OwnTurnCase{"a three under Play", {1, 1, 2, 3, 8}, 3, 1, 0, 1, false, true, Outcome::Offer},
        OwnTurnCase{"a three under 0/100", {1, 1, 2, 3, 8}, 3, 1, 1, 1, false, true, Outcome::AtOnce},
        OwnTurnCase{"one card in hand", {5}, 3, 5, 0, 1, false, true, Outcome::AtOnce},
        OwnTurnCase{"an empty pile", kPairOfSevens, 0, 5, 0, 1, false, true, Outcome::AtOnce}));

} // namespace

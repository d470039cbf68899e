/*
 * Tests how presses on the hand fan select cards through Game::Hand_MouseDown, and what the hand
 * keeps in Group, Count and Wild. The Selection fixture starts each test in a round with the
 * threes played and the fan scrolled to its start. TearDown clears any pending discard pick-up and
 * the Draw button. PickUp adds the card pictures and a pending pick-up of the discard top, a
 * seven, then checks when deselecting a card withdraws that pick-up.
 */
#include "TableFixture.h"

#include <QScrollBar>

#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"

using namespace znkGlobals;
using namespace rank;

namespace {

class Selection : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        RoundOn = true;
        // Threes choice 0: the threes are played.
        Options.SetCell(3, 0, QStringLiteral("0"));
        game->HandScroll()->setValue(0);
    }
    void TearDown() override
    {
        PlayDiscard = false;
        Discards.clear();
        game->Draw()->hide();
        game->Draw()->setEnabled(false);
        TableTest::TearDown();
    }
    // A press on card i of the fan.
    bool Press(int i) { return game->Hand_MouseDown(HandRecord::Strip * i + 3, 10); }
    QVector<int32_t> Selected() const
    {
        QVector<int32_t> v;
        for (const CardID& c : game->Hand()->Cards) {
            if (c.Selected)
                v.append(c.Value);
        }
        return v;
    }
    HandCanvas* H() const { return game->Hand(); }
};

TEST_F(Selection, AFirstNaturalBringsItsWholeRankButNotAPair)
{
    // The hand sorts by rank, so the eight is card 3. Once sevens are the group, a press on it
    // changes nothing.
    InHand({Card(Seven), Card(Seven, 1), Card(Seven, 2), Card(Eight)});
    Press(0);
    EXPECT_EQ(Selected(), (QVector<int32_t>{Card(Seven), Card(Seven, 1), Card(Seven, 2)}));
    EXPECT_EQ(H()->Count, 3);
    EXPECT_EQ(H()->Group, Seven);
    Press(3);
    EXPECT_EQ(H()->Count, 3);
    EXPECT_FALSE(H()->Cards[3].Selected);

    H()->Reset();
    // Two sevens are only a pair, so the press selects the one card pressed.
    InHand({Card(Seven), Card(Seven, 1), Card(Eight)});
    Press(1);
    EXPECT_EQ(Selected(), (QVector<int32_t>{Card(Seven, 1)}));
    EXPECT_EQ(H()->Count, 1);
}

TEST_F(Selection, AWildCardFirstMakesTheNaturalsOneByOne)
{
    InHand({Card(Seven), Card(Seven, 1), Card(Seven, 2), Card(Two)});
    // With the wild card already chosen, pressing a seven adds just that seven.
    Press(3);
    Press(0);
    EXPECT_EQ(Selected(), (QVector<int32_t>{Card(Seven), Card(Two)}));
    EXPECT_EQ(H()->Wild, 1);
    EXPECT_EQ(H()->Count, 1);
}

TEST_F(Selection, ThreesComeTogetherOnlyWhenTheyArePlayed)
{
    for (const char* choice : {"1", "0"}) {
        H()->Reset();
        Options.SetCell(3, 0, QString::fromLatin1(choice));
        InHand({Card(Three), Card(Three, 1), Card(Three, 2), Card(Three, 3)});
        Press(0);
        // Choice "0" brings all four threes with one press, and choice "1" brings only the one
        // pressed.
        EXPECT_EQ(H()->Count, QString::fromLatin1(choice) == "0" ? 4 : 1) << choice;
    }
}

TEST_F(Selection, DeselectingTheLastNaturalFreesTheGroup)
{
    InHand({Card(Seven), Card(Eight)});
    Press(0);
    EXPECT_EQ(H()->Group, Seven);
    // Dropping the only natural resets Group to 0, so a different rank can start.
    Press(0);
    EXPECT_EQ(H()->Count, 0);
    EXPECT_EQ(H()->Group, 0);
    Press(1);
    EXPECT_EQ(H()->Group, Eight);
}

TEST_F(Selection, AnyNumberOfWildCards)
{
    InHand({Card(Two), Card(Two, 1), Card(Two, 2), BlackJoker, RedJoker, Card(Nine)});
    // The nine sorts first.
    for (int i = 1; i <= 5; ++i)
        Press(i);
    EXPECT_EQ(H()->Wild, 5);
    Press(0);
    EXPECT_EQ(H()->Count, 1);
    EXPECT_EQ(H()->Group, Nine);
}

TEST_F(Selection, PressesPastTheFanAndOutsideARoundAreIgnored)
{
    InHand({Card(Seven), Card(Eight), Card(Nine)});
    game->HostMsg(0)->setText("[ Too many wild cards ]");
    TurnIdx = 1;
    WhoTurn = "Ann";
    // Up to 56 pixels past the last card's strip the last card is meant.
    EXPECT_FALSE(game->Hand_MouseDown(16 * 3 + 56, 5));
    EXPECT_TRUE(H()->Cards[2].Selected);
    EXPECT_EQ(game->HostMsg(0)->text(), "[ Ann's Turn ]");
    game->HostMsg(0)->setText("[ x ]");
    EXPECT_TRUE(game->Hand_MouseDown(16 * 3 + 57, 5));
    EXPECT_EQ(game->HostMsg(0)->text(), "[ x ]");
    RoundOn = false;
    // Outside a round the press is ignored and nothing is selected.
    EXPECT_TRUE(Press(0));
    EXPECT_FALSE(H()->Cards[0].Selected);
}

TEST_F(Selection, TheScrolledFanCountsFromItsFirstCard)
{
    QVector<int32_t> many;
    for (int i = 0; i < 30; ++i)
        many.append(5 + i % 40);
    InHand(many);
    game->HandScroll()->setMaximum(29);
    // With the scroll at 10, the first visible card is card 10.
    game->HandScroll()->setValue(10);
    Press(0);
    ASSERT_EQ(Selected().size(), H()->Count + H()->Wild);
    EXPECT_TRUE(H()->Cards[10].Selected);
    EXPECT_FALSE(H()->Cards[0].Selected);
}

TEST_F(Selection, TheTurnPromptIsWrittenAgain)
{
    InHand({Card(Seven), Card(Eight)});
    TurnIdx = 0;
    WhoTurn = "Hosty";
    game->Draw()->show();
    game->Draw()->setEnabled(true);
    Press(0);
    // The prompt depends on whether the Draw button is shown.
    EXPECT_EQ(game->HostMsg(0)->text(), "[ Your Turn - Draw 2 from Deck or Play top Discard ]");
    game->Draw()->hide();
    Press(0);
    EXPECT_EQ(game->HostMsg(0)->text(), "[ Your Turn ]");
}

class PickUp : public Selection
{
protected:
    void SetUp() override
    {
        Selection::SetUp();
        // The card pictures, as start-up sets them.
        m_deck = TheDeck;
        TheDeck = {nullptr};
        for (int v = 1; v <= 54; ++v)
            TheDeck.append(Assets::Card(v));
    }
    void TearDown() override
    {
        TheDeck = m_deck;
        Selection::TearDown();
    }
    void Pending()
    {
        // A pending pick-up of the top discard, a seven, with Draw hidden but enabled and the
        // discard showing no backdrop.
        Discards = {Card(Nine), Card(Seven, 3)};
        PlayDiscard = true;
        game->Draw()->hide();
        game->Draw()->setEnabled(true);
        game->Discard()->SetBackdrop(nullptr);
    }
    void ExpectWithdrawn(bool withdrawn)
    {
        // Withdrawn means the pick-up is off, Draw is shown again and the discard shows the
        // seven's picture.
        EXPECT_EQ(PlayDiscard, !withdrawn);
        EXPECT_EQ(!game->Draw()->isHidden(), withdrawn);
        EXPECT_EQ(game->Discard()->Backdrop() == Assets::Card(Card(Seven, 3)), withdrawn);
    }

private:
    QVector<const QPixmap*> m_deck;
};

TEST_F(PickUp, DeselectingOneOfTwoWithdrawsIt)
{
    InHand({Card(Seven), Card(Seven, 1), Card(Four)});
    game->CanPlay = true;
    Press(1);
    // Card 0 is the four; cards 1 and 2 are the two sevens.
    Press(2);
    Pending();
    // One seven plus the top one are too few, so the pick-up is withdrawn.
    Press(2);
    ExpectWithdrawn(true);
}

TEST_F(PickUp, DeselectingOneOfThreeKeepsItOnceMelded)
{
    InHand({Card(Seven), Card(Seven, 1), Card(Seven, 2)});
    game->CanPlay = true;
    Press(0);
    Pending();
    // Two sevens plus the top one still make three, so the pick-up stays.
    Press(2);
    ExpectWithdrawn(false);
}

TEST_F(PickUp, BeforeTheInitialMeldThePointsMustStillReachTheMinimum)
{
    // 3 sevens (15) + a joker (50) + the seven on top (5) = 70.
    InHand({Card(Seven), Card(Seven, 1), Card(Seven, 2), BlackJoker, Card(Two)});
    // PtP is the points a first meld must reach here.
    game->PtP = 50;
    Press(0);
    Press(3);
    Press(4);
    Pending();
    Press(3);   // the two: 70 left, enough
    ExpectWithdrawn(false);
    Press(4);   // the joker: 20 left
    ExpectWithdrawn(true);
}

TEST_F(PickUp, NoWholeRankWhileAPickUpIsPending)
{
    InHand({Card(Seven), Card(Seven, 1), Card(Seven, 2)});
    Pending();
    // While a pick-up is pending, the first seven brings only itself, not its whole rank.
    Press(0);
    EXPECT_EQ(H()->Count, 1);
}

} // namespace

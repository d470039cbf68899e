#include <gtest/gtest.h>

#include "melding/MoveCheck.h"
#include "shell/znkGlobals.h"
#include "widgets/SeatRecord.h"

using namespace znkGlobals;

namespace {

int32_t Card(int rank, int suit = 1)
{
    return 4 * (rank - 1) + suit;
}

// The host's judgements read the seat on turn from its record, as the connection asks them.
class MoveJudge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Options.Reset();
        Discards.clear();
        for (int slot = 0; slot < BookRules::Slots; ++slot)
            row.append(MeldCheck::Empty(slot, Options.Threes(), Options.WildBook()));
    }
    void TearDown() override
    {
        Options.Reset();
        Discards.clear();
    }

    SeatRecord record;
    QVector<MeldCheck::Book> row;
};

TEST_F(MoveJudge, MeldOfCardsNotHeldIsRefused)
{
    record.Cards = {Card(6, 1), Card(6, 2)};
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, {Card(6, 1), Card(6, 2), Card(6, 3)}),
              MoveCheck::Meld::NotHeld);
}

TEST_F(MoveJudge, MeldOfThreeNaturalsHeldPlays)
{
    record.Cards = {Card(6, 1), Card(6, 2), Card(6, 3), Card(9, 1)};
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, {Card(6, 1), Card(6, 2), Card(6, 3)}), MoveCheck::Meld::Plays);
}

TEST_F(MoveJudge, MeldOnAnotherRanksBookDoesNotPlay)
{
    record.Cards = {Card(6, 1), Card(6, 2), Card(6, 3)};
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 7, {Card(6, 1), Card(6, 2), Card(6, 3)}),
              MoveCheck::Meld::DoesNotPlay);
}

TEST_F(MoveJudge, DiscardBeforeTheDrawIsRefused)
{
    record.Cards = {Card(9, 1)};
    record.NoDraw = true;
    EXPECT_EQ(MoveCheck::JudgeDiscard(record, row, 0, QString::number(Card(9, 1))).verdict,
              MoveCheck::Verdict::BeforeDraw);
}

TEST_F(MoveJudge, DiscardOfAHeldCardNamesItsPlace)
{
    record.Cards = {Card(4, 2), Card(9, 1)};
    const MoveCheck::Discard d = MoveCheck::JudgeDiscard(record, row, 0, QString::number(Card(9, 1)));
    EXPECT_EQ(d.verdict, MoveCheck::Verdict::Discard);
    EXPECT_EQ(d.index, 1);
}

TEST_F(MoveJudge, PickUpFollowsTheDiscardsRule)
{
    record.Cards = {Card(7, 1), Card(7, 2), Card(10, 1)};
    record.NoDraw = true;
    Discards = {Card(11, 1), Card(12, 2), Card(7, 3)};
    const QString rest = QStringLiteral("Ann|6|%1|%2|%3").arg(Card(7, 1)).arg(Card(7, 2)).arg(Card(7, 3));
    // "No Draw" never lets the pile go.
    EXPECT_FALSE(MoveCheck::JudgePickUp(record, row, 0, rest, QStringLiteral("Ann")));
    Options.SetCell(RuleCells::DiscardsRow, RuleCells::ChoiceColumn, QStringLiteral("1"));
    EXPECT_TRUE(MoveCheck::JudgePickUp(record, row, 0, rest, QStringLiteral("Ann")));
    EXPECT_FALSE(MoveCheck::JudgePickUp(record, row, 0, rest, QStringLiteral("Bob")));
}

TEST_F(MoveJudge, PickUpTakesWhatTheDiscardsRuleGives)
{
    Options.SetCell(RuleCells::DiscardsRow, RuleCells::ChoiceColumn, QStringLiteral("1"));
    EXPECT_EQ(MoveCheck::PickUpExtra(5), 2);
    EXPECT_EQ(MoveCheck::PickUpExtra(1), 1);
    Options.SetCell(RuleCells::DiscardsRow, RuleCells::ChoiceColumn, QStringLiteral("7"));
    EXPECT_EQ(MoveCheck::PickUpExtra(5), 5);
}

} // namespace

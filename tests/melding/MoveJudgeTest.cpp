#include <gtest/gtest.h>

#include "melding/MoveCheck.h"
#include "shell/znkGlobals.h"
#include "widgets/BookRecord.h"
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
        record.Enabled = true;   // the foot is down, as a round starts
        // One black and one red book to go out.
        Options.SetCell(RuleCells::BlackRedRow, 0, QStringLiteral("0"));
        Options.SetCell(RuleCells::BlackRedRow, 3, QStringLiteral("0"));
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

// A complete book of the row, laid in an earlier turn unless told otherwise.
MeldCheck::Book Complete(int32_t naturals, int32_t wild, int32_t points, bool committed = true)
{
    MeldCheck::Book b;
    b.naturals = naturals;
    b.wild = wild;
    b.booked = wild > 0 ? BookRecord::Black : BookRecord::Red;
    b.points = points;
    b.committed = committed;
    return b;
}

TEST_F(MoveJudge, PlayingDownFromTheFootNeedsTheBooksUnlessCardsFollow)
{
    const QVector<int32_t> eights{Card(6, 1), Card(6, 2), Card(6, 3)};
    record.Cards = eights + QVector<int32_t>{Card(9, 1)};
    row[7] = Complete(7, 0, 70);   // a red book of tens, no black one
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, eights), MoveCheck::Meld::Plays);   // the foot still down
    record.Enabled = false;
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, eights), MoveCheck::Meld::DoesNotPlay);
    record.NoDraw = true;   // two cards follow
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, eights), MoveCheck::Meld::Plays);
    record.NoDraw = false;
    // The jack left completes a dirty book of jacks: the black book the side lacks.
    row[8] = {5, 1};
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, eights), MoveCheck::Meld::Plays);
    // Or the meld completes it itself.
    row[8] = {};
    row[5] = {3, 1};
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, eights), MoveCheck::Meld::Plays);
    // Nothing left without it.
    row[5] = {};
    record.Cards = eights;
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 0, 5, eights), MoveCheck::Meld::DoesNotPlay);
}

TEST_F(MoveJudge, AHandEmptiedFromTheFootGoesOnlyOut)
{
    using V = MoveCheck::Verdict;
    const int32_t jack = Card(9, 1);
    const struct
    {
        const char* what;
        QVector<int32_t> cards;
        bool footDown, books;
        const char* after;   // what follows the jack on the line
        V verdict;
    } cases[] = {
        {"the hand's last card: the foot follows", {jack}, true, false, "", V::Discard},
        {"the foot's last card without the books", {jack}, false, false, "", V::LastCard},
        {"the foot's last card with the books, not going out", {jack}, false, true, "", V::LastCard},
        {"the foot's last card with the books, going out", {jack}, false, true, "Out", V::DiscardOut},
        {"one of two from the foot", {Card(4, 2), jack}, false, false, "", V::Discard},
        {"one of two from the foot with the books", {Card(4, 2), jack}, false, true, "", V::Discard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record.Cards = c.cards;
        record.Enabled = c.footDown;
        // A red book of fours and a black one of fives, from an earlier turn.
        QVector<MeldCheck::Book> books = row;
        if (c.books) {
            books[1] = Complete(7, 0, 35);
            books[2] = Complete(6, 1, 50);
        }
        EXPECT_EQ(MoveCheck::JudgeDiscard(record, books, 0, QString::number(jack) + QLatin1String(c.after)).verdict,
                  c.verdict);
    }
}

TEST_F(MoveJudge, FromTheFootTheMinimumBindsADiscardButNotTheLastCardMelded)
{
    // A red book of fours and a black one of fives, laid this turn: 85 points.
    row[1] = Complete(7, 0, 35, false);
    row[2] = Complete(6, 1, 50, false);
    record.Enabled = false;
    EXPECT_EQ(MoveCheck::JudgeDiscard(record, row, 120, QStringLiteral("Out")).verdict, MoveCheck::Verdict::Out);
    record.Cards = {Card(9, 1)};
    const QString jack = QString::number(Card(9, 1));
    EXPECT_EQ(MoveCheck::JudgeDiscard(record, row, 120, jack + QStringLiteral("Out")).verdict,
              MoveCheck::Verdict::ShortMeld);
    EXPECT_EQ(MoveCheck::JudgeDiscard(record, row, 85, jack + QStringLiteral("Out")).verdict,
              MoveCheck::Verdict::DiscardOut);
    // With the foot down the meld that empties the hand is held to it.
    record.Enabled = true;
    record.Cards = {Card(2, 1), Card(2, 2), Card(2, 3)};
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 120, 1, record.Cards), MoveCheck::Meld::DoesNotPlay);
    record.Enabled = false;
    EXPECT_EQ(MoveCheck::JudgeMeld(record, row, 120, 1, record.Cards), MoveCheck::Meld::Plays);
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

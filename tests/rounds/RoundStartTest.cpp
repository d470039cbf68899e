/*
 * Tests the start of a round on a real hosting table, with scripted players connected over
 * loopback. It checks the lines each kind of player receives and their order, how the cards are
 * split between hand, foot and stock, the refusal when too few are seated, the menu actions, which
 * seat starts each round, a seat without a connection, and the hand-over of a remote foot. Each
 * test joins players through RoundTest::Join and calls Start, which records the deck count for the
 * ledger check. It then reads globals such as RoundIdx, TurnIdx and RndDeck, or the game's seat
 * canvases.
 */
#include "RoundHarness.h"

using namespace roundharness;
using namespace znkGlobals;

namespace {

// Builds the seat text for a hand size, for example Count(11) gives "[ 11 cards in Hand ]". The
// expected line lists and the HostMsg checks both use it.
QString Count(int cards)
{
    return QStringLiteral("[ %1 cards in Hand ]").arg(cards);
}

class RoundStart : public RoundTest
{
};

// Rob joins as a robot and Ann as a regular player. The test waits until both have heard Ann's
// turn line, the last start line, before comparing the full records.
TEST_F(RoundStart, EachKindOfPlayerGetsItsStartLinesInOrder)
{
    Join({QStringLiteral("Ann"), QStringLiteral("Rob")}, {QStringLiteral("Rob")});
    Start();
    ASSERT_TRUE(P(0).WaitFor(GameLine::Turn(QStringLiteral("Ann"))));
    ASSERT_TRUE(P(1).WaitFor(GameLine::Turn(QStringLiteral("Ann"))));

    // The expected lines are literal, except the two deal lines, which are rebuilt from the hands
    // the host stored for seats 1 and 2. The test therefore needs no knowledge of what the shuffle
    // dealt.
    const QString shuffling = GameLine::Chat(QStringLiteral("*Shuffling 3 Decks..."));
    const QString pref = QStringLiteral("|Pref|0|0|0|0|0|1|50");
    const QString rbwp = QStringLiteral("|RBWP|0|0|0|0");
    const QString starting = QStringLiteral("|Chat|*Starting New Game : Round 1 of 4 : 50 Points to Play");
    const QString annHand = GameLine::GameDeal(game->Foot(1)->Cards);
    const QString robHand = GameLine::GameDeal(game->Foot(2)->Cards);

    // The two kinds get the same lines in a different order. The other seat's count comes after
    // the regular player's score line, but early for the robot.
    EXPECT_EQ(P(0).lines, (QStringList{shuffling, GameLine::Host(QStringLiteral("Hosty"), Count(11)), pref, rbwp,
                                       starting, annHand, QStringLiteral("|Scor|Ann|"),
                                       GameLine::Host(QStringLiteral("Rob"), Count(11)),
                                       GameLine::Turn(QStringLiteral("Ann"))}));
    // A robot (version 0) also hears what going out takes.
    EXPECT_EQ(P(1).lines, (QStringList{shuffling, GameLine::Host(QStringLiteral("Hosty"), Count(11)),
                                       GameLine::Host(QStringLiteral("Ann"), Count(11)), pref, rbwp, starting,
                                       QStringLiteral("|Chat|*1 Black and 1 Red to go Out"), robHand,
                                       QStringLiteral("|Scor|Rob|"), GameLine::Turn(QStringLiteral("Ann"))}));
}

TEST_F(RoundStart, EverySeatHoldsElevenAndElevenAndTheStockTheRest)
{
    Join({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Start();
    EXPECT_EQ(RoundIdx, 1);
    EXPECT_TRUE(GameOn);
    EXPECT_TRUE(RoundOn);
    EXPECT_EQ(game->PtP, 50);
    // Three seated: three decks, 22 cards to each seat, nobody has drawn yet (seat 1 starts).
    EXPECT_EQ(RndDeck.size(), 3 * 54 - 3 * 22);
    EXPECT_TRUE(Discards.isEmpty());

    // The host's own hand must come out sorted by value. The loop compares each card with the one
    // before it, so it starts at 1.
    EXPECT_EQ(game->Hand()->Cards.size(), 11);
    for (int k = 1; k < game->Hand()->Cards.size(); ++k) {
        EXPECT_LE(game->Hand()->Cards[k - 1].Value, game->Hand()->Cards[k].Value);
        EXPECT_FALSE(game->Hand()->Cards[k].Mark);
    }
    // The host's foot is stored as a bare pipe-joined list of eleven values, and FootPoints must
    // equal their summed CardPoints.
    const QStringList ownFoot = game->Foot(0)->FootCards.split(u'|');
    EXPECT_EQ(ownFoot.size(), 11);
    int ownPoints = 0;
    for (const QString& c : ownFoot)
        ownPoints += CardPoints(c.toInt());
    EXPECT_EQ(game->Foot(0)->FootPoints, ownPoints);
    EXPECT_TRUE(game->Foot(0)->Enabled);

    for (int seat : {1, 2}) {
        const FootCanvas* foot = game->Foot(seat);
        EXPECT_EQ(foot->Cards.size(), 11);
        // A remote seat's foot is stored as its whole foot deal line, and LineFields reads it as
        // 14 fields. Fields 4 to 14 are the eleven cards that are summed for FootPoints.
        ASSERT_TRUE(foot->FootCards.startsWith(QLatin1String("|Deal|Foot|")));
        const LineFields fields(foot->FootCards);
        EXPECT_EQ(fields.Count(), 14);
        int points = 0;
        for (int k = 4; k <= 14; ++k)
            points += CardPoints(fields.Number(k));
        EXPECT_EQ(foot->FootPoints, points);
        EXPECT_TRUE(foot->Enabled);
        // A hidden strike marks a seat that plays this round. Each remote seat also shows its
        // count of 11.
        EXPECT_TRUE(game->Strike(seat)->isHidden());
        EXPECT_EQ(game->HostMsg(seat)->text(), Count(11));
    }
    // The free seat shows as free and sits the round out.
    EXPECT_EQ(game->PlayerName(3)->text(), QStringLiteral("[ Waiting for Player ]"));
    EXPECT_TRUE(game->PlayerName(3)->Disabled());
    EXPECT_FALSE(game->Strike(3)->isHidden());
    // CardLedger counts every card on the table, and Decks turns that count into a number of
    // decks. Three matches the shuffle.
    EXPECT_EQ(CardLedger::Decks(CardLedger::Count(*game)), 3);
}

// With nobody joined, Start shows a refusal, beeps once, and leaves RoundIdx at 0 and GameOn
// false.
TEST_F(RoundStart, TooFewPlayersAreRefusedAndNothingMoves)
{
    Start();
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Not enough Players to start game ]"));
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(RoundIdx, 0);
    EXPECT_FALSE(GameOn);

    // With Partners set, the host plus two players is still refused. The second beep comes, no
    // round opens, and the stock is never filled.
    Partners = true;
    Join({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Start();
    EXPECT_EQ(platform.beeps, 2);
    EXPECT_EQ(RoundIdx, 0);
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(RndDeck.isEmpty());
}

// GameStart_Action opens round 1 and EndRound closes it through SendScores. NextRound_Action then
// opens round 2, which raises PtP from 50 to 90.
TEST_F(RoundStart, TheMenuItemsStartTheRound)
{
    Join({QStringLiteral("Ann")});
    EXPECT_TRUE(game->GameStart_Action());
    EXPECT_EQ(RoundIdx, 1);
    EndRound();
    EXPECT_TRUE(game->NextRound_Action());
    EXPECT_EQ(RoundIdx, 2);
    EXPECT_EQ(game->PtP, 90);
}

// The table text only labels a failing expectation. The starts array holds the expected TurnIdx
// for rounds 1 to 4.
struct StartCase
{
    const char* table;
    int players;        // remote players
    bool partners;
    std::array<int, 4> starts;
};

class StartingSeats : public RoundTest, public ::testing::WithParamInterface<StartCase>
{
};

// Each round is started, checked and closed with EndRound, so that the next Start opens the
// following round.
TEST_P(StartingSeats, MoveOnEachRound)
{
    const StartCase c = GetParam();
    Partners = c.partners;
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")};
    Join(names.mid(0, c.players));
    for (int round = 0; round < 4; ++round) {
        Start();
        ASSERT_EQ(RoundIdx, round + 1);
        EXPECT_EQ(TurnIdx, c.starts[size_t(round)]) << c.table << " round " << round + 1;
        EXPECT_EQ(WhoTurn, PlayerList[size_t(TurnIdx)]);
        EndRound();
    }
    // No fifth round.
    Start();
    EXPECT_EQ(RoundIdx, 4);
}

// Two seated alternate between seats 1 and 0, three cycle through 1, 2, 0, four through 1, 2, 3,
// 0, and partners run 2, 1, 3, 0.
INSTANTIATE_TEST_SUITE_P(Tables, StartingSeats,
                         ::testing::Values(StartCase{"two", 1, false, {1, 0, 1, 0}},
                                           StartCase{"three", 2, false, {1, 2, 0, 1}},
                                           StartCase{"four", 3, false, {1, 2, 3, 0}},
                                           StartCase{"partners", 3, true, {2, 1, 3, 0}}));

// Seat names seat 2 with no connection behind it. Start strikes that seat and deals it no hand or
// foot, yet the ledger still finds three decks.
TEST_F(RoundStart, ASeatWithoutAConnectionSitsTheRoundOut)
{
    Join({QStringLiteral("Ann")});
    Seat(2, QStringLiteral("Ghost"));
    Start();
    EXPECT_FALSE(game->Strike(2)->isHidden());
    EXPECT_TRUE(game->Foot(2)->Cards.isEmpty());
    EXPECT_TRUE(game->Foot(2)->FootCards.isEmpty());
    EXPECT_EQ(CardLedger::Decks(CardLedger::Count(*game)), 3);

    // The turn runs Ann, host, Ann: never to the seat nobody can play.
    P(0).autoPlay = true;
    // Ann on autoPlay draws and then discards her first card, so the wait ends once the turn has
    // passed to the host. After the host's discard, the turn goes straight back to Ann at seat 1.
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    EXPECT_TRUE(game->Foot(2)->Cards.isEmpty());
    HostDiscards();
    EXPECT_EQ(TurnIdx, 1);
    EXPECT_EQ(WhoTurn, QStringLiteral("Ann"));
}

TEST_F(RoundStart, TheRemotePlayersFootGoesToItsHandWhenAsked)
{
    // Ann's turn line proves her deal lines have arrived, so the Take below clears them.
    // WaitFor(stored) can then only match the line that DealFoot sends.
    Join({QStringLiteral("Ann")});
    Start();
    ASSERT_TRUE(P(0).WaitFor(GameLine::Turn(QStringLiteral("Ann"))));
    FootCanvas* foot = game->Foot(1);
    const QString stored = foot->FootCards;
    const QVector<int32_t> footCards = LineFields(stored).Numbers(4);
    // The hand played out: the cards go to the stock so the count still holds.
    RndDeck += foot->Cards;
    while (!foot->Cards.isEmpty())
        foot->Remove(0);
    P(0).Take();

    // DealFoot moves the stored foot into the seat's cards. It clears the stored text and the
    // points, disables the foot, and sends the stored foot line to Ann unchanged.
    game->DealFoot();
    EXPECT_EQ(foot->Cards, footCards);
    EXPECT_TRUE(foot->FootCards.isEmpty());
    EXPECT_EQ(foot->FootPoints, 0);
    EXPECT_FALSE(foot->Enabled);
    ASSERT_TRUE(P(0).WaitFor(stored));
    EXPECT_EQ(CardLedger::Decks(CardLedger::Count(*game)), 2);

    // A second call finds no foot to give.
    game->DealFoot();
    EXPECT_EQ(foot->Cards, footCards);
}

} // namespace

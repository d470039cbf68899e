/*
 * Checks how a round ends and is reported. The first test has Ann go out by discard and checks the
 * exact score lines, in order, that each player receives, and which feet are shown to whom. Other
 * tests play four rounds and check the winner announcement and that no fifth round starts. The
 * last two check late joiners: with "after Game" the newcomer is told to wait, and with "after
 * Round" the newcomer is dealt in.
 */
#include "RoundHarness.h"

using namespace roundharness;
using namespace znkGlobals;

namespace {

// The lines of `want` appear in `lines` in this order (others may lie between).
bool InOrder(const QStringList& lines, const QStringList& want)
{
    // Greedy in-order match: each wanted line is matched at most once and in sequence. An empty
    // want list is always true.
    int at = 0;
    for (const QString& l : lines) {
        if (at < want.size() && l == want[at])
            ++at;
    }
    return at == want.size();
}

QString Foot(const FootCanvas* seat, int index)
{
    // Seat index 0 yields the whole FootCards text; any other index yields it from character 11
    // on.
    return index == 0 ? seat->FootCards : seat->FootCards.mid(11);
}

class RoundEnd : public RoundTest
{
};

TEST_F(RoundEnd, GoingOutByDiscardIsScoredInTheExactLinesToEveryPlayer)
{
    Join({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Start();
    ASSERT_TRUE(Sync());
    P(0).Send(GameLine::Draw());
    // Waits for Ann's draw to clear NoDraw on her seat before her cards are arranged.
    ASSERT_TRUE(WaitUntil([&] { return !game->Foot(1)->NoDraw; }));
    GiveBooks(1);
    PlayDown(1, 1, true);
    ASSERT_TRUE(Sync());
    // The card Ann discards to go out is the first card left on seat 1.
    const int32_t last = game->Foot(1)->Cards.first();
    // Hand points plus the untaken foot's points; the score lines subtract this total.
    const int32_t hostHeld = game->Hand()->Points + game->Foot(0)->FootPoints;
    const int32_t bobHeld = game->Foot(2)->Points + game->Foot(2)->FootPoints;
    const QString hostFoot = Foot(game->Foot(0), 0);
    const QString bobFoot = Foot(game->Foot(2), 2);

    P(0).Send(GameLine::DiscardOut(last));
    ASSERT_TRUE(WaitUntil([] { return !RoundOn; }));
    const auto seen = Settle();
    ASSERT_TRUE(seen.has_value());

    const QString hostLine = QStringLiteral("Round 1 Points: Books&&Board[0]-Hand&&Foot[%1]=%2").arg(hostHeld).arg(-hostHeld);
    const QString annLine = QStringLiteral("Round 1 Points: Books&&Board[980]+Bonus[100]=1080");
    const QString bobLine = QStringLiteral("Round 1 Points: Books&&Board[0]-Hand&&Foot[%1]=%2").arg(bobHeld).arg(-bobHeld);
    const QStringList scores{
        GameLine::Host(QStringLiteral("Hosty"), hostLine), GameLine::Scor(QStringLiteral("Hosty"), GameLine::ScoreText(-hostHeld)),
        GameLine::Host(QStringLiteral("Ann"), annLine), GameLine::Scor(QStringLiteral("Ann"), GameLine::ScoreText(1080)),
        GameLine::Host(QStringLiteral("Bob"), bobLine), GameLine::Scor(QStringLiteral("Bob"), GameLine::ScoreText(-bobHeld))};

    // Bob sees the discard, the going out, then every seat's score and the untaken feet.
    const QStringList bob = (*seen)[1];
    // For Bob, the discard and the pile-out lines must come before all six score lines.
    EXPECT_TRUE(InOrder(bob, QStringList{GameLine::DisC(QString::number(last), 1), GameLine::DisC(GameLine::PileOut(), 1)} + scores))
        << bob.join(u'\n').toStdString();
    EXPECT_TRUE(bob.contains(GameLine::OhFo(QStringLiteral("Hosty"), LineFields(hostFoot).Numbers(1))));
    EXPECT_TRUE(bob.contains(GameLine::Head::Foot + bobFoot));
    // Ann, who made the move, gets only the scores and the others' feet.
    const QStringList ann = (*seen)[0];
    EXPECT_TRUE(InOrder(ann, scores)) << ann.join(u'\n').toStdString();
    // Ann made the move, so she gets no pile-out line.
    EXPECT_FALSE(ann.contains(GameLine::DisC(GameLine::PileOut(), 1)));
    EXPECT_TRUE(ann.contains(GameLine::OhFo(QStringLiteral("Bob"), LineFields(bobFoot).Numbers(1))));
    EXPECT_EQ(Scores.value(QStringLiteral("Ann")), 1080);
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Ann went out!")));
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

TEST_F(RoundEnd, FourRoundsEndWithTheWinners)
{
    Join({QStringLiteral("Ann")});
    for (int round = 1; round <= 4; ++round) {
        Start();
        ASSERT_EQ(RoundIdx, round);
        PlayOut();
        ASSERT_FALSE(RoundOn);
        ASSERT_TRUE(P(0).WaitFor(GameLine::NoMo()));
        EXPECT_EQ(LedgerOff(), QString());
    }
    ASSERT_EQ(Scores.size(), 2);
    // On a tie, the >= makes Ann the named winner.
    const QString best = Scores.value(QStringLiteral("Ann")) >= Scores.value(QStringLiteral("Hosty")) ? QStringLiteral("Ann")
                                                                                                     : QStringLiteral("Hosty");
    const QString text = QStringLiteral("*%1 wins the game with %2 points!").arg(best).arg(Scores.value(best));
    ASSERT_TRUE(P(0).WaitFor(GameLine::Chat(text)));
    EXPECT_TRUE(P(0).lines.contains(GameLine::Wnrs(best)));
    EXPECT_TRUE(Chat().contains(text));
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();

    // No fifth round.
    Start();
    EXPECT_EQ(RoundIdx, 4);
    EXPECT_FALSE(RoundOn);
}

TEST_F(RoundEnd, AfterGameAPlayerWhoJoinedLateWaitsAndIsNamedToEveryone)
{
    AppMenus::JoinOption()->Tag = 2;   // "after Game"
    Join({QStringLiteral("Ann")});
    Start();
    Join({QStringLiteral("Bob")});
    // Bob's name stays disabled while he waits to join.
    ASSERT_TRUE(game->PlayerName(2)->Disabled());
    EndRound();
    ASSERT_TRUE(Sync());

    Start();
    ASSERT_TRUE(P(1).WaitFor(GameLine::Turn(QStringLiteral("Hosty"))));
    ASSERT_TRUE(P(0).WaitFor(GameLine::Turn(QStringLiteral("Hosty"))));
    const QString starting = QStringLiteral("|Chat|*Starting Round 2 of 4 : 90 Points to Play");
    const QString waiting = GameLine::Scor(QStringLiteral("Bob"), GameLine::WaitingToJoin());
    // Bob's exact stream: only the new round's start, the notice that he joins next game, his
    // waiting score and the host's count before the turn.
    EXPECT_EQ(P(1).lines, (QStringList{GameLine::Chat(QStringLiteral("*Shuffling 3 Decks...")),
                                       GameLine::Host(QStringLiteral("Hosty"), QStringLiteral("[ 11 cards in Hand ]")),
                                       GameLine::Host(QStringLiteral("Ann"), QStringLiteral("[ 11 cards in Hand ]")),
                                       GameLine::GameStart(), starting,
                                       GameLine::Chat(QStringLiteral("*You will join in the next Game")), waiting,
                                       GameLine::Host(QStringLiteral("Hosty"), QStringLiteral("[ 13 cards in Hand ]")),
                                       GameLine::Turn(QStringLiteral("Hosty"))}));
    const QStringList ann = P(0).lines;
    const QString annScore = GameLine::Scor(QStringLiteral("Ann"), GameLine::ScoreText(Scores.value(QStringLiteral("Ann"))));
    ASSERT_TRUE(ann.contains(annScore));
    // Ann sees Bob's waiting line right after her own score.
    EXPECT_EQ(ann.value(ann.indexOf(annScore) + 1), waiting);
    EXPECT_TRUE(game->Foot(2)->Cards.isEmpty());
    EXPECT_FALSE(game->Strike(2)->isHidden());
}

TEST_F(RoundEnd, AfterRoundAPlayerWhoJoinedLateIsDealtNextRound)
{
    AppMenus::JoinOption()->Tag = 1;   // "after Round"
    Join({QStringLiteral("Ann")});
    Start();
    Join({QStringLiteral("Bob")});
    EndRound();
    Start();
    // With "after Round", Bob's strike is hidden, his name is enabled and he holds a full 11-card
    // deal.
    EXPECT_TRUE(game->Strike(2)->isHidden());
    EXPECT_FALSE(game->PlayerName(2)->Disabled());
    EXPECT_EQ(game->Foot(2)->Cards.size(), 11);
}

} // namespace

/*
 * Round tests that drive a hosted game through the harness: clients join, the host starts a round,
 * and clients play by hand or with autoPlay while the host's own turns are played with
 * HostDiscards. Each test waits on harness conditions, then checks the Turn lines a client
 * received, the host's table widgets and the global stock, pile and turn state. TurnNames reads
 * the turn order from the first client's received lines, and most tests end by requiring that
 * ledgerFaults stays empty.
 */
#include "RoundHarness.h"

using namespace roundharness;
using namespace znkGlobals;

namespace {

// Returns the lines in order, dropping each one that starts with head; an empty head drops every
// line, since every string starts with it.
QStringList Without(const QStringList& lines, const QString& head)
{
    QStringList out;
    for (const QString& l : lines) {
        if (!l.startsWith(head))
            out << l;
    }
    return out;
}

class Turns : public RoundTest
{
protected:
    // Name from each Turn line the given player received, in arrival order, with the head cut off;
    // e.g. the Turn line for Bob yields "Bob".
    QStringList TurnNames(const Player& p) const
    {
        QStringList names;
        for (const QString& l : p.Heads(GameLine::Head::Turn))
            names << l.mid(GameLine::Head::Turn.size());
        return names;
    }
};

TEST_F(Turns, PartnershipTurnsRunInTableOrder)
{
    Partners = true;
    Join({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
    Start();
    for (auto& p : players)
        p->autoPlay = true;
    // Round 1 starts at seat 2; then 1, 3, the host, and round again.
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
        HostDiscards();
    }
    // Twelve names are three passes of four seats: the host's two discards end two passes, and the
    // twelfth name is the host's third turn being announced.
    ASSERT_TRUE(WaitUntil([&] { return TurnNames(P(0)).size() >= 12; }));
    EXPECT_EQ(TurnNames(P(0)), (QStringList{"Bob", "Ann", "Cid", "Hosty", "Bob", "Ann", "Cid", "Hosty", "Bob",
                                            "Ann", "Cid", "Hosty"}));
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
    EXPECT_GT(linesTaken, 0);
}

TEST_F(Turns, WithoutPartnersAFreeSeatIsPassedAndGetsNothing)
{
    Join({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
    // Bob leaves before the start: seat 2 is free when the round is dealt.
    players[1]->sock.Close();
    // Waiting for seat 2 to empty confirms the host saw Bob leave; only then is he dropped from
    // players, so P(0) is still Ann and the later indices shift down.
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[2].isEmpty(); }));
    players.erase(players.begin() + 1);
    Start();
    // The strike over seat 2 marks the free seat once the round is dealt.
    EXPECT_FALSE(game->Strike(2)->isHidden());
    for (auto& p : players)
        p->autoPlay = true;
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    HostDiscards();
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    // After a full pass the free seat still holds no cards: it is skipped, not dealt to.
    EXPECT_TRUE(game->Foot(2)->Cards.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return TurnNames(P(0)).size() >= 6; }));
    // No Bob in the order: each pass goes Ann, Cid, host.
    EXPECT_EQ(TurnNames(P(0)), (QStringList{"Ann", "Cid", "Hosty", "Ann", "Cid", "Hosty"}));
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

TEST_F(Turns, AKeptSeatGetsACardEachTimeTheTurnPassesIt)
{
    Join({QStringLiteral("Ann"), QStringLiteral("Bob")});
    Start();
    ASSERT_TRUE(Sync());
    // Bob leaves while Ann is on turn: his seat is kept for the round.
    players[1]->sock.Close();
    // Unlike a seat freed before the deal, this one keeps its 11 cards and its name stays enabled;
    // the strike only marks it.
    ASSERT_TRUE(WaitUntil([&] { return !game->Strike(2)->isHidden(); }));
    EXPECT_FALSE(game->PlayerName(2)->Disabled());
    EXPECT_EQ(game->Foot(2)->Cards.size(), 11);

    P(0).autoPlay = true;
    // Ann draws and autoPlay finishes her turn; passing Bob's kept seat adds a card, 11 to 12,
    // before the host is on turn.
    P(0).Send(GameLine::Draw());
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    EXPECT_EQ(game->Foot(2)->Cards.size(), 12);
    HostDiscards();
    // One more pass: Ann plays, then the kept seat gets its thirteenth card.
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    EXPECT_EQ(game->Foot(2)->Cards.size(), 13);
    // Ann receives the host's hand-count line for Bob after each card, both the 12 and the 13.
    ASSERT_TRUE(P(0).WaitFor(GameLine::Host(QStringLiteral("Bob"), QStringLiteral("[ 13 cards in Hand ]"))));
    EXPECT_TRUE(P(0).lines.contains(GameLine::Host(QStringLiteral("Bob"), QStringLiteral("[ 12 cards in Hand ]"))));
    ASSERT_TRUE(WaitUntil([&] { return TurnNames(P(0)).size() >= 3; }));
    // Bob never gets a Turn line: the kept seat is passed with a card, not given a turn.
    EXPECT_EQ(TurnNames(P(0)), (QStringList{"Hosty", "Ann", "Hosty"}));
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

TEST_F(Turns, TheStockRefillsFromThePileThenTheRoundClosesWhenBothAreSpent)
{
    Join({QStringLiteral("Ann")});
    Start();
    PlayOut();
    EXPECT_FALSE(RoundOn);
    ASSERT_TRUE(P(0).WaitFor(GameLine::NoMo()));
    const QStringList& seen = P(0).lines;
    // The pile went back into the stock at least once on the way.
    EXPECT_FALSE(P(0).Heads(QStringLiteral("|Chat|*Shuffling ")).filter(QStringLiteral("Discards...")).isEmpty());
    // An empty-pile DisC line is sent after the pile is shuffled back into the stock.
    EXPECT_TRUE(seen.contains(GameLine::DisC(QStringLiteral("0"), 0)));
    // The close is the last word of the round: nobody is given another turn.
    const int closed = int(seen.indexOf(GameLine::NoMo()));
    // Host lines are removed first because filter matches substrings, so a host line whose text
    // contains the Turn head would otherwise count as a turn.
    EXPECT_TRUE(Without(seen.mid(closed + 1), QStringLiteral("|Host|")).filter(GameLine::Head::Turn).isEmpty());
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Round Closed - No more cards in Deck")));
    // With fewer than three cards between stock and pile no refill is possible, as the CheckDeck
    // cases show: stock 1 with pile 1 closes.
    EXPECT_LT(RndDeck.size() + Discards.size(), 3);
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
    EXPECT_GT(linesTaken, 50);
}

struct StockCase
{
    int pile;
    bool closes;
};

class StockAtTurnEnd : public Turns, public ::testing::WithParamInterface<StockCase>
{
};

TEST_P(StockAtTurnEnd, OneCardLeftRefillsFromThePileOrClosesTheRound)
{
    const StockCase c = GetParam();
    Join({QStringLiteral("Ann")});
    Start();
    ASSERT_TRUE(Sync());
    // One card stays in the stock; the rest goes to the host's hand, `pile` of them to the pile.
    while (RndDeck.size() > 1 + c.pile)
        game->Hand()->Add(RndDeck.takeLast());
    // Worked case pile 2: the first loop leaves 3 cards, this one moves 2 to Discards, leaving
    // stock 1 and pile 2.
    while (RndDeck.size() > 1)
        Discards.append(RndDeck.takeLast());

    // Ending the turn checks the stock: stock 1 with pile 1 cannot refill and closes the round,
    // while stock 1 with pile 2 refills to 3 cards.
    game->ChangeTurn();
    const auto seen = Settle();
    ASSERT_TRUE(seen.has_value());
    const QStringList ann = (*seen)[0];
    EXPECT_EQ(LedgerOff(), QString());
    if (c.closes) {
        EXPECT_FALSE(RoundOn);
        EXPECT_TRUE(Chat().contains(QStringLiteral("*Round Closed - No more cards in Deck")));
        // On close the last stock card is not dealt, so one stays in RndDeck.
        EXPECT_EQ(RndDeck.size(), 1);
        ASSERT_TRUE(ann.contains(GameLine::NoMo()));
        EXPECT_TRUE(ann.filter(GameLine::Head::Turn).isEmpty());
        EXPECT_FALSE(ann.filter(GameLine::Head::Scor).isEmpty());
        return;
    }
    EXPECT_TRUE(RoundOn);
    EXPECT_TRUE(Discards.isEmpty());
    // After the refill the turn passes from Ann to the host.
    EXPECT_EQ(WhoTurn, QStringLiteral("Hosty"));
    const QString shuffling = QStringLiteral("*Shuffling %1 Discards...").arg(c.pile);
    EXPECT_TRUE(Chat().contains(shuffling));
    // Order on Ann's line: the shuffle chat, then the empty pile, then the host's Turn.
    const int shuffled = int(ann.indexOf(GameLine::Chat(shuffling)));
    const int emptied = int(ann.indexOf(GameLine::DisC(QStringLiteral("0"), 0)));
    const int turn = int(ann.indexOf(GameLine::Turn(QStringLiteral("Hosty"))));
    EXPECT_GE(shuffled, 0) << ann.join(u'\n').toStdString();
    EXPECT_GT(emptied, shuffled);
    EXPECT_GT(turn, emptied);
    EXPECT_FALSE(ann.contains(GameLine::NoMo()));
}

// Pile 1 gives 2 cards in all and closes; pile 2 gives 3 and refills.
INSTANTIATE_TEST_SUITE_P(Piles, StockAtTurnEnd, ::testing::Values(StockCase{1, true}, StockCase{2, false}));

TEST_F(Turns, WhenNobodyElsePlaysTheTurnRestsWithNobody)
{
    Join({QStringLiteral("Ann")});
    Start();
    ASSERT_TRUE(Sync());
    // Ann leaves on her turn: the host finishes it for her and plays on alone.
    players[0]->sock.Close();
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    // Counted just before the host's discard, so exactly one beep belongs to losing the last
    // player.
    const int beeps = platform.beeps;
    HostDiscards();
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Lost all Players ]"));
    // With no player left the turn goes to nobody and the turn colour is hidden.
    EXPECT_TRUE(WhoTurn.isEmpty());
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_TRUE(game->TurnColor(0)->isHidden());
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

TEST_F(Turns, APartnershipWithoutItsOpponentsStops)
{
    Partners = true;
    Join({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
    Start();
    ASSERT_TRUE(Sync());
    // Bob holds the first turn, as in the partnership order above.
    ASSERT_EQ(WhoTurn, QStringLiteral("Bob"));
    for (int k : {1, 2}) {
        players[size_t(k)]->sock.Close();
        players[size_t(k)]->closed = true;
    }
    // Seats 2 and 3 are Bob's and Cid's; both struck means the host saw both leave.
    ASSERT_TRUE(WaitUntil([&] { return !game->Strike(2)->isHidden() && !game->Strike(3)->isHidden(); }));
    // Bob's turn has passed on to Ann, who is still seated.
    ASSERT_EQ(WhoTurn, QStringLiteral("Ann"));
    P(0).autoPlay = true;
    P(0).Send(GameLine::Draw());
    // Once Ann's turn ends the turn rests with nobody; the lambda needs no capture because WhoTurn
    // is a global.
    ASSERT_TRUE(WaitUntil([] { return WhoTurn.isEmpty(); }));
    EXPECT_EQ(game->HostMsg(0)->text(), QStringLiteral("[ Lost TeamB ]"));
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
}

} // namespace

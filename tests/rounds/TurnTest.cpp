#include "RoundHarness.h"

using namespace roundharness;
using namespace znkGlobals;

namespace {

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
    ASSERT_TRUE(WaitUntil([&] { return PlayerList[2].isEmpty(); }));
    players.erase(players.begin() + 1);
    Start();
    EXPECT_FALSE(game->Strike(2)->isHidden());
    for (auto& p : players)
        p->autoPlay = true;
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    HostDiscards();
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    EXPECT_TRUE(game->Foot(2)->Cards.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return TurnNames(P(0)).size() >= 6; }));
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
    ASSERT_TRUE(WaitUntil([&] { return !game->Strike(2)->isHidden(); }));
    EXPECT_FALSE(game->PlayerName(2)->Disabled());
    EXPECT_EQ(game->Foot(2)->Cards.size(), 11);

    P(0).autoPlay = true;
    P(0).Send(GameLine::Draw());
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    EXPECT_EQ(game->Foot(2)->Cards.size(), 12);
    HostDiscards();
    ASSERT_TRUE(WaitUntil([&] { return HostOnTurn(); }));
    EXPECT_EQ(game->Foot(2)->Cards.size(), 13);
    ASSERT_TRUE(P(0).WaitFor(GameLine::Host(QStringLiteral("Bob"), QStringLiteral("[ 13 cards in Hand ]"))));
    EXPECT_TRUE(P(0).lines.contains(GameLine::Host(QStringLiteral("Bob"), QStringLiteral("[ 12 cards in Hand ]"))));
    ASSERT_TRUE(WaitUntil([&] { return TurnNames(P(0)).size() >= 3; }));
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
    EXPECT_TRUE(seen.contains(GameLine::DisC(QStringLiteral("0"), 0)));
    // The close is the last word of the round: nobody is given another turn.
    const int closed = int(seen.indexOf(GameLine::NoMo()));
    EXPECT_TRUE(Without(seen.mid(closed + 1), QStringLiteral("|Host|")).filter(GameLine::Head::Turn).isEmpty());
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Round Closed - No more cards in Deck")));
    EXPECT_LT(RndDeck.size() + Discards.size(), 3);
    EXPECT_TRUE(ledgerFaults.isEmpty()) << ledgerFaults.join(u'\n').toStdString();
    EXPECT_GT(linesTaken, 50);
}

} // namespace

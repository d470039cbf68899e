/*
 * Tests round scoring in two layers. The first is RoundScore's text and value helpers on fixed
 * inputs, and the second is game->SendScores on a TableTest table whose books and hands are set up
 * with Lay and Hold. The Scoring fixture opens a round and joins peers through Player, which drops
 * the join traffic so that each record holds only scoring lines. The tests then check the Host and
 * Scor lines each peer receives, the seat texts, the Scores totals, the sounds played and the
 * end-of-game winners. PartnerScoring repeats this with Partners set, where a partnership is
 * scored as one total, and also covers the initial meld penalty.
 */
#include "melding/TableFixture.h"

#include "rounds/RoundScore.h"
#include "widgets/FireworkTimer.h"

using namespace hostharness;
using namespace znkGlobals;
using namespace rank;

namespace {

TEST(RoundScoreTexts, PlayerAndPartnershipLines)
{
    // Going out adds a bonus of 100 and drops the hand term. Otherwise the hand and foot points
    // are subtracted, for example 15 - 85 = -70.
    EXPECT_EQ(RoundScore::PlayerLine(1, 960, true, 0), "Round 1 Points: Books&&Board[960]+Bonus[100]=1060");
    EXPECT_EQ(RoundScore::PlayerLine(2, 15, false, 85), "Round 2 Points: Books&&Board[15]-Hand&&Foot[85]=-70");
    EXPECT_EQ(RoundScore::PlayerLine(4, 0, false, 0), "Round 4 Points: Books&&Board[0]-Hand&&Foot[0]=0");
    // A team line can carry both terms, 1865 + 100 - 45 = 1920. BothHands keeps "cards" even for
    // one card.
    EXPECT_EQ(RoundScore::TeamLine("TeamA", 2, 1865, true, 45),
              "TeamA Round 2 Points: Books&&Board[1865]+Bonus[100]-Hand&&Foot[45]=1920");
    EXPECT_EQ(RoundScore::TeamLine("TeamB", 2, 640, false, 215), "TeamB Round 2 Points: Books&&Board[640]-Hand&&Foot[215]=425");
    EXPECT_EQ(RoundScore::TeamLine("TeamB", 3, 0, false, 310), "TeamB Round 3 Points: Books&&Board[0]-Hand&&Foot[310]=-310");
    EXPECT_EQ(RoundScore::BothHands("TeamB", 14), "TeamB [ 14 cards in both Hands]");
    EXPECT_EQ(RoundScore::BothHands("TeamA", 1), "TeamA [ 1 cards in both Hands]");
}

// The books argument picks between two value tables: black 300 or 500, red 500 or 1000. A wild
// book is worth 1500 or 2000 by the wild argument, and 0 when that is 0. An open book is worth 0
// under any rule.
TEST(RoundScoreBooks, ValuesByKindAndRule)
{
    struct Case
    {
        int32_t booked;
        int books;
        int wild;
        int32_t value;
    };
    const Case cases[] = {
        {BookRecord::Black, 0, 0, 300}, {BookRecord::Red, 0, 0, 500},   {BookRecord::Black, 1, 0, 500},
        {BookRecord::Red, 1, 0, 1000},  {BookRecord::WildBook, 0, 1, 1500}, {BookRecord::WildBook, 0, 2, 2000},
        {BookRecord::WildBook, 0, 0, 0}, {BookRecord::Open, 1, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundScore::BookValue(c.booked, c.books, c.wild), c.value) << c.booked << " " << c.books << " " << c.wild;
}

TEST(RoundScoreLeaders, StartFromTheFirstTotal)
{
    // Best keeps every key that shares the top total, so the two 4200s both lead. With more than
    // one key, Announcement says "tie".
    QMap<QString, int32_t> scores{{"Ann", 4200}, {"Bob", 3900}, {"Cy", 4200}};
    RoundScore::Leaders l = RoundScore::Best(scores);
    EXPECT_EQ(l.keys, (QStringList{"Ann", "Cy"}));
    EXPECT_EQ(l.best, 4200);
    EXPECT_EQ(RoundScore::Announcement(l.keys, l.best), "*Ann & Cy tie the game with 4200 points!");

    // Totals far below zero still have a leader.
    l = RoundScore::Best({{"Ann", -150000}, {"Bob", -200000}});
    EXPECT_EQ(l.keys, QStringList{"Ann"});
    EXPECT_EQ(RoundScore::Announcement(l.keys, l.best), "*Ann wins the game with -150000 points!");
    EXPECT_TRUE(RoundScore::Best({}).keys.isEmpty());
}

TEST(RoundScoreFoot, EveryCardOfAStoredFoot)
{
    // FootCards reads a stored foot deal line or a bare list. As the second case shows, the values
    // 0 and 55 are left out.
    EXPECT_EQ(RoundScore::FootCards("|Deal|Foot|1|2|3"), (QVector<int32_t>{1, 2, 3}));
    EXPECT_EQ(RoundScore::FootCards("5|54|0|55|7"), (QVector<int32_t>{5, 54, 7}));
    EXPECT_TRUE(RoundScore::FootCards("").isEmpty());
}

class Scoring : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // Each test starts inside a running round, because SendScores acts on the current round.
        GameOn = true;
        RoundOn = true;
        Options.SetCell(2, 0, QStringLiteral("0"));
    }
    void Empty(int seat)
    {
        // Striking a seat and disabling its name is what makes the scoring treat it as free rather
        // than as a player.
        Strike(seat, true);
        game->PlayerName(seat)->Disable(true);
    }
    void Host(const QString& name)
    {
        PlayerList[0] = name;
        game->PlayerName(0)->setText(name);
    }
    // Joins a peer and drops what the join sent it.
    std::unique_ptr<Peer> Player(const QString& name)
    {
        // Players join between games.
        GameOn = false;
        RoundOn = false;
        // The join runs with the game and the round off, and both are turned back on before the
        // join lines are drained. The result is null when the join or the catch-up fails.
        auto peer = Joined(name);
        GameOn = true;
        RoundOn = true;
        if (peer && !CatchUp({peer.get()}))
            return nullptr;
        return peer;
    }
};

TEST_F(Scoring, APlayerGoesOutAndEverySeatIsScoredWithItsLines)
{
    auto ann = Player("Ann");
    auto bob = Player("Bob");
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(CatchUp({ann.get(), bob.get()}));
    Empty(3);
    // Ann at seat 1 has gone out in round 1. The host at seat 0 has nothing down, and seat 3 is
    // free.
    RoundIdx = 1;
    TurnIdx = 1;
    // Ann: a clean book of seven kings and a dirty one of five queens and two twos.
    Lay(1, 10, {Card(King), Card(King, 1), Card(King, 2), Card(King, 3), Card(King), Card(King, 1), Card(King, 2)});
    Lay(1, 9, {Card(Queen), Card(Queen, 1), Card(Queen, 2), Card(Queen, 3), Card(Queen), Card(Two), Card(Two, 1)});
    // Bob: three fives on the table and 85 points in hand.
    Lay(2, 2, {Card(Five), Card(Five, 1), Card(Five, 2)});
    Hold(2, {BlackJoker, Card(Ace), Card(Ten), Card(Five, 3)});

    // SendScores ends the round, plays the going-out sound once and rings Ann's foot. It then
    // scores seats 0 to 2 in order, one Host line and one Scor line each, and sends both peers the
    // same six lines.
    game->SendScores("Ann");

    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(game->Foot(1)->UseFocusRing);
    EXPECT_TRUE(ChatLines().contains("*Ann went out!"));
    EXPECT_EQ(Plays(Assets::Outfx()), 1);
    const QStringList expected = {
        "|Host|Hosty|Round 1 Points: Books&&Board[0]-Hand&&Foot[0]=0", "|Scor|Hosty|Score[0]",
        "|Host|Ann|Round 1 Points: Books&&Board[960]+Bonus[100]=1060", "|Scor|Ann|Score[1060]",
        "|Host|Bob|Round 1 Points: Books&&Board[15]-Hand&&Foot[85]=-70", "|Scor|Bob|Score[-70]"};
    ASSERT_TRUE(bob->WaitLines(int(expected.size())));
    EXPECT_EQ(bob->lines, expected);
    ASSERT_TRUE(ann->WaitLines(int(expected.size())));
    EXPECT_EQ(ann->lines, expected);
    EXPECT_EQ(game->HostMsg(1)->text(), "Round 1 Points: Books&&Board[960]+Bonus[100]=1060");
    EXPECT_EQ(game->ScoreMsg(2)->text(), "Score[-70]");
    // Totals are kept by name. The free seat adds no entry under an empty name.
    EXPECT_EQ(Scores.value("Ann"), 1060);
    EXPECT_FALSE(Scores.contains(""));

    // The next round adds to the totals.
    RoundIdx = 2;
    RoundOn = true;
    game->SendScores("");
    EXPECT_EQ(Scores.value("Ann"), 1060 + 960);
    EXPECT_EQ(Scores.value("Bob"), -70 - 70);
}

TEST_F(Scoring, TheHostGoingOutIsToldInItsOwnWords)
{
    // With the host alone and going out, the chat uses its own wording, and the bonus stands on an
    // empty board: 0 + 100 = 100.
    Empty(1);
    Empty(2);
    Empty(3);
    RoundIdx = 1;
    TurnIdx = 0;
    game->SendScores("Hosty");
    EXPECT_EQ(ChatLines(), QStringList{"*You went out!"});
    EXPECT_EQ(game->HostMsg(0)->text(), "Round 1 Points: Books&&Board[0]+Bonus[100]=100");
    EXPECT_TRUE(game->Foot(0)->UseFocusRing);
}

TEST_F(Scoring, AClosedRoundHasNoBonusAndRevealsUntakenFeet)
{
    auto ann = Player("Ann");
    auto bob = Player("Bob");
    ASSERT_TRUE(ann && bob);
    Empty(3);
    // Nobody went out. Ann's untaken foot (125 points) and the host's (15 points) are counted as
    // negatives, and neither gets a bonus.
    RoundIdx = 2;
    TurnIdx = 2;
    FootCanvas* foot = game->Foot(1);
    foot->Enabled = true;
    foot->FootCards = "|Deal|Foot|1|5|9|13|17|21|25|29|33|37|53";
    foot->FootPoints = 5 + 5 + 5 + 5 + 5 + 10 + 10 + 10 + 10 + 10 + 50;
    game->Foot(0)->Enabled = true;
    game->Foot(0)->FootCards = "2|6|10";
    game->Foot(0)->FootPoints = 15;

    game->SendScores("");

    EXPECT_EQ(Plays(Assets::Outfx()), 0);
    for (int s = 0; s < 3; ++s)
        EXPECT_FALSE(game->Foot(s)->UseFocusRing) << s;
    EXPECT_EQ(game->HostMsg(1)->text(), "Round 2 Points: Books&&Board[0]-Hand&&Foot[125]=-125");
    EXPECT_EQ(game->HostMsg(0)->text(), "Round 2 Points: Books&&Board[0]-Hand&&Foot[15]=-15");
    // Bob's score line is the last one scored, so waiting for it covers the reveals. A foot is
    // revealed to its owner as a |Foot| line, and to everyone else as an |OhFo| line under the
    // owner's name.
    ASSERT_TRUE(ann->WaitFor("|Scor|Bob|Score[0]"));
    EXPECT_TRUE(ann->lines.contains("|Foot|1|5|9|13|17|21|25|29|33|37|53"));
    EXPECT_TRUE(ann->lines.contains("|OhFo|Hosty|2|6|10"));
    ASSERT_TRUE(bob->WaitFor("|Scor|Bob|Score[0]"));
    EXPECT_TRUE(bob->lines.contains("|OhFo|Ann|1|5|9|13|17|21|25|29|33|37|53"));
    EXPECT_FALSE(bob->lines.contains("|Foot|1|5|9|13|17|21|25|29|33|37|53"));
    const QString chat = Chat();
    EXPECT_TRUE(chat.contains("*Ann's Foot:")) << chat.toStdString();
    EXPECT_TRUE(chat.contains("*Your Foot:")) << chat.toStdString();
}

TEST_F(Scoring, ASeatKeptForAPlayerWhoLeftIsFreedNotScored)
{
    auto bob = Player("Bob");
    ASSERT_TRUE(bob);
    // Seat 2 keeps Cy's name, but its foot has no user name and the seat is struck. Scoring
    // empties the seat, tells peers |RemP|Cy, sends no Host line for Cy and leaves Cy's 500 as it
    // was.
    Seat(2, "Cy");
    game->Foot(2)->uName.clear();
    Strike(2, true);
    Empty(3);
    Scores.insert("Cy", 500);
    RoundIdx = 1;
    game->SendScores("");
    EXPECT_TRUE(PlayerList[2].isEmpty());
    EXPECT_EQ(Scores.value("Cy"), 500);
    ASSERT_TRUE(bob->WaitFor("|RemP|Cy"));
    EXPECT_FALSE(bob->lines.join("\n").contains("|Host|Cy|"));
}

// A player back under other capitals, on a seat freed between rounds, has its total back: one
// total per name, named as its seat now names it.
TEST_F(Scoring, ATotalGoesOnUnderANamesOtherCapitals)
{
    // The host is renamed Ann, and a peer joins as BOB while the totals hold "Bob". Round 4 is the
    // last one, so scoring also announces the winner.
    Host("Ann");
    auto bob = Player("BOB");
    ASSERT_TRUE(bob);
    Empty(2);
    Empty(3);
    Scores = {{"Ann", 4200}, {"Bob", 4300}};
    RoundIdx = 4;
    // BOB wins with Bob's 4300 and no third entry appears. The total is then also found under
    // "bob".
    game->SendScores("");
    ASSERT_TRUE(bob->WaitFor("|Chat|*BOB wins the game with 4300 points!"));
    EXPECT_TRUE(bob->lines.contains("|Scor|BOB|Score[4300]"));
    EXPECT_EQ(Scores.size(), 2);
    EXPECT_EQ(Scores.value("bob"), 4300);
}

TEST_F(Scoring, AfterTheFourthRoundTheBestTotalsWin)
{
    Host("Ann");
    auto bob = Player("Bob");
    auto cy = Player("Cy");
    ASSERT_TRUE(bob && cy);
    Empty(3);
    // At round 4 the two 4200s tie. The game-over sound plays once and LockLeft marks the winners'
    // seats, 0 and 2, but not Bob's seat.
    Scores = {{"Ann", 4200}, {"Bob", 3900}, {"Cy", 4200}};
    RoundIdx = 4;
    game->SendScores("");
    EXPECT_EQ(Plays(Assets::Overfx()), 1);
    EXPECT_TRUE(game->Foot(0)->LockLeft);
    EXPECT_FALSE(game->Foot(1)->LockLeft);
    EXPECT_TRUE(game->Foot(2)->LockLeft);
    ASSERT_TRUE(bob->WaitFor("|Chat|*Ann & Cy tie the game with 4200 points!"));
    // One Wnrs line per winner comes last, followed by the tie chat. GameOn stays true, and the
    // fireworks are stopped so that their timer stops with the test.
    const QStringList tail = bob->lines.mid(bob->lines.size() - 3);
    EXPECT_EQ(tail, (QStringList{"|Wnrs|Ann", "|Wnrs|Cy", "|Chat|*Ann & Cy tie the game with 4200 points!"}));
    EXPECT_TRUE(ChatLines().contains("*Ann & Cy tie the game with 4200 points!"));
    EXPECT_TRUE(GameOn);
    game->ShowFireworks()->Stop();
}

TEST_F(Scoring, RoundsBeforeTheFourthNameNoWinner)
{
    Empty(1);
    Empty(2);
    Empty(3);
    // Scoring rounds 1 to 3 never plays the game-over sound or announces a result.
    for (int round = 1; round <= 3; ++round) {
        RoundIdx = round;
        game->SendScores("");
    }
    EXPECT_EQ(Plays(Assets::Overfx()), 0);
    EXPECT_FALSE(Chat().contains("the game with"));
}

class PartnerScoring : public Scoring
{
protected:
    void SetUp() override
    {
        Scoring::SetUp();
        Partners = true;
    }
};

// TeamA holds seats 0 and 1 (host, Ann), and TeamB holds seats 2 and 3 (Bob, Dee). The king book
// gives 570 + 100 bonus = 670. TeamB's eleven held cards cost 310, 7 in Bob's hand and 4 in Dee's.
TEST_F(PartnerScoring, EachPartnershipScoresOnItsFirstSeatAndTheSecondSeesItOnItsOwn)
{
    auto ann = Player("Ann");
    auto bob = Player("Bob");
    auto dee = Player("Dee");
    ASSERT_TRUE(ann && bob && dee);
    ASSERT_TRUE(CatchUp({ann.get(), bob.get(), dee.get()}));
    ASSERT_EQ(PlayerList[3], "Dee");
    RoundIdx = 3;
    TurnIdx = 1;
    Lay(0, 10, {Card(King), Card(King, 1), Card(King, 2), Card(King, 3), Card(King), Card(King, 1), Card(King, 2)});
    Hold(2, {BlackJoker, BlackJoker, RedJoker, Card(Ace), Card(Ace, 1), Card(Ace, 2), Card(Ace, 3)});
    Hold(3, {Card(Ace), Card(Ace, 1), Card(Ace, 2), Card(Ace, 3)});

    game->SendScores("Ann");

    const QString a = "TeamA Round 3 Points: Books&&Board[570]+Bonus[100]-Hand&&Foot[0]=670";
    const QString b = "TeamB Round 3 Points: Books&&Board[0]-Hand&&Foot[310]=-310";
    // A partnership's score is normally shown on its first seat and a both-hands count on its
    // second. A peer sitting in a second seat sees the score on its own seat instead, and the
    // count on its partner's.
    const QStringList toAnn = {"|Host|Ann|" + a, "|Scor|Ann|Score[670]", "|Host|Hosty|TeamA [ 0 cards in both Hands]",
                               "|Host|Bob|" + b, "|Scor|Bob|Score[-310]", "|Host|Dee|TeamB [ 11 cards in both Hands]"};
    const QStringList toDee = {"|Host|Hosty|" + a, "|Scor|Hosty|Score[670]", "|Host|Ann|TeamA [ 0 cards in both Hands]",
                               "|Host|Dee|" + b, "|Scor|Dee|Score[-310]", "|Host|Bob|TeamB [ 11 cards in both Hands]"};
    const QStringList toBob = {"|Host|Hosty|" + a, "|Scor|Hosty|Score[670]", "|Host|Ann|TeamA [ 0 cards in both Hands]",
                               "|Host|Bob|" + b, "|Scor|Bob|Score[-310]", "|Host|Dee|TeamB [ 11 cards in both Hands]"};
    ASSERT_TRUE(ann->WaitLines(6));
    ASSERT_TRUE(dee->WaitLines(6));
    ASSERT_TRUE(bob->WaitLines(6));
    EXPECT_EQ(ann->lines, toAnn);
    EXPECT_EQ(dee->lines, toDee);
    EXPECT_EQ(bob->lines, toBob);
    EXPECT_EQ(game->HostMsg(0)->text(), a);
    EXPECT_EQ(game->HostMsg(3)->text(), "TeamB [ 11 cards in both Hands]");
    EXPECT_EQ(game->ScoreMsg(2)->text(), "Score[-310]");
    EXPECT_EQ(Scores.value("TeamA"), 670);
}

TEST_F(PartnerScoring, AStruckSeatStopsTheGameInsteadOfScoring)
{
    // With Partners set and seat 2 struck, scoring closes the whole game. Both flags go off, "Game
    // Closed" is chatted and every total is dropped.
    Seat(1, "Ann");
    Seat(2, "Bob");
    Seat(3, "Dee");
    Strike(2, true);
    Scores.insert("TeamA", 100);
    RoundIdx = 2;
    TurnIdx = 0;
    game->SendScores("Hosty");
    EXPECT_FALSE(RoundOn);
    EXPECT_FALSE(GameOn);
    EXPECT_TRUE(ChatLines().contains("*You went out!"));
    EXPECT_TRUE(ChatLines().contains("*Game Closed"));
    EXPECT_TRUE(Scores.isEmpty());
}

TEST_F(PartnerScoring, TheWinningPartnershipsPlayersGetTheFireworks)
{
    Seat(1, "Ann");
    Seat(2, "Bob");
    Seat(3, "Dee");
    RoundIdx = 4;
    Scores = {{"TeamA", 5230}, {"TeamB", 4100}};
    // LockLeft marks both seats of the winning partnership, seats 0 and 1 for TeamA. On a tie, all
    // four seats are marked.
    game->SendScores("");
    EXPECT_TRUE(ChatLines().contains("*TeamA wins the game with 5230 points!"));
    EXPECT_TRUE(game->Foot(0)->LockLeft && game->Foot(1)->LockLeft);
    EXPECT_FALSE(game->Foot(2)->LockLeft || game->Foot(3)->LockLeft);
    game->ShowFireworks()->Stop();

    RoundIdx = 4;
    Scores = {{"TeamA", 4100}, {"TeamB", 4100}};
    game->SendScores("");
    EXPECT_TRUE(ChatLines().contains("*TeamA & TeamB tie the game with 4100 points!"));
    for (int s = 0; s < 4; ++s)
        EXPECT_TRUE(game->Foot(s)->LockLeft) << s;
    game->ShowFireworks()->Stop();
}

TEST_F(PartnerScoring, ThePenaltyComesOffThePartnershipsTotal)
{
    auto ann = Player("Ann");
    auto bob = Player("Bob");
    auto dee = Player("Dee");
    ASSERT_TRUE(ann && bob && dee);
    ASSERT_TRUE(CatchUp({ann.get(), bob.get(), dee.get()}));
    // TurnIdx 3 is Dee's seat, so TeamB is charged PtP. The score shows on seat 2, TeamB's first
    // seat. Dee receives it under her own name and Ann receives it under Bob's.
    game->PtP = 90;
    TurnIdx = 3;
    SendPenalty();
    EXPECT_EQ(Scores.value("TeamB"), -90);
    EXPECT_EQ(game->ScoreMsg(2)->text(), "Score[-90]");
    EXPECT_TRUE(ChatLines().contains("*TeamB receives Initial Meld penalty of 90 Points"));
    ASSERT_TRUE(dee->WaitLines(2));
    EXPECT_EQ(dee->lines, (QStringList{"|Scor|Dee|Score[-90]", "|Chat|*TeamB receives Initial Meld penalty of 90 Points"}));
    ASSERT_TRUE(ann->WaitLines(2));
    EXPECT_EQ(ann->lines, (QStringList{"|Scor|Bob|Score[-90]", "|Chat|*TeamB receives Initial Meld penalty of 90 Points"}));
    // Each penalty adds to the partnership total, so -90 becomes -180.
    SendPenalty();
    EXPECT_EQ(Scores.value("TeamB"), -180);
}

TEST_F(Scoring, NoPenaltyWithoutPartners)
{
    // Without Partners, SendPenalty changes no total and sends no chat.
    game->PtP = 90;
    SendPenalty();
    EXPECT_TRUE(Scores.isEmpty());
    EXPECT_TRUE(Chat().isEmpty());
}

struct CountCase
{
    // The footWaits field sets the foot's Enabled flag. A waiting foot makes the text count the
    // "Hand", and a taken one counts the "Foot". With partners, the text is prefixed by the seat's
    // team: TeamA for seat 1 and TeamB for seat 3.
    const char* expected;
    int seat;
    int cards;
    bool footWaits;
    bool partners;
};

TEST_F(Scoring, SeatTextsCountCardsOfHandOrFoot)
{
    const CountCase cases[] = {
        {"[ 11 cards in Hand ]", 1, 11, true, false}, {"[ 1 card in Hand ]", 2, 1, true, false},
        {"[ 0 cards in Hand ]", 1, 0, true, false},   {"[ 0 cards in Foot ]", 1, 0, false, false},
        {"TeamB [ 3 cards in Foot ]", 3, 3, false, true}, {"TeamA [ 5 cards in Hand ]", 1, 5, true, true},
        {"[ 2 cards in Hand ]", 0, 2, true, false},
    };
    for (const CountCase& c : cases) {
        Partners = c.partners;
        // The host's hand and the seat's foot are reset first, so no case inherits cards from the
        // one before. Seat 0 counts the host's own hand, and one card reads "card".
        game->Hand()->Reset();
        FootCanvas* foot = game->Foot(c.seat);
        foot->Reset();
        foot->Enabled = c.footWaits;
        for (int i = 0; i < c.cards; ++i) {
            if (c.seat == 0)
                game->Hand()->Add(5 + i);
            else
                foot->Add(5 + i);
        }
        EXPECT_EQ(game->HandCount(c.seat), c.expected);
    }
}

} // namespace

#include "support/QtPrint.h"
#include "ScriptedHost.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/RectangleControl.h"
#include "shell/StaticText.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"

#include <QScrollBar>
#include <functional>

using namespace scripted;
using namespace znkGlobals;

namespace {

// A joined copy's own moves by mouse clicks on its table, against a scripted host: what it
// sends and what its table shows.
class JoinedMoves : public JoinTest
{
protected:
    void SetUp() override
    {
        JoinTest::SetUp();
        ASSERT_TRUE(Joined());
        // Threes not played, "Draw 3", round 1 at 50; one black and one red book to go out.
        ASSERT_TRUE(Apply({"|Pref|0|0|0|1|1|1|50", "|RBWP|0|0|0|0", "|AddP|Dot", "|AddP|Bo", "|AddP|Cy"}));
        Sent();
    }

    void ClickHandCard(int32_t value)
    {
        HandCanvas* hand = game->Hand();
        int index = -1;
        for (int i = 0; i < hand->Cards.size() && index < 0; ++i) {
            if (hand->Cards[i].Value == value)
                index = i;
        }
        ASSERT_GE(index, 0) << value;
        const int first = game->HandScroll()->value();
        QTest::mouseClick(hand, Qt::LeftButton, {}, QPoint(HandRecord::Strip * (index - first) + 4, 20));
    }
    void ClickBook(int slot) { QTest::mouseClick(game->Books(slot), Qt::LeftButton, {}, QPoint(10, 10)); }
    void ClickPile() { QTest::mouseClick(game->Discard(), Qt::LeftButton, {}, QPoint(30, 20)); }
    QString Prompt() const { return game->HostMsg(0)->text(); }
    QVector<int32_t> Hand() const
    {
        QVector<int32_t> v;
        for (const CardID& c : game->Hand()->Cards)
            v.append(c.Value);
        return v;
    }
};

TEST_F(JoinedMoves, ATurnOfPickUpMeldAndDiscard)
{
    // Two tens, three kings, three queens, a five, a nine and a two; a ten on a pile of three.
    ASSERT_TRUE(Apply({"|Game|29|30|41|42|43|37|38|39|9|25|49", "|DisC|31|3", "|Turn|Dot"}));
    EXPECT_EQ(Prompt(), "[ Your Turn - Draw 2 from Deck or Play top Discard ]");
    EXPECT_EQ(Sent(), QStringList{});

    // The two tens and the two with the ten on top: 50 points, the round's minimum.
    ClickHandCard(29);
    ClickHandCard(30);
    ClickHandCard(49);
    EXPECT_EQ(game->Hand()->Count, 2);
    ClickPile();
    EXPECT_TRUE(PlayDiscard);
    EXPECT_TRUE(game->Draw()->isHidden());
    ClickBook(7);
    EXPECT_EQ(Sent(), QStringList{"|Deal|Discards|Dot|7|29|30|49|31"});
    EXPECT_EQ(Prompt(), "[ Drawing Discards... ]");
    EXPECT_TRUE(game->CanPlay);
    EXPECT_EQ(game->Books(7)->Cards, (QVector<int32_t>{29, 30, 49, 31}));

    ASSERT_TRUE(Apply({"|Deal|5|6", "|DisC|7Play|1"}));
    EXPECT_EQ(Prompt(), "[ Your Turn ]");
    EXPECT_EQ(Hand(), (QVector<int32_t>{5, 6, 9, 25, 37, 38, 39, 41, 42, 43}));

    // One click takes the three kings.
    ClickHandCard(41);
    EXPECT_EQ(game->Hand()->Count, 3);
    ClickBook(10);
    EXPECT_EQ(Sent(), QStringList{"|Book|Dot|10|41|42|43"});
    EXPECT_EQ(Prompt(), "[ Your Turn ]");

    // Two cards are one too many to discard; one goes.
    ClickHandCard(5);
    ClickHandCard(6);
    ClickPile();
    EXPECT_EQ(Prompt(), "[ Discard 1 card only ]");
    ClickHandCard(6);
    ClickPile();
    EXPECT_EQ(Sent(), QStringList{"|DisC|5"});
    EXPECT_TRUE(WhoTurn.isEmpty());
    EXPECT_EQ(DisCount, 2);

    // Nothing more until the next turn.
    ClickHandCard(25);
    ClickPile();
    EXPECT_EQ(Sent(), QStringList{});
}

TEST_F(JoinedMoves, AnotherTurnDrawsThenMeldsDownAndGoesOut)
{
    // The foot taken, a clean book of queens and a dirty book of kings on the own row.
    ASSERT_TRUE(Apply({"|Game|13|14|15", "|Deal|Foot|13|14|15",
                       "|Book|Dot|9|37|38|39|40|37|38|39", "|Book|Dot|10|41|42|43|44|41|49|50",
                       "|DisC|20|2", "|Turn|Bo"}));
    ASSERT_FALSE(game->Foot(0)->Enabled);
    game->Hand()->Reset();
    game->CanPlay = true;
    ASSERT_TRUE(Apply({"|Deal|13|14|15", "|Turn|Dot"}));
    // A pile of two cannot be taken: two cards are asked for at once.
    EXPECT_EQ(Sent(), QStringList{"|Draw|"});
    EXPECT_FALSE(game->Draw()->isEnabled());
    ClickHandCard(13);
    ClickBook(3);
    EXPECT_EQ(Sent(), QStringList{});   // waiting for the two cards

    ASSERT_TRUE(Apply({"|Deal|16|30"}));
    // The three sixes stayed selected; the new one joins them.
    ClickHandCard(16);
    EXPECT_EQ(game->Hand()->Count, 4);
    ClickBook(3);
    EXPECT_EQ(Sent(), QStringList{"|Book|Dot|3|13|14|15|16"});

    ClickHandCard(30);
    ClickPile();
    EXPECT_EQ(Sent(), QStringList{"|DisC|30Out"});
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(game->Foot(0)->UseFocusRing);
    EXPECT_TRUE(Chat().contains("*You went out!"));
}

TEST_F(JoinedMoves, ATooSmallFirstMeldComesBackWithItsTakeBacks)
{
    ASSERT_TRUE(Apply({"|Game|13|14|15|5|6|7|25", "|DisC|20|1", "|Turn|Dot"}));
    ASSERT_EQ(Sent(), QStringList{"|Draw|"});
    ASSERT_TRUE(Apply({"|Deal|49|33"}));
    // Sixes and a two: 35 points towards 50, so the marker admits them as a start.
    game->TurnColor(0)->SetFillColor(QColor(0xCC, 0xFF, 0xCC));
    znkGlobals::MeldReachable = true;
    ClickHandCard(13);
    ClickHandCard(49);
    ClickBook(3);
    EXPECT_EQ(Sent(), QStringList{"|Book|Dot|3|13|14|15|49"});
    EXPECT_EQ(Prompt(), "[ 15 Points needed to Play ]");

    // Discarding with 35 points down brings them back first.
    ClickHandCard(33);
    ClickPile();
    EXPECT_EQ(Sent(), QStringList{"|NoBo|Dot|3"});
    EXPECT_EQ(Prompt(), "[ 50 Points needed to Play ]");
    EXPECT_TRUE(game->Books(3)->Cards.isEmpty());
    ClickPile();
    EXPECT_EQ(Sent(), QStringList{"|DisC|33"});
}

// A kept seat taken back under other capitals: the host seats the player, and gives it the
// turn, under the spelling the seat was kept under ("Joe1" for a player who typed "JOE1"). The
// table takes that spelling for its own seat, and each move of its turn goes out under it.
class JoinedUnderOtherCapitals : public JoinTest
{
protected:
    void SetUp() override
    {
        JoinTest::SetUp();
        ASSERT_TRUE(Joined(QStringLiteral("JOE1")));
        ASSERT_TRUE(Apply({"|Pref|0|0|0|1|1|1|50", "|RBWP|0|0|0|0", "|AddP|Joe1", "|AddP|Bo"}));
        Sent();
    }
};

TEST_F(JoinedUnderOtherCapitals, TheOwnSeatTakesTheHostsSpellingAndItsMovesGoOut)
{
    EXPECT_EQ(game->PlayerName(0)->text(), QStringLiteral("Joe1"));
    EXPECT_EQ(PlayerList[0], QStringLiteral("Joe1"));
    const struct
    {
        const char* what;
        bool draw;                            // two cards from the stock first
        std::function<bool(Game&)> move;
        QStringList sent;
    } cases[] = {
        {"a discard", true, [](Game& g) { return g.DiscardCard(9); }, {"|DisC|9"}},
        {"a meld", true, [](Game& g) { return g.MeldOnto(10, {41, 42, 43}); }, {"|Book|Joe1|10|41|42|43"}},
        {"the pile onto a book", false, [](Game& g) { return g.TakePile(7, {29, 30}); },
         {"|Deal|Discards|Joe1|7|29|30|32"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Three tens, three kings, a five, a nine; a ten on a pile of three. The side has melded.
        ASSERT_TRUE(Apply({"|Turn|Bo", "|Game|29|30|31|41|42|43|9|25", "|DisC|32|3"}));
        game->CanPlay = true;
        ASSERT_TRUE(Apply({"|Turn|Joe1"}));
        EXPECT_EQ(game->HostMsg(0)->text(), "[ Your Turn - Draw 2 from Deck or Play top Discard ]");
        if (c.draw) {
            game->DrawTwo();
            EXPECT_EQ(Sent(), QStringList{"|Draw|"});
            ASSERT_TRUE(Apply({"|Deal|5|6"}));
        }
        EXPECT_TRUE(c.move(*game)) << game->HostMsg(0)->text().toStdString();
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_NE(game->HostMsg(0)->text(), "[ Please wait your Turn ]");
    }
}

} // namespace

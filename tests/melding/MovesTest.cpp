/*
 * Tests MeldCheck's rules as pure functions, then the host table's move handlers: Books_MouseDown
 * for melds, Discard_MouseDown for pick-ups and discards, and the named-card actions MeldOnto,
 * TakePile and DiscardCard. The Moves fixture puts the host "Hosty" on turn in round 1 with the
 * initial meld made, a 50-point minimum, the draw already taken and an eleven-card foot waiting.
 * The Pile and Discarding fixtures build on it by offering a pile, or by stocking the deck and
 * seating a second player. Refusals are checked through the host's prompt line and the beep count.
 * Successes are checked through book contents, hand values, the discard pile and the turn and
 * round globals.
 */
#include "TableFixture.h"

#include <QPainter>
#include <QTimer>

#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/RectangleControl.h"
#include "melding/MeldCheck.h"
#include "shell/MenuItem.h"

using namespace znkGlobals;
using namespace rank;

namespace {

// The two turn-marker fills: yellow is the plain marker and green marks a reachable minimum.
const QColor kGreen(0xCC, 0xFF, 0xCC);
const QColor kYellow(0xFF, 0xFF, 0xCC);

// One Refusal case: a move, the book it lands on, and the expected text, which is empty when the
// meld plays.
struct RuleCase
{
    const char* what;
    MeldCheck::Move move;
    MeldCheck::Book book;
    const char* refusal;
};

TEST(MeldCheckRules, EachBookRuleInItsOrder)
{
    // Each Move gives the book slot, the number of naturals, their rank and the number of wild
    // cards, as the case names show. "One six and two twos" has the three cards a new book needs,
    // yet is refused for its wild cards, while "five sixes and four twos" hits the limit of three
    // wild cards per book. A Book with its fourth field true takes only wild cards.
    const RuleCase cases[] = {
        {"two sixes on an empty book", {3, 2, Six, 0}, {}, "[ 3 cards are required to start a Book ]"},
        {"two sixes and a two", {3, 2, Six, 1}, {}, ""},
        {"one six and two twos", {3, 1, Six, 2}, {}, "[ Too many wild cards ]"},
        {"five sixes and four twos", {3, 5, Six, 4}, {}, "[ Only 3 wild cards allowed per Book ]"},
        {"a third wild card on four and two", {3, 0, 0, 1}, {4, 2}, ""},
        {"a fourth wild card on four and three", {3, 0, 0, 1}, {4, 3}, "[ Too many wild cards ]"},
        {"a natural on a complete book", {3, 1, Six, 0}, {7, 0, BookRecord::Red}, ""},
        {"a two on a complete book", {3, 0, 0, 1}, {7, 0, BookRecord::Red}, "[ Wild cards not allowed once Booked ]"},
        {"two twos on six naturals", {3, 0, 0, 2}, {6, 0}, "[ Wild cards not allowed once Booked ]"},
        {"two naturals and a two on six", {3, 2, Six, 1}, {5, 1}, ""},
        {"sixes on the sevens", {4, 3, Six, 0}, {}, "[ Selected card(s) do not match Book ]"},
        {"a natural on the wild book", {0, 3, Three, 0}, {0, 0, 0, true}, "[ Selected card(s) do not match Book ]"},
        {"three twos start the wild book", {0, 0, 0, 3}, {0, 0, 0, true}, ""},
        {"five twos on a complete wild book", {0, 0, 0, 5}, {0, 7, BookRecord::WildBook, true}, ""},
        {"two twos do not start the wild book", {0, 0, 0, 2}, {0, 0, 0, true}, "[ 3 cards are required to start a Book ]"},
        {"wild cards alone on an empty book", {5, 0, 0, 3}, {}, "[ Too many wild cards ]"},
    };
    // Refusal returns an empty string when the meld is allowed.
    for (const RuleCase& c : cases)
        EXPECT_EQ(MeldCheck::Refusal(c.move, c.book), QString::fromLatin1(c.refusal)) << c.what;
}

TEST(MeldCheckRules, AMeldGivenByItsCardsIsJudgedAlike)
{
    struct CardsCase
    {
        const char* what;
        int slot;
        QVector<int32_t> cards;
        MeldCheck::Book book;
        const char* refusal;
    };
    // The same rules, reached from raw card values and a slot. A 0 among the cards counts as no
    // card and is refused as a mismatch. What slot 0 takes depends on the Empty(0, threes, wild)
    // it is given: threes choice 1 puts it out of play, wild choice 1 refuses threes, and wild
    // choice 2 lets eight wild cards start it.
    const CardsCase cases[] = {
        {"one six", 3, {Card(Six)}, {}, "[ 3 cards are required to start a Book ]"},
        {"two sixes and a two", 3, {Card(Six), Card(Six, 1), Card(Two)}, {}, ""},
        {"one six and two twos", 3, {Card(Six), Card(Two), Card(Two, 1)}, {}, "[ Too many wild cards ]"},
        {"a six among sevens", 4, {Card(Seven), Card(Seven, 1), Card(Six)}, {}, "[ Selected card(s) do not match Book ]"},
        {"no card at all", 4, {Card(Seven), 0, Card(Seven, 1)}, {}, "[ Selected card(s) do not match Book ]"},
        {"a joker on a complete book", 4, {RedJoker}, {7, 0, BookRecord::Red}, "[ Wild cards not allowed once Booked ]"},
        {"threes where slot 0 is out of play", 0, {1, 2, 3}, MeldCheck::Empty(0, 1, 0), "[ Selected card(s) do not match Book ]"},
        {"threes on the threes book", 0, {1, 2, 3}, MeldCheck::Empty(0, 0, 0), ""},
        {"threes on the wild book", 0, {1, 2, 3}, MeldCheck::Empty(0, 0, 1), "[ Selected card(s) do not match Book ]"},
        {"eight wild cards start the wild book", 0, {49, 49, 50, 50, 51, 52, 53, 54}, MeldCheck::Empty(0, 1, 2), ""},
    };
    for (const CardsCase& c : cases)
        EXPECT_EQ(MeldCheck::Refusal(c.slot, c.cards, c.book), QString::fromLatin1(c.refusal)) << c.what;
}

TEST(MeldCheckFirstMeld, MadeOnceARowHoldsAnOlderCard)
{
    QVector<MeldCheck::Book> row(12);
    // Points alone never make the first meld: slots 8 and 9 sum to 40 but are uncommitted, and the
    // meld counts as made only once slot 3 is committed.
    EXPECT_FALSE(MeldCheck::FirstMeldMade(row));
    row[8].points = 30;
    row[9].points = 10;
    EXPECT_EQ(MeldCheck::Points(row), 40);
    EXPECT_FALSE(MeldCheck::FirstMeldMade(row));
    row[3].committed = true;
    EXPECT_TRUE(MeldCheck::FirstMeldMade(row));

    // Reaching is inclusive, so 50 against 50 passes.
    EXPECT_TRUE(MeldCheck::Reaches(50, 50));
    EXPECT_FALSE(MeldCheck::Reaches(45, 50));
    // Nothing laid is not short: only books worth less than the minimum are.
    EXPECT_FALSE(MeldCheck::FallsShort(0, 50));
    EXPECT_TRUE(MeldCheck::FallsShort(30, 50));
    EXPECT_FALSE(MeldCheck::FallsShort(50, 50));
}

// The book sits at slot 4 and the meld goes onto slot 7; black and red are the expected tallies
// after LookAhead.
struct AheadCase
{
    const char* what;
    MeldCheck::Book book;   // at slot 4 (sevens); the meld goes onto slot 7
    int32_t lastRank;
    int32_t black;
    int32_t red;
};

TEST(MeldCheckLookAhead, ALastCardCompletesTheFirstBookItFits)
{
    // Six sevens plus a seven make seven naturals, a red book, and four sevens with two twos plus
    // a two make a black one. Three and three plus a two would need a fourth wild card, and five
    // sevens plus a seven make only six.
    const AheadCase cases[] = {
        {"six sevens and a seven left", {6, 0}, Seven, 0, 1},
        {"four sevens, two twos and a two left", {4, 2}, Two, 1, 0},
        {"three sevens, three twos and a two left", {3, 3}, Two, 0, 0},
        {"six sevens and an eight left", {6, 0}, Eight, 0, 0},
        {"five sevens and a seven left", {5, 0}, Seven, 0, 0},
        {"a complete dirty book", {5, 2, BookRecord::Black}, 0, 1, 0},
    };
    for (const AheadCase& c : cases) {
        QVector<MeldCheck::Book> row(12);
        row[4] = c.book;
        const BookRules::Tally t = MeldCheck::LookAhead(row, {7, 3, Ten, 0}, c.lastRank);
        EXPECT_EQ(t.black, c.black) << c.what;
        EXPECT_EQ(t.red, c.red) << c.what;
    }
    // The meld itself completes its book; a wild book never counts.
    QVector<MeldCheck::Book> row(12);
    row[7] = {5, 0};
    row[0] = {0, 7, BookRecord::WildBook, true};
    // Two naturals on five make seven clean, so red is 1. One natural and one two make six
    // naturals and a wild, so black is 1. The complete wild book at slot 0 adds to neither.
    BookRules::Tally t = MeldCheck::LookAhead(row, {7, 2, Ten, 0}, 0);
    EXPECT_EQ(t.red, 1);
    t = MeldCheck::LookAhead(row, {7, 1, Ten, 1}, 0);
    EXPECT_EQ(t.black, 1);
    EXPECT_EQ(t.red, 0);
    // The last card counts once: two books of six sevens would not both complete.
    row = QVector<MeldCheck::Book>(12);
    row[4] = {6, 0};
    row[5] = {4, 2};
    t = MeldCheck::LookAhead(row, {7, 3, Ten, 0}, Two);
    EXPECT_EQ(t.black, 1);
}

TEST(MeldCheckLastCards, TheFootTakenUpHoldsTheLastCardsToTheBooksAndTheMinimumOnlyTheDiscard)
{
    // MayPlayDown takes the cards left, whether the foot is still down, whether the books are
    // made, and whether cards follow. Two left always passes, and emptying the hand with the foot
    // down passes because the foot follows. One or none left from the foot passes only with the
    // books or with cards still to come.
    const struct
    {
        const char* what;
        int32_t left;
        bool footDown, booksAfter, cardsFollow, may;
    } playDown[] = {
        {"two cards left", 2, false, false, false, true},
        {"one card left from the foot", 1, false, false, false, false},
        {"none left from the foot", 0, false, false, false, false},
        {"none left from the hand", 0, true, false, false, true},
        {"one card left with the books", 1, false, true, false, true},
        {"one card left before the draw or by a pick-up", 1, false, false, true, true},
    };
    for (const auto& c : playDown)
        EXPECT_EQ(MeldCheck::MayPlayDown(c.left, c.footDown, c.booksAfter, c.cardsFollow), c.may) << c.what;

    // The last card from the foot may go only with the books; from the hand, or with two cards
    // left, it may go.
    EXPECT_FALSE(MeldCheck::MayDiscard(1, false, false));
    EXPECT_TRUE(MeldCheck::MayDiscard(1, false, true));
    EXPECT_TRUE(MeldCheck::MayDiscard(1, true, false));
    EXPECT_TRUE(MeldCheck::MayDiscard(2, false, false));
    // The foot's last card leaves only to go out; the hand's hands the foot over.
    EXPECT_TRUE(MeldCheck::DiscardGoesOut(1, false));
    EXPECT_FALSE(MeldCheck::DiscardGoesOut(1, true));
    EXPECT_FALSE(MeldCheck::DiscardGoesOut(2, false));

    // As the cases show, the minimum binds when the first flag is set, or when the third is set
    // and the count is 0; a count of 1 frees it.
    EXPECT_TRUE(MeldCheck::MinimumBinds(true, 0, false));
    EXPECT_TRUE(MeldCheck::MinimumBinds(false, 0, true));
    EXPECT_FALSE(MeldCheck::MinimumBinds(false, 0, false));
    EXPECT_FALSE(MeldCheck::MinimumBinds(false, 1, true));

    // One black and one red book asked (choices 0 and 0), or two red ones (choice 1).
    EXPECT_TRUE(MeldCheck::GoesOut({1, 1, 0}, 0, 0));
    // No black book, so no going out.
    EXPECT_FALSE(MeldCheck::GoesOut({0, 1, 1}, 0, 0));
    // Second choice 1 asks for two red books, which this tally lacks.
    EXPECT_FALSE(MeldCheck::GoesOut({1, 1, 0}, 0, 1));
}

// The host's own table with its player on turn, drawn already unless a test offers the draw.
class Moves : public TableTest
{
protected:
    void SetUp() override
    {
        // Cells (3,0) and (4,0) hold the threes and discards choices that the pile tests rely on.
        // The hidden, disabled Draw button stands for a draw already taken. The foot holds eleven
        // pipe-separated values worth 55 points.
        TableTest::SetUp();
        GameOn = true;
        RoundOn = true;
        RoundIdx = 1;
        TurnIdx = 0;
        WhoTurn = "Hosty";
        game->PtP = 50;
        game->CanPlay = true;
        game->TurnColor(0)->SetFillColor(kYellow);
        znkGlobals::MeldReachable = false;
        Options.SetCell(3, 0, "0");
        Options.SetCell(4, 0, "1");
        Options.SetCell(1, 2, RuleItemText(RoundsRule, 0));
        game->Draw()->hide();
        game->Draw()->setEnabled(false);
        game->Foot(0)->Enabled = true;
        game->Foot(0)->FootCards = "5|6|7|8|9|10|11|12|13|14|15";
        game->Foot(0)->FootPoints = 55;
        game->FootPref(0)->SetChecked(true);
        game->FootPref(1)->SetChecked(false);
    }
    void TearDown() override
    {
        // These globals outlive a test, so they go back to their idle values; the horn is stopped
        // so it cannot fire into a later test.
        PlayDiscard = false;
        Discards.clear();
        RndDeck.clear();
        DisCount = 0;
        game->Draw()->hide();
        game->Draw()->setEnabled(false);
        znkGlobals::PileAsked = false;
        znkGlobals::PileJustTaken = false;
        game->BlowHorn()->stop();
        TableTest::TearDown();
    }
    void OfferDraw()
    {
        // A shown and enabled Draw button is the state the tests treat as the draw not yet taken.
        game->Draw()->show();
        game->Draw()->setEnabled(true);
    }
    // Selects the cards of these values (one each) in the hand.
    void Select(const QVector<int32_t>& values)
    {
        // Each match removes one entry from want, so a value listed twice selects two cards; the
        // ASSERT fails the test if any value was not found unselected in the hand.
        QVector<int32_t> want = values;
        for (int i = 0; i < game->Hand()->Cards.size(); ++i) {
            const int k = int(want.indexOf(game->Hand()->Cards[i].Value));
            if (k >= 0 && !game->Hand()->Cards[i].Selected) {
                game->Hand()->SetSelected(i, true);
                want.removeAt(k);
            }
        }
        ASSERT_TRUE(want.isEmpty());
    }
    // Refusals and turn prompts appear on the host's message line.
    QString Prompt() const { return game->HostMsg(0)->text(); }
    QVector<int32_t> HandValues() const
    {
        QVector<int32_t> v;
        for (const CardID& c : game->Hand()->Cards)
            v.append(c.Value);
        return v;
    }
};

TEST_F(Moves, MeldRefusalsLeaveEverythingAsItWas)
{
    struct Case
    {
        const char* what;
        QVector<int32_t> hand;
        QVector<int32_t> selected;
        int book;
        const char* prompt;
    };
    const Case cases[] = {
        {"two sixes", {13, 14, 30, 31}, {13, 14}, 3, "[ 3 cards are required to start a Book ]"},
        {"a six and two twos", {13, 49, 50, 30}, {13, 49, 50}, 3, "[ Too many wild cards ]"},
        {"sixes on the sevens", {13, 14, 15, 30}, {13, 14, 15}, 4, "[ Selected card(s) do not match Book ]"},
    };
    // The hand is reset on each pass so the previous case's cards do not carry over. Every refusal
    // must beep once, leave the book empty and keep exactly the selected cards selected.
    for (const Case& c : cases) {
        game->Hand()->Reset();
        InHand(c.hand);
        Select(c.selected);
        platform.beeps = 0;
        game->Books_MouseDown(c.book, 1, 1);
        EXPECT_EQ(Prompt(), QString::fromLatin1(c.prompt)) << c.what;
        EXPECT_EQ(platform.beeps, 1) << c.what;
        EXPECT_TRUE(Book(0, c.book)->Cards.isEmpty()) << c.what;
        EXPECT_EQ(game->Hand()->Count + game->Hand()->Wild, c.selected.size()) << c.what;
    }
}

TEST_F(Moves, AWildCardOnACompleteBookAndANaturalOnTheWildBook)
{
    // Seven cards make slot 5 a complete book, so the wild card is refused.
    Lay(0, 5, {21, 22, 23, 24, 21, 22, 23});
    InHand({49, 24, 30});
    Select({49});
    game->Books_MouseDown(5, 1, 1);
    EXPECT_EQ(Prompt(), "[ Wild cards not allowed once Booked ]");

    game->Hand()->Reset();
    // The 1 makes slot 0 refuse threes, as in the wild book Refusal cases; the later call with 0
    // restores slot 0 for other tests.
    game->SetRBWP(0, 0, 1, false);
    InHand({1, 2, 3, 30});
    Select({1, 2, 3});
    game->Books_MouseDown(0, 1, 1);
    EXPECT_EQ(Prompt(), "[ Selected card(s) do not match Book ]");
    game->SetRBWP(0, 0, 0, false);
}

// The turn is checked before the minimum. With nothing laid yet, the prompt names the full 90.
TEST_F(Moves, TheTurnAndTheInitialMeldComeFirst)
{
    InHand({13, 14, 15, 30});
    Select({13, 14, 15});
    WhoTurn = "Ann";
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ Please wait your Turn ]");
    WhoTurn = "Hosty";
    game->CanPlay = false;
    game->PtP = 90;
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ 90 points needed for initial meld ]");
    EXPECT_TRUE(Book(0, 3)->Cards.isEmpty());
}

// No selection, a slot of another row, no one on turn and a finished round each return without a
// prompt or a beep. A draw still on offer beeps, but still lays nothing.
TEST_F(Moves, IgnoredClicksSayNothing)
{
    InHand({13, 14, 15, 30});
    game->HostMsg(0)->setText("[ before ]");
    game->Books_MouseDown(3, 1, 1);   // nothing selected
    Select({13, 14, 15});
    game->Books_MouseDown(15, 1, 1);  // another row
    WhoTurn.clear();
    game->Books_MouseDown(3, 1, 1);
    WhoTurn = "Hosty";
    RoundOn = false;
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ before ]");
    EXPECT_EQ(platform.beeps, 0);
    RoundOn = true;
    game->Draw()->show();   // a draw on its way
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ before ]");
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_TRUE(Book(0, 3)->Cards.isEmpty());
}

// With the draw on offer and the pile top of the meld's rank, the player is told to take the pile
// or draw first.
TEST_F(Moves, BeforeDrawingTheTopsRankGoesWithThePile)
{
    Discards = {30, 16};
    OfferDraw();
    InHand({13, 14, 15, 30, 31, 17});
    Select({13, 14, 15});
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ Play with Discard or Draw ]");
    EXPECT_TRUE(Book(0, 3)->Cards.isEmpty());
}

// The green marker and MeldReachable let a meld below 90 be laid. The 60 missing shows this meld
// is worth 30. The discard sound plays once.
TEST_F(Moves, AMeldIsLaidRelayedAndPromptsTheMissingPoints)
{
    game->CanPlay = false;
    game->TurnColor(0)->SetFillColor(kGreen);
    znkGlobals::MeldReachable = true;
    game->PtP = 90;
    InHand({37, 38, 39, 5, 6, 45});
    Select({37, 38, 39});
    game->Books_MouseDown(9, 1, 1);
    EXPECT_EQ(Book(0, 9)->Cards, (QVector<int32_t>{37, 38, 39}));
    EXPECT_EQ(Prompt(), "[ 60 Points needed to Play ]");
    EXPECT_FALSE(game->CanPlay);
    EXPECT_EQ(HandValues(), (QVector<int32_t>{5, 6, 45}));
    EXPECT_EQ(Plays(Assets::Discardfx()), 1);

    // A second meld that reaches the minimum makes the initial meld.
    game->Hand()->Reset();
    InHand({45, 46, 47, 5, 6});
    Select({45, 46, 47});
    game->Books_MouseDown(11, 1, 1);
    EXPECT_TRUE(game->CanPlay);
    EXPECT_EQ(Prompt(), "[ Your Turn ]");
    EXPECT_EQ(game->TurnColor(0)->FillColor(), kYellow);
}

TEST_F(Moves, MeldingBeforeDrawingDownToOneCardDrawsTwo)
{
    // Melding three of four cards before drawing leaves one card, so two are drawn from the deck
    // (4 to 2), the hand ends at 3 and the draw is hidden.
    RndDeck = {40, 41, 42, 43};
    OfferDraw();
    InHand({13, 14, 15, 30});
    Select({13, 14, 15});
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Book(0, 3)->Cards.size(), 3);
    EXPECT_EQ(game->Hand()->Cards.size(), 3);
    EXPECT_TRUE(game->Draw()->isHidden());
    EXPECT_EQ(RndDeck.size(), 2);
}

TEST_F(Moves, PlayingOutTheHandBeforeTheInitialMeldTakesTheRowBack)
{
    game->CanPlay = false;
    game->TurnColor(0)->SetFillColor(kGreen);
    znkGlobals::MeldReachable = true;
    game->PtP = 90;
    // Playing out the hand before the initial meld, with the row below the minimum, brings both
    // the earlier book at slot 2 and the new meld back into the hand.
    Lay(0, 2, {9, 10, 11}, 0);
    InHand({13, 14, 15});
    Select({13, 14, 15});
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ 90 Points needed to Play ]");
    EXPECT_TRUE(Book(0, 2)->Cards.isEmpty());
    EXPECT_TRUE(Book(0, 3)->Cards.isEmpty());
    EXPECT_EQ(HandValues(), (QVector<int32_t>{9, 10, 11, 13, 14, 15}));
    EXPECT_EQ(game->Hand()->Count, 3);
}

TEST_F(Moves, TheLastCardsNeedTheBooks)
{
    // With the foot taken up and empty, melding down to one card is refused until the side has its
    // red and black books.
    game->Foot(0)->Enabled = false;
    game->Foot(0)->FootCards.clear();
    InHand({13, 14, 15, 30});
    Select({13, 14, 15});
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ Discard required until red && black Books ]");

    // With a clean and a dirty book on the row the requirement is met.
    Lay(0, 9, {37, 38, 39, 40, 37, 38, 39});
    Lay(0, 10, {41, 42, 43, 44, 41, 49, 50});
    // In partners play, with the partner's foot still down, the partner's FootPref decides:
    // unchecked, the meld asks for that foot; checked, the meld is laid.
    Partners = true;
    game->HostMsg(1)->setText("TeamA [ 5 cards in Hand ]");
    game->Foot(1)->Enabled = true;
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Prompt(), "[ Partner Foot required to go out ]");
    game->FootPref(0)->SetChecked(false);
    game->FootPref(1)->SetChecked(true);
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(Book(0, 3)->Cards.size(), 3);
    EXPECT_EQ(Prompt(), "[ Your Turn ]");
}

TEST_F(Moves, MeldingTheLastCardWithTheFootTakenGoesOut)
{
    // With the foot taken up and both books laid, melding the whole hand goes out: the round ends,
    // the chat says so, the foot gets a focus ring and the message shows a 100 bonus.
    game->Foot(0)->Enabled = false;
    Lay(0, 9, {37, 38, 39, 40, 37, 38, 39});
    Lay(0, 10, {41, 42, 43, 44, 41, 49, 50});
    InHand({13, 14, 15});
    Select({13, 14, 15});
    game->Books_MouseDown(3, 1, 1);
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(ChatLines().contains("*You went out!"));
    EXPECT_TRUE(game->Foot(0)->UseFocusRing);
    EXPECT_TRUE(game->HostMsg(0)->text().contains("+Bonus[100]"));
}

// The two books are worth less than 120, yet the last card melded still goes out and slot 2 grows
// to 8 cards; the minimum binds only a discard, as MinimumBinds shows.
TEST_F(Moves, FromTheFootTheLastCardMeldedGoesOutBelowTheMinimum)
{
    // The foot taken up before any meld; this turn's books hold a red and a black book worth
    // less than the minimum.
    game->Foot(0)->Enabled = false;
    game->CanPlay = false;
    game->TurnColor(0)->SetFillColor(kGreen);
    znkGlobals::MeldReachable = true;
    game->PtP = 120;
    Lay(0, 1, {5, 6, 7, 8, 5, 6, 7}, 1);
    Lay(0, 2, {9, 10, 11, 12, 9, 49, 50}, 1);
    InHand({12});
    Select({12});
    game->Books_MouseDown(2, 1, 1);
    EXPECT_FALSE(RoundOn);
    EXPECT_EQ(Book(0, 2)->Cards.size(), 8);
    EXPECT_TRUE(ChatLines().contains("*You went out!"));
}

TEST_F(Moves, PlayingOutTheHandAfterDrawingTakesUpTheFoot)
{
    // Emptying the hand after the draw with the foot down turns the foot's eleven values into the
    // hand. The foot is then left disabled, empty and worth 0, and the round goes on.
    InHand({13, 14, 15});
    Select({13, 14, 15});
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(HandValues(), (QVector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_FALSE(game->Foot(0)->Enabled);
    EXPECT_TRUE(game->Foot(0)->FootCards.isEmpty());
    EXPECT_EQ(game->Foot(0)->FootPoints, 0);
    EXPECT_TRUE(RoundOn);
}

TEST_F(Moves, AStoredFootOfAnotherLengthStillGivesItsCards)
{
    // The stored string has four entries, yet only 5, 6 and 7 reach the hand, and the foot is
    // still cleared.
    game->Foot(0)->FootCards = "5|6|77|7";
    InHand({13, 14, 15});
    Select({13, 14, 15});
    game->Books_MouseDown(3, 1, 1);
    EXPECT_EQ(HandValues(), (QVector<int32_t>{5, 6, 7}));
    EXPECT_TRUE(game->Foot(0)->FootCards.isEmpty());
    EXPECT_EQ(game->Foot(0)->FootPoints, 0);
}

class Pile : public Moves
{
protected:
    // Draw on offer and a four-card pile.
    void SetUp() override
    {
        Moves::SetUp();
        OfferDraw();
        // A ten on a pile of four.
        Discards = {5, 6, 7, 30};
    }
};

TEST_F(Pile, StartingAPickUpNeedsTwoOfTheTopsRank)
{
    // One selected card, or two that don't match the top, gets the same prompt and no pick-up
    // starts.
    InHand({29, 31, 13, 14});
    Select({29});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ Select 2 matching cards in Hand to Play top Discard ]");
    game->Hand()->Reset();
    InHand({29, 31, 13, 14});
    Select({13, 14});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ Select 2 matching cards in Hand to Play top Discard ]");
    EXPECT_FALSE(PlayDiscard);
}

// Before the initial meld the pick-up must reach 90, and the 60 missing shows it is worth 30.
// After another book is laid on slot 11, the same click starts it.
TEST_F(Pile, BeforeTheInitialMeldThePickUpMustReachTheMinimum)
{
    game->CanPlay = false;
    game->PtP = 90;
    InHand({29, 31, 13});
    Select({29, 31});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ 60 Points needed to Play top Discard ]");
    EXPECT_FALSE(PlayDiscard);
    Lay(0, 11, {45, 46, 47});
    game->Discard_MouseDown(1, 1);
    EXPECT_TRUE(PlayDiscard);
}

TEST_F(Pile, APickUpStartsGreyedAndASecondClickCancelsIt)
{
    // The first click starts the pick-up: PlayDiscard is set, the draw is hidden and the pile
    // shows a greyed copy of the top card.
    InHand({29, 31, 32, 49, 13});
    Select({29, 31, 32, 49});
    game->Discard_MouseDown(1, 1);
    EXPECT_TRUE(PlayDiscard);
    EXPECT_TRUE(game->Draw()->isHidden());
    ASSERT_NE(game->Discard()->Backdrop(), nullptr);
    EXPECT_NE(game->Discard()->Backdrop(), Assets::Card(30));
    // The card's light background shows grey.
    const QImage face = Assets::Card(30)->toImage();
    // Every third pixel is sampled. Each opaque pixel that is light on the face (grey at least
    // 0xF0) must be at most 0xCC in the greyed copy, and light > 0 makes sure some were compared.
    const QImage grey = game->Discard()->Backdrop()->toImage();
    ASSERT_EQ(face.size(), grey.size());
    int light = 0;
    for (int y = 0; y < face.height(); y += 3) {
        for (int x = 0; x < face.width(); x += 3) {
            if (qGray(face.pixel(x, y)) >= 0xF0 && qAlpha(face.pixel(x, y)) == 0xFF) {
                ++light;
                EXPECT_LE(qGray(grey.pixel(x, y)), 0xCC) << x << "," << y;
            }
        }
    }
    EXPECT_GT(light, 0);
    // A second click cancels the pick-up and restores the draw and the plain top card.
    game->Discard_MouseDown(1, 1);
    EXPECT_FALSE(PlayDiscard);
    EXPECT_FALSE(game->Draw()->isHidden());
    EXPECT_EQ(game->Discard()->Backdrop(), Assets::Card(30));
}

TEST_F(Pile, TheHostCompletesAPickUpOnItsBook)
{
    // Clicking book 7 lays the top with the two selected cards. The four cards under the top (3,
    // 4, 5, 6) go to the hand, leaving {1, 2}. The pile then shows 2 with LockLeft set.
    Options.SetCell(4, 0, "3");   // "Draw 5": the top and four more
    Discards = {1, 2, 3, 4, 5, 6, 30};
    InHand({29, 31, 13});
    Select({29, 31});
    game->Discard_MouseDown(1, 1);
    ASSERT_TRUE(PlayDiscard);
    game->Books_MouseDown(7, 1, 1);
    EXPECT_EQ(Book(0, 7)->Cards, (QVector<int32_t>{29, 31, 30}));
    EXPECT_EQ(Discards, (QVector<int32_t>{1, 2}));
    EXPECT_EQ(HandValues(), (QVector<int32_t>{3, 4, 5, 6, 13}));
    EXPECT_FALSE(PlayDiscard);
    EXPECT_TRUE(game->CanPlay);
    EXPECT_TRUE(game->Discard()->LockLeft);
    EXPECT_EQ(game->Discard()->Backdrop(), Assets::Card(2));
    EXPECT_EQ(Prompt(), "[ Your Turn ]");
}

TEST_F(Pile, TheTakePileActionLaysTheTopWithTheNamedCardsAndTakesThePile)
{
    // Same as the clicked pick-up, but the cards are named, so the selected 13 simply stays in the
    // hand.
    Options.SetCell(4, 0, "3");   // "Draw 5": the top and four more
    Discards = {1, 2, 3, 4, 5, 6, 30};
    InHand({29, 31, 13});
    Select({13});
    EXPECT_TRUE(game->TakePile(7, {29, 31}));
    EXPECT_EQ(Book(0, 7)->Cards, (QVector<int32_t>{29, 31, 30}));
    EXPECT_EQ(Discards, (QVector<int32_t>{1, 2}));
    EXPECT_EQ(HandValues(), (QVector<int32_t>{3, 4, 5, 6, 13}));
    EXPECT_FALSE(PlayDiscard);
    EXPECT_EQ(Prompt(), "[ Your Turn ]");
}

TEST_F(Pile, ATakePileRefusedOnItsBookLeavesThePileOffered)
{
    // A pair that doesn't match the top and a book of another rank are refused with different
    // prompts. Neither starts a pick-up or moves any card, and the draw stays on offer.
    InHand({29, 31, 13});
    EXPECT_FALSE(game->TakePile(7, {29, 13}));
    EXPECT_EQ(Prompt(), "[ Select 2 matching cards in Hand to Play top Discard ]");
    EXPECT_FALSE(game->TakePile(6, {29, 31}));
    EXPECT_EQ(Prompt(), "[ Selected card(s) do not match Book ]");
    EXPECT_FALSE(PlayDiscard);
    EXPECT_TRUE(game->DrawOffered());
    EXPECT_EQ(game->Discard()->Backdrop(), Assets::Card(30));
    EXPECT_EQ(Discards, (QVector<int32_t>{5, 6, 7, 30}));
    EXPECT_EQ(HandValues(), (QVector<int32_t>{13, 29, 31}));
    EXPECT_TRUE(Book(0, 6)->Cards.isEmpty());
}

TEST_F(Pile, APickUpThatEmptiesThePileStopsThere)
{
    // Choice 6 asks for more cards than the pile holds, so only the top and the one card under it
    // are taken, and the pile shows NoDiscard.
    Options.SetCell(4, 0, "6");   // "Draw 8", but the pile is short
    Discards = {5, 30};
    InHand({29, 31, 13});
    Select({29, 31});
    game->Discard_MouseDown(1, 1);
    game->Books_MouseDown(7, 1, 1);
    EXPECT_TRUE(Discards.isEmpty());
    EXPECT_EQ(HandValues(), (QVector<int32_t>{5, 13}));
    EXPECT_EQ(game->Discard()->Backdrop(), Assets::NoDiscard());
}

class Discarding : public Moves
{
protected:
    // One card on the pile, six in the deck, and seat 1 named Ann so the turn can pass.
    void SetUp() override
    {
        Moves::SetUp();
        Discards = {5};
        RndDeck = {40, 41, 42, 43, 44, 45};
        Seat(1, "Ann");
    }
};

TEST_F(Discarding, OneSelectedCardOnly)
{
    InHand({13, 14, 30});
    game->HostMsg(0)->setText("[ x ]");
    // Nothing selected returns silently; two selected are refused, and the pile is unchanged.
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ x ]");
    EXPECT_EQ(platform.beeps, 0);
    Select({13, 14});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ Discard 1 card only ]");
    EXPECT_EQ(Discards.size(), 1);
}

TEST_F(Discarding, ADiscardEndsTheTurn)
{
    InHand({13, 14, 30});
    Select({30});
    // The card goes onto the pile, the turn passes to Ann at index 1, and the discard sound plays
    // once.
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Discards, (QVector<int32_t>{5, 30}));
    EXPECT_EQ(HandValues(), (QVector<int32_t>{13, 14}));
    EXPECT_EQ(WhoTurn, "Ann");
    EXPECT_EQ(TurnIdx, 1);
    EXPECT_EQ(Plays(Assets::Discardfx()), 1);
}

TEST_F(Discarding, TheLastCardGoesOnlyWithTheBooks)
{
    // With the foot taken up, the last card cannot be discarded until both books are laid; then
    // the same click goes out.
    game->Foot(0)->Enabled = false;
    InHand({30});
    Select({30});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ Play last card to go out! ]");
    Lay(0, 9, {37, 38, 39, 40, 37, 38, 39});
    Lay(0, 10, {41, 42, 43, 44, 41, 49, 50});
    game->Discard_MouseDown(1, 1);
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(ChatLines().contains("*You went out!"));
}

TEST_F(Discarding, ShortBooksBeforeTheInitialMeldComeBackFirst)
{
    // Before the initial meld, a discard first brings the short book at slot 2 back into the hand
    // with a prompt. The next click discards, since nothing short is left.
    game->CanPlay = false;
    game->PtP = 50;
    Lay(0, 2, {9, 10, 11}, 0);
    InHand({13, 30});
    Select({30});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ 50 Points needed to Play ]");
    EXPECT_EQ(HandValues(), (QVector<int32_t>{9, 10, 11, 13, 30}));
    EXPECT_EQ(Discards.size(), 1);
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Discards, (QVector<int32_t>{5, 30}));
}

TEST_F(Discarding, FromTheFootShortBooksComeBackBeforeADiscardToo)
{
    game->Foot(0)->Enabled = false;
    game->CanPlay = false;
    Lay(0, 2, {9, 10, 11}, 1);
    InHand({13, 30});
    Select({30});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Prompt(), "[ 50 Points needed to Play ]");
    EXPECT_EQ(HandValues(), (QVector<int32_t>{9, 10, 11, 13, 30}));
    EXPECT_EQ(Discards.size(), 1);
}

TEST_F(Discarding, DiscardingTheLastHandCardTakesUpTheFootThenPasses)
{
    // Discarding the last card with the foot down takes up the eleven foot cards before the turn
    // passes.
    InHand({30});
    Select({30});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(game->Hand()->Cards.size(), 11);
    EXPECT_FALSE(game->Foot(0)->Enabled);
    EXPECT_EQ(TurnIdx, 1);
}

TEST_F(Discarding, ClicksAfterADiscardAreIgnored)
{
    InHand({13, 14, 30});
    Select({30});
    game->Discard_MouseDown(1, 1);
    // WhoTurn is cleared, so the second click is ignored even though TurnIdx points back at the
    // host.
    TurnIdx = 0;   // as if the turn had come straight back, but nobody named yet
    WhoTurn.clear();
    Select({13});
    game->Discard_MouseDown(1, 1);
    EXPECT_EQ(Discards.size(), 2);
}

TEST_F(Discarding, TheDiscardActionPlaysTheNamedCardWhateverIsSelected)
{
    // DiscardCard plays the named card regardless of selection and leaves nothing selected.
    InHand({13, 14, 30});
    Select({13});
    EXPECT_TRUE(game->DiscardCard(30));
    EXPECT_EQ(Discards, (QVector<int32_t>{5, 30}));
    EXPECT_EQ(HandValues(), (QVector<int32_t>{13, 14}));
    EXPECT_EQ(game->Hand()->Count + game->Hand()->Wild, 0);
    EXPECT_EQ(WhoTurn, "Ann");
    EXPECT_EQ(Plays(Assets::Discardfx()), 1);
}

TEST_F(Discarding, TheDiscardActionMovesNothingOffTurnBeforeTheDrawOrWithoutTheCard)
{
    // Refused are a card not held, a discard before the draw, and a discard off turn; all fail
    // with no beep, no sound and no card moved.
    InHand({13, 14, 30});
    EXPECT_FALSE(game->DiscardCard(31));
    OfferDraw();
    EXPECT_FALSE(game->DiscardCard(30));
    game->Draw()->hide();
    game->Draw()->setEnabled(false);
    WhoTurn = "Ann";
    EXPECT_FALSE(game->DiscardCard(30));
    EXPECT_EQ(Discards.size(), 1);
    EXPECT_EQ(HandValues(), (QVector<int32_t>{13, 14, 30}));
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_EQ(Plays(Assets::Discardfx()), 0);
}

TEST_F(Discarding, TheDiscardActionGoesOutOnlyWithTheBooks)
{
    // The same rule as the clicked discard, with one beep on the refusal.
    game->Foot(0)->Enabled = false;
    InHand({30});
    EXPECT_FALSE(game->DiscardCard(30));
    EXPECT_EQ(Prompt(), "[ Play last card to go out! ]");
    EXPECT_EQ(platform.beeps, 1);
    Lay(0, 9, {37, 38, 39, 40, 37, 38, 39});
    Lay(0, 10, {41, 42, 43, 44, 41, 49, 50});
    EXPECT_TRUE(game->DiscardCard(30));
    EXPECT_FALSE(RoundOn);
    EXPECT_TRUE(game->Hand()->Cards.isEmpty());
    EXPECT_TRUE(ChatLines().contains("*You went out!"));
}

TEST_F(Moves, TheMeldActionLaysTheNamedCardsAndRefusesTwoRanks)
{
    // MeldOnto uses the named cards, not the selection. A mixed pair of ranks is refused, and so
    // is a set containing a card of another rank. Only the three matching cards are laid, leaving
    // 13 and 33.
    InHand({29, 31, 32, 33, 13});
    Select({13});
    EXPECT_FALSE(game->MeldOnto(7, {29, 31, 33}));
    EXPECT_EQ(Prompt(), "[ Selected card(s) do not match Book ]");
    EXPECT_TRUE(Book(0, 7)->Cards.isEmpty());
    EXPECT_FALSE(game->MeldOnto(7, {29, 31, 45}));
    EXPECT_TRUE(Book(0, 7)->Cards.isEmpty());
    EXPECT_TRUE(game->MeldOnto(7, {29, 31, 32}));
    EXPECT_EQ(Book(0, 7)->Cards, (QVector<int32_t>{29, 31, 32}));
    EXPECT_EQ(HandValues(), (QVector<int32_t>{13, 33}));
}

TEST_F(Moves, ThePileShowsItsCountAndFramesAPickUpOnce)
{
    // With PileJustTaken set, the first paint draws a red frame (pixel 35,0) and the second
    // doesn't, so one paint uses up the flag. The pile count is inked in the bottom-left 20×16
    // corner.
    Discards = {5, 6, 7};
    znkGlobals::PileJustTaken = true;
    QImage img(71, 96, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        game->Discard_Paint(p);
    }
    EXPECT_FALSE(game->Discard()->LockLeft);
    EXPECT_EQ(QColor(img.pixel(35, 0)), QColor(0xFF, 0x00, 0x00));
    img.fill(Qt::white);
    {
        QPainter p(&img);
        game->Discard_Paint(p);
    }
    EXPECT_EQ(QColor(img.pixel(35, 0)), QColor(Qt::white));
    // The count, bottom left.
    bool inked = false;
    for (int y = 80; y < 96; ++y)
        for (int x = 0; x < 20; ++x)
            inked = inked || QColor(img.pixel(x, y)) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

} // namespace

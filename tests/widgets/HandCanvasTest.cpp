/*
 * Checks the hand canvas: its list of CardIDs (Value; Mark, shown as a blue dot on newly added
 * cards; Selected), the running Points, the selection counters Count, Wild and Group, and the
 * picture Img. Add appends, Sort orders and may clear the marks, SetSelected updates the counters,
 * and Remove takes out the selection. Each of these redraws Img, placing cards 16 pixels apart
 * from the first card in view. The fixture's synthetic faces give each card a border of its own
 * colour, so sampling a pixel identifies the card under it. A scroll bar wired through
 * SetScrollBar appears once a table size's hand no longer fits.
 */
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "CardTableFixture.h"
#include "assets/Assets.h"
#include "widgets/CardFaces.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"

namespace {

// Card values used below (CardValue: 4 × (rank − 1) + suit, hearts, clubs, diamonds, spades).
constexpr int FourH = 5, FiveS = 12, KingH = 41, KingC = 42, AceH = 45, TwoH = 49, JokerB = 53, JokerR = 54;

// Reads the Value of each card in order; HandCanvas is passed in wherever a HandRecord is
// expected.
QVector<int> Values(const HandRecord& hand)
{
    QVector<int> v;
    for (const CardID& c : hand.Cards)
        v.append(c.Value);
    return v;
}

// window is declared before hand, so the unique_ptr deletes the canvas first, and Qt then removes
// it from the window's children. The window later deletes only the scroll bar.
class HandCanvasTest : public CardTableTest
{
protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        hand = std::make_unique<HandCanvas>(&window);
        scroll = new QScrollBar(Qt::Horizontal, &window);
        // Hidden at the start, so isHidden() shows whether the canvas chose to show the bar.
        scroll->hide();
        hand->SetScrollBar(scroll);
        // A hand in a window nobody sees draws nothing.
        window.show();
    }
    void Fill(std::initializer_list<int> values)
    {
        for (int v : values)
            hand->Add(v);
    }
    void FillCount(int n)
    {
        // Cycles through values 1..54, so any n up to 54 gives values 1..n in order.
        for (int i = 0; i < n; ++i)
            hand->Add(1 + i % 54);
    }
    // True only if every pixel equals the canvas's BackColor.
    bool BlankImage() const
    {
        for (int y = 0; y < hand->Img.height(); ++y)
            for (int x = 0; x < hand->Img.width(); ++x)
                if (hand->Img.pixel(x, y) != hand->BackColor.rgb())
                    return false;
        return true;
    }

    QWidget window;
    std::unique_ptr<HandCanvas> hand;
    QScrollBar* scroll = nullptr;
};

// A new card carries the new-card mark and starts unselected.
TEST(CardIDTest, NewCardIsMarkedAndNotSelected)
{
    const CardID card(17);
    EXPECT_EQ(card.Value, 17);
    EXPECT_TRUE(card.Mark);
    EXPECT_FALSE(card.Selected);
}

TEST(CardIDTest, SwapsOnlyWithAGreaterValue)
{
    struct Row { int value, other; bool swap; };
    // The swap test is strict: equal values never swap, so a sort based on it keeps equal cards in
    // their original order.
    const Row rows[] = {{5, 6, true}, {6, 5, false}, {5, 5, false}, {1, 54, true}, {54, 53, false}};
    for (const Row& r : rows)
        EXPECT_EQ(CardID(r.value).ShouldSwapWith(r.other), r.swap) << r.value << " vs " << r.other;
}

TEST_F(HandCanvasTest, AddTakesOnlyCardValues)
{
    struct Row { int value; bool taken; int points; };
    // The points column gives 5 for a four, 10 for a king, 20 for an ace or a two, 50 for a joker
    // and 5 for value 1. Values outside 1..54 add nothing.
    const Row rows[] = {{FourH, true, 5},  {KingH, true, 10}, {AceH, true, 20}, {TwoH, true, 20},
                        {JokerR, true, 50}, {1, true, 5},      {0, false, 0},    {55, false, 0},
                        {-1, false, 0},     {1000, false, 0}};
    for (const Row& r : rows) {
        hand->Reset();
        const qint64 before = hand->Img.cacheKey();
        hand->Add(r.value);
        EXPECT_EQ(hand->Cards.size(), r.taken ? 1 : 0) << r.value;
        EXPECT_EQ(hand->Points, r.points) << r.value;
        // A refused value is not even redrawn.
        EXPECT_EQ(hand->Img.cacheKey() == before, !r.taken) << r.value;
        if (r.taken) {
            EXPECT_TRUE(hand->Cards[0].Mark);
            EXPECT_FALSE(hand->Cards[0].Selected);
        }
    }
}

TEST_F(HandCanvasTest, AddAppendsWithoutSorting)
{
    Fill({KingH, FourH, JokerB});
    EXPECT_EQ(Values(*hand), (QVector<int>{KingH, FourH, JokerB}));
    // 10 + 5 + 50 = 65, with the cards left in the order they were added.
    EXPECT_EQ(hand->Points, 65);
}

TEST_F(HandCanvasTest, SortOrdersByValueAndHandlesMarks)
{
    struct Row { QVector<int> cards; bool clear; QVector<int> sorted; bool marksLeft; };
    // Clearing marks leaves them on when only one card is left. The empty row checks nothing about
    // marks, but it still requires a redraw.
    const Row rows[] = {
        {{JokerR, FourH, KingC, KingH, TwoH}, false, {FourH, KingH, KingC, TwoH, JokerR}, true},
        {{JokerR, FourH, KingC, KingH, TwoH}, true, {FourH, KingH, KingC, TwoH, JokerR}, false},
        {{FourH, FiveS}, true, {FourH, FiveS}, false},
        // A lone card keeps its dot even when the marks are cleared.
        {{AceH}, true, {AceH}, true},
        {{}, true, {}, true},
    };
    for (const Row& r : rows) {
        hand->Reset();
        for (int v : r.cards)
            hand->Add(v);
        const qint64 before = hand->Img.cacheKey();
        hand->Sort(r.clear);
        EXPECT_EQ(Values(*hand), r.sorted);
        for (const CardID& c : hand->Cards)
            EXPECT_EQ(c.Mark, r.marksLeft) << c.Value;
        EXPECT_NE(hand->Img.cacheKey(), before) << "Sort always redraws";
    }
}

TEST_F(HandCanvasTest, SortKeepsEqualCardsInOrderAndSelectionWithTheCard)
{
    Fill({KingH, FourH, KingH, FourH});
    // The two kings of hearts have equal values, so only the Mark flag tells them apart after
    // sorting.
    hand->Cards[2].Mark = false;   // tells the second king of hearts apart
    hand->SetSelected(3, true);    // the second four
    hand->Sort(false);
    ASSERT_EQ(Values(*hand), (QVector<int>{FourH, FourH, KingH, KingH}));
    EXPECT_FALSE(hand->Cards[0].Selected);
    EXPECT_TRUE(hand->Cards[1].Selected);
    EXPECT_TRUE(hand->Cards[2].Mark);
    EXPECT_FALSE(hand->Cards[3].Mark);
}

TEST_F(HandCanvasTest, SelectionCountersFollowEachStep)
{
    Fill({FourH, KingH, KingC, TwoH, JokerR});
    struct Step { int index; bool select; bool changed; int count, wild, group; };
    // Count counts the selected natural cards and Wild the selected twos and jokers. Group is the
    // rank index of the natural selection: 11 for kings, 2 for fours. Group drops to 0 once no
    // natural is selected. Selecting an already selected card, or an index outside 0..4, returns
    // false and changes nothing.
    const Step steps[] = {
        {1, true, true, 1, 0, 11},       // a king: rank index 11
        {2, true, true, 2, 0, 11},
        {3, true, true, 2, 1, 11},      // a two is wild
        {4, true, true, 2, 2, 11},
        {4, true, false, 2, 2, 11},     // already selected
        {1, false, true, 1, 2, 11},
        {2, false, true, 0, 2, 0},      // the last natural goes: no group
        {3, false, true, 0, 1, 0},
        {9, true, false, 0, 1, 0},      // no such card
        {-1, true, false, 0, 1, 0},
        {0, true, true, 1, 1, 2},       // a four: rank index 2
    };
    for (const Step& s : steps) {
        EXPECT_EQ(hand->SetSelected(s.index, s.select), s.changed) << s.index;
        EXPECT_EQ(hand->Count, s.count) << s.index;
        EXPECT_EQ(hand->Wild, s.wild) << s.index;
        EXPECT_EQ(hand->Group, s.group) << s.index;
    }
}

TEST_F(HandCanvasTest, RemoveTakesTheSelectionAndUnmarksTheRest)
{
    struct Row { QVector<int> selected; QVector<int> left; int points; };
    // Every row starts from 85 points (5 + 10 + 20 + 50). Selecting the king and the joker
    // (indexes 1 and 3) leaves 5 + 20 = 25. Even with nothing selected, Remove clears every mark
    // and zeroes the counters.
    const Row rows[] = {
        {{}, {FourH, KingH, TwoH, JokerR}, 85},
        {{0}, {KingH, TwoH, JokerR}, 80},
        {{1, 3}, {FourH, TwoH}, 25},
        {{0, 1, 2, 3}, {}, 0},
    };
    for (const Row& r : rows) {
        hand->Reset();
        Fill({FourH, KingH, TwoH, JokerR});
        for (int i : r.selected)
            hand->SetSelected(i, true);
        hand->Remove();
        EXPECT_EQ(Values(*hand), r.left);
        EXPECT_EQ(hand->Points, r.points);
        EXPECT_EQ(hand->Count, 0);
        EXPECT_EQ(hand->Wild, 0);
        EXPECT_EQ(hand->Group, 0);
        for (const CardID& c : hand->Cards)
            EXPECT_FALSE(c.Mark);
    }
}

TEST_F(HandCanvasTest, RemoveOnAnEmptyHandTouchesNothing)
{
    // Counters set by hand show that Remove on an empty hand returns before touching anything,
    // including the image.
    hand->Count = 2;   // stale counters are not this operation's business on an empty hand
    hand->Group = 4;
    const qint64 before = hand->Img.cacheKey();
    hand->Remove();
    EXPECT_EQ(hand->Count, 2);
    EXPECT_EQ(hand->Group, 4);
    EXPECT_EQ(hand->Img.cacheKey(), before);
}

TEST_F(HandCanvasTest, ResetEmptiesTheHandAndCounters)
{
    Fill({FourH, TwoH});
    hand->SetSelected(0, true);
    hand->SetSelected(1, true);
    hand->Reset();
    EXPECT_TRUE(hand->Cards.isEmpty());
    EXPECT_EQ(hand->Count, 0);
    EXPECT_EQ(hand->Wild, 0);
    EXPECT_EQ(hand->Group, 0);
    EXPECT_EQ(hand->Points, 0);
}

TEST_F(HandCanvasTest, IndexUnderAClick)
{
    FillCount(10);
    struct Row { int x, first, index; };
    // The index is x / 16 plus first, capped at the last card. For example x = 31 with first 3
    // gives 3 + 1 = 4, and x = 200 with first 3 would be 15, capped to 9. An empty hand gives −1.
    const Row rows[] = {{0, 0, 0}, {15, 0, 0}, {16, 0, 1}, {150, 0, 9}, {160, 0, 9}, {500, 0, 9},
                        {0, 3, 3}, {31, 3, 4}, {200, 3, 9}};
    for (const Row& r : rows)
        EXPECT_EQ(hand->IndexAt(r.x, r.first), r.index) << r.x << "+" << r.first;
    hand->Reset();
    EXPECT_EQ(hand->IndexAt(10, 0), -1);
}

TEST_F(HandCanvasTest, ScrollBarAppearsFromTheRightCardCount)
{
    struct Row { int size; int width; int cards; bool shown; int maximum; };
    // With cards 16 pixels apart and a 71-pixel face, 28 cards end at 27×16 + 71 = 503 ≤ 512,
    // while 29 need 519. So Small holds 28, Medium 40 (695 ≤ 702) and Large 51 (871 ≤ 880). The
    // bar's maximum is the number of cards beyond that.
    const Row rows[] = {
        {0, 512, 28, false, 0}, {0, 512, 29, true, 1}, {0, 512, 35, true, 7},
        {1, 702, 40, false, 0}, {1, 702, 41, true, 1},
        {2, 880, 51, false, 0}, {2, 880, 52, true, 1},
        {7, 512, 28, false, 0}, {7, 512, 29, true, 1},   // an unknown size counts as Small
    };
    for (const Row& r : rows) {
        znkGlobals::BigGame = r.size;
        hand->resize(r.width, 96);
        hand->Reset();
        FillCount(r.cards);
        EXPECT_EQ(!scroll->isHidden(), r.shown) << r.size << "/" << r.cards;
        EXPECT_EQ(scroll->maximum(), r.maximum) << r.size << "/" << r.cards;
    }
}

TEST_F(HandCanvasTest, ScrollBarGoesAgainWhenTheHandShrinks)
{
    FillCount(29);
    ASSERT_FALSE(scroll->isHidden());
    // The value is moved off 0 so the test can show that shrinking the hand puts it back.
    scroll->setValue(1);
    hand->SetSelected(0, true);
    hand->Remove();
    EXPECT_TRUE(scroll->isHidden());
    EXPECT_EQ(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), 0);
}

TEST_F(HandCanvasTest, TableSizeChangeRefitsTheScrollBar)
{
    // 30 cards overflow a Small hand. Medium at width 702 holds 40, so after SetScroll the bar
    // must hide again.
    FillCount(30);
    EXPECT_FALSE(scroll->isHidden());
    znkGlobals::BigGame = 1;
    hand->resize(702, 96);
    hand->SetScroll();
    EXPECT_TRUE(scroll->isHidden());
}

TEST_F(HandCanvasTest, ScrollingRedrawsFromTheFirstCardInView)
{
    FillCount(35);   // values 1..35 in order
    ASSERT_FALSE(scroll->isHidden());
    // With the bar at 4, the first card in view is index 4, whose value is 5 under FillCount.
    scroll->setValue(4);
    // The leftmost strip now shows card 5's border colour.
    EXPECT_TRUE(Near(hand->Img.pixel(1, 40), FaceColour(5)));
    scroll->setValue(0);
    EXPECT_TRUE(Near(hand->Img.pixel(1, 40), FaceColour(1)));
}

TEST_F(HandCanvasTest, CardsLieSixteenPixelsApart)
{
    Fill({FourH, KingH, TwoH});
    hand->Sort(true);
    // Column 1 falls in each card's 4-pixel border, 16 pixels apart: 1, 17 and 33.
    EXPECT_TRUE(Near(hand->Img.pixel(1, 40), FaceColour(FourH)));
    EXPECT_TRUE(Near(hand->Img.pixel(17, 40), FaceColour(KingH)));
    EXPECT_TRUE(Near(hand->Img.pixel(33, 40), FaceColour(TwoH)));
    // The last card shows whole; past it lies the table.
    EXPECT_TRUE(Near(hand->Img.pixel(32 + 69, 40), FaceColour(TwoH)));
    EXPECT_EQ(hand->Img.pixel(32 + 72, 40), hand->BackColor.rgb());
}

TEST_F(HandCanvasTest, NewCardDotSitsAboveTheBottomEdgeAndRisesOverTheScrollBar)
{
    struct Row { int cards; int dotTop; };
    // The dot's top is 8 pixels above the bottom edge. With 29 cards the bar is shown and the dot
    // rises 10 pixels, to 18 above the edge.
    const Row rows[] = {{3, 96 - 8}, {29, 96 - 18}};
    for (const Row& r : rows) {
        hand->Reset();
        FillCount(r.cards);
        const QColor blue(0, 0, 255);
        // x = 6 lies inside the first card's dot. The two negative checks, with a wider tolerance,
        // make sure the dot has ended 3 pixels above and 5 pixels below its 5-pixel span.
        EXPECT_TRUE(Near(hand->Img.pixel(4 + 2, r.dotTop + 2), blue, 40)) << r.cards;
        EXPECT_FALSE(Near(hand->Img.pixel(4 + 2, r.dotTop - 3), blue, 80)) << r.cards;
        EXPECT_FALSE(Near(hand->Img.pixel(4 + 2, r.dotTop + 7), blue, 80)) << r.cards;
    }
    // Once the marks are cleared the dot is gone.
    hand->Sort(true);
    EXPECT_FALSE(Near(hand->Img.pixel(6, 96 - 16), QColor(0, 0, 255), 80));
}

TEST_F(HandCanvasTest, SelectedCardIsGreyedInPlace)
{
    Fill({FourH, KingH});
    hand->Sort(true);
    hand->SetSelected(0, true);
    hand->Update();
    const QColor grey(0xCC, 0xCC, 0xCC);
    const QColor border = FaceColour(FourH);
    // Selection scales each channel by 0xCC/255, so white becomes 0xCC grey and the border colour
    // darkens by the same factor.
    const QColor darker(border.red() * 0xCC / 255, border.green() * 0xCC / 255, border.blue() * 0xCC / 255);
    // The white of the selected card shows grey; its border is darkened alike, at the same height.
    EXPECT_TRUE(Near(hand->Img.pixel(10, 50), grey, 2));
    EXPECT_TRUE(Near(hand->Img.pixel(1, 50), darker, 3));
    EXPECT_TRUE(Near(hand->Img.pixel(8, 2), darker, 3));
    // The unselected card stays as it is.
    EXPECT_EQ(hand->Img.pixel(40, 50), qRgb(255, 255, 255));
    EXPECT_TRUE(Near(hand->Img.pixel(17, 50), FaceColour(KingH), 3));
}

TEST_F(HandCanvasTest, CreamFacesLookSelectedToo)
{
    // Faces whose paper is not pure white must still turn grey when selected.
    QImage cream(71, 96, QImage::Format_ARGB32);
    cream.fill(qRgb(255, 255, 235));
    // A transparent corner pixel checks that the grey is applied only where the face is opaque.
    cream.setPixel(0, 0, qRgba(0, 0, 0, 0));   // a rounded corner
    const QPixmap face = QPixmap::fromImage(cream);
    // The fixture's TearDown restores TheDeck, so replacing one face here affects only this test;
    // face outlives every draw in it.
    znkGlobals::TheDeck[FourH] = &face;
    Fill({FourH});
    const QRgb plain = hand->Img.pixel(30, 50);
    hand->SetSelected(0, true);
    hand->Update();
    const QRgb selected = hand->Img.pixel(30, 50);
    EXPECT_EQ(plain, qRgb(255, 255, 235));
    EXPECT_LT(qGray(selected), qGray(plain) - 30);
    // The grey keeps to the card's shape: its corner still shows the table.
    EXPECT_EQ(hand->Img.pixel(0, 0), hand->BackColor.rgb());
}

TEST_F(HandCanvasTest, EmptyHandIsBlankWhileTheFootWaitsOrDrawShows)
{
    FootCanvas foot;
    QPushButton draw;
    hand->OwnFoot = &foot;
    hand->DrawButton = &draw;
    struct Row { bool footWaits; bool drawShown; bool blank; };
    // Only the last row, with the foot taken and no draw button showing, draws the NoHand picture.
    // If that asset is missing, the image stays blank in every row.
    const Row rows[] = {{true, false, true}, {false, true, true}, {true, true, true}, {false, false, false}};
    for (const Row& r : rows) {
        foot.Enabled = r.footWaits;
        draw.setVisible(r.drawShown);
        hand->Update();
        EXPECT_EQ(BlankImage(), r.blank || !Assets::NoHand()) << r.footWaits << r.drawShown;
    }
}

TEST_F(HandCanvasTest, NoHandPictureEndsAtTheCentreLine)
{
    const QPixmap* none = Assets::NoHand();
    ASSERT_NE(none, nullptr) << "the NoHand picture is missing";
    hand->Update();
    const QImage& img = hand->Img;
    const QRgb back = hand->BackColor.rgb();
    int left = img.width(), right = -1, top = img.height();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != back) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    ASSERT_GE(right, 0) << "nothing drawn";
    // The picture must end left of the centre line, start no more than its own width before it,
    // and begin at least 3 pixels below the top.
    EXPECT_LT(right, img.width() / 2);
    EXPECT_GE(left, img.width() / 2 - none->width());
    EXPECT_GE(top, 3);
}

TEST_F(HandCanvasTest, PressReportsThePosition)
{
    QSignalSpy spy(hand.get(), &HandCanvas::MouseDown);
    // The click is at (37, 20) in the canvas's own coordinates, and MouseDown must report the same
    // pair.
    QTest::mouseClick(hand.get(), Qt::LeftButton, {}, QPoint(37, 20));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 37);
    EXPECT_EQ(spy[0][1].toInt(), 20);
}

TEST_F(HandCanvasTest, FacesAreRenderedOncePerSize)
{
    Fill({FourH, KingH});
    hand->SetSelected(1, true);
    hand->Update();
    const int renders = CardFaces::Renders();
    for (int i = 0; i < 5; ++i)
        hand->Update();
    EXPECT_EQ(CardFaces::Renders(), renders);
}

} // namespace

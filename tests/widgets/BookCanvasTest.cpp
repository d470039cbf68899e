/*
 * Tests BookCanvas, the slot that holds one book's cards. The tests cover how add and remove count
 * natural cards, wild cards and points, and how Undo takes back the cards laid since the CardStart
 * mark. They also cover when seven cards complete a book and in which colour, how label, row and
 * slot follow from the index, and what the image shows. Most tests are driven by tables of input
 * and expected state. The fixture's chat collects the error lines the code writes. Drawing tests
 * set znkGlobals::BigGame to choose one of three slot sizes and then read pixels of book.Img.
 */
#include <QSignalSpy>
#include <cmath>
#include <QTest>

#include "CardTableFixture.h"
#include "assets/Assets.h"
#include "widgets/BookCanvas.h"
#include "widgets/CardFaces.h"
#include "widgets/FootCanvas.h"

namespace {

// Names for the card values the rows use. From the expected counts, 5 to 8 and KingH count as
// natural cards, while TwoH and JokerR count as wild.
constexpr int FourH = 5, FourC = 6, FourD = 7, FourS = 8, KingH = 41, TwoH = 49, JokerR = 54;
// The single chat line that a refused add writes.
const QString AddError = QStringLiteral("*Error processing 'Book.Add' command");

class BookCanvasTest : public CardTableTest
{
protected:
    void Lay(BookCanvas& book, const QVector<int>& values)
    {
        for (int v : values)
            book.add(v);
    }
    // The seven fours of a red book, or with a two for a black one.
    const QVector<int> redSeven{FourH, FourC, FourD, FourS, FourH, FourC, FourD};
    // Six naturals and one wild card; the completion test expects this to read as Black.
    const QVector<int> blackSeven{FourH, FourC, FourD, FourS, FourH, FourC, TwoH};
};

TEST_F(BookCanvasTest, AddCountsTheCardAndMarksTheFirstNewOne)
{
    // Trace from one FourC at 5 points: FourH gives Count 2 and 10 points; TwoH adds a wild card
    // and 20 points (30); JokerR adds 50 (80); 0, 55 and -3 are refused; KingH adds 10 (90).
    struct Row { int value; int count, wild, points, cardStart; bool error; };
    // Played one after another onto one book that holds one committed card.
    const Row rows[] = {
        {FourH, 2, 0, 10, 2, false},
        {TwoH, 2, 1, 30, 2, false},
        {JokerR, 2, 2, 80, 2, false},
        {0, 2, 2, 80, 2, true},
        {55, 2, 2, 80, 2, true},
        {-3, 2, 2, 80, 2, true},
        {KingH, 3, 2, 90, 2, false},
    };
    BookCanvas book(5);
    book.add(FourC);
    // Clearing the mark commits the card already laid. The next add sets CardStart to 2, the
    // 1-based position of the first new card, and later adds leave it there.
    book.CardStart = 0;
    for (const Row& r : rows) {
        chat.lines.clear();
        // The cache key changes on every redraw, so an unchanged key shows that the refused card
        // drew nothing.
        const qint64 before = book.Img.cacheKey();
        const QVector<int> cards = book.Cards;
        book.add(r.value);
        EXPECT_EQ(book.Count, r.count) << r.value;
        EXPECT_EQ(book.Wild, r.wild) << r.value;
        EXPECT_EQ(book.Points, r.points) << r.value;
        EXPECT_EQ(book.CardStart, r.cardStart) << r.value;
        if (r.error) {
            EXPECT_EQ(chat.lines, QStringList{AddError});
            EXPECT_EQ(book.Cards, cards);
            EXPECT_EQ(book.Img.cacheKey(), before) << "a refused card is not redrawn";
        } else {
            EXPECT_TRUE(chat.lines.isEmpty());
            EXPECT_EQ(book.Cards.last(), r.value);
        }
    }
}

TEST_F(BookCanvasTest, RefusedCardWithoutAWindowIsStillRefused)
{
    // With no table there is nowhere to report the refusal, yet value 60 must still be kept out.
    znkGlobals::Table = nullptr;
    BookCanvas book;
    book.add(60);
    EXPECT_TRUE(book.Cards.isEmpty());
}

TEST_F(BookCanvasTest, RemoveTakesOutOneCardByIndex)
{
    struct Row { int index; bool done; QVector<int> left; int count, wild, points; };
    // Removing index 0 (FourH) leaves a two and a king: one natural, one wild, 20 + 10 = 30
    // points. Indexes 3 and -1 are out of range, so remove returns false and changes nothing.
    const Row rows[] = {
        {0, true, {TwoH, KingH}, 1, 1, 30},
        {1, true, {FourH, KingH}, 2, 0, 15},
        {2, true, {FourH, TwoH}, 1, 1, 25},
        {3, false, {FourH, TwoH, KingH}, 2, 1, 35},
        {-1, false, {FourH, TwoH, KingH}, 2, 1, 35},
    };
    for (const Row& r : rows) {
        BookCanvas book;
        Lay(book, {FourH, TwoH, KingH});
        chat.lines.clear();
        EXPECT_EQ(book.remove(r.index), r.done) << r.index;
        EXPECT_EQ(book.Cards, r.left) << r.index;
        EXPECT_EQ(book.Count, r.count) << r.index;
        EXPECT_EQ(book.Wild, r.wild) << r.index;
        EXPECT_EQ(book.Points, r.points) << r.index;
        EXPECT_EQ(book.CardStart, 1) << "remove leaves the mark alone";
        EXPECT_TRUE(chat.lines.isEmpty());
    }
}

TEST_F(BookCanvasTest, UndoTakesBackTheUncommittedCards)
{
    struct Row { int committed; int added; int cardStart; int left; };
    const Row rows[] = {
        {5, 2, 6, 5},    // cards 7 and 6 go, the book is open again
        {7, 0, 0, 7},    // nothing new: nothing happens
        {0, 3, 1, 0},    // a book laid this turn goes entirely
        {4, 1, 30, 5},   // a mark past the end takes nothing back
        {4, 1, -2, 5},
    };
    for (const Row& r : rows) {
        BookCanvas book;
        for (int i = 0; i < r.committed; ++i)
            book.add(FourH);
        book.CardStart = 0;
        for (int i = 0; i < r.added; ++i)
            book.add(FourC);
        // The mark is forced to the row's value, so Undo also meets marks that add never sets,
        // such as one past the end or a negative one.
        book.CardStart = r.cardStart;
        book.Update();
        book.Undo();
        EXPECT_EQ(book.Cards.size(), r.left) << r.committed << "+" << r.added;
        // Every card left is a four, so each one counts once as natural and is worth 5 points.
        EXPECT_EQ(book.Count + book.Wild, book.Cards.size());
        EXPECT_EQ(book.Points, 5 * r.left);
        // Undo resets a positive mark to 0 and leaves 0 or a negative mark as it was.
        EXPECT_EQ(book.CardStart, (r.cardStart > 0) ? 0 : r.cardStart);
        // Seven or more fours left after Undo make a red book. The first row, 5 + 2 cards, drops
        // back to Open.
        EXPECT_EQ(book.Booked, r.left >= 7 ? int(BookRecord::Red) : int(BookRecord::Open));
        EXPECT_TRUE(chat.lines.isEmpty());
    }
}

TEST_F(BookCanvasTest, SecondUndoChangesNothing)
{
    BookCanvas book;
    Lay(book, {FourH, FourC});
    book.CardStart = 0;
    Lay(book, {FourD});
    book.Undo();
    // The first Undo has reset the mark from 3 to 0, so this call finds no uncommitted cards.
    book.Undo();
    EXPECT_EQ(book.Cards, (QVector<int>{FourH, FourC}));
}

TEST_F(BookCanvasTest, CompletionFollowsTheCardsAndTheWildBookFlag)
{
    struct Row { QVector<int> cards; bool lockLeft; int booked; };
    // Seven cards complete a book. All natural reads Red, one wild card reads Black, and seven
    // wild cards with IsWildBook set read WildBook. Six cards are never enough, and cards past
    // seven keep the colour.
    const Row rows[] = {
        {{}, false, BookRecord::Open},
        {{FourH, FourC, FourD, FourS, FourH, FourC}, false, BookRecord::Open},
        {redSeven, false, BookRecord::Red},
        {blackSeven, false, BookRecord::Black},
        {{TwoH, TwoH, TwoH, TwoH, TwoH, TwoH, JokerR}, true, BookRecord::WildBook},
        {{TwoH, TwoH, TwoH, TwoH, TwoH, TwoH}, true, BookRecord::Open},
        {redSeven + QVector<int>{FourS, FourH}, false, BookRecord::Red},
    };
    for (const Row& r : rows) {
        BookCanvas book;
        book.IsWildBook = r.lockLeft;
        Lay(book, r.cards);
        EXPECT_EQ(book.Booked, r.booked) << r.cards.size();
    }
}

TEST_F(BookCanvasTest, LabelsOfTheSlots)
{
    struct Row { int slot; bool lockLeft, enabled, empty; const char* label; };
    // Slot 0 reads 3, or Wild when lockLeft is set. Slots 1 to 7 read 4 to 10, then J, Q, K and A.
    // An empty, disabled slot reads X, but a disabled slot that holds cards still shows its label.
    const Row rows[] = {
        {0, false, true, true, "3"},   {0, true, true, true, "Wild"}, {0, false, false, true, "X"},
        {0, true, false, true, "X"},   {1, false, true, true, "4"},   {7, false, true, true, "10"},
        {8, false, true, true, "J"},   {9, false, true, true, "Q"},   {10, false, true, true, "K"},
        {11, false, true, true, "A"},  {5, false, false, false, "8"}, {0, true, true, false, "Wild"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BookRecord::Label(r.slot, r.lockLeft, r.enabled, r.empty), QLatin1String(r.label)) << r.slot;
}

TEST_F(BookCanvasTest, SlotAndRowComeFromTheIndex)
{
    struct Row { int index, row, slot; };
    // The index splits into row index / 12 and slot index % 12: 29 gives row 2, slot 5, and 47
    // gives row 3, slot 11.
    const Row rows[] = {{0, 0, 0}, {11, 0, 11}, {12, 1, 0}, {29, 2, 5}, {47, 3, 11}};
    for (const Row& r : rows) {
        BookCanvas book(r.index);
        EXPECT_EQ(book.Row(), r.row);
        EXPECT_EQ(book.Slot(), r.slot);
    }
}

TEST_F(BookCanvasTest, HostGivesATakenBackCardToTheRightSeat)
{
    struct Row { bool host; bool partners; int turn; int row; int seat; };
    // Without partners, the cards go to the row's own seat. With partners, the seat depends on
    // both turn and row, as each row records. A seat of -1 means no foot receives anything.
    const Row rows[] = {
        {true, true, 3, 2, 3},    // seat 3 plays in its partner's row 2
        {true, true, 2, 2, 2},
        {true, true, 1, 0, 1},
        {true, true, 0, 0, 0},
        {true, false, 3, 2, 2},   // without partners a row is its own seat's
        {true, false, 1, 0, 0},
        {true, true, 1, 3, 3},    // there is no seat 4 behind row 3
        {false, true, 3, 2, -1},  // a joined player keeps no seat records
    };
    for (const Row& r : rows) {
        znkGlobals::isHost = r.host;
        znkGlobals::Partners = r.partners;
        znkGlobals::TurnIdx = r.turn;
        std::array<FootCanvas, 4> feet;
        // Uses the index split above: this places the book in row r.row at slot 4.
        BookCanvas book(r.row * 12 + 4);
        for (int i = 0; i < 4; ++i)
            book.Feet[i] = &feet[i];
        Lay(book, {KingH, TwoH});
        // A fresh book's mark is 1, so Undo takes back both cards laid.
        book.Undo();
        for (int i = 0; i < 4; ++i) {
            // The cards come back with the last laid first: TwoH before KingH.
            const QVector<int> expected = (i == r.seat) ? QVector<int>{TwoH, KingH} : QVector<int>{};
            EXPECT_EQ(feet[i].Cards, expected) << "turn " << r.turn << " row " << r.row << " seat " << i;
        }
        EXPECT_TRUE(book.Cards.isEmpty());
    }
}

TEST_F(BookCanvasTest, TakeBackWithoutSeatRecordsLosesNothingElse)
{
    znkGlobals::isHost = true;
    BookCanvas book(0);
    Lay(book, {KingH, TwoH});
    // No Feet were ever assigned, so the taken-back card has no seat to go to; remove must still
    // succeed and keep KingH.
    EXPECT_TRUE(book.remove(1));
    EXPECT_EQ(book.Cards, QVector<int>{KingH});
}

TEST_F(BookCanvasTest, CompleteBookIsFilledInItsColour)
{
    struct Row { QVector<int> cards; bool lockLeft; QColor fill; };
    // With IsWildBook set, the same black seven is filled green instead of black.
    const Row rows[] = {
        {redSeven, false, QColor(0xFF, 0, 0)},
        {blackSeven, false, QColor(0, 0, 0)},
        {blackSeven, true, QColor(0, 0xAA, 0)},
    };
    for (int size = 0; size < 3; ++size) {
        const QSize slot[] = {{43, 60}, {57, 76}, {71, 90}};
        znkGlobals::BigGame = size;
        for (const Row& r : rows) {
            BookCanvas book;
            book.resize(slot[size]);
            book.IsWildBook = r.lockLeft;
            Lay(book, r.cards);
            const QImage& img = book.Img;
            const int w = img.width(), h = img.height();
            // At every size the outermost pixels are the grey outline; one pixel in from the
            // bottom corners, the fill shows.
            EXPECT_EQ(img.pixel(0, 0), qRgb(0xC8, 0xC8, 0xC8)) << size;
            EXPECT_EQ(img.pixel(w - 1, h - 1), qRgb(0xC8, 0xC8, 0xC8)) << size;
            EXPECT_EQ(img.pixel(1, h - 2), r.fill.rgb()) << size;
            EXPECT_EQ(img.pixel(w - 2, h - 2), r.fill.rgb()) << size;
            // The label at the top and the count in the middle are written in white.
            int label = 0, count = 0;
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w - 1; ++x) {
                    const QRgb c = img.pixel(x, y);
                    // A pixel counts as light only when all three channels reach 150, which none
                    // of the three fills does.
                    if (qRed(c) < 150 || qGreen(c) < 150 || qBlue(c) < 150)
                        continue;
                    // Light pixels in the top 16 rows count as label, those in a box around the
                    // centre count as the count, and any others fail the test.
                    if (y <= 16)
                        ++label;
                    else if (y > h / 2 - 10 && y <= h / 2 + 5 && x > w / 2 - 12 && x < w / 2 + 8)
                        ++count;
                    else
                        ADD_FAILURE() << "stray light pixel at " << x << "," << y << " size " << size;
                }
            EXPECT_GT(label, 4) << size;
            EXPECT_GT(count, 4) << size;
        }
    }
}

TEST_F(BookCanvasTest, CountMovesLeftForEachDigit)
{
    // The count's leftmost ink lies further left for two digits than for one.
    auto leftInk = [this](int cards) {
        BookCanvas book;
        for (int i = 0; i < cards; ++i)
            book.add(FourH);
        const QImage& img = book.Img;
        int left = img.width();
        // Only the band of rows around the middle, where the count is drawn, is searched, and ink
        // there means green above 100.
        for (int y = img.height() / 2 - 8; y <= img.height() / 2 + 4; ++y)
            for (int x = 1; x < img.width() - 1; ++x)
                if (qGreen(img.pixel(x, y)) > 100)
                    left = std::min(left, x);
        return left;
    };
    const int seven = leftInk(7);
    const int twelve = leftInk(12);
    // The default slot is 43 wide (its far corner is 42,59), so one digit must have ink inside it,
    // and two digits must start at least 2 pixels further left.
    EXPECT_LT(seven, 43);
    EXPECT_LE(twelve, seven - 2);
}

TEST_F(BookCanvasTest, EmptySlotShowsAnOutline)
{
    BookCanvas book;
    const QImage& img = book.Img;
    EXPECT_EQ(img.pixel(0, 0), qRgb(0xC8, 0xC8, 0xC8));
    EXPECT_EQ(img.pixel(42, 59), qRgb(0xC8, 0xC8, 0xC8));
    EXPECT_EQ(img.pixel(21, 50), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(book.Booked, int(BookRecord::Open));
}

TEST_F(BookCanvasTest, OpenBookHangsItsCardsDownTheSlot)
{
    struct Row { int size; QSize slot; };
    const Row rows[] = {{0, {43, 60}}, {1, {57, 76}}, {2, {71, 90}}};
    const QVector<int> cards{FourH, FourC, FourD, FourS, KingH, TwoH};
    for (const Row& r : rows) {
        znkGlobals::BigGame = r.size;
        BookCanvas book;
        book.resize(r.slot);
        Lay(book, cards);
        // Hang gives the face size and vertical step for this many cards in a slot of this height
        // at this table size.
        const BookCanvas::Stack stack = BookCanvas::Hang(int(cards.size()), r.slot.height(), r.size);
        for (int i = 0; i < cards.size(); ++i) {
            // The top border of card i, in its own colour, lies at i × step.
            EXPECT_TRUE(Near(book.Img.pixel(stack.face.width() / 2, i * stack.step), FaceColour(cards[i]), 60))
                << "size " << r.size << " card " << i;
        }
        EXPECT_EQ(book.Booked, int(BookRecord::Open));
    }
}

TEST_F(BookCanvasTest, EveryRankAndTheLastCardsSuitShowInTheSlot)
{
    struct Row { int size; int slotHeight; double scale; };
    // Table sizes 0, 1 and 2 pair slots 60, 76 and 90 high with faces scaled to 0.6, 0.8 and 1.0.
    const Row rows[] = {{0, 60, 0.6}, {1, 76, 0.8}, {2, 90, 1.0}};
    for (const Row& r : rows) {
        int lastHeight = CardFaces::Height;
        for (int n = 1; n <= 6; ++n) {
            const BookCanvas::Stack s = BookCanvas::Hang(n, r.slotHeight, r.size);
            const int h = s.face.height();
            EXPECT_LE(h, int(std::lround(CardFaces::Height * r.scale))) << r.size << " " << n;
            EXPECT_LE(h, lastHeight) << "a longer book never draws bigger faces";
            EXPECT_GE(s.step, BookCanvas::RankDepth * h) << "the next card hides a rank";
            // The last card's step offset plus its index corner must end inside the slot.
            EXPECT_LE((n - 1) * s.step + BookCanvas::IndexDepth * h, r.slotHeight) << "size " << r.size << ", " << n << " cards";
            EXPECT_GE(h, r.slotHeight / 2) << "faces stay readable";
            lastHeight = h;
        }
        // Two or three cards keep the table size's own faces.
        EXPECT_EQ(BookCanvas::Hang(2, r.slotHeight, r.size).face, CardFaces::ScaledSize(r.scale));
    }
}

// The pixels of a card's visible strip that stand out from its paper: the corner's print.
int Ink(const QImage& img, QRect strip)
{
    // Trims an inset of at least 2 pixels, or a twentieth of the width, from the left, right and
    // top so that the card's border is not counted.
    const int side = std::max(2, strip.width() / 20);
    strip.adjust(side, side, -side, 0);
    int ink = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Dark pixels (gray below 140) and strongly red ones both count, so black print and
            // red print are both measured.
            if (qGray(p) < 140 || qRed(p) - qGreen(p) > 90)
                ++ink;
        }
    }
    return ink;
}

TEST_F(BookCanvasTest, AJokersStripInACrowdedBookSaysWhatItIsAsARanksCornerDoes)
{
    // The program's own pictures: what a player reads in the strip is their print.
    znkGlobals::TheDeck = {nullptr};
    // Index 0 is left null so that each card value indexes its own picture.
    for (int v = 1; v <= 54; ++v)
        znkGlobals::TheDeck.append(Assets::Card(v));
    constexpr int AceH = 45, AceS = 48, JokerB = 53;
    // Each joker sits next to an ace, and strip(1) is always AceS, the reference amount of ink.
    const QVector<int> cards{JokerR, AceS, JokerB, AceH, TwoH, JokerR};
    struct Row { int size; QSize slot; };
    const Row rows[] = {{0, {43, 60}}, {1, {57, 76}}, {2, {71, 90}}};
    for (const Row& r : rows) {
        znkGlobals::BigGame = r.size;
        for (int n = 3; n <= 6; ++n) {
            SCOPED_TRACE("size " + std::to_string(r.size) + ", " + std::to_string(n) + " cards");
            BookCanvas book;
            book.resize(r.slot);
            Lay(book, cards.mid(0, n));
            const BookCanvas::Stack stack = BookCanvas::Hang(n, r.slot.height(), r.size);
            // A card's visible strip is the band one step high at its top; the next card covers
            // the rest of it.
            auto strip = [&](int i) { return Ink(book.Img, QRect(0, i * stack.step, stack.face.width(), stack.step)); };
            const int ace = strip(1);
            ASSERT_GT(ace, 0);
            for (int i = 0; i + 1 < n; ++i) {
                // Only cards with RankIndex 14 are compared; the loop stops before the last card,
                // which is shown whole.
                if (znkGlobals::RankIndex(cards[i]) != 14)
                    continue;
                // A joker's strip needs at least 60% of the ace's ink: with 50 for the ace, 30
                // passes.
                EXPECT_GE(strip(i) * 10, ace * 6) << "joker " << i << " against the ace's " << ace;
            }
        }
    }
}

TEST_F(BookCanvasTest, OnlyASlotThatTakesCardsReportsAPress)
{
    // The press reports the book's index, here 17, as the signal's argument; once Enabled is
    // false, the same click emits nothing.
    BookCanvas book(17);
    QSignalSpy spy(&book, &BookCanvas::MouseDown);
    QTest::mouseClick(&book, Qt::LeftButton, {}, QPoint(5, 6));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 17);
    book.Enabled = false;
    QTest::mouseClick(&book, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(BookCanvasTest, ClearEmptiesTheBookButKeepsItsFlags)
{
    BookCanvas book;
    book.IsWildBook = true;
    book.Enabled = false;
    Lay(book, blackSeven);
    // The flags set before Clear must survive it, and the Update that follows must not refill
    // anything.
    book.Clear();
    book.Update();
    EXPECT_TRUE(book.Cards.isEmpty());
    EXPECT_EQ(book.Count + book.Wild + book.Points + book.CardStart + book.Booked, 0);
    EXPECT_TRUE(book.LockLeft);
    EXPECT_FALSE(book.Enabled);
}

} // namespace

/*
 * Parameterized tests check that choosing one of three table sizes through Game::SetSizePref puts
 * every seat panel, book, label, strike line and bottom control at the coordinates in kSizes. They
 * also check that it sets the window size and limits, and leaves chat and options locked to the
 * bottom edge. Each fixture restarts the program with ProgramRun::End and takes a fresh
 * Game::Instance, with a FakePlatform whose screenHeight and beeps let tests steer and observe
 * refusals. Snapshot records everything a size change could touch, so refusal tests compare before
 * and after with one equality. Further tests cover manual resizing, redrawing of card images, the
 * hand scroll bar and scroll positions after a resize.
 */
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/QtPrint.h"

#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "gamewindow/Game.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "shell/AnchorPane.h"
#include "shell/EdgeLocks.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "support/PaneText.h"
#include "widgets/BookCanvas.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

// Maps the widget's origin into Game::Content coordinates and keeps its size, so rectangles
// compare the same however deeply a control is nested; a widget at (5,5) inside a parent at
// (90,300) gives (95,305).
QRect InWindow(const Game* g, const QWidget* w)
{
    return QRect(w->mapTo(g->Content(), QPoint(0, 0)), w->size());
}

// Everything a size change may touch, to tell whether anything moved.
struct Snapshot
{
    QList<QRect> rects;
    QList<QLine> lines;
    QSize window, minimum, maximum;
    QPoint position;
    int bigGame;
    QList<bool> checks;
    bool chatLock, optionsLock;

    // Builds the snapshot from Controls() in list order, so two snapshots compare equal only if
    // controls come out in the same order each time.
    static Snapshot Of(Game* g)
    {
        Snapshot s;
        // A LineControl is recorded by its endpoints rather than as a rectangle; any other widget
        // is recorded only when Content contains it, so controls outside the content area are left
        // out.
        for (QObject* c : g->Controls().Controls()) {
            if (auto* line = qobject_cast<LineControl*>(c))
                s.lines.append(QLine(line->X1(), line->Y1(), line->X2(), line->Y2()));
            else if (auto* w = qobject_cast<QWidget*>(c); w && g->Content()->isAncestorOf(w))
                s.rects.append(InWindow(g, w));
        }
        s.window = QSize(g->Width(), g->Height());
        s.minimum = QSize(g->MinWidth(), g->MinHeight());
        s.maximum = QSize(g->MaxWidth(), g->MaxHeight());
        s.position = g->pos();
        s.bigGame = znkGlobals::BigGame;
        // The three size check marks, indexed like SizeCase::size.
        for (int i = 0; i < 3; ++i)
            s.checks.append(g->SizePref(i)->Checked());
        s.chatLock = EdgeLocks::LockBottom(g->Chat());
        s.optionsLock = EdgeLocks::LockBottom(g->Options());
        return s;
    }
    // Memberwise equality over every list, size, flag and the BigGame value, so a single moved
    // control or flipped check mark fails a refusal test.
    bool operator==(const Snapshot&) const = default;
};

// A table size as the design gives it.
struct SizeCase
{
    const char* name;
    int size;
    QSize window;
    QSize card;                 // seat panels and books
    // Row top of each seat; turn strips, names, host and score messages sit just above it, and
    // foot panels, books and strike lines are placed from it.
    std::array<int, 4> rowTop;  // seats 0..3
    int footLeft;
    int bookLeft0, bookStep;
    int turnWidth;
    int topTurn;                // seat 3's turn strip
    int hostMsgWidth, scoreMsgLeft, scoreMsgWidth;
    // strikeDown is the strike line's offset below rowTop; strikeX1 to strikeX2 is its horizontal
    // extent.
    int strikeDown, strikeX1, strikeX2;
    // Expected rectangles in content coordinates; chatLabel is checked against StaticText1.
    QRect hand, handScroll, discard, draw, chat, options, send, chatLabel;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Indexed by size elsewhere (kSizes[from], kSizes[r.size]), so entries must stay in Small, Medium,
// Large order. For Small, seat 0's last book sits at 59 + 11 * 47 = 576, 43 wide, so it ends at
// 618, and 618 + 1 = 619 is turnWidth; the strike then ends at 621.
const SizeCase kSizes[] = {
    {"Small", 0, {628, 517}, {43, 60}, {243, 168, 93, 18}, 7, 59, 47, 619, 2, 378, 532, 85, 29, 4, 621,
     {96, 310, 512, 96}, {83, 395, 538, 14}, {6, 310, 71, 96}, {9, 370, 65, 22},
     {-1, 411, 460, 80}, {459, 411, 170, 80}, {36, 493, 590, 22}, {2, 498, 30, 12}},
    {"Medium", 1, {818, 592}, {57, 76}, {292, 200, 108, 16}, 6, 72, 62, 811, -1, 508, 662, 147, 36, 3, 813,
     {96, 376, 702, 96}, {83, 461, 727, 14}, {6, 376, 71, 96}, {9, 436, 65, 22},
     {-1, 477, 650, 89}, {649, 477, 170, 89}, {36, 568, 780, 22}, {2, 573, 30, 12}},
    {"Large", 2, {1000, 650}, {71, 90}, {334, 228, 122, 16}, 6, 86, 76, 993, -1, 690, 844, 147, 42, 3, 995,
     {96, 434, 880, 96}, {83, 519, 909, 14}, {6, 434, 71, 96}, {9, 494, 65, 22},
     {-1, 535, 832, 89}, {831, 535, 170, 89}, {36, 626, 962, 22}, {2, 631, 30, 12}},
};

class TableSizeTest : public ::testing::TestWithParam<SizeCase>
{
protected:
    // Ending any earlier run first makes Game::Instance build a new window, so no size or lock
    // carries over from the previous test.
    void SetUp() override
    {
        ProgramRun::End();
        game = Game::Instance();
    }
    void TearDown() override { ProgramRun::End(); }

    // Checks every part of a laid-out table against one size case, from the globals and check
    // marks to each control's rectangle, the window limits and the bottom locks.
    void ExpectTable(const SizeCase& c)
    {
        EXPECT_EQ(znkGlobals::BigGame, c.size);
        // Exactly one size item is checked: the one for c.size.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(game->SizePref(i)->Checked(), i == c.size) << "SizePref " << i;

        struct Row { QString name; const QWidget* control; QRect at; };
        QList<Row> rows;
        // Seat 0's name starts one pixel further left than the others.
        const int nameLeft[4] = {7, 8, 8, 8};
        for (int i = 0; i < 4; ++i) {
            const int y = c.rowTop[i];
            const QString seat = QStringLiteral("(%1)").arg(i);
            rows.append({"Foot" + seat, game->Foot(i), {QPoint(c.footLeft, y), c.card}});
            // Seat 3's strip comes from topTurn and is 17 high; the others sit 16 above the row
            // and are 16 high, e.g. Small seat 0 at y 243 - 16 = 227.
            const int turnTop = i == 3 ? c.topTurn : y - 16;
            rows.append({"TurnColor" + seat, game->TurnColor(i), {0, turnTop, c.turnWidth, i == 3 ? 17 : 16}});
            rows.append({"PlayerName" + seat, game->PlayerName(i), {nameLeft[i], y - 15, 130, 13}});
            rows.append({"HostMsg" + seat, game->HostMsg(i), {148, y - 15, c.hostMsgWidth, 13}});
            rows.append({"ScoreMsg" + seat, game->ScoreMsg(i), {c.scoreMsgLeft, y - 15, c.scoreMsgWidth, 13}});
            for (int j = 0; j < 12; ++j) {
                // Books are numbered 12 per seat, so seat 3's row is Books(36) to Books(47).
                const int n = 12 * i + j;
                rows.append({QStringLiteral("Books(%1)").arg(n), game->Books(n),
                             {QPoint(c.bookLeft0 + c.bookStep * j, y), c.card}});
            }
        }
        rows.append({"Hand", game->Hand(), c.hand});
        rows.append({"HandScroll", game->HandScroll(), c.handScroll});
        rows.append({"Discard", game->Discard(), c.discard});
        rows.append({"Draw", game->Draw(), c.draw});
        rows.append({"Chat", game->Chat(), c.chat});
        rows.append({"Options", game->Options(), c.options});
        rows.append({"Send", game->Send(), c.send});
        rows.append({"StaticText1", game->StaticText1(), c.chatLabel});
        for (const Row& r : rows)
            EXPECT_EQ(InWindow(game, r.control), r.at) << r.name.toStdString();

        for (int i = 0; i < 4; ++i) {
            const LineControl* strike = game->Strike(i);
            const int y = c.rowTop[i] + c.strikeDown;
            EXPECT_EQ(QLine(strike->X1(), strike->Y1(), strike->X2(), strike->Y2()), QLine(c.strikeX1, y, c.strikeX2, y))
                << "Strike " << i;
        }
        // The last book of a row ends where the turn strip ends, the strike line two further.
        EXPECT_EQ(InWindow(game, game->Books(11)).right() + 1, c.turnWidth);
        EXPECT_EQ(c.strikeX2, c.turnWidth + 2);
        // The chat pane ends two pixels above the entry line.
        EXPECT_EQ(c.chat.bottom() + 1 + 2, c.send.top());

        EXPECT_EQ(QSize(game->Width(), game->Height()), c.window);
        // The minimum equals the table size, so the window cannot shrink below the table.
        EXPECT_EQ(QSize(game->MinWidth(), game->MinHeight()), c.window);
        EXPECT_EQ(QSize(game->MaxWidth(), game->MaxHeight()), QSize(2048, 2048));
        EXPECT_EQ(game->pos(), QPoint(12, 48));
        // The Resized handler has run: both stretch with the window again.
        EXPECT_TRUE(EdgeLocks::LockBottom(game->Chat()));
        EXPECT_TRUE(EdgeLocks::LockBottom(game->Options()));
    }

    FakePlatform platform;
    Game* game = nullptr;
};

// From the built table and from each size, the size lays the table out the same way.
TEST_P(TableSizeTest, LaysTheTableOutFromAnyStart)
{
    const SizeCase& c = GetParam();
    // -1 starts from the freshly built table with no size applied; 0 to 2 first apply that size,
    // including the one under test.
    for (int from : {-1, 0, 1, 2}) {
        SCOPED_TRACE(from < 0 ? std::string("from the built table") : "from " + std::string(kSizes[from].name));
        ProgramRun::End();
        game = Game::Instance();
        if (from >= 0) {
            ASSERT_TRUE(game->SetSizePref(from));
        }
        // Reset after the preparatory call so only the call under test is counted.
        platform.beeps = 0;
        EXPECT_TRUE(game->SetSizePref(c.size));
        EXPECT_EQ(platform.beeps, 0);
        ExpectTable(c);
    }
}

// Taller by hand once the size is in force: the chat pane and the rules list stretch down,
// the entry line follows the bottom, the table stays; narrower than the table it cannot get.
TEST_P(TableSizeTest, TheWindowGrowsFromTheTableButNeverBelowIt)
{
    const SizeCase& c = GetParam();
    ASSERT_TRUE(game->SetSizePref(c.size));
    // Grows the window by 100 by 120: chat stretches both ways, options moves right by 100 and
    // stretches down, the entry line moves down by 120 and widens, and seat 3's last book stays
    // put.
    game->SetSize(c.window.width() + 100, c.window.height() + 120);
    EXPECT_EQ(InWindow(game, game->Chat()), c.chat.adjusted(0, 0, 100, 120));
    EXPECT_EQ(InWindow(game, game->Options()), c.options.adjusted(100, 0, 100, 120));
    EXPECT_EQ(InWindow(game, game->Send()), c.send.adjusted(0, 120, 100, 120));
    EXPECT_EQ(InWindow(game, game->Books(47)), QRect(QPoint(c.bookLeft0 + 11 * c.bookStep, c.rowTop[3]), c.card));

    // Clamped to the 2048 by 2048 maximum, then back up to the table size as the minimum.
    game->SetSize(3000, 3000);
    EXPECT_EQ(QSize(game->Width(), game->Height()), QSize(2048, 2048));
    game->SetSize(100, 100);
    EXPECT_EQ(QSize(game->Width(), game->Height()), c.window);
    EXPECT_EQ(InWindow(game, game->Chat()), c.chat);
}

// Applying the size in force lays the table out again: every book and seat panel is drawn anew.
TEST_P(TableSizeTest, TheSizeInForceRedrawsEveryBookAndSeat)
{
    const SizeCase& c = GetParam();
    ASSERT_TRUE(game->SetSizePref(c.size));
    // A changed cacheKey shows that an image was replaced or redrawn, so keys are stored before
    // applying the same size again.
    QList<qint64> before;
    for (int n = 0; n < 48; ++n)
        before.append(game->Books(n)->Img.cacheKey());
    for (int i = 0; i < 4; ++i)
        before.append(game->Foot(i)->Img.cacheKey());
    // Dropping chat's bottom lock lets ExpectTable's lock checks show that reapplying the size
    // restores it.
    EdgeLocks::SetLockBottom(game->Chat(), false);

    EXPECT_TRUE(game->SetSizePref(c.size));
    for (int n = 0; n < 48; ++n)
        EXPECT_NE(game->Books(n)->Img.cacheKey(), before[n]) << "Books " << n;
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(game->Foot(i)->Img.cacheKey(), before[48 + i]) << "Foot " << i;
    EXPECT_EQ(game->Books(5)->Img.size(), c.card);
    ExpectTable(c);
}

// Names each instance after its case, e.g. Sizes/TableSizeTest.LaysTheTableOutFromAnyStart/Small.
INSTANTIATE_TEST_SUITE_P(Sizes, TableSizeTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

class TableSizeRefusalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramRun::End();
        game = Game::Instance();
    }
    void TearDown() override { ProgramRun::End(); }
    FakePlatform platform;
    Game* game = nullptr;
};

TEST_F(TableSizeRefusalTest, TheScreenDecidesAtItsBoundaries)
{
    struct Row { int size, screen; bool applied; };
    // Medium needs a screen at least 700 high and Large at least 768; Small fits on 600. A refusal
    // beeps once and leaves BigGame at 0 and the window 628 wide, the Small width.
    const Row rows[] = {
        {1, 699, false}, {1, 700, true}, {2, 767, false}, {2, 768, true}, {0, 600, true}, {2, 700, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "size " << r.size << " on " << r.screen);
        ProgramRun::End();
        game = Game::Instance();
        platform.screenHeight = r.screen;
        platform.beeps = 0;
        const Snapshot before = Snapshot::Of(game);
        EXPECT_EQ(game->SetSizePref(r.size), r.applied);
        EXPECT_EQ(platform.beeps, r.applied ? 0 : 1);
        EXPECT_EQ(znkGlobals::BigGame, r.applied ? r.size : 0);
        EXPECT_EQ(game->Width(), r.applied ? kSizes[r.size].window.width() : 628);
        if (!r.applied) {
            EXPECT_TRUE(Snapshot::Of(game) == before);
        }
    }
}

// A refused size changes nothing at all, BigGame included; a number that is no size does not
// even beep.
TEST_F(TableSizeRefusalTest, ARefusedSizeChangesNothing)
{
    struct Row { int screen; int size; int beeps; };
    // 3, -1 and 1000 are not sizes: refused without a beep even on a 1080 screen.
    const Row rows[] = {{767, 2, 1}, {699, 1, 1}, {1080, 3, 0}, {1080, -1, 0}, {1080, 1000, 0}};
    // Starting from Medium shows that a refusal keeps BigGame at 1 rather than resetting it to 0.
    ASSERT_TRUE(game->SetSizePref(1));
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "size " << r.size << " on " << r.screen);
        platform.screenHeight = r.screen;
        platform.beeps = 0;
        const Snapshot before = Snapshot::Of(game);
        EXPECT_FALSE(game->SetSizePref(r.size));
        EXPECT_EQ(platform.beeps, r.beeps);
        EXPECT_TRUE(Snapshot::Of(game) == before);
        EXPECT_EQ(znkGlobals::BigGame, 1);
    }
}

// Thirty cards overflow the Small hand but fit the Medium one, and the scroll bar follows the size
// in both directions.
TEST_F(TableSizeRefusalTest, ThirtyCardsNeedTheScrollBarOnlyInTheSmallTable)
{
    for (int v = 1; v <= 30; ++v)
        game->Hand()->Add(v);
    game->SetSizePref(0);
    // isVisibleTo asks about visibility relative to the game window, whether or not the window
    // itself is shown.
    EXPECT_TRUE(game->HandScroll()->isVisibleTo(game));
    game->SetSizePref(1);
    EXPECT_FALSE(game->HandScroll()->isVisibleTo(game));
    game->SetSizePref(0);
    EXPECT_TRUE(game->HandScroll()->isVisibleTo(game));
}

// Resizing by hand: the rules list shows its first row and the chat pane its last line again.
TEST_F(TableSizeRefusalTest, AResizeShowsTheFirstRuleAndTheLastChatLine)
{
    // Forty lines make the chat pane scrollable.
    for (int i = 0; i < 40; ++i)
        game->Chat()->Add(QStringLiteral("line %1").arg(i));
    // Waits until the pane is drawn so its scroll bar range is set before scrolling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testsupport::Drawn(*game->Chat()); }));
    // Scrolled to the top, so a value at the maximum afterwards shows that the resize moved it.
    game->Chat()->SetScrollPosition(0);
    // Short enough that its six rows need scrolling.
    game->Options()->resize(170, 40);
    game->Options()->scrollToBottom();
    // Asserted above zero so that the later return to zero shows a real change.
    ASSERT_GT(game->Options()->verticalScrollBar()->value(), 0);
    game->SetSize(628, 600);
    EXPECT_EQ(game->Options()->verticalScrollBar()->value(), 0);
    const QScrollBar* chat = game->Chat()->verticalScrollBar();
    EXPECT_EQ(chat->value(), chat->maximum());
    EXPECT_GT(chat->maximum(), 0);
}

} // namespace

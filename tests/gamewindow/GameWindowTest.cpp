/*
 * Checks how the single game window is built. It covers the size limits, the order and names of
 * its controls, where each control sits, their starting state, the timers and sockets, and how the
 * layout follows a change of height. The fixture sets the window back to 628x517 and processes
 * events before each test, because every test shares the same window. InWindow measures controls
 * in content coordinates, below the menu bar. The two tests after the namespace check that
 * LockLeft on the draw button, pile, books and foot panels reads the current globals and fields
 * directly.
 */
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "gamewindow/Game.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "protocol/PlixSocket.h"
#include "robot/AutoSocket.h"
#include "assets/Assets.h"
#include "shell/AnchorPane.h"
#include "shell/EdgeLocks.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

// A control's rectangle in the window's content coordinates.
QRect InWindow(const Game* g, const QWidget* w)
{
    // Maps the widget's origin into the content area, so y values exclude the menu bar's height.
    return QRect(w->mapTo(g->Content(), QPoint(0, 0)), w->size());
}

class GameWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game = Game::Instance();
        game->SetSize(628, 517);
        // Lets pending resize and layout events run before the test reads geometry.
        QCoreApplication::processEvents();
    }
    Game* game = nullptr;
};

TEST_F(GameWindowTest, TheAccessorBuildsOneWindowAndOpensItOnce)
{
    EXPECT_TRUE(Game::Exists());
    // The open event stopped the fireworks; a second build would stop them again.
    game->ShowFireworks()->start();
    EXPECT_EQ(Game::Instance(), game);
    EXPECT_TRUE(game->ShowFireworks()->isActive());
    game->ShowFireworks()->stop();
    // The global Table points at the same window.
    EXPECT_EQ(znkGlobals::Table, game);
}

TEST_F(GameWindowTest, WindowHasTheSmallTableSizeTitleColourAndLimits)
{
    EXPECT_EQ(game->windowTitle(), QStringLiteral("Quillory [Offline]"));
    EXPECT_TRUE(game->isVisible());
    EXPECT_EQ(game->Width(), 628);
    EXPECT_EQ(game->Height(), 517);
    // The content area is exactly the table, with the bar above it.
    EXPECT_EQ(game->Content()->size(), QSize(628, 517));
    EXPECT_EQ(game->Content()->y(), game->menuBar()->height());
    EXPECT_GT(game->menuBar()->height(), 0);
    EXPECT_EQ(game->BackColor(), QColor(0xF8, 0xF8, 0xFF));
    EXPECT_EQ(game->Content()->palette().color(QPalette::Window), QColor(0xF8, 0xF8, 0xFF));
    EXPECT_EQ(game->MinWidth(), 628);
    EXPECT_EQ(game->MinHeight(), 517);
    EXPECT_EQ(game->MaxWidth(), 628);
    EXPECT_EQ(game->MaxHeight(), 800);
}

TEST_F(GameWindowTest, OnlyTheHeightCanChangeBetween517And800)
{
    struct Row { QSize asked, got; };
    // Width is pinned at 628 and height is clamped to 517..800. For example, 900x700 becomes
    // 628x700, and 400x300 becomes 628x517.
    const Row rows[] = {
        {{628, 650}, {628, 650}},
        {{900, 700}, {628, 700}},
        {{628, 1000}, {628, 800}},
        {{400, 300}, {628, 517}},
    };
    for (const Row& r : rows) {
        game->SetSize(r.asked.width(), r.asked.height());
        EXPECT_EQ(QSize(game->Width(), game->Height()), r.got) << r.asked.width() << "x" << r.asked.height();
        EXPECT_EQ(game->Content()->size(), r.got);
    }
}

TEST_F(GameWindowTest, ControlsAreCreatedInTheDesignedOrder)
{
    QList<QPair<QString, int>> expected;
    auto add = [&](const char* name, std::initializer_list<int> indexes) {
        for (int i : indexes)
            expected.append({QLatin1String(name), i});
    };
    add("TurnColor", {0, 1, 2, 3});
    add("Hand", {-1});
    add("PlayerName", {0, 1, 2, 3});
    for (int n = 0; n < 48; ++n)
        add("Books", {n});
    add("Foot", {0, 1, 2, 3});
    // Strike 3, 2 and 1 are created before Strike 0, and PlayerMenu 0 before PlayerMenu 1 and 2,
    // with other controls in between.
    add("Strike", {3, 2, 1});
    add("HostMsg", {3, 2, 1, 0});
    add("StaticText1", {-1});
    add("PlayerMenu", {0});
    add("Discard", {-1});
    add("Draw", {-1});
    add("Strike", {0});
    add("ScoreMsg", {3, 2, 1, 0});
    add("ShowFireworks", {-1});
    add("Client", {-1});
    add("HandScroll", {-1});
    add("Send", {-1});
    add("Options", {-1});
    add("AutoPlayer", {0, 1, 2});
    add("AutoTimer", {0, 1, 2});
    add("Chat", {-1});
    add("PlayerMenu", {1, 2});
    add("BlowHorn", {-1});
    // Guards the table itself: 4+1+4+48+4+3+4 entries and so on add up to 92.
    ASSERT_EQ(expected.size(), 92);

    QList<QPair<QString, int>> actual;
    for (QObject* c : game->Controls().Controls())
        actual.append({ControlList::NameOf(c), ControlList::IndexOf(c)});
    EXPECT_EQ(actual, expected);
}

TEST_F(GameWindowTest, ControlsAreFoundByNameAndIndex)
{
    EXPECT_EQ(game->Control(QStringLiteral("Books"), 47), game->Books(47));
    EXPECT_EQ(game->Control(QStringLiteral("Foot"), 2), game->Foot(2));
    EXPECT_EQ(game->Control(QStringLiteral("Chat")), game->Chat());
    EXPECT_EQ(game->Control(QStringLiteral("AutoTimer"), 1), game->AutoTimer(1));
    // Books has 48 entries (0..47), so 48 gives nullptr. Asking for the array by name without an
    // index also gives nullptr.
    EXPECT_EQ(game->Control(QStringLiteral("Books"), 48), nullptr);
    EXPECT_EQ(game->Control(QStringLiteral("Books")), nullptr);
    EXPECT_EQ(game->Control(QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(game->Books(-1), nullptr);
    EXPECT_EQ(game->Books(48), nullptr);
    EXPECT_EQ(game->ControlAs<BookCanvas>(QStringLiteral("Books"), 13)->Index, 13);
    // All returns every entry sharing the name, here the three seat menus.
    EXPECT_EQ(game->Controls().All(QStringLiteral("PlayerMenu")).size(), 3);
}

TEST_F(GameWindowTest, SeatRowsSitWhereTheDesignPutsThem)
{
    struct Row { int seat; QRect turn, name, host, score, foot; int strikeY; };
    // Seat 0 sits lowest and seat 3 at the top. Each strike line lies 29 pixels below its foot's
    // top, for example 243 + 29 = 272 for seat 0.
    const Row rows[] = {
        {0, {0, 227, 619, 16}, {7, 228, 130, 13}, {148, 228, 378, 13}, {532, 228, 85, 13}, {7, 243, 43, 60}, 272},
        {1, {0, 152, 619, 16}, {8, 153, 130, 13}, {148, 153, 378, 13}, {532, 153, 85, 13}, {7, 168, 43, 60}, 197},
        {2, {0, 76, 619, 16}, {8, 77, 130, 13}, {148, 77, 378, 13}, {532, 77, 85, 13}, {7, 92, 43, 60}, 121},
        {3, {0, 0, 619, 17}, {8, 1, 130, 13}, {148, 1, 378, 13}, {532, 1, 85, 13}, {7, 16, 43, 60}, 45},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seat);
        EXPECT_EQ(game->TurnColor(r.seat)->geometry(), r.turn);
        EXPECT_EQ(game->PlayerName(r.seat)->geometry(), r.name);
        EXPECT_EQ(game->HostMsg(r.seat)->geometry(), r.host);
        EXPECT_EQ(game->ScoreMsg(r.seat)->geometry(), r.score);
        EXPECT_EQ(game->Foot(r.seat)->geometry(), r.foot);
        const LineControl* s = game->Strike(r.seat);
        EXPECT_EQ(QRect(QPoint(s->X1(), s->Y1()), QPoint(s->X2(), s->Y2())), QRect(QPoint(4, r.strikeY), QPoint(622, r.strikeY)));
        // The line runs from x 4 to x 622 inclusive, so its widget is 622 - 4 + 1 = 619 pixels
        // wide and 1 high.
        EXPECT_EQ(s->geometry(), QRect(4, r.strikeY, 619, 1));
    }
}

TEST_F(GameWindowTest, EveryBookFollowsTheSlotRule)
{
    struct Row { int book; QPoint at; };
    const Row named[] = {{0, {59, 243}}, {11, {576, 243}}, {12, {59, 168}}, {30, {341, 92}}, {47, {576, 16}}};
    for (const Row& r : named)
        EXPECT_EQ(game->Books(r.book)->geometry(), QRect(r.at, QSize(43, 60))) << r.book;
    const int tops[] = {243, 168, 92, 16};
    for (int n = 0; n < 48; ++n) {
        // There are twelve books per row, 47 pixels apart from x 59, and a row top per seat. For
        // book 30, 30 % 12 = 6 gives x 59 + 282 = 341, and 30 / 12 = 2 gives the top 92.
        EXPECT_EQ(game->Books(n)->geometry(), QRect(59 + 47 * (n % 12), tops[n / 12], 43, 60)) << n;
        EXPECT_EQ(game->Books(n)->Index, n);
    }
}

TEST_F(GameWindowTest, SingleControlsSitWhereTheDesignPutsThem)
{
    struct Row { const char* name; QWidget* control; QRect at; };
    const Row rows[] = {
        {"Hand", game->Hand(), {96, 310, 512, 96}},
        {"Discard", game->Discard(), {6, 310, 71, 96}},
        {"Draw", game->Draw(), {9, 370, 65, 22}},
        {"HandScroll", game->HandScroll(), {83, 395, 538, 14}},
        {"StaticText1", game->StaticText1(), {2, 498, 30, 12}},
        {"Send", game->Send(), {36, 493, 590, 22}},
        {"Options", game->Options(), {459, 411, 170, 80}},
        {"Chat", game->Chat(), {-1, 411, 460, 80}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(InWindow(game, r.control), r.at) << r.name;
    // The draw button lies inside the pile and moves with it.
    EXPECT_EQ(game->Draw()->parentWidget(), game->Discard());
    EXPECT_TRUE(game->Discard()->geometry().contains(InWindow(game, game->Draw())));
}

TEST_F(GameWindowTest, LaterControlsLieOverEarlierOnes)
{
    // Direct children come back in sibling order, where a later widget paints over an earlier one.
    const QList<QWidget*> order = game->Content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto at = [&](QWidget* w) { return order.indexOf(w); };
    // Turn strips under the labels, strike lines over the books, the scroll bar over the hand.
    EXPECT_LT(at(game->TurnColor(0)), at(game->PlayerName(0)));
    EXPECT_LT(at(game->Books(5)), at(game->Strike(0)));
    EXPECT_LT(at(game->Books(40)), at(game->Strike(3)));
    EXPECT_LT(at(game->Hand()), at(game->HandScroll()));
}

TEST_F(GameWindowTest, ANewTableIsEmptyWithNobodyOnTurn)
{
    EXPECT_EQ(game->PlayerName(0)->text(), QStringLiteral("[ Click to Play ]"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(game->PlayerName(i)->text(), QStringLiteral("[ Waiting for Player ]"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(game->PlayerName(i)->Disabled());
        EXPECT_EQ(game->PlayerName(i)->TextColor(), QColor(Qt::black));
        EXPECT_FALSE(game->TurnColor(i)->isVisible());
        EXPECT_FALSE(game->TurnColor(i)->isEnabled());
        EXPECT_EQ(game->TurnColor(i)->FillColor(), QColor(0xFF, 0xFF, 0xCC));
        EXPECT_EQ(game->TurnColor(i)->BorderWidth(), 0);
        EXPECT_FALSE(game->Strike(i)->isVisible());
        EXPECT_EQ(game->Strike(i)->BorderColor(), QColor(0xFF, 0, 0));
        EXPECT_FALSE(game->Foot(i)->Enabled);
        EXPECT_FALSE(game->Foot(i)->UseFocusRing);
        EXPECT_FALSE(game->Foot(i)->LockLeft);
        EXPECT_FALSE(game->Foot(i)->NoDraw);
        EXPECT_FALSE(game->Foot(i)->Penalty);
        EXPECT_EQ(game->HostMsg(i)->text(), QString());
        EXPECT_EQ(game->ScoreMsg(i)->text(), QString());
        EXPECT_EQ(game->HostMsg(i)->TextColor(), QColor(0, 0, 0xFF));
        EXPECT_EQ(game->ScoreMsg(i)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(game->HostMsg(i)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    for (int n = 0; n < 48; ++n) {
        EXPECT_TRUE(game->Books(n)->isVisible()) << n;
        EXPECT_TRUE(game->Books(n)->Enabled) << n;
        EXPECT_FALSE(game->Books(n)->LockLeft) << n;
    }
    EXPECT_FALSE(game->Draw()->isVisible());
    EXPECT_FALSE(game->Draw()->isEnabled());
    EXPECT_FALSE(game->Draw()->LockLeft);
    EXPECT_EQ(game->Draw()->text(), QStringLiteral("DRAW 2"));
    EXPECT_FALSE(game->Discard()->LockLeft);
    EXPECT_FALSE(game->HandScroll()->isVisible());
    EXPECT_EQ(game->HandScroll()->minimum(), 0);
    EXPECT_EQ(game->HandScroll()->maximum(), 0);
    EXPECT_EQ(game->HandScroll()->value(), 0);
    EXPECT_FALSE(game->CanPlay);
    EXPECT_EQ(game->PtP, 0);
    EXPECT_FALSE(game->HasPref);
    EXPECT_TRUE(game->AutoDraw());
    EXPECT_EQ(game->StaticText1()->text(), QStringLiteral("Chat"));
    EXPECT_EQ(game->StaticText1()->TextColor(), QColor(0, 0, 0xFF));
    EXPECT_TRUE(game->StaticText1()->font().bold());
}

TEST_F(GameWindowTest, TheChatEntryTakesAtMost200PrintableCharacters)
{
    game->Send()->clear();
    QTest::keyClicks(game->Send(), QString(210, u'x'));
    // Ten of the 210 typed characters are refused.
    EXPECT_EQ(game->Send()->text().size(), 200);
    EXPECT_EQ(game->Send()->RegVal.pattern(), QStringLiteral("[\\x20-\\x7E]"));
    // DEL is no printable character.
    game->Send()->setText(QStringLiteral("a\x7F"));
    // A text holding any character outside the pattern's range is rejected whole, not just
    // stripped of that character.
    EXPECT_EQ(game->Send()->text(), QString());
    game->Send()->setText(QStringLiteral("tab\there"));
    EXPECT_EQ(game->Send()->text(), QString());
    // Left empty so later tests start with a clear entry.
    game->Send()->clear();
}

TEST_F(GameWindowTest, TheRulesListShowsSixRuleRowsAndHidesColumnsZeroAndThree)
{
    const RulesList* list = game->Options();
    const char* const names[] = {"Decks", "Rounds", "Books", "Threes", "Discards", "Black/Red"};
    ASSERT_EQ(list->model()->rowCount(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(list->model()->index(r, 1).data().toString(), QLatin1String(names[r]));
    // Only columns 1 and 2, the names and the values, are visible.
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_TRUE(list->isColumnHidden(3));
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_FALSE(list->isColumnHidden(2));
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Options"));
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("AutoDraw-On"));
}

TEST_F(GameWindowTest, TimersAndConnectionsStartAsDesigned)
{
    EXPECT_FALSE(game->ShowFireworks()->isActive());
    EXPECT_EQ(game->ShowFireworks()->interval(), 60);
    EXPECT_FALSE(game->ShowFireworks()->isSingleShot());
    EXPECT_FALSE(game->BlowHorn()->isActive());
    EXPECT_EQ(game->BlowHorn()->interval(), 40000);
    EXPECT_FALSE(game->BlowHorn()->isSingleShot());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(game->AutoTimer(k)->interval(), 1000);
        EXPECT_FALSE(game->AutoTimer(k)->isSingleShot());
        EXPECT_EQ(game->AutoPlayer(k)->Address(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(game->AutoPlayer(k)->Port(), 6900);
        EXPECT_FALSE(game->AutoPlayer(k)->IsConnected());
        // Seat menus start with no rows; they are filled when a label is clicked.
        EXPECT_TRUE(game->PlayerMenu(k)->actions().isEmpty());
    }
    EXPECT_EQ(game->Client()->Address(), QString());
    EXPECT_EQ(game->Client()->Port(), 6900);
    EXPECT_FALSE(game->Client()->IsConnected());
    EXPECT_EQ(game->Client()->LastHash(), -1);
    EXPECT_EQ(game->Client()->NextHash(), -1);
    EXPECT_FALSE(game->Client()->Busy());
    EXPECT_FALSE(game->Client()->Kill());
}

TEST_F(GameWindowTest, AnIdleRobotTimerStopsAtItsFirstTick)
{
    QTimer* timer = game->AutoTimer(1);
    timer->start();
    // Emits timeout synchronously; with no robot playing, the handler stops the timer on this
    // first tick.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_FALSE(timer->isActive());
}

TEST_F(GameWindowTest, TableLinesGoToTheChatPaneAndTheEmptyPileShowsItsPicture)
{
    game->ChatAdd(QStringLiteral("*Shuffling 2 Decks..."));
    // Compares only the tail, because the chat pane may put something before the line's text. The
    // line is 21 characters long.
    EXPECT_EQ(game->Chat()->LineText(game->Chat()->LineCount() - 1).right(21), QStringLiteral("*Shuffling 2 Decks..."));
    // The backdrop is cleared first so that the check shows ShowNoDiscard set it.
    game->Discard()->SetBackdrop(nullptr);
    game->ShowNoDiscard();
    EXPECT_EQ(game->Discard()->Backdrop(), Assets::NoDiscard());
}

TEST_F(GameWindowTest, AClickOnTheChatLabelDoesNothing)
{
    // The handler returns false, so the press is not consumed, and a real click leaves the label
    // unchanged.
    EXPECT_FALSE(game->StaticText1_MouseDown(3, 3));
    QTest::mouseClick(game->StaticText1(), Qt::LeftButton);
    EXPECT_EQ(game->StaticText1()->text(), QStringLiteral("Chat"));
}

TEST_F(GameWindowTest, GrowingTheWindowStretchesTheChatAndRulesAndMovesTheEntryDown)
{
    struct Row { const char* name; QWidget* control; QRect at517, at800; };
    // Going from 517 to 800 adds 283 pixels. Chat and Options grow from 80 to 363 high, Send and
    // the label move down from 493 to 776 and from 498 to 781, and everything above stays put.
    const Row rows[] = {
        {"Chat", game->Chat(), {-1, 411, 460, 80}, {-1, 411, 460, 363}},
        {"Options", game->Options(), {459, 411, 170, 80}, {459, 411, 170, 363}},
        {"Send", game->Send(), {36, 493, 590, 22}, {36, 776, 590, 22}},
        {"StaticText1", game->StaticText1(), {2, 498, 30, 12}, {2, 781, 30, 12}},
        {"Hand", game->Hand(), {96, 310, 512, 96}, {96, 310, 512, 96}},
        {"Discard", game->Discard(), {6, 310, 71, 96}, {6, 310, 71, 96}},
        {"Books(0)", game->Books(0), {59, 243, 43, 60}, {59, 243, 43, 60}},
        {"Foot(3)", game->Foot(3), {7, 16, 43, 60}, {7, 16, 43, 60}},
        {"HandScroll", game->HandScroll(), {83, 395, 538, 14}, {83, 395, 538, 14}},
    };
    game->SetSize(628, 800);
    ASSERT_EQ(game->Content()->size(), QSize(628, 800));
    for (const Row& r : rows)
        EXPECT_EQ(InWindow(game, r.control), r.at800) << r.name;
    game->SetSize(628, 517);
    for (const Row& r : rows)
        EXPECT_EQ(InWindow(game, r.control), r.at517) << r.name;
    // The chat pane is locked to the bottom edge, which is what stretches it; book 0 is not.
    EXPECT_TRUE(EdgeLocks::LockBottom(game->Chat()));
    EXPECT_FALSE(EdgeLocks::LockBottom(game->Books(0)));
}

} // namespace

TEST_F(GameWindowTest, TheDrawButtonAndThePileShowTheTablesPickUpState)
{
    // Each assignment shows at once in LockLeft, with no refresh call between, so the flag reads
    // the globals live.
    znkGlobals::PileAsked = true;
    EXPECT_TRUE(game->Draw()->LockLeft);
    EXPECT_FALSE(game->Discard()->LockLeft);
    znkGlobals::PileAsked = false;
    znkGlobals::PileJustTaken = true;
    EXPECT_FALSE(game->Draw()->LockLeft);
    EXPECT_TRUE(game->Discard()->LockLeft);
    znkGlobals::PileJustTaken = false;
    EXPECT_FALSE(game->Discard()->LockLeft);
}

TEST_F(GameWindowTest, ABookAndASeatPanelShowTheirOwnFacts)
{
    BookCanvas* book = game->Books(0);
    // LockLeft on a book follows its IsWildBook field, and on a foot panel its FireworksShowing
    // field, without any refresh.
    book->IsWildBook = true;
    EXPECT_TRUE(book->LockLeft);
    book->IsWildBook = false;
    EXPECT_FALSE(book->LockLeft);
    FootCanvas* foot = game->Foot(0);
    foot->FireworksShowing = true;
    EXPECT_TRUE(foot->LockLeft);
    foot->FireworksShowing = false;
    EXPECT_FALSE(foot->LockLeft);
}

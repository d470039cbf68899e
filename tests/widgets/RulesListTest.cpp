/*
 * Tests for the rules table, a RulesList view over a RuleCells store. A fixture fills six rows the
 * way a game writes them, and each test checks one part of the view: how the visible columns and
 * headings are laid out, which cells split into coloured text runs and where those runs start, the
 * pixels actually painted, the AutoDraw switch in the heading of the value column, selection and
 * focus, and how the cells relate to their views. The global znkGlobals::RoundIdx chooses which
 * round value is highlighted, so tests set it and TearDown puts it back to 0.
 */
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "support/FakePlatform.h"
#include "shell/RuleCells.h"
#include "shell/znkGlobals.h"
#include "widgets/RulesList.h"
#include "widgets/StyledRun.h"

namespace {

// Each test gets a fresh RuleCells and a RulesList built on it; the list reads the cells live, so
// a SetCell in a test shows in the view without any call on the list.
class RulesListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is declared after the cells, so it is destroyed first and never outlives the
        // cells it shows.
        list = std::make_unique<RulesList>(cells, nullptr);
        // A small table, 80 pixels high; the first test relies on all six rows fitting in it
        // without a scroll bar.
        list->resize(170, 80);
        // The rules of a usual game, as the Game window writes them.
        Set(0, "0", "Players");
        Set(1, "0", "50/90/120/150");
        Set(2, "0", "300/500");
        Set(3, "0", "Play");
        Set(4, "3", "Draw 5");
        Set(5, "1", "2/1");
    }
    // RoundIdx is global and several tests change it, so it goes back to round 0 for the next
    // test.
    void TearDown() override { znkGlobals::RoundIdx = 0; }

    // Writes the hidden choice in column 0 and the shown text in column 2 of one row; column 1
    // keeps the row's name.
    void Set(int row, const char* choice, const char* text)
    {
        cells.SetCell(row, 0, QString::fromLatin1(choice));
        cells.SetCell(row, 2, QString::fromLatin1(text));
    }

    // Keeps only the text and colour of each run and drops its x position, so whole rows can be
    // compared with expected Styled lists.
    std::vector<Styled> Runs(int row, int column = 2) const
    {
        std::vector<Styled> runs;
        for (const RulesList::TextRun& r : list->CellRuns(row, column))
            runs.push_back({r.text, r.colour});
        return runs;
    }

    RuleCells cells;
    std::unique_ptr<RulesList> list;
    // Read by the CanPlay handlers that tests install; changing it changes the highlight colour on
    // the next paint or CellRuns call.
    bool canPlay = false;
};

} // namespace

TEST_F(RulesListTest, ShowsTheCellsWithTwoVisibleColumns)
{
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    const QStringList names = {"Decks", "Rounds", "Books", "Threes", "Discards", "Black/Red"};
    // The names in column 1 come from the cells themselves, since the fixture writes only columns
    // 0 and 2.
    ASSERT_EQ(list->model()->rowCount(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(list->model()->index(r, 1).data().toString(), names[r]);
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Options"));
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("AutoDraw-On"));
    // Columns 0 and 3 carry data that other cells depend on, but they are hidden, so only Options
    // and the AutoDraw column are seen.
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_TRUE(list->isColumnHidden(3));
    const int w = list->viewport()->width();
    // Column 1 takes 40 percent of the viewport with integer division, and column 2 takes what is
    // left: a 150-pixel viewport splits into 60 and 90.
    EXPECT_EQ(list->columnWidth(1), w * 40 / 100);
    EXPECT_EQ(list->columnWidth(1) + list->columnWidth(2), w);
    // All six rows fit the small table's 80 pixels.
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(list->rowHeight(0), RulesList::RowHeight);

    // A change to the cells reaches the model with no refresh call on the list.
    cells.SetCell(2, 2, QStringLiteral("500/1000"));
    EXPECT_EQ(list->model()->index(2, 2).data().toString(), QStringLiteral("500/1000"));
}

TEST_F(RulesListTest, PlainCells)
{
    struct Case
    {
        int row, column, round;
        const char* text;
    };
    // Only the value rows and the round row in column 2 produce runs; other rows, other columns
    // and the round row in round 0 must all give an empty list, even after new text is written.
    const std::vector<Case> cases = {
        {0, 2, 2, "Players x2"}, {4, 2, 2, "Draw 3"}, {3, 2, 2, "Play"},  {1, 2, 0, "50/90/120/150"},
        {1, 1, 2, nullptr},      {1, 0, 2, nullptr},  {2, 3, 2, nullptr}, {0, 2, 2, "a/b"},
        {4, 2, 2, "x/y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << ',' << c.column << " round " << c.round);
        // The round row only highlights from round 1 upwards; round 0 is the case with no runs.
        znkGlobals::RoundIdx = c.round;
        if (c.text)
            cells.SetCell(c.row, c.column, QString::fromLatin1(c.text));
        EXPECT_TRUE(list->CellRuns(c.row, c.column).isEmpty());
    }
}

TEST_F(RulesListTest, RoundRowHighlightsTheRound)
{
    struct Case
    {
        const char* rounds;
        int round;
        bool canPlay;
        std::vector<Styled> runs;
    };
    // The RoundIdx-th slash-separated value is highlighted, counting from 1: in round 3, "120" in
    // 50/90/120/150. It is blue when CanPlay is false and green when it is true, and a round past
    // the last value leaves the whole text in one black run.
    const std::vector<Case> cases = {
        {"50/90/120/150", 3, false, {{"50/90/", Black}, {"120", Blue}, {"/150", Black}}},
        {"50/90/120/150", 3, true, {{"50/90/", Black}, {"120", Green}, {"/150", Black}}},
        {"50/100/150/200", 1, false, {{"50", Blue}, {"/100/150/200", Black}}},
        {"50/100/150/200", 2, true, {{"50/", Black}, {"100", Green}, {"/150/200", Black}}},
        {"50/90/120/150", 4, false, {{"50/90/120/", Black}, {"150", Blue}}},
        {"50/90/120/150", 5, false, {{"50/90/120/150", Black}}},
    };
    // The handler reads the fixture's flag, so each case can choose the answer by setting canPlay.
    list->CanPlay = [this] { return canPlay; };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rounds << " round " << c.round << " canPlay " << c.canPlay);
        cells.SetCell(1, 2, QString::fromLatin1(c.rounds));
        znkGlobals::RoundIdx = c.round;
        canPlay = c.canPlay;
        EXPECT_EQ(Runs(1), c.runs);
    }
    // Without a handler nobody has melded.
    list->CanPlay = nullptr;
    znkGlobals::RoundIdx = 1;
    // With no handler, round 1 highlights the first value in blue, the same as a false CanPlay.
    EXPECT_EQ(Runs(1)[0], (Styled{"50", Blue}));
}

TEST_F(RulesListTest, ValueRowsShowTheSecondValueRed)
{
    struct Case
    {
        int row;
        const char* text;
        const char* wild;
        std::vector<Styled> runs;
    };
    // Rows 2, 3 and 5 show their second value red and ignore any values after it. Only row 2 reads
    // the wild cell in column 3: with 1 or 2 it adds a green value after another slash, while 0, 3
    // and -1 add nothing.
    const std::vector<Case> cases = {
        {2, "300/500", "0", {{"300/", Black}, {"500", Red}}},
        {2, "500/1000", "1", {{"500/", Black}, {"1000", Red}, {"/", Black}, {"1500", Green}}},
        {2, "300/500", "2", {{"300/", Black}, {"500", Red}, {"/", Black}, {"2000", Green}}},
        {2, "300/500", "3", {{"300/", Black}, {"500", Red}}},
        {2, "300/500", "-1", {{"300/", Black}, {"500", Red}}},
        {3, "5/300", "2", {{"5/", Black}, {"300", Red}}},
        {3, "0/100", "0", {{"0/", Black}, {"100", Red}}},
        {5, "2/1", "2", {{"2/", Black}, {"1", Red}}},
        {5, "4/4/9", "0", {{"4/", Black}, {"4", Red}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << ' ' << c.text << " wild " << c.wild);
        cells.SetCell(c.row, 2, QString::fromLatin1(c.text));
        // The wild cell belongs to row 2, so the cases for rows 3 and 5 show it has no effect on
        // them.
        cells.SetCell(2, 3, QString::fromLatin1(c.wild));
        EXPECT_EQ(Runs(c.row), c.runs);
    }
}

TEST_F(RulesListTest, RunsFollowEachOther)
{
    cells.SetCell(2, 3, QStringLiteral("2"));
    const QFontMetrics fm(list->font());
    // With wild 2, row 2 splits into four runs: "300/", "500", "/" and the green value.
    const QList<RulesList::TextRun> runs = list->CellRuns(2, 2);
    ASSERT_EQ(runs.size(), 4);
    // Each run starts where the text before it ends, measured with the list's own font, so the
    // runs can be drawn one after another with no gaps.
    EXPECT_EQ(runs[0].x, 0);
    EXPECT_EQ(runs[1].x, fm.horizontalAdvance(QStringLiteral("300/")));
    EXPECT_EQ(runs[2].x, fm.horizontalAdvance(QStringLiteral("300/500")));
    EXPECT_EQ(runs[3].x, fm.horizontalAdvance(QStringLiteral("300/500")) + fm.horizontalAdvance(QStringLiteral("/")));
}

TEST_F(RulesListTest, PaintsTheColours)
{
    // Counts the pixels in a band of rows [top, bottom) that match a colour test.
    auto count = [](const QImage& img, int top, int bottom, auto pred) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < img.width(); ++x)
                n += pred(img.pixelColor(x, y));
        return n;
    };
    // Thin 9-pixel text is mostly anti-aliased: judge the hue, not the full colour.
    auto green = [](const QColor& c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; };
    auto red = [](const QColor& c) { return c.red() > c.green() + 80 && c.red() > c.blue() + 80; };
    auto blue = [](const QColor& c) { return c.blue() > c.red() + 80 && c.blue() > c.green() + 80; };
    list->CanPlay = [this] { return canPlay; };
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    auto rowImage = [&](int row, auto pred) {
        // The whole viewport is grabbed again on each call, so the count reflects the latest
        // paint; only the band of the given row is counted.
        const QImage img = list->viewport()->grab().toImage();
        const int top = list->rowViewportPosition(row);
        return count(img, top, top + list->rowHeight(row), pred);
    };

    // In round 0 the round row has no runs, so nothing is blue.
    EXPECT_EQ(rowImage(1, blue), 0);
    znkGlobals::RoundIdx = 2;
    list->Redraw();
    // More than 3 matching pixels shows the highlight was painted without depending on exact glyph
    // shapes.
    EXPECT_GT(rowImage(1, blue), 3);
    canPlay = true;
    // Same round, but CanPlay now answers true, so the highlight has to be repainted green and no
    // blue may be left.
    list->Redraw();
    EXPECT_EQ(rowImage(1, blue), 0);
    EXPECT_GT(rowImage(1, green), 3);

    EXPECT_GT(rowImage(2, red), 3);
    EXPECT_EQ(rowImage(2, green), 0);
    // The new wild value is painted without a Redraw call, so a cell change repaints the row on
    // its own.
    cells.SetCell(2, 3, QStringLiteral("2"));
    EXPECT_GT(rowImage(2, green), 3);
    // Row 4 ("Draw 5") has no runs and must paint no red.
    EXPECT_EQ(rowImage(4, red), 0);
}

TEST_F(RulesListTest, HeadingOfTheValueColumnSwitchesAutoDraw)
{
    struct Case
    {
        const char* discards;
        std::vector<int> presses;
        bool autoDraw;
        const char* heading;
        int beeps;
    };
    // Column 0 of row 4 holds the discards. A press on column 2 toggles AutoDraw when discards are
    // nonzero; with "0" each press beeps once and AutoDraw stays on. Presses on columns 0, 1 and 3
    // change nothing.
    const std::vector<Case> cases = {
        {"3", {2}, false, "AutoDraw-Off", 0},
        {"3", {2, 2}, true, "AutoDraw-On", 0},
        {"7", {2, 2, 2}, false, "AutoDraw-Off", 0},
        {"0", {2}, true, "AutoDraw-On", 1},
        {"0", {2, 2}, true, "AutoDraw-On", 2},
        {"3", {0, 1, 3}, true, "AutoDraw-On", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "discards " << c.discards << ", " << c.presses.size() << " presses");
        // A FakePlatform for each case, so beeps are counted per case from zero.
        FakePlatform platform;
        RuleCells cs;
        RulesList l(cs, nullptr);
        cs.SetCell(4, 0, QString::fromLatin1(c.discards));
        // HeadingIndex starts at 2 here, and every case that opens with a press on column 2 checks
        // that it ends at 1.
        l.HeadingIndex = 2;
        for (int column : c.presses)
            EXPECT_TRUE(l.HeaderPressed(column));
        EXPECT_EQ(l.AutoDraw, c.autoDraw);
        EXPECT_EQ(cs.Heading(2), QString::fromLatin1(c.heading));
        EXPECT_EQ(platform.beeps, c.beeps);
        if (c.presses.front() == 2) {
            EXPECT_EQ(l.HeadingIndex, 1);
        }
    }
}

TEST_F(RulesListTest, ClickingTheHeadingSwitchesAndSortsNothing)
{
    FakePlatform platform;
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    QHeaderView* heading = list->horizontalHeader();
    // A point 10 pixels inside section 2, halfway down the header, so the click lands on the
    // AutoDraw heading.
    const QPoint at(heading->sectionViewportPosition(2) + 10, heading->height() / 2);
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(list->AutoDraw);
    // The new heading is stored in the cells and also shown through the model's header data.
    EXPECT_EQ(cells.Heading(2), QStringLiteral("AutoDraw-Off"));
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("AutoDraw-Off"));
    // A click on column 1 must neither switch AutoDraw nor sort: the rows stay in their first
    // order, Decks at the top and Black/Red at the bottom.
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, QPoint(heading->sectionViewportPosition(1) + 5, 5));
    EXPECT_FALSE(list->AutoDraw);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("Decks"));
    EXPECT_EQ(list->model()->index(5, 1).data().toString(), QStringLiteral("Black/Red"));
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(RulesListTest, SetAutoDrawNamesTheStateInTheHeading)
{
    // SetAutoDraw writes the heading for both states, not only when the state changes.
    list->SetAutoDraw(false);
    EXPECT_EQ(cells.Heading(2), QStringLiteral("AutoDraw-Off"));
    list->SetAutoDraw(true);
    EXPECT_TRUE(list->AutoDraw);
    EXPECT_EQ(cells.Heading(2), QStringLiteral("AutoDraw-On"));
}

TEST_F(RulesListTest, NoRowStaysSelected)
{
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // Clicks on the first, a middle and the last row; after each click nothing may stay selected.
    for (int row : {0, 2, 5}) {
        const QPoint at(list->columnViewportPosition(1) + 5, list->rowViewportPosition(row) + 5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    }
}

TEST_F(RulesListTest, FocusGoesToTheChatPane)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* chat = new QLineEdit;
    // The window's layout takes ownership of the list, so the list is deleted with the window.
    auto* l = new RulesList(cells, nullptr);
    layout->addWidget(chat);
    layout->addWidget(l);
    l->FocusTarget = chat;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus given to the list is passed straight on to FocusTarget.
    l->setFocus();
    EXPECT_TRUE(chat->hasFocus());
    EXPECT_FALSE(l->hasFocus());
    chat->clearFocus();
    // A click in the viewport also hands focus to FocusTarget, even after the target had lost it.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(chat->hasFocus());
}

TEST_F(RulesListTest, CellsOutliveTheirViews)
{
    RuleCells cs;
    int changes = 0;
    // Changed is called once for each SetCell, whether any views exist or not.
    cs.Changed = [&] { ++changes; };
    {
        RulesList a(cs, nullptr);
        RulesList b(cs, nullptr);
        cs.SetCell(2, 2, QStringLiteral("500/1000"));
        EXPECT_EQ(a.model()->index(2, 2).data().toString(), QStringLiteral("500/1000"));
        EXPECT_EQ(b.model()->index(2, 2).data().toString(), QStringLiteral("500/1000"));
    }
    cs.SetCell(2, 2, QStringLiteral("300/500"));
    // Two SetCells give two calls, the second after both views were destroyed, so the cells do not
    // depend on their views being alive.
    EXPECT_EQ(changes, 2);
    // A copy of the cells does not tell the original's views.
    RulesList view(cs, nullptr);
    // A copy keeps the values but not the link to views: changing it leaves the view of the
    // original unchanged.
    RuleCells copy = cs;
    copy.SetCell(2, 2, QStringLiteral("changed"));
    EXPECT_EQ(view.model()->index(2, 2).data().toString(), QStringLiteral("300/500"));
}

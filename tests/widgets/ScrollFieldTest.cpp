/*
 * Tests for ScrollField, a read-only chat and log pane that adds text line by line. They cover
 * colouring by the line's first character, time stamps, card lists for a player's foot, cutting to
 * the newest LineSave lines once LineLimit is passed, following the end only while the reader is
 * at the end, and sending keys to the owner. A derived fixture makes the pane draw later on an
 * injected clock, and then checks that the lines kept at once, the styling drawn later, the timer
 * and the number of document edits all match a pane that draws every line as it comes. Helpers
 * read a line's styled runs and the lines cut off at the edges of the view.
 */
#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QRegularExpression>
#include <QTextLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTime>
#include <gtest/gtest.h>

#include "support/PaneText.h"
#include "support/QtPrint.h"
#include "support/Waiting.h"
#include "widgets/ScrollField.h"
#include "widgets/StyledRun.h"

using testsupport::Drawn;
using testsupport::kWait;
using testsupport::WaitUntil;

namespace {

// The styled runs of one line; neighbours of the same colour and font read as one run.
std::vector<Styled> Runs(const ScrollField& pane, int line)
{
    // Fragments are merged only when both colour and font family match the previous fragment, so a
    // Courier time stamp stays a separate run even if a text run after it has the same colour.
    std::vector<Styled> runs;
    QString lastFamily;
    const QTextBlock block = pane.document()->findBlockByNumber(line);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QColor c = f.charFormat().foreground().color();
        const QString family = f.charFormat().font().family();
        if (!runs.empty() && runs.back().colour == c && family == lastFamily)
            runs.back().text += f.text();
        else
            runs.push_back({f.text(), c});
        lastFamily = family;
    }
    return runs;
}

std::vector<Styled> LastRuns(const ScrollField& pane)
{
    // LineCount counts the lines of the pane; this reads the styling of its last one.
    return Runs(pane, pane.LineCount() - 1);
}

class ScrollFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 80 pixels high: a few lines fill the view, so tests that add 30 or more lines get a
        // scroll bar.
        pane.resize(460, 80);
        // Open sets the pane's defaults (line limit 100, keep 1, red stamps, read-only), and tests
        // rely on these unless they set their own.
        pane.Open();
    }
    void Show()
    {
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }
    void AddLines(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            pane.Add(QStringLiteral("line %1").arg(i));
    }
    // True when the vertical bar is at its maximum, meaning the newest line is in view.
    bool AtEnd() const { return pane.verticalScrollBar()->value() == pane.verticalScrollBar()->maximum(); }

    ScrollField pane;
};

} // namespace

TEST_F(ScrollFieldTest, OpenSetsDefaultsBeforeRaisingOpened)
{
    ScrollField p;
    p.LineLimit = 7;
    p.LineSave = 3;
    p.TimeColor = Qt::green;
    p.setReadOnly(false);
    int opened = 0;
    // Opened runs after the defaults are set, so a handler sees them and can override them, and
    // Open keeps the override.
    p.Opened = [&] {
        ++opened;
        EXPECT_EQ(p.LineLimit, 100);
        EXPECT_EQ(p.LineSave, 1);
        EXPECT_EQ(p.TimeColor, Red);
        EXPECT_TRUE(p.isReadOnly());
        EXPECT_FALSE(p.TimeStamp);
        p.LineLimit = 75;
        p.LineSave = 25;
    };
    p.Open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(p.LineLimit, 75);
    EXPECT_EQ(p.LineSave, 25);

    // Open with no Opened handler still sets the defaults.
    ScrollField unhandled;
    unhandled.Open();
    EXPECT_EQ(unhandled.LineLimit, 100);
}

TEST_F(ScrollFieldTest, BlankLinesChangeNothing)
{
    // Empty lines and lines of only spaces and tabs add no line at all.
    for (const char* blank : {"", " ", "   ", "\t \t"}) {
        SCOPED_TRACE(blank);
        ScrollField p;
        p.Add(QString::fromLatin1(blank));
        EXPECT_TRUE(p.document()->isEmpty());
    }
    Show();
    AddLines(1, 30);
    pane.SetScrollPosition(0);
    const int before = pane.verticalScrollBar()->value();
    const int lines = pane.LineCount();
    // A blank line must not move a reader who scrolled to the top back to the end.
    pane.Add(QStringLiteral("    "));
    EXPECT_EQ(pane.verticalScrollBar()->value(), before);
    EXPECT_EQ(pane.LineCount(), lines);
}

TEST_F(ScrollFieldTest, LineColoursFollowTheFirstCharacter)
{
    struct Case
    {
        const char* line;
        std::vector<Styled> runs;
    };
    // A leading "*" makes the whole line blue; a leading "[" with a closing "]" makes the name
    // between them blue and the rest black. Any other start, a missing "]" or leading spaces leave
    // the line black. Only the first bracket pair counts.
    const std::vector<Case> cases = {
        {"*Shuffling 2 decks", {{"*Shuffling 2 decks", Blue}}},
        {"[Bob] hello there", {{"[", Black}, {"Bob", Blue}, {"] hello there", Black}}},
        {"[Bob]", {{"[", Black}, {"Bob", Blue}, {"]", Black}}},
        {"*Bob [left] the table", {{"*Bob [left] the table", Blue}}},
        {"[Al] says [hi] back", {{"[", Black}, {"Al", Blue}, {"] says [hi] back", Black}}},
        {"Quillory Online v2.7", {{"Quillory Online v2.7", Black}}},
        {"Error: no host", {{"Error: no host", Black}}},
        {"[no closing bracket", {{"[no closing bracket", Black}}},
        {"  *indented", {{"  *indented", Black}}},
        // Markup from a player is text, never styling.
        {"[Eve] <b>bold</b> <img src=x>", {{"[", Black}, {"Eve", Blue}, {"] <b>bold</b> <img src=x>", Black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        pane.Add(QString::fromUtf8(c.line));
        EXPECT_EQ(LastRuns(pane), c.runs);
    }
}

TEST_F(ScrollFieldTest, OnlyLaterLinesStartANewLine)
{
    // The first line goes into the document's first block, so no empty block is left before it.
    pane.Add(QStringLiteral("first"));
    EXPECT_EQ(pane.LineCount(), 1);
    EXPECT_EQ(pane.LineText(0), QStringLiteral("first"));
    pane.Add(QStringLiteral("second"));
    EXPECT_EQ(pane.LineCount(), 2);
    EXPECT_EQ(pane.LineText(1), QStringLiteral("second"));

    // The same holds when time stamps are on.
    ScrollField stamped;
    stamped.TimeStamp = true;
    stamped.Add(QStringLiteral("first"));
    EXPECT_EQ(stamped.LineCount(), 1);
    stamped.Add(QStringLiteral("second"));
    EXPECT_EQ(stamped.LineCount(), 2);
}

TEST_F(ScrollFieldTest, TimeStampComesFirstInItsColourAndFont)
{
    pane.Add(QStringLiteral("Quillory Online v2.7"));
    pane.TimeStamp = true;
    // Each line uses the TimeColor in force when it is added, so two colours can be checked one
    // after the other.
    for (const QColor& colour : {Red, QColor(0x00, 0xAA, 0x00)}) {
        pane.TimeColor = colour;
        pane.Add(QStringLiteral("[Bob] hi"));
        const QTextBlock block = pane.document()->lastBlock();
        const QTextFragment stamp = block.begin().fragment();
        EXPECT_EQ(stamp.charFormat().foreground().color(), colour);
        EXPECT_EQ(stamp.charFormat().font().family(), QStringLiteral("Courier"));
        // The stamp is in Courier but at the pane's pixel size.
        EXPECT_EQ(stamp.charFormat().font().pixelSize(), pane.font().pixelSize());
        EXPECT_FALSE(stamp.text().isEmpty());
        // The stamp is one word and is followed by a single space, so LineText(...).section(' ',
        // 0, 0) gets it back.
        EXPECT_FALSE(stamp.text().contains(QRegularExpression(QStringLiteral("\\s"))));
        EXPECT_EQ(block.text(), stamp.text() + QStringLiteral(" [Bob] hi"));
        const std::vector<Styled> all = LastRuns(pane);
        const std::vector<Styled> rest(all.begin() + 1, all.end());
        // After the stamp, the line is coloured as it would be without one; the leading space
        // joins the first black run.
        EXPECT_EQ(rest, (std::vector<Styled>{{" [", Black}, {"Bob", Blue}, {"] hi", Black}}));
    }
    // The title line written before stamps were on has none.
    EXPECT_EQ(pane.LineText(0), QStringLiteral("Quillory Online v2.7"));
}

TEST_F(ScrollFieldTest, TimeTextHasNoSpacesAndNoZone)
{
    // 15:04:05 must show its minutes and seconds with leading zeros; the format itself is not tied
    // down beyond that.
    const QString t = ScrollField::TimeText(QTime(15, 4, 5));
    EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("\\s")))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("04"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("05"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("UTC"))) << t.toStdString();
}

TEST_F(ScrollFieldTest, EveryLineIsStampedWithTheSecondItCameIn)
{
    pane.TimeStamp = true;
    // Two lines in each of three seconds of the wall clock, the stamps' own clock.
    QString last;
    qint64 second = -1;
    int seconds = 0;
    // Waits for the wall clock to pass the second of the last pair, so each pair can begin in a
    // new second; 10 tries allows for pairs cut by a change of second.
    for (int tries = 0; seconds < 3; ++tries) {
        ASSERT_LT(tries, 10);
        ASSERT_TRUE(WaitUntil([&] { return QDateTime::currentMSecsSinceEpoch() / 1000 > second; }, 1000 + kWait));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        pane.Add(QStringLiteral("[Al] one"));
        pane.Add(QStringLiteral("[Al] two"));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        // The pair counts only if both lines came in within the second they started in.
        second = after / 1000;
        // A pair the turn of a second cut in two says nothing; the next second has another.
        if (before / 1000 != second)
            continue;
        ++seconds;
        SCOPED_TRACE(seconds);
        const QString now = ScrollField::TimeText(QDateTime::fromMSecsSinceEpoch(before).time());
        // Consecutive counted seconds must give different stamps, or the stamps would not show
        // seconds.
        ASSERT_NE(now, last) << "stamps that show no seconds";
        const int n = pane.LineCount();
        EXPECT_EQ(pane.LineText(n - 2), now + QStringLiteral(" [Al] one"));
        EXPECT_EQ(pane.LineText(n - 1), now + QStringLiteral(" [Al] two"));
        last = now;
    }
}

TEST_F(ScrollFieldTest, FootListsCardsByParity)
{
    // The cards are values separated by "|" after a name; each turns into a label whose colour
    // shows whether the value is odd or even.
    pane.AddFoot(QStringLiteral("Your"), QStringLiteral("1|33|50|53|54"));
    // An empty pane still gets the line break before the header.
    EXPECT_EQ(pane.LineCount(), 2);
    EXPECT_EQ(pane.LineText(0), QString());
    // 1 is " 3" red, 33 is " J" red, 50 is " 2" black, 53 and 54 are both " Joker", red and black.
    EXPECT_EQ(LastRuns(pane), (std::vector<Styled>{{"*Your Foot:", Blue},
                                               {" 3 J", Red},
                                               {" 2", Black},
                                               {" Joker", Red},
                                               {" Joker", Black}}));
}

TEST_F(ScrollFieldTest, FootCardLabels)
{
    struct Case
    {
        int value;
        const char* label;
        QColor colour;
    };
    // Odd values come out red and even ones black, and each label covers four values in a row: 29
    // and 32 both give " 10", 33 gives " J", and 53 and 54 are the two Jokers.
    const std::vector<Case> cases = {
        {1, " 3", Red},  {4, " 3", Black},  {5, " 4", Red},    {29, " 10", Red}, {32, " 10", Black},
        {33, " J", Red}, {38, " Q", Black}, {41, " K", Red},   {48, " A", Black}, {49, " 2", Red},
        {52, " 2", Black}, {53, " Joker", Red}, {54, " Joker", Black},
    };
    // Stamps are on, but LastRuns sees the stamp as its own run only when it has a family of its
    // own; the expected runs here begin with the header.
    pane.TimeStamp = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        pane.AddFoot(QStringLiteral("Bob's"), QString::number(c.value));
        EXPECT_EQ(LastRuns(pane), (std::vector<Styled>{{"*Bob's Foot:", Blue}, {c.label, c.colour}}));
    }
}

TEST_F(ScrollFieldTest, FootSkipsWhatIsNoCard)
{
    struct Case
    {
        const char* cards;
        int newLines;
        std::vector<Styled> runs;
    };
    // An empty list adds nothing. Otherwise the header line is always added, and values that are
    // not cards are skipped: 0, 55, words, negatives and a number too big to fit. "12abc" counts
    // as 12 and " 7" as 7, giving a black 5 and a red 4.
    const std::vector<Case> cases = {
        {"", 0, {}},
        {"0|55|word", 1, {{"*Your Foot:", Blue}}},
        {"|", 1, {{"*Your Foot:", Blue}}},
        {"-4|54|99999999999", 1, {{"*Your Foot:", Blue}, {" Joker", Black}}},
        {"12abc| 7", 1, {{"*Your Foot:", Blue}, {" 5", Black}, {" 4", Red}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        ScrollField p;
        p.Add(QStringLiteral("before"));
        p.AddFoot(QStringLiteral("Your"), QString::fromLatin1(c.cards));
        // "before" makes the pane non-empty, so a foot adds exactly one line and no blank line
        // ahead of it.
        EXPECT_EQ(p.LineCount(), 1 + c.newLines);
        if (c.newLines) {
            EXPECT_EQ(LastRuns(p), c.runs);
        }
    }
}

TEST_F(ScrollFieldTest, CutKeepsTheNewestLines)
{
    struct Case
    {
        int limit, save, adds, lines, saveAfter;
    };
    // With limit 75 and save 25, the 76th line cuts to the newest 25; 50 more lines reach 75
    // again, and the 127th cuts again. A save above the limit is lowered to the limit (10 and 25
    // give 10). A limit of 0 or below never cuts. A save of 0 still leaves the newest line.
    const std::vector<Case> cases = {
        {75, 25, 75, 75, 25},   {75, 25, 76, 25, 25},  {75, 25, 126, 75, 25}, {75, 25, 127, 25, 25},
        {10, 25, 11, 10, 10},   {0, 1, 200, 200, 1},   {-5, 1, 120, 120, 1},  {100, 1, 101, 1, 1},
        {5, 0, 6, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.limit << '/' << c.save << " after " << c.adds);
        ScrollField p;
        p.LineLimit = c.limit;
        p.LineSave = c.save;
        for (int i = 1; i <= c.adds; ++i)
            p.Add(QStringLiteral("line %1").arg(i));
        EXPECT_EQ(p.LineCount(), c.lines);
        EXPECT_EQ(p.LineSave, c.saveAfter);
        EXPECT_EQ(p.LineText(0), QStringLiteral("line %1").arg(c.adds - c.lines + 1));
        EXPECT_EQ(p.LineText(p.LineCount() - 1), QStringLiteral("line %1").arg(c.adds));
    }
}

TEST_F(ScrollFieldTest, CutKeepsTheColoursOfKeptLines)
{
    // Limit 3 and save 2: the fourth line cuts to "*three" and "[Bo] four".
    pane.LineLimit = 3;
    pane.LineSave = 2;
    pane.Add(QStringLiteral("*one"));
    pane.Add(QStringLiteral("[Al] two"));
    pane.Add(QStringLiteral("*three"));
    pane.Add(QStringLiteral("[Bo] four"));
    ASSERT_EQ(pane.LineCount(), 2);
    // The lines kept still have the colours they were drawn with.
    EXPECT_EQ(Runs(pane, 0), (std::vector<Styled>{{"*three", Blue}}));
    EXPECT_EQ(Runs(pane, 1), (std::vector<Styled>{{"[", Black}, {"Bo", Blue}, {"] four", Black}}));
}

TEST_F(ScrollFieldTest, FollowsTheEndWhileTheReaderIsThere)
{
    Show();
    AddLines(1, 30);
    EXPECT_TRUE(AtEnd());
    EXPECT_GT(pane.verticalScrollBar()->maximum(), 0);
    // LastScroll records the position when the pane was last at the end, which is the current
    // position here.
    EXPECT_EQ(pane.LastScroll, pane.ScrollPosition());

    // One line up still follows.
    pane.SetScrollPosition(pane.LastScroll - 1);
    EXPECT_FALSE(AtEnd());
    pane.Add(QStringLiteral("next"));
    EXPECT_TRUE(AtEnd());

    // So does one click on the scroll bar's up arrow, whatever the pane's font.
    for (int fontSize : {8, 10, 12, 20}) {
        SCOPED_TRACE(fontSize);
        ScrollField p;
        QFont f = p.font();
        f.setPixelSize(fontSize);
        p.setFont(f);
        p.resize(460, 80);
        p.Open();
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        for (int i = 0; i < 30; ++i)
            p.Add(QStringLiteral("[Bob] line %1").arg(i));
        QScrollBar* bar = p.verticalScrollBar();
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_LT(bar->value(), bar->maximum());
        p.Add(QStringLiteral("next"));
        EXPECT_EQ(bar->value(), bar->maximum());
    }
}

TEST_F(ScrollFieldTest, AReaderWhoScrolledBackStaysUntilACut)
{
    Show();
    pane.LineLimit = 75;
    pane.LineSave = 25;
    // 40 lines stays under the limit of 75, so no cut happens while reading back.
    AddLines(1, 40);
    for (int back : {2, 10, 100}) {
        SCOPED_TRACE(back);
        // 2 and 10 steps up, and 100 which the bar limits to 0, are all too far to follow.
        pane.SetScrollPosition(pane.LastScroll - back);
        const int value = pane.verticalScrollBar()->value();
        pane.Add(QStringLiteral("more"));
        // Neither a line nor a foot may move a reader who scrolled back.
        pane.AddFoot(QStringLiteral("Your"), QStringLiteral("5|6"));
        EXPECT_EQ(pane.verticalScrollBar()->value(), value);
        EXPECT_FALSE(AtEnd());
    }
    // Lines 47..76: the 76th line cuts and shows the end.
    pane.SetScrollPosition(0);
    AddLines(47, 76);
    EXPECT_EQ(pane.LineCount(), 25);
    EXPECT_TRUE(AtEnd());
}

// The visual lines that the view shows only in part, at its top or its bottom edge.
int CutLines(const ScrollField& pane)
{
    // The view's top and bottom in document coordinates.
    const int top = pane.verticalScrollBar()->value();
    const int bottom = top + pane.viewport()->height();
    QAbstractTextDocumentLayout* layout = pane.document()->documentLayout();
    int cut = 0;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            const qreal lineTop = box.top() + line.y();
            const qreal lineBottom = lineTop + line.height();
            // A line counts as cut if it crosses the top or bottom edge by more than half a pixel,
            // so rounding at the edges is not counted.
            if ((lineTop < top - 0.5 && lineBottom > top + 0.5) || (lineTop < bottom - 0.5 && lineBottom > bottom + 0.5))
                ++cut;
        }
    }
    return cut;
}

TEST_F(ScrollFieldTest, NoLineIsShownCutAtTheEndWhateverThePanesHeight)
{
    Show();
    pane.TimeStamp = true;
    // No cut, so every height is tested with 41 lines plus a wrapped one.
    pane.LineLimit = 0;
    // The table's three chat heights, a window made taller by hand, and odd ones between.
    for (int height : {80, 89, 90, 97, 101, 113, 150, 211}) {
        SCOPED_TRACE(height);
        pane.Clear();
        pane.resize(460, height);
        // Resized is called by hand after each resize so that the pane can scroll back to the end
        // for its new height.
        pane.Resized();
        AddLines(1, 40);
        // The long line wraps, so the last block has more than one visual line, and those lines
        // must fit as well.
        pane.Add(QStringLiteral("[Bob] a long line that the pane has to wrap, since it goes on and on and on well past the "
                                "pane's width"));
        EXPECT_TRUE(AtEnd());
        EXPECT_GT(pane.verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(CutLines(pane), 0);
        // Still so when the window is made taller or shorter.
        pane.resize(460, height + 7);
        pane.Resized();
        EXPECT_TRUE(AtEnd());
        EXPECT_EQ(CutLines(pane), 0);
    }
}

TEST_F(ScrollFieldTest, ResizedReturnsToTheEnd)
{
    Show();
    AddLines(1, 40);
    pane.SetScrollPosition(3);
    // "unseen" leaves the reader at position 3, away from the end.
    pane.Add(QStringLiteral("unseen"));
    EXPECT_FALSE(AtEnd());
    pane.resize(460, 120);
    // Resized scrolls to the end even for a reader who had scrolled back, and updates LastScroll.
    pane.Resized();
    EXPECT_TRUE(AtEnd());
    EXPECT_EQ(pane.LastScroll, pane.ScrollPosition());
    EXPECT_GT(pane.LastScroll, 0);
}

TEST_F(ScrollFieldTest, ClearEmptiesAndForgetsThePosition)
{
    Show();
    AddLines(1, 40);
    ASSERT_GT(pane.LastScroll, 0);
    // Clear also resets LastScroll to 0, so a new scroll range is not measured against the old
    // one.
    pane.Clear();
    EXPECT_TRUE(pane.document()->isEmpty());
    EXPECT_EQ(pane.LastScroll, 0);
    pane.Add(QStringLiteral("again"));
    // After Clear the first line again goes into the first block, with nothing before it.
    EXPECT_EQ(pane.LineCount(), 1);
    EXPECT_EQ(pane.LineText(0), QStringLiteral("again"));
}

TEST_F(ScrollFieldTest, KeysGoToTheOwner)
{
    QStringList keys;
    bool consume = true;
    // Each key press is passed to KeyDown as text; the return value tells whether the owner
    // consumed it.
    pane.KeyDown = [&](const QString& key) {
        keys << key;
        return consume;
    };
    Show();
    QTest::keyClick(&pane, Qt::Key_A);
    QTest::keyClick(&pane, Qt::Key_Return);
    QTest::keyClick(&pane, Qt::Key_Up);
    // Return is "\r", and the Up arrow arrives as character 30.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("a"), QStringLiteral("\r"), QString(QChar(30))}));
    // Copying is a command, not typing.
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(keys.size(), 3);
    consume = false;
    QTest::keyClick(&pane, Qt::Key_B);
    EXPECT_EQ(keys.size(), 4);
    // Even when the owner does not consume a key, the read-only pane inserts no text.
    EXPECT_TRUE(pane.document()->isEmpty());

    ScrollField unhandled;
    // Without a handler, keys are dropped and the document stays empty.
    QTest::keyClick(&unhandled, Qt::Key_A);
    EXPECT_TRUE(unhandled.document()->isEmpty());
}

TEST_F(ScrollFieldTest, ProgramLinesDrawBlueAndOthersDoNot)
{
    auto bluePixels = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Only strong blue counts, so black text with blended edges does not.
                n += (c.blue() > 200 && c.red() < 60 && c.green() < 60);
            }
        return n;
    };
    Show();
    pane.Add(QStringLiteral("The version line"));
    EXPECT_EQ(bluePixels(pane.viewport()->grab().toImage()), 0);
    pane.Add(QStringLiteral("*Shuffling 2 decks"));
    EXPECT_GT(bluePixels(pane.viewport()->grab().toImage()), 20);
}

namespace {

// A pane that draws later, as the lobby's chat pane does.
class DrawingLaterTest : public ScrollFieldTest
{
protected:
    void SetUp() override
    {
        ScrollFieldTest::SetUp();
        pane.DrawEvery = 250;
        // The pane's clock stands still unless the test moves it, so what draws at once and
        // what waits for the timer is the test's to say, however busy the machine.
        pane.Clock = [this] { return now; };
    }
    // Waits up to 5 seconds for the pane to draw everything it holds.
    static bool WaitDrawn(const ScrollField& p) { return QTest::qWaitFor([&] { return Drawn(p); }, 5000); }

    // Any starting value works; tests only add to it.
    qint64 now = 1000000;
};

// Edits that changed the document's line count: one for each line drawn as it comes, at most one
// for each draw of a pane that draws later.
struct Edits
{
    // Spies on the document's block count changes, so the count shows how many edits changed the
    // number of lines.
    explicit Edits(const ScrollField& p) : spy(p.document(), &QTextDocument::blockCountChanged) {}
    int Count() const { return int(spy.count()); }
    QSignalSpy spy;
};

} // namespace

TEST_F(DrawingLaterTest, KeepsAndDrawsWhatAPaneDrawingAtOnceShows)
{
    // Each step adds lines (kinds in turn), a foot, or clears.
    enum Step { Lines5, Lines60, Lines200, Foot, Clear };
    struct Case
    {
        const char* name;
        int limit, save;
        std::vector<Step> steps;
    };
    // Each case runs the same steps on a pane that draws at once and on the fixture's pane that
    // draws later, then compares the two: the same lines kept, the same LineSave (10 and 25
    // lowered to 10), and the same runs once drawn.
    const std::vector<Case> cases = {
        {"a few lines", 75, 25, {Lines5}},
        {"up to the cut and past it", 75, 25, {Lines60, Lines5, Lines5, Lines5}},
        {"many cuts between draws", 75, 25, {Lines200, Lines200}},
        {"a foot first, then lines", 75, 25, {Foot, Lines5}},
        {"cleared, then more", 75, 25, {Lines60, Clear, Lines5, Foot}},
        {"cleared last", 75, 25, {Lines60, Clear}},
        {"a small pane", 5, 2, {Lines5, Lines5, Foot, Lines5}},
        {"no limit", 0, 1, {Lines200}},
        {"save above the limit", 10, 25, {Lines60}},
    };
    // Four kinds of line in turn, so blue, name and black styling and an unmatched "[" all pass
    // through the later draw.
    const char* const kinds[] = {"*program %1", "[Al] says %1", "plain %1", "[no end %1"};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This local pane, which draws every line as it comes, shadows the fixture's clock inside
        // the loop; the pane's Clock lambda still reads the fixture's member.
        ScrollField now;
        now.resize(460, 80);
        now.Open();
        now.LineLimit = c.limit;
        now.LineSave = c.save;
        pane.Clear();
        // The cleared pane has drawn before a case starts, so nothing from the last case is still
        // waiting.
        ASSERT_TRUE(WaitDrawn(pane));
        pane.LineLimit = c.limit;
        pane.LineSave = c.save;
        // A spy that was just made has counted nothing, so edits is 0.
        const int edits = Edits(pane).Count();
        Edits drawing(pane);
        int n = 0;
        for (const Step step : c.steps) {
            const int lines = step == Lines5 ? 5 : step == Lines60 ? 60 : step == Lines200 ? 200 : 0;
            for (int k = 0; k < lines; ++k, ++n) {
                // Both panes get the same line, in the same order.
                for (ScrollField* p : {&now, &pane})
                    p->Add(QString::fromLatin1(kinds[n % 4]).arg(n));
            }
            for (ScrollField* p : {&now, &pane}) {
                if (step == Foot)
                    p->AddFoot(QStringLiteral("Your"), QStringLiteral("1|33|54"));
                else if (step == Clear)
                    p->Clear();
            }
        }
        // Kept at once, drawn later.
        ASSERT_EQ(pane.LineCount(), now.LineCount());
        for (int k = 0; k < now.LineCount(); ++k)
            EXPECT_EQ(pane.LineText(k), now.LineText(k)) << k;
        EXPECT_EQ(pane.LineSave, now.LineSave);
        // No edit has reached the document yet: the clock has not moved, so everything waits for
        // the timer.
        EXPECT_EQ(drawing.Count(), edits);
        // Drawn in one step, line by line as the other.
        ASSERT_TRUE(WaitDrawn(pane));
        // The whole change arrives in at most one edit, however many lines and cuts came before.
        EXPECT_LE(drawing.Count(), 1);
        for (int k = 0; k < now.LineCount(); ++k)
            EXPECT_EQ(Runs(pane, k), Runs(now, k)) << k;
        // A draw ends at the end of the pane.
        EXPECT_TRUE(AtEnd());
    }
}

TEST_F(DrawingLaterTest, StampsAreTakenWhenTheLineComes)
{
    Show();
    pane.TimeStamp = true;
    pane.TimeColor = Green;
    // Stamps taken before and after the Add, so a change of second during the call still matches
    // one of them.
    const QString before = ScrollField::TimeText(QTime::currentTime());
    pane.Add(QStringLiteral("[Bob] hi"));
    const QString after = ScrollField::TimeText(QTime::currentTime());
    const QString stamp = pane.LineText(0).section(u' ', 0, 0);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp.toStdString();
    // Changing the colour before the draw must not recolour the line: colour and text are both
    // taken when the line comes.
    pane.TimeColor = Red;
    ASSERT_TRUE(WaitDrawn(pane));
    const QTextFragment first = pane.document()->firstBlock().begin().fragment();
    EXPECT_EQ(first.text(), stamp);
    EXPECT_EQ(first.charFormat().foreground().color(), Green);
    EXPECT_EQ(first.charFormat().font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(Runs(pane, 0), (std::vector<Styled>{{stamp, Green}, {" [", Black}, {"Bob", Blue}, {"] hi", Black}}));
}

TEST_F(DrawingLaterTest, AHiddenPaneDrawsNothingUntilItIsShown)
{
    // 50 ms between draws, so the 1000 ms below would give twenty draws if the pane were shown.
    pane.DrawEvery = 50;
    pane.LineLimit = 75;
    pane.LineSave = 25;
    pane.hide();
    Edits edits(pane);
    // A second on the pane's clock: twenty draws, were it shown.
    for (int k = 1; k <= 1000; ++k, ++now)
        pane.Add(QStringLiteral("[Al] line %1").arg(k));
    // A pane draws at once or on its timer: nothing drawn, and nothing due.
    EXPECT_FALSE(pane.DrawTimer().isActive());
    EXPECT_EQ(edits.Count(), 0);
    EXPECT_TRUE(pane.document()->isEmpty());
    // Cut to the newest 25 at the 994th line, 6 more since.
    EXPECT_EQ(pane.LineCount(), 31);
    EXPECT_EQ(pane.LineText(0), QStringLiteral("[Al] line 970"));
    EXPECT_EQ(pane.LineText(30), QStringLiteral("[Al] line 1000"));

    // Shown, it draws at once, in one step.
    pane.show();
    // Showing the pane draws at once, without waiting for the event loop.
    EXPECT_TRUE(Drawn(pane));
    EXPECT_LE(edits.Count(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_TRUE(AtEnd());
}

TEST_F(DrawingLaterTest, AReaderWhoScrolledBackStaysUntilACut)
{
    Show();
    pane.LineLimit = 75;
    pane.LineSave = 25;
    // Under the limit, and drawn before the scroll position is checked.
    AddLines(1, 40);
    ASSERT_TRUE(WaitDrawn(pane));
    EXPECT_TRUE(AtEnd());
    // One line up still follows; further up stays.
    pane.SetScrollPosition(pane.LastScroll - 1);
    pane.Add(QStringLiteral("next"));
    ASSERT_TRUE(WaitDrawn(pane));
    EXPECT_TRUE(AtEnd());
    for (int back : {2, 10, 100}) {
        SCOPED_TRACE(back);
        pane.SetScrollPosition(pane.LastScroll - back);
        const int value = pane.verticalScrollBar()->value();
        pane.Add(QStringLiteral("more"));
        pane.AddFoot(QStringLiteral("Your"), QStringLiteral("5|6"));
        // The draw after the timer must keep the reader's position.
        ASSERT_TRUE(WaitDrawn(pane));
        EXPECT_EQ(pane.verticalScrollBar()->value(), value);
        EXPECT_FALSE(AtEnd());
    }
    // Lines past the limit cut and show the end.
    pane.SetScrollPosition(0);
    AddLines(48, 76);
    ASSERT_TRUE(WaitDrawn(pane));
    EXPECT_EQ(pane.LineCount(), 25);
    EXPECT_TRUE(AtEnd());
}

// A line into a pane that drew nothing for a quarter second is drawn as it comes: the pane shows
// what a pane drawing every line shows.
TEST_F(DrawingLaterTest, AQuietPaneDrawsALineAtOnce)
{
    struct Case
    {
        const char* name;
        int before;   // lines drawn before the pause; -1: the pane never drew
        qint64 pause; // ms on the pane's clock
    };
    // A pane that never drew, one 250 ms after its last draw (exactly DrawEvery), and one a minute
    // after: each draws the new line at once.
    const Case cases[] = {
        {"a pane that never drew", -1, 0},
        {"a quarter second after its last draw", 3, 250},
        {"a minute after", 40, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollField quiet;
        quiet.resize(460, 80);
        quiet.Open();
        quiet.DrawEvery = 250;
        // Only quiet draws later; atOnce uses the default and draws every line, for comparison.
        quiet.Clock = [this] { return now; };
        ScrollField atOnce;
        atOnce.resize(460, 80);
        atOnce.Open();
        for (ScrollField* p : {&quiet, &atOnce}) {
            p->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
        }
        for (int k = 1; k <= c.before; ++k) {
            for (ScrollField* p : {&quiet, &atOnce})
                p->Add(QStringLiteral("*earlier %1").arg(k));
        }
        // Also returns at once for the pane that never drew, since it holds no lines.
        ASSERT_TRUE(WaitDrawn(quiet));
        // Moving the clock is the only thing that ends the pause; no real time passes.
        now += c.pause;
        for (ScrollField* p : {&quiet, &atOnce})
            p->Add(QStringLiteral("[Al] here now"));
        // Drawn before the event loop runs again, and no draw left due.
        EXPECT_TRUE(Drawn(quiet));
        EXPECT_EQ(quiet.document()->lastBlock().text(), QStringLiteral("[Al] here now"));
        EXPECT_FALSE(quiet.DrawTimer().isActive());
        // Pixel by pixel, the quiet pane shows what the pane that draws every line shows.
        EXPECT_EQ(quiet.viewport()->grab().toImage(), atOnce.viewport()->grab().toImage());
    }
}

// Lines one after another, faster than anyone reads: the first is drawn at once, then the pane
// draws no more than once a quarter second on its own clock, as soon as a quarter second has
// passed. Its timer runs only while lines wait, set for the end of the quarter second.
TEST_F(DrawingLaterTest, ABurstDrawsAtMostOnceAQuarterSecond)
{
    Show();
    pane.LineLimit = 75;
    pane.LineSave = 25;
    // The timer is only read here; the test watches when it runs and for how long.
    const QTimer& timer = pane.DrawTimer();
    std::vector<qint64> draws;   // the pane's clock at each draw
    QString shown;
    qint64 armedAt = -1;
    const qint64 start = now;
    // A line every 3 ms on the pane's clock: the first line draws at once, later ones wait.
    for (int k = 1; k <= 1000; ++k, now += 3) {
        const QString line = QStringLiteral("[Al] line %1").arg(k);
        const bool wasArmed = timer.isActive();
        pane.Add(line);
        const QString last = pane.document()->lastBlock().text();
        // A draw shows as a new last block; lines only kept do not change the document.
        if (last != shown) {
            // A draw brings in everything kept, the newest line last.
            shown = last;
            draws.push_back(now);
            EXPECT_EQ(last, line);
        }
        // The timer runs exactly while kept lines wait to be drawn.
        EXPECT_EQ(timer.isActive(), !Drawn(pane)) << k;
        if (timer.isActive() && !wasArmed)
            armedAt = now;
        if (timer.isActive()) {
            ASSERT_FALSE(draws.empty()) << k;
            // The timer is set to end 250 ms after the last draw: armed 9 ms after a draw at 1000,
            // it gets an interval of 241.
            EXPECT_EQ(armedAt + timer.interval(), draws.back() + 250) << k;
        }
    }
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front(), start);
    for (size_t d = 1; d < draws.size(); ++d) {
        // Draws are at least 250 ms apart and come on the first line at or after that mark, so
        // with 3 ms steps the gap is 250 to 252.
        EXPECT_GE(draws[d] - draws[d - 1], 250) << d;
        EXPECT_LT(draws[d] - draws[d - 1], 253) << d;
    }
    // The lines after the last draw are drawn when the timer ends, all in one step.
    ASSERT_TRUE(timer.isActive());
    Edits edits(pane);
    // The spy waits for the real timer, as the pane's clock no longer moves.
    QSignalSpy ended(&timer, &QTimer::timeout);
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_TRUE(Drawn(pane));
    EXPECT_LE(edits.Count(), 1);
    EXPECT_EQ(pane.document()->lastBlock().text(), QStringLiteral("[Al] line 1000"));
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(AtEnd());
}

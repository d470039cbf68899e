/*
 * Checks the seat panel's card record and its drawing. Add and Remove keep Cards and the running
 * Points total in step, and each bad value or index produces one error line, which the fixture's
 * ChatCatcher records. Reset clears the round's state but keeps the name, the enabled state and
 * the fireworks flag. Show chooses between the card back, for a foot still waiting, and the NoFoot
 * picture, for a foot taken, and redraws Img at the widget's current size. UseFocusRing adds an
 * icon and a black OUT mark. The drawing tests use the program's real Assets pictures.
 */
#include "CardTableFixture.h"
#include "assets/Assets.h"
#include "widgets/FootCanvas.h"

namespace {

// From the rows below, a four scores 5, a king 10, a two 20 and a red joker 50.
constexpr int FourH = 5, KingH = 41, TwoH = 49, JokerR = 54;
// Whole chat lines, matched exactly, including the leading asterisk and the quoted command name.
const QString AddError = QStringLiteral("*Error processing 'Foot.Add' command");
const QString RemoveError = QStringLiteral("*Error processing 'Foot.Remove' command");

using FootCanvasTest = CardTableTest;

// QRect's bottom() and right() are the last pixels inside the area, hence the inclusive bounds.
int Opaque(const QImage& img, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255)
                ++n;
    return n;
}

TEST_F(FootCanvasTest, AddKeepsTheSeatsCardsAndPoints)
{
    struct Row { int value; bool taken; int points; };
    // Rows run in order on one panel, so the total only grows: 5, then 55 after the joker,
    // unchanged through the three values outside 1..54, then 75 after the two.
    const Row rows[] = {{FourH, true, 5}, {JokerR, true, 55}, {0, false, 55}, {55, false, 55},
                        {-7, false, 55}, {TwoH, true, 75}};
    FootCanvas foot;
    const qint64 img = foot.Img.cacheKey();
    for (const Row& r : rows) {
        chat.lines.clear();
        const int size = foot.Cards.size();
        EXPECT_EQ(foot.Add(r.value), r.taken) << r.value;
        EXPECT_EQ(foot.Cards.size(), size + (r.taken ? 1 : 0)) << r.value;
        EXPECT_EQ(foot.Points, r.points) << r.value;
        EXPECT_EQ(chat.lines, r.taken ? QStringList{} : QStringList{AddError}) << r.value;
    }
    EXPECT_EQ(foot.Cards, (QVector<int>{FourH, JokerR, TwoH}));
    // Add only records the card; the image keeps the key it had when the panel was built.
    EXPECT_EQ(foot.Img.cacheKey(), img) << "the record is not drawn";
}

TEST_F(FootCanvasTest, RemoveTakesOutTheCardAtAnIndex)
{
    struct Row { int index; bool done; QVector<int> left; int points; };
    // Each row starts from four, king and two (35 points). Index 0 drops the four (35 − 5 = 30),
    // index 2 drops the two (35 − 20 = 15), and indexes 3 and −1 leave everything as it was.
    const Row rows[] = {{0, true, {KingH, TwoH}, 30}, {2, true, {FourH, KingH}, 15},
                        {3, false, {FourH, KingH, TwoH}, 35}, {-1, false, {FourH, KingH, TwoH}, 35}};
    for (const Row& r : rows) {
        FootCanvas foot;
        for (int v : {FourH, KingH, TwoH})
            foot.Add(v);
        chat.lines.clear();
        EXPECT_EQ(foot.Remove(r.index), r.done) << r.index;
        EXPECT_EQ(foot.Cards, r.left) << r.index;
        EXPECT_EQ(foot.Points, r.points) << r.index;
        EXPECT_EQ(chat.lines, r.done ? QStringList{} : QStringList{RemoveError}) << r.index;
    }
}

TEST_F(FootCanvasTest, RemoveFromAnEmptySeatLosesNothing)
{
    FootCanvas foot;
    EXPECT_FALSE(foot.Remove(0));
    EXPECT_EQ(foot.Points, 0);
    EXPECT_EQ(chat.lines, QStringList{RemoveError});
}

TEST_F(FootCanvasTest, ResetKeepsTheNameAndFootFlagAndDoesNotRedraw)
{
    FootCanvas foot;
    foot.Add(KingH);
    foot.FootCards = QStringLiteral("|Deal|Foot|1|2|3|4|5|6|7|8|9|10|11");
    foot.FootPoints = 55;
    foot.NoDraw = true;
    foot.Penalty = true;
    foot.uName = QStringLiteral("Ann");
    foot.UseFocusRing = true;
    foot.FireworksShowing = true;
    // Show runs last so the saved cache key belongs to a drawn image, and Reset can then be shown
    // not to redraw.
    foot.Show(true);
    const qint64 img = foot.Img.cacheKey();
    foot.Reset();
    EXPECT_TRUE(foot.Cards.isEmpty());
    EXPECT_TRUE(foot.FootCards.isEmpty());
    EXPECT_EQ(foot.FootPoints, 0);
    EXPECT_EQ(foot.Points, 0);
    EXPECT_FALSE(foot.NoDraw);
    EXPECT_FALSE(foot.Penalty);
    EXPECT_FALSE(foot.UseFocusRing);
    EXPECT_EQ(foot.uName, QStringLiteral("Ann"));
    EXPECT_TRUE(foot.Enabled);
    // Reset leaves the fireworks flag alone because the timer sets and clears it.
    EXPECT_TRUE(foot.LockLeft) << "the fireworks flag is the timer's";
    EXPECT_EQ(foot.Img.cacheKey(), img);
}

TEST_F(FootCanvasTest, WaitingFootShowsTheBackOverTheWholePanel)
{
    // Needs the real card back; an empty pixmap would make the coverage checks pass or fail for
    // the wrong reason.
    ASSERT_NE(Assets::Back(), nullptr) << "the Back picture is missing";
    const QSize sizes[] = {{43, 60}, {57, 76}, {71, 90}};
    for (int s = 0; s < 3; ++s) {
        znkGlobals::BigGame = s;
        FootCanvas foot;
        foot.resize(sizes[s]);
        foot.Show(true);
        EXPECT_TRUE(foot.Enabled);
        const QRect all(QPoint(0, 0), sizes[s]);
        // Corners may be rounded; the panel is otherwise covered.
        EXPECT_GT(Opaque(foot.Img, all), all.width() * all.height() * 9 / 10) << s;
        // One pixel inside the top edge and one inside the bottom edge, at mid-width, must be
        // opaque, so the back is stretched to the full height.
        EXPECT_EQ(qAlpha(foot.Img.pixel(sizes[s].width() / 2, 1)), 255) << s;
        EXPECT_EQ(qAlpha(foot.Img.pixel(sizes[s].width() / 2, sizes[s].height() - 2)), 255) << s;
    }
}

TEST_F(FootCanvasTest, TakenFootShowsNoFootCentred)
{
    const QPixmap* none = Assets::NoFoot();
    ASSERT_NE(none, nullptr) << "the NoFoot picture is missing";
    FootCanvas foot;
    foot.resize(71, 90);
    foot.Show(false);
    EXPECT_FALSE(foot.Enabled);
    const QImage& img = foot.Img;
    // The bounding box of every pixel that is not fully transparent, started empty so an
    // all-transparent image leaves right at −1.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing drawn";
    // The picture lies within its centred box; its own margins may be transparent.
    EXPECT_GE(left, 71 / 2 - none->width() / 2);
    EXPECT_LT(right, 71 / 2 - none->width() / 2 + none->width());
    EXPECT_GE(top, 90 / 2 - none->height() / 2);
    EXPECT_LT(bottom, 90 / 2 - none->height() / 2 + none->height());
    // On a 71 × 90 panel the pixel centre is 35 across and 44.5 down, so left + right ≈ 70 and top
    // + bottom ≈ 89, within 3 pixels.
    EXPECT_LE(std::abs((left + right) - 70), 3) << "roughly centred across";
    EXPECT_LE(std::abs((top + bottom) - 89), 3) << "roughly centred down";
}

TEST_F(FootCanvasTest, OutMarkShowsTheIconAndOutAtEachSize)
{
    struct Row { int size; QSize panel; QPoint icon; int baseline; };
    // Per size, the top-left corner of the 32 × 32 icon and the baseline row of OUT.
    const Row rows[] = {{0, {43, 60}, {6, 4}, 48}, {1, {57, 76}, {12, 14}, 55}, {2, {71, 90}, {18, 20}, 62}};
    for (const Row& r : rows) {
        znkGlobals::BigGame = r.size;
        FootCanvas plain;
        plain.resize(r.panel);
        plain.Update();
        FootCanvas out;
        out.resize(r.panel);
        out.UseFocusRing = true;
        out.Update();
        // The icon: its top-left area differs from the plain panel, and nothing above or left of it does.
        int iconPixels = 0, strayPixels = 0, textPixels = 0;
        for (int y = 0; y < r.panel.height(); ++y)
            for (int x = 0; x < r.panel.width(); ++x) {
                if (out.Img.pixel(x, y) == plain.Img.pixel(x, y))
                    continue;
                // Differences inside the icon box count toward the icon. Differences above it, or
                // more than 6 pixels to its left, count as stray.
                const bool inIcon = QRect(r.icon, QSize(32, 32)).contains(x, y);
                if (inIcon)
                    ++iconPixels;
                else if (y < r.icon.y() || x < r.icon.x() - 6)
                    ++strayPixels;
                // Near-black opaque pixels in the rows from baseline − 11 to baseline + 1, outside
                // the icon, are taken as OUT's letters.
                if (y > r.baseline - 12 && y <= r.baseline + 1 && !inIcon) {
                    const QRgb c = out.Img.pixel(x, y);
                    if (qAlpha(c) == 255 && qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60)
                        ++textPixels;
                }
            }
        EXPECT_GT(iconPixels, 100) << r.size;
        EXPECT_EQ(strayPixels, 0) << r.size;
        EXPECT_GT(textPixels, 15) << "black OUT on its baseline, size " << r.size;
        // Nothing of OUT hangs below its baseline.
        for (int x = 0; x < r.panel.width(); ++x)
            for (int y = r.baseline + 2; y < r.panel.height(); ++y)
                ASSERT_EQ(out.Img.pixel(x, y), plain.Img.pixel(x, y)) << r.size << " at " << x << "," << y;
    }
}

TEST_F(FootCanvasTest, ShowRedrawsAtTheCurrentSize)
{
    FootCanvas foot;
    foot.resize(57, 76);
    foot.Show(false);
    // Show must draw at the size the widget has now, not at any size it had earlier.
    EXPECT_EQ(foot.Img.size(), QSize(57, 76));
}

} // namespace

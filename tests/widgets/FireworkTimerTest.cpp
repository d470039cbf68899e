/*
 * Checks the timer that animates fireworks over the seat panels of the winners. Start takes a
 * tab-separated list of names, sets each matching seat's flag (read here as LockLeft) and resets
 * znkGlobals::FireIdx. Each Action tick steps FireIdx through frames 1 to 23 and redraws only the
 * flagged panels. Stop clears the flags. The frames are opaque single-colour pixmaps put into
 * znkGlobals::Fireworks, so one sampled pixel shows which frame was drawn and where. Before each
 * test the fixture wires four panels into timer.Feet and seats Ann, Bob, an empty seat and Dee.
 */
#include <QSignalSpy>
#include <set>

#include "CardTableFixture.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"

namespace {

// Frames whose pixels tell which frame and where it was drawn: opaque, one colour per frame.
const std::vector<QPixmap>& Frames()
{
    // Built once per test program. Slot 0 stays a null pixmap, so frame i sits at index i,
    // matching Fireworks. Hues step by 15, so the 23 frames get 23 distinct colours below 360.
    static const std::vector<QPixmap> frames = [] {
        std::vector<QPixmap> v(24);
        for (int i = 1; i <= 23; ++i) {
            QImage img(150, 120, QImage::Format_ARGB32);
            img.fill(QColor::fromHsv(i * 15, 255, 255));
            v[i] = QPixmap::fromImage(img);
        }
        return v;
    }();
    return frames;
}

class FireworkTimerTest : public CardTableTest
{
protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        // Saved so TearDown can restore the program's frames for later tests.
        m_frames = znkGlobals::Fireworks;
        // The leading nullptr makes Fireworks[i] frame i, and index 0 means no frame.
        znkGlobals::Fireworks = {nullptr};
        for (int i = 1; i <= 23; ++i)
            znkGlobals::Fireworks.append(&Frames()[i]);
        for (int i = 0; i < 4; ++i)
            timer.Feet[i] = &feet[i];
        // Seat 2 holds an empty name so the tests can show that an empty field in Start's list
        // never matches it.
        znkGlobals::PlayerList = {QStringLiteral("Ann"), QStringLiteral("Bob"), QString(), QStringLiteral("Dee")};
    }
    void TearDown() override
    {
        // Stopped before the frames are restored, so no tick runs against pixmaps that are about
        // to go away.
        timer.stop();
        znkGlobals::Fireworks = m_frames;
        CardTableTest::TearDown();
    }
    QVector<bool> Flags() const
    {
        QVector<bool> f;
        for (const FootCanvas& foot : feet)
            f.append(foot.LockLeft);
        return f;
    }

    // feet is declared before timer, so timer is destroyed first and never outlives the panels its
    // Feet pointers name.
    std::array<FootCanvas, 4> feet;
    FireworkTimer timer;

private:
    QVector<const QPixmap*> m_frames;
};

TEST_F(FireworkTimerTest, IdleUntilStartedAndTicksEverySixtyMilliseconds)
{
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 60);
    EXPECT_FALSE(timer.isSingleShot());
}

// Every row stops the timer and sets FireIdx to 9 as a marker. Rows that start the timer must
// reset it to 0, while an empty list leaves the timer idle and the 9 in place. A list that names
// nobody seated still starts the timer.
TEST_F(FireworkTimerTest, StartFlagsTheSeatedWinners)
{
    struct Row { const char* names; QVector<bool> flags; bool running; };
    const Row rows[] = {
        {"", {false, false, false, false}, false},
        {"Ann", {true, false, false, false}, true},
        {"Ann\tDee", {true, false, false, true}, true},
        {"bob", {false, true, false, false}, true},          // names compare without case
        {"Zed\tDee", {false, false, false, true}, true},     // not seated: skipped
        {"Zed", {false, false, false, false}, true},
        // An empty field is nobody, not the empty seat 2.
        {"Ann\t", {true, false, false, false}, true},
        {"\t\t", {false, false, false, false}, true},
    };
    for (const Row& r : rows) {
        timer.Stop();
        znkGlobals::FireIdx = 9;
        timer.Start(QString::fromLatin1(r.names));
        EXPECT_EQ(Flags(), r.flags) << r.names;
        EXPECT_EQ(timer.isActive(), r.running) << r.names;
        EXPECT_EQ(znkGlobals::FireIdx, r.running ? 0 : 9) << r.names;
    }
}

// A Start while already running ORs the new winners into the existing flags rather than replacing
// them, and rewinds to frame 0 after two ticks.
TEST_F(FireworkTimerTest, SecondStartAddsWinnersAndRestartsTheFrames)
{
    timer.Start(QStringLiteral("Ann"));
    timer.Action();
    timer.Action();
    timer.Start(QStringLiteral("Bob"));
    EXPECT_EQ(Flags(), (QVector<bool>{true, true, false, false}));
    EXPECT_EQ(znkGlobals::FireIdx, 0);
}

// Frame 0 is the null slot, so right after Start a flagged panel must draw exactly like a plain
// one.
TEST_F(FireworkTimerTest, NoFrameBeforeTheFirstTick)
{
    timer.Start(QStringLiteral("Ann"));
    FootCanvas plain;
    feet[0].Update();
    plain.Update();
    EXPECT_EQ(feet[0].Img, plain.Img);
}

// cacheKey changes only when the image is replaced, so an equal key proves seat 0 (Ann, not a
// winner) was not redrawn.
TEST_F(FireworkTimerTest, TickAdvancesAndRedrawsOnlyTheWinners)
{
    timer.Start(QStringLiteral("Bob"));
    const qint64 before[2] = {feet[0].Img.cacheKey(), feet[1].Img.cacheKey()};
    timer.Action();
    EXPECT_EQ(znkGlobals::FireIdx, 1);
    EXPECT_EQ(feet[0].Img.cacheKey(), before[0]);
    EXPECT_NE(feet[1].Img.cacheKey(), before[1]);
    // Frame 1 drawn at x = −FirePoint − 30, y = −10 covers the Small panel.
    EXPECT_EQ(feet[1].Img.pixel(20, 30), Frames()[1].toImage().pixel(0, 0));
}

TEST_F(FireworkTimerTest, FramesDrawAtTheirOffset)
{
    struct Row { int size; QSize panel; int firePoint; int dx; };
    // With FirePoint 5, dx is −35 at the two smaller sizes (−FirePoint − 30) and −5 at Large. The
    // red column at x = 40 therefore lands at x = 5 or x = 35.
    const Row rows[] = {{0, {43, 60}, 5, -35}, {1, {57, 76}, 5, -35}, {2, {71, 90}, 5, -5}};
    for (const Row& r : rows) {
        znkGlobals::BigGame = r.size;
        znkGlobals::FirePoint = r.firePoint;
        znkGlobals::FireIdx = 4;
        // A frame with one marked column shows where its left edge landed.
        QImage marked(150, 120, QImage::Format_ARGB32);
        marked.fill(Qt::white);
        for (int y = 0; y < 120; ++y)
            marked.setPixel(40, y, qRgb(255, 0, 0));
        const QPixmap pic = QPixmap::fromImage(marked);
        znkGlobals::Fireworks[4] = &pic;
        FootCanvas foot;
        foot.resize(r.panel);
        foot.FireworksShowing = true;
        foot.Update();
        EXPECT_EQ(foot.Img.pixel(40 + r.dx, 0), qRgb(255, 0, 0)) << r.size;
        EXPECT_NE(foot.Img.pixel(40 + r.dx + 1, 0), qRgb(255, 0, 0)) << r.size;
        // The local pic dies at the end of the loop body, so the shared slot is pointed back at a
        // frame that lives for the whole program.
        znkGlobals::Fireworks[4] = &Frames()[4];
    }
}

TEST_F(FireworkTimerTest, AfterTheLastFrameTheLoopStartsAgainAtANewOffset)
{
    timer.Start(QStringLiteral("Ann"));
    for (int i = 1; i <= 23; ++i)
        timer.Action();
    std::set<int> offsets;
    for (int loop = 0; loop < 40; ++loop) {
        for (int i = 1; i <= 23; ++i) {
            timer.Action();
            ASSERT_EQ(znkGlobals::FireIdx, i);
        }
        offsets.insert(znkGlobals::FirePoint);
    }
    // Offsets are whole pixels from 1 to the panel width − 1, and they vary.
    for (int p : offsets) {
        EXPECT_GE(p, 1);
        EXPECT_LE(p, feet[0].width() - 1);
    }
    EXPECT_GT(offsets.size(), 5u);
}

TEST_F(FireworkTimerTest, FirstLoopKeepsThePreviousOffset)
{
    znkGlobals::FirePoint = 7;
    timer.Start(QStringLiteral("Ann"));
    for (int i = 0; i < 23; ++i)
        timer.Action();
    // The opening loop draws at the offset that was already set. A new offset is drawn only when a
    // loop ends, and the 24th tick wraps FireIdx to 1.
    EXPECT_EQ(znkGlobals::FirePoint, 7);
    timer.Action();
    EXPECT_EQ(znkGlobals::FireIdx, 1);
}

TEST_F(FireworkTimerTest, StopClearsEveryFlagWithoutRedrawing)
{
    timer.Start(QStringLiteral("Ann\tBob\tDee"));
    timer.Action();
    const qint64 shown = feet[0].Img.cacheKey();
    timer.Stop();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(Flags(), (QVector<bool>{false, false, false, false}));
    EXPECT_EQ(feet[0].Img.cacheKey(), shown) << "the last frame stays until the panel is redrawn";
    // The fixture stopped the timer, so a direct Action call stands in for a timeout that arrives
    // late.
    timer.Action();   // a stray tick after the stop redraws nothing
    EXPECT_EQ(feet[0].Img.cacheKey(), shown);
}

TEST_F(FireworkTimerTest, WorksWithoutPanelsOrFrames)
{
    FireworkTimer bare;
    znkGlobals::Fireworks = {nullptr};
    znkGlobals::FirePoint = 4;
    bare.Start(QStringLiteral("Ann"));
    for (int i = 0; i < 30; ++i)
        bare.Action();
    // Without Foot(0) there is no width to draw an offset from: it stays.
    EXPECT_EQ(znkGlobals::FireIdx, 7);
    EXPECT_EQ(znkGlobals::FirePoint, 4);
    bare.Stop();
    FootCanvas plain;
    plain.Update();
    feet[0].FireworksShowing = true;
    znkGlobals::FireIdx = 3;
    feet[0].Update();   // frame 3 is missing: nothing is drawn
    EXPECT_EQ(feet[0].Img, plain.Img);
}

// Uses the real event loop. wait returns once at least one timeout has fired, and FireIdx must
// equal the number of timeouts seen, since Start reset it to 0.
TEST_F(FireworkTimerTest, RunsOnTheEventLoop)
{
    QSignalSpy ticks(&timer, &QTimer::timeout);
    timer.Start(QStringLiteral("Dee"));
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(znkGlobals::FireIdx, ticks.size());
}

} // namespace

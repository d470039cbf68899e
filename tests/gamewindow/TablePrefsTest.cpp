/*
 * Checks how the game table takes rule and preference changes, and how the File menu stores
 * preferences. TablePrefsTest gets a new Game after ProgramRun::End has reset the shared globals.
 * It then calls SetPref, SetRBWP, SetSndPref and similar methods directly and reads back the
 * Options cells, the Books flags, the robot timers and the globals. FileMenuPrefsTest starts a
 * whole ProgramRun with its own preferences folder, triggers File menu items by name and index,
 * and reads the stored row back through run.Pref. FakePlatform gives the screen height and counts
 * beeps and questions; the tests set and read these.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/QtPrint.h"

#include "gamewindow/Game.h"
#include "protocol/PlixSocket.h"
#include "shell/MenuItem.h"
#include "shell/RuleCells.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

namespace {

using znkGlobals::Options;

// Holds no ProgramRun, so the preferences folder is left as it is; End runs before and after each
// test, so no Game or global value crosses tests.
class TablePrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears any Game and globals left over, so Instance below builds a fresh table on reset
        // state.
        ProgramRun::End();
        game = Game::Instance();
    }
    void TearDown() override { ProgramRun::End(); }

    // Book slots are numbered twelve per seat, so slots 0, 12, 24 and 36 are the first slots of
    // seats 0 to 3, returned in seat order.
    QList<bool> FirstSlotsEnabled() const
    {
        QList<bool> out;
        for (int s = 0; s < 4; ++s)
            out.append(game->Books(12 * s)->Enabled);
        return out;
    }
    // Lays the rules table out row by row, then the headings, so cell (r, c) sits at index r *
    // Columns + c.
    QList<QString> Cells() const
    {
        QList<QString> out;
        for (int r = 0; r < RuleCells::Rows; ++r)
            for (int c = 0; c < RuleCells::Columns; ++c)
                out.append(Options.Cell(r, c));
        for (int c = 0; c < RuleCells::Columns; ++c)
            out.append(Options.Heading(c));
        return out;
    }

    FakePlatform platform;
    Game* game = nullptr;
};

TEST_F(TablePrefsTest, WithNothingStoredTheTableOpensSmallWithSoundAndRequiredFoot)
{
    EXPECT_TRUE(game->SizePref(0)->Checked());
    EXPECT_FALSE(game->SizePref(1)->Checked());
    EXPECT_FALSE(game->SizePref(2)->Checked());
    EXPECT_TRUE(game->SoundPref(0)->Checked());
    EXPECT_FALSE(game->SoundPref(1)->Checked());
    EXPECT_TRUE(game->FootPref(0)->Checked());
    EXPECT_FALSE(game->FootPref(1)->Checked());
    EXPECT_TRUE(znkGlobals::SndOn);
    EXPECT_TRUE(znkGlobals::PartFoot);
    EXPECT_EQ(znkGlobals::BigGame, 0);
    EXPECT_FALSE(game->ShowFireworks()->isActive());
    EXPECT_FALSE(game->BlowHorn()->isActive());
    // The built layout stays: the rows of seats 2 and 3 are not those of the small size.
    EXPECT_EQ(game->Books(24)->y(), 92);
    EXPECT_EQ(game->MaxWidth(), 628);
}

// For example {3, 5, "5/300"} expects "5" at index 3 * Columns and "5/300" at 3 * Columns + 2, and
// every other cell unchanged.
TEST_F(TablePrefsTest, ARuleWritesItsValueAndTextCells)
{
    struct Row { int option, choice; const char* text; };
    const Row rows[] = {
        {0, 2, "Players x2"}, {1, 1, "50/100/150/200"}, {2, 1, "500/1000"}, {3, 5, "5/300"},
        {4, 7, "Draw All"}, {0, 0, "Players"}, {3, 0, "Play"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.option << ", " << r.choice);
        // Taken after the row before, so the rows build on one another: {0, 0, "Players"} must
        // overwrite what {0, 2, "Players x2"} wrote.
        QList<QString> expected = Cells();
        expected[r.option * RuleCells::Columns + 0] = QString::number(r.choice);
        expected[r.option * RuleCells::Columns + 2] = QLatin1String(r.text);
        game->SetPref(r.option, r.choice);
        EXPECT_EQ(Cells(), expected);
    }
}

// The threes' slot of every seat is open while threes are played or a wild book is on.
TEST_F(TablePrefsTest, ThreesOpenOrCloseTheFirstSlotOfEverySeat)
{
    // By these rows a first slot is closed when threes choice 1 or 3 meets wild "0"; with
    // partners, seats 1 and 3 stay closed whatever the rule.
    struct Row { bool partners; const char* wild; int threes; QList<bool> enabled; };
    const Row rows[] = {
        {false, "0", 1, {false, false, false, false}},
        {false, "1", 1, {true, true, true, true}},
        {false, "0", 0, {true, true, true, true}},
        {false, "2", 0, {true, true, true, true}},
        {true, "0", 0, {true, false, true, false}},
        {true, "1", 3, {true, false, true, false}},
        {true, "0", 3, {false, false, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "partners " << r.partners << " wild " << r.wild << " threes " << r.threes);
        // Set before SetPref, because SetPref sets the partnership rows again from this flag.
        znkGlobals::Partners = r.partners;
        Options.SetCell(2, 3, QLatin1String(r.wild));
        game->SetPref(3, r.threes);
        EXPECT_EQ(FirstSlotsEnabled(), r.enabled);
        // The partnership rows are set again whatever the rule.
        EXPECT_EQ(game->Books(13)->Enabled, !r.partners);
        // Slot 25 is a middle slot of seat 2; neither partners nor threes close it.
        EXPECT_TRUE(game->Books(25)->Enabled);
    }
}

TEST_F(TablePrefsTest, NoDrawTurnsAutoDrawOnAndOtherDiscardRulesLeaveIt)
{
    // Starting from off lets the test see choice 0 turn AutoDraw on.
    game->SetAutoDraw(false);
    game->SetPref(4, 7);
    EXPECT_FALSE(game->AutoDraw());
    EXPECT_EQ(Options.Heading(2), QStringLiteral("AutoDraw-Off"));
    game->SetPref(4, 0);
    EXPECT_TRUE(game->AutoDraw());
    EXPECT_EQ(Options.Heading(2), QStringLiteral("AutoDraw-On"));
    game->SetPref(4, 3);
    EXPECT_TRUE(game->AutoDraw());
}

// Only choices of the rule's submenu, and only the five listed rules: anything else is ignored
// on the host and on a copy without a direct link.
TEST_F(TablePrefsTest, AnInvalidRuleIsIgnoredWithoutALink)
{
    // Choices past a submenu's end or below zero, options outside 0 to 4, and a very large choice.
    const std::pair<int, int> rows[] = {{0, 3}, {0, -1}, {1, 2}, {3, 7}, {4, 8}, {5, 1}, {7, 1}, {-1, 0}, {11, 0}, {3, 1 << 30}};
    // A valid rule first, so the baseline is a known state that every rejected row must leave
    // untouched.
    game->SetPref(3, 1);
    const QList<QString> cells = Cells();
    const QList<bool> slots = FirstSlotsEnabled();
    // An unchanged line count shows that no error line was written without a link.
    const int lines = game->Chat()->LineCount();
    for (const auto& [option, choice] : rows) {
        SCOPED_TRACE(testing::Message() << option << ", " << choice);
        game->SetPref(option, choice);
        EXPECT_EQ(Cells(), cells);
        EXPECT_EQ(FirstSlotsEnabled(), slots);
        EXPECT_EQ(game->Chat()->LineCount(), lines);
    }
}

TEST_F(TablePrefsTest, AnInvalidRuleFromTheHostEndsTheLink)
{
    // A bare listener on a port the system picks takes the host's end, so the game's Client has a
    // direct link.
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    PlixSocket* client = game->Client();
    client->SetAddress(QStringLiteral("127.0.0.1"));
    client->SetPort(host.serverPort());
    client->Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->IsConnected() && host.hasPendingConnections(); }));
    // Kept so the test can see the close reach the far end as well.
    QTcpSocket* hostEnd = host.nextPendingConnection();
    const QList<QString> cells = Cells();

    // The same out-of-range choice that was ignored without a link.
    game->SetPref(0, 3);
    EXPECT_EQ(Cells(), cells);
    // Behind the pane's time stamp.
    EXPECT_TRUE(game->Chat()->LineText(game->Chat()->LineCount() - 1).endsWith(QStringLiteral(" *Game Error: Host sent invalid game option")))
        << game->Chat()->LineText(game->Chat()->LineCount() - 1).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client->IsConnected(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostEnd->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(TablePrefsTest, SoundAndPartnerFootSetTheirMarksAndSwitches)
{
    struct Row { int choice; bool first, second, on; };
    // From "On"/"Required": a value that is neither leaves the marks and turns the switch off.
    const Row rows[] = {{1, false, true, false}, {0, true, false, true}, {5, true, false, false},
                        {-1, true, false, false}, {1, false, true, false}, {2, false, true, false}};
    // Each row starts from the state of the row before: after 0, choice 5 leaves the first mark
    // set and turns the switch off.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.choice);
        // Sound and partner foot share one table, so both follow the same choice-to-mark mapping.
        game->SetSndPref(r.choice);
        EXPECT_EQ(game->SoundPref(0)->Checked(), r.first);
        EXPECT_EQ(game->SoundPref(1)->Checked(), r.second);
        EXPECT_EQ(znkGlobals::SndOn, r.on);
        game->SetFootPref(r.choice);
        EXPECT_EQ(game->FootPref(0)->Checked(), r.first);
        EXPECT_EQ(game->FootPref(1)->Checked(), r.second);
        EXPECT_EQ(znkGlobals::PartFoot, r.on);
    }
}

TEST_F(TablePrefsTest, RobotSpeedSetsEveryRobotsPaceAndLeavesItRunningOrNot)
{
    // One running timer and two stopped ones show that SetSpeedPref changes the period without
    // starting or stopping any timer.
    game->AutoTimer(0)->stop();
    game->AutoTimer(1)->start();
    game->AutoTimer(2)->stop();
    // Choices 3 and -1 expect 750, the same period that choice 1 set just before them.
    const std::pair<int, int> rows[] = {{2, 500}, {1, 750}, {3, 750}, {-1, 750}, {0, 1000}};
    for (const auto& [choice, period] : rows) {
        SCOPED_TRACE(choice);
        game->SetSpeedPref(choice);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(game->AutoTimer(k)->interval(), period) << k;
        EXPECT_FALSE(game->AutoTimer(0)->isActive());
        EXPECT_TRUE(game->AutoTimer(1)->isActive());
        EXPECT_FALSE(game->AutoTimer(2)->isActive());
    }
    // Stops the one timer this test started.
    game->AutoTimer(1)->stop();
}

TEST_F(TablePrefsTest, BookRequirementsAndTheWildBookGoToTheRulesListAndTheFirstSlots)
{
    // The shown cell is black+1 "/" red+1: (1, 3) gives "2/4". LockLeft follows a nonzero wild
    // book. The first slots are open unless threes is "1" with no wild book.
    struct Row { int black, red, wild; const char* threes; const char* shown; bool wildFlag, open; };
    const Row rows[] = {
        {0, 0, 0, "1", "1/1", false, false},
        {1, 3, 0, "0", "2/4", false, true},
        {2, 1, 2, "1", "3/2", true, true},
        {3, 3, 1, "4", "4/4", true, true},
    };
    // A different value sits in (2, 2) to prove that SetRBWP writes the wild book only into (2,
    // 3).
    Options.SetCell(2, 2, QStringLiteral("300/500"));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        Options.SetCell(3, 0, QLatin1String(r.threes));
        game->SetRBWP(r.black, r.red, r.wild, false);
        EXPECT_EQ(Options.Cell(5, 0), QString::number(r.black));
        EXPECT_EQ(Options.Cell(5, 3), QString::number(r.red));
        EXPECT_EQ(Options.Cell(5, 2), QLatin1String(r.shown));
        EXPECT_EQ(Options.Cell(2, 3), QString::number(r.wild));
        EXPECT_EQ(Options.Cell(2, 2), QStringLiteral("300/500"));
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(game->Books(12 * s)->LockLeft, r.wildFlag) << s;
            EXPECT_EQ(game->Books(12 * s)->Enabled, r.open) << s;
        }
        // Slot 5, a middle slot of seat 0, stays open in every row.
        EXPECT_TRUE(game->Books(5)->Enabled);
    }
}

TEST_F(TablePrefsTest, PartnershipsCloseTheRowsOfSeatsOneAndThree)
{
    // Threes "2" with no wild book closes every first slot, whatever the partnership.
    Options.SetCell(3, 0, QStringLiteral("2"));
    Options.SetCell(2, 3, QStringLiteral("0"));
    game->SetRBWP(0, 0, 0, true);
    for (int n = 0; n < 48; ++n) {
        const int seat = n / 12;
        const bool partnerRow = seat == 1 || seat == 3;
        EXPECT_EQ(game->Books(n)->Enabled, !partnerRow && n % 12 != 0) << n;
    }
    // Turning partners off reopens seats 1 and 3, but the first slots stay closed under threes
    // "2".
    game->ShowPartners(false);
    for (int n = 0; n < 48; ++n)
        EXPECT_EQ(game->Books(n)->Enabled, n % 12 != 0) << n;
    // Threes played: every slot takes cards.
    Options.SetCell(3, 0, QStringLiteral("0"));
    game->ShowPartners(false);
    EXPECT_TRUE(game->Books(12)->Enabled);
    EXPECT_TRUE(game->Books(36)->Enabled);
}

TEST_F(TablePrefsTest, ClosingTheTableAsksOnlyAHostWhoseGameRuns)
{
    // keepOpen is the result of Event_CancelClose. Only a host with a game running who has not yet
    // agreed is asked, with one beep. A yes sets QuitNow and lets the table close.
    struct Row { bool host, gameOn, agreed; std::deque<bool> answers; bool keepOpen; int questions; bool agreedAfter; };
    const Row rows[] = {
        {true, true, false, {false}, true, 1, false},
        {true, true, false, {true}, false, 1, true},
        {true, true, true, {}, false, 0, true},
        {true, false, false, {}, false, 0, false},
        {false, true, false, {}, false, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "host " << r.host << " game " << r.gameOn << " agreed " << r.agreed);
        znkGlobals::isHost = r.host;
        znkGlobals::GameOn = r.gameOn;
        znkGlobals::QuitNow = r.agreed;
        // The platform is shared by all rows, so its records are cleared each time.
        platform.questions.clear();
        platform.answers = r.answers;
        platform.beeps = 0;
        EXPECT_EQ(game->Event_CancelClose(false), r.keepOpen);
        EXPECT_EQ(platform.questions.size(), r.questions);
        EXPECT_EQ(platform.beeps, r.questions);
        if (r.questions) {
            EXPECT_EQ(platform.questions.front(), QStringLiteral("ZNK: Close the game?"));
        }
        EXPECT_EQ(znkGlobals::QuitNow, r.agreedAfter);
    }
}

// --- The File menu's preferences, stored at once in the preferences file

class FileMenuPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start builds the Login window, whose Open builds the table, so Instance returns that
        // table.
        run.Start();
        game = Game::Instance();
    }
    // Triggers the item directly, without the Enabled check that HostedTable::Choose makes.
    bool Choose(const char* name, int index) { return game->MenuBar()->Find(QLatin1String(name), index)->Trigger(); }

    FakePlatform platform;
    ProgramRun run;
    Game* game = nullptr;
};

TEST_F(FileMenuPrefsTest, SoundAndPartnerFootAreStoredAsTheyTakeEffect)
{
    struct Row { const char* item; int index; const char* key; const char* stored; };
    // Each pair ends on index 0, so both switches finish with sound on and the first foot mark
    // set.
    const Row rows[] = {
        {"SoundPref", 1, "SoundOption", "1"}, {"SoundPref", 0, "SoundOption", "0"},
        {"FootPref", 1, "FootOption", "1"}, {"FootPref", 0, "FootOption", "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.item << " " << r.index);
        EXPECT_TRUE(Choose(r.item, r.index));
        EXPECT_EQ(run.Pref(QLatin1String(r.key)).toString(), QLatin1String(r.stored));
    }
    EXPECT_TRUE(znkGlobals::SndOn);
    EXPECT_TRUE(game->FootPref(0)->Checked());
}

TEST_F(FileMenuPrefsTest, OnlyASizeThatIsAppliedIsStored)
{
    struct Row { int screen, index; const char* stored; int bigGame; int beeps; };
    // Size 1 is refused at height 699 and size 2 at 767, while 768 takes size 2. A refused choice
    // beeps and keeps the size and stored value from the row before.
    const Row rows[] = {
        {1080, 1, "1", 1, 0}, {767, 2, "1", 1, 1}, {699, 1, "1", 1, 1}, {699, 0, "0", 0, 0},
        {699, 2, "0", 0, 1}, {768, 2, "2", 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "item " << r.index << " on " << r.screen);
        platform.screenHeight = r.screen;
        platform.beeps = 0;
        EXPECT_TRUE(Choose("SizePref", r.index));
        EXPECT_EQ(run.Pref(QStringLiteral("GameSize")).toString(), QLatin1String(r.stored));
        EXPECT_EQ(znkGlobals::BigGame, r.bigGame);
        EXPECT_EQ(platform.beeps, r.beeps);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(game->SizePref(i)->Checked(), i == r.bigGame) << i;
    }
}

// The size stored on a screen that could show it stays stored while this one refuses it.
TEST_F(FileMenuPrefsTest, ARefusedSizeLeavesTheStoredOne)
{
    ProgramRun::End();
    // Written before Start so the stored "2" is in the file when preferences load. On a 767 screen
    // the table still opens at size 0.
    run.Prepare({{QStringLiteral("GameSize"), QStringLiteral("2")}});
    platform.screenHeight = 767;
    run.Start();
    game = Game::Instance();
    platform.beeps = 0;
    EXPECT_TRUE(Choose("SizePref", 2));
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(run.Pref(QStringLiteral("GameSize")).toString(), QStringLiteral("2"));
    EXPECT_EQ(znkGlobals::BigGame, 0);
    EXPECT_TRUE(game->SizePref(0)->Checked());
    // An applied choice replaces the stored size.
    EXPECT_TRUE(Choose("SizePref", 1));
    EXPECT_EQ(run.Pref(QStringLiteral("GameSize")).toString(), QStringLiteral("1"));
}

} // namespace

/*
 * Tests what start-up makes of the stored preferences, driven through ProgramRun with a
 * FakePlatform that counts beeps and reports a screen height. Each case ends any earlier run,
 * deletes the preferences file, seeds it with Prepare and then calls Start. Prepare's first list
 * feeds the store read back by Pref, and its second list feeds the rules store read back by Prefs.
 * The checks compare menu check marks, the Options table cells, znkGlobals flags and the table's
 * widgets with what the stored values should produce. They cover values that read as defaults,
 * repairs written back, and a store that cannot be opened. A separate test checks that the grey
 * smiley is a luma conversion of the coloured one.
 */
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include "../gamewindow/ProgramRun.h"
#include "support/QtPrint.h"

#include "assets/Assets.h"
#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "shell/MenuItem.h"
#include "shell/PrefClass.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "widgets/BookCanvas.h"
#include "widgets/RegExField.h"

namespace {

using Rows = QList<std::pair<QString, QVariant>>;
using znkGlobals::Options;

// The position in this array is the rule number used by every test: 3 is ThreesOption, 7
// WildOption, 8 MaxOption, 9 JoinOption and 10 SpeedOption.
const char* const kRuleParents[] = {"DecksOption", "rPointsOption", "bPointsOption", "ThreesOption",
                                    "DiscardOption", "BlackOption", "RedOption", "WildOption",
                                    "MaxOption", "JoinOption", "SpeedOption"};

class StartUpTest : public ::testing::Test
{
protected:
    // Finds the rule's parent menu by its name, so option must index kRuleParents (0 to 10).
    MenuItem* Rule(int option) const { return login->MenuBar()->Find(QLatin1String(kRuleParents[option])); }
    // The rule's Tag and the one item that carries the check mark.
    void ExpectChoice(int option, int choice) const
    {
        // Both must agree: the parent's TagNumber equals choice, and exactly item choice is
        // checked, so a stray second check mark also fails.
        MenuItem* parent = Rule(option);
        EXPECT_EQ(parent->TagNumber(), choice) << kRuleParents[option];
        for (int k = 0; k < parent->Count(); ++k)
            EXPECT_EQ(parent->Item(k)->Checked(), k == choice) << kRuleParents[option] << " item " << k;
    }
    void ExpectChat(bool on) const
    {
        // The chat flag is inverted in the tag: "0" means the lobby chat is on and "1" means it is
        // off.
        EXPECT_EQ(login->ChatMenu()->Tag.toString(), on ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(login->ChatPref(0)->Checked(), on);
        EXPECT_EQ(login->ChatPref(1)->Checked(), !on);
    }
    Login* Start()
    {
        // Game::Instance is read after run.Start, so login and game come from the same run.
        login = run.Start();
        game = Game::Instance();
        return login;
    }

    // Declared before run, so by C++ member order the fake platform is constructed before
    // ProgramRun and destroyed after it.
    FakePlatform platform;
    ProgramRun run;
    Login* login = nullptr;
    Game* game = nullptr;
};

TEST_F(StartUpTest, TheFirstRunStartsWithEveryDefault)
{
    // The first run must begin with no file, and Start must create one.
    ASSERT_FALSE(QFile::exists(run.File()));
    Start();
    EXPECT_TRUE(QFile::exists(run.File()));
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_TRUE(login->JoinName()->text().isEmpty());
    EXPECT_TRUE(login->HostName()->text().isEmpty());
    EXPECT_TRUE(login->HostPort()->text().isEmpty());
    for (int o = 0; o < 11; ++o)
        ExpectChoice(o, 0);
    ExpectChat(true);
    EXPECT_FALSE(znkGlobals::Partners);
    // The rules reached the table.
    const char* const shown[] = {"Players", "50/90/120/150", "300/500", "Play", "No Draw"};
    for (int o = 0; o < 5; ++o) {
        EXPECT_EQ(Options.Cell(o, 0), QStringLiteral("0")) << o;
        EXPECT_EQ(Options.Cell(o, 2), QLatin1String(shown[o])) << o;
    }
    // Row 5 column 2 shows the black and red book requirement together.
    EXPECT_EQ(Options.Cell(5, 2), QStringLiteral("1/1"));
    // Cell (2, 3) holds the wild-book choice, as the rules test below confirms.
    EXPECT_EQ(Options.Cell(2, 3), QStringLiteral("0"));
    // Speed choice 0 gives each of the three auto timers a 1000 ms period.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(game->AutoTimer(k)->interval(), 1000);
    // The table's own preferences.
    EXPECT_TRUE(game->SizePref(0)->Checked());
    EXPECT_FALSE(game->SizePref(1)->Checked());
    EXPECT_TRUE(game->SoundPref(0)->Checked());
    EXPECT_TRUE(game->FootPref(0)->Checked());
    EXPECT_TRUE(znkGlobals::SndOn);
    EXPECT_TRUE(znkGlobals::PartFoot);
    // Nothing is written at start-up.
    EXPECT_FALSE(run.Pref(QStringLiteral("Name")).isValid());
    EXPECT_FALSE(run.Prefs(QStringLiteral("WildOption")).isValid());
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(login->SmileyGray()->isNull());
}

TEST_F(StartUpTest, TheNameGoesIntoBothNameFields)
{
    struct Row { const char* stored; const char* shown; };
    // A name the field would not take leaves it empty; an over-long one is cut at 23.
    const Row rows[] = {{"Bob", "Bob"}, {"Ann42", "Ann42"}, {"", ""}, {"Bo b", ""}, {"x;drop", ""},
                        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvw"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        // Every row starts a fresh run from a file holding only the Name value, so nothing carries
        // over from the previous row.
        ProgramRun::End();
        QFile::remove(run.File());
        run.Prepare({{QStringLiteral("Name"), QLatin1String(r.stored)}});
        Start();
        EXPECT_EQ(login->JoinName()->text(), QLatin1String(r.shown));
        EXPECT_EQ(login->HostName()->text(), QLatin1String(r.shown));
    }
}

TEST_F(StartUpTest, OnlyAPortTheHostCanUseIsShown)
{
    struct Row { const char* stored; const char* shown; };
    // Only 1024 to 65535 is shown, plus "0"; anything below, above, non-numeric, negative or too
    // long for a port leaves the field empty.
    const Row rows[] = {
        {"1023", ""}, {"65536", ""}, {"70000", ""}, {"1024", "1024"}, {"6900", "6900"}, {"65535", "65535"},
        {"0", "0"}, {"", ""}, {"abc", ""}, {"6900x", ""}, {"-1", ""}, {"123456", ""}, {"99999999999", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        ProgramRun::End();
        QFile::remove(run.File());
        run.Prepare({{QStringLiteral("Port"), QLatin1String(r.stored)}});
        Start();
        EXPECT_EQ(login->HostPort()->text(), QLatin1String(r.shown));
    }
}

TEST_F(StartUpTest, TheLobbyChatStartsOnUnlessItWasTurnedOff)
{
    struct Row { QVariant stored; bool on; };
    // Only a stored "1" turns the chat off; any other text, an empty string or a missing key
    // leaves it on.
    const Row rows[] = {{QStringLiteral("1"), false}, {QStringLiteral("0"), true}, {QStringLiteral(""), true},
                        {QVariant(), true}, {QStringLiteral("7"), true}, {QStringLiteral("-1"), true},
                        {QStringLiteral("off"), true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored.toString().toStdString());
        ProgramRun::End();
        QFile::remove(run.File());
        // An invalid QVariant stands for a missing key, so Prepare gets no rows at all.
        run.Prepare(r.stored.isValid() ? Rows{{QStringLiteral("Chat"), r.stored}} : Rows{});
        Start();
        ExpectChat(r.on);
    }
}

// Every rule comes back from the file; a choice its menu does not have reads as the first item.
TEST_F(StartUpTest, EveryRuleComesBackAndAChoiceOutsideItsMenuReadsAsTheFirst)
{
    struct Row { QVariant stored[11]; int expected[11]; };
    // Row 1 holds choices each menu has, and they come back unchanged. Row 2 holds values each
    // menu lacks, and all of them read as 0. Row 3 mixes negatives, text, an empty string and
    // 99999 (all read as 0) with valid 1s and 0s.
    const Row rows[] = {
        {{2, 1, 1, 6, 7, 3, 2, 0, 2, 2, 2}, {2, 1, 1, 6, 7, 3, 2, 0, 2, 2, 2}},
        {{3, 2, 2, 7, 8, 4, 4, 3, 4, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{-1, -2, QStringLiteral("x"), QStringLiteral(""), 99999, 1, 1, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        ProgramRun::End();
        QFile::remove(run.File());
        Rows prefs;
        for (int o = 0; o < 11; ++o)
            prefs.append({QLatin1String(kRuleParents[o]), r.stored[o]});
        // Rules go in Prepare's second list, the store that Prefs reads back.
        run.Prepare({}, prefs);
        Start();
        for (int o = 0; o < 11; ++o)
            ExpectChoice(o, r.expected[o]);
        // The rule-to-cell map: rules 0 to 4 in column 0 of rows 0 to 4, black (5) in cell (5, 0),
        // red (6) in cell (5, 3) and wild (7) in cell (2, 3).
        for (int o = 0; o < 5; ++o)
            EXPECT_EQ(Options.Cell(o, 0), QString::number(r.expected[o])) << o;
        EXPECT_EQ(Options.Cell(5, 0), QString::number(r.expected[5]));
        EXPECT_EQ(Options.Cell(5, 3), QString::number(r.expected[6]));
        EXPECT_EQ(Options.Cell(2, 3), QString::number(r.expected[7]));
        // Speed choices 0, 1 and 2 give periods of 1000, 750 and 500 ms. For example, row 1 stores
        // speed 2 and expects 500.
        const int period[] = {1000, 750, 500};
        EXPECT_EQ(game->AutoTimer(0)->interval(), period[r.expected[10]]);
    }
}

// A wild book cannot stand beside threes that are played: start-up turns it off and stores that.
TEST_F(StartUpTest, ThreesPlayedWithAWildBookAreRepairedAndStored)
{
    struct Row { int threes, wild, wildAfter; };
    // Threes choice 0 means the threes are played. With it, wild 1 or 2 is reset to 0, while
    // threes 2 or 6 keep the wild book.
    const Row rows[] = {{0, 1, 0}, {0, 2, 0}, {2, 2, 2}, {0, 0, 0}, {6, 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "threes " << r.threes << " wild " << r.wild);
        ProgramRun::End();
        QFile::remove(run.File());
        run.Prepare({}, {{QStringLiteral("ThreesOption"), r.threes}, {QStringLiteral("WildOption"), r.wild}});
        Start();
        ExpectChoice(7, r.wildAfter);
        // The repaired value is written back to the rules store, not only shown.
        EXPECT_EQ(run.Prefs(QStringLiteral("WildOption")).toInt(), r.wildAfter);
        EXPECT_EQ(Options.Cell(2, 3), QString::number(r.wildAfter));
        // Books(12 * s) is slot 0 of row s. Its left side is locked exactly when a wild book stays
        // on.
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(game->Books(12 * s)->LockLeft, r.wildAfter > 0) << s;
    }
}

TEST_F(StartUpTest, PartnersFromTheFileCloseThePartnerRowsAndKeepJoinsBeforeStart)
{
    struct Row { int players, joins; bool partners; int joinsAfter; };
    // MaxOption 3 turns partners on and resets JoinOption to 0, and that reset is stored.
    // MaxOption 2 or 0 keeps the stored joins.
    const Row rows[] = {{3, 0, true, 0}, {3, 2, true, 0}, {2, 2, false, 2}, {0, 1, false, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "players " << r.players << " joins " << r.joins);
        ProgramRun::End();
        QFile::remove(run.File());
        run.Prepare({}, {{QStringLiteral("MaxOption"), r.players}, {QStringLiteral("JoinOption"), r.joins}});
        Start();
        EXPECT_EQ(znkGlobals::Partners, r.partners);
        ExpectChoice(9, r.joinsAfter);
        EXPECT_EQ(run.Prefs(QStringLiteral("JoinOption")).toInt(), r.joinsAfter);
        // With partners these four books are disabled, while book 25 stays enabled in every row.
        for (int n : {13, 20, 37, 47})
            EXPECT_EQ(game->Books(n)->Enabled, !r.partners) << n;
        EXPECT_TRUE(game->Books(25)->Enabled);
    }
}

// The table's preferences: the size only when this screen can show it, so a refused one leaves
// the small table drawn small with "Small" checked.
TEST_F(StartUpTest, TheTableOpensInItsStoredSizeWhenTheScreenAllows)
{
    struct Row { const char* size; int screen; int bigGame; int width; int beeps; };
    // Size "2" needs a screen of at least 768 and size "1" at least 700. A refused size falls back
    // to small (width 628) with one beep. The values "0", "5", "-2" and "big" also give small, but
    // without a beep.
    const Row rows[] = {
        {"2", 1080, 2, 1000, 0}, {"2", 768, 2, 1000, 0}, {"2", 767, 0, 628, 1}, {"1", 700, 1, 818, 0},
        {"1", 699, 0, 628, 1}, {"0", 1080, 0, 628, 0}, {"5", 1080, 0, 628, 0}, {"-2", 1080, 0, 628, 0},
        {"big", 1080, 0, 628, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.size << " on " << r.screen);
        ProgramRun::End();
        QFile::remove(run.File());
        run.Prepare({{QStringLiteral("GameSize"), QLatin1String(r.size)}});
        // The platform outlives each row, so the screen height is set and the beep count reset
        // before every Start.
        platform.screenHeight = r.screen;
        platform.beeps = 0;
        Start();
        EXPECT_EQ(znkGlobals::BigGame, r.bigGame);
        EXPECT_EQ(game->Width(), r.width);
        EXPECT_EQ(platform.beeps, r.beeps);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(game->SizePref(i)->Checked(), i == r.bigGame) << i;
        // The card picture's width follows the size: 71, 57 or 43 pixels for sizes 2, 1 and 0.
        EXPECT_EQ(game->Books(5)->Img.width(), r.bigGame == 2 ? 71 : r.bigGame == 1 ? 57 : 43);
        // What the player chose stays stored for a screen that can show it.
        EXPECT_EQ(run.Pref(QStringLiteral("GameSize")).toString(), QLatin1String(r.size));
        // The Login window is in front of the table.
        EXPECT_TRUE(login->isVisible());
    }
}

TEST_F(StartUpTest, SoundAndPartnerFootComeBackFromTheFile)
{
    struct Row { const char* stored; bool first, second, on; };
    // "1" checks the second item and turns the setting off, while "0" and "" check the first and
    // leave it on. "7" checks neither item and reads as off.
    const Row rows[] = {{"1", false, true, false}, {"0", true, false, true}, {"", true, false, true},
                        {"7", false, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        ProgramRun::End();
        QFile::remove(run.File());
        run.Prepare({{QStringLiteral("SoundOption"), QLatin1String(r.stored)},
                     {QStringLiteral("FootOption"), QLatin1String(r.stored)}});
        Start();
        EXPECT_EQ(game->SoundPref(0)->Checked(), r.first);
        EXPECT_EQ(game->SoundPref(1)->Checked(), r.second);
        EXPECT_EQ(znkGlobals::SndOn, r.on);
        EXPECT_EQ(game->FootPref(0)->Checked(), r.first);
        EXPECT_EQ(game->FootPref(1)->Checked(), r.second);
        EXPECT_EQ(znkGlobals::PartFoot, r.on);
    }
}

// A store that cannot be opened: one beep, every default, and nothing saved later.
TEST_F(StartUpTest, AnUnusablePreferencesFileStartsWithTheDefaults)
{
    // A directory at the file's path makes the store impossible to open as a file.
    ASSERT_TRUE(QDir().mkpath(run.File()));
    Start();
    EXPECT_EQ(platform.beeps, 1);
    // With no store, the preferences menu is disabled.
    EXPECT_FALSE(login->Prefs()->Enabled());
    for (int o = 0; o < 11; ++o)
        ExpectChoice(o, 0);
    ExpectChat(true);
    EXPECT_TRUE(game->SizePref(0)->Checked());
    // A choice still holds for the run.
    EXPECT_TRUE(login->MaxPref_Action(3));
    ExpectChoice(8, 3);
    EXPECT_TRUE(znkGlobals::Partners);
    login->JoinName()->setText(QStringLiteral("Bob"));
    // Closing with a name set would save, but the path is still a directory afterwards, so nothing
    // was written.
    login->Event_Close();
    EXPECT_TRUE(QFileInfo(run.File()).isDir());
}

TEST(SmileyTest, TheGreySmileyKeepsTheShapeInGrey)
{
    // Uses the Login singleton directly, without the start-up fixture.
    Login* login = Login::Instance();
    login->MakeSmileyGray();
    const QImage colour = Assets::Smiley()->toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage grey = login->SmileyGray()->toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(grey.size(), colour.size());
    int coloured = 0;
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) {
            const QRgb c = colour.pixel(x, y);
            const QRgb g = grey.pixel(x, y);
            // Only fully opaque pixels are compared.
            if (qAlpha(c) < 255)
                continue;   // edges: premultiplying may round them
            // Standard luma weights, truncated by int(): pure red 255 gives int(76.245) = 76.
            const int level = int(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c));
            EXPECT_EQ(g, qRgba(level, level, level, 255)) << x << "," << y;
            // Counts pixels whose red and blue differ, so the test fails if the coloured image
            // were already grey and the comparison proved nothing.
            coloured += qRed(c) != qBlue(c);
        }
    EXPECT_GT(coloured, 0);
}

} // namespace

/*
 * Tests the rule submenus in the login window's menu bar. kParents and kArrays list each rule's
 * submenu name and item-array name in the order of the enum, so one rule value indexes both.
 * Helpers find a submenu (Parent), read its chosen index (Tag), trigger an array item through its
 * bound handler (Choose), place a value without any checks (Set), read the saved preference
 * (Stored) and list the checked items. The tests cover the interlocks between Threes, the wild
 * book and Joins under Partners. They also check that choices are stored and reach the table,
 * which menus are enabled by page and hosting state, how the chat choice is saved, and handlers
 * called with out-of-range indices.
 */
#include <QTimer>
#include <gtest/gtest.h>

#include "../gamewindow/ProgramRun.h"
#include "support/QtPrint.h"

#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "shell/MenuItem.h"
#include "shell/PrefClass.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "widgets/BookCanvas.h"
#include "widgets/TabPanel.h"

namespace {

using znkGlobals::Options;

// Must stay in the same order as kArrays and the enum below. A mismatch would point a rule at the
// wrong menu.
const char* const kParents[] = {"DecksOption", "rPointsOption", "bPointsOption", "ThreesOption",
                                "DiscardOption", "BlackOption", "RedOption", "WildOption",
                                "MaxOption", "JoinOption", "SpeedOption"};
const char* const kArrays[] = {"DecksPref", "rPointsPref", "bPointsPref", "ThreesPref", "DiscardPref", "BlackPref",
                               "RedPref", "WildPref", "MaxPref", "JoinPref", "SpeedPref"};
// Players indexes MaxOption and MaxPref.
enum { Decks, Rounds, Books, Threes, Discards, Black, Red, Wild, Players, Joins, Speed };

class RuleChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        login = run.Start();
        game = Game::Instance();
    }
    MenuItem* Parent(int rule) const { return login->MenuBar()->Find(QLatin1String(kParents[rule])); }
    int Tag(int rule) const { return Parent(rule)->TagNumber(); }
    // A choice from the menu, through the handler bound to the item array.
    bool Choose(int rule, int index) const
    {
        // Find returns nullptr for a missing index, so Choose assumes the index exists.
        return login->MenuBar()->Find(QLatin1String(kArrays[rule]), index)->Trigger();
    }
    // Puts a rule where a test needs it, as the store would.
    void Set(int rule, int index) const { login->Prefs()->SetMenu(Parent(rule), index); }
    int Stored(int rule) const { return run.Prefs(QLatin1String(kParents[rule])).toInt(); }
    QList<int> CheckedItems(int rule) const
    {
        QList<int> out;
        for (int k = 0; k < Parent(rule)->Count(); ++k)
            if (Parent(rule)->Item(k)->Checked())
                out.append(k);
        return out;
    }

    FakePlatform platform;
    ProgramRun run;
    Login* login = nullptr;
    Game* game = nullptr;
};

// Threes "Play" and a wild book never stand together; Partners keeps Joins at "before Start".
TEST_F(RuleChoiceTest, TheInterlocks)
{
    struct Row
    {
        const char* what;
        int threes, wild, players;   // before
        int rule, index;             // the choice
        bool refused;
        int threesAfter, wildAfter;
    };
    // Threes index 0 is "Play". It is refused while the wild book is anything but 0, and any wild
    // book choice, even 0, is refused while threes play. Joins is refused when players is 3.
    const Row rows[] = {
        {"Play refused beside a 1500 wild book", 2, 1, 0, Threes, 0, true, 2, 1},
        {"Play refused beside a 2000 wild book", 2, 2, 0, Threes, 0, true, 2, 2},
        {"other threes beside a wild book", 2, 1, 0, Threes, 5, false, 5, 1},
        {"wild book refused while threes play", 0, 0, 0, Wild, 1, true, 0, 0},
        {"even No refused while threes play", 0, 0, 0, Wild, 0, true, 0, 0},
        {"wild book once threes do not play", 3, 0, 0, Wild, 2, false, 3, 2},
        {"No again with threes not played", 3, 2, 0, Wild, 0, false, 3, 0},
        {"Play once the wild book is off", 3, 0, 0, Threes, 0, false, 0, 0},
        {"Joins refused with Partners", 1, 0, 3, Joins, 1, true, 1, 0},
        {"Joins taken without Partners", 1, 0, 2, Joins, 2, false, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Set(Threes, r.threes);
        Set(Wild, r.wild);
        Set(Joins, 0);
        Set(Players, r.players);
        // Set does not run the Players handler, so the Partners flag is set by hand to match.
        znkGlobals::Partners = r.players == 3;
        platform.beeps = 0;
        // Records the tag and stored value first, so that a refused choice can be shown to leave
        // both unchanged.
        const int before = Tag(r.rule);
        const int storedBefore = Stored(r.rule);

        EXPECT_TRUE(Choose(r.rule, r.index));
        EXPECT_EQ(platform.beeps, r.refused ? 1 : 0);
        EXPECT_EQ(Tag(Threes), r.threesAfter);
        EXPECT_EQ(Tag(Wild), r.wildAfter);
        EXPECT_EQ(Tag(r.rule), r.refused ? before : r.index);
        // Exactly one item stays checked, and it matches the tag.
        EXPECT_EQ(CheckedItems(r.rule), QList<int>{Tag(r.rule)});
        EXPECT_EQ(Stored(r.rule), r.refused ? storedBefore : r.index);
    }
}

// An accepted choice is stored at once and reaches the table.
TEST_F(RuleChoiceTest, EveryAcceptedChoiceIsStoredAndReachesTheTable)
{
    // Moves threes off "Play" first so that the later wild book choice is accepted.
    Set(Threes, 1);
    struct Row { int rule, index; int row, column; const char* cell; };
    const Row rows[] = {
        {Decks, 2, 0, 2, "Players x2"}, {Rounds, 1, 1, 2, "50/100/150/200"}, {Books, 1, 2, 2, "500/1000"},
        {Threes, 6, 3, 2, "5/500"}, {Discards, 4, 4, 2, "Draw 6"}, {Black, 2, 5, 2, "3/1"},
        {Red, 3, 5, 2, "3/4"}, {Wild, 2, 2, 3, "2"}, {Threes, 0, 3, 0, "6"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << kArrays[r.rule] << " " << r.index);
        platform.beeps = 0;
        EXPECT_TRUE(Choose(r.rule, r.index));
        EXPECT_EQ(Options.Cell(r.row, r.column), QLatin1String(r.cell));
        // The last row, Threes 0, is refused because the wild book stands. Its stored value stays
        // at the 6 saved by the earlier Threes row.
        EXPECT_EQ(Stored(r.rule), r.rule == Threes && r.index == 0 ? 6 : r.index);
    }
    // The last row was refused: the wild book stands.
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_TRUE(game->Books(24)->LockLeft);

    // Speed index 2 sets all three auto timers to 500 ms.
    EXPECT_TRUE(Choose(Speed, 2));
    EXPECT_EQ(Stored(Speed), 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(game->AutoTimer(k)->interval(), 500);
    EXPECT_TRUE(Choose(Joins, 1));
    EXPECT_EQ(Stored(Joins), 1);
}

TEST_F(RuleChoiceTest, PartnersForceJoinsBeforeStartAndCloseThePartnerRows)
{
    // Joins starts at 2 to show that choosing Partners forces it back to 0.
    Set(Joins, 2);
    EXPECT_TRUE(Choose(Players, 3));
    EXPECT_TRUE(znkGlobals::Partners);
    EXPECT_EQ(Tag(Joins), 0);
    EXPECT_EQ(CheckedItems(Joins), QList<int>{0});
    EXPECT_EQ(Stored(Joins), 0);
    EXPECT_EQ(Stored(Players), 3);
    // Partners disables table books 12 to 23, while book 30 stays enabled.
    for (int n = 12; n < 24; ++n)
        EXPECT_FALSE(game->Books(n)->Enabled) << n;
    EXPECT_TRUE(game->Books(30)->Enabled);

    // Partners again stores both again but leaves the table alone.
    game->Books(13)->Enabled = true;
    Set(Joins, 1);
    EXPECT_TRUE(Choose(Players, 3));
    EXPECT_EQ(Stored(Joins), 0);
    EXPECT_EQ(Tag(Joins), 0);
    EXPECT_TRUE(game->Books(13)->Enabled);

    // Back to players on their own: the rows open, Joins keeps "before Start" and may change.
    EXPECT_TRUE(Choose(Players, 1));
    EXPECT_FALSE(znkGlobals::Partners);
    EXPECT_EQ(Tag(Joins), 0);
    for (int n : {13, 23, 37, 47})
        EXPECT_TRUE(game->Books(n)->Enabled) << n;
    platform.beeps = 0;
    EXPECT_TRUE(Choose(Joins, 2));
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_EQ(Tag(Joins), 2);

    // Between players on their own nothing goes to the table.
    game->Books(13)->Enabled = false;
    EXPECT_TRUE(Choose(Players, 2));
    EXPECT_FALSE(game->Books(13)->Enabled);
    EXPECT_EQ(Tag(Joins), 2);
}

TEST_F(RuleChoiceTest, TheRuleMenusFollowThePageAndTheHostingState)
{
    struct Row { int page; bool host, gameOn; bool rules, joinsAndSpeed; };
    // Rules 0 to 8 are enabled only on the Host page while neither hosting nor playing. Joins and
    // Speed are enabled on the Host page whatever the state. On the Join page every item is
    // disabled. Submenus and chat choices stay enabled.
    const Row rows[] = {
        {0, false, false, false, false}, {0, true, true, false, false}, {1, false, false, true, true},
        {1, true, false, false, true}, {1, false, true, false, true}, {1, true, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "page " << r.page << " host " << r.host << " game " << r.gameOn);
        login->ConnectPanel()->SetValue(r.page);
        znkGlobals::isHost = r.host;
        znkGlobals::GameOn = r.gameOn;
        login->MenuBar()->PrepareMenus();
        for (int rule = 0; rule < 11; ++rule) {
            const bool expected = rule >= Joins ? r.joinsAndSpeed : r.rules;
            for (int k = 0; k < Parent(rule)->Count(); ++k)
                EXPECT_EQ(Parent(rule)->Item(k)->Enabled(), expected) << kArrays[rule] << " " << k;
            EXPECT_TRUE(Parent(rule)->Enabled());
        }
        EXPECT_TRUE(login->ChatPref(0)->Enabled());
        EXPECT_TRUE(login->ChatPref(1)->Enabled());
    }
    // Puts back the globals and the page, which the loop changed.
    znkGlobals::isHost = false;
    znkGlobals::GameOn = false;
    login->ConnectPanel()->SetValue(0);
}

TEST_F(RuleChoiceTest, TheChatChoiceIsStoredAsZeroOrOne)
{
    // Going 1, 0, 1, 1 shows the stored value follows each choice, and that choosing the current
    // value again keeps "1".
    const std::pair<int, const char*> rows[] = {{1, "1"}, {0, "0"}, {1, "1"}, {1, "1"}};
    for (const auto& [index, stored] : rows) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(login->MenuBar()->Find(QStringLiteral("ChatPref"), index)->Trigger());
        EXPECT_EQ(run.Pref(QStringLiteral("Chat")).toString(), QLatin1String(stored));
        EXPECT_EQ(login->ChatMenu()->Tag.toString(), QLatin1String(stored));
        EXPECT_EQ(login->ChatPref(index)->Checked(), true);
        EXPECT_EQ(login->ChatPref(1 - index)->Checked(), false);
    }
}

// An index the submenu does not have changes nothing.
TEST_F(RuleChoiceTest, AnIndexOutsideTheSubmenuChangesNothing)
{
    // Member-function pointers in kArrays order, called directly because Find cannot reach an
    // index the submenu lacks.
    bool (Login::*handlers[])(int) = {&Login::DecksPref_Action, &Login::rPointsPref_Action, &Login::bPointsPref_Action,
                                      &Login::ThreesPref_Action, &Login::DiscardPref_Action, &Login::BlackPref_Action,
                                      &Login::RedPref_Action, &Login::WildPref_Action, &Login::MaxPref_Action,
                                      &Login::JoinPref_Action, &Login::SpeedPref_Action};
    Set(Threes, 2);
    for (int rule = 0; rule < 11; ++rule) {
        // -1, one past the last item, and 100 all lie outside each submenu. Each handler still
        // returns true but leaves the tag and check mark alone.
        for (int index : {-1, Parent(rule)->Count(), 100}) {
            SCOPED_TRACE(testing::Message() << kArrays[rule] << " " << index);
            const int before = Tag(rule);
            EXPECT_TRUE((login->*handlers[rule])(index));
            EXPECT_EQ(Tag(rule), before);
            EXPECT_EQ(CheckedItems(rule), QList<int>{before});
        }
    }
    // An out-of-range MaxPref call leaves Partners off.
    EXPECT_FALSE(znkGlobals::Partners);
}

} // namespace

/*
 * Checks the game window's menu bar against a fixed table and against the enabling rules. The
 * tests take the bar from the single Game window and flatten it with Walk. They compare each item
 * with the kBar row at the same position: name, index, text, shortcut, auto-enable, parent,
 * separator state and check mark. Other tests write the shared znkGlobals hosting state, then call
 * PrepareMenus or emit a menu's aboutToShow, and read back each item's Enabled flag. The fixture
 * snapshots those globals in SetUp and writes them back in TearDown, so the rows of one test never
 * leak into the next through the shared window.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include "gamewindow/Game.h"
#include "gamewindow/GameMenubar.h"
#include "shell/EditMenuItem.h"
#include "shell/MenuItem.h"
#include "shell/QuitMenuItem.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"

namespace {

// One expected menu item. kBar lists the rows in the exact order Walk visits the items, so a row's
// position in the table is the item's position in the walk.
struct ItemRow
{
    const char* menu;   // the menu or submenu it sits in ("" for a title)
    const char* name;
    // -1 for a plain item. For a member of a control array such as SizePref, it is the 0-based
    // position inside that array, which is how the three SizePref rows are told apart.
    int index;
    const char* text;
    // Written with Cmd; the test rewrites it to Ctrl before comparing it with the QAction's key
    // sequence.
    const char* shortcut;
    // Expected AutoEnable(). It is false only for the four Game commands and the separator between
    // Next Round and Start Game.
    bool autoEnable;
};

// The bar in order, as the design lists it.
const ItemRow kBar[] = {
    {"", "FileMenu", -1, "&File", "", true},
    {"FileMenu", "FileConnect", -1, "Connect...", "Cmd+N", true},
    {"FileMenu", "UntitledMenu2", -1, "-", "", true},
    {"FileMenu", "FileSize", -1, "Size", "", true},
    {"FileSize", "SizePref", 0, "Small", "", true},
    {"FileSize", "SizePref", 1, "Medium", "", true},
    {"FileSize", "SizePref", 2, "Large", "", true},
    {"FileMenu", "FileSound", -1, "Sound", "", true},
    {"FileSound", "SoundPref", 0, "On", "", true},
    {"FileSound", "SoundPref", 1, "Off", "", true},
    {"FileMenu", "FilePartnerFoot", -1, "Partner Foot", "", true},
    {"FilePartnerFoot", "FootPref", 0, "Required", "", true},
    {"FilePartnerFoot", "FootPref", 1, "Optional", "", true},
    {"FileMenu", "UntitledSeparator", -1, "-", "", true},
    {"FileMenu", "FileAboutZNK", -1, "About ZNK...", "", true},
    {"FileMenu", "FileQuit", -1, "Quit", "Cmd+Q", true},
    {"", "EditMenu", -1, "&Edit", "", true},
    {"EditMenu", "EditCut", -1, "Cut", "Cmd+X", true},
    {"EditMenu", "EditCopy", -1, "Copy", "Cmd+C", true},
    {"EditMenu", "EditPaste", -1, "Paste", "Cmd+V", true},
    {"EditMenu", "EditClear", -1, "Clear", "", true},
    {"", "GameMenu", -1, "Game", "", true},
    {"GameMenu", "NextRound", -1, "Next Round", "", false},
    {"GameMenu", "UntitledMenu1", -1, "-", "", false},
    {"GameMenu", "GameStart", -1, "Start Game", "", false},
    {"GameMenu", "GameStop", -1, "Stop Game", "", false},
    {"GameMenu", "UntitledMenu0", -1, "-", "", true},
    {"GameMenu", "AddAuto", -1, "Add AutoPlayer", "", false},
};

// Preorder depth-first walk that appends each child and then all of that child's descendants
// before moving to the next sibling. A submenu's own entry is therefore followed directly by its
// items (FileSize, then SizePref 0..2). The starting item itself is never appended, so walking the
// bar yields the three titles and everything under them, but not the bar.
void Walk(MenuItem* item, QList<MenuItem*>& out)
{
    for (int i = 0; i < item->Count(); ++i) {
        out.append(item->Item(i));
        Walk(item->Item(i), out);
    }
}

class GameMenubarTest : public ::testing::Test
{
protected:
    // Game::Instance() hands every test the same window, so anything a test changes on it stays
    // for later tests unless TearDown restores it.
    void SetUp() override
    {
        game = Game::Instance();
        bar = game->MenuBar();
        // Brace order must match the field order of Saved: isHost, gameOn, roundOn, roundIdx,
        // maxUsers, players.
        saved = {znkGlobals::isHost, znkGlobals::GameOn, znkGlobals::RoundOn, znkGlobals::RoundIdx,
                 znkGlobals::MaxUsers, znkGlobals::PlayerList};
    }
    void TearDown() override
    {
        znkGlobals::isHost = saved.isHost;
        znkGlobals::GameOn = saved.gameOn;
        znkGlobals::RoundOn = saved.roundOn;
        znkGlobals::RoundIdx = saved.roundIdx;
        znkGlobals::MaxUsers = saved.maxUsers;
        znkGlobals::PlayerList = saved.players;
    }
    struct Saved
    {
        bool isHost, gameOn, roundOn;
        int32_t roundIdx, maxUsers;
        // One name per seat, four seats, matching PlayerList; an empty string marks a free seat in
        // the enabling test.
        std::array<QString, 4> players;
    } saved{};
    Game* game = nullptr;
    MenuItem* bar = nullptr;
    // A fresh fake for each test; the screen-size test writes its screenHeight before preparing
    // the menus.
    FakePlatform platform;
};

TEST_F(GameMenubarTest, TheWindowShowsTheOneGameBar)
{
    // The window's bar and the GameMenubar accessor must be one object, and repeated calls must
    // not build a second bar.
    EXPECT_EQ(bar, GameMenubar::Instance());
    EXPECT_EQ(GameMenubar::Instance(), GameMenubar::Instance());
    QStringList titles;
    for (QAction* a : game->menuBar()->actions())
        titles << a->text();
    // The titles keep their & mnemonic markers, since QAction::text() returns the text as set.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("Game")}));
}

TEST_F(GameMenubarTest, TheBarHoldsEveryItemInOrder)
{
    QList<MenuItem*> all;
    Walk(bar, all);
    // ASSERT rather than EXPECT, so that the loop below never indexes past the end of kBar when
    // the bar has more items than the table.
    ASSERT_EQ(all.size(), int(std::size(kBar)));
    for (int i = 0; i < all.size(); ++i) {
        const ItemRow& r = kBar[i];
        MenuItem* m = all[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(m->Name(), QLatin1String(r.name));
        EXPECT_EQ(m->Index(), r.index);
        EXPECT_EQ(m->Text(), QLatin1String(r.text));
        EXPECT_EQ(m->KeyboardShortcut(), QLatin1String(r.shortcut));
        EXPECT_EQ(m->AutoEnable(), r.autoEnable);
        // A row with an empty menu is a top-level title, whose parent is the bar itself, named
        // GameMenubar.
        EXPECT_EQ(m->Parent()->Name(), *r.menu ? QLatin1String(r.menu) : QStringLiteral("GameMenubar"));
        // An item counts as a separator exactly when its text is "-", and its QAction must agree.
        EXPECT_EQ(m->IsSeparator(), QLatin1String(r.text) == QLatin1String("-"));
        EXPECT_EQ(m->action()->isSeparator(), m->IsSeparator());
        // The platform's Cmd is Ctrl here.
        const QString expected = QString::fromLatin1(r.shortcut).replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
        EXPECT_EQ(m->action()->shortcut(), QKeySequence(expected));
        // Built without check marks; the table's Open then checks the preferences in force,
        // without stored ones the first item of Size, Sound and Partner Foot.
        const QString name = QLatin1String(r.name);
        const bool preference = name == QLatin1String("SizePref") || name == QLatin1String("SoundPref")
                                || name == QLatin1String("FootPref");
        EXPECT_EQ(m->Checked(), preference && r.index == 0);
    }
}

TEST_F(GameMenubarTest, TheQuitAndEditItemsAreTheStandardOnes)
{
    // dynamic_cast yields nullptr unless the item really is the standard Quit class.
    EXPECT_NE(dynamic_cast<QuitMenuItem*>(game->FileQuit()), nullptr);
    const struct { MenuItem* item; EditMenuItem::Command kind; } edits[] = {
        {game->EditCut(), EditMenuItem::Cut},
        {game->EditCopy(), EditMenuItem::Copy},
        {game->EditPaste(), EditMenuItem::Paste},
        {game->EditClear(), EditMenuItem::Clear},
    };
    for (const auto& e : edits) {
        auto* edit = dynamic_cast<EditMenuItem*>(e.item);
        // ASSERT stops the test before Kind() would be called through a null pointer.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Kind(), e.kind);
    }
}

TEST_F(GameMenubarTest, TheAccessorsFindTheirItems)
{
    struct Row { MenuItem* item; const char* name; int index; };
    const Row rows[] = {
        {game->GameMenu(), "GameMenu", -1},       {game->AddAuto(), "AddAuto", -1},
        {game->UntitledMenu0(), "UntitledMenu0", -1}, {game->GameStop(), "GameStop", -1},
        {game->GameStart(), "GameStart", -1},     {game->UntitledMenu1(), "UntitledMenu1", -1},
        {game->NextRound(), "NextRound", -1},     {game->EditMenu(), "EditMenu", -1},
        {game->EditClear(), "EditClear", -1},     {game->EditPaste(), "EditPaste", -1},
        {game->EditCopy(), "EditCopy", -1},       {game->EditCut(), "EditCut", -1},
        {game->FileMenu(), "FileMenu", -1},       {game->FileQuit(), "FileQuit", -1},
        {game->FileAboutZNK(), "FileAboutZNK", -1}, {game->UntitledSeparator(), "UntitledSeparator", -1},
        {game->FilePartnerFoot(), "FilePartnerFoot", -1}, {game->FootPref(1), "FootPref", 1},
        {game->FileSound(), "FileSound", -1},     {game->SoundPref(0), "SoundPref", 0},
        {game->FileSize(), "FileSize", -1},       {game->SizePref(2), "SizePref", 2},
        {game->UntitledMenu2(), "UntitledMenu2", -1}, {game->FileConnect(), "FileConnect", -1},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.item, nullptr) << r.name;
        EXPECT_EQ(r.item->Name(), QLatin1String(r.name));
        EXPECT_EQ(r.item->Index(), r.index);
    }
    // SizePref holds three items (0..2), while SoundPref and FootPref hold two each (0..1). The
    // accessors return nullptr for any index outside that range, negative included.
    EXPECT_EQ(game->SizePref(1)->Text(), QStringLiteral("Medium"));
    EXPECT_EQ(game->SizePref(3), nullptr);
    EXPECT_EQ(game->SoundPref(-1), nullptr);
    EXPECT_EQ(game->FootPref(2), nullptr);
}

// The three preference arrays each count as one name, so nine names cover fourteen items. Cut,
// Copy, Paste, Clear and Quit are the standard item classes checked above and must have no handler
// bound by name.
TEST_F(GameMenubarTest, NineHandlersAreBoundByItemName)
{
    const char* const bound[] = {"GameStart", "GameStop", "FileConnect", "NextRound", "FileAboutZNK",
                                 "AddAuto", "SizePref", "SoundPref", "FootPref"};
    for (const char* name : bound)
        EXPECT_TRUE(bar->HasHandler(QLatin1String(name))) << name;
    for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditClear", "FileQuit"})
        EXPECT_FALSE(bar->HasHandler(QLatin1String(name))) << name;
}

// The rules the rows encode are as follows. Start is enabled for a host with no game. Add
// AutoPlayer also needs a free seat: 3 seated of 4 enables it, 4 of 4 or 2 of 2 does not. Stop is
// enabled for a host with a game on. Next Round needs a host, a game on, no round in play and a
// round index below 4. So round 1 or 3 between rounds enables it, but round 4 scored does not. A
// player who does not host gets none of them.
TEST_F(GameMenubarTest, TheGameMenuIsEnabledByTheHostingState)
{
    struct Row
    {
        const char* state;
        bool isHost, gameOn, roundOn;
        int roundIdx, seated, maxUsers;
        bool nextRound, start, stop, addAuto;
    };
    const Row rows[] = {
        {"neither hosting nor joined", false, false, false, 0, 1, 0, false, false, false, false},
        {"joined player in a game", false, true, true, 2, 3, 0, false, false, false, false},
        {"joined player between rounds", false, true, false, 2, 3, 0, false, false, false, false},
        {"host, no game, alone", true, false, false, 0, 1, 4, false, true, false, true},
        {"host, no game, one seat free", true, false, false, 0, 3, 4, false, true, false, true},
        {"host, no game, table full", true, false, false, 0, 4, 4, false, true, false, false},
        {"host, no game, two-seat table full", true, false, false, 0, 2, 2, false, true, false, false},
        {"host, round 1 in play", true, true, true, 1, 2, 3, false, false, true, false},
        {"host, between rounds 1 and 2", true, true, false, 1, 2, 3, true, false, true, false},
        {"host, between rounds 3 and 4", true, true, false, 3, 2, 3, true, false, true, false},
        {"host, round 4 in play", true, true, true, 4, 2, 3, false, false, true, false},
        {"host, round 4 scored", true, true, false, 4, 2, 3, false, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        znkGlobals::isHost = r.isHost;
        znkGlobals::GameOn = r.gameOn;
        znkGlobals::RoundOn = r.roundOn;
        znkGlobals::RoundIdx = r.roundIdx;
        znkGlobals::MaxUsers = r.maxUsers;
        // Seats below the seated count get names P0, P1 and so on, and the rest are cleared. For
        // example, seated 3 fills seats 0 to 2 and leaves seat 3 free.
        for (int s = 0; s < 4; ++s)
            znkGlobals::PlayerList[s] = s < r.seated ? QStringLiteral("P%1").arg(s) : QString();
        // Recomputes every item's Enabled flag from the globals just written.
        bar->PrepareMenus();
        EXPECT_EQ(game->NextRound()->Enabled(), r.nextRound);
        EXPECT_EQ(game->GameStart()->Enabled(), r.start);
        EXPECT_EQ(game->GameStop()->Enabled(), r.stop);
        EXPECT_EQ(game->AddAuto()->Enabled(), r.addAuto);
        // The separator between Next Round and Start Game stays disabled whatever the state.
        EXPECT_FALSE(game->UntitledMenu1()->Enabled());
        // The File and Edit commands stay enabled in every state.
        for (MenuItem* m : {game->FileConnect(), game->FileAboutZNK(), game->FileQuit(), game->SizePref(0),
                            game->SoundPref(1), game->FootPref(0), game->EditCopy(), game->FileSize()})
            EXPECT_TRUE(m->Enabled()) << m->Name().toStdString();
        // What the user sees follows the rules.
        EXPECT_EQ(game->GameStart()->action()->isEnabled(), r.start);
        // The Game title stays enabled even in the rows where all four of its commands are
        // disabled.
        EXPECT_TRUE(game->GameMenu()->menu()->menuAction()->isEnabled());
    }
}

TEST_F(GameMenubarTest, OpeningAMenuRunsTheEnablingRules)
{
    znkGlobals::isHost = true;
    znkGlobals::GameOn = false;
    // Disabling Start by hand shows that opening the menu recomputes the flag rather than leaving
    // the stale value.
    game->GameStart()->SetEnabled(false);
    // invokeMethod emits the signal synchronously; it returns false if the menu has no such
    // signal, hence the ASSERT.
    ASSERT_TRUE(QMetaObject::invokeMethod(game->GameMenu()->menu(), "aboutToShow"));
    EXPECT_TRUE(game->GameStart()->Enabled());
    znkGlobals::isHost = false;
    // Opening the File menu also updates Start Game in the Game menu, so the rules run over the
    // whole bar and not just the menu being opened.
    ASSERT_TRUE(QMetaObject::invokeMethod(game->FileMenu()->menu(), "aboutToShow"));
    EXPECT_FALSE(game->GameStart()->Enabled());
}

TEST_F(GameMenubarTest, SizeItemsCanBeChosenOnEveryScreen)
{
    // Heights on both sides of 700 and 768; every Size choice must stay enabled at each of them.
    for (int height : {600, 699, 700, 767, 768, 1080}) {
        platform.screenHeight = height;
        bar->PrepareMenus();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(game->SizePref(i)->Enabled()) << height << " " << i;
    }
}

} // namespace

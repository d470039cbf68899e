/*
 * Checks the shape and wiring of the login menu bar, a MenuItem tree reached through
 * LoginMenubar::Instance. The kMenus and kRules tables spell out every expected title, item name,
 * index, caption, shortcut and auto-enable flag. Walk flattens the tree depth-first so the tree
 * can be compared with the tables row by row. The free tests inspect the bar itself, and the first
 * of them rebuilds it from scratch. The fixture tests open the Login window and check that the
 * window, AppMenus and the bar hand out the same items, that handlers are bound, and that
 * PrepareMenus enables the menus.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "shell/AppMenus.h"
#include "loginwindow/Login.h"
#include "shell/LoginMenubar.h"
#include "shell/EditMenuItem.h"
#include "shell/MenuItem.h"
#include "shell/QuitMenuItem.h"

namespace {

// One expected item. menu is the parent's name and is empty for top-level titles. index is the
// position within an item array that shares one name, or -1 for a lone item. The shortcut uses the
// Cmd+ spelling.
struct ItemRow
{
    const char* menu;
    const char* name;
    int index;
    const char* text;
    const char* shortcut;
    bool autoEnable;
};

// File, Edit and Chat, in order.
const ItemRow kMenus[] = {
    {"", "FileMenu", -1, "&File", "", true},
    {"FileMenu", "FileAboutZNK", -1, "About ZNK...", "", true},
    {"FileMenu", "FileQuit", -1, "Quit", "Cmd+Q", true},
    {"", "EditMenu", -1, "&Edit", "", false},
    {"EditMenu", "EditCut", -1, "Cut", "Cmd+X", true},
    {"EditMenu", "EditCopy", -1, "Copy", "Cmd+C", true},
    {"EditMenu", "EditPaste", -1, "Paste", "Cmd+V", true},
    {"EditMenu", "EditClear", -1, "Clear", "", true},
    {"", "OptionsMenu", -1, "Options", "", false},
    {"", "ChatMenu", -1, "Chat", "", true},
    {"ChatMenu", "ChatPref", 0, "On", "", true},
    {"ChatMenu", "ChatPref", 1, "Off", "", true},
};

// One rule submenu: parent is the submenu's name and caption its title. items is the single name
// shared by all of its entries, and texts lists their captions in index order.
struct RuleRow
{
    const char* parent;
    const char* caption;
    const char* items;
    QStringList texts;
};

// The rule submenus in OptionIndex order. The texts are read back as data, so they are
// spelled out here rather than taken from the program's own table.
const RuleRow kRules[] = {
    {"DecksOption", "Decks", "DecksPref", {"Players", "Players +1", "Players x2"}},
    {"rPointsOption", "Rounds", "rPointsPref", {"50/90/120/150", "50/100/150/200"}},
    {"bPointsOption", "Books", "bPointsPref", {"300/500", "500/1000"}},
    {"ThreesOption", "Threes", "ThreesPref", {"Play", "0/100", "0/300", "0/500", "5/100", "5/300", "5/500"}},
    {"DiscardOption", "Discards", "DiscardPref",
     {"No Draw", "Draw 3", "Draw 4", "Draw 5", "Draw 6", "Draw 7", "Draw 8", "Draw All"}},
    {"BlackOption", "BlackBooks", "BlackPref", {"1", "2", "3", "4"}},
    {"RedOption", "RedBooks", "RedPref", {"1", "2", "3", "4"}},
    {"WildOption", "WildBook", "WildPref", {"No", "1500", "2000"}},
    {"MaxOption", "Players", "MaxPref", {"2", "3", "4", "Partners"}},
    {"JoinOption", "Joins", "JoinPref", {"before Start", "after Round", "after Game"}},
    {"SpeedOption", "AutoSpeed", "SpeedPref", {"Decaffinated", "Mountain Blend", "Expresso"}},
};

// Appends each child before that child's own children, giving a depth-first preorder. The item
// passed in is not itself added, so walking FileMenu yields FileAboutZNK and then FileQuit.
void Walk(MenuItem* item, QList<MenuItem*>& out)
{
    for (int i = 0; i < item->Count(); ++i) {
        out.append(item->Item(i));
        Walk(item->Item(i), out);
    }
}

TEST(LoginMenubarTest, AFreshBarHasNoCheckMarkAndNoTag)
{
    // Releasing the bar while the window holds it would pull it out from under the window, so the
    // test is skipped whenever a Login window exists.
    if (Login::Exists())
        GTEST_SKIP() << "the Login window holds the bar";
    // Release followed by Instance yields a newly built bar, free of check marks or tags that
    // earlier tests may have set.
    LoginMenubar::Release();
    MenuItem* bar = LoginMenubar::Instance();
    QList<MenuItem*> all;
    Walk(bar, all);
    // The total is 4 titles, 8 items under File (2), Edit (4) and Chat (2), 11 rule submenus and
    // their 43 entries, which makes 66.
    EXPECT_EQ(all.size(), 4 + 8 + 11 + 43);
    for (MenuItem* m : all) {
        EXPECT_FALSE(m->Checked()) << m->Name().toStdString();
        EXPECT_FALSE(m->Tag.isValid()) << m->Name().toStdString();
        EXPECT_EQ(m->TagNumber(), 0);
    }
}

TEST(LoginMenubarTest, FileEditAndChatHoldTheirItemsInOrder)
{
    // There is no Release here, so this may be the bar built by the earlier test or the one the
    // window holds.
    MenuItem* bar = LoginMenubar::Instance();
    QStringList titles;
    for (int i = 0; i < bar->Count(); ++i)
        titles << bar->Item(i)->Text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "Options", "Chat"}));

    QList<MenuItem*> all;
    for (const char* title : {"FileMenu", "EditMenu", "OptionsMenu", "ChatMenu"}) {
        MenuItem* t = bar->Find(QLatin1String(title));
        all.append(t);
        // The Options descendants are skipped, which leaves exactly the 12 rows of kMenus; the
        // rule entries are covered by kRules instead.
        if (QLatin1String(title) != QLatin1String("OptionsMenu"))
            Walk(t, all);
    }
    ASSERT_EQ(all.size(), int(std::size(kMenus)));
    for (int i = 0; i < all.size(); ++i) {
        const ItemRow& r = kMenus[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(all[i]->Name(), QLatin1String(r.name));
        EXPECT_EQ(all[i]->Index(), r.index);
        EXPECT_EQ(all[i]->Text(), QLatin1String(r.text));
        EXPECT_EQ(all[i]->KeyboardShortcut(), QLatin1String(r.shortcut));
        EXPECT_EQ(all[i]->AutoEnable(), r.autoEnable);
        EXPECT_FALSE(all[i]->IsSeparator());
        // The table's Cmd+ spelling is compared in Ctrl+ form against the QAction. An empty
        // shortcut gives an empty QKeySequence, so items listed without a shortcut must have none.
        const QString keys = QString::fromLatin1(r.shortcut).replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
        EXPECT_EQ(all[i]->action()->shortcut(), QKeySequence(keys));
        // Top-level titles have an empty menu field, so their parent is not checked.
        if (*r.menu) {
            EXPECT_EQ(all[i]->Parent()->Name(), QLatin1String(r.menu));
        }
    }
    // Quit must be a QuitMenuItem and the four Edit items EditMenuItems, not plain MenuItems.
    EXPECT_NE(dynamic_cast<QuitMenuItem*>(bar->Find(QStringLiteral("FileQuit"))), nullptr);
    for (const char* edit : {"EditCut", "EditCopy", "EditPaste", "EditClear"})
        EXPECT_NE(dynamic_cast<EditMenuItem*>(bar->Find(QLatin1String(edit))), nullptr) << edit;
}

TEST(LoginMenubarTest, TheOptionsMenuHoldsTheElevenRuleSubmenus)
{
    MenuItem* options = LoginMenubar::Instance()->Child(QStringLiteral("OptionsMenu"));
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->Count(), 11);
    int total = 0;
    // Submenus are matched to kRules by position, so the table's order must follow the Options
    // menu's order.
    for (int n = 0; n < 11; ++n) {
        const RuleRow& r = kRules[n];
        MenuItem* parent = options->Item(n);
        SCOPED_TRACE(r.parent);
        EXPECT_EQ(parent->Name(), QLatin1String(r.parent));
        EXPECT_EQ(parent->Text(), QLatin1String(r.caption));
        EXPECT_TRUE(parent->AutoEnable());
        EXPECT_EQ(parent->KeyboardShortcut(), QString());
        // Asserting the count here stops the test before r.texts could be indexed past its end.
        ASSERT_EQ(parent->Count(), r.texts.size());
        for (int k = 0; k < parent->Count(); ++k) {
            MenuItem* item = parent->Item(k);
            EXPECT_EQ(item->Name(), QLatin1String(r.items));
            EXPECT_EQ(item->Index(), k);
            EXPECT_EQ(item->Text(), r.texts[k]);
            EXPECT_FALSE(item->AutoEnable());
            EXPECT_EQ(item->KeyboardShortcut(), QString());
        }
        total += parent->Count();
    }
    EXPECT_EQ(total, 43);
    // These counts restate the sizes of the texts lists independently: 3+2+2+7+8+4+4+3+4+3+3 makes
    // 43.
    const int counts[] = {3, 2, 2, 7, 8, 4, 4, 3, 4, 3, 3};
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ(options->Item(n)->Count(), counts[n]) << n;
    // "Players" stands twice; items are never found by their text.
    EXPECT_EQ(options->Item(8)->Name(), QStringLiteral("MaxOption"));
    EXPECT_EQ(options->Item(8)->Text(), QStringLiteral("Players"));
    EXPECT_EQ(options->Item(0)->Item(0)->Text(), QStringLiteral("Players"));
}

TEST(LoginMenubarTest, ASearchByNameAndIndexFindsExactlyOneItem)
{
    MenuItem* bar = LoginMenubar::Instance();
    // A null text marks a lookup that must fail. Index 3 is past DecksPref's three entries, index
    // 2 is past ChatPref's two, and the last name does not exist.
    struct Row { const char* name; int index; const char* text; };
    const Row rows[] = {
        {"DecksPref", 2, "Players x2"},   {"DiscardPref", 7, "Draw All"}, {"MaxPref", 3, "Partners"},
        {"SpeedPref", 1, "Mountain Blend"}, {"ThreesPref", 5, "5/300"},  {"ChatPref", 1, "Off"},
        {"JoinOption", -1, "Joins"},      {"FileQuit", -1, "Quit"},
        {"DecksPref", 3, nullptr},        {"ChatPref", 2, nullptr},       {"NoSuchItem", -1, nullptr},
    };
    for (const Row& r : rows) {
        // Find matches on both name and index; a lone item is found with index -1.
        MenuItem* hit = bar->Find(QLatin1String(r.name), r.index);
        if (!r.text) {
            EXPECT_EQ(hit, nullptr) << r.name << " " << r.index;
            continue;
        }
        ASSERT_NE(hit, nullptr) << r.name << " " << r.index;
        EXPECT_EQ(hit->Text(), QLatin1String(r.text));
    }
    // Every Name belongs to one item, or to the members of one item array.
    QList<MenuItem*> all;
    Walk(bar, all);
    for (MenuItem* m : all) {
        // Every item sharing a name must share a parent, and a lone item (index below 0) must be
        // the only match for its name.
        const QList<MenuItem*> same = bar->FindAll(m->Name());
        for (MenuItem* other : same)
            EXPECT_EQ(other->Parent(), m->Parent()) << m->Name().toStdString();
        if (m->Index() < 0) {
            EXPECT_EQ(same.size(), 1) << m->Name().toStdString();
        }
    }
}

class LoginBarOnWindowTest : public ::testing::Test
{
protected:
    // Each test gets the window from Login::Instance. The bar it holds is shared, so tests restore
    // anything they change.
    void SetUp() override { login = Login::Instance(); }
    Login* login = nullptr;
};

TEST_F(LoginBarOnWindowTest, TheApplicationsBarIsTheLoginWindowsBar)
{
    // Instance hands back the same object on every call.
    EXPECT_EQ(LoginMenubar::Instance(), LoginMenubar::Instance());
    EXPECT_EQ(login->MenuBar(), LoginMenubar::Instance());
    EXPECT_EQ(AppMenus::Bar(), LoginMenubar::Instance());
    QStringList titles;
    // The QMenuBar's actions carry the same four titles in order, so the MenuItem tree is what the
    // window displays.
    for (QAction* a : login->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "Options", "Chat"}));
}

TEST_F(LoginBarOnWindowTest, TheApplicationWideAccessorsSeeTheWindowsItems)
{
    // app points to an AppMenus accessor. It is called twice below to check that it returns the
    // same item each time.
    struct Row { MenuItem* (*app)(); MenuItem* window; const char* name; };
    const Row rows[] = {
        {&AppMenus::ChatMenu, login->ChatMenu(), "ChatMenu"},
        {&AppMenus::JoinOption, login->JoinOption(), "JoinOption"},
        {&AppMenus::WildOption, login->WildOption(), "WildOption"},
        {&AppMenus::RedOption, login->RedOption(), "RedOption"},
        {&AppMenus::BlackOption, login->BlackOption(), "BlackOption"},
    };
    for (const Row& r : rows) {
        MenuItem* item = r.app();
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item, r.window) << r.name;
        EXPECT_EQ(item->Name(), QLatin1String(r.name));
        EXPECT_EQ(r.app(), item) << r.name;
    }
    // A Tag and a check mark set through the window are what the game code reads.
    const QVariant saved = login->JoinOption()->Tag;
    login->JoinOption()->Tag = 2;
    EXPECT_EQ(AppMenus::JoinOption()->TagNumber(), 2);
    login->JoinOption()->Tag = saved;
    login->WildPref(1)->SetChecked(true);
    EXPECT_TRUE(AppMenus::WildOption()->Item(1)->Checked());
    // SetChecked also sets the checked state of the item's QAction.
    EXPECT_TRUE(login->WildPref(1)->action()->isChecked());
    login->WildPref(1)->SetChecked(false);
}

TEST_F(LoginBarOnWindowTest, TheWindowsAccessorsFindEveryItem)
{
    struct Row { MenuItem* item; const char* name; int index; };
    const Row rows[] = {
        {login->FileMenu(), "FileMenu", -1},       {login->FileAboutZNK(), "FileAboutZNK", -1},
        {login->FileQuit(), "FileQuit", -1},       {login->EditMenu(), "EditMenu", -1},
        {login->EditCut(), "EditCut", -1},         {login->EditCopy(), "EditCopy", -1},
        {login->EditPaste(), "EditPaste", -1},     {login->EditClear(), "EditClear", -1},
        {login->ChatMenu(), "ChatMenu", -1},       {login->ChatPref(1), "ChatPref", 1},
        {login->OptionsMenu(), "OptionsMenu", -1}, {login->DecksOption(), "DecksOption", -1},
        {login->DecksPref(2), "DecksPref", 2},     {login->rPointsOption(), "rPointsOption", -1},
        {login->rPointsPref(1), "rPointsPref", 1}, {login->bPointsOption(), "bPointsOption", -1},
        {login->bPointsPref(0), "bPointsPref", 0}, {login->ThreesOption(), "ThreesOption", -1},
        {login->ThreesPref(6), "ThreesPref", 6},   {login->DiscardOption(), "DiscardOption", -1},
        {login->DiscardPref(7), "DiscardPref", 7}, {login->BlackOption(), "BlackOption", -1},
        {login->BlackPref(3), "BlackPref", 3},     {login->RedOption(), "RedOption", -1},
        {login->RedPref(0), "RedPref", 0},         {login->WildOption(), "WildOption", -1},
        {login->WildPref(2), "WildPref", 2},       {login->MaxOption(), "MaxOption", -1},
        {login->MaxPref(3), "MaxPref", 3},         {login->JoinOption(), "JoinOption", -1},
        {login->JoinPref(1), "JoinPref", 1},       {login->SpeedOption(), "SpeedOption", -1},
        {login->SpeedPref(2), "SpeedPref", 2},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.item, nullptr) << r.name << " " << r.index;
        EXPECT_EQ(r.item->Name(), QLatin1String(r.name));
        EXPECT_EQ(r.item->Index(), r.index);
    }
    // An index past the last entry, or a negative one, yields nullptr rather than any item.
    EXPECT_EQ(login->DecksPref(3), nullptr);
    EXPECT_EQ(login->SpeedPref(-1), nullptr);
}

TEST_F(LoginBarOnWindowTest, TheWindowBindsAboutAndEveryItemArray)
{
    MenuItem* bar = login->MenuBar();
    // About and all twelve item arrays (ChatPref and the eleven rule arrays) have handlers bound
    // on the bar.
    for (const char* name : {"FileAboutZNK", "rPointsPref", "bPointsPref", "ThreesPref", "DiscardPref", "MaxPref",
                             "ChatPref", "DecksPref", "JoinPref", "BlackPref", "RedPref", "WildPref", "SpeedPref"})
        EXPECT_TRUE(bar->HasHandler(QLatin1String(name))) << name;
    // The Quit and Edit items have no handler registered on the bar.
    for (const char* name : {"FileQuit", "EditCut", "EditCopy", "EditPaste", "EditClear"})
        EXPECT_FALSE(bar->HasHandler(QLatin1String(name))) << name;
}

TEST_F(LoginBarOnWindowTest, TheRuleMenusOpenWhateverTheirTitlesAutoEnable)
{
    MenuItem* bar = login->MenuBar();
    // OptionsMenu and EditMenu are listed in kMenus with AutoEnable false, yet after PrepareMenus
    // both are enabled, as are the rule submenus and entries below them.
    bar->PrepareMenus();
    EXPECT_TRUE(login->OptionsMenu()->Enabled());
    EXPECT_TRUE(login->OptionsMenu()->menu()->menuAction()->isEnabled());
    EXPECT_TRUE(login->EditMenu()->menu()->menuAction()->isEnabled());
    for (int n = 0; n < 11; ++n)
        EXPECT_TRUE(login->OptionsMenu()->Item(n)->Enabled()) << n;
    EXPECT_TRUE(login->ChatPref(0)->Enabled());
    EXPECT_TRUE(login->EditCut()->Enabled());
}

} // namespace

/*
 * Tests the MenuItem tree and EditMenuItem::Apply. The fixture builds a bar holding an Options
 * title. Under it are a SpeedOption submenu of three SpeedPref choices indexed 0 to 2, a Plain
 * item with a shortcut, and a "-" separator, all attached to a non-native QMenuBar. Handlers are
 * registered on the bar by item name and receive the triggering item. PrepareMenus first resets
 * each item from its own setting and then calls the bar's EnableMenuItems, which decides what ends
 * up enabled before an action may run.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "shell/EditMenuItem.h"
#include "shell/MenuItem.h"

namespace {

// A bar with a title, a rule submenu of three choices and a plain item.
class MenuItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The title and the three choices get a last argument of false. The later tests show that
        // such choices come out of PrepareMenus disabled unless EnableMenuItems enables them,
        // while Plain, built with the default, comes out enabled.
        bar.Append(new MenuItem(QStringLiteral("OptionsMenu"), QStringLiteral("Options"), -1, {}, false));
        MenuItem* options = bar.Find(QStringLiteral("OptionsMenu"));
        options->Append(new MenuItem(QStringLiteral("SpeedOption"), QStringLiteral("AutoSpeed")));
        speed = options->Find(QStringLiteral("SpeedOption"));
        for (int k = 0; k < 3; ++k)
            speed->Append(new MenuItem(QStringLiteral("SpeedPref"), QStringLiteral("S%1").arg(k), k, {}, false));
        // Written "Cmd+K". The shortcut test expects it to map to Ctrl+K.
        options->Append(new MenuItem(QStringLiteral("Plain"), QStringLiteral("Plain"), -1, QStringLiteral("Cmd+K")));
        options->Append(new MenuItem(QStringLiteral("Line"), QStringLiteral("-")));
        // Keeps the menus inside this widget rather than handing them to a platform-wide menu bar,
        // so the tests can reach the actions directly.
        qtBar.setNativeMenuBar(false);
        bar.AttachTo(&qtBar);
    }
    MenuItem* Choice(int k) { return speed->Item(k); }

    MenuItem bar{QStringLiteral("Bar")};
    MenuItem* speed = nullptr;
    QMenuBar qtBar;
};

TEST_F(MenuItemTest, AChoiceRunsTheBarsHandlerWithTheMembersIndex)
{
    QList<int> chosen;
    bar.AddHandler(QStringLiteral("SpeedPref"), [&](MenuItem* m) {
        chosen.append(m->Index());
        return true;
    });
    bar.EnableMenuItems = [&] {
        for (int k = 0; k < 3; ++k)
            Choice(k)->Enable();
    };
    // Without this call the choices would stay disabled from their false setting and the triggers
    // would run nothing.
    bar.PrepareMenus();   // as opening the menu does
    Choice(2)->action()->trigger();
    Choice(0)->action()->trigger();
    EXPECT_EQ(chosen, (QList<int>{2, 0}));
    // Trigger returns the handler's result. Plain has no handler bound, so it returns false.
    EXPECT_TRUE(Choice(1)->Trigger());
    EXPECT_FALSE(bar.Find(QStringLiteral("Plain"))->Trigger());   // no handler bound
}

TEST_F(MenuItemTest, ARefusedChoiceMovesNoCheckMark)
{
    bar.EnableMenuItems = [&] {
        for (int k = 0; k < 3; ++k)
            Choice(k)->Enable();
    };
    int runs = 0;
    // ++runs > 0 is true on every call, so the handler reports success. Yet it moves no check
    // mark, which shows that triggering alone never changes the marks.
    bar.AddHandler(QStringLiteral("SpeedPref"), [&](MenuItem*) { return ++runs > 0; });   // refuses: changes nothing
    Choice(0)->SetChecked(true);
    bar.PrepareMenus();
    Choice(1)->action()->trigger();
    Choice(0)->action()->trigger();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Choice(k)->Checked(), k == 0) << k;
        EXPECT_EQ(Choice(k)->action()->isChecked(), k == 0) << k;
    }
    EXPECT_EQ(runs, 2);
    // No QActionGroup is used, so Qt does not make the marks exclusive. Only code sets them.
    EXPECT_EQ(Choice(0)->action()->actionGroup(), nullptr);
}

TEST_F(MenuItemTest, CheckMarksAreSetByCode)
{
    Choice(1)->SetChecked(true);
    EXPECT_TRUE(Choice(1)->action()->isChecked());
    Choice(1)->SetChecked(false);
    EXPECT_FALSE(Choice(1)->action()->isChecked());
    // The mark is shown without the action being checkable, so a click cannot toggle it behind the
    // code's back.
    EXPECT_FALSE(Choice(1)->action()->isCheckable());
}

TEST_F(MenuItemTest, PreparingTheMenusStartsFromAutoEnableThenAsksTheWindow)
{
    int asked = 0;
    bar.EnableMenuItems = [&] {
        ++asked;
        Choice(1)->Enable();
    };
    for (int k = 0; k < 3; ++k)
        Choice(k)->SetEnabled(true);
    bar.Find(QStringLiteral("Plain"))->SetEnabled(false);
    bar.PrepareMenus();
    EXPECT_EQ(asked, 1);
    // Choices 0 and 2 were enabled by hand but come out disabled: PrepareMenus applies their false
    // setting, and EnableMenuItems re-enables only choice 1.
    EXPECT_FALSE(Choice(0)->Enabled());
    EXPECT_TRUE(Choice(1)->Enabled());
    EXPECT_FALSE(Choice(2)->Enabled());
    EXPECT_FALSE(Choice(2)->action()->isEnabled());
    // Plain was disabled by hand but comes out enabled from its default setting.
    EXPECT_TRUE(bar.Find(QStringLiteral("Plain"))->Enabled());
    EXPECT_TRUE(speed->Enabled());
    // A title opens whatever its AutoEnable says.
    EXPECT_TRUE(bar.Find(QStringLiteral("OptionsMenu"))->menu()->menuAction()->isEnabled());
    // Preparing from any item prepares the whole bar.
    Choice(2)->PrepareMenus();
    EXPECT_EQ(asked, 2);
}

TEST_F(MenuItemTest, OpeningATitlePreparesTheMenus)
{
    int asked = 0;
    bar.EnableMenuItems = [&] { ++asked; };
    // invokeMethod can emit a signal by name. Emitting aboutToShow here stands in for opening the
    // Options menu.
    ASSERT_TRUE(QMetaObject::invokeMethod(bar.Find(QStringLiteral("OptionsMenu"))->menu(), "aboutToShow"));
    EXPECT_EQ(asked, 1);
}

TEST_F(MenuItemTest, ADisabledChoiceRunsNothing)
{
    int runs = 0;
    bar.AddHandler(QStringLiteral("SpeedPref"), [&](MenuItem*) { return ++runs > 0; });
    bar.EnableMenuItems = [] {};
    Choice(1)->SetEnabled(true);
    // The shortcut path prepares the menus first; the item stays disabled and nothing runs.
    Q_EMIT Choice(1)->action()->triggered();
    EXPECT_EQ(runs, 0);
}

TEST_F(MenuItemTest, ItemsAreFoundByNameAndIndexAnywhereInTheBar)
{
    struct Row { const char* name; int index; const char* text; };
    // Index -1 returns the first match, S0. Index 3 lies past the array, so the result is null.
    // Lower-case "speedpref" finds nothing, so names are matched case-sensitively.
    const Row rows[] = {
        {"SpeedPref", 2, "S2"}, {"SpeedPref", -1, "S0"}, {"SpeedOption", -1, "AutoSpeed"},
        {"Plain", -1, "Plain"}, {"SpeedPref", 3, nullptr}, {"speedpref", 1, nullptr},
    };
    for (const Row& r : rows) {
        MenuItem* hit = bar.Find(QLatin1String(r.name), r.index);
        if (!r.text)
            EXPECT_EQ(hit, nullptr) << r.name;
        else
            EXPECT_EQ(hit ? hit->Text() : QString(), QLatin1String(r.text)) << r.name;
    }
    EXPECT_EQ(bar.FindAll(QStringLiteral("SpeedPref")).size(), 3);
    EXPECT_EQ(bar.Child(QStringLiteral("SpeedOption")), speed);
    EXPECT_EQ(Choice(2)->Root(), &bar);
}

TEST_F(MenuItemTest, SeparatorsShortcutsAndTags)
{
    EXPECT_TRUE(bar.Find(QStringLiteral("Line"))->action()->isSeparator());
    EXPECT_EQ(bar.Find(QStringLiteral("Plain"))->action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    struct Row { QVariant tag; int number; };
    // TagNumber reads a null tag as 0, an int as itself, a numeric string as its value and a
    // non-numeric string as 0. Negative values are kept.
    const Row rows[] = {{QVariant(), 0}, {QVariant(2), 2}, {QVariant(QStringLiteral("1")), 1},
                        {QVariant(QStringLiteral("x")), 0}, {QVariant(-3), -3}};
    for (const Row& r : rows) {
        speed->Tag = r.tag;
        EXPECT_EQ(speed->TagNumber(), r.number) << r.tag.toString().toStdString();
    }
}

TEST(EditMenuItemTest, EditCommandsActOnTheFocusedTextField)
{
    QLineEdit line;
    line.setText(QStringLiteral("hello world"));
    line.setSelection(0, 6);
    // Cut removes the selected "hello ", leaving "world" and putting the cut text on the system
    // clipboard.
    EXPECT_TRUE(EditMenuItem::Apply(EditMenuItem::Cut, &line));
    EXPECT_EQ(line.text(), QStringLiteral("world"));
    line.setCursorPosition(5);
    // Pasting at position 5 appends the clipboard text, giving "worldhello ".
    EXPECT_TRUE(EditMenuItem::Apply(EditMenuItem::Paste, &line));
    EXPECT_EQ(line.text(), QStringLiteral("worldhello "));
    line.setSelection(0, 5);
    EXPECT_TRUE(EditMenuItem::Apply(EditMenuItem::Clear, &line));
    EXPECT_EQ(line.text(), QStringLiteral("hello "));

    QTextEdit pane;
    pane.setPlainText(QStringLiteral("read only"));
    pane.setReadOnly(true);
    pane.selectAll();
    // A read-only pane still counts as handled and returns true, but its text is unchanged.
    EXPECT_TRUE(EditMenuItem::Apply(EditMenuItem::Clear, &pane));
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("read only"));

    QWidget other;
    // A widget that is not a text field, or a null pointer, is not handled and returns false.
    EXPECT_FALSE(EditMenuItem::Apply(EditMenuItem::Copy, &other));
    EXPECT_FALSE(EditMenuItem::Apply(EditMenuItem::Copy, nullptr));
}

} // namespace

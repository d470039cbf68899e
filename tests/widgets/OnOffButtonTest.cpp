/*
 * Checks OnOffButton's two routes to Pushed: a programmatic Push, and a left click that first
 * reaches the MouseDown handler with the click's coordinates and raises Pushed only when that
 * handler returns false. A disabled button gets no mouse events, so neither handler runs on a
 * click, while Push still raises Pushed. The other tests check that missing handlers are harmless,
 * that the button never takes focus, and that SetIcon keeps the Icon pointer and sets or clears
 * the shown icon.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "widgets/OnOffButton.h"

TEST(OnOffButtonTest, ClickAndPushRaisePushedAlike)
{
    struct Case
    {
        const char* how;
        bool consumeMouseDown;
        bool enabled;
        int pushed;
        int mouseDowns;
    };
    // Fields in order: how, consumeMouseDown, enabled, expected Pushed runs, expected MouseDown
    // runs; in the third row the handler returns true, so the click reaches MouseDown once and
    // Pushed never.
    const std::vector<Case> cases = {
        {"push", false, true, 1, 0},
        {"click", false, true, 1, 1},
        {"click", true, true, 0, 1},
        {"click", false, false, 0, 0},
        {"push", false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.how << " consume=" << c.consumeMouseDown << " enabled=" << c.enabled);
        OnOffButton button(QStringLiteral("Offline"));
        button.resize(100, 22);
        int pushed = 0;
        int mouseDowns = 0;
        button.Pushed = [&] { ++pushed; };
        button.MouseDown = [&](int x, int y) {
            ++mouseDowns;
            // The click at (50, 11) is the centre of the 100 by 22 button, so MouseDown gets
            // coordinates relative to the button itself.
            EXPECT_EQ(QPoint(x, y), QPoint(50, 11));
            return c.consumeMouseDown;
        };
        button.setEnabled(c.enabled);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        if (QString::fromLatin1(c.how) == QStringLiteral("push"))
            button.Push();
        else
            QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(50, 11));
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(mouseDowns, c.mouseDowns);
    }
}

TEST(OnOffButtonTest, WithoutHandlersNothingHappens)
{
    OnOffButton button(QStringLiteral("Online"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    button.Push();
    // Nothing is asserted: the test passes as long as Push and a click run with neither Pushed nor
    // MouseDown set.
    QTest::mouseClick(&button, Qt::LeftButton);
}

TEST(OnOffButtonTest, ShowsItsIconAndTakesNoFocus)
{
    OnOffButton button(QStringLiteral("Online"));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.Icon, nullptr);
    EXPECT_TRUE(button.icon().isNull());
    button.SetIcon(Assets::OffButton());
    EXPECT_EQ(button.Icon, Assets::OffButton());
    EXPECT_FALSE(button.icon().isNull());
    button.SetIcon(Assets::OnButton());
    EXPECT_EQ(button.Icon, Assets::OnButton());
    // Passing nullptr clears the shown icon as well as the pointer.
    button.SetIcon(nullptr);
    EXPECT_TRUE(button.icon().isNull());
}

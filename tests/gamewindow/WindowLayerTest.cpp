/*
 * Tests the window layer. AnchorPane keeps each child's distance to its locked edges as the pane
 * resizes, and ControlList finds controls by name and optional index. ZnkWindow sizes its content
 * area below the menu bar, clamps it to its limits, raises Resized only after Open, and passes
 * closing and quitting through Event_CancelClose. RecordingWindow overrides those hooks to count
 * calls and optionally refuse.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/QtPrint.h"

#include "gamewindow/Game.h"
#include "gamewindow/GameMenubar.h"
#include "shell/AnchorPane.h"
#include "shell/ControlList.h"
#include "shell/EdgeLocks.h"
#include "shell/MenuItem.h"
#include "shell/ZnkWindow.h"

namespace {

using E = EdgeLocks;

// Each row locks one control differently and grows the pane by 50 by 100. For example, a
// right-only lock keeps the distance to the right edge, so x goes from 10 to 60, and left plus
// right stretches the width from 40 to 90. Shrinking back must restore every original rectangle.
TEST(AnchorPaneTest, LockedControlsKeepTheirDistanceToTheirEdges)
{
    struct Row { const char* what; int locks; QRect before, after; };
    // The pane grows by 50 x 100.
    const Row rows[] = {
        {"no lock", 0, {10, 10, 40, 20}, {10, 10, 40, 20}},
        {"left and top", E::Left | E::Top, {10, 10, 40, 20}, {10, 10, 40, 20}},
        {"right", E::Right, {10, 10, 40, 20}, {60, 10, 40, 20}},
        {"bottom", E::Bottom, {10, 10, 40, 20}, {10, 110, 40, 20}},
        {"left and right", E::Left | E::Right, {10, 10, 40, 20}, {10, 10, 90, 20}},
        {"top and bottom", E::Top | E::Bottom, {10, 10, 40, 20}, {10, 10, 40, 120}},
        {"left, right, bottom", E::Left | E::Right | E::Bottom, {10, 10, 40, 20}, {10, 110, 90, 20}},
        {"all four", E::Left | E::Top | E::Right | E::Bottom, {-1, 10, 40, 20}, {-1, 10, 90, 120}},
        {"right and bottom", E::Right | E::Bottom, {10, 10, 40, 20}, {60, 110, 40, 20}},
    };
    // The pane starts at 200 by 150, so edge distances are measured from that size.
    AnchorPane pane(QSize(200, 150));
    pane.show();
    QList<QWidget*> controls;
    for (const Row& r : rows) {
        auto* w = new QWidget(&pane);
        w->setGeometry(r.before);
        E::Set(w, r.locks);
        controls.append(w);
    }
    pane.resize(250, 250);
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), rows[i].after) << rows[i].what;
    pane.resize(200, 150);
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), rows[i].before) << rows[i].what;
}

TEST(AnchorPaneTest, PassingThroughATinySizeLosesNothing)
{
    AnchorPane pane(QSize(200, 150));
    pane.show();
    auto* stretch = new QWidget(&pane);
    stretch->setGeometry(10, 10, 180, 130);
    E::Set(stretch, E::Left | E::Top | E::Right | E::Bottom);
    // The fully locked control is squeezed to 0 by 0, yet returning to 200 by 150 must give back
    // exactly 10, 10, 180, 130.
    pane.resize(0, 0);
    EXPECT_EQ(stretch->size(), QSize(0, 0));
    pane.resize(200, 150);
    EXPECT_EQ(stretch->geometry(), QRect(10, 10, 180, 130));
}

TEST(AnchorPaneTest, AControlMovedByCodeFollowsFromItsNewPlace)
{
    AnchorPane pane(QSize(200, 150));
    pane.show();
    auto* w = new QWidget(&pane);
    w->setGeometry(10, 100, 50, 20);
    E::Set(w, E::Bottom);
    pane.resize(200, 170);
    EXPECT_EQ(w->geometry(), QRect(10, 120, 50, 20));
    // Distances are taken again from the new place: the bottom sits at 60 in a 170-high pane, 110
    // from the edge, so at 180 the control moves to y 50.
    w->setGeometry(30, 40, 50, 20);
    pane.resize(200, 180);
    EXPECT_EQ(w->geometry(), QRect(30, 50, 50, 20));
}

TEST(AnchorPaneTest, ReleasingALockLeavesTheControlWhereItIs)
{
    AnchorPane pane(QSize(200, 150));
    pane.show();
    auto* w = new QWidget(&pane);
    w->setGeometry(0, 50, 100, 80);
    E::Set(w, E::Left | E::Top | E::Right | E::Bottom);
    E::SetLockBottom(w, false);
    EXPECT_TRUE(E::LockLeft(w));
    EXPECT_FALSE(E::LockBottom(w));
    // Without the bottom lock only the width stretches, from 100 to 160, and the height stays 80;
    // after relocking, 10 more pixels of height stretch it to 90.
    pane.resize(260, 300);
    EXPECT_EQ(w->geometry(), QRect(0, 50, 160, 80));
    E::SetLockBottom(w, true);
    pane.resize(260, 310);
    EXPECT_EQ(w->geometry(), QRect(0, 50, 160, 90));
}

TEST(ControlListTest, FindsControlsByNameAndIndex)
{
    ControlList list;
    QObject single, a0, a1, a2;
    list.Add(&single, QStringLiteral("Chat"));
    list.Add(&a0, QStringLiteral("Foot"), 0);
    list.Add(&a1, QStringLiteral("Foot"), 1);
    list.Add(&a2, QStringLiteral("Foot"), 2);
    struct Row { const char* name; int index; QObject* found; };
    // Index -1 means no index: an unindexed name is not found with index 0, an indexed one is not
    // found with -1, and names are case sensitive.
    const Row rows[] = {
        {"Chat", -1, &single}, {"Chat", 0, nullptr}, {"Foot", 1, &a1}, {"Foot", 2, &a2},
        {"Foot", -1, nullptr}, {"Foot", 3, nullptr}, {"foot", 1, nullptr}, {"", -1, nullptr},
    };
    for (const Row& r : rows)
        EXPECT_EQ(list.Find(QLatin1String(r.name), r.index), r.found) << r.name << " " << r.index;
    // All returns the indexed controls in index order; IndexOf gives -1 for an unindexed control.
    EXPECT_EQ(list.All(QStringLiteral("Foot")), (QList<QObject*>{&a0, &a1, &a2}));
    EXPECT_EQ(ControlList::IndexOf(&a2), 2);
    EXPECT_EQ(ControlList::IndexOf(&single), -1);
    EXPECT_EQ(ControlList::NameOf(&a0), QStringLiteral("Foot"));
}

// A window that records its events and may refuse to close.
class RecordingWindow : public ZnkWindow
{
public:
    RecordingWindow() : ZnkWindow(QSize(300, 200)) {}
    // Records each appQuitting flag it is asked with, and returns refuse to keep the window open.
    bool Event_CancelClose(bool appQuitting) override
    {
        asked.append(appQuitting);
        return refuse;
    }
    void Event_Close() override { ++closes; }
    void Event_Resized() override { ++resizes; }
    bool refuse = false;
    QList<bool> asked;
    int closes = 0;
    int resizes = 0;
};

TEST(ZnkWindowTest, SizesAreOfTheContentAreaBelowTheBar)
{
    RecordingWindow w;
    MenuItem bar(QStringLiteral("Bar"));
    bar.Append(new MenuItem(QStringLiteral("FileMenu"), QStringLiteral("&File")));
    bar.Find(QStringLiteral("FileMenu"))->Append(new MenuItem(QStringLiteral("FileQuit"), QStringLiteral("Quit")));
    w.SetMenuBar(&bar);
    w.SetLimits(300, 200, 400, 260);
    w.SetSize(300, 200);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Content()->size(), QSize(300, 200));
    // The content area starts right below the menu bar, so sizes passed to SetSize and SetLimits
    // exclude the bar.
    EXPECT_EQ(w.Content()->y(), w.menuBar()->height());
    w.SetSize(350, 240);
    EXPECT_EQ(w.Content()->size(), QSize(350, 240));
    w.SetSize(900, 900);
    EXPECT_EQ(w.Content()->size(), QSize(400, 260));
    w.SetSize(10, 10);
    EXPECT_EQ(w.Content()->size(), QSize(300, 200));
    // Detaches the local bar before the test returns.
    w.SetMenuBar(nullptr);
}

TEST(ZnkWindowTest, ResizedIsRaisedOnlyOnceTheWindowIsOpen)
{
    RecordingWindow w;
    w.show();
    // SetSize before Open raises no Resized; after Open it raises exactly one.
    w.SetSize(320, 210);
    EXPECT_EQ(w.resizes, 0);
    w.Open();
    w.SetSize(330, 220);
    EXPECT_EQ(w.resizes, 1);
}

TEST(ZnkWindowTest, TheCloseBoxAsksTheWindowFirst)
{
    RecordingWindow w;
    w.show();
    w.refuse = true;
    // A refused close returns false and keeps the window visible; it asks with false because the
    // application is not quitting.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.asked, QList<bool>{false});
    EXPECT_EQ(w.closes, 0);
    w.refuse = false;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.closes, 1);
}

TEST(ZnkWindowTest, QuitFromTheGameBarAsksEveryWindowAndStopsWhenOneRefuses)
{
    Game::Instance();
    RecordingWindow w;
    w.refuse = true;
    // Quit from the game's bar asks the open window with true; its refusal stops the quit, so
    // nothing closes and the game stays visible.
    EXPECT_TRUE(GameMenubar::Instance()->Find(QStringLiteral("FileQuit"))->Trigger());
    EXPECT_EQ(w.asked, QList<bool>{true});
    EXPECT_EQ(w.closes, 0);
    EXPECT_FALSE(ZnkWindow::Quitting());
    EXPECT_TRUE(Game::Instance()->isVisible());
}

} // namespace

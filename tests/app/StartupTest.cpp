/*
 * Starts the program against FakePlatform, which sets the screen height and records the messages
 * shown, and checks what start-up leaves behind. The tests cover the refusal below 600 pixels of
 * height, the shared objects and picture tables, the name filter, the error message path and the
 * file types. They also check that the picture tables are filled, and the table window built, only
 * after the Login window's first frame.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTimer>

#include "../gamewindow/ProgramRun.h"
#include "app/App.h"
#include "assets/Assets.h"
#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "shell/LoginMenubar.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "support/Waiting.h"
#include "widgets/BookCanvas.h"

using namespace znkGlobals;

TEST(StartupTest, ScreenHeightLimit)
{
    // 599 refuses with one message; 600 and 1080 start with none.
    const struct { int height; bool starts; } cases[] = {{599, false}, {600, true}, {1080, true}};
    for (const auto& c : cases) {
        FakePlatform platform;
        platform.screenHeight = c.height;
        EXPECT_EQ(App::EventOpen(), c.starts) << c.height;
        if (c.starts)
            EXPECT_TRUE(platform.messages.isEmpty());
        else
            EXPECT_EQ(platform.messages, QStringList{"ZNK: 800x600 video resolution required."});
    }
}

TEST(StartupTest, SharedObjectsAndPictureTables)
{
    FakePlatform platform;
    ASSERT_TRUE(App::EventOpen());
    EXPECT_NE(RndVal, nullptr);
    EXPECT_NE(HostSocket, nullptr);
    // Slot 0 of both tables stays empty, so card values 1..54 and frame numbers 1..23 index their
    // pictures directly.
    ASSERT_EQ(TheDeck.size(), 55);
    ASSERT_EQ(Fireworks.size(), 24);
    EXPECT_EQ(TheDeck[0], nullptr);
    EXPECT_EQ(Fireworks[0], nullptr);
    const struct { int value; const QPixmap* picture; } cards[] = {
        {1, Assets::ThreeH()}, {2, Assets::ThreeC()}, {4, Assets::ThreeS()}, {45, Assets::AceH()},
        {49, Assets::TwoH()}, {52, Assets::TwoS()}, {53, Assets::JokerBlack()}, {54, Assets::JokerRed()},
    };
    for (const auto& c : cards) {
        EXPECT_NE(c.picture, nullptr) << c.value;
        EXPECT_EQ(TheDeck[c.value], c.picture) << c.value;
    }
    EXPECT_EQ(Fireworks[10], Assets::Fireworks10());
    EXPECT_EQ(Fireworks[23], Assets::Fireworks23());
    // Start-up again keeps the same shared objects.
    const cServer* server = HostSocket;
    ASSERT_TRUE(App::EventOpen());
    EXPECT_EQ(HostSocket, server);
}

TEST(StartupTest, NameCheckKeepsOnlyWhatIsNotALetterOrDigit)
{
    FakePlatform platform;
    ASSERT_TRUE(App::EventOpen());
    QString name = QStringLiteral("Al ice-99");
    // Replacing every NameCheck match with nothing leaves only the space and the hyphen of "Al
    // ice-99".
    name.replace(NameCheck, QString());
    EXPECT_EQ(name, " -");
}

TEST(StartupTest, UncaughtErrorsAreShownAndTheRunGoesOn)
{
    FakePlatform platform;
    // True means the run goes on after the message shows the error number.
    EXPECT_TRUE(App::EventUnhandledException(42));
    EXPECT_EQ(platform.messages, QStringList{"ZNK: Error #42"});
}

TEST(StartupTest, FileTypes)
{
    ASSERT_EQ(App::FileTypes().size(), 2);
    EXPECT_EQ(App::FileTypes()[0].typeCode, "TEXT");
    EXPECT_EQ(App::FileTypes()[1].creatorCode, "ZNKc");
}

// The card pictures and fireworks frames stay off the way to the Login window's first frame,
// and are ready right after it, long before a game can be hosted or joined.
TEST(StartupTest, PicturesAreDecodedRightAfterTheFirstFrame)
{
    FakePlatform platform;
    // Cut down to their empty slot 0, the tables show whether StartUp returned before filling
    // them: still size 1 right after it, 55 and 24 once the wait succeeds.
    TheDeck = {nullptr};
    Fireworks = {nullptr};
    ASSERT_TRUE(App::StartUp());
    EXPECT_EQ(TheDeck.size(), 1);
    EXPECT_EQ(Fireworks.size(), 1);
    ASSERT_TRUE(testsupport::WaitUntil([] { return TheDeck.size() == 55; }));
    EXPECT_TRUE(Login::Instance()->isVisible());
    EXPECT_EQ(TheDeck[45], Assets::AceH());
    EXPECT_EQ(Fireworks.size(), 24);
    Login::Instance()->hide();
}

// The table window stays off the way to the Login window's first frame too: it is built right
// after it, with the stored rules and speed, as when the Login window's Open built it.
TEST(StartupTest, TheTableIsBuiltRightAfterTheFirstFrame)
{
    FakePlatform platform;
    ProgramRun run;
    // The options StartUp will find stored; the later checks read their effect on the cells, the
    // books and the timer.
    run.Prepare({}, {{QStringLiteral("rPointsOption"), 1}, {QStringLiteral("MaxOption"), 3},
                     {QStringLiteral("SpeedOption"), 2}});
    ProgramRun::End();
    ASSERT_TRUE(App::StartUp());
    EXPECT_FALSE(Game::Exists());
    EXPECT_TRUE(Login::Instance()->isVisible());
    EXPECT_TRUE(Partners);
    // Game does not exist when StartUp returns, only after the wait.
    ASSERT_TRUE(testsupport::WaitUntil([] { return Game::Exists(); }));
    Game* game = Game::Instance();
    EXPECT_TRUE(game->isVisible());
    EXPECT_EQ(Options.Cell(1, 0), QStringLiteral("1"));
    for (int n : {13, 20, 37, 47})
        EXPECT_FALSE(game->Books(n)->Enabled) << n;
    EXPECT_TRUE(game->Books(25)->Enabled);
    // With SpeedOption 2, the first auto timer fires every 500 ms.
    EXPECT_EQ(game->AutoTimer(0)->interval(), 500);
}

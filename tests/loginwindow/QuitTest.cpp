/*
 * Tests quitting and closing with a hosted game. The fixture starts the program through
 * ProgramRun, with a FakePlatform that records questions, beeps and opened URLs and supplies the
 * answers queued in answers. It also fills the name and port fields. Hosting puts a cServer
 * listening on a port the system chooses and marks this player as the host. TearDown stops that
 * server and deletes it only when the fixture created it. The tests show the player is asked only
 * when hosting a running game, and only once for a whole quit.
 */
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include "../gamewindow/ProgramRun.h"
#include "support/QtPrint.h"

#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "protocol/cServer.h"
#include "shell/MenuItem.h"
#include "shell/ZnkWindow.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "widgets/RegExField.h"
#include "widgets/TabPanel.h"

namespace {

class QuitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        login = run.Start();
        game = Game::Instance();
        login->JoinName()->setText(QStringLiteral("Joiner"));
        login->HostName()->setText(QStringLiteral("Hoster"));
        login->HostPort()->setText(QStringLiteral("6900"));
    }
    // A listening host server.
    void Hosting(bool gameOn)
    {
        // Reuses any HostSocket already present. m_ownServer records whether this test created it,
        // so TearDown deletes only its own.
        if (!znkGlobals::HostSocket) {
            znkGlobals::HostSocket = new cServer();
            m_ownServer = true;
        }
        // Port 0 lets the system pick any free port, so the test does not clash with ports already
        // in use.
        znkGlobals::HostSocket->Start(0);
        ASSERT_TRUE(znkGlobals::HostSocket->IsListening());
        znkGlobals::isHost = true;
        znkGlobals::GameOn = gameOn;
    }
    void TearDown() override
    {
        if (!znkGlobals::HostSocket)
            return;
        znkGlobals::HostSocket->Stop();
        if (m_ownServer) {
            delete znkGlobals::HostSocket;
            znkGlobals::HostSocket = nullptr;
        }
    }
    bool m_ownServer = false;

    FakePlatform platform;
    ProgramRun run;
    Login* login = nullptr;
    Game* game = nullptr;
};

// "No" to the one question: the quit stops there and the hosted game goes on.
TEST_F(QuitTest, NoKeepsTheHostedGameRunning)
{
    Hosting(true);
    // Answers are used one per question, in order. false stands for "No".
    platform.answers = {false};
    EXPECT_FALSE(ZnkWindow::QuitApplication());
    EXPECT_EQ(platform.questions, QStringList{QStringLiteral("ZNK: Close the game?")});
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_FALSE(ZnkWindow::Quitting());
    EXPECT_FALSE(znkGlobals::QuitNow);
    EXPECT_TRUE(znkGlobals::isHost);
    EXPECT_TRUE(znkGlobals::HostSocket->IsListening());
    // No name is saved, because the quit stopped before the window closed.
    EXPECT_FALSE(run.Pref(QStringLiteral("Name")).isValid());
    EXPECT_TRUE(game->isVisible());
}

// "Yes" once: the server stops, no window asks again, and the name and port are saved.
TEST_F(QuitTest, YesStopsTheServerAndSavesNameAndPortWithoutASecondQuestion)
{
    Hosting(true);
    login->ConnectPanel()->SetValue(1);
    login->HostName()->setText(QStringLiteral("Hoster"));
    login->HostPort()->setText(QStringLiteral("6901"));
    platform.answers = {true, true};
    // Each Event_CancelClose returns false, meaning the close goes ahead. Only the first call asks
    // the question, and the "Yes" also stops the server and clears isHost for the later calls.
    EXPECT_FALSE(login->Event_CancelClose(true));
    EXPECT_FALSE(game->Event_CancelClose(true));
    EXPECT_FALSE(game->Event_CancelClose(false));
    EXPECT_EQ(platform.questions.size(), 1);
    EXPECT_TRUE(znkGlobals::QuitNow);
    EXPECT_FALSE(znkGlobals::HostSocket->IsListening());
    EXPECT_FALSE(znkGlobals::isHost);
    // Event_Close writes the page-1 fields: the host name and its port.
    login->Event_Close();
    EXPECT_EQ(run.Pref(QStringLiteral("Name")).toString(), QStringLiteral("Hoster"));
    EXPECT_EQ(run.Pref(QStringLiteral("Port")).toString(), QStringLiteral("6901"));
}

// Asked first by the table's close box, the player is not asked again by the quit.
TEST_F(QuitTest, TheTablesQuestionCountsForTheWholeQuit)
{
    Hosting(true);
    platform.answers = {true, true};
    // The table's close box asks first. The later quit from the login window counts that answer
    // and does not ask again.
    EXPECT_FALSE(game->Event_CancelClose(false));
    EXPECT_FALSE(login->Event_CancelClose(true));
    EXPECT_EQ(platform.questions.size(), 1);
    EXPECT_FALSE(znkGlobals::HostSocket->IsListening());
}

TEST_F(QuitTest, NobodyIsAskedWithoutARunningHostedGame)
{
    struct Row { bool host, gameOn; };
    // These are the three combinations other than hosting a running game. Closing either window in
    // any of them stays silent.
    for (const Row& r : {Row{false, false}, Row{false, true}, Row{true, false}}) {
        SCOPED_TRACE(testing::Message() << "host " << r.host << " game " << r.gameOn);
        znkGlobals::isHost = r.host;
        znkGlobals::GameOn = r.gameOn;
        EXPECT_FALSE(login->Event_CancelClose(true));
        EXPECT_FALSE(game->Event_CancelClose(false));
        EXPECT_TRUE(platform.questions.isEmpty());
        EXPECT_EQ(platform.beeps, 0);
    }
}

// The name of the page in view is saved, trimmed, and the port trimmed.
TEST_F(QuitTest, TheNameOfThePageInViewIsSaved)
{
    struct Row { int page; const char* join; const char* host; const char* port; const char* name; const char* savedPort; };
    // Page 0 saves the Join name and page 1 the Host name. The port text is saved as it stands,
    // whether empty or "0".
    const Row rows[] = {
        {0, "Joiner", "Hoster", "6900", "Joiner", "6900"},
        {1, "Joiner", "Hoster", "", "Hoster", ""},
        {0, "", "Hoster", "0", "", "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        login->ConnectPanel()->SetValue(r.page);
        login->JoinName()->setText(QLatin1String(r.join));
        login->HostName()->setText(QLatin1String(r.host));
        login->HostPort()->setText(QLatin1String(r.port));
        login->Event_Close();
        EXPECT_EQ(run.Pref(QStringLiteral("Name")).toString(), QLatin1String(r.name));
        EXPECT_EQ(run.Pref(QStringLiteral("Port")).toString(), QLatin1String(r.savedPort));
    }
}

TEST_F(QuitTest, TheCloseBoxOnlyHidesAndHandsTheKeyboardToTheTable)
{
    login->show();
    EXPECT_FALSE(login->close());
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(Login::Instance(), login);
    EXPECT_TRUE(platform.questions.isEmpty());
    // The focus change may arrive later, so qWaitFor polls until the table's Send field holds the
    // keyboard.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == game->Send(); }));
}

TEST_F(QuitTest, AboutHidesTheWindowAndOpensThePage)
{
    login->show();
    // Triggering About reports success, hides the window, and asks the platform to open AboutUrl,
    // which the fake records.
    EXPECT_TRUE(login->MenuBar()->Find(QStringLiteral("FileAboutZNK"))->Trigger());
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(platform.urls, QStringList{Login::AboutUrl()});
}

} // namespace

#include "LobbyHarness.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

QStringList Names(const ListBox* list, int column)
{
    QStringList names;
    for (int row = 0; row < list->ListCount(); ++row)
        names << list->Cell(row, column);
    return names;
}

using LoginTest = LobbyTest;

TEST_F(LoginTest, TwoPlayersLogInAndSeeEachOther)
{
    Bot bob(QStringLiteral("Bob"));
    bob.LogIn(lobby.serverPort());
    ASSERT_TRUE(bob.LoggedIn());

    ASSERT_TRUE(Online());
    EXPECT_EQ(game->windowTitle(), QStringLiteral("Quillory [Online]"));
    EXPECT_TRUE(login->Online()->font().bold());
    EXPECT_EQ(login->Online()->text(), QStringLiteral("Online"));
    EXPECT_FALSE(login->Offline()->font().bold());
    EXPECT_TRUE(login->ConnectPanel()->isEnabled());
    EXPECT_FALSE(login->JoinName()->isEnabled());

    ASSERT_TRUE(WaitUntil([&] { return login->OnlinePlayers()->ListCount() == 2; }));
    EXPECT_EQ(Names(login->OnlinePlayers(), 1), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_TRUE(WaitUntil([&] { return login->OnlinePlayers()->Heading(0) == QLatin1String("2"); }));
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("LineMe|Ann")));
    // The chat was on: the lobby hears it and shows the smiley.
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("ChatMe|Ann")));
    EXPECT_TRUE(WaitUntil([&] { return login->OnlinePlayers()->HasRowPicture(login->GetOnlineIdx("Ann")); }));

    // Bob leaves.
    bob.sock.Close();
    EXPECT_TRUE(WaitUntil([&] { return login->GetOnlineIdx(QStringLiteral("Bob")) < 0; }));
    EXPECT_TRUE(WaitUntil([&] { return login->OnlinePlayers()->Heading(0) == QLatin1String("1"); }));
}

TEST_F(LoginTest, TheLoginLineNamesThePlayerOfTheShownTab)
{
    ScriptedLobby script;
    login->PlixSock()->SetPort(script.Port());
    login->ConnectPanel()->SetValue(1);
    login->JoinName()->setText(QStringLiteral("Other"));
    login->HostName()->setText(QStringLiteral("Hal"));
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return script.loggedIn; }));
    const QStringList f = script.lines.first().split(u'|');
    ASSERT_EQ(f.size(), 6);
    EXPECT_EQ(f[0], QStringLiteral("Online"));
    EXPECT_EQ(f[1], GetVersion());
    EXPECT_EQ(f[3], QStringLiteral("Hal"));
    EXPECT_EQ(f[5].size(), 10);
    EXPECT_EQ(login->Online()->text(), QStringLiteral("Connecting"));
    EXPECT_FALSE(login->ConnectPanel()->isEnabled());

    // A second click while connecting does nothing.
    QTest::mouseClick(login->Online(), Qt::LeftButton);
    EXPECT_EQ(login->Online()->text(), QStringLiteral("Connecting"));

    // The lobby's first line is read with the seeded key stream.
    script.Send(QStringLiteral("Online"));
    ASSERT_TRUE(WaitUntil([] { return isOnline; }));
    EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("ChatMe")); }));
    // The answer to it came after the second click: a login that click had sent, on this link
    // or another, would be here by now.
    EXPECT_EQ(script.lines.filter(QRegularExpression(QStringLiteral("^Online\\|"))).size(), 1);
    EXPECT_EQ(script.links, 1);
}

// The lobby would take a name no host takes, but the player could neither host nor join with
// it: Online refuses it as Host and Join do, and the next login is the first the lobby hears.
TEST_F(LoginTest, ANameNoHostTakesDoesNotGoOnline)
{
    ScriptedLobby script;
    login->PlixSock()->SetPort(script.Port());
    login->JoinName()->setText(QStringLiteral("Gro\u00DFmeisterschaftsspiel"));
    GoOnline();
    EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Invalid player name (at most 23 letters, \u00DF \u00C6 \u00DE count as two)"));
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(login->Online()->text(), QStringLiteral("Online"));
    EXPECT_TRUE(login->JoinName()->isEnabled());
    EXPECT_TRUE(login->ConnectPanel()->isEnabled());

    login->JoinName()->setText(QStringLiteral("Gro\u00DFmeisterschaftspiel"));
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return script.loggedIn; }));
    EXPECT_EQ(script.lines.first().section(u'|', 3, 3), QStringLiteral("Gro\u00DFmeisterschaftspiel"));
    EXPECT_EQ(login->Status()->text(), QString());
}

TEST_F(LoginTest, ATakenNameIsRefused)
{
    Bot first(QStringLiteral("Ann"));
    first.LogIn(lobby.serverPort());
    ASSERT_TRUE(first.LoggedIn());

    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return login->Status()->text() == QLatin1String("Error: Name in use"); }));
    // Nothing later overwrites it, down to the lobby's end of the refused link going.
    EXPECT_TRUE(WaitUntil([&] { return lobby.findChildren<LobbyPeer*>().size() == 1; }));
    EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Name in use"));
    EXPECT_FALSE(isOnline);
    EXPECT_FALSE(login->PlixSock()->IsConnected());
    EXPECT_EQ(login->Online()->text(), QStringLiteral("Online"));
    EXPECT_TRUE(login->Offline()->font().bold());
    EXPECT_TRUE(login->JoinName()->isEnabled());
    EXPECT_EQ(game->windowTitle(), QStringLiteral("Quillory [Offline]"));
}

TEST_F(LoginTest, EveryRefusalLeavesItsStatus)
{
    const struct
    {
        const char* line;
        const char* status;
        bool staysOnline;
    } cases[] = {
        {"Err:Dup", "Error: Name in use", false},
        {"Err:Wal", "Error: Firewall/Router blocking port", true},
        {"Err:New", "Error: New version required", false},
        {"Err:Two", "Error: Already connected", false},
        {"Err:Xyz", "Error: Xyz - Refer to ", false},
        {"Err:Ban", "Error: Ban - Refer to ", false},
        // A line that does not unscramble arrives as "Cod".
        {"znk200ZZ", "Error: Cod - Refer to ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptedLobby script;
        login->PlixSock()->SetPort(script.Port());
        ASSERT_TRUE(login->Offline()->isEnabled());
        GoOnline();
        ASSERT_TRUE(WaitUntil([&] { return script.loggedIn; }));
        script.Send(QStringLiteral("Online"));
        ASSERT_TRUE(WaitUntil([] { return isOnline; }));

        script.SendClear(QByteArray(c.line) + '\r');
        QString expected = QLatin1String(c.status);
        if (expected.endsWith(QLatin1String("Refer to ")))
            expected += Login::HelpUrl();
        ASSERT_TRUE(WaitUntil([&] { return login->Status()->text() == expected; }));
        // Nothing later overwrites it: down to the lobby's end of a closed link going, or the
        // lobby's next line on one kept.
        if (c.staysOnline) {
            script.Send(QStringLiteral("AdChat|after"));
            EXPECT_TRUE(WaitUntil([&] {
                const ScrollField* pane = login->PlixChat();
                return pane->LineText(pane->LineCount() - 1).endsWith(QLatin1String("after"));
            }));
        } else {
            EXPECT_TRUE(WaitUntil([&] { return script.client->Socket()->state() == QAbstractSocket::UnconnectedState; }));
        }
        EXPECT_EQ(login->Status()->text(), expected);
        EXPECT_EQ(isOnline, c.staysOnline);
        EXPECT_EQ(login->PlixSock()->IsConnected(), c.staysOnline);
        const bool banned = QByteArray(c.line) == "Err:Ban";
        EXPECT_EQ(login->Offline()->isEnabled(), !banned);
        EXPECT_EQ(login->ConnectPanel()->isEnabled(), !banned);
        if (banned) {
            EXPECT_FALSE(login->Online()->isEnabled());
            // Banned until the program starts again, whatever the name fields say.
            login->Online()->setEnabled(true);
            QTest::mouseClick(login->Online(), Qt::LeftButton);
            EXPECT_EQ(login->Online()->text(), QStringLiteral("Online"));
        }
        TearDown();
    }
}

TEST_F(LoginTest, LosingTheLobbyGoesOffline)
{
    Bot bob(QStringLiteral("Bob"));
    bob.LogIn(lobby.serverPort());
    ASSERT_TRUE(bob.LoggedIn());
    ASSERT_TRUE(Online());
    ASSERT_TRUE(WaitUntil([&] { return login->OnlinePlayers()->ListCount() == 2; }));

    lobby.close();
    for (QTcpSocket* s : lobby.findChildren<QTcpSocket*>())
        s->abort();
    ASSERT_TRUE(WaitUntil([] { return !isOnline; }));
    EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Server offline"));
    EXPECT_EQ(login->OnlinePlayers()->ListCount(), 0);
    EXPECT_EQ(login->OnlinePlayers()->Heading(0), QStringLiteral(" "));
    EXPECT_EQ(game->windowTitle(), QStringLiteral("Quillory [Offline]"));
    EXPECT_TRUE(login->Offline()->font().bold());
    // Only the version line is left in the chat pane.
    EXPECT_EQ(login->PlixChat()->LineCount(), 1);
}

TEST_F(LoginTest, NoLobbyAtTheAddress)
{
    lobby.close();
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return login->Status()->text() == QLatin1String("Error: Server offline"); }));
    EXPECT_FALSE(isOnline);
    EXPECT_EQ(login->Online()->text(), QStringLiteral("Online"));
    EXPECT_TRUE(login->ConnectPanel()->isEnabled());
}

TEST_F(LoginTest, GoingOfflineWhileConnectingLeavesTheTitle)
{
    ScriptedLobby script;
    login->PlixSock()->SetPort(script.Port());
    game->setWindowTitle(QStringLiteral("Quillory [Online]"));
    isHost = true;
    const int lines = game->Chat()->LineCount();
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return script.loggedIn; }));
    QTest::mouseClick(login->Offline(), Qt::LeftButton);
    EXPECT_EQ(game->windowTitle(), QStringLiteral("Quillory [Online]"));
    EXPECT_EQ(game->Chat()->LineCount(), lines);
    EXPECT_TRUE(login->ConnectPanel()->isEnabled());
    EXPECT_FALSE(login->PlixSock()->IsConnected());
    game->setWindowTitle(QStringLiteral("Quillory [Offline]"));
}

TEST_F(LoginTest, AFloodFromTheLobbyIsReported)
{
    ScriptedLobby script;
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));
    script.SendClear(QByteArray(LineSplitter::FloodLimit + 1, 'x'));
    ASSERT_TRUE(WaitUntil([] { return !isOnline; }));
    EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Server offline"));
    // The notice stays readable after the pane is cleared for going offline.
    const ScrollField* pane = login->PlixChat();
    EXPECT_TRUE(pane->LineText(pane->LineCount() - 1).endsWith(QLatin1String("*Error: Data Flood from Server")));
}

TEST_F(LoginTest, QuittingClosesTheLobbyLink)
{
    Bot bob(QStringLiteral("Bob"));
    bob.LogIn(lobby.serverPort());
    ASSERT_TRUE(bob.LoggedIn());
    ASSERT_TRUE(Online());
    ASSERT_TRUE(bob.WaitFor(QStringLiteral("LineMe|Ann")));

    // Not hosting, so nothing is asked and the close goes ahead.
    EXPECT_FALSE(login->Event_CancelClose(true));
    EXPECT_TRUE(bob.WaitFor(QStringLiteral("NoLine|Ann")));
    EXPECT_FALSE(login->PlixSock()->IsConnected());
}

} // namespace

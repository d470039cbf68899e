/*
 * Tests the Login window's connect panel and its Host button against a fake platform that counts
 * beeps. ConnectPanelTest returns the shared Login window to the Join page with empty fields
 * before and after each test, because the window outlives every test. HostButtonTest builds on it.
 * It swaps a fresh cServer into the global HostSocket, opens the Host page with a name so Host can
 * be pressed, and reads the Game window's chat back as text. Tests drive the window through real
 * mouse clicks or by calling its handlers, then check globals such as isHost, MaxPlayers and
 * PlayerList. A test that leaves the button showing Stop must press it again, or TearDown does.
 */
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "support/PaneText.h"
#include "support/QtPrint.h"
#include "gamewindow/Game.h"
#include "widgets/LineControl.h"
#include "loginwindow/Login.h"
#include "protocol/PlixSocket.h"
#include "robot/AutoSocket.h"
#include "protocol/cServer.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

using namespace znkGlobals;

namespace {

class ConnectPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Instance hands back the same window every time, so captions, page and LastTab are set
        // here rather than taken as they were left.
        login = Login::Instance();
        login->show();
        login->JoinButton()->setText(QStringLiteral("Join"));
        login->HostButton()->setText(QStringLiteral("Host"));
        login->ConnectPanel()->SetValue(0);
        login->LastTab = 0;
        login->JoinName()->clear();
        login->JoinIP()->clear();
        login->HostName()->clear();
        // Lets signals raised by the clears above settle before the test reads any enablement.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window lives on for the next tests: leave it as it opened.
        login->JoinButton()->setText(QStringLiteral("Join"));
        login->HostButton()->setText(QStringLiteral("Host"));
        login->ConnectPanel()->SetValue(0);
        login->LastTab = 0;
        // Also clears HostPort and HostPass, which SetUp leaves alone, so a port or password from
        // one test never reaches the next.
        for (RegExField* field : {login->JoinIP(), login->HostPort(), login->HostPass(), login->JoinName(),
                                  login->HostName()})
            field->clear();
        login->Status()->setText(QString());
    }

    // A member, so each test gets a new fake with its beep count starting afresh; loops compare
    // against a count taken before each case.
    FakePlatform platform;
    Login* login = nullptr;
};

// A tab switch is refused, with one beep, only while the current page's own button shows a busy
// caption: Cancel or Leave on page 0, Stop on page 1. Leave on page 1 and Stop on page 0 do not
// block. For example, {0, "Cancel", "Host", true} keeps page 0 and adds one beep. The stale status
// line is cleared either way.
TEST_F(ConnectPanelTest, ABusyPageCannotBeLeft)
{
    // page is the tab shown before the click, join and host are the button captions, and refused
    // says whether the switch must be blocked.
    const struct
    {
        int page;
        const char* join;
        const char* host;
        bool refused;
    } cases[] = {
        {0, "Join", "Host", false}, {0, "Cancel", "Host", true}, {0, "Leave", "Host", true},
        {1, "Join", "Host", false}, {1, "Join", "Stop", true},   {0, "Join", "Stop", false},
        {1, "Leave", "Host", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.join) + "/" + c.host + " on page " + std::to_string(c.page));
        login->ConnectPanel()->SetValue(c.page);
        login->JoinButton()->setText(QLatin1String(c.join));
        login->HostButton()->setText(QLatin1String(c.host));
        login->Status()->setText(QStringLiteral("Error: old"));
        const int beeps = platform.beeps;
        // A real click on the other tab.
        QTabBar* tabs = login->ConnectPanel()->tabBar();
        // With two tabs, 1 - page is the other one: page 0 clicks tab 1 and page 1 clicks tab 0.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1 - c.page).center());
        EXPECT_EQ(login->ConnectPanel()->Value(), c.refused ? c.page : 1 - c.page);
        EXPECT_EQ(platform.beeps - beeps, c.refused ? 1 : 0);
        EXPECT_EQ(login->Status()->text(), QString());
    }
}

// Switching pages carries the name over to the page opened and records that page in LastTab. A
// carried name is enough to enable Host and Online.
TEST_F(ConnectPanelTest, TheNameGoesWithThePage)
{
    login->JoinName()->setText(QStringLiteral("Ann"));
    login->ConnectPanel()->SetValue(1);
    EXPECT_EQ(login->HostName()->text(), QStringLiteral("Ann"));
    EXPECT_TRUE(login->HostButton()->isEnabled());
    EXPECT_TRUE(login->Online()->isEnabled());
    EXPECT_EQ(login->LastTab, 1);
    login->HostName()->setText(QStringLiteral("Bob"));
    login->ConnectPanel()->SetValue(0);
    EXPECT_EQ(login->JoinName()->text(), QStringLiteral("Bob"));
    EXPECT_EQ(login->LastTab, 0);
}

// Join needs both a name and an address, while Online needs only a name, and a name of spaces
// counts as none. For example, "Ann" with no address enables Online only. On the Host page, both
// buttons follow the host name alone.
TEST_F(ConnectPanelTest, EachPagesButtonNeedsWhatItsActionNeeds)
{
    const struct
    {
        const char* name;
        const char* address;
        bool join, online;
    } cases[] = {
        {"", "", false, false},
        {"Ann", "", false, true},
        {"Ann", "10.0.0.5:6900", true, true},
        {"", "10.0.0.5", false, false},
        {"  ", "10.0.0.5", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " @ " + c.address);
        // The address is set before the name, so each check sees both values of the case.
        login->JoinIP()->setText(QLatin1String(c.address));
        login->JoinName()->setText(QLatin1String(c.name));
        EXPECT_EQ(login->JoinButton()->isEnabled(), c.join);
        EXPECT_EQ(login->Online()->isEnabled(), c.online);
    }
    // Emptying the address leaves Online alone.
    login->JoinName()->setText(QStringLiteral("Ann"));
    login->JoinIP()->setText(QStringLiteral("1.2.3.4"));
    // Clearing the address disables Join but must not take Online with it.
    login->JoinIP()->clear();
    EXPECT_FALSE(login->JoinButton()->isEnabled());
    EXPECT_TRUE(login->Online()->isEnabled());

    for (const char* name : {"Ann", ""}) {
        login->HostName()->setText(QLatin1String(name));
        EXPECT_EQ(login->HostButton()->isEnabled(), *name != 0);
        EXPECT_EQ(login->Online()->isEnabled(), *name != 0);
    }
}

// Focusing the address field while it is masked empties it and switches it to plain echo, so
// nothing is typed over hidden text. Once in plain echo, focus keeps what was typed.
TEST_F(ConnectPanelTest, TheAddressFieldStartsAfreshOverAMaskedAddress)
{
    login->JoinIP()->setEchoMode(QLineEdit::Password);
    login->JoinIP()->setText(QStringLiteral("203.0.113.9"));
    login->JoinIP_GotFocus();
    EXPECT_EQ(login->JoinIP()->text(), QString());
    EXPECT_EQ(login->JoinIP()->echoMode(), QLineEdit::Normal);
    // A typed address stays.
    login->JoinIP()->setText(QStringLiteral("1.2.3.4"));
    login->JoinIP_GotFocus();
    EXPECT_EQ(login->JoinIP()->text(), QStringLiteral("1.2.3.4"));
}

// The field writes straight through to the global HostPassword on each change, clearing included.
TEST_F(ConnectPanelTest, ThePasswordFieldIsTheTablesPassword)
{
    login->HostPass()->setText(QStringLiteral("123"));
    EXPECT_EQ(HostPassword, QStringLiteral("123"));
    login->HostPass()->clear();
    EXPECT_EQ(HostPassword, QString());
}

// Both press handlers clear the status line and return false; a stale error must not survive a new
// attempt.
TEST_F(ConnectPanelTest, PressingEitherButtonClearsTheStatus)
{
    login->Status()->setText(QStringLiteral("Error: old"));
    EXPECT_FALSE(login->JoinButton_MouseDown(1, 1));
    EXPECT_EQ(login->Status()->text(), QString());
    login->Status()->setText(QStringLiteral("Error: old"));
    EXPECT_FALSE(login->HostButton_MouseDown(1, 1));
    EXPECT_EQ(login->Status()->text(), QString());
}

// ---- The Host button

class HostButtonTest : public ConnectPanelTest
{
protected:
    void SetUp() override
    {
        // Runs first so the window is back on the Join page with empty fields before the host page
        // is set up below.
        ConnectPanelTest::SetUp();
        // A server of the test's own: its door remembers nothing of the tests before.
        m_savedHost = HostSocket;
        m_server = std::make_unique<cServer>();
        // The previous socket is kept to be put back in TearDown.
        HostSocket = m_server.get();
        game = Game::Instance();
        isOnline = false;
        Partners = false;
        // Tag 2 offers three seats; see SeatsOfferedByThePlayersRule for the mapping.
        login->MaxOption()->Tag = 2;
        login->ConnectPanel()->SetValue(1);
        login->HostName()->setText(QStringLiteral("Hosty"));
        login->HostPort()->clear();
        game->Chat()->Clear();
    }
    void TearDown() override
    {
        // Stops any hosting while HostSocket is still this test's server.
        if (login->HostButton()->text() == QLatin1String("Stop"))
            login->HostButton_Action();
        login->MaxOption()->Tag = 0;
        // Hosting offline hides the window, so it is shown again for the next test.
        login->show();
        ConnectPanelTest::TearDown();
        m_server->Stop();
        isHost = false;
        // The saved socket goes back before the server is freed, so the global never points at a
        // deleted server.
        HostSocket = m_savedHost;
        m_server.reset();
    }
    void Press() { login->HostButton_Action(); }
    // The chat pane as plain text, for substring checks.
    QString Chat() const { return testsupport::PaneText(*game->Chat()); }

    Game* game = nullptr;

private:
    std::unique_ptr<cServer> m_server;
    cServer* m_savedHost = nullptr;
};

// An empty port counts as 0. Otherwise only 1024 to 65535 is taken, written without leading zeros:
// "00080" and "80" are both refused. A refusal shows the error and beeps once. It leaves the
// button on Host with its fields unlocked, and nothing listens.
TEST_F(HostButtonTest, ThePortMustBeZeroOrFrom1024To65535)
{
    const struct
    {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"", true},     {"0", true},      {"1023", false}, {"1024", true}, {"65535", true},
        {"65536", false}, {"99999", false}, {"00080", false}, {"80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        login->HostPort()->setText(QLatin1String(c.typed));
        login->Status()->setText(QString());
        const int beeps = platform.beeps;
        Press();
        if (c.accepted) {
            EXPECT_EQ(login->Status()->text(), QString());
        } else {
            EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Invalid port number (1024 to 65535)"));
            EXPECT_EQ(platform.beeps - beeps, 1);
            EXPECT_EQ(login->HostButton()->text(), QStringLiteral("Host"));
            EXPECT_TRUE(login->HostName()->isEnabled());
            EXPECT_TRUE(login->HostPort()->isEnabled());
            EXPECT_FALSE(HostSocket->IsListening());
        }
        // Accepted ports start hosting, so hosting is stopped before the next case.
        if (login->HostButton()->text() == QLatin1String("Stop"))
            Press();
    }
}

// A name no host would take is refused on the page, as a bad port is, before anything listens.
TEST_F(HostButtonTest, ANameNoHostTakesIsRefusedBeforeHosting)
{
    const struct
    {
        const char* name;   // UTF-8
        bool hosts;
    } cases[] = {
        {"Gro\xC3\x9Fmeisterschaftsspiel", false},   // 23 letters, 24 in a hello
        {"\xC3\x89lodie \xC3\x81lvarez", false},    // as pasted
        {"Gro\xC3\x9Fmeisterschaftspiel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Shown again each round, because a case that hosts hides the window and the refused cases
        // check that it stays shown.
        login->show();
        login->HostName()->setText(name);
        // The field must hold the whole name, or the click would never reach the length check.
        ASSERT_EQ(login->HostName()->text(), name);
        const int beeps = platform.beeps;
        // A real click: the press clears the status line, the click says what is wrong.
        QTest::mouseClick(login->HostButton(), Qt::LeftButton);
        EXPECT_EQ(HostSocket->IsListening(), c.hosts);
        if (c.hosts) {
            EXPECT_EQ(login->Status()->text(), QString());
            // Seat 0 is the host's own seat, and it takes the typed name unchanged.
            EXPECT_EQ(PlayerList[0], name);
            Press();
            continue;
        }
        EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Invalid player name (at most 23 letters, \u00DF \u00C6 \u00DE count as two)"));
        EXPECT_EQ(platform.beeps - beeps, 1);
        EXPECT_EQ(login->HostButton()->text(), QStringLiteral("Host"));
        EXPECT_TRUE(login->HostName()->isEnabled());
        EXPECT_FALSE(login->isHidden());
        EXPECT_FALSE(Chat().contains(QStringLiteral("*Host Started")));
    }
}

// With no port typed, the server picks one and reports it through Port(). Every robot player is
// pointed at that port, and the chat line names it.
TEST_F(HostButtonTest, HostingStartsOnThePortTheServerReports)
{
    Press();
    ASSERT_TRUE(HostSocket->IsListening());
    const int port = HostSocket->Port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(login->HostButton()->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(isHost);
    EXPECT_TRUE(SndFX);
    EXPECT_EQ(PlayerList[0], QStringLiteral("Hosty"));
    EXPECT_EQ(game->PlayerName(0)->text(), QStringLiteral("Hosty"));
    EXPECT_EQ(game->HostMsg(0)->text(), QString());
    for (int k = 0; k < Game::Robots; ++k)
        EXPECT_EQ(game->AutoPlayer(k)->Port(), port);
    // Mirrors the window's rule: an empty local address is shown as "?".
    const QString address = HostSocket->LocalAddress().isEmpty() ? QStringLiteral("?") : HostSocket->LocalAddress();
    EXPECT_TRUE(Chat().contains("*Host Started on [" + address + ":" + QString::number(port) + "]")) << Chat().toStdString();
    EXPECT_FALSE(login->HostName()->isEnabled());
    EXPECT_FALSE(login->HostPort()->isEnabled());
    EXPECT_FALSE(login->HostPass()->isEnabled());
    // Offline, the Login window goes and the table stays.
    EXPECT_TRUE(login->isHidden());

    // A plain client speaking in the clear is closed without a reply.
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(raw.waitForConnected(5000));
    raw.write("|Chat|x\r");
    // qWaitFor keeps processing events, for up to 5 s, until the server has dropped the
    // connection.
    EXPECT_TRUE(QTest::qWaitFor([&] { return raw.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(raw.readAll().isEmpty());
}

// Locked fields must look locked: their background takes the palette's disabled Base colour, and
// their text is drawn lighter than black. Unlocking them brings white back.
TEST_F(HostButtonTest, LockedFieldsAreDrawnLocked)
{
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor black(0x00, 0x00, 0x00);
    // The paper of a field as drawn, right of any text.
    auto paper = [](RegExField* field) {
        const QImage img = field->grab().toImage();
        // Sampled 6 px from the right edge at mid height, where short values such as "0" or "42"
        // never reach.
        return img.pixelColor(img.width() - 6, img.height() / 2);
    };
    login->HostPort()->setText(QStringLiteral("0"));
    login->HostPass()->setText(QStringLiteral("42"));
    const std::vector<RegExField*> hostFields{login->HostName(), login->HostPort(), login->HostPass()};
    for (RegExField* field : hostFields)
        EXPECT_EQ(paper(field), white);

    Press();
    ASSERT_EQ(login->HostButton()->text(), QStringLiteral("Stop"));
    login->show();
    for (RegExField* field : hostFields) {
        SCOPED_TRACE(field->objectName().toStdString());
        ASSERT_FALSE(field->isEnabled());
        const QPalette pal = field->palette();
        EXPECT_NE(pal.color(QPalette::Disabled, QPalette::Text), black);
        EXPECT_NE(pal.color(QPalette::Disabled, QPalette::Base), white);
        EXPECT_EQ(paper(field), pal.color(QPalette::Disabled, QPalette::Base));
        // The name itself is drawn in the disabled text colour, not in black.
        const QImage img = field->grab().toImage();
        // Every pixel of the left half, inside a 4 px border, must be lighter than gray 60; text
        // drawn in black would fail this.
        int darkest = 255;
        for (int y = 4; y < img.height() - 4; ++y)
            for (int x = 4; x < img.width() / 2; ++x)
                darkest = std::min(darkest, qGray(img.pixel(x, y)));
        EXPECT_GT(darkest, 60);
    }
    Press();
    for (RegExField* field : hostFields)
        EXPECT_EQ(paper(field), white);

    // The join page's fields, locked while joining, are styled alike.
    for (RegExField* field : {login->JoinName(), login->JoinIP()}) {
        field->setEnabled(false);
        EXPECT_EQ(paper(field), field->palette().color(QPalette::Disabled, QPalette::Base));
        EXPECT_NE(paper(field), white);
        field->setEnabled(true);
    }
}

// Tag sets the players besides the host: 0 gives 1, 1 gives 2, and 2 or 3 give 3. Users and the
// server's connection cap are one more than that; for example, tag 1 means 2 players and 3
// sockets. Seats 2 and 3 wait for a player only if offered, otherwise they are disabled with their
// strike shown. Tag 3 with Partners also labels the host TeamA.
TEST_F(HostButtonTest, SeatsOfferedByThePlayersRule)
{
    const struct
    {
        int tag;
        int maxPlayers;
        bool seat2, seat3;
    } cases[] = {{0, 1, false, false}, {1, 2, true, false}, {2, 3, true, true}, {3, 3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        login->MaxOption()->Tag = c.tag;
        // Partners goes with tag 3 only and is reset after each case.
        Partners = c.tag == 3;
        Press();
        EXPECT_EQ(MaxPlayers, c.maxPlayers);
        EXPECT_EQ(MaxUsers, c.maxPlayers + 1);
        EXPECT_EQ(HostSocket->MaximumSocketsConnected, c.maxPlayers + 1);
        const bool offered[] = {c.seat2, c.seat3};
        for (int seat : {2, 3}) {
            const bool on = offered[seat - 2];
            EXPECT_EQ(game->PlayerName(seat)->text(), on ? QStringLiteral("[ Waiting for Player ]") : QStringLiteral("[ Disabled ]"));
            EXPECT_EQ(game->PlayerName(seat)->Disabled(), !on);
            EXPECT_EQ(game->Strike(seat)->isHidden(), on);
        }
        EXPECT_EQ(game->HostMsg(0)->text(), c.tag == 3 ? QStringLiteral("TeamA") : QString());
        Press();
        Partners = false;
    }
}

// The QTcpServer holds a port given by the system, so hosting on that same port fails to listen.
// The failure beeps once and writes the port into the chat error. It leaves seat 0 as "[ Click to
// Play ]" and unlocks the host fields.
TEST_F(HostButtonTest, APortThatCannotBeHadLeavesTheButtonReadyAgain)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    login->HostPort()->setText(QString::number(taken.serverPort()));
    Press();
    EXPECT_FALSE(HostSocket->IsListening());
    EXPECT_FALSE(isHost);
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_TRUE(Chat().contains("*Error Starting Host on Port " + QString::number(taken.serverPort())));
    EXPECT_EQ(game->PlayerName(0)->text(), QStringLiteral("[ Click to Play ]"));
    EXPECT_EQ(login->HostButton()->text(), QStringLiteral("Host"));
    EXPECT_TRUE(login->HostName()->isEnabled());
    EXPECT_TRUE(login->HostPort()->isEnabled());
    EXPECT_TRUE(login->HostPass()->isEnabled());
}

// Stopping while a game runs closes the game before the server, and the chat records both in turn.
// Afterwards seat 0 and PlayerList[0] are empty again, seat 3 is back to waiting, and both pages'
// fields are unlocked.
TEST_F(HostButtonTest, StopEndsTheGameAndTheServer)
{
    Press();
    ASSERT_TRUE(HostSocket->IsListening());
    GameOn = true;
    Press();
    EXPECT_FALSE(HostSocket->IsListening());
    EXPECT_FALSE(isHost);
    EXPECT_FALSE(GameOn);
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Game Closed")));
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Host Stopped")));
    EXPECT_EQ(login->HostButton()->text(), QStringLiteral("Host"));
    EXPECT_TRUE(login->HostName()->isEnabled());
    EXPECT_TRUE(login->JoinName()->isEnabled());
    EXPECT_TRUE(login->HostPort()->isEnabled());
    EXPECT_TRUE(login->HostPass()->isEnabled());
    EXPECT_EQ(PlayerList[0], QString());
    EXPECT_EQ(game->PlayerName(0)->text(), QStringLiteral("[ Click to Play ]"));
    EXPECT_EQ(game->PlayerName(3)->text(), QStringLiteral("[ Waiting for Player ]"));
}

} // namespace

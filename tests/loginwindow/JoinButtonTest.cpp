/*
 * Tests the login window's join path. JoinAddress::Read splits a typed address into host and port.
 * Pressing the join button either refuses the entry on the page or starts a connection to a
 * scripted host. The JoinButton fixture builds on JoinTest, which supplies the host, login window,
 * game and platform beep counter that the tests drive. Each join test types a name and an address,
 * calls JoinButton_Action, then checks the chat log, status text, button caption, which fields are
 * enabled, and the lines the host received. Each refusal must beep once, leave the button at Join
 * and keep the fields editable.
 */
#include "support/QtPrint.h"
#include "../protocol/ScriptedHost.h"
#include "loginwindow/JoinAddress.h"
#include "shell/StaticText.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"

using namespace scripted;
using namespace znkGlobals;

namespace {

TEST(JoinAddress, TheFieldGivesHostAndPortWithSixThousandNineHundredByDefault)
{
    // Each case gives the typed text and the host and port Read must return. With no colon the
    // port is 6900. Spaces around the host and port are dropped. Only the field after the first
    // colon counts, so "host:7001:9" gives 7001. An empty or non-numeric port reads as 0. Read
    // leaves 70000 unchecked, and a number too large for int32_t saturates at 2147483647.
    const struct
    {
        const char* typed;
        const char* host;
        int32_t port;
    } cases[] = {
        {"example.org", "example.org", 6900},
        {" 10.1.2.3 :7000", "10.1.2.3", 7000},
        {"host:7001:9", "host", 7001},
        {"host:", "host", 0},
        {"host:abc", "host", 0},
        {"host:70000", "host", 70000},
        {"host:99999999999", "host", 2147483647},
    };
    for (const auto& c : cases) {
        const JoinAddress a = JoinAddress::Read(QLatin1String(c.typed));
        EXPECT_EQ(a.host, QLatin1String(c.host)) << c.typed;
        EXPECT_EQ(a.port, c.port) << c.typed;
    }
}

class JoinButton : public JoinTest
{
protected:
    // Splitting on newlines makes the last element the most recent chat line; an empty log yields
    // one empty string.
    QString LastChatLine() const { return Chat().split(u'\n').last(); }
    // The port is the scripted host's own, so a join with this address reaches the host the test
    // inspects.
    QString Address() const { return QStringLiteral("127.0.0.1:") + QString::number(host->Port()); }
};

TEST_F(JoinButton, JoiningConnectsAndShowsWhere)
{
    ASSERT_TRUE(PressJoin(QStringLiteral("Dot"), Address()));
    EXPECT_TRUE(Chat().contains(QStringLiteral("*Connecting to [") + Address() + u']'));
    // While connecting, both entry fields are locked and the button caption becomes Leave.
    EXPECT_FALSE(login->JoinName()->isEnabled());
    EXPECT_FALSE(login->JoinIP()->isEnabled());
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Leave"));
}

TEST_F(JoinButton, TheHelloCarriesTheAsciiNameAndTheIdentificationTheTypedOne)
{
    login->JoinName()->setText(QStringLiteral("Zo\u00EB"));
    login->JoinIP()->setText(Address());
    login->JoinButton_Action();
    // The first hello line carries the name folded to ASCII, so the typed accented letter arrives
    // as a plain "e".
    ASSERT_TRUE(host->WaitFor(QStringLiteral("|Usr2|Zoe")));
    // The second line is only awaited after the host answers with a Connected chat line, and it
    // carries the name exactly as typed.
    host->Send(GameLine::Chat(GameLine::Connected()));
    ASSERT_TRUE(host->WaitLines(2));
    EXPECT_TRUE(host->lines[1].startsWith(QStringLiteral("|Usr3|Zo\u00EB|")));
}

// A name whose hello no host takes is refused on the page, as a bad port is, before anything
// connects: the next join, with a name that fits, is the first the host hears of.
TEST_F(JoinButton, ANameNoHostTakesIsRefusedBeforeConnecting)
{
    // Clearing the status first means the error text checked below can only come from this press.
    login->Status()->setText(QString());
    for (const char* typed : {"Gro\xC3\x9Fmeisterschaftsspiel", "\xC3\x89lodie \xC3\x81lvarez"}) {
        SCOPED_TRACE(typed);
        const QString name = QString::fromUtf8(typed);
        login->JoinName()->setText(name);
        ASSERT_EQ(login->JoinName()->text(), name);
        login->JoinIP()->setText(Address());
        // The beep count is taken before the press so that exactly one new beep is required.
        const int beeps = platform.beeps;
        login->JoinButton_Action();
        EXPECT_EQ(login->Status()->text(), QStringLiteral("Error: Invalid player name (at most 23 letters, \u00DF \u00C6 \u00DE count as two)"));
        EXPECT_EQ(platform.beeps - beeps, 1);
        EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
        EXPECT_TRUE(login->JoinName()->isEnabled());
        EXPECT_TRUE(login->JoinIP()->isEnabled());
        EXPECT_FALSE(Chat().contains(QStringLiteral("*Connecting to")));
    }
    login->Status()->setText(QString());
    // 22 letters, 23 in the hello.
    login->JoinName()->setText(QStringLiteral("Gro\u00DFmeisterschaftspiel"));
    // JoinIP still holds Address() from the loop. This name passes because the sharp s becomes
    // "ss" in the hello, which stays within the limit.
    login->JoinButton_Action();
    ASSERT_TRUE(host->WaitLines(1));
    EXPECT_EQ(host->lines.first(), GameLine::Usr2(QStringLiteral("Grossmeisterschaftspiel")));
    // The status stays empty because it was cleared before this press and an accepted join does
    // not set it.
    EXPECT_EQ(login->Status()->text(), QString());
}

TEST_F(JoinButton, APortBeyondTheRangeIsRefusedBeforeAnyConnectionIsAnnounced)
{
    // 65536 is the first value past the 16-bit port range; 70000 is what Read keeps unchecked, and
    // the last value reaches the saturated maximum.
    for (const char* typed : {"127.0.0.1:70000", "127.0.0.1:65536", "127.0.0.1:99999999999"}) {
        SCOPED_TRACE(typed);
        // The chat is cleared on each round so the whole log can be compared with a single error
        // line.
        game->Chat()->Clear();
        login->JoinName()->setText(QStringLiteral("Dot"));
        login->JoinIP()->setText(QLatin1String(typed));
        const int beeps = platform.beeps;
        login->JoinButton_Action();
        EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
        EXPECT_EQ(Chat(), QStringLiteral("*Error: Invalid port"));
        EXPECT_EQ(platform.beeps - beeps, 1);
        EXPECT_TRUE(login->JoinName()->isEnabled());
        EXPECT_TRUE(login->JoinIP()->isEnabled());
    }
    // None of the three refused presses opened a connection to the host.
    EXPECT_FALSE(host->link);
}

TEST_F(JoinButton, PortZeroWithoutAListedHostIsAnInvalidPort)
{
    // Online mode with no row selected in the host list is the case where port 0 is refused.
    isOnline = true;
    login->OnlineHosts()->SetListIndex(-1);
    login->JoinName()->setText(QStringLiteral("Dot"));
    login->JoinIP()->setText(QStringLiteral("127.0.0.1:0"));
    login->JoinButton_Action();
    EXPECT_EQ(LastChatLine(), QStringLiteral("*Error: Invalid port"));
    EXPECT_FALSE(Chat().contains(QStringLiteral("*Connecting to")));
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
    // The client keeps its 6900 port, so nothing from the refused address was applied.
    EXPECT_EQ(game->Client()->Port(), 6900);
    EXPECT_TRUE(login->Offline()->isEnabled());
}

TEST_F(JoinButton, PortZeroOfflineStallsUntilCancelled)
{
    // Emptying the list first makes row 0 exactly "Hal".
    login->OnlineHosts()->DeleteAllRows();
    login->OnlineHosts()->AddRow({QStringLiteral("Hal")});
    login->OnlineHosts()->SetListIndex(0);
    login->JoinName()->setText(QStringLiteral("Dot"));
    login->JoinIP()->setText(QStringLiteral("127.0.0.1:0"));
    login->JoinButton_Action();
    // Offline with a listed host selected, port 0 is not refused: the join waits, the button
    // offers Cancel, and LastJoin records the selected row's text.
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(login->LastJoin, QStringLiteral("Hal"));

    // A second press while waiting cancels the join and restores the page, including clearing the
    // list selection.
    login->JoinButton_Action();
    EXPECT_EQ(LastChatLine(), QStringLiteral("*Connection Cancelled"));
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
    EXPECT_TRUE(login->JoinName()->isEnabled());
    EXPECT_TRUE(login->HostName()->isEnabled());
    EXPECT_EQ(login->OnlineHosts()->ListIndex(), -1);
    // The list is emptied again so the added row does not outlive this test.
    login->OnlineHosts()->DeleteAllRows();
}

} // namespace

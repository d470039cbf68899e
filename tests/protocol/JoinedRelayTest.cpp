/*
 * Tests a joined copy that reaches its host "Hal" through a lobby link instead of a direct socket.
 * The fixture points the login's lobby socket at a local test listener and lists one host row, and
 * PressJoinListed presses Join on that row. Lines the host side would relay arrive as
 * "Hal|Client|..." through game->ClientSock, and whatever the copy sends back leaves on the lobby
 * link as "GameOn|Hal|Host|..." lines, which Relayed() collects. Each test checks those relayed
 * lines together with the chat, the Join button's text and the client port.
 */
#include <QPixmap>

#include "support/QtPrint.h"
#include "ScriptedHost.h"
#include "protocol/RelayLine.h"
#include "shell/StaticText.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"

using namespace scripted;
using namespace znkGlobals;

namespace {

// The lobby: seeds the link from the login line, as the lobby client expects.
class Lobby : public Listener
{
protected:
    // Only an "Online" line seeds the link: it drops the data's first character and seeds with
    // field 5 of the rest; every other line is only recorded.
    void Received(const QString& cmd, const QString& data) override
    {
        if (cmd == QLatin1String("Online"))
            link->SeedLink(LineFields(data.mid(1)).Text(5));
    }
};

// A player that reaches its host "Hal" through a lobby written for the test.
class JoinedRelay : public JoinTest
{
protected:
    void SetUp() override
    {
        JoinTest::SetUp();
        // The lobby must be listening before the link is pointed at its port.
        lobby = std::make_unique<Lobby>();
        PlixSocket* link = login->PlixSock();
        link->SetAddress(QStringLiteral("127.0.0.1"));
        link->SetPort(lobby->Port());
        link->Connect();
        // Waiting for the link and for at least one received line means the login exchange has
        // reached the lobby before any test sends.
        ASSERT_TRUE(lobby->WaitLinked());
        ASSERT_TRUE(lobby->WaitLines(1));
        // Marks the copy as online, which is what makes a listed host's port zero go through the
        // lobby and keeps the name fields with the lobby (see the first test).
        isOnline = true;
        login->LastJoin = QStringLiteral("Hal");
        login->OnlineHosts()->DeleteAllRows();
        // One listed host with its name, seat count, state and address; PressJoinListed selects
        // this row, so the tests read "Hal" from it rather than from the typed address.
        login->OnlineHosts()->AddRow({QStringLiteral("Hal"), QStringLiteral("1 of 4"), QStringLiteral("New"),
                                      QStringLiteral("10.0.0.9:*6900")});
    }
    void TearDown() override
    {
        // The link is closed first so the lobby is not destroyed under an open connection, and the
        // host list is deselected and emptied for the next fixture.
        login->PlixSock()->Close();
        login->OnlineHosts()->SetListIndex(-1);
        login->OnlineHosts()->DeleteAllRows();
        lobby.reset();
        JoinTest::TearDown();
    }

    // The relay lines the lobby has received since the last call; a probe marks the end.
    QStringList Relayed()
    {
        // Lines reach the lobby in the order they were sent on one link, so once the probe has
        // arrived every earlier relay line has arrived too.
        const QString probe = QStringLiteral("GameOn|probe");
        login->PlixSock()->Send(probe);
        // A missing probe returns a marker that no expected list contains, so the comparison fails
        // and shows why.
        if (!lobby->WaitFor(probe))
            return {QStringLiteral("<no probe>")};
        QStringList relayed;
        // Only relay lines count, and the probe itself is left out.
        for (const QString& line : lobby->lines) {
            if (line.startsWith(QLatin1String("GameOn|")) && line != probe)
                relayed << line;
        }
        // All received lines are dropped, relay or not, so the next call reports only what came
        // after this one.
        lobby->lines.clear();
        return relayed;
    }

    // Pressed Join on the listed host: the lobby is asked for the relay.
    void PressJoinListed(const QString& address = QStringLiteral("10.0.0.9:0"))
    {
        // Fills the join fields as a player would and presses Join as a click would; the default
        // address ends in port zero, the case that asks the lobby for a relay.
        login->JoinName()->setText(QStringLiteral("Dot"));
        login->JoinIP()->setText(address);
        login->OnlineHosts()->SetListIndex(0);
        login->JoinButton_Action();
    }

    // Held through the base type; Received is the only behaviour the Lobby class adds.
    std::unique_ptr<Listener> lobby;
    // Set as a row picture, it marks the listed host as locked.
    QPixmap lockPicture{QSize(8, 8)};
};

TEST_F(JoinedRelay, PortZeroOfAListedHostAsksTheLobbyForTheRelay)
{
    PressJoinListed();
    EXPECT_EQ(Relayed(), QStringList{QStringLiteral("GameOn|Hal|Host|Connect")});
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(login->Offline()->isEnabled());
    EXPECT_EQ(game->Client()->Port(), 0);
    // The address came from the list: masked, so the host is named instead.
    EXPECT_TRUE(Chat().endsWith(QLatin1String("*Connecting to [Hal]")));

    // A second press while the button reads "Cancel" cancels the pending join.
    login->JoinButton_Action();   // Cancel
    EXPECT_EQ(Relayed(), QStringList{QStringLiteral("GameOn|Hal|Host|Disconnect")});
    EXPECT_TRUE(Chat().contains(QLatin1String("*Connection Cancelled")));
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
    // Cancelling gives the client back port 6900 in place of the zero used for the relay.
    EXPECT_EQ(game->Client()->Port(), 6900);
    EXPECT_TRUE(login->Offline()->isEnabled());
    // Online, the name fields stay with the lobby.
    EXPECT_FALSE(login->JoinName()->isEnabled());
}

TEST_F(JoinedRelay, ALockedHostIsNamedWithItsMarkAndAMaskedAddressIsNotShown)
{
    // With the lock mark, the join goes out under "#Hal" while the chat still names "Hal". With
    // the address field in password mode, the chat names the host rather than the address.
    login->OnlineHosts()->SetRowPicture(0, &lockPicture);
    login->JoinIP()->setEchoMode(QLineEdit::Password);
    PressJoinListed(QStringLiteral("10.0.0.9:0"));
    EXPECT_EQ(login->LastJoin, QStringLiteral("#Hal"));
    EXPECT_TRUE(Chat().endsWith(QLatin1String("*Connecting to [Hal]")));
    EXPECT_EQ(Relayed(), QStringList{QStringLiteral("GameOn|#Hal|Host|Connect")});
}

TEST_F(JoinedRelay, ConnectedWithALetterSaysHelloAndIdentifiesWithoutAStamp)
{
    PressJoinListed();
    Relayed();
    // A "Connected" line with a letter after it produces both identification lines; the Usr3 line
    // carries the name, a zero, the version and two empty fields.
    game->ClientSock(QStringLiteral("Hal|Client|Connected|B"));
    EXPECT_EQ(Relayed(), (QStringList{QStringLiteral("GameOn|Hal|Host|Usr2|Dot"),
                                      QStringLiteral("GameOn|Hal|Host|Usr3|Dot|0|") + GetVersion() + QStringLiteral("||")}));
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Leave"));
    EXPECT_EQ(game->StaticText1()->TextColor(), QColor(0x00, 0xAA, 0x00));
}

TEST_F(JoinedRelay, AHashLineInTheLobbyEntryIsKeptAsThePasswordAndNeverSent)
{
    RegExField* entry = login->PlixSend();
    entry->setEnabled(true);
    // The entry is cleared after Return, and nothing with the digits may appear on the lobby link.
    QTest::keyClicks(entry, QStringLiteral("#999"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(entry->text(), QString());
    // A chat line after it shows what reached the lobby meanwhile: nothing of the password.
    QTest::keyClicks(entry, QStringLiteral("hello"));
    QTest::keyClick(entry, Qt::Key_Return);
    // The chat line is sent after the password line, so once it has arrived anything the password
    // line sent would have arrived as well.
    ASSERT_TRUE(lobby->WaitFor(QStringLiteral("ChatMe|hello")));
    for (const QString& line : lobby->lines)
        EXPECT_FALSE(line.contains(QLatin1String("999"))) << line.toStdString();
    // The player is told it was kept, without the digits.
    QString pane;
    for (int k = 0; k < login->PlixChat()->LineCount(); ++k)
        pane += login->PlixChat()->LineText(k) + u'\n';
    EXPECT_TRUE(pane.contains(QLatin1String("*Password kept for the next join")));
    EXPECT_FALSE(pane.contains(QLatin1String("999")));
    lobby->lines.clear();

    // The next join carries it, once.
    const QString usr3 = QStringLiteral("GameOn|Hal|Host|Usr3|Dot|0|") + GetVersion() + QStringLiteral("||");
    PressJoinListed();
    game->ClientSock(QStringLiteral("Hal|Client|Connected|B"));
    // The kept password rides on the first Usr3 line as a trailing field; after Leave and a second
    // join the same line goes out without it.
    EXPECT_EQ(Relayed(), (QStringList{QStringLiteral("GameOn|Hal|Host|Connect"), QStringLiteral("GameOn|Hal|Host|Usr2|Dot"),
                                      usr3 + QStringLiteral("|999")}));
    login->JoinButton_Action();   // Leave
    Relayed();
    PressJoinListed();
    game->ClientSock(QStringLiteral("Hal|Client|Connected|B"));
    EXPECT_EQ(Relayed(), (QStringList{QStringLiteral("GameOn|Hal|Host|Connect"), QStringLiteral("GameOn|Hal|Host|Usr2|Dot"), usr3}));
}

TEST_F(JoinedRelay, ConnectedWithoutALetterOnlySaysHello)
{
    PressJoinListed();
    Relayed();
    game->ClientSock(QStringLiteral("Hal|Client|Connected"));
    EXPECT_EQ(Relayed(), QStringList{QStringLiteral("GameOn|Hal|Host|Usr2|Dot")});
}

TEST_F(JoinedRelay, RelayLinesReachTheInterpreterAndEveryMoveGoesBackThroughTheLobby)
{
    PressJoinListed();
    game->ClientSock(QStringLiteral("Hal|Client|Connected|B"));
    Relayed();
    game->ClientSock(QStringLiteral("Hal|Client|Chat|[Hal] hi there"));
    // A line with no command, or with a command but no data field, changes nothing: the chat still
    // ends with the line before them.
    game->ClientSock(QStringLiteral("Hal|Client"));        // too short: ignored
    game->ClientSock(QStringLiteral("Hal|Client|Turn"));   // no data: ignored
    EXPECT_TRUE(Chat().endsWith(QLatin1String("[Hal] hi there")));
    // A move made at the table goes back to the lobby addressed to the host.
    game->ClientSend(GameLine::Draw());
    EXPECT_EQ(Relayed(), QStringList{QStringLiteral("GameOn|Hal|Host|Draw|")});
}

TEST_F(JoinedRelay, ErrorKindsShowTheirNoticeOrAnUnknownError)
{
    game->ClientSock(QStringLiteral("Hal|Client|Err:*Game Full"));
    EXPECT_TRUE(Chat().endsWith(QLatin1String("*Game Full")));
    // Only the part up to the next colon is shown, and the bar-separated tail is dropped. A text
    // without a known notice, such as "nothing", gets the unknown-error line.
    game->ClientSock(QStringLiteral("Hal|Client|Err:*Private Game:more|tail"));
    EXPECT_TRUE(Chat().endsWith(QLatin1String("*Private Game")));
    game->ClientSock(QStringLiteral("Hal|Client|Err:nothing"));
    EXPECT_TRUE(Chat().endsWith(QLatin1String("*Unknown Error received from Host")));
}

TEST_F(JoinedRelay, ARelayedDisconnectEndsTheGame)
{
    PressJoinListed();
    game->ClientSock(QStringLiteral("Hal|Client|Connected|B"));
    game->ClientSock(QStringLiteral("Hal|Client|Disconnect"));
    EXPECT_TRUE(Chat().endsWith(QLatin1String("*Disconnected by host")));
    // The platform stub counts beeps, and the disconnect must sound at least one.
    EXPECT_GE(platform.beeps, 1);
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
    EXPECT_EQ(game->Client()->Port(), 6900);
}

TEST_F(JoinedRelay, ALinkThisCopyEndsAlsoTellsTheLobby)
{
    const struct
    {
        const char* name;
        QStringList lines;
        const char* notice;
    } cases[] = {
        {"a deal before the rules", {QStringLiteral("Game|1|2|3")}, "*Disconnected by host"},
        {"a rule the table refuses", {QStringLiteral("Pref|0|0|0|9|0|1|50")}, "*Game Error: Host sent invalid game option"},
    };
    // Each case joins afresh, since the case before it has left the button at "Join". When this
    // copy ends the link itself, the lobby is told with a Disconnect line and the table returns to
    // its unjoined state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PressJoinListed();
        game->ClientSock(QStringLiteral("Hal|Client|Connected|B"));
        Relayed();
        for (const QString& line : c.lines)
            game->ClientSock(QStringLiteral("Hal|Client|") + line);
        EXPECT_EQ(Relayed(), QStringList{QStringLiteral("GameOn|Hal|Host|Disconnect")});
        EXPECT_TRUE(Chat().contains(QLatin1String(c.notice)));
        EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
        EXPECT_EQ(game->Client()->Port(), 6900);
        EXPECT_FALSE(GameOn);
    }
}

} // namespace

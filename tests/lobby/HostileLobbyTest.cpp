/*
 * Feeds the client's lobby connection hostile and malformed lines from a scripted lobby and checks
 * that it survives them and still shows relay errors. A scripted lobby first brings the client
 * online, then sends each bad line followed by an AdChat marker. Lines are handled in order, so
 * once the marker reaches the chat pane the bad line before it has been handled too. After each
 * line the host, player and option widgets are painted, so display code also runs over whatever
 * the bad lines left behind.
 */
#include "LobbyHarness.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

using HostileLobbyTest = LobbyTest;

// Whatever the lobby sends, the client stays up, online and its lists stay sane.
TEST_F(HostileLobbyTest, MalformedLinesCrashNothing)
{
    ScriptedLobby script;
    // The login line here carries extra fields, and the client must still come online; a fatal
    // failure stops the test before any hostile line is sent.
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script, QStringLiteral("Online|whatever|fields")));

    // The 200-character name appears in several lines, and at the end it must not have entered the
    // online list.
    const QString longName(200, u'N');
    const QStringList lines{
        QStringLiteral("LineMe"), QStringLiteral("LineMe|"), QStringLiteral("LineMe|") + longName,
        QStringLiteral("NoLine"), QStringLiteral("NoLine|nobody"), QStringLiteral("NoLine|") + longName,
        QStringLiteral("HostMe"), QStringLiteral("HostMe|||||||||"), QStringLiteral("HostMe|a|b|c|d|e|f|g|h|i|j|k"),
        QStringLiteral("HostMe|Hal|:|-5|99999999999|-1|77|x|2147483647|-2147483648|-9"),
        QStringLiteral("HostMe|#|1.2.3.4:*|1|9|0|0|0|0|0|4"),
        QStringLiteral("HostMe|Hal|nocolon|1|4|0|0|0|0|0|4"),
        QStringLiteral("Status"), QStringLiteral("Status|Hal|x|y"), QStringLiteral("Status|Hal|77|99"),
        QStringLiteral("Status|#|1|1"), QStringLiteral("Status|Hal|1|2|3|4|5"),
        QStringLiteral("RdBkWi"), QStringLiteral("RdBkWi|Hal|a|b|c"), QStringLiteral("RdBkWi|Hal|99|-99|2"),
        QStringLiteral("Playrs"), QStringLiteral("Playrs|Hal"), QStringLiteral("Playrs|Hal|") + longName,
        QStringLiteral("Hoster"), QStringLiteral("Hoster|x"), QStringLiteral("Hoster|x|y|z"),
        QStringLiteral("ChatMe"), QStringLiteral("ChatMe|"), QStringLiteral("ChatMe||"), QStringLiteral("ChatMe|nobody"),
        QStringLiteral("ChatMe|") + longName + QStringLiteral("|") + longName,
        QStringLiteral("NoChat"), QStringLiteral("NoChat|nobody"), QStringLiteral("ChatNo|"), QStringLiteral("ChatNo|x"),
        QStringLiteral("Pageer"), QStringLiteral("Pageer|"), QStringLiteral("pCount"), QStringLiteral("pCount|abc"),
        QStringLiteral("pCount|-3"), QStringLiteral("GameOn"), QStringLiteral("GameOn|a|Error"),
        QStringLiteral("GameOn|a|b|c"), QStringLiteral("GameOn|x|Host|Connect|1.2.3.4|B"),
        QStringLiteral("GameOn|x|Client|Connected|B"), QStringLiteral("GameOn|x|Client|Err:"),
        QStringLiteral("AdChat"), QStringLiteral("AdChat|") + longName, QStringLiteral("Online"),
        QStringLiteral("Zzzzzz|what"), QStringLiteral("|Turn|Bob"), QStringLiteral("Err:"),
    };
    // Only the pane's newest line is checked, which is enough because each marker is the last line
    // sent.
    const auto said = [&](const QString& text) {
        const ScrollField* pane = login->PlixChat();
        return pane->LineText(pane->LineCount() - 1).endsWith(text);
    };
    for (int k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        SCOPED_TRACE(line.left(60).toStdString());
        script.Send(line);
        // Handled once the lobby chat line behind it is.
        const QString handled = QStringLiteral("handled %1").arg(k);
        script.Send(QStringLiteral("AdChat|") + handled);
        // If this fails, the loop stops and the scoped trace names the first 60 characters of the
        // line that was never followed by its marker.
        ASSERT_TRUE(WaitUntil([&] { return said(handled); }));
        // A host row that the client selects and paints with whatever it holds.
        if (login->OnlineHosts()->ListCount() > 0)
            login->OnlineHosts()->SetListIndex(0);
        // grab() renders each widget offscreen, which makes its painting code run over the current
        // list contents.
        login->HostOptions()->grab();
        login->OnlineHosts()->grab();
        login->OnlinePlayers()->grab();
    }
    EXPECT_TRUE(isOnline);
    EXPECT_EQ(login->GetOnlineIdx(longName), -1);
    // The host that held numbers beyond reason shows them as numbers.
    const int row = login->GetHostIdx(QStringLiteral("Hal"));
    ASSERT_GE(row, 0);
    // The values 77 and 99 come from the later Status and RdBkWi lines for Hal, and they must show
    // as sent, not clamped or dropped.
    EXPECT_EQ(login->OnlineHosts()->Cell(row, 1), QStringLiteral("77 of 4"));
    EXPECT_EQ(login->OnlineHosts()->Cell(row, 2), QStringLiteral("99"));
    EXPECT_EQ(login->OnlineHosts()->Cell(row, 9), QStringLiteral("99"));
    // A lobby error line reaches the chat pane with its text.
    bool relayError = false;
    // Every chat line is scanned, not just the last, because marker lines were added after any
    // error text.
    for (int k = 0; k < login->PlixChat()->LineCount(); ++k)
        relayError = relayError || login->PlixChat()->LineText(k).endsWith(QLatin1String("*Error: a"));
    EXPECT_FALSE(relayError);   // two fields only: ignored
}

TEST_F(HostileLobbyTest, RelayErrorsFromTheLobbyAreShown)
{
    ScriptedLobby script;
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));
    // Unlike the two-field line in the test above, this relay error has all four fields, and its
    // text is expected in the chat pane after "*Error: ".
    script.Send(QStringLiteral("GameOn|Hal is not online|Error|Relay"));
    ASSERT_TRUE(WaitUntil([&] {
        const ScrollField* pane = login->PlixChat();
        return pane->LineText(pane->LineCount() - 1).endsWith(QLatin1String("*Error: Hal is not online"));
    }));
}

} // namespace

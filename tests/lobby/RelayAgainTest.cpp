#include <QPointer>
#include <QProcess>
#include <QScopeGuard>

#include "LobbyHarness.h"
#include "lobby/LobbyClient.h"
#include "protocol/RelayLine.h"
#include "protocol/UnsentBound.h"
#include "protocol/pSocket.h"
#include "support/HeldLink.h"
#include "support/PaneText.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// A relayed player asks the hosting program again, whatever became of its last request, and is
// answered every time.
class RelayAgainTest : public HostingLobbyTest
{
protected:
    // Hal hosts a table with one seat besides its own.
    void HostOneSeat()
    {
        login->MaxOption()->Tag = 0;
        login->HostButton_Action();
    }
    // Zed, from a banned address, asks through the scripted lobby: true once his refusal is
    // there, and with it every answer the host gave before.
    bool Settled(ScriptedLobby& script)
    {
        const QString banned = QStringLiteral("127.0.0.9");
        if (!HostSocket->Banned(banned))
            HostSocket->Ban(banned);
        const QString refused = QStringLiteral("GameOn|Zed|Client|Disconnect");
        const qsizetype before = script.lines.count(refused);
        script.Send(QStringLiteral("GameOn|Zed|Host|Connect|") + banned + QStringLiteral("|B"));
        return WaitUntil([&] { return script.lines.count(refused) > before; });
    }
    // Dot asks for the relay and, let in, says hello and identifies as a current copy: "seated",
    // else the refusals the host sent before ending the join ("ended" without one), or what
    // went unanswered.
    std::string Ask(Bot& dot) { return Asked(dot).toStdString(); }
    QString Asked(Bot& dot)
    {
        const QString ended = QStringLiteral("GameOn|Hal|Client|Disconnect");
        const QString connected = QStringLiteral("GameOn|Hal|Client|Connected|B");
        dot.lines.clear();
        dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
        if (!WaitUntil([&] { return dot.Has(ended) || dot.Has(connected); }))
            return QStringLiteral("no answer");
        if (dot.Has(connected) && !dot.Has(ended)) {
            // The hello and identification of a current copy; a full table refuses the hello.
            dot.Send(QStringLiteral("GameOn|Hal|Host|Usr2|") + dot.name);
            const QString welcome = QStringLiteral("GameOn|Hal|Client|Chat|*Connected");
            if (!WaitUntil([&] { return dot.Has(ended) || dot.Has(welcome); }))
                return QStringLiteral("no answer to the hello");
            if (!dot.Has(ended))
                dot.Send(QStringLiteral("GameOn|Hal|Host") + GameLine::Usr3(dot.name, QStringLiteral("0"), QStringLiteral("27")));
            if (!WaitUntil([&] { return dot.Has(ended) || PlayerList[1] == dot.name; }))
                return QStringLiteral("no answer to the identification");
        }
        if (PlayerList[1] == dot.name)
            return QStringLiteral("seated");
        const QStringList errs = dot.lines.filter(QStringLiteral("GameOn|Hal|Client|Err:"));
        return errs.isEmpty() ? QStringLiteral("ended") : errs.join(u' ');
    }
};

// Dot leaves his relay, is refused while his seat is taken, and is seated once it is free
// again, whether he had sat before leaving or left before the host answered.
TEST_F(RelayAgainTest, ARelayedPlayerWhoLeftAndWasRefusedIsSeatedOnceASeatIsFree)
{
    ASSERT_TRUE(Online());
    HostOneSeat();
    const struct
    {
        const char* name;
        bool sits;   // seated before leaving, or leaving before the host's answer
    } cases[] = {{"Dot", true}, {"Dan", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bot dot(QLatin1String(c.name));
        dot.LogIn(lobby.serverPort());
        ASSERT_TRUE(dot.LoggedIn());
        if (c.sits) {
            ASSERT_EQ(Ask(dot), "seated");
        } else {
            dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
        }
        dot.Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
        // Once his page to himself is back, whatever the host said before the lobby had his leave
        // has reached him too; the host reads his leave before his next request.
        dot.Send(QStringLiteral("Pageer|") + dot.name);
        ASSERT_TRUE(dot.WaitFor(QStringLiteral("Pageer|") + dot.name));
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));

        DirectPlayer eve(QStringLiteral("Eve"));
        eve.Join(HostSocket->Port());
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1] == QLatin1String("Eve"); }));
        EXPECT_EQ(Ask(dot), "GameOn|Hal|Client|Err:*Game Full");
        ASSERT_TRUE(WaitUntil([] { return HostSocket->pSocks.isEmpty(); }));
        // Asked again while the table is still full: answered again.
        EXPECT_EQ(Ask(dot), "GameOn|Hal|Client|Err:*Game Full");

        eve.sock.Disconnect();
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
        EXPECT_EQ(Ask(dot), "seated");
        dot.Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
    }
}

// Dot cancels and joins again while the host's word on his last relay is on its way: the host's
// bridge ended on its own (a silent link at the identification deadline, say) or it ends it for
// his leave. Held back in the host's line to the lobby, that word reaches the lobby after Dot's
// two lines, and ends nothing of his new relay: he is seated on a bridge that lasts, his chat
// comes back, and his leave frees the seat.
TEST_F(RelayAgainTest, TheHostsWordOnALastRelayCrossingACancelAndJoinEndsNothingOfTheNext)
{
    HeldLink line(lobby.serverPort());
    login->PlixSock()->SetPort(line.Port());
    ASSERT_TRUE(Online());
    HostOneSeat();
    const struct
    {
        const char* name;
        bool sits;         // seated on his last bridge, or not yet identified
        bool endsFirst;    // that bridge ends before the host reads his leave
    } cases[] = {{"Dot", false, true}, {"Dan", true, true}, {"Don", false, false}, {"Del", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bot dot(QLatin1String(c.name));
        dot.LogIn(lobby.serverPort());
        ASSERT_TRUE(dot.LoggedIn());
        const QString connected = QStringLiteral("GameOn|Hal|Client|Connected|B");
        const QString ended = QStringLiteral("GameOn|Hal|Client|Disconnect");
        if (c.sits) {
            ASSERT_EQ(Ask(dot), "seated");
        } else {
            dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
            ASSERT_TRUE(dot.WaitFor(connected));
        }
        line.Hold();
        if (c.endsFirst) {
            HostSocket->Bridge(dot.name)->Disconnect();
            ASSERT_TRUE(WaitUntil([&] { return HostSocket->pSocks.isEmpty() && line.Held() > 0; }));
        }
        dot.lines.clear();
        dot.Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
        dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
        // Once his page to himself is back, the lobby has read both.
        dot.Send(QStringLiteral("Pageer|") + dot.name);
        ASSERT_TRUE(dot.WaitFor(QStringLiteral("Pageer|") + dot.name));
        if (!c.endsFirst) {
            ASSERT_TRUE(WaitUntil([&] { return HostSocket->pSocks.isEmpty() && line.Held() > 0; }));
        }
        line.Release();

        ASSERT_TRUE(dot.WaitFor(connected));
        Identify(dot);
        ASSERT_TRUE(WaitUntil([&] { return PlayerList[1] == dot.name; }));
        dot.Send(QStringLiteral("GameOn|Hal|Host|Chat|hello"));
        EXPECT_TRUE(dot.WaitFor(QStringLiteral("GameOn|Hal|Client|Chat|[") + dot.name + QStringLiteral("] hello")));
        EXPECT_FALSE(dot.Has(ended));
        EXPECT_EQ(HostSocket->pSocks.size(), 1);

        dot.Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
        // And he may come again at once.
        EXPECT_EQ(Ask(dot), "seated");
        dot.Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
    }
}

// A lobby that passes a player's request again without its leave. While the name's bridge is
// brand new (nothing of the player's has gone through it, the same address and letter) it is
// kept, and each request gets its Connected: at once, or from the bridge when it connects. Any
// other bridge is replaced without a word. The player's lines reach the one bridge, and his leave
// is answered once, with the bridge's end.
TEST_F(RelayAgainTest, ARequestAgainKeepsABrandNewBridgeReplacesAnyOtherAndALeaveIsAnsweredOnce)
{
    ScriptedLobby script;
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));
    HostOneSeat();
    const QString request = QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.5|B");
    const QString connected = QStringLiteral("GameOn|Dot|Client|Connected");
    const QString ended = QStringLiteral("GameOn|Dot|Client|Disconnect");
    const QString welcome = QStringLiteral("GameOn|Dot|Client|Chat|*Connected");

    // Twice in one write, read while the bridge still connects: one bridge, one Connected.
    script.Send(request + u'\r' + request);
    ASSERT_TRUE(WaitUntil([&] { return script.lines.count(connected) == 1; }));
    const QPointer<pSocket> first = HostSocket->Bridge(QStringLiteral("Dot"));
    ASSERT_FALSE(first.isNull());
    // Again once it has said Connected: kept, and Connected again.
    script.Send(request);
    ASSERT_TRUE(Settled(script));
    EXPECT_EQ(script.lines.count(connected), 2);
    EXPECT_EQ(HostSocket->Bridge(QStringLiteral("Dot")), first.data());
    EXPECT_EQ(HostSocket->pSocks.size(), 1);

    // From another address: a new bridge in its place.
    script.Send(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.6|B"));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.count(connected) == 3; }));
    const QPointer<pSocket> second = HostSocket->Bridge(QStringLiteral("Dot"));
    EXPECT_TRUE(first.isNull() || !HostSocket->pSocks.contains(first.data()));
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->PlayerIP, QStringLiteral("127.0.0.6"));
    EXPECT_EQ(HostSocket->pSocks.size(), 1);

    // Once his hello has gone through it, the same request again is a new bridge too.
    script.Send(QStringLiteral("GameOn|Dot|Host|Usr2|Dot"));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.count(welcome) == 1; }));
    script.Send(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.6|B"));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.count(connected) == 4; }));
    EXPECT_TRUE(second.isNull() || !HostSocket->pSocks.contains(second.data()));
    EXPECT_EQ(HostSocket->pSocks.size(), 1);

    // His lines reach the one bridge, which seats him.
    script.Send(QStringLiteral("GameOn|Dot|Host|Usr2|Dot"));
    ASSERT_TRUE(WaitUntil([&] { return script.lines.count(welcome) == 2; }));
    script.Send(QStringLiteral("GameOn|Dot|Host") + GameLine::Usr3(QStringLiteral("Dot"), QStringLiteral("0"), QStringLiteral("27")));
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1] == QLatin1String("Dot"); }));
    ASSERT_TRUE(Settled(script));
    EXPECT_FALSE(script.lines.contains(ended));
    EXPECT_EQ(script.lines.count(connected), 4);

    // Leaving twice: one answer.
    script.Send(QStringLiteral("GameOn|Dot|Host|Disconnect"));
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
    script.Send(QStringLiteral("GameOn|Dot|Host|Disconnect"));
    ASSERT_TRUE(Settled(script));
    EXPECT_EQ(script.lines.count(ended), 1);
}

// The lobby asks again for a name whose bridge the host has made, with no leave between. The
// bridge is kept only while it is brand new (nothing of the player's has gone through it, the same
// address and the same letter, and it is connecting or connected) and only for a request the host
// would let in at all; kept, it says Connected for the request, at once or once it connects. Any
// other request again is refused, or makes a new bridge in the old one's place without a word.
TEST_F(RelayAgainTest, ARequestAgainKeepsOnlyABrandNewBridgeForAnAskerLetIn)
{
    ScriptedLobby script;
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));
    HostOneSeat();
    HostSocket->JoinDeadline = 60000;   // no bridge ends by itself while the test looks
    // The bridges made: each is counted once, after the window has handled the lobby's line.
    int made = 0;
    QObject::connect(login->PlixSock(), &PlixSocket::CmdReceived, &script, [&] {
        for (pSocket* bridge : HostSocket->pSocks) {
            if (!bridge->property("counted").toBool()) {
                bridge->setProperty("counted", true);
                ++made;
            }
        }
    });
    enum class Between {
        Answered,     // the first request has its Connected
        Connecting,   // both in one write, read while the bridge connects
        Ended,        // the bridge has ended, its end not yet reported, as the request is read
        Banned,       // the first asker's address is banned since
        WildBook,     // the wild book is on since, for a first asker of the older protocol
    };
    const struct
    {
        const char* what;
        const char* first;    // address and letter
        Between between;
        const char* second;
        bool kept;
        QStringList answers;   // every line for the player, both requests'
    } cases[] = {
        {"the same address and letter", "127.0.0.20|B", Between::Answered, "127.0.0.20|B", true, {"Connected", "Connected"}},
        {"still connecting", "127.0.0.21|B", Between::Connecting, "127.0.0.21|B", true, {"Connected"}},
        {"another letter", "127.0.0.22|B", Between::Answered, "127.0.0.22|A", false, {"Connected", "Connected"}},
        {"another address", "127.0.0.23|B", Between::Answered, "127.0.0.24|B", false, {"Connected", "Connected"}},
        {"ended", "127.0.0.25|B", Between::Ended, "127.0.0.25|B", false, {"Connected", "Connected"}},
        {"banned", "127.0.0.26|B", Between::Banned, "127.0.0.26|B", true, {"Connected", "Err:*Banned by Host", "Disconnect"}},
        {"older under the wild book", "127.0.0.27|A", Between::WildBook, "127.0.0.27|A", true,
         {"Connected", "Err:*This Host requires ZNK v27", "Disconnect"}},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("P%1").arg(k++);
        const QString prefix = QStringLiteral("GameOn|") + name + QStringLiteral("|Client|");
        const auto answers = [&] {
            QStringList said;
            for (const QString& line : script.lines.filter(prefix))
                said << line.mid(prefix.size());
            return said;
        };
        const QString first = QStringLiteral("GameOn|") + name + QStringLiteral("|Host|Connect|") + QLatin1String(c.first);
        const QString second = QStringLiteral("GameOn|") + name + QStringLiteral("|Host|Connect|") + QLatin1String(c.second);
        const int before = made;
        QPointer<pSocket> bridge;
        if (c.between == Between::Connecting) {
            script.Send(first + u'\r' + second);
            ASSERT_TRUE(WaitUntil([&] { return answers().size() == 1; }));
            bridge = HostSocket->Bridge(name);
        } else {
            script.Send(first);
            ASSERT_TRUE(WaitUntil([&] { return answers().size() == 1; }));
            bridge = HostSocket->Bridge(name);
            ASSERT_FALSE(bridge.isNull());
            if (c.between == Between::Banned)
                HostSocket->Ban(QString::fromLatin1(c.first).section(u'|', 0, 0));
            if (c.between == Between::WildBook)
                login->WildOption()->Tag = 1;
            if (c.between == Between::Ended) {
                // Read in the same pass as the end, before the bridge's Disconnected is delivered.
                bridge->Disconnect();
                Q_EMIT login->PlixSock()->CmdReceived(RelayLine::Command, second.mid(RelayLine::Command.size()));
            } else {
                script.Send(second);
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return answers().size() >= c.answers.size(); }));
        ASSERT_TRUE(Settled(script));
        login->WildOption()->Tag = 0;
        EXPECT_EQ(answers(), c.answers);
        EXPECT_EQ(made - before, c.kept ? 1 : 2);
        pSocket* now = HostSocket->Bridge(name);
        ASSERT_TRUE(now);
        EXPECT_EQ(now == bridge.data(), c.kept);
        EXPECT_EQ(now->PlayerIP + u'|' + now->PlayerHash, QLatin1String(c.kept ? c.first : c.second));
    }
}

// A request the host left unanswered (the lobby was leaving its lines unread) is ended by the
// player's leave all the same, so the lobby learns that the relay is over.
TEST_F(RelayAgainTest, ALeaveIsAnsweredForARequestThatWentUnanswered)
{
    const auto restore = qScopeGuard([] { LobbyClient::RelayUnsentBound = UnsentBound::MaxUnsent; });
    ScriptedLobby script;
    ASSERT_NO_FATAL_FAILURE(OnlineThrough(script));
    HostOneSeat();
    LobbyClient::RelayUnsentBound = -1;   // as if the lobby's reading had stopped
    script.Send(QStringLiteral("GameOn|Dot|Host|Connect|127.0.0.5|B"));
    script.Send(QStringLiteral("AdChat|asked"));
    ASSERT_TRUE(WaitUntil([&] { return LobbySaid(QStringLiteral("asked")); }));
    EXPECT_TRUE(HostSocket->pSocks.isEmpty());
    LobbyClient::RelayUnsentBound = UnsentBound::MaxUnsent;
    script.Send(QStringLiteral("GameOn|Dot|Host|Disconnect"));
    EXPECT_TRUE(WaitUntil([&] { return script.lines.contains(QStringLiteral("GameOn|Dot|Client|Disconnect")); }));
}

// Dot's link to the lobby closes while he sits at the host's table (his program quits, is killed,
// or his network drops), after his leave or without one, and the host's word that the relay is
// over comes at once or after he is back and has asked again. Logged in again under his name,
// he is seated, and the host is never told that he is not online.
TEST_F(RelayAgainTest, APlayerWhoseLinkClosesIsSeatedWhenHeComesBack)
{
    lobby.AnswerWait = kStreamWait;   // only the host's word ends the relay, however slow the machine
    HeldLink line(lobby.serverPort());
    login->PlixSock()->SetPort(line.Port());
    ASSERT_TRUE(Online());
    HostOneSeat();
    const struct
    {
        const char* name;
        bool leaves;   // says he leaves before his link closes
        bool late;     // the host's word comes once he is back and has asked
    } cases[] = {{"Pat", false, false}, {"Pia", true, false}, {"Pol", false, true}, {"Pam", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dot = std::make_unique<Bot>(QLatin1String(c.name));
        dot->LogIn(lobby.serverPort());
        ASSERT_TRUE(dot->LoggedIn());
        ASSERT_EQ(Ask(*dot), "seated");
        if (c.late)
            line.Hold();
        if (c.leaves)
            dot->Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
        dot->sock.Socket()->disconnectFromHost();
        ASSERT_TRUE(WaitUntil([&] { return dot->gone && PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
        if (c.late) {
            ASSERT_TRUE(WaitUntil([&] { return line.Held() > 0; }));
        }

        dot = std::make_unique<Bot>(QLatin1String(c.name));
        dot->LogIn(lobby.serverPort());
        ASSERT_TRUE(dot->LoggedIn());
        if (!c.late) {
            EXPECT_EQ(Ask(*dot), "seated");
        } else {
            dot->Send(QStringLiteral("GameOn|Hal|Host|Connect"));
            dot->Send(QStringLiteral("Pageer|") + dot->name);
            ASSERT_TRUE(dot->WaitFor(QStringLiteral("Pageer|") + dot->name));
            line.Release();
            ASSERT_TRUE(dot->WaitFor(QStringLiteral("GameOn|Hal|Client|Connected|B")));
            Identify(*dot);
            EXPECT_TRUE(WaitUntil([&] { return PlayerList[1] == dot->name; }));
        }
        EXPECT_FALSE(testsupport::PaneText(*login->PlixChat()).contains(QLatin1String("not online"))) << testsupport::PaneText(*login->PlixChat()).toStdString();
        dot->Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
        ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
    }
}

// Dot's request crosses the host's Stop: the lobby has taken Hal off its list when it reads the
// request, which reaches nobody. Hal hosts again, and Dot's next request is answered.
TEST_F(RelayAgainTest, ARequestThatCrossesTheHostsStopKeepsNobodyFromItsNextGame)
{
    ASSERT_TRUE(Online());
    HostOneSeat();
    Bot dot(QStringLiteral("Dot"));
    dot.LogIn(lobby.serverPort());
    ASSERT_TRUE(dot.LoggedIn());
    ASSERT_TRUE(WaitUntil([&] { return !dot.lines.filter(QStringLiteral("HostMe|Hal|")).isEmpty(); }));
    login->HostButton_Action();
    ASSERT_TRUE(dot.WaitFor(QStringLiteral("NoHost|Hal")));
    // Sent as by a player whose list still showed the game.
    dot.Send(QStringLiteral("GameOn|Hal|Host|Connect"));
    ASSERT_TRUE(dot.WaitFor(QStringLiteral("GameOn|Hal is not online|Error|Relay")));

    dot.lines.clear();
    HostOneSeat();
    ASSERT_TRUE(WaitUntil([&] { return !dot.lines.filter(QStringLiteral("HostMe|Hal|")).isEmpty(); }));
    EXPECT_EQ(Ask(dot), "seated");
}

// Two programs: Pat's, joined through the relay, is killed or quits (File > Quit) while he sits at
// Hal's table, and is started again. It logs in under his name and joins, and he is seated.
TEST_F(RelayAgainTest, AJoinedProgramThatIsKilledOrQuitsJoinsAgainWhenStartedAgain)
{
    // Starting a program on a starved machine: a ceiling, not a pace.
    constexpr int kProgramWait = 60000;
    // Only the host's word ends Pat's last relay here, so a word the lobby loses fails the test.
    lobby.AnswerWait = 2 * kProgramWait;
    ASSERT_TRUE(Online());
    HostOneSeat();
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "quits");
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            QProcess pat;
            pat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            pat.start(QStringLiteral(JOINED_PLAYER), {QString::number(lobby.serverPort()), QStringLiteral("Pat"), QStringLiteral("Hal")});
            ASSERT_TRUE(WaitUntil([] { return PlayerList[1] == QLatin1String("Pat"); }, kProgramWait));
            if (killed)
                pat.kill();
            else
                pat.write("quit\n");
            ASSERT_TRUE(WaitUntil([&] { return pat.state() == QProcess::NotRunning; }, kProgramWait));
            EXPECT_EQ(pat.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
            if (!killed) {
                EXPECT_EQ(pat.exitCode(), 0);
            }
            ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));
        }
    }
}

} // namespace

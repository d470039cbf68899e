#include "LobbyHarness.h"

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

} // namespace

#include "LobbyHarness.h"

using namespace lobbyharness;
using namespace znkGlobals;

namespace {

// A relayed player asks the hosting program again and again, whatever became of its last
// request: the stand-in lobby passes each one the host has not still to answer.
class RelayAgainTest : public HostingLobbyTest
{
protected:
    // Hal hosts a table with one seat besides its own.
    void HostOneSeat()
    {
        login->MaxOption()->Tag = 0;
        login->HostButton_Action();
    }
    // Dot's request, and what the host's answers to it were once it has one: the join's end
    // ("Disconnect") or a line that only a seated player gets.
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

// Dot sits, leaves, is refused while his seat is taken, and is seated once it is free again.
TEST_F(RelayAgainTest, ARelayedPlayerRefusedAfterSittingIsSeatedOnceASeatIsFree)
{
    ASSERT_TRUE(Online());
    HostOneSeat();
    Bot dot(QStringLiteral("Dot"));
    dot.LogIn(lobby.serverPort());
    ASSERT_TRUE(dot.LoggedIn());

    ASSERT_EQ(Ask(dot), "seated");
    dot.Send(QStringLiteral("GameOn|Hal|Host|Disconnect"));
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty() && HostSocket->pSocks.isEmpty(); }));

    DirectPlayer eve(QStringLiteral("Eve"));
    eve.Join(HostSocket->Port());
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1] == QLatin1String("Eve"); }));
    EXPECT_EQ(Ask(dot), "GameOn|Hal|Client|Err:*Game Full");
    ASSERT_TRUE(WaitUntil([] { return HostSocket->pSocks.isEmpty(); }));
    // Asked again while the table is still full: answered again.
    EXPECT_EQ(Ask(dot), "GameOn|Hal|Client|Err:*Game Full");

    eve.sock.Disconnect();
    ASSERT_TRUE(WaitUntil([] { return PlayerList[1].isEmpty(); }));
    ASSERT_TRUE(WaitUntil([] { return HostSocket->pSocks.isEmpty(); }));
    EXPECT_EQ(Ask(dot), "seated");
}

} // namespace

#include "NetBench.h"
#include "Roles.h"

#include "BenchHost.h"
#include "DiscardLog.h"
#include "gamewindow/Game.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "shell/znkGlobals.h"
#include "widgets/HandCanvas.h"
#include <QCoreApplication>

namespace netbench {

namespace {

// ---- The hosting copy

class LoggedServer : public cServer
{
public:
    cSocket* Event_AddSocket(qintptr descriptor) override
    {
        cSocket* sock = cServer::Event_AddSocket(descriptor);
        // After the socket's own handler: the host has taken the discard.
        connect(sock, &PlixSocket::CmdReceived, sock, [sock](const QString& cmd, const QString&) {
            if (discards && cmd == GameLine::Head::DisC)
                discards->Seen(int(znkGlobals::Discards.size()), sock->UserName);
        });
        return sock;
    }
};

bool HostOnTurn()
{
    using namespace znkGlobals;
    return RoundOn && TurnIdx == 0 && SameText(WhoTurn, PlayerList[0]);
}

// The host's own turn: the draw when it is still open, then its first card discarded.
void HostDiscards(Game* game)
{
    using namespace znkGlobals;
    if (game->DrawOffered())
        game->DrawTwo();
    if (discards)
        discards->HostSent(int(Discards.size()) + 1);
    game->DiscardCard(game->Hand()->Cards.first().Value);
}

} // namespace

int Host(int players, const QString& logPath)
{
    using namespace znkGlobals;
    Game* game = Game::Instance();
    LoggedServer server;
    SeatBenchHost(game, server);
    if (!logPath.isEmpty())
        discards = std::make_unique<DiscardLog>(logPath);
    game->show();
    server.Start(0);
    if (!server.IsListening())
        return 1;
    Say(QStringLiteral("PORT %1").arg(server.Port()));
    while (server.cSocks.size() < players)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Say(QStringLiteral("READY"));

    bool playing = false;
    Commands commands([&](const QString& line) {
        if (line == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (line == QLatin1String("round") && !playing) {
            playing = true;
            if (RoundIdx >= 4)
                game->StopGame(false);
            game->StartGame();
            if (discards)
                ++discards->round;
            while (RoundOn) {
                if (HostOnTurn())
                    HostDiscards(game);
                else
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            playing = false;
            Say(QStringLiteral("DONE"));
        }
    });
    QCoreApplication::exec();
    discards.reset();
    server.Stop();
    HostSocket = nullptr;
    return 0;
}

} // namespace netbench

// Whole rounds between a hosting table and three scripted players over 127.0.0.1, without
// pacing: prints rounds per second, the host's own work per player line (arrival to answer
// written) and what a player waits from its line to the host's answer. With "relayed" the
// players reach the host through the stand-in lobby's relay and the host's bridges.

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QHostAddress>

#include "LobbyServer.h"
#include "BenchHost.h"
#include "gamewindow/Game.h"
#include "shell/AppMenus.h"
#include "loginwindow/Login.h"
#include "protocol/RelayLine.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/SeedStamp.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "rounds/CardLedger.h"
#include "shell/MenuItem.h"
#include "app/App.h"
#include "shell/znkGlobals.h"
#include "widgets/HandCanvas.h"
#include "widgets/OnOffButton.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"

namespace {

std::vector<qint64> hostWork;     // ns per batch of lines a player's connection handled
std::vector<qint64> playerWait;   // ns from a player's line leaving to the host's answer

// The host's end of a player, timed around its handling of arriving lines.
class TimedSocket : public cSocket
{
public:
    using cSocket::cSocket;

protected:
    void Event_DataAvailable() override
    {
        QElapsedTimer t;
        t.start();
        cSocket::Event_DataAvailable();
        hostWork.push_back(t.nsecsElapsed());
    }
};

class TimedServer : public cServer
{
public:
    cSocket* Event_AddSocket(qintptr descriptor) override { return new TimedSocket(descriptor, this); }
};

// A player that draws on its turn and discards its first card when the cards come.
class Player : public QObject
{
public:
    explicit Player(const QString& n) : name(n)
    {
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) { Take(c, d); });
    }

    void Join(int port)
    {
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(port);
        sock.SetHashType(QStringLiteral("B"));
        connect(&sock, &PlixSocket::ZNKConnected, this, [this] {
            const QString stamp = SeedStamp::Now();
            sock.Send(GameLine::Usr3(name, stamp, QStringLiteral("0")));
            sock.SeedLink(stamp);
        });
        sock.Connect();
    }

    // Through the lobby instead: logs in, asks the relay for the host, then every line travels
    // inside "GameOn" lines.
    void JoinRelayed(int lobbyPort, const QString& host)
    {
        relayHost = host;
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(lobbyPort);
        sock.SetHashType(QStringLiteral("B"));
        connect(&sock, &PlixSocket::ZNKConnected, this, [this] {
            const QString stamp = SeedStamp::Now();
            sock.Send(QStringLiteral("Online|27||") + name + QStringLiteral("||") + stamp);
            sock.SeedLink(stamp);
        });
        sock.Connect();
    }

    void Send(const QString& line)
    {
        sock.Send(relayHost.isEmpty() ? line : RelayLine::ToHost(relayHost, line));
    }

    void Take(const QString& lobbyCmd, const QString& lobbyData)
    {
        QString cmd = lobbyCmd;
        QString data = lobbyData;
        if (!relayHost.isEmpty()) {
            if (cmd == QLatin1String("Online")) {
                sock.Send(RelayLine::HostConnect(relayHost));
                return;
            }
            if (cmd != RelayLine::Command)
                return;
            const RelayLine::Parsed relay = RelayLine::Read(data.mid(1));
            if (!relay.valid || relay.name != relayHost || relay.side != QLatin1String("Client"))
                return;
            if (relay.IsConnected()) {
                Send(GameLine::Usr3(name, QStringLiteral("0"), QStringLiteral("0")));
                return;
            }
            cmd = relay.Cmd();
            data = relay.rest;
        }
        TakeGameLine(cmd, data);
    }

    void TakeGameLine(const QString& cmd, const QString& data)
    {
        if (cmd == GameLine::Head::Game && GameLine::ReadGameKind(data) == GameLine::GameKind::Deal) {
            hand = GameLine::ReadCards(data);
        } else if (cmd == GameLine::Head::Deal) {
            playerWait.push_back(waiting.nsecsElapsed());
            hand += LineFields(data).Numbers(GameLine::IsFootDeal(data) ? 2 : 1);
            if (myTurn && !GameLine::IsFootDeal(data)) {
                myTurn = false;
                Send(GameLine::Discard(hand.takeFirst()));
            }
        } else if (cmd == GameLine::Head::Turn && znkGlobals::SameText(data, name)) {
            myTurn = true;
            waiting.start();
            Send(GameLine::Draw());
        }
    }

    QString name;
    PlixSocket sock;
    QVector<int32_t> hand;
    QElapsedTimer waiting;
    bool myTurn = false;
    QString relayHost;   // empty: a direct connection
};

double MedianUs(std::vector<qint64> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return double(v[v.size() / 2]) / 1000.0;
}

bool HostOnTurn()
{
    using namespace znkGlobals;
    return RoundOn && TurnIdx == 0 && SameText(WhoTurn, PlayerList[0]);
}

// The host's own turn: the draw when it is still open, then its first card discarded.
void HostDiscards(Game* game)
{
    if (game->DrawOffered())
        game->DrawTwo();
    game->DiscardCard(game->Hand()->Cards.first().Value);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    App::SetUpFonts();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const bool relayed = argc > 2 && QByteArray(argv[2]) == "relayed";

    using namespace znkGlobals;
    Game* game = Game::Instance();
    TimedServer server;
    SeatBenchHost(game, server);
    server.Start(0);
    if (!server.IsListening()) {
        std::fprintf(stderr, "no listener\n");
        return 1;
    }

    LobbyServer lobby;
    if (relayed) {
        // The host goes online to the stand-in lobby under its own name.
        lobby.listen(QHostAddress::LocalHost, 0);
        Login* login = Login::Instance();
        login->JoinName()->setText(PlayerList[0]);
        login->PlixSock()->SetAddress(QStringLiteral("127.0.0.1"));
        login->PlixSock()->SetPort(lobby.serverPort());
        login->Online()->Push();
        while (!isOnline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::vector<std::unique_ptr<Player>> players;
    for (const char* n : {"Ann", "Bob", "Cid"}) {
        players.push_back(std::make_unique<Player>(QString::fromLatin1(n)));
        if (relayed)
            players.back()->JoinRelayed(lobby.serverPort(), PlayerList[0]);
        else
            players.back()->Join(server.Port());
    }
    while (server.cSocks.size() < 3)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    hostWork.clear();
    playerWait.clear();
    int played = 0;
    int ledgerFaults = 0;
    QElapsedTimer clock;
    clock.start();
    while (played < rounds) {
        if (RoundIdx >= 4)
            game->StopGame(false);
        game->StartGame();
        while (RoundOn) {
            if (HostOnTurn())
                HostDiscards(game);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!CardLedger::Check(*game, 4).isEmpty())
            ++ledgerFaults;
        ++played;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    std::printf("%s players\n", relayed ? "relayed" : "direct");
    std::printf("rounds: %d in %.2f s, %.1f rounds/s\n", played, seconds, played / seconds);
    std::printf("host work per player line: median %.1f us over %zu lines\n", MedianUs(hostWork), hostWork.size());
    std::printf("player's draw to the host's cards: median %.1f us over %zu draws\n", MedianUs(playerWait),
                playerWait.size());
    if (ledgerFaults)
        std::printf("card count off after %d rounds\n", ledgerFaults);
    server.Stop();
    HostSocket = nullptr;
    return ledgerFaults ? 1 : 0;
}

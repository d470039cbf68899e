#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "ProgramRun.h"
#include "protocol/HostHarness.h"
#include "protocol/pSocket.h"
#include "robot/AutoSocket.h"

#include "widgets/RegExField.h"
#include "widgets/TabPanel.h"

// The program as a player starts it, hosting from the Login window's Host button on a port the
// system chooses, with scripted players joining over 127.0.0.1.
class HostedTable : public ::testing::Test
{
protected:
    using Peer = hostharness::Peer;

    void SetUp() override
    {
        login = run.Start();
        game = Game::Instance();
        // Start-up makes the server object once per run; a test program has no start-up. Each
        // test has one of its own, whose door remembers no connect of this machine from the
        // tests before.
        m_savedHost = znkGlobals::HostSocket;
        m_server = std::make_unique<cServer>();
        server = znkGlobals::HostSocket = m_server.get();
        game->Chat()->Clear();
    }

    void TearDown() override
    {
        if (server->IsListening() || znkGlobals::isHost)
            game->StopGame(true);
        for (int r = 0; r < Game::Robots; ++r)
            game->AutoPlayer(r)->Close();
        game->Client()->Close();
        server->ForgetBans();
        QCoreApplication::processEvents();
        server->Stop();
        znkGlobals::isHost = false;
        znkGlobals::HostSocket = m_savedHost;
        server = nullptr;
        m_server.reset();
    }

    // Players rule: 0 two players ... 2 four players.
    void Host(const QString& name = QStringLiteral("Hosty"), int playersRule = 2)
    {
        login->MaxOption()->Tag = playersRule;
        login->ConnectPanel()->SetValue(1);
        login->HostName()->setText(name);
        login->HostPort()->clear();
        login->HostButton_Action();
        ASSERT_TRUE(server->IsListening());
        ASSERT_TRUE(znkGlobals::isHost);
        port = server->Port();
    }

    std::unique_ptr<Peer> Join(const QString& name)
    {
        auto peer = std::make_unique<Peer>();
        if (!peer->Open(port) || !peer->JoinCurrent(name))
            return nullptr;
        if (!hostharness::WaitUntil([&] { return znkGlobals::SeatOf(name) > 0 && server->Get(name); }))
            return nullptr;
        return peer;
    }

    // Robot r seated as "Add AutoPlayer" seats it. Until robots play for themselves the test makes the
    // robot's connection identify itself as a robot does.
    bool SeatRobot(int r)
    {
        PlixSocket* robot = game->AutoPlayer(r);
        const QString name = QStringLiteral("AutoPlayer") + QString::number(r + 1);
        znkGlobals::HostSocket->ConnectOwn(robot);
        if (!hostharness::WaitUntil([&] { return robot->IsConnected(); }))
            return false;
        QCoreApplication::processEvents();
        if (robot->LastHash() == -1) {
            robot->SetHashType(QStringLiteral("B"));
            const QString stamp = SeedStamp::Now();
            robot->Send(GameLine::Usr3(name, stamp, QStringLiteral("0")));
            robot->SeedLink(stamp);
        }
        return hostharness::WaitUntil([&] { return znkGlobals::SeatOf(name) > 0 && server->Get(name); });
    }

    // A choice as the player makes it: the menus are prepared, and a disabled item cannot be had.
    bool Choose(MenuItem* item)
    {
        item->PrepareMenus();
        if (!item->Enabled() || !item->action()->isEnabled())
            return false;
        return item->Trigger();
    }

    QStringList Rows(int k) const
    {
        QStringList rows;
        for (const QAction* a : game->PlayerMenu(k)->actions())
            rows << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return rows;
    }

    // The chat pane's lines without their time stamps.
    QStringList ChatLines() const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\S*\\d:\\d\\d\\S* "));
        QStringList lines;
        const ScrollField* chat = game->Chat();
        for (int i = 0; i < chat->LineCount(); ++i)
            lines << chat->LineText(i).remove(stamp);
        return lines;
    }

    FakePlatform platform;
    ProgramRun run;
    Login* login = nullptr;
    Game* game = nullptr;
    cServer* server = nullptr;
    int port = 0;

private:
    std::unique_ptr<cServer> m_server;
    cServer* m_savedHost = nullptr;
};

// The far end of the Login window's lobby connection: records every line the lobby gets.
class LobbyStandIn : public QObject
{
public:
    bool Link(PlixSocket* lobbyLink)
    {
        if (!listener.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            return false;
        lobbyLink->SetAddress(QStringLiteral("127.0.0.1"));
        lobbyLink->SetPort(listener.serverPort());
        lobbyLink->Connect();
        if (!hostharness::WaitUntil([&] { return lobbyLink->IsConnected() && listener.hasPendingConnections(); }))
            return false;
        end = new PlixSocket(listener.nextPendingConnection(), this);
        connect(end, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) {
            lines << c + d;
            // As the lobby does: the login line's last field seeds the link.
            if (c == QLatin1String("Online") && !end->Seeded())
                end->SeedLink(d.section(u'|', -1));
        });
        return true;
    }
    // Everything the link sent before `marker`, which the caller sends last.
    bool WaitFor(const QString& marker)
    {
        return hostharness::WaitUntil([&] { return lines.contains(marker); });
    }

    QTcpServer listener;
    PlixSocket* end = nullptr;
    QStringList lines;
};

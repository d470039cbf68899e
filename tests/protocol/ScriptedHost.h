#pragma once

#include <QCoreApplication>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/PlixSocket.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "support/QtPrint.h"
#include "support/KeptText.h"
#include "support/Waiting.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"

// A host written for the tests: a listener on 127.0.0.1 that takes one player and speaks the
// wire format line by line, as the script says. And a lobby of the same make for relayed links.

namespace scripted {

using testsupport::KeptText;
using testsupport::kWait;
using testsupport::WaitUntil;

// One end of a link that records whatever arrives.
class Listener : public QObject
{
public:
    Listener()
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            if (!socket || link)
                return;
            link = std::make_unique<PlixSocket>(socket, nullptr);
            connect(link.get(), &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) {
                lines << c + d;
                Received(c, d);
            });
            connect(link.get(), &PlixSocket::Disconnected, this, [this] { closed = true; });
        });
    }
    ~Listener() override
    {
        if (link)
            link->Close();
    }

    int Port() const { return server.serverPort(); }
    bool WaitLinked() { return WaitUntil([this] { return link && link->IsConnected(); }); }
    bool WaitFor(const QString& line) { return WaitUntil([this, line] { return lines.contains(line); }); }
    bool WaitLines(int n) { return WaitUntil([this, n] { return lines.size() >= n; }); }
    bool WaitClosed() { return WaitUntil([this] { return closed; }); }
    void Send(const QString& text) { link->Send(text); }
    void SendRaw(const QByteArray& bytes)
    {
        link->Socket()->write(bytes);
        link->Socket()->flush();
    }

    QTcpServer server;
    std::unique_ptr<PlixSocket> link;
    QStringList lines;
    bool closed = false;

protected:
    virtual void Received(const QString&, const QString&) {}
};

// The host: seeds the link from the player's identification, as a current host does.
class Host : public Listener
{
protected:
    void Received(const QString& cmd, const QString& data) override
    {
        if (cmd == GameLine::Head::Usr3 && !link->Seeded()) {
            const QString stamp = LineFields(data).Text(2);
            if (stamp != QLatin1String("0"))
                link->SeedLink(stamp);
        }
    }
};

// A joining copy: the Game and Login windows, emptied before and after each test.
class JoinTest : public ::testing::Test
{
protected:
    // The test program keeps the Login window's store in a temporary folder.
    void SetUp() override
    {
        using namespace znkGlobals;
        login = Login::Instance();
        game = Game::Instance();
        Reset();
        host = std::make_unique<Host>();
        ASSERT_TRUE(host->server.isListening());
    }
    void TearDown() override
    {
        if (login->JoinButton()->text() != QLatin1String("Join"))
            game->StopGame(true);
        host.reset();
        QCoreApplication::processEvents();
        Reset();
    }

    void Reset()
    {
        using namespace znkGlobals;
        isHost = false;
        isOnline = false;
        SndOn = true;
        game->StopGame(false);
        game->Client()->Close();
        game->Client()->SetPort(6900);
        game->HasPref = false;
        ClearPlayers();
        login->JoinButton()->setText(QStringLiteral("Join"));
        login->LastJoin.clear();
        login->PlixSend()->clear();
        login->JoinPassword.reset();
        login->JoinIP()->setEchoMode(QLineEdit::Normal);
        for (RegExField* field : {login->JoinName(), login->JoinIP(), login->HostName()}) {
            field->clear();
            field->setEnabled(true);
        }
        game->Chat()->TimeStamp = false;
        game->Chat()->LineLimit = 0;
        game->Chat()->Clear();
        platform.beeps = 0;
        platform.sounds.clear();
    }

    // Types the name and the address and presses Join; true once the hello has arrived.
    bool PressJoin(const QString& name, const QString& address)
    {
        login->JoinName()->setText(name);
        login->JoinIP()->setText(address);
        login->JoinButton_Action();
        return host->WaitFor(GameLine::Usr2(name));
    }

    // Joined to a current host that has sent its first line, its rules and book rules; through
    // another port that leads to it when one is given.
    bool Joined(const QString& name = QStringLiteral("Dot"), int port = 0)
    {
        if (!PressJoin(name, QStringLiteral("127.0.0.1:") + QString::number(port ? port : host->Port())))
            return false;
        host->Send(GameLine::Chat(GameLine::Connected()));
        if (!WaitUntil([&] { return host->lines.size() >= 2; }))
            return false;
        host->Send(GameLine::Lines({GameLine::Chat(GameLine::Welcome(QStringLiteral("27"))),
                                    QStringLiteral("|Pref|0|0|0|0|1|1|50"), QStringLiteral("|RBWP|0|0|0|0")}));
        return Sync();
    }

    // The host's lines so far have all been applied: a marker line has reached the chat.
    bool Sync()
    {
        const QString marker = QStringLiteral("*sync ") + QString::number(++m_marks);
        host->Send(GameLine::Chat(marker));
        return WaitUntil([&] { return Chat().contains(marker); });
    }
    // Sends the host's lines and waits until they are applied.
    bool Apply(const QStringList& lines)
    {
        host->Send(GameLine::Lines(lines));
        return Sync();
    }
    // What the player has sent since the last call: a probe from the player marks the end.
    QStringList Sent()
    {
        const QString probe = QStringLiteral("|Chat|probe ") + QString::number(++m_marks);
        game->ClientSend(probe);
        if (!host->WaitFor(probe))
            return {QStringLiteral("<no probe>")};
        QStringList sent = host->lines;
        host->lines.clear();
        sent.removeAll(probe);
        return sent;
    }

    QString Chat() const { return KeptText(*game->Chat()); }
    int ChatLines() const { return game->Chat()->document()->isEmpty() ? 0 : game->Chat()->LineCount(); }
    // The chat lines added since the pane held `from` lines, without the sync markers.
    QStringList ChatSince(int from) const
    {
        QStringList lines;
        for (int i = from; i < game->Chat()->LineCount(); ++i) {
            const QString line = game->Chat()->LineText(i);
            if (!line.startsWith(QLatin1String("*sync ")))
                lines << line;
        }
        return lines;
    }

    FakePlatform platform;
    Login* login = nullptr;
    Game* game = nullptr;
    std::unique_ptr<Host> host;

private:
    int m_marks = 0;
};

} // namespace scripted

#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "LobbyPeer.h"
#include "LobbyServer.h"
#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "protocol/SeedStamp.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "support/PaneText.h"
#include "support/QtPrint.h"
#include "support/Waiting.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"
#include "widgets/ScrollField.h"
#include "widgets/TabPanel.h"

namespace lobbyharness {

using testsupport::kStreamWait;
using testsupport::kWait;
using testsupport::RunUntil;
using testsupport::WaitUntil;
using testsupport::Away;
using testsupport::NeverWithin;

// The lobby's end of a logged-in client's connection.
inline LobbyPeer* PeerOf(LobbyServer& lobby, const QString& name)
{
    for (LobbyPeer* p : lobby.findChildren<LobbyPeer*>()) {
        if (p->Name == name)
            return p;
    }
    return nullptr;
}

// A scripted lobby client: logs in like the program does and records every line it gets. Its
// protocol letter is the current one, or "A" for a client of the older protocol.
class Bot : public QObject
{
public:
    explicit Bot(const QString& name, const QString& letter = QStringLiteral("B")) : name(name), letter(letter)
    {
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) { lines << c + d; });
        connect(&sock, &PlixSocket::ErrReceived, this, [this](const QString& t) { errs << t; });
        connect(&sock, &PlixSocket::Disconnected, this, [this] { gone = true; });
        connect(&sock, &PlixSocket::ZNKConnected, this, [this] {
            const QString stamp = SeedStamp::Now();
            sock.SetHashType(this->letter);
            sock.Send(QStringLiteral("Online|27||") + this->name + QStringLiteral("||") + stamp);
            sock.SeedLink(stamp);
        });
    }
    void LogIn(int port)
    {
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(port);
        sock.Connect();
    }
    // As a player on another machine would: from another loopback address (127.0.0.2 ..., or an
    // IPv6 one added to the loopback interface, to a lobby at `to`). A `window` (bytes) is the
    // kernel's receive buffer from the start, so that the window it opens stays that small.
    bool LogInFrom(const QString& source, int port, const QString& to = QStringLiteral("127.0.0.1"), int window = 0)
    {
        if (!sock.Socket()->bind(QHostAddress(source), 0))
            return false;
        if (window > 0)
            sock.Socket()->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, window);
        sock.Socket()->connectToHost(to, quint16(port));
        return true;
    }
    bool LoggedIn() { return WaitFor(QStringLiteral("Online")); }
    bool Has(const QString& line) const { return lines.contains(line); }
    bool WaitFor(const QString& line, int ms = kWait)
    {
        return WaitUntil([&] { return Has(line); }, ms);
    }
    void Send(const QString& line) { sock.Send(line); }

    QString name;
    QString letter;
    PlixSocket sock;
    QStringList lines;
    QStringList errs;
    bool gone = false;
};

// Lines as a lobby client's link scrambles them, as many as make up `bytes`: for a Streamer
// on that client's socket.
inline QByteArray Stream(PlixSocket& sock, const std::function<QString(int)>& line, qsizetype bytes)
{
    QByteArray stream;
    for (int n = 0; stream.size() < bytes; ++n)
        stream += sock.Codec().Roll(line(n)) + '\r';
    return stream;
}

// A player that joins the host directly over loopback, the way a current copy does.
class DirectPlayer : public QObject
{
public:
    explicit DirectPlayer(const QString& name) : name(name)
    {
        connect(&sock, &PlixSocket::ZNKConnected, this, [this] { sock.Send(GameLine::Usr2(this->name)); });
        connect(&sock, &PlixSocket::Disconnected, this, [this] { gone = true; });
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) {
            lines << c + d;
            if (c + d == QLatin1String("|Chat|*Connected")) {
                const QString stamp = SeedStamp::Now();
                sock.Send(GameLine::Usr3(this->name, stamp, QStringLiteral("27")));
                sock.SeedLink(stamp);
            }
        });
    }
    void Join(int port)
    {
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(port);
        sock.Connect();
    }
    // As a player on another machine would: from another loopback address (127.0.0.2 ...).
    void JoinFrom(const QString& source, int port)
    {
        sock.Socket()->bind(QHostAddress(source), 0);
        sock.Socket()->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    }
    QString name;
    PlixSocket sock;
    QStringList lines;
    bool gone = false;
};

// A lobby that says what the test tells it: accepts one client, seeds from its login line and
// then sends scripted lines, in the clear or scrambled.
class ScriptedLobby : public QObject
{
public:
    ScriptedLobby()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            ++links;
            client = std::make_unique<PlixSocket>(s, nullptr);
            connect(client.get(), &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) {
                lines << c + d;
                if (c == QLatin1String("Online")) {
                    client->SeedLink(d.section(u'|', 5, 5));
                    loggedIn = true;
                }
            });
        });
    }
    int Port() const { return server.serverPort(); }
    void Send(const QString& line) { client->Send(line); }
    void SendClear(const QByteArray& bytes) { client->Socket()->write(bytes); }

    QTcpServer server;
    std::unique_ptr<PlixSocket> client;
    QStringList lines;
    bool loggedIn = false;
    int links = 0;   // connections accepted
};

// The Login window on a stand-in lobby of its own, put back offline after each test.
class LobbyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace znkGlobals;
        login = Login::Instance();
        game = Game::Instance();
        // A host server of the test's own: its door remembers no connect or churn of this
        // machine from the tests before.
        m_savedHost = HostSocket;
        m_host = std::make_unique<cServer>();
        HostSocket = m_host.get();
        // Nor does the table's chat hold what the tests before left in it.
        game->Chat()->Clear();
        login->show();
        if (!lobby.isListening())
            lobby.listen(QHostAddress::LocalHost, 0);
        login->PlixSock()->SetAddress(QStringLiteral("127.0.0.1"));
        login->PlixSock()->SetPort(lobby.serverPort());
        login->ConnectPanel()->SetValue(0);
        login->LastTab = 0;
        login->JoinName()->setText(QStringLiteral("Ann"));
        login->HostName()->setText(QStringLiteral("Ann"));
        login->LastPage = 0;
        login->DockChat(0);
    }
    void TearDown() override
    {
        using namespace znkGlobals;
        login->Offline()->setEnabled(true);
        login->Online()->setEnabled(true);
        login->ConnectPanel()->setEnabled(true);
        login->Offline()->Push();
        login->Status()->setText(QString());
        login->JoinIP()->clear();
        login->JoinIP()->setEchoMode(QLineEdit::Normal);
        login->JoinButton()->setText(QStringLiteral("Join"));
        login->HostButton()->setText(QStringLiteral("Host"));
        isHost = false;
        QCoreApplication::processEvents();
        if (m_host) {
            m_host->Stop();
            HostSocket = m_savedHost;
            m_host.reset();
        }
    }

    // Pushes Online as a click would, and waits for the login to finish either way.
    void GoOnline()
    {
        login->Online()->setEnabled(true);
        QTest::mouseClick(login->Online(), Qt::LeftButton);
    }
    // Logs in to a scripted lobby, which accepts with the given line.
    void OnlineThrough(ScriptedLobby& script, const QString& accept = QStringLiteral("Online"))
    {
        login->PlixSock()->SetPort(script.Port());
        GoOnline();
        ASSERT_TRUE(WaitUntil([&] { return script.loggedIn; }));
        script.Send(accept);
        ASSERT_TRUE(WaitUntil([] { return znkGlobals::isOnline; }));
    }
    bool Online()
    {
        GoOnline();
        return WaitUntil([] { return znkGlobals::isOnline; });
    }
    // The newest line of the Login window's lobby pane ends with `text`: the lines before it
    // have been read.
    bool LobbySaid(const QString& text) const
    {
        const ScrollField* pane = login->PlixChat();
        return pane->LineText(pane->LineCount() - 1).endsWith(text);
    }
    // Hidden and shown again, the window is the platform's focus window but not the application's
    // active one, and keys would go nowhere; by way of another window both agree again.
    void ActivateLogin()
    {
        login->show();
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        login->activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == login; }));
    }

    FakePlatform platform;
    LobbyServer lobby;
    Login* login = nullptr;
    Game* game = nullptr;

private:
    std::unique_ptr<cServer> m_host;
    cServer* m_savedHost = nullptr;
};

// The Login window hosts "Hal" on a free port while logged in to the stand-in lobby.
class HostingLobbyTest : public LobbyTest
{
protected:
    void SetUp() override
    {
        using namespace znkGlobals;
        LobbyTest::SetUp();
        Partners = false;
        HostSocket->ForgetBans();
        HostPassword.clear();
        login->MaxOption()->Tag = 2;
        login->WildOption()->Tag = 0;
        login->ConnectPanel()->SetValue(1);
        login->HostName()->setText(QStringLiteral("Hal"));
        login->HostPort()->clear();
        login->HostPass()->clear();
    }
    void TearDown() override
    {
        if (login->HostButton()->text() == QLatin1String("Stop"))
            login->HostButton_Action();
        login->MaxOption()->Tag = 0;
        znkGlobals::HostSocket->ForgetBans();
        LobbyTest::TearDown();
        login->ConnectPanel()->SetValue(0);
        login->show();
    }
    // The relayed hello and identification of a current copy.
    void Identify(Bot& bot)
    {
        bot.Send(QStringLiteral("GameOn|Hal|Host|Usr2|") + bot.name);
        ASSERT_TRUE(bot.WaitFor(QStringLiteral("GameOn|Hal|Client|Chat|*Connected")));
        bot.Send(QStringLiteral("GameOn|Hal|Host") + GameLine::Usr3(bot.name, QStringLiteral("0"), QStringLiteral("27")));
    }
};

} // namespace lobbyharness

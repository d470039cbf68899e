#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>

#include "support/PaneText.h"
#include "gamewindow/Game.h"
#include "widgets/LineControl.h"
#include "widgets/RectangleControl.h"
#include "shell/AppMenus.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/SeedStamp.h"
#include "protocol/cServer.h"
#include "protocol/cSocket.h"
#include "protocol/pSocket.h"
#include "loginwindow/Login.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "support/QtPrint.h"
#include "support/Waiting.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/ScrollField.h"

// A hosting table on a real listener, and scripted peers that talk to it over 127.0.0.1.

namespace hostharness {

using testsupport::kStreamWait;
using testsupport::kWait;
using testsupport::RunUntil;
using testsupport::WaitUntil;
using testsupport::Away;
using testsupport::NeverWithin;
using testsupport::HoldUntil;

// One scripted player: a line connection whose every received line is recorded.
class Peer : public QObject
{
public:
    Peer() : Peer(nullptr) {}
    // On a connection already made (taken over), for instance one from another loopback address.
    explicit Peer(QTcpSocket* made) : m_own(made ? new PlixSocket(made, nullptr) : new PlixSocket()), sock(*m_own)
    {
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) { lines << c + d; });
        connect(&sock, &PlixSocket::ErrReceived, this, [this](const QString& t) { errs << t; });
        connect(&sock, &PlixSocket::Disconnected, this, [this] { closed = true; });
        connect(&sock, &PlixSocket::ZNKConnected, this, [this] { connected = true; });
    }

    bool Open(int port)
    {
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(port);
        sock.Connect();
        return WaitUntil([this] { return connected || closed; }) && connected;
    }
    // As one of the host's own links (a robot or a lobby bridge), which its door takes as such.
    bool OpenOwn(int port, cServer& server)
    {
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(port);
        server.ConnectOwn(&sock);
        return WaitUntil([this] { return connected || closed; }) && connected;
    }
    void Send(const QString& text) { sock.Send(text); }
    // Bytes as they stand, outside the line format.
    void SendRaw(const QByteArray& bytes)
    {
        sock.Socket()->write(bytes);
        sock.Socket()->flush();
    }
    bool WaitLines(int n) { return WaitUntil([this, n] { return lines.size() >= n; }); }
    bool WaitClosed() { return WaitUntil([this] { return closed; }); }
    // Lines until the host has nothing more to say for the moment: waits for `after` to arrive.
    bool WaitFor(const QString& line) { return WaitUntil([this, line] { return lines.contains(line); }); }
    QStringList Take()
    {
        const QStringList taken = lines;
        lines.clear();
        return taken;
    }

    // The hello as a copy of the program sends it: before the host's letter is known, so the
    // name goes in plain ASCII.
    void Hello(const QString& name) { Send(GameLine::Usr2(GameLine::AsciiName(name))); }
    // A current copy: the hello, the host's "*Connected", then "|Usr3|" with the name as typed
    // and a stamp.
    bool JoinCurrent(const QString& name, const std::optional<QString>& password = std::nullopt)
    {
        Hello(name);
        if (!WaitLines(1) || lines.first() != GameLine::Chat(GameLine::Connected()))
            return false;
        lines.clear();
        SendUsr3(name, QStringLiteral("27"), password);
        return true;
    }
    void SendUsr3(const QString& name, const QString& version, const std::optional<QString>& password = std::nullopt)
    {
        const QString stamp = SeedStamp::Now();
        Send(GameLine::Usr3(name, stamp, version, password));
        sock.SeedLink(stamp);
    }
    // A robot: letter "B" set by itself, "|Usr3|" first.
    void JoinRobot(const QString& name)
    {
        sock.SetHashType(QStringLiteral("B"));
        SendUsr3(name, QStringLiteral("0"));
    }

private:
    std::unique_ptr<PlixSocket> m_own;

public:
    PlixSocket& sock;
    QStringList lines;
    QStringList errs;
    bool connected = false;
    bool closed = false;
};

// One of the host's lobby bridges, as the lobby asked for it for `name` at `reported`, connecting
// into the door as the host's own link; what the host tells the relayed player lands in `heard`.
// A bridge relays only while this copy is online; it announces and seeds by itself.
inline QPointer<pSocket> OwnBridge(cServer& server, int port, const QString& name, const QString& reported,
                                   QStringList& heard)
{
    Login::Instance();
    znkGlobals::isOnline = true;
    QPointer<pSocket> bridge = new pSocket(name);
    bridge->PlayerIP = reported;
    bridge->PlayerHash = QStringLiteral("B");
    server.pSocks.append(bridge);
    QObject::connect(bridge, &PlixSocket::CmdReceived, bridge, [&heard](const QString& c, const QString& d) { heard << c + d; });
    bridge->SetAddress(QStringLiteral("127.0.0.1"));
    bridge->SetPort(port);
    server.ConnectOwn(bridge);
    return bridge;
}

// A peer whose connection comes from another address of the loopback network (127.0.0.2 ...),
// as a player on another machine would; null when the connection cannot be made.
inline std::unique_ptr<Peer> PeerFrom(const QString& source, int port)
{
    auto* made = new QTcpSocket();
    if (!made->bind(QHostAddress(source), 0)) {
        delete made;
        return nullptr;
    }
    made->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!made->waitForConnected(kWait)) {
        delete made;
        return nullptr;
    }
    auto peer = std::make_unique<Peer>(made);
    if (!WaitUntil([&] { return peer->connected || peer->closed; }) || !peer->connected)
        return nullptr;
    return peer;
}

// The host's table, emptied, with the hosting player at seat 0 and a listener on a free port.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace znkGlobals;
        game = Game::Instance();
        ResetTable();
        m_savedHost = HostSocket;
        server = new cServer();
        HostSocket = server;
        server->Start(0);
        ASSERT_TRUE(server->IsListening());
        port = server->Port();
    }

    void TearDown() override
    {
        using namespace znkGlobals;
        server->Stop();
        delete server;
        server = nullptr;
        HostSocket = m_savedHost;
        QCoreApplication::processEvents();
        ResetTable();
        isHost = false;
    }

    void ResetTable()
    {
        using namespace znkGlobals;
        isHost = true;
        GameOn = false;
        RoundOn = false;
        Partners = false;
        TurnIdx = 0;
        WhoTurn.clear();
        RoundIdx = 0;
        Scores.clear();
        Discards.clear();
        RndDeck.clear();
        if (server)
            server->ForgetBans();
        HostPassword.clear();
        MaxPlayers = 3;
        MaxUsers = 4;
        PlayerList = {QStringLiteral("Hosty"), QString(), QString(), QString()};
        for (int i = 0; i < 4; ++i) {
            game->PlayerName(i)->setText(i == 0 ? QStringLiteral("Hosty") : QStringLiteral("[ Waiting for Player ]"));
            game->PlayerName(i)->Disable(false);
            game->PlayerName(i)->SetTextColor(Qt::black);
            if (LineControl* strike = game->Strike(i))
                strike->hide();
            game->HostMsg(i)->setText(QString());
            game->ScoreMsg(i)->setText(QString());
            game->TurnColor(i)->hide();
            FootCanvas* foot = game->Foot(i);
            foot->Reset();
            foot->uName.clear();
            foot->Enabled = false;
        }
        for (int b = 0; b < Game::BookCount; ++b)
            game->ResetBook(game->Books(b));
        game->Hand()->Reset();
        // A won game's fireworks run until the next game starts: none here yet.
        game->ShowFireworks()->Stop();
        game->PtP = 0;
        for (MenuItem* rule : {AppMenus::WildOption(), AppMenus::JoinOption(), AppMenus::BlackOption(),
                               AppMenus::RedOption()})
            rule->Tag = 0;
        for (int row = 0; row < 5; ++row)
            Options.SetCell(row, 0, QStringLiteral("0"));
        game->Chat()->Clear();
        // Lines are compared as written, without the time of day the pane puts before them.
        game->Chat()->TimeStamp = false;
    }

public:
    // A seated player without a connection (a seat the table already holds).
    void Seat(int seat, const QString& name)
    {
        znkGlobals::PlayerList[size_t(seat)] = name;
        game->PlayerName(seat)->setText(name);
        game->Foot(seat)->uName = name;
    }
    void Strike(int seat, bool shown) { game->Strike(seat)->setVisible(shown); }
    // A seat kept for a player who left from `address` (peers here connect from the loopback).
    void Kept(int seat, const QString& name, const QString& address = QStringLiteral("127.0.0.1"))
    {
        Seat(seat, name);
        game->Foot(seat)->uName.clear();
        Strike(seat, true);
        server->HeldFor[size_t(seat)] = address;
    }

protected:

    // Seats name on a fresh connection through the whole handshake of a current copy and
    // waits until its replay is through (the marker line is the last the test expects).
    std::unique_ptr<Peer> Joined(const QString& name)
    {
        auto peer = std::make_unique<Peer>();
        if (!peer->Open(port) || !peer->JoinCurrent(name))
            return nullptr;
        if (!WaitUntil([&] { return server->Get(name) != nullptr; }))
            return nullptr;
        return peer;
    }

    // Waits until these joined peers have all the host sent them so far, and empties their
    // records: a line sent to all of them now arrives after everything sent before it.
    bool CatchUp(std::initializer_list<Peer*> peers)
    {
        const QString mark = GameLine::Chat(QStringLiteral("*caught up %1").arg(++m_catchUps));
        server->Send(mark);
        for (Peer* p : peers) {
            if (!p->WaitFor(mark))
                return false;
            p->lines = p->lines.mid(p->lines.indexOf(mark) + 1);
        }
        return true;
    }

    // The pane's text without the time stamps the chat pane adds once the window is open.
    QString Chat() const
    {
        static const QRegularExpression stamp(QStringLiteral("(^|\\n)\\S*\\d:\\d\\d\\S* "));
        return testsupport::PaneText(*game->Chat()).replace(stamp, QStringLiteral("\\1"));
    }

    FakePlatform platform;
    Game* game = nullptr;
    cServer* server = nullptr;
    int port = 0;

private:
    cServer* m_savedHost = nullptr;
    int m_catchUps = 0;
};

} // namespace hostharness

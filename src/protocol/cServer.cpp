#include "protocol/cServer.h"

#include <QHash>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "assets/Assets.h"
#include "widgets/CanvasControl.h"
#include "protocol/AddressKey.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/ServerTable.h"
#include "protocol/cSocket.h"
#include "protocol/pSocket.h"
#include "shell/Platform.h"
#include "shell/PlayerName.h"
#include "shell/StaticText.h"
#include "shell/TableHooks.h"
#include "shell/znkGlobals.h"
#include "widgets/FootCanvas.h"
#include "widgets/PlayerText.h"

using namespace znkGlobals;

namespace {
ServerTable* g_window = nullptr;

// Descriptors kept for everything but the waiting room: players, bridges, the lobby link,
// sound, the display, the database.
constexpr rlim_t kKeptDescriptors = 256;

// The descriptors this process may open, raised to what the system allows (a crowd at the door
// needs one each): the places that leaves for the waiting room.
int DescriptorPlaces()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return cServer::MaxWaiting;
    const rlim_t wanted = rlim_t(cServer::MaxWaiting) + kKeptDescriptors;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return cServer::MaxWaiting;
    return int(std::max<rlim_t>(16, limit.rlim_cur > 2 * kKeptDescriptors ? limit.rlim_cur - kKeptDescriptors : limit.rlim_cur / 2));
}

QHostAddress SocketAddress(int fd, bool peer)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                         : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return got == 0 ? QHostAddress(reinterpret_cast<const sockaddr*>(&address)) : QHostAddress();
}

} // namespace

ServerTable* cServer::Window()
{
    return g_window;
}

void cServer::SetWindow(ServerTable* window)
{
    g_window = window;
}

cServer::cServer(QObject* parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::acceptError, this, &cServer::AcceptFailed);
}

cServer::~cServer() = default;

void cServer::Start(int port)
{
    m_port = port;
    MinimumSocketsAvailable = 1;
    MaximumSocketsConnected = MaxUsers;
    if (isListening())
        close();
    if (port < 0 || port > 65535)
        return;
    m_descriptorPlaces = DescriptorPlaces();
    setListenBacklogSize(ListenBacklog);
    // Every interface, IPv4 and IPv6: players join from anywhere.
    if (listen(QHostAddress::Any, quint16(port)))
        m_port = serverPort();
}

void cServer::Stop()
{
    if (isListening())
        close();
    while (!cSocks.isEmpty()) {
        cSocket* sock = cSocks.takeLast();
        sock->Close();
        sock->deleteLater();
    }
    // Nobody may finish joining a table that has closed.
    for (QObject* waiting : m_room.TakeAll()) {
        auto* sock = static_cast<cSocket*>(waiting);
        sock->Close();
        sock->deleteLater();
    }
    while (!pSocks.isEmpty()) {
        pSocket* bridge = pSocks.takeLast();
        bridge->Close();
        bridge->deleteLater();
    }
    HeldFor.fill(QString());
    wasOnline = false;
    isHost = false;
}

void cServer::Send(const QString& message)
{
    const QList<cSocket*> socks = cSocks;
    for (cSocket* sock : socks) {
        if (!sock->UserName.isEmpty())
            sock->Send(message);
    }
}

void cServer::SendBut(const QString& name, const QString& message)
{
    const QString status = StatusLine();
    SendButNot(name, status.isEmpty() ? message : GameLine::Lines({message, status}));
}

QString cServer::StatusLine() const
{
    const int t = TurnIdx;
    if (t < 0 || t > 3)
        return {};
    ServerTable* table = Window();
    const QString count = table->HandCount(t);
    if (t > 0)
        table->HostMsg(t)->setText(count);
    return GameLine::Host(table->PlayerName(t)->text(), count);
}

void cServer::SendButNot(const QString& name, const QString& message)
{
    const QList<cSocket*> socks = cSocks;
    for (cSocket* sock : socks) {
        if (!sock->UserName.isEmpty() && !SameText(sock->UserName, name))
            sock->Send(message);
    }
}

cSocket* cServer::Get(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (cSocket* sock : cSocks) {
        if (!sock->UserName.isEmpty() && SameText(sock->UserName, name))
            return sock;
    }
    return nullptr;
}

void cServer::Kill(const QString& name, bool ban)
{
    cSocket* sock = Get(name);
    if (!sock)
        return;
    if (ban) {
        QString address = sock->RemoteAddress();
        if (!address.isEmpty() && PrivateIP(address)) {
            // A relayed player reaches us through a local bridge: ban the address the lobby
            // reported for it instead, unless that is the lobby itself.
            QString reported;
            for (const pSocket* bridge : pSocks) {
                if (SameText(bridge->Uname, name)) {
                    reported = bridge->PlayerIP;
                    break;
                }
            }
            const PlixSocket* link = Window()->LobbyLink();
            const QString lobby = link ? link->RemoteAddress() : QString();
            address = (!reported.isEmpty() && reported != lobby) ? reported : QString();
        }
        if (!address.isEmpty())
            BanList.insert(AddressKey::Of(address), name);
    }
    // The seat is freed when the loss is reported.
    sock->Disconnect();
}

void cServer::Remove(const QString& name)
{
    QString address;
    for (int k = int(cSocks.size()) - 1; k >= 0; --k) {
        if (SameText(cSocks[k]->UserName, name)) {
            address = cSocks[k]->PlayerIP;
            cSocks.removeAt(k);
            break;
        }
    }
    const int seat = SeatOf(name);
    if (seat < 0)
        return;
    RemovePlayer(name);
    HeldFor[size_t(seat)] = SeatOf(name) == seat ? address : QString();
    if (RoundOn && seat == TurnIdx)
        FinishTurn(name, seat);
}

void cServer::FinishTurn(const QString& name, int seat)
{
    ServerTable* table = Window();
    FootCanvas* foot = table->Foot(seat);
    int32_t card = 0;
    if (foot->NoDraw) {
        // The turn ends as an ordinary one would: a card kept, a card discarded.
        foot->Add(DealCard());
        foot->NoDraw = false;
        table->SendHandCount(seat);
        card = DealCard();
    } else if (!foot->Cards.isEmpty()) {
        const int k = RndVal ? RndVal->InRange(0, int(foot->Cards.size()) - 1) : 0;
        card = foot->Cards[k];
        foot->Remove(k);
    }
    // Nothing left to discard: the turn passes without one.
    if (IsCard(card)) {
        Discards.append(card);
        if (card < TheDeck.size())
            table->Discard()->SetBackdrop(TheDeck[card]);
        SendDiscard(name, QString::number(card));
    }
    table->ChangeTurn();
}

int cServer::Port() const
{
    return isListening() ? int(serverPort()) : m_port;
}

QString cServer::LocalAddress() const
{
    if (!isListening())
        return {};
    const QHostAddress bound = serverAddress();
    if (bound != QHostAddress::Any && bound != QHostAddress::AnyIPv4 && bound != QHostAddress::AnyIPv6)
        return bound.toString();
    // Listening everywhere: the address others on the network would use, else the loopback.
    QString loopback;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (!a.isLoopback())
            return a.toString();
        loopback = a.toString();
    }
    return loopback;
}

cSocket* cServer::Event_AddSocket(qintptr descriptor)
{
    return new cSocket(descriptor, this);
}

void cServer::Event_Error(int code)
{
    if (!isHost)
        return;
    Platform::Get().Beep();
    if (Table)
        Table->ChatAdd(QStringLiteral("*Host Error: ") + QString::number(code));
}

void cServer::AcceptFailed(QAbstractSocket::SocketError error)
{
    Event_Error(PlixSocket::ErrorCode(error));
    // Qt pauses accepting after such an error and never resumes by itself. A short pause
    // rather than none: the cause (no descriptors left) rarely clears at once.
    QTimer::singleShot(AcceptPause, this, [this] {
        if (isListening())
            resumeAccepting();
    });
}

void cServer::incomingConnection(qintptr descriptor)
{
    if (!Admit(descriptor)) {
        ::close(int(descriptor));
        return;
    }
    // The connection announces itself (ZNKConnected) from the event loop.
    Event_AddSocket(descriptor);
}

bool cServer::Admit(qintptr descriptor)
{
    const QHostAddress peer = SocketAddress(int(descriptor), true);
    // This machine (robots, lobby bridges, which the lobby bounds) is judged once announced.
    if (peer.isNull() || peer.isEqual(SocketAddress(int(descriptor), false), QHostAddress::TolerantConversion))
        return true;
    const QStringList blocks = AddressKey::Blocks(peer);
    return RoomFor(blocks) && Connects.Take(blocks, LineAllowance::NowMs());
}

void cServer::Waiting(cSocket* sock, const QStringList& blocks)
{
    if (QObject* leaving = m_room.Enter(sock, blocks, Places()))
        static_cast<cSocket*>(leaving)->GiveWay();
}

void cServer::Spoke(cSocket* sock)
{
    m_room.Spoke(sock);
}

bool cServer::RoomFor(const QStringList& blocks) const
{
    for (qsizetype k = 0; k < blocks.size(); ++k) {
        if (m_room.HeldBy(blocks[k]) >= MaxWaitingPerBlock[size_t(std::min<qsizetype>(k, 2))])
            return false;
    }
    return true;
}

int cServer::Places() const
{
    return std::min(WaitingPlaces, m_descriptorPlaces);
}

void cServer::Joined(cSocket* sock)
{
    m_room.Leave(sock);
    if (!cSocks.contains(sock))
        cSocks.append(sock);
}

void cServer::Forget(cSocket* sock)
{
    m_room.Leave(sock);
    // A joined connection has left the list through Remove by now; never keep a dead one.
    cSocks.removeAll(sock);
}

int cServer::WaitingFrom(const QString& address) const
{
    return m_room.HeldBy(AddressKey::Of(address));
}

int cServer::WaitingCount() const
{
    return m_room.Count();
}

QStringList cServer::Blocks(const cSocket* sock) const
{
    if (!sock->FromThisMachine())
        return AddressKey::Blocks(sock->Remote());
    // A relayed player is held to the address the lobby saw, as a direct one is to its own: a
    // crowd of lobby names from one address (or one allocation) is one holder. No address the
    // lobby reports holds a line end.
    if (const pSocket* bridge = BridgeOf(sock)) {
        if (bridge->PlayerIP.isEmpty())
            return {QStringLiteral("\nname ") + PlayerName::Key(bridge->Uname)};
        return AddressKey::Blocks(bridge->PlayerIP);
    }
    return {QStringLiteral("\nhere ") + QString::number(quintptr(sock))};
}

pSocket* cServer::BridgeOf(const cSocket* sock) const
{
    const QTcpSocket* end = sock->Socket();
    if (end->peerPort() == 0)
        return nullptr;
    for (pSocket* bridge : pSocks) {
        const QTcpSocket* link = bridge->Socket();
        if (link->localPort() == end->peerPort()
            && link->localAddress().isEqual(end->peerAddress(), QHostAddress::TolerantConversion))
            return bridge;
    }
    return nullptr;
}

int cServer::BridgesWaiting(const QString& name) const
{
    int n = 0;
    for (const pSocket* bridge : pSocks) {
        if (!PlayerName::Same(bridge->Uname, name))
            continue;
        bool joined = false;
        for (const cSocket* sock : cSocks)
            joined = joined || BridgeOf(sock) == bridge;
        n += !joined;
    }
    return n;
}

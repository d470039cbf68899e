#include "protocol/cServer.h"

#include <QHash>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSet>
#include <QTcpSocket>
#include <algorithm>
#include <sys/resource.h>
#include <cerrno>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "assets/Assets.h"
#include "widgets/CanvasControl.h"
#include "protocol/AddressKey.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/ServerTable.h"
#include "protocol/cSocket.h"
#include "protocol/pSocket.h"
#include "shell/AppVersion.h"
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

// The descriptors this process may open, the soft limit raised to what the waiting room and
// KeptDescriptors need with some to spare (a crowd at the door needs one each), as far as the
// hard limit allows: the places that leaves for the waiting room. No further: every program we
// start inherits the soft limit.
int DescriptorPlaces()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return cServer::MaxWaiting;
    const rlim_t wanted = cServer::DescriptorsWanted;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
        if (raised.rlim_cur > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return cServer::MaxWaiting;
    const rlim_t kept = cServer::KeptDescriptors;
    const rlim_t places = limit.rlim_cur > 2 * kept ? limit.rlim_cur - kept : limit.rlim_cur / 4;
    return int(std::clamp<rlim_t>(places, 1, cServer::MaxWaiting));
}

// A failed accept as the game's error codes number it.
int AcceptErrorCode(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return PlixSocket::ErrorCode(QAbstractSocket::SocketResourceError);
    default:
        return PlixSocket::ErrorCode(QAbstractSocket::UnknownSocketError);
    }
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

cServer::cServer(QObject* parent, std::function<qint64()> clock)
    : QObject(parent),
      m_door([this] { QMetaObject::invokeMethod(this, &cServer::TakeMail, Qt::QueuedConnection); },
             [this] { return DoorTerms(); }, std::move(clock))
{
    m_door.SetVersionRefusal(GameLine::ErrVersion(AppVersion::Major(), AppVersion::Minor()));
    m_door.SetBanRefusal(GameLine::ErrBanned());
}

cServer::~cServer()
{
    m_door.Close();
}

HostDoor::Terms cServer::DoorTerms() const
{
    HostDoor::Terms terms;
    terms.places = Places();
    terms.perBlock = MaxWaitingPerBlock;
    terms.deadlineMs = JoinDeadline;
    terms.graceMs = PlaceGrace;
    terms.acceptPauseMs = AcceptPause;
    return terms;
}

void cServer::SetConnectTerms(ConnectCharge::Levels levels)
{
    m_connectTerms = levels;
    m_door.SetCharge(levels);
}

void cServer::Start(int port)
{
    m_port = port;
    MinimumSocketsAvailable = 1;
    MaximumSocketsConnected = MaxUsers;
    if (m_door.IsOpen())
        m_door.Close();
    if (port < 0 || port > 65535)
        return;
    m_descriptorPlaces = DescriptorPlaces();
    // The same terms keep every block's allowance: hosting again is no fresh start for a crowd.
    m_door.SetCharge(m_connectTerms);
    PublishFull();
    // Every interface, IPv4 and IPv6: players join from anywhere.
    if (m_door.Open(port, ListenBacklog))
        m_port = m_door.Port();
}

void cServer::Stop()
{
    // The door goes first: nothing it holds reaches the table after this.
    m_door.Close();
    while (!cSocks.isEmpty()) {
        cSocket* sock = cSocks.takeLast();
        sock->Close();
        sock->deleteLater();
    }
    // Nobody may finish joining a table that has closed.
    const QList<cSocket*> waiting = m_waiting.values();
    m_waiting.clear();
    for (cSocket* sock : waiting) {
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
            const pSocket* bridge = Bridge(name);
            const QString reported = bridge ? bridge->PlayerIP : QString();
            const PlixSocket* link = Window()->LobbyLink();
            const QString lobby = link ? link->RemoteAddress() : QString();
            address = (!reported.isEmpty() && reported != lobby) ? reported : QString();
        }
        if (!address.isEmpty())
            Ban(address);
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
    PublishFull();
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
    return IsListening() ? m_door.Port() : m_port;
}

QString cServer::LocalAddress() const
{
    if (!IsListening())
        return {};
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

void cServer::ConnectOwn(PlixSocket* link)
{
    link->Connect([this](quint16 port) { m_door.Own(port); });
}

void cServer::Ban(const QString& address)
{
    m_door.Ban(AddressKey::Of(address));
}

void cServer::BanFlooder(const QString& address)
{
    const QHostAddress from(address);
    if (!from.isNull())
        m_door.BanFlood(from);
    FloodNoted(address);
}

void cServer::FloodNoted(const QString& address)
{
    if (Table)
        Table->ChatAdd(QStringLiteral("*Error: Data Flood from IP: ") + (address.isEmpty() ? QStringLiteral("Unknown") : address));
}

void cServer::TakeMail()
{
    m_mailDue = false;
    // The table's size may have changed since the door last heard of it.
    PublishFull();
    bool more = false;
    HostDoor::Mail mail = m_door.Take(ArrivalsPerPass, more);
    for (const HostDoor::Arrival& a : mail.arrivals) {
        cSocket* sock = Event_AddSocket(a.fd);
        sock->Arrived(a.id, a.takenMs, a.own, a.from, a.early);
        m_waiting.insert(a.id, sock);
        m_waitingPeak = std::max(m_waitingPeak, m_waiting.size());
        // Its grace counts from now: a table slow to take it costs the player nothing.
        if (!a.own)
            m_door.Spoke(a.id);
    }
    for (const HostDoor::Id who : mail.givingWay) {
        if (cSocket* sock = m_waiting.value(who))
            sock->GiveWay();
        else
            m_door.Leave(who, ConnectCharge::Outcome::Unanswered);
    }
    if (more && !m_mailDue) {
        m_mailDue = true;
        QMetaObject::invokeMethod(this, &cServer::TakeMail, Qt::QueuedConnection);
    }
    // The door banned them already.
    for (const QHostAddress& from : mail.floods)
        FloodNoted(PlixSocket::DottedAddress(from));
    for (const int error : mail.errors) {
        const int code = AcceptErrorCode(error);
        Event_Error(code);
        Q_EMIT AcceptError(code);
    }
}

bool cServer::Waiting(cSocket* sock, const QStringList& blocks)
{
    return m_door.Enter(sock->DoorId(), blocks);
}

void cServer::Spoke(cSocket* sock)
{
    m_door.Spoke(sock->DoorId());
}

void cServer::Answered(cSocket* sock)
{
    m_door.Answered(sock->DoorId());
}

int cServer::Places() const
{
    return std::min(int(WaitingPlaces), int(m_descriptorPlaces));
}

void cServer::Joined(cSocket* sock)
{
    if (m_waiting.remove(sock->DoorId()))
        Unwaited(sock->DoorId(), ConnectCharge::Outcome::Seated);
    if (!cSocks.contains(sock))
        cSocks.append(sock);
    PublishFull();
}

void cServer::Forget(cSocket* sock, bool answered)
{
    if (m_waiting.remove(sock->DoorId()))
        Unwaited(sock->DoorId(), answered ? ConnectCharge::Outcome::Answered : ConnectCharge::Outcome::Unanswered);
    // A joined connection has left the list through Remove by now; never keep a dead one.
    if (cSocks.removeAll(sock))
        PublishFull();
}

void cServer::Unwaited(HostDoor::Id who, ConnectCharge::Outcome outcome)
{
    m_door.Leave(who, outcome);
    if (!m_waiting.isEmpty() || m_waitingPeak < std::max(1, CrowdAtTable))
        return;
    m_waitingPeak = 0;
    // From the event loop, once the deletions queued before it are done.
    QMetaObject::invokeMethod(this, &cServer::GiveBackMemory, Qt::QueuedConnection);
}

void cServer::GiveBackMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

void cServer::PublishFull()
{
    m_door.SetFull(cSocks.size() >= MaxUsers, GameLine::ErrGameFull());
}

int cServer::WaitingFrom(const QString& address) const
{
    return m_door.HeldBy(AddressKey::Of(address));
}

int cServer::WaitingCount() const
{
    return m_door.Count();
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

pSocket* cServer::Bridge(const QString& name) const
{
    for (pSocket* bridge : pSocks) {
        if (PlayerName::Same(bridge->Uname, name))
            return bridge;
    }
    return nullptr;
}

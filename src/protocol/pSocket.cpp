#include "protocol/pSocket.h"

#include <QTcpSocket>

#include "protocol/GameLine.h"
#include "protocol/RelayLine.h"
#include "protocol/SeedStamp.h"
#include "protocol/ServerTable.h"
#include "protocol/cServer.h"
#include "shell/znkGlobals.h"

pSocket::pSocket(const QString& name, QObject* parent) : PlixSocket(parent), Uname(name)
{
    connect(this, &PlixSocket::ZNKConnected, this, &pSocket::Event_ZNKConnected);
    connect(this, &PlixSocket::CmdReceived, this, &pSocket::Event_CmdReceived);
    connect(this, &PlixSocket::ErrReceived, this, &pSocket::Event_ErrReceived);
    connect(this, &PlixSocket::Disconnected, this, &pSocket::Event_Disconnected);
}

PlixSocket* pSocket::Lobby()
{
    ServerTable* window = cServer::Window();
    return znkGlobals::isOnline && window ? window->LobbyLink() : nullptr;
}

void pSocket::Carry(const QString& line)
{
    m_carried = true;
    Send(line);
}

bool pSocket::Fresh(const QString& address, const QString& letter) const
{
    if (m_carried || address != PlayerIP || letter != PlayerHash)
        return false;
    // Asked for every request of a flood, so no more than the socket's state: one that has
    // ended, its end not reported yet, is fresh no more.
    switch (Socket()->state()) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        return !m_announced;
    case QAbstractSocket::ConnectedState:
        return m_announced;
    default:
        return false;
    }
}

void pSocket::WriteBytes(const QByteArray& bytes)
{
    PlixSocket::WriteBytes(bytes);
    // The host takes a relayed player's lines no faster than from anyone; one that sends more
    // than that for long must not make the bridge hold them without end. It alone is dropped:
    // the lobby link carries the others.
    if (BytesLeftToSend() > cServer::MaxUnsent && IsConnected())
        Disconnect();
}

void pSocket::Event_ZNKConnected()
{
    PlixSocket* lobby = Lobby();
    if (!lobby) {
        Disconnect();
        return;
    }
    const QString stamp = SeedStamp::Now();
    SetHashType(QStringLiteral("B"));
    Send(GameLine::Prxy(stamp, PlayerHash));
    SeedLink(stamp);
    m_announced = true;
    lobby->Send(RelayLine::ClientConnected(Uname));
}

void pSocket::Event_CmdReceived(const QString& cmd, const QString& data)
{
    if (PlixSocket* lobby = Lobby())
        lobby->Send(RelayLine::ToClient(Uname, cmd + data));
    else
        Disconnect();
}

void pSocket::Event_ErrReceived(const QString& text)
{
    if (PlixSocket* lobby = Lobby())
        lobby->Send(RelayLine::ClientErr(Uname, text));
}

void pSocket::Event_Disconnected()
{
    using znkGlobals::HostSocket;
    // Whoever ended it, the bridge is done: the host's end of it frees the seat.
    if (HostSocket && HostSocket->pSocks.removeAll(this) > 0)
        deleteLater();
    if (PlixSocket* lobby = Lobby())
        lobby->Send(RelayLine::ClientDisconnect(Uname));
}

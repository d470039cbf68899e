#include "lobby/LobbyClient.h"

#include "lobby/LobbyWindow.h"
#include "protocol/GameLine.h"
#include "protocol/LineCodec.h"
#include "protocol/PlixSocket.h"
#include "protocol/RelayLine.h"
#include "protocol/cServer.h"
#include "protocol/pSocket.h"
#include "shell/AppVersion.h"
#include "shell/MenuItem.h"
#include "shell/PlayerName.h"
#include "shell/znkGlobals.h"
#include "widgets/ScrollField.h"

// Game lines relayed through the lobby: a player's request, lines and leaving on the host,
// which bridges each relayed player into its own listener; the host's lines on the joiner.

namespace {

// What the lobby reports of a joiner, bounded: an address, and a one-letter protocol mark.
constexpr int kAddressMax = 45;

} // namespace

void LobbyClient::LobbyGameOn(const QString& d)
{
    using namespace znkGlobals;
    const RelayLine::Parsed relay = RelayLine::Read(d);
    if (!relay.valid)
        return;

    if (relay.side == QLatin1String("Host")) {
        if (!isHost || !HostSocket)
            return;
        const QString& player = relay.name;
        if (relay.kind == QLatin1String("Connect")) {
            RelayConnect(player, relay.Address().left(kAddressMax), relay.Letter().left(1));
        } else if (relay.kind == QLatin1String("Disconnect")) {
            DisconnectProxySock(player);
        } else {
            SendToProxySock(player, relay.GameLine());
        }
        return;
    }
    if (relay.side == QLatin1String("Client")) {
        if (isHost || m_window.JoinedHost().isEmpty() || !PlayerName::Same(relay.name, m_window.JoinedHost()))
            return;
        if (m_window.TableClient()->Port() == 0) {
            m_window.TableClientLine(d);
        } else if (d.contains(QLatin1String("Err:"))) {
            // The join has ended: one late refusal is still shown, nothing after it.
            m_window.TableClientLine(d);
            m_window.ForgetJoinedHost();
        }
        return;
    }
    if (relay.side == QLatin1String("Error"))
        m_window.PlixChat()->Add(QStringLiteral("*Error: ") + relay.name);
}

void LobbyClient::RelayConnect(const QString& player, const QString& address, const QString& letter)
{
    using namespace znkGlobals;
    // Every request is answered over the lobby link: while the lobby leaves more than a reader
    // keeps of our lines unsent, requests go unanswered, or a lobby that passes them faster than
    // it takes the answers would make this program hold them without end.
    if (m_window.PlixSock()->BytesLeftToSend() > RelayUnsentBound)
        return;
    QString refusal;
    if (HostSocket->Banned(address))
        refusal = GameLine::ErrBanned();
    else if (m_window.WildOption()->TagNumber() > 0 && !LineCodec::IsCurrent(letter))
        refusal = GameLine::ErrVersion(AppVersion::Major(), AppVersion::Minor());
    if (!refusal.isEmpty()) {
        m_window.PlixSock()->Send(RelayLine::ClientErr(player, refusal.mid(4)));
        m_window.PlixSock()->Send(RelayLine::ClientDisconnect(player));
        return;
    }
    // A peer asking again and again would fill the host's places for identifying: one relayed
    // name holds no more of them than one address may. The extra request ends as a closed
    // connection would.
    if (HostSocket->BridgesWaiting(player) >= cServer::MaxWaitingPerAddress) {
        m_window.PlixSock()->Send(RelayLine::ClientDisconnect(player));
        return;
    }
    auto* bridge = new pSocket(player, HostSocket);
    bridge->PlayerIP = address;
    bridge->PlayerHash = letter;
    // Into our own listener over loopback: the machine's public address is never the bridge's.
    bridge->SetAddress(QStringLiteral("127.0.0.1"));
    bridge->SetPort(HostSocket->Port());
    HostSocket->pSocks.append(bridge);
    HostSocket->ConnectOwn(bridge);
}

void LobbyClient::LobbyHostGone(const QString& listedName)
{
    using namespace znkGlobals;
    if (isHost || m_window.JoinedHost().isEmpty() || !PlayerName::Same(listedName, m_window.JoinedHost()))
        return;
    if (m_window.TableClient()->Port() == 0)
        m_window.TableClientLine(listedName + QStringLiteral("|Client|Disconnect"));
}

void LobbyClient::SendToProxySock(const QString& user, const QString& line)
{
    if (!znkGlobals::HostSocket)
        return;
    for (pSocket* bridge : znkGlobals::HostSocket->pSocks) {
        if (PlayerName::Same(bridge->Uname, user)) {
            bridge->Send(line);
            return;
        }
    }
}

void LobbyClient::DisconnectProxySock(const QString& user)
{
    if (!znkGlobals::HostSocket)
        return;
    QList<pSocket*>& bridges = znkGlobals::HostSocket->pSocks;
    for (int k = 0; k < bridges.size(); ++k) {
        if (PlayerName::Same(bridges[k]->Uname, user)) {
            pSocket* bridge = bridges.takeAt(k);
            bridge->Close();
            bridge->deleteLater();
            return;
        }
    }
}

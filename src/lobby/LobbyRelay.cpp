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
// Names whose request went unanswered, kept to answer their leaving: more than a lobby has
// players, so only a lobby that floods us while reading nothing can pass it.
constexpr qsizetype kUnansweredMax = 512;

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
    const QString key = PlayerName::Key(player);
    if (m_window.PlixSock()->BytesLeftToSend() > RelayUnsentBound) {
        // Its Disconnect is still owed, when the player leaves (DisconnectProxySock).
        if (m_unanswered.size() < kUnansweredMax)
            m_unanswered.insert(key);
        return;
    }
    m_unanswered.remove(key);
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
    // A request again for a bridge that has carried nothing of the player's yet keeps it: a
    // lobby asking again and again costs no connection each time. The request gets its own
    // Connected, now or when the bridge connects, so the player starts its hello.
    if (pSocket* bridge = HostSocket->Bridge(player); bridge && bridge->Fresh(address, letter)) {
        if (bridge->Announced())
            m_window.PlixSock()->Send(RelayLine::ClientConnected(bridge->Uname));
        return;
    }
    // The lobby passes a player's next request only once its last relay is over, so a bridge
    // still open under the name belongs to none: the new one takes its place, and the player's
    // lines have one bridge to go to. Ended without a word: the lobby has ended it already.
    CloseBridge(player);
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
    if (pSocket* bridge = znkGlobals::HostSocket ? znkGlobals::HostSocket->Bridge(user) : nullptr)
        bridge->Carry(line);
}

void LobbyClient::DisconnectProxySock(const QString& user)
{
    // The end of the bridge is said as any end of it is, so the lobby knows that nothing more
    // of it will come: a request of the player's that crossed this one is answered after it.
    // A request left unanswered is ended the same way; a bridge that had ended has said so.
    const bool unanswered = m_unanswered.remove(PlayerName::Key(user));
    if ((CloseBridge(user) || unanswered) && znkGlobals::isOnline)
        m_window.PlixSock()->Send(RelayLine::ClientDisconnect(user));
}

bool LobbyClient::CloseBridge(const QString& user)
{
    if (!znkGlobals::HostSocket)
        return false;
    pSocket* bridge = znkGlobals::HostSocket->Bridge(user);
    if (!bridge)
        return false;
    znkGlobals::HostSocket->pSocks.removeAll(bridge);
    bridge->Close();
    bridge->deleteLater();
    return true;
}

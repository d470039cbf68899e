#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <optional>

#include "AddressTally.h"
#include "ChatShares.h"
#include "LobbyPeer.h"
#include "protocol/LineAllowance.h"

// The stand-in lobby: logs players in (one name once), keeps everyone's lists of players and
// hosted games current, relays lobby chat, pages and the "GameOn" lines of relayed games.
// Listens on one address only, loopback unless told otherwise.
class LobbyServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LobbyServer(QObject* parent = nullptr);

    // Logins of a version below this (the number the version text begins with) are refused.
    int MinimumVersion = 0;
    // Connections at one time; one more is refused with "Err:Ful".
    int MaxPeers = 256;
    // Connections from one address (an IPv6 /64: AddressKey) at one time, logged in or not; one
    // more is refused with "Err:Max". A household behind one address has room; one address cannot
    // fill the lobby.
    static constexpr int MaxPerAddress = 8;
    // An IPv6 connection counts toward its /56 and its /48 as well (AddressKey::Blocks), each with
    // a bound of its own: a /56, what a home is commonly delegated, holds two /64s' worth; a /48,
    // a site's allocation of 65,536 /64s, four, an eighth of MaxPeers. A site's several machines
    // fit; its allocation cannot take every place.
    static constexpr int MaxPerSlash56 = 2 * MaxPerAddress;
    static constexpr int MaxPerSlash48 = 4 * MaxPerAddress;
    // A connection that has not logged in by then is dropped without a word, in ms.
    int LoginDeadline = 6000;
    // What one connection may make the others read, so that a flood costs its sender only: past
    // it the sender's lines wait in its own socket. Lobby lines (chat, pages, host entries: what
    // reaches everyone or a chosen player), counted in lines: far above what a player types or
    // a hosting program announces, far below what a program reads. A login counts as the four
    // lines it makes everyone read (who came and who went, with the count each time). What a
    // connection has used is kept for its address when it goes, an IPv6 one for its /48
    // (AddressKey::Widest), and handed to the next one from there, so reconnecting, from
    // another /64 of the allocation too, does not refill it.
    LineAllowance::Terms TalkTerms{50, 10};
    // A relayed player's game lines to its host, in bytes: a whole game's worth at once, then
    // more than a game sends.
    LineAllowance::Terms RelayTerms{512 * 1024, 64 * 1024};
    // A host's game lines to its relayed players, in bytes: as generous, for three of them.
    LineAllowance::Terms ServeTerms{2 * 1024 * 1024, 128 * 1024};
    // A relayed sender waits this long at most for its reader to catch up (ms); then the relay
    // between the two ends, each told as when the other goes, and the sender reads on.
    int HoldLimit = 2000;
    // A relay the player or the lobby ended waits this long at most for the host's word that it
    // is over (ms): a host that never answers (an older program) holds the player's next request
    // up no longer than this.
    int AnswerWait = 5000;
    // What the lobby's chat may cost it, in lines delivered (a line to every reader counts one
    // for each), shared by the addresses that chat (ChatShares, an IPv6 /48 as one): a crowd of
    // links, each within its allowance, makes more than the lobby itself can scramble and write,
    // and every link, game lines included, would then wait behind it. Past its share an address's
    // chat line is left out for everyone, who are told how many they missed.
    LineAllowance::Terms FanOutTerms{20000, 10000};
    // Lobby chat and pages are left out for a client while more than this waits for it, so a
    // crowd within its allowances cannot bury a reader; game lines and lists never are.
    qint64 ShedAbove = 16 * 1024;
    // The kernel's share of what waits for a client: small, so that one that falls behind is
    // seen to, instead of megabytes of chat queueing in the kernel ahead of its game lines.
    int SendBuffer = 64 * 1024;
    // A client with lines waiting (more than the kernel took) that takes nothing for this long
    // does not read and is dropped, in ms. A pause of a busy or sleeping machine is waited out;
    // a client that never reads is dropped sooner, at the unsent bound.
    int StallLimit = 60000;

    int PlayersOnline() const;
    // What the lobby holds for its links: received and not yet handled, unsent and held back, in
    // bytes.
    qint64 Holding() const;
    // The first place where the indexes by name, listed name and seat disagree with the clients
    // as they stand, in words; empty while they agree. A self-check, in time linear in the
    // clients and their seats.
    QString IndexDisagreement() const;

private:
    void incomingConnection(qintptr descriptor) override;
    void OnLine(LobbyPeer* peer, const QString& cmd, const QString& data);
    void OnGone(LobbyPeer* peer);
    // Charges a line to its sender's allowance; past it, the sender rests.
    void Charge(LobbyPeer* peer, LineAllowance& allowance, qint64 cost);
    // Lists (players, chat states, hosts) are about to change: a client that has fallen behind
    // is sent no list lines until it has caught up, then the lists as they stand (ResendLists).
    void ListsChange();
    // A line of a list change, to every client not held back by ListsChange.
    void ToLists(const QString& line);
    // The lists as a fresh login gets them, for a client that caught up, after the end of what it
    // had and that is gone.
    void ResendLists(LobbyPeer* peer);
    // The players and listed hosts as they stand.
    LobbyPeer::Known Listed() const;
    // The players with their chat states, then the listed hosts, as a login gets them; `skip`
    // left out. With `chatOff`, a player whose chat is off is said so too, for a client whose
    // lists may still show it on.
    QStringList ListLines(const LobbyPeer* skip, bool chatOff) const;
    // What a new connection from `address` may send: what the last ones from there left, or
    // fresh terms.
    LobbyPeer::Allowances AllowancesFor(const QString& address);
    void KeepAllowances(const LobbyPeer* peer);
    // The lobby ends the relay between a host and its player, if open, telling both; it closes
    // until the host answers. One closing already is the player's to withdraw from, not ours.
    void EndRelay(LobbyPeer* a, LobbyPeer* b);
    // Passes a player's request to the host, whose relay with it has opened.
    void PassRequest(LobbyPeer* player, LobbyPeer* host);
    // The host is told that its relay with the player has ended, and its answer is waited for.
    void HostToldOfEnd(LobbyPeer* host, const LobbyPeer* player);
    // Keeps the host's next relay deadline watched (RelaysDue), or none.
    void WatchRelays(LobbyPeer* host);
    void RelaysDue(LobbyPeer* host);
    // A client's protocol letter, "A" for one that never said.
    static QString Letter(const LobbyPeer* peer);
    // PlayerName::Key of a client's name, as filed while it is logged in: relayed lines look
    // their relay up by it.
    QString NameKey(LobbyPeer* peer) const;
    static QString ListedOrName(const LobbyPeer* peer);

    void Login(LobbyPeer* peer, const QStringList& f);
    void HostMe(LobbyPeer* peer, const QStringList& f);
    void Status(LobbyPeer* peer, const QStringList& f);
    void RdBkWi(LobbyPeer* peer, const QStringList& f);
    void SetChat(LobbyPeer* peer, LobbyPeer::ChatState state);
    void NoHost(LobbyPeer* peer);
    void Hoster(LobbyPeer* peer, const QString& player);
    // A "GameOn" line of `size` characters, its fields after the command in `f`: the relay's
    // states are Relays' (RelayBook); this charges, looks up and forwards.
    void GameOn(LobbyPeer* peer, const QStringList& f, qint64 size);
    void FromPlayer(LobbyPeer* player, const QStringList& f, qint64 size);
    void FromHost(LobbyPeer* host, const QStringList& f, qint64 size);
    // A relayed line delivered, charged to its sender's allowance of that way.
    void Carry(LobbyPeer* from, LobbyPeer* to, const QString& line, LineAllowance& way);
    // `name` is not online (or is the asker itself), said to the asker.
    void NotOnline(LobbyPeer* peer, const QString& name);

    // Files a client under its name, and a listed host under its listed name and the names seated
    // at it, as they stand now; again after every change of them.
    void File(LobbyPeer* peer);
    void Unfile(LobbyPeer* peer);
    LobbyPeer* ByName(const QString& name) const;
    LobbyPeer* ByListedName(const QString& listed) const;
    static QString HostLines(const QString& address, const LobbyPeer::Hosting& h);
    static QString HostLines(const LobbyPeer* host) { return HostLines(host->Address(), host->Host); }
    static QString ChatLine(const LobbyPeer* peer);

    QList<LobbyPeer*> m_peers;
    AddressTally m_links{{MaxPerAddress, MaxPerSlash56, MaxPerSlash48}};   // m_peers by address
    // The logged-in clients by name and the listed hosts by listed name and by seated name
    // (PlayerName::Key), so that a line naming a player is not a search of everyone; and the keys
    // each client is filed under, to take it out again.
    struct Filed
    {
        QString name;
        QString listed;
        QStringList seats;
    };
    QHash<LobbyPeer*, Filed> m_filed;
    QHash<QString, LobbyPeer*> m_byName;
    QHash<QString, LobbyPeer*> m_byListed;
    QHash<QString, QList<LobbyPeer*>> m_bySeat;
    std::optional<ChatShares> m_fanOut;   // on the terms in force at the first chat line
    // The allowances of gone connections, by AddressKey::Widest, until they are whole again.
    QHash<QString, QList<LobbyPeer::Allowances>> m_spent;
};

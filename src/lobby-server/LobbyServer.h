#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include "protocol/LineAllowance.h"

class LobbyPeer;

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
    // Connections from one address at one time, logged in or not; one more is refused with
    // "Err:Max". A household behind one address has room; one address cannot fill the lobby.
    static constexpr int MaxPerAddress = 8;
    // A connection that has not logged in by then is dropped without a word, in ms.
    int LoginDeadline = 6000;
    // What one connection may make the others read, so that a flood costs its sender only: past
    // it the sender's lines wait in its own socket. Lobby lines (chat, pages, host entries: what
    // reaches everyone or a chosen player), counted in lines: far above what a player types or
    // a hosting program announces, far below what a program reads.
    LineAllowance::Terms TalkTerms{50, 10};
    // A relayed player's game lines to its host, in bytes: a whole game's worth at once, then
    // more than a game sends. The host's lines to its players are the host's own game.
    LineAllowance::Terms RelayTerms{512 * 1024, 64 * 1024};
    // A client with lines waiting (more than the kernel took) that takes nothing for this long
    // does not read and is dropped, in ms: a relayed player held for its host, and everyone
    // else, waits that long at most for a stopped reader.
    int StallLimit = 3000;

    int PlayersOnline() const;

private:
    void incomingConnection(qintptr descriptor) override;
    void OnLine(LobbyPeer* peer, const QString& cmd, const QString& data);
    void OnGone(LobbyPeer* peer);
    // Charges a line to its sender's allowance; past it, the sender rests.
    void Charge(LobbyPeer* peer, LineAllowance& allowance, qint64 cost);

    void Login(LobbyPeer* peer, const QStringList& f);
    void HostMe(LobbyPeer* peer, const QStringList& f);
    void Status(LobbyPeer* peer, const QStringList& f);
    void RdBkWi(LobbyPeer* peer, const QStringList& f);
    void NoHost(LobbyPeer* peer);
    void Hoster(LobbyPeer* peer, const QString& player);
    void GameOn(LobbyPeer* peer, const QStringList& f);

    int From(const QString& address) const;
    void ToAll(const QString& line);
    LobbyPeer* ByName(const QString& name) const;
    LobbyPeer* ByListedName(const QString& listed) const;
    static QString HostLines(const LobbyPeer* host);
    static QString ChatLine(const LobbyPeer* peer);

    QList<LobbyPeer*> m_peers;
};

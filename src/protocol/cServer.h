#pragma once

#include <QList>
#include <QString>
#include <QTcpServer>
#include <array>

#include "protocol/LineAllowance.h"
#include "protocol/UnsentBound.h"
#include "protocol/WaitingRoom.h"

class ServerTable;
class cSocket;
class pSocket;

// The host's server. Exists in every run and listens only while hosting; one cSocket per
// connection, and the players who joined in cSocks.
class cServer : public QTcpServer
{
    Q_OBJECT
public:
    // Connections let in to identify themselves at one time. An honest copy identifies within a
    // round trip, and a waiting connection costs a descriptor and a few KB: room for a crowd of
    // addresses, well inside the 1024 descriptors a process may be limited to.
    static constexpr int MaxWaiting = 256;
    // The same, from one address other than this machine (an IPv6 /64 counting as one, see
    // AddressKey): one address cannot fill the above.
    static constexpr int MaxWaitingPerAddress = 3;
    // Unsent bytes one connection may hold, after the kernel took what it could, before it is
    // dropped as a flood.
    static constexpr qint64 MaxUnsent = UnsentBound::MaxUnsent;

    explicit cServer(QObject* parent = nullptr);
    ~cServer() override;

    // The table window the connections play at; set as the window is made.
    static ServerTable* Window();
    static void SetWindow(ServerTable* window);

    QList<pSocket*> pSocks;
    bool wasOnline = false;
    QList<cSocket*> cSocks;

    // What the listener was asked to keep; the join limit itself is MaxUsers.
    int MinimumSocketsAvailable = 0;
    int MaximumSocketsConnected = 0;
    // Identification deadline of a new connection, in ms.
    int JoinDeadline = 6000;
    // Places for identifying (MaxWaiting; fewer make a full room quicker to reach).
    int WaitingPlaces = MaxWaiting;
    // The chat one player may send, in bytes: it goes to every player, and a player relayed by
    // the lobby reads it through a link with a bound of its own. Past it the player's link
    // rests and the rest waits in the player's socket. A burst of thousands of lines at once,
    // then about a hundred a second: far more than anyone types, far less than a table shows.
    LineAllowance::Terms ChatTerms{256 * 1024, 4 * 1024};
    // After a failed accept the listener pauses; it takes connections again this many ms later.
    int AcceptPause = 1000;
    // Per seat, the player address a kept seat is held for (cSocket::PlayerIP at its loss);
    // only a connection with that address takes the seat back.
    std::array<QString, 4> HeldFor;

    void Start(int port);
    void Stop();
    // One or more lines (joined by carriage returns) to every joined player.
    virtual void Send(const QString& message);
    // To every joined player but name, each copy followed by the status line of the seat on turn.
    void SendBut(const QString& name, const QString& message);
    // The status line of the seat on turn ("|Host|" + label + "|" + its hand count), after
    // refreshing that seat's status label (not the host's own); "" when no seat is on turn.
    QString StatusLine() const;
    void SendButNot(const QString& name, const QString& message);
    void Kill(const QString& name, bool ban);
    cSocket* Get(const QString& name) const;
    // The end of a departed player: its connection, its seat, and its turn if it held it.
    void Remove(const QString& name);

    bool IsListening() const { return isListening(); }
    // The port listened on; after a failed start, the port asked for.
    int Port() const;
    // This machine's address for players to reach; empty when it has none.
    QString LocalAddress() const;

    // A fresh connection object for an accepted connection.
    virtual cSocket* Event_AddSocket(qintptr descriptor);
    void Event_Error(int code);

    // Bookkeeping of connections that have not joined, for their cSocket. A newcomer always
    // gets a place: when all are taken, another connection gives way (WaitingRoom::Enter).
    void Waiting(cSocket* sock);
    void Joined(cSocket* sock);
    void Forget(cSocket* sock);
    int WaitingCount() const;
    // Places held for an address, by its AddressKey.
    int WaitingFrom(const QString& address) const;
    // The bridge, of pSocks, at the far end of a connection; none for a connection from elsewhere.
    pSocket* BridgeOf(const cSocket* sock) const;
    // Bridges of one relayed name whose player has not joined yet.
    int BridgesWaiting(const QString& name) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void FinishTurn(const QString& name, int seat);
    // Who holds a waiting connection, for sharing the places: its address, a relayed player's
    // address as the lobby reported it (its lobby name when none was), or for another connection
    // from this machine (a robot) the connection itself. Addresses count by their AddressKey.
    QString Holder(const cSocket* sock) const;
    void AcceptFailed(QAbstractSocket::SocketError error);

    WaitingRoom m_room;
    int m_port = 0;
};

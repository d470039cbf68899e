#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <functional>

#include "protocol/ConnectCharge.h"
#include "protocol/HostDoor.h"
#include "protocol/LineAllowance.h"
#include "protocol/UnsentBound.h"

class PlixSocket;
class ServerTable;
class cSocket;
class pSocket;

// The host's server. Exists in every run and listens only while hosting, through its door
// (HostDoor), which holds every connection from elsewhere until it speaks; then one cSocket per
// connection, and the players who joined in cSocks.
class cServer : public QObject
{
    Q_OBJECT
public:
    // Connections let in to identify themselves at one time. A player across the internet takes
    // a round trip or two (50-300 ms, more through the relay) to identify, and a place must
    // outlast that while a crowd connects: a waiting connection costs a descriptor and a few KB,
    // so the room holds a burst of a thousand and more. Fewer where the process may open fewer
    // descriptors (see Start).
    static constexpr int MaxWaiting = 2048;
    // The same, from one address (an IPv6 /64 counting as one, see AddressKey; this machine's
    // own address too, but for the host's own links): one address cannot fill the above.
    static constexpr int MaxWaitingPerAddress = 3;
    // ... and from the wider blocks of an IPv6 address, its /56 and its /48 (AddressKey::Blocks):
    // one site's allocation cannot fill it either.
    static constexpr std::array<int, 3> MaxWaitingPerBlock{MaxWaitingPerAddress, 6, 12};
    // A place this young never gives way to a newcomer, who is refused instead: a player's
    // first round trip is safe whoever else arrives.
    static constexpr int NewPlaceGrace = 1000;
    // Descriptors kept for everything but the places of connections still identifying: 256 for
    // players, bridges, the lobby link, sound, threads, the display, the database; 128 for
    // connections on their way in or out of a place (HostDoor), so the host never runs out.
    static constexpr int KeptDescriptors = 384;
    // The soft descriptor limit Start raises a lower one to, where the hard limit allows: the
    // room and the kept descriptors twice over.
    static constexpr int DescriptorsWanted = 2 * (MaxWaiting + KeptDescriptors);
    // Connects a block may make (ConnectCharge), narrowest first: a player whose link drops may
    // join again at once several times in a row; a block connecting faster than any program of
    // ours would is refused at the door, without a word, until it slows down.
    static constexpr ConnectCharge::Levels ConnectTerms{{{8, 2000}, {16, 1000}, {32, 500}}};
    // Connections the system queues for us to accept: a burst of a thousand at once fits, so
    // no honest connect waits for the system to try it again.
    static constexpr int ListenBacklog = 2048;
    // Connections that identified the table takes in one pass of its event loop; the rest wait
    // for the next, after whatever else is due, so a wave of them never holds the players up.
    static constexpr int ArrivalsPerPass = 32;
    // Unsent bytes one connection may hold, after the kernel took what it could, before it is
    // dropped as a flood.
    static constexpr qint64 MaxUnsent = UnsentBound::MaxUnsent;

    // `clock`: the monotonic clock in ms the door and the table judge connections by (none:
    // LineAllowance::NowMs); asked on either thread.
    explicit cServer(QObject* parent = nullptr, std::function<qint64()> clock = {});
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
    // Identification deadline of a new connection, in ms, from its connect. Read by the door's
    // thread, as the next two are.
    std::atomic<int> JoinDeadline{6000};
    // Places for identifying (MaxWaiting; fewer make a full room quicker to reach).
    std::atomic<int> WaitingPlaces{MaxWaiting};
    // A waiting place this young never gives way (NewPlaceGrace).
    std::atomic<int> PlaceGrace{NewPlaceGrace};
    // After a failed accept the listener pauses; it takes connections again this many ms later.
    std::atomic<int> AcceptPause{1000};
    // The connects a block may make (ConnectTerms); every allowance whole again.
    void SetConnectTerms(ConnectCharge::Levels levels);
    // The chat one player may send, in bytes: it goes to every player, and a player relayed by
    // the lobby reads it through a link with a bound of its own. Past it the player's link
    // rests and the rest waits in the player's socket. A burst of thousands of lines at once,
    // then about a hundred a second: far more than anyone types, far less than a table shows.
    LineAllowance::Terms ChatTerms{256 * 1024, 4 * 1024};
    // The hellos a connection that has not joined is answered, one each: a copy says its hello
    // once, or again on a link that stalls. One that says it more often is closed unanswered.
    LineAllowance::Terms HelloTerms{4, 1};
    // Connections waiting at the table at once, since it last gave memory back, that make it give
    // memory back once the last of them has gone (GiveBackMemory).
    int CrowdAtTable = 256;
    // Per seat, the player address a kept seat is held for (cSocket::PlayerIP at its loss);
    // only a connection with that address takes the seat back.
    std::array<QString, 4> HeldFor;

    void Start(int port);
    void Stop();
    // Connects a robot or a lobby bridge of ours into our own door, which takes it as ours: it
    // is never charged or refused there.
    void ConnectOwn(PlixSocket* link);
    // The host bans `address` (AddressKey::Of) for the rest of the run; the door answers it at
    // the connect.
    void Ban(const QString& address);
    // A connection that has not joined flooded us: its address is banned as long as the door
    // keeps flood bans (BanBook), and the host is told.
    void BanFlooder(const QString& address);
    // The address, or the one a lobby reported, is banned either way.
    bool Banned(const QString& address) const { return m_door.Banned(address); }
    // Every ban forgotten, as a run starts.
    void ForgetBans() { m_door.ForgetBans(); }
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

    bool IsListening() const { return m_door.IsOpen(); }
    // The port listened on; after a failed start, the port asked for.
    int Port() const;
    // This machine's address for players to reach; empty when it has none.
    QString LocalAddress() const;

    // A fresh connection object for an accepted connection.
    virtual cSocket* Event_AddSocket(qintptr descriptor);
    void Event_Error(int code);

    // Bookkeeping of connections that have not joined, for their cSocket. One from this machine
    // takes a place for its blocks (Blocks) once announced, and another connection may give way
    // for it (WaitingRoom::Enter); false when it must go instead.
    bool Waiting(cSocket* sock, const QStringList& blocks);
    // A waiting connection's first line: it now gives way only after the silent ones.
    void Spoke(cSocket* sock);
    // A waiting connection's hello has been answered: it gives way after those not answered.
    void Answered(cSocket* sock);
    // The clock connections are judged by.
    qint64 NowMs() const { return m_door.Now(); }
    // The places the room has now: WaitingPlaces, or fewer when descriptors are short.
    int Places() const;
    // The door's books agree with themselves: what a fuzzer checks after every step.
    bool RoomConsistent() const { return m_door.Consistent(); }
    void Joined(cSocket* sock);
    // A connection that has not joined goes; with `answered` the host told it why itself (a
    // full table, a name taken), and a player trying again is given the connect back, within
    // what its address may get back (ConnectCharge::Refund).
    void Forget(cSocket* sock, bool answered = false);
    // Tells the door whether the table takes anybody more (cSocks against MaxUsers).
    void PublishFull();
    int WaitingCount() const;
    // Waiting connections whose hello has not been answered yet (HostDoor::Unanswered).
    int WaitingUnanswered() const { return m_door.Unanswered(); }
    // Connections the door has handed over that the table has not taken yet.
    int ArrivalsDue() const { return m_door.Arriving(); }
    // Places held for an address, by its AddressKey.
    int WaitingFrom(const QString& address) const;
    // A player from a block holding no place would be let in to identify now.
    bool AdmitsNewcomers() const { return m_door.Admits(); }
    // Places held for a block (AddressKey::Blocks).
    int WaitingIn(const QString& block) const { return m_door.HeldBy(block); }
    // Who stands behind a connection, for sharing the places: its address's blocks, a relayed
    // player's as the lobby reported them (its lobby name when none was), or for another
    // connection from this machine (a robot) the connection itself.
    QStringList Blocks(const cSocket* sock) const;
    // The bridge, of pSocks, at the far end of a connection; none for a connection from elsewhere.
    pSocket* BridgeOf(const cSocket* sock) const;
    // The bridge of a relayed name, of pSocks; none when it has none. The lobby client keeps
    // one at most for a name.
    pSocket* Bridge(const QString& name) const;

protected:
    // A crowd of connections waiting at the table has gone: what they held, freed by now but
    // scattered through the heap, goes back to the system, which would not get it back otherwise.
    virtual void GiveBackMemory();

Q_SIGNALS:
    // The door could not accept a connection (the game's error code); it tries again after
    // AcceptPause.
    void AcceptError(int code);

private:
    void FinishTurn(const QString& name, int seat);
    // What the door has brought: connections that spoke (or come from this machine), those that
    // must give way, failed accepts.
    void TakeMail();
    // The host's chat line for a flood from a connection that had not joined.
    static void FloodNoted(const QString& address);
    HostDoor::Terms DoorTerms() const;
    // A connection no longer waits at the table (joined or gone).
    void Unwaited(HostDoor::Id who, ConnectCharge::Outcome outcome);

    ConnectCharge::Levels m_connectTerms = ConnectTerms;
    // Connections the door handed over that have not joined, by the door's number.
    QHash<HostDoor::Id, cSocket*> m_waiting;
    int m_port = 0;
    // Places the descriptors allow (Start).
    std::atomic<int> m_descriptorPlaces{MaxWaiting};
    bool m_mailDue = false;   // a pass for arrivals left past ArrivalsPerPass is queued
    qsizetype m_waitingPeak = 0;   // the most in m_waiting since memory was last given back
    // Last: it asks for the terms above as it is made.
    HostDoor m_door;
};

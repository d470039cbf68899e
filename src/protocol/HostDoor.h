#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/BanBook.h"
#include "protocol/ConnectCharge.h"
#include "protocol/WaitingRoom.h"

// The host's door, on a thread of its own. It listens, judges every connect by the address the
// system gave with it (a connect whose address cannot be known is closed) and by the blocks that
// address counts toward (places per block, connects charged, a banned address or a full table
// answered), and holds each connection it lets in until its first whole line, which it reads
// itself (FirstLine). Only an identification reaches the table's thread: a crowd that connects
// and says nothing, says something no table takes, or that the door refuses, costs the table no
// descriptor, no socket object and no pass of its event loop. The host's own links (robots and
// lobby bridges, whose ports it named before connecting) are the one exception: handed over at
// once, never charged or refused. Any other connection from this machine is judged like one
// from elsewhere, as a holder of its own.
//
// Every connection the door took and the table has not let go of holds a place, so the door
// never takes more descriptors than its places allow.
class HostDoor
{
public:
    using Id = WaitingRoom::Id;

    struct Terms
    {
        int places = 2048;
        std::array<int, 3> perBlock{3, 6, 12};   // narrowest block first; the last for every wider one
        int deadlineMs = 6000;                    // to identify, from the connect
        qint64 graceMs = 1000;                    // a place this young never gives way
        int acceptPauseMs = 1000;                 // after a failed accept
    };

    // A connection for the table: it has sent a whole identification, or it is the host's own.
    struct Arrival
    {
        int fd = -1;
        Id id = 0;
        bool own = false;       // a robot or bridge of the host's: it has no place yet (Enter)
        qint64 takenMs = 0;     // when the door accepted it, by its clock
        QHostAddress from;      // the address the door judged it by
        QByteArray early;       // what the door read of it: the table reads these first
    };

    // What the door has for the table; Take empties it but for the arrivals past its bound.
    struct Mail
    {
        std::vector<Arrival> arrivals;
        std::vector<Id> givingWay;   // connections the table holds that must go, unanswered
        std::vector<int> errors;     // failed accepts, as errno values
        std::vector<QHostAddress> floods;   // closed for a first line past its bound, and banned
    };

    // `post` is called, on either thread, when mail is waiting and the table has not been told:
    // it must only have the table's thread call Take. `terms` is asked on the door's thread at
    // every connect, so the table may change them at any time. `clock`: the monotonic clock in
    // ms the door judges by, on either thread (none: LineAllowance::NowMs).
    HostDoor(std::function<void()> post, std::function<Terms()> terms, std::function<qint64()> clock = {});
    ~HostDoor();
    HostDoor(const HostDoor&) = delete;
    HostDoor& operator=(const HostDoor&) = delete;

    // Listens on every interface at `port` (0: any free one) and opens the door; false when the
    // port cannot be had.
    bool Open(int port, int backlog);
    // Closes the door: the listener and every connection it holds go, and its mail is dropped.
    void Close();
    bool IsOpen() const { return m_thread.joinable(); }
    int Port() const { return m_port; }

    // New terms for the connects charged, every allowance whole again; the same terms again
    // keep every allowance as it stands, so hosting again gives no block a fresh one.
    void SetCharge(ConnectCharge::Levels levels);
    // A table that takes nobody more: newcomers from elsewhere are answered `refusal` at the door.
    void SetFull(bool full, const QString& refusal);
    // What a banned address is answered at the door.
    void SetBanRefusal(const QString& refusal);
    // The host's ban of `key` (AddressKey::Of), for the run.
    void Ban(const QString& key);
    // A flood from `from` before it identified (BanBook::Flood). The door bans its own floods
    // itself, as it closes them.
    void BanFlood(const QHostAddress& from);
    bool Banned(const QString& address) const;
    void ForgetBans();
    // What a first line no table takes before the join is answered.
    void SetVersionRefusal(const QString& refusal);
    // A connect from this machine's port `port` is the host's own link, named before it connects.
    void Own(quint16 port);

    // At most `most` arrivals; `more` tells whether others wait for the next Take.
    Mail Take(int most, bool& more);

    // From the table's thread. A connection from this machine takes a place for `blocks` (it is
    // not charged or capped); false when it must go instead (the room is full of young places).
    bool Enter(Id who, const QStringList& blocks);
    // A connection the table holds has sent its first line, or the table has just taken it:
    // either starts its grace afresh.
    void Spoke(Id who);
    // The table has answered a connection's hello: its place is worth more, and its grace
    // starts afresh.
    void Answered(Id who);
    // A connection the table holds no longer waits: it joined or went. A seat or the table's own
    // answer gives its connect back to its blocks, within what they may get back (ConnectCharge).
    void Leave(Id who, ConnectCharge::Outcome outcome);

    int Count() const;
    // Places whose hello the table has not answered yet: silent at the door, or on their way.
    int Unanswered() const;
    // The clock the door judges by.
    qint64 Now() const { return m_clock(); }
    // Connections handed over that the table has not taken yet.
    int Arriving() const;
    // A newcomer from a holder with no place would be let in now (no place is in its grace).
    bool Admits() const;
    int HeldBy(const QString& block) const;
    // Connections the table was told to let go of and has not yet.
    int GivingWay() const;
    bool Consistent() const;

private:
    struct Held
    {
        int fd = -1;            // -1 once handed to the table
        QStringList blocks;     // empty for the host's own link
        qint64 takenMs = 0;
        qint64 deadlineMs = 0;
        bool unplaced = false;  // the host's own, handed over before it took a place
        bool charged = false;   // its connect was charged to its blocks
        bool inMail = false;    // handed over, the table has not taken it yet
        int transitFd = -1;     // its descriptor meanwhile
        QHostAddress from;
        QByteArray early;       // read while the door holds it
    };

    void Run();
    void AcceptSome(qint64 nowMs);
    void Judge(int fd, const QHostAddress& from, quint16 peerPort, qint64 nowMs);
    void Readable(Id who, qint64 nowMs);
    // Sends `line` and closes, having read what the peer sent so the close does not reset it.
    static void AnswerAndClose(int fd, const QByteArray& line);
    void Expire(qint64 nowMs);
    // A place given up for a newcomer: closed here, or the table is told.
    void Evict(Id who);
    // A connection the door holds goes, with `answer` sent first when there is one.
    void CloseHeld(Id who, const QByteArray& answer = {});
    // A connection from this machine has taken its place, or gone without.
    void Placed(Held& held);
    // A holder that has just lost a place to a newcomer may take a free place only, for the
    // grace: its connections pushed out and coming back at once would otherwise push out the
    // next oldest in turn, round the whole room, and leave every place in its grace. One whose
    // place ended lately without identifying (pushed out, closed at the deadline or for what it
    // said) returns, as a churning crowd does, for as long as a deadline.
    WaitingRoom::Newcomer NewcomerOf(const QStringList& blocks, qint64 nowMs);
    // A place of `holder` ended without identifying; `pushedOut`: for a newcomer.
    void Ended(const QString& holder, bool pushedOut, qint64 nowMs);
    // The table's terms as they stand now (under the lock).
    void RefreshTerms();
    // Has the table told of its mail, once until it takes it.
    void Deliver();
    bool RoomFor(const QStringList& blocks) const;
    int Places() const;
    int NextTimeout(qint64 nowMs) const;

    std::function<void()> m_post;
    std::function<Terms()> m_termsOf;
    std::function<qint64()> m_clock;
    std::thread m_thread;
    int m_listen = -1;
    int m_epoll = -1;
    int m_wake = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;   // everything below
    Terms m_terms;
    ConnectCharge m_charge;
    WaitingRoom m_room;
    std::unordered_map<Id, Held> m_held;
    std::set<std::pair<qint64, Id>> m_deadlines;   // connections the door itself holds
    std::unordered_set<Id> m_givingWay;
    struct Ends
    {
        qint64 pushedOutMs = 0;   // when it last lost a place to a newcomer; 0: never
        qint64 endedMs = 0;       // when a place of it last ended without identifying
    };
    QHash<QString, Ends> m_ends;   // by holder
    qsizetype m_sweepEndsAbove = 4096;
    int m_unplaced = 0;   // connections from this machine handed over without a place yet
    Mail m_mail;
    bool m_posted = false;
    bool m_full = false;
    QByteArray m_fullLine;
    BanBook m_bans;
    QByteArray m_bannedLine;
    QByteArray m_versionLine;
    QSet<quint16> m_ownPorts;
    Id m_next = 16;
    qint64 m_acceptAgainMs = -1;   // accepting paused until then
};

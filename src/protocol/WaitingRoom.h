#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

// The places for connections that have not identified themselves yet. Each is taken for the
// blocks that stand behind the connection (narrowest first, kept as keys); the widest is its
// holder, by which places are shared. Connections are known by a number of the caller's.
//
// Entering, speaking and leaving cost the same however many places are taken: the room is
// indexed by connection, by holder and by how many places each holder has.
class WaitingRoom
{
public:
    using Id = quint64;

    struct Entry
    {
        bool in = false;     // the newcomer has a place
        Id leaving = 0;      // the connection that gave way for it; 0: none
    };

    // A place younger than `graceMs` never gives way to a newcomer whose holder would hold as
    // many places as its own: that newcomer is refused instead.
    explicit WaitingRoom(qint64 graceMs = 0) : m_grace(graceMs) {}
    void SetGrace(qint64 ms) { m_grace = ms; }

    int Count() const { return int(m_places.size()); }
    // Places taken for a block, whichever of its places' blocks it was.
    int HeldBy(const QString& block) const { return m_held.value(block); }
    bool Contains(Id who) const { return m_places.count(who) != 0; }

    // Lets `who` (not 0) in for `blocks` at `nowMs` (a monotonic clock in ms). With every one of
    // `places` taken, one connection gives way: of the holders that would then hold the most
    // (the newcomer counted with its own holder), a place that has said nothing before one that
    // has (Spoke), and of those the longest waiting. If that place is younger than the grace and
    // its holder would hold no more than the newcomer's, nobody gives way and the newcomer is
    // refused. A crowd of one place per address then pushes out a player only once as many
    // others came after it as there are places, and never within its first moments; a holder of
    // several places loses its own to a newcomer however young they are.
    // Without `mayPushOut` the newcomer takes a free place or none.
    Entry Enter(Id who, const QStringList& blocks, int places, qint64 nowMs, bool mayPushOut = true);
    // Whether a newcomer of a holder with no place would be let in at `nowMs`.
    bool Admits(int places, qint64 nowMs) const;
    // `who` has sent its first line.
    void Spoke(Id who);
    bool HasSpoken(Id who) const;
    void Leave(Id who);
    // Everyone waiting, oldest first; the room is empty after.
    std::vector<Id> TakeAll();
    // The counts kept for every block, holder and rank agree with the places, and no more than
    // `places` are taken: what a fuzzer checks after every step.
    bool Consistent(int places) const;

private:
    // Where a place stands among those of its holder: silent before spoken, then oldest.
    struct Rank
    {
        bool spoke = false;
        quint64 order = 0;   // arrival number
        Id who = 0;
        bool operator<(const Rank& o) const
        {
            return spoke != o.spoke ? !spoke : order < o.order;
        }
    };
    struct Place
    {
        QStringList blocks;
        Rank rank;
        qint64 enteredMs = 0;
    };
    // A holder's places, first to give way first.
    using Holder = std::set<Rank>;

    // The first place of a holder with `size` places to give way, for the index by size.
    struct Front
    {
        Rank rank;
        QString holder;
        bool operator<(const Front& o) const { return rank < o.rank || (!(o.rank < rank) && holder < o.holder); }
    };

    void Add(Id who, const QStringList& blocks, bool spoke, quint64 order, qint64 enteredMs);
    void Drop(Id who);
    // Takes the holder out of, and puts it back into, the index by size around a change.
    void Unindex(const QString& holder);
    void Index(const QString& holder);

    qint64 m_grace;
    quint64 m_arrivals = 0;
    std::map<Id, Place> m_places;
    QHash<QString, int> m_held;
    QHash<QString, Holder> m_holders;
    // Holders by how many places they hold, each by its first place to give way.
    std::map<int, std::set<Front>> m_bySize;
};

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <climits>
#include <map>
#include <set>
#include <utility>
#include <vector>

// The places for connections that have not identified themselves yet. Each is taken for the
// blocks that stand behind the connection (narrowest first, kept as keys); the widest is its
// holder, by which places are shared. Connections are known by a number of the caller's.
//
// A place rises as its connection gets on with identifying: silent at the door, then its first
// line handed to the table, then answered by the table. The further it got, the later it gives
// way; and the grace that keeps a young place counts from its last step, so a player's place is
// safe for a round trip after each of the host's answers, however late the host gives them.
//
// Entering, stepping and leaving cost the same however many places are taken: the room is
// indexed by connection, by holder and by the first place of each holder to give way.
class WaitingRoom
{
public:
    using Id = quint64;

    enum class Step { Silent = 0, Spoke = 1, Answered = 2 };

    // What the door knows of a newcomer's holder.
    enum class Newcomer {
        Fresh,       // it held no place lately
        Returning,   // a place of it ended lately without identifying: it churns, or did
        PushedOut    // it lost a place to a newcomer within the grace
    };

    struct Entry
    {
        bool in = false;     // the newcomer has a place
        Id leaving = 0;      // the connection that gave way for it; 0: none
    };

    // A place whose last step is younger than `graceMs` is in its grace (see Enter for whom it
    // keeps the place from).
    explicit WaitingRoom(qint64 graceMs = 0) : m_grace(graceMs) {}
    void SetGrace(qint64 ms) { m_grace = ms; }
    // Places a holder may hold by how many blocks stand behind it (one: an IPv4 address or a
    // name; three: an IPv6 /48), the last for every longer list. A holder above its cap gives
    // way first, young or not; it can be there only through places the door did not count.
    void SetCaps(std::array<int, 3> caps) { m_caps = caps; }

    int Count() const { return int(m_places.size()); }
    // Places taken for a block, whichever of its places' blocks it was.
    int HeldBy(const QString& block) const { return m_held.value(block); }
    bool Contains(Id who) const { return m_places.count(who) != 0; }
    // Places whose connection got as far as `step` and no further.
    int At(Step step) const { return m_atStep[size_t(step)]; }

    // Lets `who` (not 0) in for `blocks` at `nowMs` (a monotonic clock in ms). With every one of
    // `places` taken, one connection gives way: a place of a holder above its cap first; then
    // the place that got least far; of those, one of the holder that would then hold the most
    // (the newcomer counted with its own holder); of those, the one whose last step is oldest.
    // Of those that got as far, a churner's first (one that came when its holder was not Fresh).
    // If that place is within its grace, the first place of the other of the two (the newcomer's
    // own holder's, or the others') is tried; if it is in its grace too, nobody gives way and the
    // newcomer is refused. The grace keeps a place from every newcomer that is not Fresh; from a
    // Fresh one it keeps a place that is not a churner's and is the newcomer's holder's own, got
    // on with identifying, or is silent and its holder would hold no more than the newcomer's. So a churning crowd never takes a young place, a player takes one
    // from a churning crowd or from a holder of several silent ones, a household that has just
    // connected keeps its places, and a player who has spoken keeps its place for a round trip.
    // A newcomer PushedOut takes a free place or none.
    Entry Enter(Id who, const QStringList& blocks, int places, qint64 nowMs, Newcomer newcomer = Newcomer::Fresh);
    // Whether a newcomer of a holder with no place would be let in at `nowMs`.
    bool Admits(int places, qint64 nowMs) const;
    // `who` got as far as `step` at `nowMs`; a step it already took renews its grace.
    void Progress(Id who, Step step, qint64 nowMs);
    Step StepOf(Id who) const;
    void Leave(Id who);
    // Everyone waiting, oldest first; the room is empty after.
    std::vector<Id> TakeAll();
    // The counts kept for every block, holder and rank agree with the places, and no more than
    // `places` are taken: what a fuzzer checks after every step.
    bool Consistent(int places) const;

private:
    // Where a place stands among those of its holder: least far first, then a churner's, then
    // oldest step.
    struct Rank
    {
        int step = 0;
        bool churner = false;   // its holder was not Fresh when it came
        quint64 order = 0;      // the number of its last step
        Id who = 0;
        bool operator<(const Rank& o) const
        {
            if (step != o.step)
                return step < o.step;
            if (churner != o.churner)
                return churner;
            return order < o.order;
        }
    };
    struct Place
    {
        QStringList blocks;
        Rank rank;
        qint64 sinceMs = 0;   // its last step
        quint64 arrival = 0;
    };
    // A holder's places, first to give way first.
    using Holder = std::set<Rank>;

    // The first place of a holder to give way, in the index of all holders.
    struct Front
    {
        bool withinCap = true;
        Rank rank;
        int size = 0;
        QString holder;
        bool operator<(const Front& o) const;
    };

    Front FrontOf(const QString& holder, const Holder& places, int extra) const;
    // The places that may give way for a newcomer of `holder`, first to go first: the first of
    // the other holders' and `own`, the first of its own holder's, counted with it; either may
    // be null.
    std::pair<const Front*, const Front*> Candidates(const QString& holder, Front& own) const;
    // The victim stays and the newcomer is refused; `own`: the victim is of the newcomer's holder,
    // which would hold `ownSize` places with it.
    bool Keeps(const Front& victim, bool own, int ownSize, Newcomer newcomer, qint64 nowMs) const;
    int HeldByHolder(const QString& holder) const;
    int CapOf(const QStringList& blocks) const;
    void Add(Id who, const QStringList& blocks, const Rank& rank, qint64 sinceMs, quint64 arrival);
    void Drop(Id who);
    // Takes the holder out of, and puts it back into, the index around a change.
    void Unindex(const QString& holder);
    void Index(const QString& holder);

    qint64 m_grace;
    std::array<int, 3> m_caps{INT_MAX, INT_MAX, INT_MAX};
    quint64 m_steps = 0;
    quint64 m_arrivals = 0;
    std::map<Id, Place> m_places;
    std::array<int, 3> m_atStep{};   // places by Step
    QHash<QString, int> m_held;
    QHash<QString, Holder> m_holders;
    // Every holder by its first place to give way.
    std::set<Front> m_fronts;
};

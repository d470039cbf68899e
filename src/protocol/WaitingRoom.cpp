/*
 * Keeps a bounded room of waiting entries, each filed under its list of blocks, whose last block
 * is its holder. m_places holds each place, and Add and Drop keep the derived indexes in step with
 * it. These are counts per step, counts per block, each holder's ordered set of ranks, and one
 * Front per holder in m_fronts, in the order places are given up. When the room is full, Enter
 * weighs two candidates: the first front of another holder, and the newcomer's own holder counted
 * with the newcomer. It drops the first one that Keeps lets go. Progress moves a place on and
 * restarts its wait time, and TakeAll empties the room oldest first.
 */
#include "protocol/WaitingRoom.h"

#include <algorithm>

// Sorts first whatever goes first: a front over its cap, then a lower step, then a churner, then a
// larger holder, then an older order, then by holder name. For example, two fronts within cap, at
// the same step and neither a churner, with sizes 3 and 1: the size-3 one sorts first.
bool WaitingRoom::Front::operator<(const Front& o) const
{
    if (withinCap != o.withinCap)
        return !withinCap;
    if (rank.step != o.rank.step)
        return rank.step < o.rank.step;
    if (rank.churner != o.rank.churner)
        return rank.churner;
    if (size != o.size)
        return size > o.size;
    if (rank.order != o.rank.order)
        return rank.order < o.rank.order;
    return holder < o.holder;
}

int WaitingRoom::HeldByHolder(const QString& holder) const
{
    const auto h = m_holders.constFind(holder);
    return h == m_holders.cend() ? 0 : int(h->size());
}

int WaitingRoom::CapOf(const QStringList& blocks) const
{
    // The cap is picked by block count and clamped to the table. With three caps, one block takes
    // m_caps[0] and five blocks take m_caps[2].
    return m_caps[size_t(std::clamp<qsizetype>(blocks.size() - 1, 0, qsizetype(m_caps.size()) - 1))];
}

WaitingRoom::Front WaitingRoom::FrontOf(const QString& holder, const Holder& places, int extra) const
{
    // The front stands for the holder's first place in Rank order and counts `extra` places not
    // yet added. For example, 2 places with extra 1 and a cap of 2 give size 3 and withinCap
    // false.
    const Rank& first = *places.begin();
    const int size = int(places.size()) + extra;
    return Front{size <= CapOf(m_places.at(first.who).blocks), first, size, holder};
}

std::pair<const WaitingRoom::Front*, const WaitingRoom::Front*> WaitingRoom::Candidates(const QString& holder,
                                                                                         Front& own) const
{
    // The newcomer's holder is weighed as it would stand with the newcomer counted.
    const Front* other = nullptr;
    // m_fronts is ordered, so the first front of another holder is the one that would go first.
    for (const Front& f : m_fronts) {
        if (f.holder != holder) {
            other = &f;
            break;
        }
    }
    const auto mine = m_holders.constFind(holder);
    if (mine == m_holders.cend())
        return {other, nullptr};
    // `own` is the caller's storage, so a returned pointer may point into it. Whichever candidate
    // sorts earlier is returned first.
    own = FrontOf(holder, *mine, 1);
    if (!other || own < *other)
        return {&own, other};
    return {other, &own};
}

bool WaitingRoom::Keeps(const Front& victim, bool own, int ownSize, Newcomer newcomer, qint64 nowMs) const
{
    // Nothing shields a place over its cap, or one that has waited m_grace milliseconds or more.
    if (!victim.withinCap || nowMs - m_places.at(victim.rank.who).sinceMs >= m_grace)
        return false;
    if (newcomer != Newcomer::Fresh)
        return true;
    // Within grace, only a Fresh newcomer can displace anyone. It displaces a churner at once, but
    // never a place of its own holder or one past Silent. It displaces a silent place only when
    // that place's holder is larger than the newcomer's holder counted with the newcomer.
    if (victim.rank.churner)
        return false;
    if (own || victim.rank.step > int(Step::Silent))
        return true;
    return victim.size <= ownSize;
}

WaitingRoom::Entry WaitingRoom::Enter(Id who, const QStringList& blocks, int places, qint64 nowMs, Newcomer newcomer)
{
    // A zero id, no blocks, or an id already waiting is refused with an empty Entry.
    if (who == 0 || blocks.isEmpty() || Contains(who))
        return {};
    Entry entry{true, 0};
    // When the room is full, a PushedOut newcomer is refused outright. Others are refused when
    // both candidates are kept.
    if (Count() >= places && !m_places.empty()) {
        if (newcomer == Newcomer::PushedOut)
            return {};
        Front own;
        const auto [first, second] = Candidates(blocks.last(), own);
        const int ownSize = HeldByHolder(blocks.last()) + 1;
        const Front* victim = nullptr;
        for (const Front* c : {first, second}) {
            if (c && !Keeps(*c, c == &own, ownSize, newcomer, nowMs)) {
                victim = c;
                break;
            }
        }
        if (!victim)
            return {};
        entry.leaving = victim->rank.who;
        Drop(entry.leaving);
    }
    // A newcomer starts at Silent and is marked a churner unless Fresh. It takes the next order
    // and arrival numbers.
    Add(who, blocks, Rank{int(Step::Silent), newcomer != Newcomer::Fresh, ++m_steps, who}, nowMs, ++m_arrivals);
    return entry;
}

bool WaitingRoom::Admits(int places, qint64 nowMs) const
{
    if (Count() < places || m_places.empty())
        return true;
    // Only the first front is tried, as against a Fresh newcomer whose holder has no place yet.
    return !Keeps(*m_fronts.begin(), false, 1, Newcomer::Fresh, nowMs);
}

void WaitingRoom::Progress(Id who, Step step, qint64 nowMs)
{
    const auto it = m_places.find(who);
    if (it == m_places.end())
        return;
    // The place is copied before Drop erases it. Its step never goes back, and it gets a new order
    // and start time but keeps its arrival.
    const Place place = it->second;
    Drop(who);
    Add(who, place.blocks, Rank{std::max(place.rank.step, int(step)), place.rank.churner, ++m_steps, who}, nowMs,
        place.arrival);
}

WaitingRoom::Step WaitingRoom::StepOf(Id who) const
{
    const auto it = m_places.find(who);
    return it == m_places.end() ? Step::Silent : Step(it->second.rank.step);
}

void WaitingRoom::Leave(Id who)
{
    if (Contains(who))
        Drop(who);
}

std::vector<WaitingRoom::Id> WaitingRoom::TakeAll()
{
    std::vector<std::pair<quint64, Id>> byAge;
    for (const auto& [who, place] : m_places)
        byAge.emplace_back(place.arrival, who);
    // Arrival numbers only grow, so sorting on them returns ids oldest first.
    std::sort(byAge.begin(), byAge.end());
    std::vector<Id> all;
    for (const auto& p : byAge)
        all.push_back(p.second);
    m_places.clear();
    m_atStep = {};
    m_held.clear();
    m_holders.clear();
    m_fronts.clear();
    return all;
}

bool WaitingRoom::Consistent(int places) const
{
    // Recounts everything from m_places and checks each index against it. Drop removes zero counts
    // from m_held, so the hash comparison can match.
    if (Count() > places)
        return false;
    QHash<QString, int> counted;
    QHash<QString, int> perHolder;
    std::array<int, 3> atStep{};
    for (const auto& [who, place] : m_places) {
        ++atStep[size_t(place.rank.step)];
        for (const QString& b : place.blocks)
            ++counted[b];
        ++perHolder[place.blocks.last()];
        const auto h = m_holders.find(place.blocks.last());
        if (h == m_holders.end() || !h->count(place.rank) || place.rank.who != who)
            return false;
    }
    if (counted != m_held || perHolder.size() != m_holders.size() || atStep != m_atStep)
        return false;
    for (const Front& f : m_fronts) {
        const auto h = m_holders.find(f.holder);
        if (h == m_holders.end() || int(h->size()) != f.size || perHolder.value(f.holder) != f.size
            || h->begin()->who != f.rank.who || f.withinCap != FrontOf(f.holder, *h, 0).withinCap)
            return false;
    }
    return qsizetype(m_fronts.size()) == m_holders.size();
}

void WaitingRoom::Add(Id who, const QStringList& blocks, const Rank& rank, qint64 sinceMs, quint64 arrival)
{
    m_places.emplace(who, Place{blocks, rank, sinceMs, arrival});
    ++m_atStep[size_t(rank.step)];
    for (const QString& b : blocks)
        ++m_held[b];
    const QString& holder = blocks.last();
    // The holder's old front has to leave m_fronts before its set changes, because that key is
    // computed from the set. Index then files the new one.
    Unindex(holder);
    m_holders[holder].insert(rank);
    Index(holder);
}

void WaitingRoom::Drop(Id who)
{
    const auto it = m_places.find(who);
    const Place place = it->second;
    const QString holder = place.blocks.last();
    // Unindex runs while the place is still in m_places, because FrontOf looks up the first
    // place's blocks there.
    Unindex(holder);
    m_places.erase(it);
    --m_atStep[size_t(place.rank.step)];
    for (const QString& b : place.blocks) {
        if (--m_held[b] <= 0)
            m_held.remove(b);
    }
    auto h = m_holders.find(holder);
    h->erase(place.rank);
    // A holder left empty leaves m_holders and gets no front.
    if (h->empty())
        m_holders.erase(h);
    else
        Index(holder);
}

void WaitingRoom::Unindex(const QString& holder)
{
    const auto h = m_holders.constFind(holder);
    if (h == m_holders.cend() || h->empty())
        return;
    // Erases by value, so this has to rebuild the exact key that Index filed. Call it before the
    // holder's places change.
    m_fronts.erase(FrontOf(holder, *h, 0));
}

void WaitingRoom::Index(const QString& holder)
{
    const auto h = m_holders.constFind(holder);
    if (h == m_holders.cend() || h->empty())
        return;
    m_fronts.insert(FrontOf(holder, *h, 0));
}

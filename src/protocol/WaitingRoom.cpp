#include "protocol/WaitingRoom.h"

#include <algorithm>

WaitingRoom::Entry WaitingRoom::Enter(Id who, const QStringList& blocks, int places, qint64 nowMs, bool mayPushOut)
{
    if (who == 0 || blocks.isEmpty() || Contains(who))
        return {};
    Entry entry{true, 0};
    if (Count() >= places && !m_places.empty()) {
        if (!mayPushOut)
            return {};
        const QString& holder = blocks.last();
        const auto mine = m_holders.constFind(holder);
        const int own = (mine == m_holders.cend() ? 0 : int(mine->size())) + 1;
        const int most = m_bySize.rbegin()->first;
        // The first to give way of the holders that would hold the most.
        const Rank* first = nullptr;
        if (own >= most && mine != m_holders.cend())
            first = &*mine->begin();
        if (own <= most) {
            const Rank& other = m_bySize.rbegin()->second.begin()->rank;
            if (!first || other < *first)
                first = &other;
        }
        // The grace keeps a young place from a newcomer whose holder would hold as many: a holder
        // with more places than that loses its own, however young.
        const Place& victim = m_places.at(first->who);
        if (own == most && nowMs - victim.enteredMs < m_grace)
            return {};
        entry.leaving = first->who;
        Drop(entry.leaving);
    }
    Add(who, blocks, false, ++m_arrivals, nowMs);
    return entry;
}

bool WaitingRoom::Admits(int places, qint64 nowMs) const
{
    if (Count() < places || m_places.empty())
        return true;
    const auto& biggest = *m_bySize.rbegin();
    const Id first = biggest.second.begin()->rank.who;
    return biggest.first > 1 || nowMs - m_places.at(first).enteredMs >= m_grace;
}

void WaitingRoom::Spoke(Id who)
{
    const auto it = m_places.find(who);
    if (it == m_places.end() || it->second.rank.spoke)
        return;
    const Place place = it->second;
    Drop(who);
    Add(who, place.blocks, true, place.rank.order, place.enteredMs);
}

bool WaitingRoom::HasSpoken(Id who) const
{
    const auto it = m_places.find(who);
    return it != m_places.end() && it->second.rank.spoke;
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
        byAge.emplace_back(place.rank.order, who);
    std::sort(byAge.begin(), byAge.end());
    std::vector<Id> all;
    for (const auto& p : byAge)
        all.push_back(p.second);
    m_places.clear();
    m_held.clear();
    m_holders.clear();
    m_bySize.clear();
    return all;
}

bool WaitingRoom::Consistent(int places) const
{
    if (Count() > places)
        return false;
    QHash<QString, int> counted;
    QHash<QString, int> perHolder;
    for (const auto& [who, place] : m_places) {
        for (const QString& b : place.blocks)
            ++counted[b];
        ++perHolder[place.blocks.last()];
        const auto h = m_holders.find(place.blocks.last());
        if (h == m_holders.end() || !h->count(place.rank) || place.rank.who != who)
            return false;
    }
    if (counted != m_held || perHolder.size() != m_holders.size())
        return false;
    qsizetype indexed = 0;
    for (const auto& [size, fronts] : m_bySize) {
        if (fronts.empty())
            return false;
        for (const Front& f : fronts) {
            const auto h = m_holders.find(f.holder);
            if (h == m_holders.end() || int(h->size()) != size || perHolder.value(f.holder) != size
                || h->begin()->who != f.rank.who)
                return false;
        }
        indexed += qsizetype(fronts.size());
    }
    return indexed == m_holders.size();
}

void WaitingRoom::Add(Id who, const QStringList& blocks, bool spoke, quint64 order, qint64 enteredMs)
{
    const Rank rank{spoke, order, who};
    m_places.emplace(who, Place{blocks, rank, enteredMs});
    for (const QString& b : blocks)
        ++m_held[b];
    const QString& holder = blocks.last();
    Unindex(holder);
    m_holders[holder].insert(rank);
    Index(holder);
}

void WaitingRoom::Drop(Id who)
{
    const auto it = m_places.find(who);
    const Place place = it->second;
    m_places.erase(it);
    for (const QString& b : place.blocks) {
        if (--m_held[b] <= 0)
            m_held.remove(b);
    }
    const QString& holder = place.blocks.last();
    Unindex(holder);
    auto h = m_holders.find(holder);
    h->erase(place.rank);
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
    const int size = int(h->size());
    auto bucket = m_bySize.find(size);
    bucket->second.erase(Front{*h->begin(), holder});
    if (bucket->second.empty())
        m_bySize.erase(bucket);
}

void WaitingRoom::Index(const QString& holder)
{
    const auto h = m_holders.constFind(holder);
    if (h == m_holders.cend() || h->empty())
        return;
    m_bySize[int(h->size())].insert(Front{*h->begin(), holder});
}

#include "protocol/WaitingRoom.h"

#include <algorithm>

int WaitingRoom::Count() const
{
    int n = 0;
    for (const Place& p : m_list)
        n += !p.who.isNull();
    return n;
}

int WaitingRoom::HeldBy(const QString& block) const
{
    return m_held.value(block);
}

qsizetype WaitingRoom::IndexOf(const QObject* who) const
{
    for (qsizetype k = 0; k < m_list.size(); ++k) {
        if (m_list[k].who == who)
            return k;
    }
    return -1;
}

bool WaitingRoom::Contains(const QObject* who) const
{
    return IndexOf(who) >= 0;
}

QObject* WaitingRoom::Enter(QObject* who, const QStringList& blocks, int places)
{
    if (!who || blocks.isEmpty() || Contains(who))
        return nullptr;
    Sweep();
    QObject* leaving = nullptr;
    if (m_list.size() >= places && !m_list.isEmpty()) {
        const QString& holder = blocks.last();
        const auto would = [&](const QString& h) { return m_held.value(h) + (h == holder); };
        const bool silentOnes = std::any_of(m_list.cbegin(), m_list.cend(), [](const Place& p) { return !p.spoke; });
        const auto candidate = [&](const Place& p) { return !silentOnes || !p.spoke; };
        int most = 0;
        for (const Place& p : m_list) {
            if (candidate(p))
                most = std::max(most, would(p.blocks.last()));
        }
        for (qsizetype k = 0; k < m_list.size(); ++k) {
            if (candidate(m_list[k]) && would(m_list[k].blocks.last()) == most) {
                leaving = m_list[k].who;
                Drop(k);
                break;
            }
        }
    }
    m_list.append({who, blocks, false});
    for (const QString& b : blocks)
        ++m_held[b];
    return leaving;
}

void WaitingRoom::Spoke(const QObject* who)
{
    const qsizetype k = IndexOf(who);
    if (k >= 0)
        m_list[k].spoke = true;
}

bool WaitingRoom::HasSpoken(const QObject* who) const
{
    const qsizetype k = IndexOf(who);
    return k >= 0 && m_list[k].spoke;
}

void WaitingRoom::Leave(const QObject* who)
{
    const qsizetype k = IndexOf(who);
    if (k >= 0)
        Drop(k);
}

QList<QObject*> WaitingRoom::TakeAll()
{
    QList<QObject*> all;
    for (const Place& p : m_list) {
        if (p.who)
            all << p.who;
    }
    m_list.clear();
    m_held.clear();
    return all;
}

bool WaitingRoom::Consistent(int places) const
{
    if (m_list.size() > places)
        return false;
    QHash<QString, int> counted;
    for (const Place& p : m_list) {
        for (const QString& b : p.blocks)
            ++counted[b];
    }
    return counted == m_held;
}

void WaitingRoom::Sweep()
{
    for (qsizetype k = m_list.size() - 1; k >= 0; --k) {
        if (m_list[k].who.isNull())
            Drop(k);
    }
}

void WaitingRoom::Drop(qsizetype index)
{
    const QStringList blocks = m_list[index].blocks;
    m_list.removeAt(index);
    for (const QString& b : blocks) {
        if (--m_held[b] <= 0)
            m_held.remove(b);
    }
}

#include "protocol/WaitingRoom.h"

#include <algorithm>

int WaitingRoom::Count() const
{
    int n = 0;
    for (const Place& p : m_list)
        n += !p.who.isNull();
    return n;
}

int WaitingRoom::HeldBy(const QString& holder) const
{
    return m_held.value(holder);
}

bool WaitingRoom::Contains(const QObject* who) const
{
    for (const Place& p : m_list) {
        if (p.who == who)
            return true;
    }
    return false;
}

QObject* WaitingRoom::Enter(QObject* who, const QString& holder, int places)
{
    if (!who || Contains(who))
        return nullptr;
    Sweep();
    QObject* leaving = nullptr;
    if (m_list.size() >= places && !m_list.isEmpty()) {
        const auto would = [&](const QString& h) { return m_held.value(h) + (h == holder); };
        int most = would(holder);
        for (const Place& p : m_list)
            most = std::max(most, would(p.holder));
        for (qsizetype k = 0; k < m_list.size(); ++k) {
            if (would(m_list[k].holder) == most) {
                leaving = m_list[k].who;
                Drop(k);
                break;
            }
        }
    }
    m_list.append({who, holder});
    ++m_held[holder];
    return leaving;
}

void WaitingRoom::Leave(const QObject* who)
{
    for (qsizetype k = 0; k < m_list.size(); ++k) {
        if (m_list[k].who == who) {
            Drop(k);
            return;
        }
    }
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

void WaitingRoom::Sweep()
{
    for (qsizetype k = m_list.size() - 1; k >= 0; --k) {
        if (m_list[k].who.isNull())
            Drop(k);
    }
}

void WaitingRoom::Drop(qsizetype index)
{
    const QString holder = m_list[index].holder;
    m_list.removeAt(index);
    if (--m_held[holder] <= 0)
        m_held.remove(holder);
}

/*
 * Counts links per address block and checks them against per-block bounds. Add and Remove must be
 * paired for the same address so the counts go back down.
 */
#include "AddressTally.h"

#include <algorithm>

#include "protocol/AddressKey.h"

void AddressTally::Add(const QString& address)
{
    for (const QString& block : AddressKey::Blocks(address))
        ++m_links[block];
}

void AddressTally::Remove(const QString& address)
{
    for (const QString& block : AddressKey::Blocks(address)) {
        const auto it = m_links.find(block);
        // A block whose count reaches zero is erased; removing an address that was never added
        // changes nothing.
        if (it != m_links.end() && --it.value() <= 0)
            m_links.erase(it);
    }
}

QList<int> AddressTally::Of(const QString& address) const
{
    QList<int> counts;
    for (const QString& block : AddressKey::Blocks(address))
        counts << m_links.value(block);
    return counts;
}

bool AddressTally::Admits(const QString& address) const
{
    const QStringList blocks = AddressKey::Blocks(address);
    // Blocks past the number of bounds go unchecked; with bounds {3, 20}, an IPv6 address's /48 is
    // not limited.
    for (qsizetype k = 0; k < blocks.size() && k < m_bounds.size(); ++k) {
        if (m_links.value(blocks[k]) >= m_bounds[k])
            return false;
    }
    return true;
}

int AddressTally::WidestBound(const QString& address) const
{
    // The last block that has a bound; 0 when either list is empty.
    const qsizetype k = std::min(AddressKey::Blocks(address).size(), m_bounds.size()) - 1;
    return k < 0 ? 0 : m_bounds[k];
}

/*
 * Meters lobby chat with one bucket for each widest address block, splitting the rate and the
 * burst equally among the addresses sharing them.
 */
#include "ChatShares.h"

#include <algorithm>

#include "protocol/AddressKey.h"

bool ChatShares::Take(const QString& from, qint64 cost, qint64 nowMs)
{
    const QString address = AddressKey::Widest(from);
    // A burst of zero or less enforces no budget.
    if (m_terms.burst <= 0)
        return true;
    const qint64 sharing = m_shares.size() + (m_shares.contains(address) ? 0 : 1);
    const double rate = double(m_terms.perSecond) / double(sharing);
    // With perSecond 100, burst 400 and 3 sharing, each share refills at about 33.3 a second up to
    // 133, or m_least if that is larger.
    const double burst = double(std::max(m_terms.burst / sharing, m_least));
    // Every part refills at today's rate; the whole ones, but this address's, go.
    for (auto it = m_shares.begin(); it != m_shares.end();) {
        Share& s = it.value();
        s.left = std::min(burst, s.left + double(std::max<qint64>(0, nowMs - s.last)) * rate / 1000.0);
        s.last = std::max(s.last, nowMs);
        // Full shares are dropped, since a new one starts full.
        it = (s.left >= burst && it.key() != address) ? m_shares.erase(it) : std::next(it);
    }
    auto mine = m_shares.find(address);
    if (mine == m_shares.end())
        mine = m_shares.insert(address, Share{burst, nowMs});
    if (mine->left < double(cost))
        return false;
    mine->left -= double(cost);
    return true;
}

#include "protocol/BanBook.h"

#include <QHostAddress>
#include <algorithm>

#include "protocol/AddressKey.h"

namespace {

// An address as AddressKey counts it, in 64 bits: an IPv6 address by its /64; an IPv4 one (mapped
// into IPv6 or not) under ffff:ffff::/32, a multicast prefix that is never a peer's.
quint64 Packed(const QHostAddress& address)
{
    bool four = false;
    const quint32 v4 = address.toIPv4Address(&four);
    if (four)
        return 0xFFFFFFFF00000000ULL | v4;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    quint64 packed = 0;
    for (int i = 0; i < 8; ++i)
        packed = packed << 8 | bytes[i];
    return packed;
}

} // namespace

BanBook::BanBook(qsizetype maxFloods) : m_maxFloods(std::max<qsizetype>(1, maxFloods)) {}

void BanBook::Ban(const QString& key)
{
    m_lasting.insert(key);
}

void BanBook::Flood(const QHostAddress& address)
{
    const quint64 packed = Packed(address);
    if (m_floods.contains(packed))
        return;
    if (qsizetype(m_order.size()) < m_maxFloods) {
        m_order.push_back(packed);
    } else {
        m_floods.remove(m_order[m_oldest]);
        m_order[m_oldest] = packed;
        m_oldest = (m_oldest + 1) % m_order.size();
    }
    m_floods.insert(packed);
}

bool BanBook::Banned(const QHostAddress& address) const
{
    if (m_floods.contains(Packed(address)))
        return true;
    return !m_lasting.isEmpty() && m_lasting.contains(AddressKey::Of(address));
}

bool BanBook::Banned(const QString& address) const
{
    const QHostAddress parsed(address);
    return parsed.isNull() ? m_lasting.contains(address) : Banned(parsed);
}

void BanBook::Clear()
{
    m_lasting.clear();
    m_floods.clear();
    m_order.clear();
    m_order.shrink_to_fit();
    m_oldest = 0;
}

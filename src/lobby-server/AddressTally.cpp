#include "AddressTally.h"

#include "protocol/AddressKey.h"

void AddressTally::Add(const QString& address)
{
    ++m_links[AddressKey::Of(address)];
}

void AddressTally::Remove(const QString& address)
{
    const auto it = m_links.find(AddressKey::Of(address));
    if (it != m_links.end() && --it.value() <= 0)
        m_links.erase(it);
}

int AddressTally::Of(const QString& address) const
{
    return m_links.value(AddressKey::Of(address));
}

#pragma once

#include <QHash>
#include <QString>

// The lobby's links counted by the address they stand for (AddressKey): an IPv6 machine has a
// whole /64 to connect from, and is one address all the same.
class AddressTally
{
public:
    void Add(const QString& address);
    void Remove(const QString& address);
    // Links from `address`'s block now.
    int Of(const QString& address) const;

private:
    QHash<QString, int> m_links;   // none are not kept
};

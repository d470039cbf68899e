#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// The lobby's links counted by the blocks their addresses count toward (AddressKey::Blocks): an
// IPv4 address by itself; an IPv6 address by its /64, since a machine has a whole /64 to connect
// from, and by its /56 and /48, since a site's allocation holds thousands of /64s. Each block has
// a bound of its own.
class AddressTally
{
public:
    // The links one block may hold, narrowest block first; an IPv4 address has the first only.
    explicit AddressTally(QList<int> bounds) : m_bounds(std::move(bounds)) {}

    void Add(const QString& address);
    void Remove(const QString& address);
    // The links counted toward each of `address`'s blocks now, narrowest first.
    QList<int> Of(const QString& address) const;
    // One more link from `address` stays within the bound of every block it counts toward.
    bool Admits(const QString& address) const;
    // The bound of the widest block `address` counts toward (AddressKey::Widest): what its
    // links leave is kept, and its chat shared, there.
    int WidestBound(const QString& address) const;

private:
    QList<int> m_bounds;
    QHash<QString, int> m_links;   // by block; none are not kept
};

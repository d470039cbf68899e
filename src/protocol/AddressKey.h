#pragma once

#include <QString>

class QHostAddress;

// Who a peer's address stands for where a rule counts addresses (places for identifying, bans,
// links and allowances per address): an IPv4 address itself, an IPv6 address by its /64, the
// block one machine is commonly given and can spend freely. An IPv4 address mapped into IPv6
// counts as itself.
class AddressKey
{
public:
    static QString Of(const QHostAddress& address);
    // An address in text; text that is no address is its own key.
    static QString Of(const QString& address);
};
